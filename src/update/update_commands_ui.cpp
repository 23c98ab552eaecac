/*
 * Registers the start-up update check and the Check for Update command on the main form. Both go
 * through startCheck with a shared CheckState, so only one TWebUpdater runs at a time. The result
 * goes to OfferUpdate with a hand-over built afresh from the form. Its backup and close callbacks
 * hold a QPointer and do nothing, or report false for the backup, once the form is gone.
 */
#include "update/update_commands_ui.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

#include "platform/app_paths.h"
#include "platform/program_launcher.h"
#include "shell/main_form.h"
#include "shell/menu_catalogue.h"
#include "store/tdm.h"
#include "update/update_offer.h"
#include "update/web_updater.h"

namespace {
UpdateHandOver handOverFor(TMainForm& form) {
    static SystemProgramLauncher launcher;
    UpdateHandOver h;
    h.launcher = &launcher;
    h.programFolder = AppPaths::programFolder();
    h.programPath = QCoreApplication::applicationFilePath();
    QPointer<TMainForm> frame(&form);
    // Returns false, meaning no backup was made, when the form no longer exists.
    h.backup = [frame] { return frame ? frame->runBackup() : false; };
    h.closeProgram = [frame] {
        if (frame) frame->close();
    };
    return h;
}

// One check at a time; a menu request during the start-up check takes over its result.
struct CheckState {
    QPointer<TWebUpdater> running;
    bool fromMenu = false;
};

void startCheck(TMainForm& form, Tdm& dm, const std::shared_ptr<CheckState>& state, bool fromMenu) {
    if (state->running) {
        state->fromMenu = state->fromMenu || fromMenu;
        return;
    }
    state->fromMenu = fromMenu;
    auto* updater = new TWebUpdater(dm, &form);
    // This is set from the request that started the check; a menu request that joins later does
    // not change it.
    updater->setReportBadAddress(fromMenu);
    state->running = updater;
    QPointer<TMainForm> frame(&form);
    // With the form as context the slot is dropped if the form is destroyed first; frame is still
    // checked before a hand-over is built from it.
    QObject::connect(updater, &TWebUpdater::finished, &form, [frame, &dm, state, updater](int result) {
        state->running = nullptr;
        updater->deleteLater();
        if (frame) OfferUpdate(dm, result, state->fromMenu, handOverFor(*frame));
    });
    updater->start();
}
}  // namespace

void RegisterUpdateCommands(TMainForm& form, Tdm& dm) {
    auto state = std::make_shared<CheckState>();
    form.setStartupUpdateCheck([&form, &dm, state] { startCheck(form, dm, state, false); });
    form.setCommandHandler(MenuId::kCheckForUpdate, [&form, &dm, state] { startCheck(form, dm, state, true); });
}

bool OfferUpdateBeforeReportCommand(TMainForm& form, Tdm& dm) {
    TWebUpdater updater(dm);
    // A local updater with check() waits here for the answer before the offer is made.
    const int result = updater.check();
    return OfferUpdateBeforeReport(dm, result, handOverFor(form));
}
