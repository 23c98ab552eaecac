/*
 * Moves the reporting periods and the contribution caps between the database and tab-delimited
 * text files. Export reads every row of the chosen table, formats each as text fields in heading
 * order and hands the heading and the rows to a TextFile::Writer. Import goes through readFile,
 * which first checks the heading and then passes each non-blank line to a callback that parses it,
 * checks it and refuses duplicate keys. Any refusal ends the import before the database is
 * touched. Only when every line is accepted are the rows saved inside one UnitOfWork, and Import
 * turns a DbError into an error result.
 */
#include "core/exchange/calendar_file.h"

#include <QHash>
#include <QSet>
#include <functional>

#include "core/exchange/text_file.h"
#include "core/limits/limit_rules.h"
#include "store/db_error.h"
#include "store/period_rules.h"
#include "store/periods.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace CalendarFile {

namespace {

// The order of these names is the column order of an exported file and also the set an imported
// heading must match; an import accepts the columns in any order because values are looked up by
// name.
const QStringList kPeriodColumns = {QStringLiteral("CYCLE"),           QStringLiteral("PERIODID"),
                                    QStringLiteral("PERIODNAME"),      QStringLiteral("BEGINDATE"),
                                    QStringLiteral("ENDDATE"),         QStringLiteral("BEGINFILINGDATE"),
                                    QStringLiteral("ENDFILINGDATE"),   QStringLiteral("SPECIALREPORT")};
// Plays the same two roles for the caps table as kPeriodColumns does for periods.
const QStringList kLimitColumns = {QStringLiteral("CYCLE"),        QStringLiteral("CONTRIBUTIONTYPE"),
                                   QStringLiteral("DESCRIPTION"),  QStringLiteral("REVISEDDATE"),
                                   QStringLiteral("LOCALLIMIT"),   QStringLiteral("STATEWIDELIMIT"),
                                   QStringLiteral("STATUTES"),     QStringLiteral("LEGLIMIT"),
                                   QStringLiteral("CCECLEGLIMIT"), QStringLiteral("CCECSTATEWIDELIMIT")};

// An invalid or null date is written as an empty field, which Line::date reads back as a null date
// without a problem, so empty dates survive an export followed by an import.
QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString(); }

// Each field must sit at the same position as its name in kPeriodColumns, because Export writes
// these lists under that heading.
QStringList periodFields(const PeriodRow& p) {
    return {QString::number(p.cycle), QString::number(p.periodId), TextFile::Field(p.name), dateText(p.beginDate),
            dateText(p.endDate),      dateText(p.beginFilingDate), dateText(p.endFilingDate), p.specialReport};
}

QStringList limitFields(const LimitRow& l) {
    return {QString::number(l.cycle),
            QString::number(l.contributionType),
            TextFile::Field(l.description),
            dateText(l.revisedDate),
            WholeDollarsText(l.localLimit),
            WholeDollarsText(l.statewideLimit),
            TextFile::Field(l.statutes),
            WholeDollarsText(l.legislativeLimit),
            WholeDollarsText(l.ccecLegislativeLimit),
            WholeDollarsText(l.ccecStatewideLimit)};
}

// One line of a file by column name, with what went wrong reading its values.
class Line {
public:
    // Holds references to the caller's index and values rather than copies, so a Line must not
    // outlive them; readFile builds one per line inside its loop.
    Line(const QHash<QString, int>& index, const QStringList& values) : index_(index), values_(values) {}

    // index_.value gives 0 for an unknown name. Here every column has already been checked to
    // exist and every line to have as many values as the heading, so both the lookup and at() stay
    // in range.
    QString text(const QString& column) const { return values_.at(index_.value(column)).trimmed(); }

    // A value that is not a whole number yields 0. Only the first failure of a line is kept, so a
    // callback can read every column and then test problem once.
    int integer(const QString& column) {
        const QString t = text(column);
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok && problem.isEmpty()) problem = QStringLiteral("%1 \"%2\" is not a whole number.").arg(column, t);
        return ok ? v : 0;
    }

    // An empty value gives a null date and no problem, leaving it to the row check to decide
    // whether that column may be empty. Two-digit and then one-digit month and day forms are
    // tried, so "1/5/" with a four-digit year parses as well as "01/05/".
    QDate date(const QString& column) {
        const QString t = text(column);
        if (t.isEmpty()) return {};
        for (const QString& format : {QStringLiteral("MM/dd/yyyy"), QStringLiteral("M/d/yyyy")}) {
            const QDate d = QDate::fromString(t, format);
            if (d.isValid()) return d;
        }
        if (problem.isEmpty()) problem = QStringLiteral("%1 \"%2\" is not a date (mm/dd/yyyy).").arg(column, t);
        return {};
    }

    QString problem;

