#pragma once

#include <QList>
#include <QString>

#include "core/exchange/backup.h"

// A made-up committee written as a backup file: a demonstration committee for a new user, and the
// large committee that tests and benchmarks restore. The same options give the same bytes.
struct DemoCommitteeOptions {
    int transactions = 1000;
    int names = 200;
    quint32 seed = 1;
};

// The filer IDs of the file: the large candidate committee and a small political action committee.
inline const QString kDemoFilerId = QStringLiteral("100-2024");
inline const QString kDemoSecondFilerId = QStringLiteral("200-0002");

// Writes the file. `columns` holds the columns of ORGS, NAMELIST and TRANSACT in that order, as
// the database names them (TableColumns), so the file has the layout a backup of the same
// database has. False with the reason when the file cannot be written; an earlier file at `path`
// then stays as it was.
bool WriteDemoCommittee(const QString& path, const QList<QList<BackupFormat::Column>>& columns,
                        const DemoCommitteeOptions& options, QString* error);
