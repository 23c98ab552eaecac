#pragma once

#include <QString>
#include <QStringList>

#include "core/committee/book.h"
#include "platform/progress_sink.h"

class Tdm;

// The import of names from a tab-delimited file whose first line names the columns, into the
// committee's names list. Each record becomes a new name or, after the person agrees,
// replaces the name of the same type and text.
namespace NameImport {

inline const QString kWindowCaption = QStringLiteral("Import Tab Delimited Names File");
inline const QString kBackupOffer = QStringLiteral(
    "Before importing data we recomend that you backup your data.  Would you like to backup your data now?");
inline const QString kFileMissing = QStringLiteral("File doesn't exist.");
inline const QString kLogFileName = QStringLiteral("Import.log");

// The lines of the log a Result holds; a longer log is whole only in the saved file.
inline constexpr int kLogLinesKept = 1000;

// What happens to a record whose name exists already.
enum class Replace { Ask, All, None };

struct Result {
    enum class Outcome { Complete, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    int records = 0;
    int added = 0;
    int updated = 0;
    int transactions = 0;  // the import writes names only
    int errors = 0;
    QString error;        // Failed: what stopped the import
    QStringList log;      // the import log, line by line: its first kLogLinesKept lines
    QStringList summary;  // the log's closing lines (records, names, errors); empty when it has none
    QString logPath;      // where the log was saved; empty when saving failed
    QString logError;     // why saving the log failed
    QString cancelledAt;  // Cancelled at a replace question: the name asked about
};

// Imports `path` into the Book's committee. Problems with single records are logged and counted;
// a file that cannot be read or a database failure stops the import (names written before it
// stay). The file is read twice, once for the warnings the log opens with and once to write the
// records one at a time, so that memory does not grow with the file; the log is kept in a
// temporary file once it is long. Names are written in batches, each committed and announced on
// its own. Replace questions go to the data module's prompter. The log is saved as "Import.log"
// beside the file (in the temporary folder when that folder is not writable) and the outcome of
// that is shown. Does not offer the backup (the window does, before calling this).
// `progress` is told the log's lines, the status line as the step and the position, and asked
// before each record whether to stop; the import window shows them, the command-line tool keeps
// only the log.
Result Import(const Book& book, const QString& path, ProgressSink& progress, Replace replace = Replace::Ask);

// "Record: n  Names Added:a  Names Updated:u  Transactions Added:t  Errors:e".
QString StatusLine(int record, const Result& counts);

}  // namespace NameImport
