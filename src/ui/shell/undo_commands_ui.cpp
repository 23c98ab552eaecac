/*
 * Wires Edit > Undo and Change History to the main form. The Undo caption is worked out by
 * PlanUndo for the open committee and this workstation each time the Edit menu is about to show,
 * and again after each run of the command. Running Undo plans afresh, then informs when there is
 * nothing to undo, warns with the plan's refusal, or asks before calling UndoUnit. Database errors
 * are ignored while captioning but reported while running.
 */
#include "ui/shell/undo_commands_ui.h"

#include <QAction>
#include <QMenu>

#include "core/committee/change_history.h"
#include "core/shell/menu_catalogue.h"
#include "platform/prompter.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/tdm.h"
#include "ui/committee/change_history_form.h"
#include "ui/shell/main_form.h"

namespace {

// The caption of Undo for the open committee: "&Undo Pay Bill", or "&Undo" with nothing to undo.
void updateCaption(TMainForm& form) {
    QAction* undo = form.menuAction(MenuId::kUndo);
    // Without an Undo action in the menu there is nothing to caption.
    if (!undo) return;
    const Book book = form.openBook();
    QString caption = QStringLiteral("&Undo");
    // An empty filer ID means no committee is open, so the plain "&Undo" caption stays.
    if (!book.filerId().isEmpty()) {
        try {
            const UndoPlan plan = PlanUndo(book, ChangeLog::workstation());
            // label() gives for example "Undo Edit Transaction", which the added ampersand turns
            // into "&Undo Edit Transaction".
            if (plan.found) caption = QStringLiteral("&") + plan.label();
        } catch (const DbError&) {
            // Said when the command runs.
        }
    }
    undo->setText(caption);
}

void runUndo(TMainForm& form) {
    const Book book = form.openBook();
    if (book.filerId().isEmpty()) return;
    Prompter& prompter = book.dm().prompter();
    try {
        const UndoPlan plan = PlanUndo(book, ChangeLog::workstation());
        if (!plan.found) {
            prompter.information(QStringLiteral("There is nothing to undo: this workstation has made no change to "
                                                "this committee."));
            return;
        }
        if (!plan.refusal.isEmpty()) {
            prompter.warning(plan.refusal);
            return;
        }
        // The question defaults to No, so only an explicit Yes reverts the unit.
        if (!prompter.confirmDefaultNo(plan.question())) return;
        UndoUnit(book, plan);
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("Nothing was undone.\n") + e.message());
    }
    // Reached after an undo or a reported error, so the caption then names the next unit that can
    // be undone.
    updateCaption(form);
}

}  // namespace

void RegisterUndoCommands(TMainForm& form) {
    // The handlers capture the form by reference and so must not outlive it.
    form.setCommandHandler(MenuId::kUndo, [&form] { runUndo(form); });
    form.setCommandHandler(MenuId::kChangeHistory, [&form] {
        const Book book = form.openBook();
        if (book.filerId().isEmpty()) return;
        TChangeHistoryForm::open(book, HistoryFilter(), QStringLiteral("Change History"), &form);
    });
    if (QMenu* edit = form.menu(MenuId::kEdit))
        QObject::connect(edit, &QMenu::aboutToShow, &form, [&form] { updateCaption(form); });
}
