#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "core/committee/address_line.h"
#include "core/reports/report_schedules.h"
#include "store/currency.h"

class Tdm;

// The report for filing of one committee and one reporting period: its dates and texts, the
// committee record it prints, the summary of the two summary pages and the rows of every
// schedule. Built without windows; the layout step turns it into pages.

// The dates and texts of one report. A row counts in "This Period" when periodBegin <= TRANSDATE
// < periodEnd + 1 day, and in "To Date" when cycleStart <= TRANSDATE < periodEnd + 1 day.
struct ReportContext {
    QDate cycleStart;
    QDate periodBegin;
    QDate periodEnd;  // inclusive
    QString reportName;
    QString filingPeriod;
    QString reportingPeriod;
    int cycle = 0;     // 0 for a custom report
    int periodId = 0;  // 0 for a custom report
    bool custom = false;
};

// The committee as the pages print it: its ORGS row with the committee-type description, the
// candidate's office and county, and the derived address fields, none of them cut.
struct ReportCommittee {
    QString filerId;
    int committeeTypeId = 0;
    QString name;
    QString committeeTypeDescription;
    QString candName;
    std::optional<int> candOfficeId;
    std::optional<int> candYear;
    QString candOfficeName;
    QString countyName;
    QString address3;   // city line of the physical address
    QString address;    // one-line physical address
    QString addressML;  // multi-line physical address, lines separated by "\n"

    // What the statement of organization and the registration print besides.
    QString mailAddress;
    QString phone, faxPhone, email;
    QString sponsor, sponsorRelationship;
    QString chName, chPhone, chFaxPhone, chAddress, chOccupation, chEmployer, chEmail;
    QString trName, trPhone, trFaxPhone, trAddress, trOccupation, trEmployer;
    QStringList financialInstitutions;  // always three entries
    QString candParty, candAddress;

    bool isIndependentExpenditureFiler() const { return committeeTypeId == 14; }
    // Types whose cycle start follows the candidate's election year and office term.
    bool isCandidateCommittee() const {
        return committeeTypeId == 1 || committeeTypeId == 9 || committeeTypeId == 11;
    }
};

// One line of the summary: its label and its "This Period" (A) and "To Date" (B) amounts.
struct SummaryLine {
    QString label;
    Currency a;
    Currency b;
};

// The one-row summary record of the summary pages.
struct SummaryRecord {
    QString reportName;
    QDate beginDate;
    QDate endDate;
    QString filingPeriod;
    QString reportingPeriod;
    std::array<SummaryLine, 7> equity;          // SummaryData1..7
    std::array<SummaryLine, 11> receipts;       // SummaryP2_R1..11
    std::array<SummaryLine, 14> disbursements;  // SummaryP2_D1..14

    // Whether the first page prints the equity line's A or B value (1-based line).
    static bool equityPrintsA(int line);
    static bool equityPrintsB(int line);

    // Every amount with its field name, in the order SummaryData1A, 1B ... 7B, SummaryP2_R1A ...
    // R11B, SummaryP2_D1A ... D14B.
    QList<QPair<QString, Currency>> amounts() const;
};

// The sum of a committee's AMOUNT over one date window for the rows From `from` To `to` (0: any
// account on that side).
using PairSum = std::function<Currency(int from, int to)>;

// The summary's receipt lines 1 to 11 and disbursement lines 1 to 13 (14, the outstanding bills,
// is not a sum of pairs) from the pair sums over the period (A) and over the To Date window (B).
void FillReceiptAndDisbursementLines(std::array<SummaryLine, 11>& receipts, std::array<SummaryLine, 14>& disbursements,
                                     const PairSum& sumA, const PairSum& sumB);

// What the equity summary prints as "5c. Total Receipts" and "6b. Total Disbursements" for a
// window whose pair sums are `sum`: the same rules as the report's, for figures that must agree
// with it.
struct ReceiptsAndDisbursements {
    Currency receipts;
    Currency disbursements;
};
ReceiptsAndDisbursements SummaryTotals(const PairSum& sum);

// The committee with this filer ID as the pages print it. Throws DbError when the committee
// cannot be read; empty optional when there is none.
std::optional<ReportCommittee> ReadReportCommittee(Tdm& dm, const QString& filerId);

// The city line of an address as the pages print it: only the ZIP's digits count, so a ZIP
// stored with its dash ("85701-0001") prints as typed.
inline QString ReportCityLine(const QString& city, const QString& state, const QString& zip) {
    return CityLine(city, state, zip, ZipStyle::DigitsFiveDashFour);
}

// The one-line address of a block: empty when its first line is empty; otherwise the first line,
// ", " and the second line when there is one, then ", " and the city line.
QString ReportOneLineAddress(const QString& line1, const QString& line2, const QString& cityLine);

// One schedule as it prints: its heading values and its rows (F-3 has its own rows), with the
// totals its footer shows.
struct PreparedSchedule {
    ScheduleListEntry entry;
    QList<ScheduleRow> rows;
    QList<F3Row> f3Rows;
    Currency total;               // of AMOUNT (F-3: of the Balance column)
    Currency contributionsTotal;  // schedule E: rows received (To 100)
    Currency expendituresTotal;   // schedule E: rows spent

    bool isF3() const { return entry.name == QLatin1String("F-3"); }
    bool isInKind() const { return entry.name == QLatin1String("E"); }
};

class TLedraReport {
public:
    // Reads nothing yet; the committee must exist (see ReadReportCommittee).
    TLedraReport(Tdm& dm, ReportCommittee committee, ReportContext context);

    const ReportCommittee& committee() const { return committee_; }
    const ReportContext& context() const { return context_; }

    // Computes the summary and reads every schedule in print order, keeping those with rows.
    // An independent-expenditure filer gets no summary and schedule D-1 only. Its statements run
    // in one transaction. A failing statement throws DbError and leaves nothing half-built behind.
    void prepare();
    // The same, asking `stop` before the summary and before each schedule: false, with nothing
    // kept, when it said to stop.
    bool prepare(const std::function<bool()>& stop);

    bool hasSummary() const { return !committee_.isIndependentExpenditureFiler(); }
    const SummaryRecord& summary() const { return summary_; }
    const QList<PreparedSchedule>& schedules() const { return schedules_; }

    // The pieces prepare() is built from, usable on their own.
    SummaryRecord computeSummary();
    QList<ScheduleRow> scheduleRows(int def);
    QList<F3Row> f3Rows();
    // Line 5b A of the summary alone, reading only the spans of days it is made of.
    Currency beginningEquity() const;

private:
    bool prepareIn(const std::function<bool()>& stop);
    // D14: bills dated from `begin` through the period end less their settlements up to it.
    Currency outstandingBills(const QDate& begin);

    Tdm& dm_;
    ReportCommittee committee_;
    ReportContext context_;
    SummaryRecord summary_;
    QList<PreparedSchedule> schedules_;
};
