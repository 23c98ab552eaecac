#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/committee/book.h"
#include "core/exchange/import_map.h"
#include "platform/progress_sink.h"
#include "store/currency.h"

// The import of transactions from a delimited file (a donor database's or a bank's export, a
// spreadsheet) through a map of its columns. Each line becomes one transaction of its kind, with
// the name it names found among the committee's names or added. All or nothing: every line is
// checked first and nothing is written while any line is refused; otherwise every row and new
// name is written in one unit of work.
namespace TransactionImport {

// A line that cannot be imported: "Line N: reason", the heading being line 1.
struct Refusal {
    int line = 0;
    QString reason;
    QString text() const;
};

// A contributor whom the file's rows take over the cap that applies to them.
struct OverCap {
    QString name;
    Currency total;  // given in the limit window, the file's rows included
    Currency cap;
    QString text() const;  // "Over the cap: NAME total X cap Y"
};

struct Result {
    enum class Outcome {
        Imported,   // every line written
        Checked,    // a dry run found every line importable; nothing written
        Refused,    // lines refused: nothing written
        Cancelled,  // stopped by the person: nothing written
        Failed,     // the file, the map or the database failed: nothing written (see error)
    };
    Outcome outcome = Outcome::Failed;
    bool dryRun = false;
    int linesRead = 0;
    int transactions = 0;  // imported, or to import
    int namesMatched = 0;  // existing names the lines use
    int namesAdded = 0;    // added, or to add
    Currency amountIn;     // rows into cash
    Currency amountOut;    // rows out of cash
    QList<Refusal> refusals;
    QList<OverCap> overCap;
    QString error;

    // The summary lines, then the refusals and the over-the-cap lines.
    QStringList report() const;
};

// Checks every line of `path` read through `map` and, unless `dryRun`, writes them all into the
// Book's committee. `progress` is told the step and the position and asked between lines whether
// to stop; a stop leaves the data as it was. Nothing is shown through the prompter.
Result Import(const Book& book, const QString& path, const ImportMap::Map& map, bool dryRun,
              ProgressSink& progress);

// The first lines of a file under its headings, as the import window shows them.
struct Preview {
    QStringList headings;
    QList<QStringList> rows;
    QChar delimiter;
    Delimited::Encoding encoding = Delimited::Encoding::Utf8;
    QString error;  // the file could not be read
};
Preview ReadPreview(const QString& path, const ImportMap::Map& map, int rowCount = 20);
// The values of the column the map names for "type", each once (compared without case or
// surrounding blanks), in the order first met; at most `limit`.
QStringList TypeValues(const QString& path, const ImportMap::Map& map, int limit = 500);
// The values of the line `line` (the heading being 1) under their headings: "Heading: value".
QStringList ReadLine(const QString& path, const ImportMap::Map& map, int line);

// --- The rules one value is read by, for the window and the tests ---

// The amount of a field: "1234.5", "1,234.50", "$1,234.50"; a negative amount ("-5", "(5.00)"),
// an amount of 0 or one of fractions of a cent is refused with the reason.
std::optional<Currency> ParseAmount(const QString& text, QString* reason);
// The date of a field in one of ImportMap::DateFormats(); a time of day after it is ignored. Real
// dates from 1900 to a year after `today`; otherwise none, with the reason.
std::optional<QDate> ParseDate(const QString& text, const QString& format, const QDate& today, QString* reason);
// A person's name as the name window writes it: "LAST, FIRST MIDDLE, SUFFIX".
QString PersonName(const QString& last, const QString& first, const QString& middle, const QString& suffix);
// Whether a kind's rows settle another row (payments, credits, repayments, interest, in-kind
// expenditures), which a file cannot point at.
bool SettlesAnotherRow(int kind);
// One line per kind, tab-separated: number, window title, From account, To account, the name
// types allowed ("1", "2,8,7", "all" or "none").
QStringList KindLines();

}  // namespace TransactionImport
