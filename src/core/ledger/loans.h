#pragma once

#include "core/committee/book.h"
#include "core/ledger/settlement.h"

// The windows that write against loans: repayments and accrued interest of loans received
// (campaign 300 -> 100, non-campaign 310 -> 100) and repayments of loans the committee made
// (100 -> 320).

// Which loans received, and what is written against them.
enum class LoanOperation { CampaignRepay, CampaignInterest, NonCampaignRepay, NonCampaignInterest };

// The loan window: every loan of the pair (no balance filter) with its interest, repayments and
// balance (amount - repayments + interest); the child row is written without a limit.
class LoanSettlement : public Settlement {
public:
    LoanSettlement(const Book& book, LoanOperation operation);
    SettlementKind kind() const override;
    QList<SettlementItem> readItems() override;
    SettlementOutcome process(const SettlementItem& item, const SettlementInput& input) override;

    int loanAccount() const { return loanAccount_; }
    // The pair of the rows written.
    int childFrom() const { return childFrom_; }
    int childTo() const { return childTo_; }

private:
    LoanOperation operation_;
    int loanAccount_ = 0;
    int childFrom_ = 0;
    int childTo_ = 0;
};

// "Receive Committee Loan Repayment": every loan made with its repayments (320 -> 100) and
// balance; a repayment must lie in the current period and not exceed the balance.
class CommitteeLoanRepayment : public Settlement {
public:
    using Settlement::Settlement;
    SettlementKind kind() const override;
    QList<SettlementItem> readItems() override;
    SettlementOutcome process(const SettlementItem& item, const SettlementInput& input) override;
};
