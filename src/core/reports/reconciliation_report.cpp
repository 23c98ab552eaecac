/*
 * Turns a reconciliation's finish request into its printed report: the balances, then each item
 * filed as cleared or uncleared by whether its index is ticked, in the request's order.
 */
#include "core/reports/reconciliation_report.h"

ReconciliationReport MakeReconciliationReport(const Reconciliation::FinishRequest& request, Currency opening) {
    ReconciliationReport r;
    r.statementDate = request.statementDate;
    r.openingBalance = opening;
    r.statementBalance = request.statementBalance;
    r.clearedBalance = Reconciliation::ClearedBalance(opening, request.items, request.ticked);
    for (int i = 0; i < request.items.size(); ++i) {
        const Reconciliation::BookItem& it = request.items[i];
        // A deposit prints its batch and no memo; other items print the name, then " - " and the
        // memo when both exist.
        QString text = it.isDeposit() ? QStringLiteral("Deposit %1").arg(it.batch) : it.name;
        if (!it.isDeposit() && !it.memo.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral(" - ")) + it.memo;
        const ReconciliationReportItem item{it.date, it.transIdText(), it.refNo, text, it.amount};
        (request.ticked.contains(i) ? r.cleared : r.uncleared).append(item);
    }
    return r;
}