private:
    const QHash<QString, int>& index_;
    const QStringList& values_;
};

QString lineError(int number, const QString& message) {
    return QStringLiteral("Line %1: %2").arg(number).arg(message);
}

// The rows of a file, read and checked one line at a time by `take`, which returns an empty text
// or what is wrong with the line.
bool readFile(const QString& path, const QStringList& columns, ImportResult* result,
              const std::function<QString(Line&, int number)>& take) {
    // Fails with a message in result when the file cannot be opened, is empty, has a wrong
    // heading, or has a line with the wrong number of values, a refused line or a read error.
    TextFile::Reader reader(path);
    QString error;
    if (!reader.open(&error)) {
        result->error = QStringLiteral("The file %1 cannot be opened: %2").arg(path, error);
        return false;
    }
    QString text;
    if (!reader.next(&text)) {
        result->error = reader.error().isEmpty() ? QStringLiteral("The file %1 is empty.").arg(path) : reader.error();
        return false;
    }
    // Heading names are trimmed and upper-cased, so " cycle " matches CYCLE. Duplicate names
    // collapse in the hash, which is why the sizes are compared as well: a periods heading with
    // all eight names plus a second CYCLE has the right name set but nine columns, and is refused.
    QHash<QString, int> index;
    const QStringList heading = text.split(QLatin1Char('\t'));
    for (int i = 0; i < heading.size(); ++i) index.insert(heading.at(i).trimmed().toUpper(), i);
    QSet<QString> named(index.keyBegin(), index.keyEnd());
    if (named != QSet<QString>(columns.begin(), columns.end()) || heading.size() != columns.size()) {
        result->error = lineError(1, QStringLiteral("the first line must name the columns %1, separated by tabs.")
                                         .arg(columns.join(QStringLiteral(", "))));
        return false;
    }
    int number = 1;
    while (reader.next(&text)) {
        ++number;
        if (text.trimmed().isEmpty()) continue;
        const QStringList values = text.split(QLatin1Char('\t'));
        if (values.size() != columns.size()) {
            result->error = lineError(number, QStringLiteral("%1 values where the first line names %2 columns.")
                                                  .arg(values.size())
                                                  .arg(columns.size()));
            return false;
        }
        Line line(index, values);
        const QString problem = take(line, number);
        if (!problem.isEmpty()) {
            result->error = lineError(number, problem);
            return false;
        }
    }
    // The loop ends both at the end of the file and on a failed read; only the reader's error
    // tells the two apart.
    if (!reader.error().isEmpty()) {
        result->error = reader.error();
        return false;
    }
    return true;
}

// The stored periods are read before the file so the calendar that will result can be built for
// the overlap check.
ImportResult importPeriods(Tdm& dm, const QString& path) {
    ImportResult result;
    const QList<PeriodRow> stored = ReadPeriods(dm);
    QList<PeriodRow> rows;
    QList<int> lineNumbers;
    // Maps each (cycle, period) key to the line that first held it. It names that line in a
    // duplicate message and later decides which stored rows the file replaces.
    QHash<QPair<int, int>, int> seen;
    const bool read = readFile(path, kPeriodColumns, &result, [&](Line& l, int number) -> QString {
        PeriodRow p;
        p.cycle = l.integer(QStringLiteral("CYCLE"));
        p.periodId = l.integer(QStringLiteral("PERIODID"));
        p.name = l.text(QStringLiteral("PERIODNAME"));
        p.beginDate = l.date(QStringLiteral("BEGINDATE"));
        p.endDate = l.date(QStringLiteral("ENDDATE"));
        p.beginFilingDate = l.date(QStringLiteral("BEGINFILINGDATE"));
        p.endFilingDate = l.date(QStringLiteral("ENDFILINGDATE"));
        p.specialReport = l.text(QStringLiteral("SPECIALREPORT")).toUpper();
        // Parsing problems are returned before the row check, so a bad value is reported as itself
        // and not as a rule failure caused by its substitute 0 or null date.
        if (!l.problem.isEmpty()) return l.problem;
        const PeriodProblem problem = CheckPeriod(p, {}, false);
        if (!problem.ok()) return problem.message;
        const QPair<int, int> key(p.cycle, p.periodId);
        if (seen.contains(key))
            return QStringLiteral("cycle %1 period %2 is on line %3 already.").arg(p.cycle).arg(p.periodId).arg(seen.value(key));
        seen.insert(key, number);
        rows << p;
        lineNumbers << number;
        return {};
    });
    if (!read) return result;

    // The calendar as it will be: the stored periods with the file's in their places.
    QList<PeriodRow> after;
    for (const PeriodRow& s : stored)
        if (!seen.contains({s.cycle, s.periodId})) after << s;
    after << rows;
    // overlaps.at(i) belongs to rows.at(i) and is measured against the whole future calendar,
    // including the file's other rows. A period that shares days with another is still written; it
    // only adds a warning carrying its line number.
    const QList<QList<PeriodRow>> overlaps = OverlapsInCalendar(rows, after);
    for (int i = 0; i < rows.size(); ++i) {
        const QList<PeriodRow>& overlapped = overlaps.at(i);
        if (!overlapped.isEmpty()) result.warnings << lineError(lineNumbers.at(i), OverlapDescription(rows.at(i), overlapped));
    }

    // Every save runs inside one UnitOfWork, and commit is reached only after all of them succeed.
    // A DbError from any save leaves through Import without a commit. SavePeriod returning true
    // counts the row as added, and false counts it as replaced.
    UnitOfWork work(dm);
    for (const PeriodRow& p : rows) (SavePeriod(dm, p) ? result.added : result.replaced)++;
    work.commit();
    result.ok = true;
    return result;
}

