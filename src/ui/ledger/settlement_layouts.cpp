/*
 * Builds the fixed SettlementLayout descriptions for each kind of settlement and turns a
 * SettlementItem into the texts of one list line. Each layout is made once, on first use, as a
 * function-local static, so the references SettlementLayoutOf returns stay valid for the life of
 * the program; TSettlementForm keeps one of them. setColumns adds headings and cell kinds in step,
 * and SettlementCells walks the same cells list, so every line has exactly one text per heading.
 * Refund layouts differ only in wording and are found by the refund command's menu identifier.
 */
#include "ui/ledger/settlement_layouts.h"

#include <QHash>
#include <utility>

#include "core/ledger/refunds.h"

namespace {

using Column = std::pair<const char*, SettlementCell>;

// The headings and contents of the list; the money columns are right-aligned.
void setColumns(SettlementLayout& l, std::initializer_list<Column> columns) {
    // columns, cells and moneyColumns grow together, and index is the new column's position. For
    // the bill columns Date, Name, Amount, Payments, Credits and Balance, the money columns are 2,
    // 3, 4 and 5.
    for (const Column& c : columns) {
        const int index = int(l.columns.size());
        l.columns << QString::fromLatin1(c.first);
        l.cells << c.second;
        if (c.second == SettlementCell::Amount || c.second == SettlementCell::FirstSum ||
            c.second == SettlementCell::SecondSum || c.second == SettlementCell::Balance)
            l.moneyColumns << index;
    }
}

// The closing message shared by the bill and transferred-debt windows.
const QString kNoneLeft = QStringLiteral("There are no more outstanding expenses. Closing.");

// Builds Pay Bill when `pay` is set, Receive Credit otherwise; both list the same six columns.
// Only paying adds a check number, an amount filled from the balance, the wait note and the beep.
// Receiving keeps the memo, the &Process button and the plain date caption.
SettlementLayout billLayout(bool pay) {
    SettlementLayout s;
    s.caption = pay ? QStringLiteral("Pay Bill") : QStringLiteral("Receive Credit");
    s.title = pay ? QStringLiteral("Outstanding Debts") : QStringLiteral("Receive Credit");
    setColumns(s, {{"Date", SettlementCell::Date},
                   {"Name", SettlementCell::Name},
                   {pay ? "Orig Amt" : "Amount", SettlementCell::Amount},
                   {"Payments", SettlementCell::FirstSum},
                   {"Credits", SettlementCell::SecondSum},
                   {"Balance", SettlementCell::Balance}});
    s.closingMessage = kNoneLeft;
    if (pay) {
        s.dateCaption = QStringLiteral("&Date of Expenditure");
        s.extra = SettlementExtra::CheckNumber;
        s.processCaption = QStringLiteral("&Pay");
        s.emptyMessage = QStringLiteral("There are no outstanding expenses.");
        s.amountIsBalance = true;
        s.statusWhileReading = true;
        s.beepAfterWrite = true;
    } else {
        s.extra = SettlementExtra::Memo;
        s.emptyMessage = QStringLiteral("There are no expenses.");
    }
    return s;
}

// Like Pay Bill, but with a single Payments column for the item's first sum.
SettlementLayout transferredDebtLayout() {
    SettlementLayout s;
    s.caption = QStringLiteral("Pay Transferred Debt");
    s.title = QStringLiteral("Outstanding Transferred Debts");
    setColumns(s, {{"Date", SettlementCell::Date},
                   {"Name", SettlementCell::Name},
                   {"Amount", SettlementCell::Amount},
                   {"Payments", SettlementCell::FirstSum},
                   {"Balance", SettlementCell::Balance}});
    s.extra = SettlementExtra::CheckNumber;
    s.processCaption = QStringLiteral("&Pay");
    s.emptyMessage = QStringLiteral("There are no outstanding expenses.");
    s.closingMessage = kNoneLeft;
    s.amountIsBalance = true;
    s.statusWhileReading = true;
    s.beepAfterWrite = true;
    return s;
}

// No amount field, so the form creates none and rowChosen does nothing. There is no closing
// message, so the window stays open when the last contribution is expended.
SettlementLayout inKindLayout() {
    SettlementLayout s;
    s.caption = QStringLiteral("In-Kind Expenditure");
    s.title = QStringLiteral("In-Kind Contributions Not Expended Yet");
    setColumns(s, {{"Date", SettlementCell::Date},
                   {"Name", SettlementCell::Name},
                   {"Amount", SettlementCell::Amount},
                   {"Balance", SettlementCell::Balance},
                   {"Memo", SettlementCell::Memo}});
    s.amountShown = false;
    s.processCaption = QStringLiteral("Expend");
    s.emptyMessage = QStringLiteral("There are no outstanding In-Kind contributions.");
    s.nextDateIsToday = true;
    return s;
}

// The four loan windows share these columns: Interest is the item's first sum and Payments its
// second. They keep the defaults of a memo, the &Process button and an amount not filled from the
// balance.
SettlementLayout loanLayout(const char* caption, const char* title, const char* empty) {
    SettlementLayout s;
    s.caption = QString::fromLatin1(caption);
    s.title = QString::fromLatin1(title);
    setColumns(s, {{"Date", SettlementCell::Date},
                   {"Name", SettlementCell::Name},
                   {"Loan Amt", SettlementCell::Amount},
                   {"Interest", SettlementCell::FirstSum},
                   {"Payments", SettlementCell::SecondSum},
                   {"Balance", SettlementCell::Balance}});
    s.emptyMessage = QString::fromLatin1(empty);
    s.closingMessage = QStringLiteral("There are no Loans from Other Sources. Closing.");
    return s;
}

// Committee loans list a single sum, the repayments.
SettlementLayout committeeLoanLayout() {
    SettlementLayout s;
    s.caption = QStringLiteral("Receive Committee Loan Repayment");
    s.title = QStringLiteral("Loans made by Committee");
    setColumns(s, {{"Date", SettlementCell::Date},
                   {"Name", SettlementCell::Name},
                   {"Loan Amt", SettlementCell::Amount},
                   {"Repayments", SettlementCell::FirstSum},
                   {"Balance", SettlementCell::Balance}});
    s.emptyMessage = QStringLiteral("There are no outstanding committee loans made.");
    s.closingMessage = QStringLiteral("There are no more outstanding Loans from Other Sources. Closing.");
    return s;
}

// The refund windows by their menu entry.
const QHash<QString, SettlementLayout>& refundLayouts() {
    // Built once, on the first call. Each key is "transactions." + id + ".refund", for example
    // "transactions.contributionsFrom.pac.refund".
    static const QHash<QString, SettlementLayout> layouts = [] {
        const struct {
            const char* id;
            const char* caption;
            const char* title;
            const char* empty;
        } table[] = {
            {"contributionsFrom.individual", "Refund Contribution from an Individual", "Individual Contribution Totals",
             "There are no outstanding individual contributions."},
            {"contributionsFrom.candidateFamily", "Refund Contribution from Candidate/Family",
             "Candidate/Family Contribution Totals", "There are no outstanding individual contributions."},
            {"contributionsFrom.candidateCommittee", "Refund Contributions from CandidateCommittee",
             "CandidateCommittee Contributions Totals", "There are no outstanding CandidateCommittee contributions."},
            {"contributionsFrom.pac", "Refund Contributions from a Committee", "Committee Contributions Totals",
             "There are no outstanding committee Contributionss."},
            {"contributionsFrom.party", "Refund Contributions from Party", "Party Contributions Totals",
             "There are no outstanding Party contributions."},
            {"contributionsFrom.partnership", "Refund Contributions from Partnership",
             "Partnership Contributions Totals", "There are no outstanding Partnership contributions."},
            {"contributionsFrom.corporation", "Refund Contributions from Corporation/LLC",
             "Corporation/LLC Contributions Totals", "There are no outstanding Corporation/LLC contributions."},
            {"contributionsFrom.labor", "Refund Contributions from a Labor Organization",
             "Labor Organization Contributions Totals", "There are no outstanding labor organization contributions."},
            {"contributionsTo.candidateCommittee", "Refund of Contribution to a Candidate Committee",
             "Candidate Committee Contribution Totals", "There are no outstanding candidate committee contributions."},
            {"contributionsTo.pac", "Refund of Contribution to a PAC", "PAC Contribution Totals",
             "There are no outstanding PAC contributions."},
            {"contributionsTo.party", "Refund Contribution to a Party", "Party Contribution Totals",
             "There are no outstanding party contributions."},
        };
        QHash<QString, SettlementLayout> out;
        for (const auto& t : table) {
            SettlementLayout s;
            s.caption = QString::fromLatin1(t.caption);
            s.title = QString::fromLatin1(t.title);
            // Refund lists have no date column; Contribs and Balance, columns 1 and 2, are
            // right-aligned.
            setColumns(s, {{"Name", SettlementCell::Name},
                           {"Contribs", SettlementCell::Amount},
                           {"Balance", SettlementCell::Balance}});
            s.emptyMessage = QString::fromLatin1(t.empty);
            s.closingMessage = QStringLiteral("There are contributions with positive balance. Closing.");
            // After Next, the date goes back to today.
            s.nextDateIsToday = true;
            out.insert(QStringLiteral("transactions.") + QString::fromLatin1(t.id) + QStringLiteral(".refund"), s);
        }
        return out;
    }();
    return layouts;
}

// Blank when the item carries fewer sums than the column asks for: an item with one sum shows
// nothing under SecondSum.
QString money(const QList<Currency>& sums, int i) { return i < sums.size() ? sums.at(i).formatted() : QString(); }

}  // namespace

