/*
 * Asks the person whether to update after a check and hands control to the external updater.
 * OfferUpdate and OfferUpdateBeforeReport decide whether to ask, and both go through StartUpdate.
 * StartUpdate offers a backup, stamps the check date and launches the updater. Only after a
 * successful launch does it mark the data module as closing and close the program.
 */
#include "core/update/update_offer.h"

#include "platform/clock.h"
#include "platform/program_launcher.h"
#include "platform/prompter.h"
#include "store/opt_data.h"
#include "store/tdm.h"
#include "core/update/web_updater.h"

bool StartUpdate(Tdm& dm, const UpdateHandOver& handOver) {
    Prompter& prompter = dm.prompter();
    // The backup runs only on Yes and only when a callback was given. Its result is ignored, so
    // the update goes on even if no backup was written.
    if (prompter.confirm(QStringLiteral("We recomend that you backup your data prior to this operation.\rWould you "
                                        "like to backup your data now?")) &&
        handOver.backup)
        handOver.backup();
    dm.opt().LastUpdateCheckDate = Clock::now();
    const QString updater = handOver.updaterPath();
    dm.log().write(QStringLiteral("Starting ") + updater);
    // Without a launcher the code is kGeneralError, so the failure branch below runs.
    const int code = handOver.launcher ? handOver.launcher->start(updater, {handOver.programPath})
                                       : ProgramLauncher::kGeneralError;
    // Codes of 32 or less count as failure. The launcher supplies the reason text for the log and
    // the message.
    if (code <= 32) {
        dm.log().write(QStringLiteral("Could not run ") + updater + QStringLiteral(": ") +
                       ProgramLauncher::failureReason(code));
        prompter.error(QStringLiteral("Could not run ") + updater + QStringLiteral(" : \r\r") +
                           ProgramLauncher::failureReason(code),
                       QStringLiteral("Error"));
        return false;
    }
    // The flag is set before closeProgram runs, so code that reacts to the close can tell it is
    // for an update.
    dm.setClosingForUpdate(true);
    if (handOver.closeProgram) handOver.closeProgram();
    return true;
}

void OfferUpdate(Tdm& dm, int checkResult, bool fromMenu, const UpdateHandOver& handOver) {
    if (checkResult == TWebUpdater::kUpdateAvailable) {
        if (dm.prompter().confirm(kUpdateQuestion)) StartUpdate(dm, handOver);
    } else if (checkResult == TWebUpdater::kNoUpdate && fromMenu) {
        dm.prompter().information(QStringLiteral("Your software is up to date..."));
    }
}

bool OfferUpdateBeforeReport(Tdm& dm, int checkResult, const UpdateHandOver& handOver) {
    if (checkResult != TWebUpdater::kUpdateAvailable) return false;
    if (!dm.prompter().confirm(kUpdateQuestion)) return false;
    dm.prompter().information(QStringLiteral(
        "After the software has been updated, remember you still need to run the report again after the update!!"));
    // StartUpdate's result is not checked. True comes back once the person said Yes, so the report
    // is skipped even if the updater did not start.
    StartUpdate(dm, handOver);
    return true;
}
