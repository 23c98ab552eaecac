/*
 * Builds the menu's list of settlement windows, pairing each menu id with a factory that makes the
 * window's logic for a committee's book. The nine fixed entries come first, then every refund
 * command in its menu order.
 */
#include "core/ledger/bills.h"
#include "core/ledger/loans.h"
#include "core/ledger/refunds.h"
#include "core/ledger/settlement.h"

namespace {
// Each call of the returned factory makes a new window of type T.
template <typename T>
std::function<std::unique_ptr<Settlement>(const Book&)> make() {
    return [](const Book& book) { return std::make_unique<T>(book); };
}
// The operation is captured by value, so one class serves all four loan entries.
std::function<std::unique_ptr<Settlement>(const Book&)> loan(LoanOperation operation) {
    return [operation](const Book& book) { return std::make_unique<LoanSettlement>(book, operation); };
}
}  // namespace

const QList<SettlementCommand>& SettlementCommands() {
    static const QList<SettlementCommand> commands = [] {
        QList<SettlementCommand> out = {
            {QStringLiteral("transactions.expenditures.payBill"), make<PayBill>()},
            {QStringLiteral("transactions.expenditures.vendorCredit"), make<ReceiveCredit>()},
            {QStringLiteral("transactions.previous.payDebts"), make<PayTransferredDebt>()},
            {QStringLiteral("transactions.expenditures.inKind"), make<InKindExpenditure>()},
            {QStringLiteral("transactions.loans.campaign.repay"), loan(LoanOperation::CampaignRepay)},
            {QStringLiteral("transactions.loans.campaign.accrueInterest"), loan(LoanOperation::CampaignInterest)},
            {QStringLiteral("transactions.loans.nonCampaign.repay"), loan(LoanOperation::NonCampaignRepay)},
            {QStringLiteral("transactions.loans.nonCampaign.accrueInterest"), loan(LoanOperation::NonCampaignInterest)},
            {QStringLiteral("transactions.loans.committee.receiveRepayment"), make<CommitteeLoanRepayment>()},
        };
        // Each lambda holds its own copy of the refund command, so the window knows which pair it
        // lists.
        for (const RefundCommand& r : RefundCommands())
            out.append({r.menuId, [r](const Book& book) { return std::make_unique<RefundSettlement>(book, r); }});
        return out;
    }();
    return commands;
}
