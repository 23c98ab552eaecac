/*
 * Registers the dashboard child window, its menu command and a toolbar button for it. It also adds
 * a step that opens the dashboard when a committee is shown and the ShowDashboard option is set.
 * openDashboard activates an existing dashboard instead of adding a second. It wires the period
 * and contributor choices to the report preview and the name editor.
 */
#include "ui/shell/dashboard_commands_ui.h"

#include <QMdiSubWindow>
#include <QToolBar>

#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/opt_data.h"
#include "store/tdm.h"
#include "ui/dashboard/dashboard_form.h"
#include "ui/names/name_entry_form.h"
#include "ui/reports/report_commands_ui.h"
#include "ui/shell/main_form.h"

namespace {

void openDashboard(TMainForm& form, const PrinterList& printers) {
    if (!form.committeeOpen()) return;
    if (QMdiSubWindow* w = form.findChildWindow(TDashboardForm::kClassName)) {
        form.activateChildWindow(w);
        return;
    }
    // Both callbacks copy this book and hold form and printers by reference, so those two must
    // outlive the dashboard.
    const Book book = form.openBook();
    auto* dashboard = new TDashboardForm(book, form.dm().opt().CurrentCycle);
    dashboard->onPeriodChosen = [&form, &printers, book](int cycle, int periodId) {
        PreviewPeriodReport(&form, book, printers, cycle, periodId);
    };
    dashboard->onContributorChosen = [&form, book](int nameId, int nameType) {
        // A database error from the name editor becomes an error message instead of leaving the
        // callback.
        try {
            TNameEntryForm::edit(book, nameType, nameId, QString(), &form);
        } catch (const DbError& e) {
            book.dm().prompter().error(e.message());
        }
    };
    form.addChildWindow(dashboard, -1, TDashboardForm::kClassName);
}

}  // namespace

void RegisterDashboardWindow(TMainForm& form, const PrinterList& printers) {
    form.registerChildWindow(TDashboardForm::kClassName, [&form, &printers](int) { openDashboard(form, printers); });
    form.setCommandHandler(MenuId::kDashboard, [&form, &printers] { openDashboard(form, printers); });
    // The toolbar is created only when the menu has a dashboard action.
    if (QAction* action = form.menuAction(MenuId::kDashboard)) {
        auto* toolBar = form.addToolBar(QStringLiteral("Toolbar"));
        toolBar->setObjectName(QStringLiteral("mainToolBar"));
        toolBar->setMovable(false);
        toolBar->addAction(action);
    }
    form.setCommitteeShownStep([&form, &printers] {
        if (form.dm().opt().ShowDashboard && !form.findChildWindow(TDashboardForm::kClassName))
            openDashboard(form, printers);
    });
}
