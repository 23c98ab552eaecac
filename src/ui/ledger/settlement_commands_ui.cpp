/*
 * Binds each settlement command's menu entry to a handler that builds that command's Settlement
 * and shows it modally over the frame, then adds the previous-surplus window.
 */
#include "ui/ledger/settlement_commands_ui.h"

#include "core/ledger/settlement.h"
#include "ui/ledger/settlement_form.h"
#include "ui/ledger/surplus_form.h"

void RegisterSettlementWindows(QWidget& frame, BookSource openBook, const AttachCommand& attach) {
    for (const SettlementCommand& c : SettlementCommands()) {
        const auto make = c.make;
        // openBook is called when the entry is chosen, not when it is attached, so the handler
        // always works on the Book open at that moment. The frame is captured by reference and
        // must outlive the handlers.
        attach(c.menuId, [&frame, openBook, make] { TSettlementForm::run(make(openBook()), &frame); });
    }
    attach(QStringLiteral("transactions.previous.setSurplus"),
           [&frame, openBook] { TSurplusForm::run(openBook(), &frame); });
}
