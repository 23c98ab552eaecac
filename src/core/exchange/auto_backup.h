#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Tdm;

// Backups that make themselves: at each normal end of the program (and `ledra-cli backup
// --auto`) the whole database goes into a file named by date and time in the backup folder, with
// the reporting calendar and the caps beside it, and counts only once it has been read back
// completely. Older backups are thinned out by the keeping rule, and only after a newer one has
// been checked. Settings (section General): AutoBackup (1, default, or 0), AutoBackupFolder (the
// application folder's "backups/" when empty).
namespace AutoBackup {

// What reading a backup file back found.
struct Check {
    bool ok = false;
    QString problem;   // when not ok: what is wrong, with the line
    bool hasEndMark = false;
    qint64 orgs = 0, names = 0, transactions = 0;  // rows read
};
// Reads the whole file as a restore would, without touching the database: the header, every
// line of every section with each value converted to its column, the end mark's counts equal to
// the rows read, and the last line ended. A file without the end mark is not a checked backup.
Check CheckFile(const QString& path);

bool Enabled(Tdm& dm);
QString Folder(Tdm& dm);  // ends with "/"

// "ledra-YYYYMMDD-HHMMSS.lbk" for the moment, and the moment of such a name (invalid otherwise).
QString FileName(const QDateTime& at);
QDateTime TimeOfName(const QString& fileName);

// Which of the backups made at `times` the keeping rule keeps at `now`: every one of the last 7
// days, the newest of each of the last 5 calendar weeks (Monday to Sunday, this one included) and
// the newest of each of the last 12 calendar months (the newest one always).
QList<QDateTime> Kept(const QList<QDateTime>& times, const QDateTime& now);

// Deletes the backups in `folder` (with their calendar files) that the keeping rule no longer
// keeps at `now`, and failed attempts older than `now`; only called once a backup made at `now`
// has been read back. Returns the backups deleted.
QStringList Prune(const QString& folder, const QDateTime& now);

struct Outcome {
    bool ok = false;
    QString path;     // the backup written
    QString problem;  // when not ok
    QStringList removed;  // older backups deleted by the keeping rule
};
// For the tests: runs after the backup is written, before it is read back.
using AfterWrite = std::function<void(const QString& path)>;
// Writes, checks and keeps a backup now (Clock::now()); on success removes what the keeping rule
// no longer keeps. A failure is logged and remembered for the next start (PendingFailure).
Outcome Run(Tdm& dm, const AfterWrite& afterWrite = {});
// The program's end: runs when AutoBackup is on.
void RunAtEnd(Tdm& dm);

// The message of a failed automatic backup not yet shown, and forgets it; empty when none.
QString TakePendingFailure(Tdm& dm);

struct Entry {
    QString path;
    QDateTime at;
    qint64 size = 0;
    Check check;
};
// The backups in the folder, newest first, each read back.
QList<Entry> List(Tdm& dm);

}  // namespace AutoBackup
