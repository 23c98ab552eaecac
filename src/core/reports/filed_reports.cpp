/*
 * Stores and reads the FILINGS rows of accepted filings. RecordFiling inserts one row with the
 * report's cycle, period, dates, name and receipt and, when the report has a summary, every
 * summary amount under its field name in upper case. ReadFilings and LastFilingBefore both go
 * through readWhere, which selects the fixed columns and then every summary amount in
 * summaryFields() order. Because of that order, the amount in result column 11 + i belongs to
 * field i. The insert and its NextID run in one UnitOfWork that is committed with the committee's
 * change set.
 */
#include "core/reports/filed_reports.h"

#include <QStringList>

#include "core/reports/ledra_report.h"
#include "store/change_set.h"
#include "store/columns.h"
#include "store/helpers.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace {

// Dates are stored as timestamps at 00:00, so a date written here and compared with a bound from
// midnight() lands on the day's first instant.
QDateTime midnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// A width of 0 or less means the column's width is not known, and the text is kept whole; with a
// width of 30 only the first 30 characters are kept.
QString cut(const QString& text, const char* column) {
    const int width = Columns::width(QStringLiteral("FILINGS"), QString::fromLatin1(column));
    return width > 0 ? text.left(width) : text;
}

// The summary fields as SummaryRecord::amounts() names them.
QStringList summaryFields() {
    // 7 equity lines, 11 receipt lines and 14 disbursement lines, each as A then B: 64 names. Both
    // the reader here and RecordFiling's columns depend on this order matching
    // SummaryRecord::amounts().
    QStringList out;
    for (int i = 1; i <= 7; ++i) out << QStringLiteral("SummaryData%1A").arg(i) << QStringLiteral("SummaryData%1B").arg(i);
    for (int i = 1; i <= 11; ++i) out << QStringLiteral("SummaryP2_R%1A").arg(i) << QStringLiteral("SummaryP2_R%1B").arg(i);
    for (int i = 1; i <= 14; ++i) out << QStringLiteral("SummaryP2_D%1A").arg(i) << QStringLiteral("SummaryP2_D%1B").arg(i);
    return out;
}

// `condition` goes after the FILERID test and must start with AND. `order` is pasted as it is, so
// it may end in ROWS 1. :BEFORE is bound only when `before` is given, so a condition that uses it
// must come with a date.
QList<FiledReport> readWhere(Tdm& dm, const QString& filerId, const QString& condition, const QString& order,
                             const std::optional<QDate>& before) {
    const QStringList fields = summaryFields();
    QStringList amounts;
    // The engine converts each amount exactly. The X_ aliases only name the columns, because the
    // loop below reads them by position.
    for (const QString& f : fields) amounts << ExactAmountSql(f.toUpper()) + QStringLiteral(" AS X_") + f.toUpper();
    Statement q(dm, QStringLiteral("SELECT FILERID, FILINGID, FILEDAT, CYCLE, PERIODID, CUSTOM, CYCLESTART, "
                                   "BEGINDATE, ENDDATE, REPORTNAME, RECEIPT, %1 FROM FILINGS "
                                   "WHERE FILERID = :FILERID %2 ORDER BY %3")
                        .arg(amounts.join(QStringLiteral(", ")), condition, order));
    q.bind(QStringLiteral(":FILERID"), filerId.trimmed());
    if (before) q.bind(QStringLiteral(":BEFORE"), midnight(*before));
    q.run();
    QList<FiledReport> out;
    while (q.next()) {
        FiledReport f;
        f.filerId = q.text(0);
        f.filingId = q.integer(1);
        f.filedAt = q.value(2).toDateTime();
        f.cycle = q.integer(3);
        f.periodId = q.integer(4);
        // Only "Y" marks a custom report; any other value, NULL included, reads as false.
        f.custom = q.text(5) == QLatin1String("Y");
        f.cycleStart = q.value(6).toDate();
        f.periodBegin = q.value(7).toDate();
        f.periodEnd = q.value(8).toDate();
        f.reportName = q.text(9);
        f.receipt = q.text(10);
        // Result column 11 + i is summary field i, because the select list was built from `fields`
        // in the same order.
        for (int i = 0; i < fields.size(); ++i) f.amounts.append({fields.at(i), q.exactAmount(11 + i)});
        out.append(f);
    }
    return out;
}

}  // namespace

