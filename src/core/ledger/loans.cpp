/*
 * Builds the loan settlement windows. LoanSettlement turns its operation into a loan account (300
 * or 310) and the pair of the row it writes, lists every loan received with its interest and
 * repayments summed, and posts the row. CommitteeLoanRepayment does the same for loans the
 * committee made, which run From 100 To 320. Each process call checks its input in a fixed order
 * and returns the first refusal; when every check passes, it posts one row that carries the chosen
 * item's key.
 */
#include "core/ledger/loans.h"

#include "core/ledger/kinds.h"
#include "store/periods.h"
#include "core/ledger/posting.h"
#include "store/tdm.h"

using namespace Account;

// A repayment is written From 100 To the loan account. Interest is written From the loan account
// To 420, so it adds to what is owed. Example: NonCampaignInterest gives 310 -> 420.
LoanSettlement::LoanSettlement(const Book& book, LoanOperation operation) : Settlement(book), operation_(operation) {
    const bool campaign = operation == LoanOperation::CampaignRepay || operation == LoanOperation::CampaignInterest;
    const bool repay = operation == LoanOperation::CampaignRepay || operation == LoanOperation::NonCampaignRepay;
    loanAccount_ = campaign ? kCampaignLoansReceived : kNonCampaignLoansReceived;
    childFrom_ = repay ? kCash : loanAccount_;
    childTo_ = repay ? loanAccount_ : kLoanInterest;
}

SettlementKind LoanSettlement::kind() const {
    switch (operation_) {
    case LoanOperation::CampaignRepay: return SettlementKind::CampaignLoanRepay;
    case LoanOperation::CampaignInterest: return SettlementKind::CampaignLoanInterest;
    case LoanOperation::NonCampaignRepay: return SettlementKind::NonCampaignLoanRepay;
    case LoanOperation::NonCampaignInterest: return SettlementKind::NonCampaignLoanInterest;
    }
    // Reached only for a value outside the four enumerators.
    return SettlementKind::CampaignLoanRepay;
}

QList<SettlementItem> LoanSettlement::readItems() {
    QList<SettlementItem> items;
    // Loans received run From the loan account To 100. childSums[0] sums the interest rows and
    // childSums[1] the repayments, following the order of the pair list.
    const QList<SettledRow> rows = ReadSettledRows(book(), loanAccount_, kCash,
                                                   {{loanAccount_, kLoanInterest}, {kCash, loanAccount_}}, false);
    for (const SettledRow& r : rows) {
        SettlementItem item{r.transId, r.nameId, r.date, r.name, r.memo, r.amount, r.childSums, {}};
        // Example: a loan of 1,000 with 50 interest and 300 repaid has a balance of 750.
        item.balance = r.amount - r.childSums[1] + r.childSums[0];
        items << item;
    }
    return items;
}

SettlementOutcome LoanSettlement::process(const SettlementItem& item, const SettlementInput& input) {
    SettlementOutcome out;
    Currency amount;
    // There is no balance check, so a row may exceed the balance. The checks stop at the first
    // failure.
    if (dateMissing(input, &out) ||
        dateBefore(input, item.date, QStringLiteral("Interest cannot come before original date"), &out) ||
        !positiveAmount(input, &amount, &out, Prompter::Kind::Error))
        return out;
    const InsertResult r = InsertTransaction(book(), item.nameId, childFrom_, childTo_, QString(),
                                             input.memo.trimmed().left(kMemoWidth), item.key, amount, input.date);
    return inserted(r.code, r.transId);
}

SettlementKind CommitteeLoanRepayment::kind() const { return SettlementKind::CommitteeLoanRepayment; }

QList<SettlementItem> CommitteeLoanRepayment::readItems() {
    QList<SettlementItem> items;
    // Loans made run From 100 To 320; childSums[0] sums their repayments, which run From 320 To
    // 100.
    const QList<SettledRow> rows = ReadSettledRows(book(), kCash, kLoansMade, {{kLoansMade, kCash}}, false);
    for (const SettledRow& r : rows) {
        SettlementItem item{r.transId, r.nameId, r.date, r.name, r.memo, r.amount, r.childSums, {}};
        item.balance = r.amount - r.childSums[0];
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
    // The period check comes before the loan-date and amount checks. A date outside the period is
    // therefore refused first, and the user is offered the current period.
    if (!DateInCurrentPeriod(dm(), input.date)) {
        out = refuse(DateNotInPeriodMessage(dm()), SettlementField::Date);
        OfferCurrentPeriodChoice(dm());
        return out;
    }
    if (dateBefore(input, item.date, QStringLiteral("Repayment cannot come before original loan date"), &out) ||
        !positiveAmount(input, &amount, &out, Prompter::Kind::Error) ||
        amountAbove(amount, item.balance, QStringLiteral("Repayment cannot exceed balance"), &out))
        return out;
    // The repayment reverses the loan's pair (320 -> 100) and carries the loan's key.
    const InsertResult r = InsertTransaction(book(), item.nameId, kLoansMade, kCash, QString(),
                                             input.memo.trimmed().left(kMemoWidth), item.key, amount, input.date);
    return inserted(r.code, r.transId);
}
