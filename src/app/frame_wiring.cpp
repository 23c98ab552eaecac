/*
 * Connects the menu commands and child windows of each part of the program to their work, once the
 * main window and the data module both exist. The handlers look up the open committee through
 * form.openBook() each time they run, not when they are registered, so a committee opened later is
 * the one they use. The committee commands are registered before the first-start offer because
 * that offer calls their object. One update hand-over is shared by the update commands, the
 * start-up update check and the report's update offer. The report seams are filled around
 * AttachFilingWindows and then moved into RegisterReportCommands last.
 */
#include "app/frame_wiring.h"

#include "ui/exchange/exchange_commands_ui.h"
#include "ui/filing/filing_commands_ui.h"
#include "ui/ledger/accounts_list_form.h"
#include "ui/ledger/mtype_transaction_form.h"
#include "ui/ledger/settlement_commands_ui.h"
#include "ui/limits/campaign_limits_form.h"
#include "ui/limits/checkup_results_form.h"
#include "ui/names/names_list_form.h"
#include "ui/reports/report_check_form.h"
#include "ui/reports/report_commands_ui.h"
#include "ui/shell/calendar_commands_ui.h"
#include "ui/shell/committee_commands_ui.h"
#include "ui/shell/dashboard_commands_ui.h"
#include "ui/shell/main_form.h"
#include "ui/shell/undo_commands_ui.h"
#include "store/tdm.h"
#include "ui/update/update_commands_ui.h"
#include "core/update/web_updater.h"

void WireFrame(TMainForm& form, Tdm& dm) {
    // The windows and commands work on the committee open when they start.
    const BookSource openBook = [&form] { return form.openBook(); };
    form.setCommandHandler(QStringLiteral("file.actions.limitCheck"),
                           [&form] { TCheckupResultsForm::run(form.openBook(), false, &form); });
    form.setCommandHandler(QStringLiteral("lists.campaignLimits"),
                           [&form] { TCampaignLimitsForm::run(form.openBook(), &form); });
    // This is the same check as the limit-check command, but with true instead of false, and the
    // window runs it when closing.
    form.setCloseLimitCheck([&form] { TCheckupResultsForm::run(form.openBook(), true, &form); });
    TCommitteeCommands* committeeCommands = RegisterCommitteeCommands(form, dm);
    // A first start without any committee offers to create one once the window is up.
    form.setFirstStartOffer([committeeCommands] { committeeCommands->firstStart(); });
    RegisterCalendarWindows(form, dm);
    RegisterUndoCommands(form);
    RegisterNamesWindows(form);
    RegisterAccountWindows(form, AccountPrintingThroughReports(form.printers()));
    RegisterTransactionEntry(form);
    RegisterDashboardWindow(form, form.printers());
    // The settlement windows add their commands through this function, which only forwards to
    // setCommandHandler.
    RegisterSettlementWindows(form, openBook, [&form](const QString& id, std::function<void()> command) {
        form.setCommandHandler(id, std::move(command));
    });
    RegisterExchangeCommands(form, [&form] { return form.runBackup(); });
    // The hand-over joins running the backup with closing the main window, and it is copied into
    // the update commands and the report's startUpdater below.
    const UpdateHandOver handOver = ProgramHandOver([&form] { return form.runBackup(); }, [&form] { form.close(); });
    form.setStartupUpdateCheck(RegisterUpdateCommands(form, dm, handOver));
    ReportSeams reportSeams;
    // The report offers an update first; the check waits for its answer, as the report must.
    reportSeams.updatesAvailable = [&dm] { return TWebUpdater(dm).check() == 1; };
    reportSeams.startUpdater = [&dm, handOver] { StartUpdate(dm, handOver); };
    AttachFilingWindows(reportSeams, &form, dm);
    // This seam is set after AttachFilingWindows has been given reportSeams, so it has to be
    // complete before the move below.
    reportSeams.showReportCheck = [&form](const Book& book, const ReportCommittee& committee,
                                          const ReportContext& context) {
        OpenReportCheck(form, book, committee, context);
    };
    // reportSeams is moved here, so no line after this call may read it.
    RegisterReportCommands(
        form, openBook, form.printers(),
        [&form](const QString& id, std::function<void()> command) { form.setCommandHandler(id, std::move(command)); },
        std::move(reportSeams));
}
