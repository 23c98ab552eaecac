#include "core/ledger/loans.h"

#include "core/ledger/kinds.h"
#include "store/periods.h"
#include "core/ledger/posting.h"
#include "store/tdm.h"

using namespace Account;

LoanSettlement::LoanSettlement(const Book& book, LoanOperation operation) : Settlement(book) {
    const bool campaign = operation == LoanOperation::CampaignRepay || operation == LoanOperation::CampaignInterest;
    const bool repay = operation == LoanOperation::CampaignRepay || operation == LoanOperation::NonCampaignRepay;
    loanAccount_ = campaign ? kCampaignLoansReceived : kNonCampaignLoansReceived;
    childFrom_ = repay ? kCash : loanAccount_;
    childTo_ = repay ? loanAccount_ : kLoanInterest;
    struct Texts {
        const char* caption;
        const char* title;
        const char* empty;
    };
    static const Texts texts[] = {
        {"Repay Campaign Expense Loan", "Campaign Expense Loans", "There are no outstanding Campaign Expense Loans."},
        {"Accrued Interest Campaign Expense Loan", "Campaign Expense Loans", "There are no Campaign Expense Loans."},
        {"Repay Non Campaign Expense Loan", "Non Campaign Expensee Loans",
         "There are no outstanding Non Campaign Expense Loans."},
        {"Accrued Interest Non Campaign Expense Loan", "Non Campaign Expense Loans",
         "There are no Non Campaign Expense Loans."},
    };
    const Texts& t = texts[static_cast<int>(operation)];
    layout_.caption = QString::fromLatin1(t.caption);
    layout_.title = QString::fromLatin1(t.title);
    layout_.columns = {QStringLiteral("Date"), QStringLiteral("Name"), QStringLiteral("Loan Amt"),
                       QStringLiteral("Interest"), QStringLiteral("Payments"), QStringLiteral("Balance")};
    layout_.moneyColumns = {2, 3, 4, 5};
    layout_.emptyMessage = QString::fromLatin1(t.empty);
    layout_.closingMessage = QStringLiteral("There are no Loans from Other Sources. Closing.");
}

QList<SettlementItem> LoanSettlement::readItems() {
    QList<SettlementItem> items;
    const QList<SettledRow> rows = ReadSettledRows(book(), loanAccount_, kCash,
                                                   {{loanAccount_, kLoanInterest}, {kCash, loanAccount_}}, false);
    for (const SettledRow& r : rows) {
        SettlementItem item{r.transId, r.nameId, r.date, r.name, r.memo, r.amount, r.childSums, {}, {}};
        item.balance = r.amount - r.childSums[1] + r.childSums[0];
        item.cells = {SettlementDateText(r.date), r.name, r.amount.formatted(), r.childSums[0].formatted(),
                      r.childSums[1].formatted(), item.balance.formatted()};
        items << item;
    }
    return items;
}

SettlementOutcome LoanSettlement::process(const SettlementItem& item, const SettlementInput& input) {
    SettlementOutcome out;
    Currency amount;
    if (dateMissing(input, &out) ||
        dateBefore(input, item.date, QStringLiteral("Interest cannot come before original date"), &out) ||
        !positiveAmount(input, &amount, &out, Prompter::Kind::Error))
        return out;
    const InsertResult r = InsertTransaction(book(), item.nameId, childFrom_, childTo_, QString(),
                                             input.memo.trimmed().left(kMemoWidth), item.key, amount, input.date);
    return inserted(r.code, r.transId);
}

const SettlementLayout& CommitteeLoanRepayment::layout() const {
    static const SettlementLayout l = [] {
        SettlementLayout s;
        s.caption = QStringLiteral("Receive Committee Loan Repayment");
        s.title = QStringLiteral("Loans made by Committee");
        s.columns = {QStringLiteral("Date"), QStringLiteral("Name"), QStringLiteral("Loan Amt"),
                     QStringLiteral("Repayments"), QStringLiteral("Balance")};
        s.moneyColumns = {2, 3, 4};
        s.emptyMessage = QStringLiteral("There are no outstanding committee loans made.");
        s.closingMessage = QStringLiteral("There are no more outstanding Loans from Other Sources. Closing.");
        return s;
    }();
    return l;
}

QList<SettlementItem> CommitteeLoanRepayment::readItems() {
    QList<SettlementItem> items;
    const QList<SettledRow> rows = ReadSettledRows(book(), kCash, kLoansMade, {{kLoansMade, kCash}}, false);
    for (const SettledRow& r : rows) {
        SettlementItem item{r.transId, r.nameId, r.date, r.name, r.memo, r.amount, r.childSums, {}, {}};
        item.balance = r.amount - r.childSums[0];
        item.cells = {SettlementDateText(r.date), r.name, r.amount.formatted(), r.childSums[0].formatted(),
                      item.balance.formatted()};
        items << item;
    }
    return items;
}

SettlementOutcome CommitteeLoanRepayment::process(const SettlementItem& item, const SettlementInput& input) {
    SettlementOutcome out;
    Currency amount;
    if (dateMissing(input, &out) ||
        dateBefore(input, dm().statuteChangeDate(),
                   QStringLiteral("Statute Change Date Violation (date must be 11/9/2016 or later)"), &out))
        return out;
    if (!DateInCurrentPeriod(dm(), input.date)) {
        out = refuse(QStringLiteral("Date not in period"), SettlementField::Date);
        OfferCurrentPeriodChoice(dm());
        return out;
    }
    if (dateBefore(input, item.date, QStringLiteral("Repayment cannot come before original loan date"), &out) ||
        !positiveAmount(input, &amount, &out, Prompter::Kind::Error) ||
        amountAbove(amount, item.balance, QStringLiteral("Repayment cannot exceed balance"), &out))
        return out;
    const InsertResult r = InsertTransaction(book(), item.nameId, kLoansMade, kCash, QString(),
                                             input.memo.trimmed().left(kMemoWidth), item.key, amount, input.date);
    return inserted(r.code, r.transId);
}
