/*
 * Holds the filing schedule table as a list built once on first use, and answers lookups on it.
 * Each definition is assembled by item(), which splits a space-separated field list into the
 * printed parts of a line block and keeps the schedule's (source, target) account pairs.
 * ReportSetup() owns the list, and ReportSetupIndex() turns a schedule name into its position in
 * that list. ScheduleList() copies every definition into an entry that keeps that position in
 * `def`, then re-sorts the entries by name for printing.
 */
#include "core/reports/report_schedules.h"

#include <algorithm>

namespace {

const QString kContributorDesc = QStringLiteral("Name, Address, Occupation and Employer of Contributor");
const QString kReceivedFrom = QStringLiteral("Name and Address from whom received");
const QString kExpenditureTo = QStringLiteral("Name and Address to whom expenditure was made");
const QString kRepaymentTo = QStringLiteral("Name and Address to whom repayment was made");
const QString kDisbursementTo = QStringLiteral("Name and Address to whom disbursement was made");
const QString kNameAndAddress = QStringLiteral("Name and Address");

// Splits on single spaces and drops empty pieces, so a list with two blanks between words still
// gives one part per word, and an empty list gives no parts.
QStringList parts(const char* list) { return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Name and title are read as Latin-1, so those literals must stay within that character set;
// `pairs` is taken by value and moved into Trans.
TReportSetupItem item(const char* name, const char* title, const QString& desc, int columns, bool total,
                      const char* fields, QList<TReportSetupTransItem> pairs) {
    TReportSetupItem i;
    i.Name = QString::fromLatin1(name);
    i.Title = QString::fromLatin1(title);
    i.ColumnADesc = desc;
    i.NumColumns = columns;
    i.TotalLine = total;
    i.Fields = parts(fields);
    i.Trans = std::move(pairs);
    return i;
}

// Shared field lists. A schedule that prints other parts spells its own list inline, as A-6, D-3,
// D-5 and F-3 do.
const char* const kNAOEM = "NAME ADDRESS OCCUPATION EMPLOYER TRANSMEMO";
const char* const kNAM = "NAME ADDRESS TRANSMEMO";

}  // namespace

const QList<TReportSetupItem>& ReportSetup() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. Each entry's position is its definition number, so inserting or moving an entry
    // renumbers every later one. For example, D-3A is 15 and F-3 is 28, and F-4 stands before F-3
    // here although it prints after it.
    static const QList<TReportSetupItem> items = {
        item("A-1", "Contributions from Family Members", kContributorDesc, 4, true, kNAOEM, {{211, 100}}),
        item("A-2", "Contributions from Individuals", kContributorDesc, 4, true, kNAOEM, {{210, 100}}),
        item("A-3", "Contributions from Candidate Committees", kContributorDesc, 4, true, kNAOEM, {{221, 100}}),
        item("A-4", "Contributions from PACs", kContributorDesc, 4, true, kNAOEM, {{220, 100}}),
        item("A-5", "Contributions from Parties", kContributorDesc, 4, true, kNAOEM, {{222, 100}}),
        item("A-6", "Contributions from Partnerships", kContributorDesc, 4, true, "NAME ADDRESS OCCUPATION TRANSMEMO",
             {{223, 100}}),
        item("A-7", "Contributions from Corps/LLC", kContributorDesc, 4, true, kNAOEM, {{224, 100}}),
        item("A-8", "Contributions from Labor Unions", kContributorDesc, 4, true, kNAOEM, {{225, 100}}),
        item("A-9", "Small Contributions", kContributorDesc, 4, false, kNAOEM, {{200, 100}}),
        item("B", "Transfers from other Committees", kReceivedFrom, 4, true, kNAM, {{610, 0}}),
        item("C-1", "Loans for Campaign Expenses", kReceivedFrom, 4, true, kNAM, {{300, 0}}),
        item("C-2", "Loans for Non Campaign Expenses", kReceivedFrom, 4, true, kNAM, {{310, 0}}),
        item("D-1", "Cash Operating Expenses", kExpenditureTo, 3, false, kNAM, {{100, 400}, {100, 700}}),
        item("D-2", "Agregate Small Expenditures", kExpenditureTo, 3, false, kNAM, {{100, 450}}),
        item("D-3", "Independent and Recall Election Expenditures",
             QStringLiteral("Recipient of Expenditure and Candidate who is benefitted or opposed"), 3, false,
             "NAME ADDRESS TRANSMEMO CANDIDATE", {{100, 410}, {100, 461}}),
        item("D-3A", "Ballot Measure Expenditures",
             QStringLiteral("Recipient of Expenditure and Ballot Measure which is benefitted or opposed"), 3, false,
             kNAM, {{100, 460}}),
        // Refunds from committees this committee gave to are offsets too: without them here the
        // equity at the close of one report and at the beginning of the next would disagree.
        item("D-3B", "Rebates, refunds and other offsets to expenses", kRepaymentTo, 3, false, kNAM,
             {{710, 100}, {810, 100}, {811, 100}, {812, 100}}),
        item("D-4", "Loans Made by Reporting Committee", QStringLiteral("Name and Address to whom loan was made"), 3,
             false, kNAM, {{100, 320}}),
        item("D-5", "Repayment of Loans", kRepaymentTo, 3, false, "NAME ADDRESS", {{100, 300}, {100, 310}}),
        item("D-6", "Transfers to Other Political Committees",
             QStringLiteral("Name and Address to whom transfer was made"), 3, false, kNAM, {{100, 600}}),
        item("D-7", "Any Other Disbursement", kDisbursementTo, 3, false, kNAM, {{100, 440}, {100, 630}}),
        item("D-8a", "Contributions to PACs", kDisbursementTo, 3, false, kNAM, {{100, 811}}),
        item("D-8b", "Contributions to Parties", kDisbursementTo, 3, false, kNAM, {{100, 812}}),
        item("D-8c", "Contributions to Candidate Committees", kDisbursementTo, 3, false, kNAM, {{100, 810}}),
        item("E", "In-Kind Contributions and Expenditures",
             QStringLiteral("Name and Address from whom received or whom given"), 3, false,
             kNAOEM, {{500, 100}, {100, 510}}),
        item("F-1", "Non_Contribution Income", kNameAndAddress, 3, false, kNAM, {{240, 100}}),
        item("F-2", "Dividends and Interest", kNameAndAddress, 3, false, kNAM, {{230, 100}, {320, 100}}),
        item("F-4", "Refunds and Offsets to Contributions Received", kNameAndAddress, 3, false, kNAM,
             {{100, 210}, {100, 220}, {100, 211}, {100, 221}, {100, 222}, {100, 224}, {100, 223}, {100, 225}}),
        item("F-3", "Outstanding Debts", kNameAndAddress, 5, false, "NAME ADDRESS", {{400, 700}}),
    };
    return items;
}

// Linear search with an exact, case-sensitive match: "D-3A" gives 15, "d-3a" gives -1.
int ReportSetupIndex(const QString& name) {
    const QList<TReportSetupItem>& items = ReportSetup();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).Name == name) return i;
    return -1;
}

// Every definition gives one entry, with `def` set to its position before sorting, so after the
// sort F-3 still carries 28 and F-4 carries 27. The names are all distinct, so the unstable
// std::sort still yields a single order.
QList<ScheduleListEntry> ScheduleList() {
    QList<ScheduleListEntry> list;
    const QList<TReportSetupItem>& items = ReportSetup();
    for (int i = 0; i < items.size(); ++i) {
        const TReportSetupItem& d = items.at(i);
        list.append({d.Name, d.Title, i, d.NumColumns, d.ColumnADesc, d.TotalLine});
    }
    // Plain character order: "D-3" < "D-3A" < "D-3B" < "D-4", "F-3" < "F-4".
    std::sort(list.begin(), list.end(),
              [](const ScheduleListEntry& x, const ScheduleListEntry& y) { return x.name < y.name; });
    return list;
}