// A linear, case-insensitive search by field name. A field that is not in the list gives a default
// Currency.
Currency FiledReport::amount(const QString& field) const {
    for (const auto& a : amounts)
        if (a.first.compare(field, Qt::CaseInsensitive) == 0) return a.second;
    return Currency();
}

QStringList FiledSummaryColumns() {
    QStringList out;
    for (const QString& f : summaryFields()) out << f.toUpper();
    return out;
}

// A custom report stores 0 as its cycle and period, an invalid cycle start and an empty receipt
// are stored as NULL, and the summary columns are added to both the column list and the binds only
// when the report has a summary. The two therefore always match.
int RecordFiling(Tdm& dm, const TLedraReport& report, const QString& receipt, const QDateTime& filedAt) {
    const ReportContext& c = report.context();
    const QString filerId = report.committee().filerId.trimmed();
    const QList<QPair<QString, Currency>> amounts = report.summary().amounts();
    QStringList columns{QStringLiteral("FILERID"),   QStringLiteral("FILINGID"),  QStringLiteral("FILEDAT"),
                        QStringLiteral("CYCLE"),     QStringLiteral("PERIODID"),  QStringLiteral("CUSTOM"),
                        QStringLiteral("CYCLESTART"), QStringLiteral("BEGINDATE"), QStringLiteral("ENDDATE"),
                        QStringLiteral("REPORTNAME"), QStringLiteral("RECEIPT")};
    // An independent-expenditure filer's report has no summary: its amounts stay empty.
    const bool withSummary = report.hasSummary();
    if (withSummary)
        for (const auto& a : amounts) columns << a.first.toUpper();
    QStringList placeholders;
    for (const QString& col : columns) placeholders << QLatin1Char(':') + col;

    // NextID and the insert share the unit; commit is reached only after the insert has run, so a
    // throw before it leaves nothing committed.
    UnitOfWork work(dm);
    const int id = NextID(dm, filerId, QStringLiteral("FILINGS"), QStringLiteral("FILINGID"));
    Statement insert(dm, QStringLiteral("INSERT INTO FILINGS (%1) VALUES (%2)")
                             .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
    insert.bind(QStringLiteral(":FILERID"), filerId);
    insert.bind(QStringLiteral(":FILINGID"), id);
    insert.bind(QStringLiteral(":FILEDAT"), filedAt);
    insert.bind(QStringLiteral(":CYCLE"), c.custom ? 0 : c.cycle);
    insert.bind(QStringLiteral(":PERIODID"), c.custom ? 0 : c.periodId);
    insert.bind(QStringLiteral(":CUSTOM"), c.custom ? QStringLiteral("Y") : QStringLiteral("N"));
    insert.bind(QStringLiteral(":CYCLESTART"), c.cycleStart.isValid() ? QVariant(midnight(c.cycleStart)) : QVariant());
    insert.bind(QStringLiteral(":BEGINDATE"), midnight(c.periodBegin));
    insert.bind(QStringLiteral(":ENDDATE"), midnight(c.periodEnd));
    insert.bind(QStringLiteral(":REPORTNAME"), cut(c.reportName, "REPORTNAME"));
    insert.bind(QStringLiteral(":RECEIPT"), receipt.isEmpty() ? QVariant() : QVariant(cut(receipt, "RECEIPT")));
    if (withSummary)
        for (const auto& a : amounts) insert.bind(QLatin1Char(':') + a.first.toUpper(), a.second.toDouble());
    insert.run();
    work.commit(ChangeSet::committee(filerId));
    return id;
}

QList<FiledReport> ReadFilings(Tdm& dm, const QString& filerId) {
    // No extra condition; ties on FILEDAT are broken by FILINGID, so filings come out oldest
    // first.
    return readWhere(dm, filerId, QString(), QStringLiteral("FILEDAT, FILINGID"), std::nullopt);
}

std::optional<FiledReport> LastFilingBefore(Tdm& dm, const QString& filerId, const QDate& periodBegin) {
    // ENDDATE < midnight(periodBegin) keeps filings whose period ended before the report's first
    // day, and one that ended on that day is left out. The sort puts the latest end first, then
    // the latest filed, then the highest FILINGID, and ROWS 1 keeps only that row.
    const QList<FiledReport> rows = readWhere(dm, filerId, QStringLiteral("AND ENDDATE < :BEFORE"),
                                              QStringLiteral("ENDDATE DESC, FILEDAT DESC, FILINGID DESC ROWS 1"),
                                              periodBegin);
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}
