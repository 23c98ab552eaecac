#pragma once

#include <QDateTime>
#include <QHash>

#include "core/ledger/settlement.h"
#include "store/currency.h"

class Tdm;

// What was paid or credited on each bill of the committee (rows From 400 To 100 or 700, by the
// MASTERTRANSID of the bill they settle) dated before `endExclusive`: every bill at once, in one
// grouped statement. Throws DbError.
QHash<int, Currency> SettledOnBills(Tdm& dm, const QString& filerId, const QDateTime& endExclusive);

// The windows that settle what the committee owes: payments and vendor credits of bills
// (From 400 To 700) and payments of debts taken over from a previous committee (From 630 To 1).

// "Pay Bill": unpaid bills with a balance above 0; a payment (100 -> 400) of at most the balance.
class PayBill : public Settlement {
public:
    using Settlement::Settlement;
    SettlementKind kind() const override;
    QList<SettlementItem> readItems() override;
    SettlementOutcome process(const SettlementItem& item, const SettlementInput& input) override;
};

// "Receive Credit": unpaid bills with a balance above 0; a credit (700 -> 400) of at most the
// balance, after which the bill's PAID follows its balance.
class ReceiveCredit : public Settlement {
public:
    using Settlement::Settlement;
    SettlementKind kind() const override;
    QList<SettlementItem> readItems() override;
    SettlementOutcome process(const SettlementItem& item, const SettlementInput& input) override;
};

// "Pay Transferred Debt": unpaid debts with a balance above 0; a payment (100 -> 630) of at most
// the balance.
class PayTransferredDebt : public Settlement {
public:
    using Settlement::Settlement;
    SettlementKind kind() const override;
    QList<SettlementItem> readItems() override;
    SettlementOutcome process(const SettlementItem& item, const SettlementInput& input) override;
};
