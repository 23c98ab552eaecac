#include "ui/ledger/settlement_commands_ui.h"

#include "core/ledger/settlement.h"
#include "ui/ledger/settlement_form.h"
#include "ui/ledger/surplus_form.h"

void RegisterSettlementWindows(QWidget& frame, Tdm& dm, const AttachCommand& attach) {
    for (const SettlementCommand& c : SettlementCommands()) {
        const auto make = c.make;
        attach(c.menuId, [&frame, &dm, make] { TSettlementForm::run(make(dm), &frame); });
    }
    attach(QStringLiteral("transactions.previous.setSurplus"), [&frame, &dm] { TSurplusForm::run(dm, &frame); });
}
