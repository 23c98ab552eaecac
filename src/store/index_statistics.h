#pragma once

#include <QString>

class Tdm;

// The engine chooses between indexes by their statistics, which it computes only when an index is
// made or told to. Indexes made on an empty database and then filled by a restore or a large
// import keep statistics that say they are empty, and the engine then picks plans that read far
// more than they need.

// One statement that recomputes the statistics of every index of the program's own tables.
QString RecomputeIndexStatisticsSql();

// Runs it in a transaction of its own, after work that is already committed: a failure only
// leaves the old statistics, and is logged as "Index statistics not recomputed after `after`: ".
void RecomputeIndexStatistics(Tdm& dm, const QString& after);

// The number of rows from which an import counts as large enough to recompute them after it.
constexpr int kIndexStatisticsRows = 1000;
