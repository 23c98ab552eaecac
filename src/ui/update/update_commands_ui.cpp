/*
 * Runs the web update check for the frame, one check at a time, whether it comes from the menu or
 * from the deferred start-up step. Both entry points share one CheckState through a shared_ptr.
 * The TWebUpdater is parented to the frame widget; its finished signal clears the running pointer,
 * schedules the updater's deletion and hands the result to OfferUpdate, together with whether any
 * request came from the menu. ProgramHandOver fills in the launcher, paths and callbacks the offer
 * uses, and OfferUpdateBeforeReportCommand waits for its check.
 */
#include "ui/update/update_commands_ui.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/app_paths.h"
#include "platform/program_launcher.h"
#include "store/tdm.h"
#include "ui/base/child_window_host.h"
#include "core/update/web_updater.h"

namespace {
// One check at a time.
struct CheckState {
    // QPointer becomes null when the updater is destroyed, so a check that is torn down does not
    // block later ones.
    QPointer<TWebUpdater> running;
    bool fromMenu = false;
};

void startCheck(QWidget* frame, Tdm& dm, const UpdateHandOver& handOver, const std::shared_ptr<CheckState>& state,
                bool fromMenu) {
    if (state->running) {
        // A menu request that arrives during a check marks its result as requested from the menu
        // instead of starting a second check.
        state->fromMenu = state->fromMenu || fromMenu;
        return;
    }
    state->fromMenu = fromMenu;
    // A child of the main window: closing the program abandons a check still waiting.
    auto* updater = new TWebUpdater(dm, frame);
    state->running = updater;
    QObject::connect(updater, &TWebUpdater::finished, updater, [&dm, handOver, state, updater](int result) {
        state->running = nullptr;
        updater->deleteLater();
        OfferUpdate(dm, result, state->fromMenu, handOver);
    });
    updater->start();
}
}  // namespace

UpdateHandOver ProgramHandOver(std::function<bool()> runBackup, std::function<void()> closeProgram) {
    // One launcher for the whole run; every hand-over points at it.
    static SystemProgramLauncher launcher;
    UpdateHandOver h;
    h.launcher = &launcher;
    h.programFolder = AppPaths::programFolder();
    h.programPath = QCoreApplication::applicationFilePath();
    h.backup = std::move(runBackup);
    h.closeProgram = std::move(closeProgram);
    return h;
}

std::function<void()> RegisterUpdateCommands(ChildWindowHost& host, Tdm& dm, UpdateHandOver handOver) {
    auto state = std::make_shared<CheckState>();
    QWidget* frame = host.frameWidget();
    host.setCommandHandler(QStringLiteral("online.checkForUpdate"),
                           [frame, &dm, handOver, state] { startCheck(frame, dm, handOver, state, true); });
    // The returned function is the start-up check, so it passes fromMenu as false.
    return [frame, &dm, handOver, state] { startCheck(frame, dm, handOver, state, false); };
}

bool OfferUpdateBeforeReportCommand(Tdm& dm, const UpdateHandOver& handOver) {
    TWebUpdater updater(dm);
    const int result = updater.check();
    return OfferUpdateBeforeReport(dm, result, handOver);
}
