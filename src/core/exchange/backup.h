#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "platform/progress_sink.h"

class Prompter;
class Tdm;

// The backup file: a tab-delimited text file in the Windows-1252 code page holding every
// committee with its names and transactions.
namespace BackupFormat {

inline const QString kProduct = QStringLiteral("LEDRA BOOKS 7");
inline const QString kName = QStringLiteral("DATA BACKUP");
inline const QString kMissingValue = QStringLiteral("<missing value>");
// The tables in the order of the file; files of older programs end before FILINGS.
inline const QStringList kTables = {QStringLiteral("ORGS"), QStringLiteral("NAMELIST"),
                                    QStringLiteral("TRANSACT"), QStringLiteral("FILINGS")};
// The tables whose rows the end mark counts: the books themselves, which every file has.
inline const QStringList kCountedTables = {QStringLiteral("ORGS"), QStringLiteral("NAMELIST"),
                                           QStringLiteral("TRANSACT")};

// The last line of a backup: "!END" and the number of rows of ORGS, NAMELIST and TRANSACT, so
// that a file cut short is told from a complete one. Files of older copies of the program end
// without it; sections added later come before it.
inline const QString kEndMark = QStringLiteral("!END");
inline const QString kNoEndMarkWarning =
    QStringLiteral("This backup file has no end mark; it may be incomplete.");

// What the file dialogs of the backup and restore commands offer.
inline const QString kDefaultBackupFile = QStringLiteral("ledradata.lbk");
inline const QString kDefaultRestoreFile = QStringLiteral("ledra2data.lbk");
inline const QString kBackupDialogTitle = QStringLiteral("Backup data file");
inline const QString kRestoreDialogTitle = QStringLiteral("Restore data file");
inline const QString kDefaultExtension = QStringLiteral("lbk");
inline const QString kFileFilter =
    QStringLiteral("Campaign Finance Backup (*.lbk)|*.LBK|All Files (*.*)|*.*");
inline const QString kOverwriteQuestion = QStringLiteral("File exists.  Do you want to overwrite?");
inline const QString kRestoreQuestion = QStringLiteral(
    "Restoring data will delete all data from your current database. Are you sure you want to "
    "continue?");

enum class ColumnKind { Text, FixedText, Integer, Float, DateTime };

struct Column {
    QString name;  // upper case, as the database names it
    ColumnKind kind = ColumnKind::Text;
    bool required = false;
    int bytes = 0;  // integer columns: 2, 4 or 8
    int length = 0;  // text columns: characters, 0 unknown
};

// The columns of a table in table order as the database holds them, read from its catalogue:
// what a backup writes. Throws DbError.
QList<Column> TableColumns(QSqlDatabase& db, const QString& table);
// The columns of a table in table order as the program knows them, from the column table
// (store/columns.h): what a restore writes. Throws DbError for a table it does not know.
QList<Column> KnownTableColumns(const QString& table);

// A value as a field of a row line: empty for NULL; tabs and line breaks become blanks so that a
// value can never break the file.
QString FormatValue(const QVariant& value, ColumnKind kind);
// Shortest decimal form with "." (0.1, 150, 12.5, 1234567.89); exponent form only for values
// outside 1e-5 .. 1e15.
QString FormatFloat(double value);
// "mm/dd/yyyy", followed by " h:mm:ss AM" when the time of day is not midnight.
QString FormatDateTime(const QDateTime& value);
// The same from a date and the seconds since its midnight, without building a date-time (local
// date-times look up the time zone, once per value).
QString FormatDateTime(const QDate& date, int secondsOfDay);
// Tabs, carriage returns and line feeds replaced by blanks.
QString CleanText(const QString& text);

// The column of the database that a column name of the file is read into (upper case); old files
// name some columns differently.
QString MapColumnName(const QString& nameInFile);

// Converts a field (already trimmed) to a value of the column's kind. Empty text gives NULL (text
// columns that must not be NULL get "<missing value>"); the zero dates "12/30/1899" and
// "00/00/0000" give NULL. False with a reason when the text cannot be converted.
bool ParseValue(const QString& text, const Column& column, QVariant* value, QString* error);

// The same conversion without a QVariant or a date-time, for the restore's many fields.
struct Field {
    bool null = true;
    QStringView text;  // text columns: a view into the parsed text (or of the missing-value marker)
    qint64 integer = 0;
    double floating = 0;
    QDate date;  // date-time columns: the date and the milliseconds since its midnight
    int msecs = 0;
};
bool ParseField(QStringView text, const Column& column, Field* out, QString* error);
// A NULL of the column's kind, for binding.
QVariant NullValue(ColumnKind kind);

// The file's code page; always available (the text-file module has a table of its own).
bool CodePageAvailable();
QByteArray Encode(const QString& text);  // characters outside the code page become "?"
QString Decode(const QByteArray& bytes);

}  // namespace BackupFormat

// Asks whether the database may be replaced by a backup; true on Yes.
bool ConfirmRestore(Prompter& prompter);
// Whether the last line of the file (blank lines aside) is the end mark; false also for a file
// that cannot be read (the restore says why).
bool HasEndMark(const QString& path);
// The question before a restore of `path`: the warning that the file has no end mark first,
// when it has none; true on Yes.
bool ConfirmRestoreOf(Prompter& prompter, const QString& path);

// What writing a backup came to, without showing anything.
struct BackupWriteResult {
    bool ok = false;
    QHash<QString, qint64> rows;  // rows written, by table
    QString refusal;  // a stored value the file cannot hold, named
    QString error;    // the file could not be written
    // The message for the person: the refusal, or the write error after its heading.
    QString message() const;
};
// Writes the whole database to `path` (replaced only when complete) and logs a failure.
BackupWriteResult WriteBackup(Tdm& dm, const QString& path, ProgressSink* progress = nullptr,
                              bool withHistory = true);

// Writes the whole database to `path`. The file is replaced only when it has been written
// completely, so a failed backup leaves an earlier file as it was. Shows the outcome through the
// data module's prompter and remembers `path` as the preference BackupFile. The change log goes into
// a HISTORY section after the tables unless `withHistory` is false (a file for a release that has
// no such section).
bool WriteBackupFile(Tdm& dm, const QString& path, ProgressSink* progress = nullptr, bool withHistory = true);

// Replaces the database's committees, names and transactions by the content of `path`, in one
// database transaction: when anything fails the database is left exactly as it was. The header is
// checked before anything changes; `beforeClearing` runs after that check, before the database is
// touched (the frame closes the open committee there). Shows every problem through the data
// module's prompter. On success the change cut-off is set back; the caller reloads the list of
// committees.
bool RestoreBackupFile(Tdm& dm, const QString& path, ProgressSink* progress = nullptr,
                       const std::function<void()>& beforeClearing = {});
