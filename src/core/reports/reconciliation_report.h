#pragma once

#include "core/ledger/reconciliation.h"
#include "core/reports/report_layout.h"

// The printed reconciliation of what the reconciliation window shows: the ticked items cleared,
// the others uncleared, in the window's order.
ReconciliationReport MakeReconciliationReport(const Reconciliation::FinishRequest& request, Currency opening);
