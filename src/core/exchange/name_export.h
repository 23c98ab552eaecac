#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "core/committee/book.h"
#include "core/names/filtered_export.h"
#include "platform/progress_sink.h"

class Tdm;

// The exports of a committee's names for other programs (mailing lists, spreadsheets):
// tab-delimited Windows-1252 text with a column line.
namespace NameExport {

inline const QString kDialogTitle = QStringLiteral("Export data");
inline const QString kFileFilter = QStringLiteral("Text files (*.txt)|*.TXT|All Files (*.*)|*.*");
inline const QString kDefaultNamesFile = QStringLiteral("zazodavide.vov");
inline const QString kDefaultContributorsFile = QStringLiteral("ledraexport.txt");
inline const QString kCaption = QStringLiteral("Exporting Campaign Finance Data");
inline const QString kDone = QStringLiteral("Data exported successfully.");
inline const QString kCombinedFailed = QStringLiteral("Error writing combined data to export file! ");

// The column lines of the two files.
// A value as a spreadsheet must read it: one beginning with "=", "+" or "@" gets a leading
// apostrophe, so that it is shown as text and never run as a formula.
QString SpreadsheetText(const QString& value);

const QStringList& NamesColumns();
const QStringList& ContributorsColumns();

// Every name of the Book's committee. The file is replaced only once it is complete; the outcome
// is shown through the data module's prompter and `path` is remembered as ExportFile.
bool ExportNames(const Book& book, const QString& path, ProgressSink* progress = nullptr);

// Every name of the Book's committee with contributions received or refunded in the limit window
// of the current cycle, with the net amount and the date of the last contribution received.
bool ExportContributors(const Book& book, const QString& path, ProgressSink* progress = nullptr);

// The Book's committee's contributors matching the criteria, with their sums.
bool ExportFiltered(const Book& book, const QString& path, const FilteredExport::Criteria& criteria,
                    ProgressSink* progress = nullptr);

// The rows of a file as lines of fields; the caller writes the column line and the rows through
// the text-file module with the progress and the messages shared by every export. Used by the
// filtered export too.
struct Rows {
    QStringList columns;
    QList<QStringList> lines;
};
// Writes `rows` to `path` (replacing it only once complete); on success shows "Data exported
// successfully.", on failure `failureMessage` followed by the reason when `withReason` is set.
// Remembers `path` as ExportFile either way.
bool WriteExport(Tdm& dm, const QString& path, const Rows& rows, const QString& step, const QString& failureMessage,
                 bool withReason, ProgressSink* progress);

// The same for lines read one at a time: `next` fills the next line's fields and returns false
// after the last; it may throw DbError, which fails the export. `total` is the number of lines
// expected, for the progress only.
using LineSource = std::function<bool(QStringList& fields)>;
bool WriteExport(Tdm& dm, const QString& path, const QStringList& columns, qint64 total, const LineSource& next,
                 const QString& step, const QString& failureMessage, bool withReason, ProgressSink* progress);

}  // namespace NameExport
