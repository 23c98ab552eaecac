/*
 * Attaches one menu command for each settlement command, each opening a settlement form on what
 * that command's maker builds, and one more command that opens the surplus form.
 */
#include "ledger/settlement_commands_ui.h"

#include "ledger/settlement.h"
#include "ledger/settlement_form.h"
#include "ledger/surplus_form.h"

void RegisterSettlementWindows(QWidget& frame, Tdm& dm, const AttachCommand& attach) {
    for (const SettlementCommand& c : SettlementCommands()) {
        const auto make = c.make;
        attach(c.menuId, [&frame, &dm, make] { TSettlementForm::run(make(dm), &frame); });
    }
    attach(QStringLiteral("transactions.previous.setSurplus"), [&frame, &dm] { TSurplusForm::run(dm, &frame); });
}