// All of the fixed layouts are built on the first call, whatever kind it asks for, because their
// statics come before the switch.
const SettlementLayout& SettlementLayoutOf(const Settlement& settlement) {
    static const SettlementLayout payBill = billLayout(true);
    static const SettlementLayout receiveCredit = billLayout(false);
    static const SettlementLayout transferredDebt = transferredDebtLayout();
    static const SettlementLayout inKind = inKindLayout();
    static const SettlementLayout campaignRepay = loanLayout(
        "Repay Campaign Expense Loan", "Campaign Expense Loans", "There are no outstanding Campaign Expense Loans.");
    static const SettlementLayout campaignInterest = loanLayout(
        "Accrued Interest Campaign Expense Loan", "Campaign Expense Loans", "There are no Campaign Expense Loans.");
    static const SettlementLayout nonCampaignRepay =
        loanLayout("Repay Non Campaign Expense Loan", "Non Campaign Expensee Loans",
                   "There are no outstanding Non Campaign Expense Loans.");
    static const SettlementLayout nonCampaignInterest =
        loanLayout("Accrued Interest Non Campaign Expense Loan", "Non Campaign Expense Loans",
                   "There are no Non Campaign Expense Loans.");
    static const SettlementLayout committeeLoan = committeeLoanLayout();
    switch (settlement.kind()) {
    case SettlementKind::PayBill: return payBill;
    case SettlementKind::ReceiveCredit: return receiveCredit;
    case SettlementKind::PayTransferredDebt: return transferredDebt;
    case SettlementKind::InKindExpenditure: return inKind;
    case SettlementKind::CampaignLoanRepay: return campaignRepay;
    case SettlementKind::CampaignLoanInterest: return campaignInterest;
    case SettlementKind::NonCampaignLoanRepay: return nonCampaignRepay;
    case SettlementKind::NonCampaignLoanInterest: return nonCampaignInterest;
    case SettlementKind::CommitteeLoanRepayment: return committeeLoan;
    // Refund falls through to the lookup by menu identifier below.
    case SettlementKind::Refund: break;
    }
    // An unknown refund command gets this default layout, with no columns and no messages.
    static const SettlementLayout none;
    // The cast relies on every settlement of kind Refund being a RefundSettlement.
    const auto& refund = static_cast<const RefundSettlement&>(settlement);
    const auto it = refundLayouts().constFind(refund.command().menuId);
    return it != refundLayouts().constEnd() ? *it : none;
}

// Gives one text per entry in layout.cells, in the same order, so the result lines up with
// layout.columns and with moneyColumns.
QStringList SettlementCells(const SettlementLayout& layout, const SettlementItem& item) {
    QStringList out;
    for (SettlementCell cell : layout.cells) {
        switch (cell) {
        case SettlementCell::Date: out << SettlementDateText(item.date); break;
        case SettlementCell::Name: out << item.name; break;
        case SettlementCell::Amount: out << item.amount.formatted(); break;
        case SettlementCell::FirstSum: out << money(item.sums, 0); break;
        case SettlementCell::SecondSum: out << money(item.sums, 1); break;
        case SettlementCell::Balance: out << item.balance.formatted(); break;
        case SettlementCell::Memo: out << item.memo; break;
        }
    }
    return out;
}

QString SettlementDateText(const QDate& date) {
    // An invalid date gives empty text. Any other date gives a two-digit month and day and a
    // four-digit year, separated by slashes.
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}