// Follows the same shape as importPeriods, keyed on cycle and contribution type, with no overlap
// step.
ImportResult importLimits(Tdm& dm, const QString& path) {
    ImportResult result;
    QList<LimitRow> rows;
    QHash<QPair<int, int>, int> seen;
    const bool read = readFile(path, kLimitColumns, &result, [&](Line& l, int number) -> QString {
        LimitRow r;
        r.cycle = l.integer(QStringLiteral("CYCLE"));
        r.contributionType = l.integer(QStringLiteral("CONTRIBUTIONTYPE"));
        r.description = l.text(QStringLiteral("DESCRIPTION"));
        r.revisedDate = l.date(QStringLiteral("REVISEDDATE"));
        r.localLimit = ParseWholeDollars(l.text(QStringLiteral("LOCALLIMIT")));
        r.statewideLimit = ParseWholeDollars(l.text(QStringLiteral("STATEWIDELIMIT")));
        r.statutes = l.text(QStringLiteral("STATUTES"));
        r.legislativeLimit = ParseWholeDollars(l.text(QStringLiteral("LEGLIMIT")));
        r.ccecLegislativeLimit = ParseWholeDollars(l.text(QStringLiteral("CCECLEGLIMIT")));
        r.ccecStatewideLimit = ParseWholeDollars(l.text(QStringLiteral("CCECSTATEWIDELIMIT")));
        if (!l.problem.isEmpty()) return l.problem;
        const LimitProblem problem = CheckLimit(r, {}, false);
        if (!problem.ok()) return problem.message;
        const QPair<int, int> key(r.cycle, r.contributionType);
        if (seen.contains(key))
            return QStringLiteral("cycle %1 contribution type %2 is on line %3 already.")
                .arg(r.cycle)
                .arg(r.contributionType)
                .arg(seen.value(key));
        seen.insert(key, number);
        rows << r;
        return {};
    });
    if (!read) return result;

    UnitOfWork work(dm);
    for (const LimitRow& r : rows) (SaveLimit(dm, r) ? result.added : result.replaced)++;
    work.commit();
    result.ok = true;
    return result;
}

}  // namespace

QStringList Heading(Table table) { return table == Table::Periods ? kPeriodColumns : kLimitColumns; }

// Rows come in the order ReadPeriods or ReadLimits returns them, each formatted to match Heading.
QList<QStringList> Rows(Tdm& dm, Table table) {
    QList<QStringList> rows;
    if (table == Table::Periods) {
        for (const PeriodRow& p : ReadPeriods(dm)) rows << periodFields(p);
    } else {
        for (const LimitRow& l : ReadLimits(dm)) rows << limitFields(l);
    }
    return rows;
}

// All rows are read before the writer is opened, so a DbError thrown by the read leaves any
// existing file untouched. The heading is written first, the first failing write returns false
// with its reason, and commit completes the file.
bool Export(Tdm& dm, Table table, const QString& path, QString* error) {
    const QList<QStringList> rows = Rows(dm, table);
    TextFile::Writer writer(path, &dm.log());
    if (!writer.open(error) || !writer.writeFields(Heading(table), error)) return false;
    for (const QStringList& r : rows)
        if (!writer.writeFields(r, error)) return false;
    return writer.commit(error);
}

// Only DbError is caught here. A database failure while reading the stored periods or while saving
// becomes a result with ok false and zero counts, the same shape as a refusal from readFile.
ImportResult Import(Tdm& dm, Table table, const QString& path) {
    try {
        return table == Table::Periods ? importPeriods(dm, path) : importLimits(dm, path);
    } catch (const DbError& e) {
        ImportResult failed;
        failed.error = QStringLiteral("The database refused the rows: %1").arg(e.message());
        return failed;
    }
}

}  // namespace CalendarFile
