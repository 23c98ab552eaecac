#pragma once

#include <QString>
#include <QStringList>

class Tdm;

// The import of names from a tab-delimited file whose first line names the columns, into the
// open committee's names list. Each record becomes a new name or, after the person agrees,
// replaces the name of the same type and text.
namespace NameImport {

inline const QString kWindowCaption = QStringLiteral("Import Tab Delimited Names File");
inline const QString kBackupOffer = QStringLiteral(
    "Before importing data we recomend that you backup your data.  Would you like to backup your data now?");
inline const QString kFileMissing = QStringLiteral("File doesn't exist.");
inline const QString kLogFileName = QStringLiteral("Import.log");

// What happens to a record whose name exists already.
enum class Replace { Ask, All, None };

// What the import reports while it runs; the import window shows it, the command-line tool
// keeps only the log.
class Sink {
  public:
    virtual ~Sink() = default;
    virtual void log(const QString&) {}
    virtual void status(const QString&) {}
    virtual void position(int) {}
    // Asked before each record: true stops the import there.
    virtual bool cancelRequested() { return false; }
};

struct Result {
    enum class Outcome { Complete, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    int records = 0;
    int added = 0;
    int updated = 0;
    int transactions = 0;  // the import writes names only
    int errors = 0;
    QString error;        // Failed: what stopped the import
    QStringList log;      // the import log, line by line
    QString logPath;      // where the log was saved; empty when saving failed
    QString logError;     // why saving the log failed
    QString cancelledAt;  // Cancelled at a replace question: the name asked about
};

// Imports `path` into the open committee. Problems with single records are logged and counted;
// a file that cannot be read or a database failure stops the import (names written before it
// stay). Names are written in batches, each committed and announced on its own. Replace questions go to the data module's prompter. The log is saved as "Import.log"
// beside the file (in the temporary folder when that folder is not writable) and the outcome of
// that is shown. Does not offer the backup (the window does, before calling this).
Result Import(Tdm& dm, const QString& path, Sink& sink, Replace replace = Replace::Ask);

// "Record: n  Names Added:a  Names Updated:u  Transactions Added:t  Errors:e".
QString StatusLine(int record, const Result& counts);

}  // namespace NameImport
