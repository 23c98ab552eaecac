#include <exception>
#include <memory>

#include "exchange/exchange_commands_ui.h"
#include "ledger/mtype_transaction_form.h"
#include "ledger/settlement_commands_ui.h"
#include "limits/campaign_limits_form.h"
#include "limits/checkup_results_form.h"
#include "names/names_list_form.h"
#include "platform/document_opener.h"
#include "ui/message_box_prompter.h"
#include "platform/sounds.h"
#include "reports/report_commands_ui.h"
#include "ui/system_printer_list.h"
#include "shell/committee_commands_ui.h"
#include "shell/frame_logic.h"
#include "shell/ledra_application_ui.h"
#include "shell/main_form.h"
#include "store/db_error.h"
#include "store/tdm.h"
#include "update/update_commands_ui.h"
#include "update/web_updater.h"

namespace {
// The work of the menu entries and the child windows of the other parts of the program is
// attached here, once the main window exists.
void wireFrame(TMainForm& form, Tdm& dm) {
    form.setCommandHandler(QStringLiteral("file.actions.limitCheck"),
                           [&form, &dm] { TCheckupResultsForm::run(dm, false, &form); });
    form.setCommandHandler(QStringLiteral("lists.campaignLimits"), [&form, &dm] { TCampaignLimitsForm::run(dm, &form); });
    form.setCloseLimitCheck([&form, &dm] { TCheckupResultsForm::run(dm, true, &form); });
    TCommitteeCommands* committeeCommands = RegisterCommitteeCommands(form, dm);
    // A first start without any committee offers to create one once the window is up.
    form.setFirstStartOffer([committeeCommands] { committeeCommands->firstStart(); });
    RegisterNamesWindows(form, dm);
    RegisterTransactionEntry(form, dm);
    RegisterSettlementWindows(form, dm, [&form](const QString& id, std::function<void()> command) {
        form.setCommandHandler(id, std::move(command));
    });
    RegisterExchangeCommands(form, dm, [&form] { return form.runBackup(); });
    const UpdateHandOver handOver = ProgramHandOver([&form] { return form.runBackup(); }, [&form] { form.close(); });
    form.setStartupUpdateCheck(RegisterUpdateCommands(form, dm, handOver));
    ReportSeams reportSeams;
    // The report offers an update first; the check waits for its answer, as the report must.
    reportSeams.updatesAvailable = [&dm] { return TWebUpdater(dm).check() == 1; };
    reportSeams.startUpdater = [&dm, handOver] { StartUpdate(dm, handOver); };
    RegisterReportCommands(
        form, dm, form.printers(),
        [&form](const QString& id, std::function<void()> command) { form.setCommandHandler(id, std::move(command)); },
        std::move(reportSeams));
}
}  // namespace

int main(int argc, char** argv) {
    LedraApplication app(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    Sounds::setSystemBeep(&QApplication::beep);
    MessageBoxPrompter prompter;
    auto dm = std::make_unique<Tdm>(prompter);
    app.setErrorHandler([&dm](const QString& message) {
        if (dm) dm->reportAppException(message);
    });
    if (!dm->open()) return 1;

    SystemPrinterList printers;
    SystemDocumentOpener opener;
    int result = 0;
    {
        std::unique_ptr<TMainForm> form;
        try {
            form = std::make_unique<TMainForm>(*dm, printers, opener);
        } catch (const DbError& e) {
            dm->reportAppException(e.message());
            return 1;
        } catch (const std::exception& e) {
            dm->reportAppException(QString::fromUtf8(e.what()));
            return 1;
        }
        if (form->startupFailed() || form->endRequested()) return 1;
        prompter.setMainWindow(form.get());
        wireFrame(*form, *dm);
        form->show();
        // A window that found the program cannot go on ends the event loop with 1; the main
        // window's closing steps do not run then (nothing more is written after such an error).
        result = app.exec();
    }
    // The data module goes last: the main window's closing steps still use it.
    dm.reset();
    return result;
}
