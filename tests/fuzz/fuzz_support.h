#pragma once

// What the fuzzing harnesses share: the application object, one embedded database per process
// with a small committee in it, a snapshot of the rows to tell "changed nothing" from "changed",
// the column table's rules applied to stored rows, and the way back to the first state.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

class Tdm;

namespace Fuzz {

inline const QString kFilerId = QStringLiteral("FUZZ01");

// The application object (the database driver and the network need one); made once.
void StartApplication();

// The database of this process, opened once through the data module as the program opens it,
// holding one committee (kFilerId) with a few names, transactions and a filing, and a copy of
// the reporting periods and caps of a new database.
Tdm& Database();

// Every row of ORGS, NAMELIST, TRANSACT, FILINGS, PERIODS and LIMITS as text, in a fixed order.
QString Snapshot(Tdm& dm);

// The lines of two snapshots that differ (a few), for a failure's message.
QStringList Differences(const QString& before, const QString& after);

// The stored rows of `table` that break the column table's rules (a required column empty, a
// text wider than its column or holding what the files' code page cannot), one line each.
QStringList ColumnRuleViolations(Tdm& dm, const QString& table);

// Brings the database back to the state Database() made: a restore of the backup written then,
// and the periods and caps as they were.
void Reset(Tdm& dm);

// Writes the bytes to a file of this process's own (the same path every time) and returns it.
QString WriteInput(const uint8_t* data, size_t size, const QString& name = QStringLiteral("input"));

// Splits an input "map text, a line %%, the file" at the first such line; without one the whole
// input is the file and the map is empty.
void SplitAtMarker(const QByteArray& input, QByteArray* map, QByteArray* file);

// Prints what does not hold, with the input's own messages, and stops the run (a crash for
// libFuzzer, which keeps the input).
[[noreturn]] void Fail(const QString& what, const QStringList& details = {});

}  // namespace Fuzz
