#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "store/currency.h"

class Tdm;
class TLedraReport;

// The record of what was filed: one FILINGS row per filing the filing service accepted, with the
// report's dates, name, receipt and every summary amount as it was sent. A report written to PDF
// or printed is not a filing and is not recorded.
struct FiledReport {
    QString filerId;
    int filingId = 0;
    QDateTime filedAt;
    int cycle = 0;     // 0 for a custom report
    int periodId = 0;  // 0 for a custom report
    bool custom = false;
    QDate cycleStart;
    QDate periodBegin;
    QDate periodEnd;  // inclusive
    QString reportName;
    QString receipt;
    // SummaryRecord::amounts(): SummaryData1A ... SummaryP2_D14B.
    QList<QPair<QString, Currency>> amounts;

    // The amount of a summary field ("SummaryData7A"); 0 when it is not there.
    Currency amount(const QString& field) const;
    // Line 7 A: the equity at the close of the filed period.
    Currency endingEquity() const { return amount(QStringLiteral("SummaryData7A")); }
};

// The FILINGS column of each summary field, in the order of SummaryRecord::amounts().
QStringList FiledSummaryColumns();

// Stores the prepared report as filed at `filedAt` with the service's receipt; returns its
// FILINGID. Text longer than its column is cut (the receipt is shown whole elsewhere). Throws
// DbError and then stores nothing.
int RecordFiling(Tdm& dm, const TLedraReport& report, const QString& receipt, const QDateTime& filedAt);

// The committee's filings, oldest first. Throws DbError.
QList<FiledReport> ReadFilings(Tdm& dm, const QString& filerId);

// The filing a report starting on `periodBegin` follows: of the filings whose period ended
// before that day, the one with the latest end, the latest filed of those. Throws DbError.
std::optional<FiledReport> LastFilingBefore(Tdm& dm, const QString& filerId, const QDate& periodBegin);
