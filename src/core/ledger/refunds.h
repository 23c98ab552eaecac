#pragma once

#include <QList>
#include <QString>

#include "core/committee/book.h"
#include "core/ledger/posting.h"
#include "core/ledger/settlement.h"

// Rows that depend on earlier ones: refunds of contributions, the expenditure of in-kind
// contributions, and the surplus of a previous campaign.

// One refund command: the contributions it lists (From -> To) and the refunds it writes (the
// reverse pair).
struct RefundCommand {
    QString menuId;  // the menu entry that opens it
    int listedFrom = 0;
    int listedTo = 0;
};
// The eleven refund commands, in menu order.
const QList<RefundCommand>& RefundCommands();

// The refund window: one line per name with what it gave in the current limit window (lines
// whose sum is 0 left out) and the balance after the refunds in the same dates. A refund is its
// own master and is not limited to the balance.
class RefundSettlement : public Settlement {
public:
    RefundSettlement(const Book& book, const RefundCommand& command);
    SettlementKind kind() const override { return SettlementKind::Refund; }
    const RefundCommand& command() const { return command_; }
    QList<SettlementItem> readItems() override;
    SettlementOutcome process(const SettlementItem& item, const SettlementInput& input) override;

private:
    RefundCommand command_;
};

// "In-Kind Expenditure": in-kind contributions (500 -> 100) not yet wholly expended. "Expend"
// and "Next" write what is left of the chosen contribution (100 -> 510), dated not before it.
class InKindExpenditure : public Settlement {
public:
    using Settlement::Settlement;
    SettlementKind kind() const override;
    QList<SettlementItem> readItems() override;
    SettlementOutcome process(const SettlementItem& item, const SettlementInput& input) override;
};

// "Enter Surplus From Previous Campaign": one more surplus row (620 -> 100, no name, memo
// "Previous surplus") per use. Any amount but 0 is taken.
class PreviousSurplus {
public:
    explicit PreviousSurplus(const Book& book);

    // The date offered when the window opens.
    QDate defaultDate() const;

    enum class Status { Saved, Refused, Failed };
    struct Outcome {
        Status status = Status::Refused;
        SettlementField focus = SettlementField::None;
        int transId = 0;
    };
    // "OK": the checks, then the write. An invalid date is one not entered.
    Outcome save(const QString& amountText, const QDate& date);

private:
    Book book_;
    Tdm& dm_;
    TransactionRow row_;
};
