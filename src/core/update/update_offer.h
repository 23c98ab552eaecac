#pragma once

#include <QString>
#include <functional>

class ProgramLauncher;
class Tdm;

// What handing over to the external updater needs from the running program.
struct UpdateHandOver {
    static inline const QString kUpdaterFileName = QStringLiteral("LedraUpdater.exe");

    ProgramLauncher* launcher = nullptr;
    QString programFolder;                // ends with "/"; the updater is looked for here
    QString programPath;                  // the running program, passed to the updater
    std::function<bool()> backup;         // makes a backup; true when one was written
    std::function<void()> closeProgram;   // closes the main window

    QString updaterPath() const { return programFolder + kUpdaterFileName; }
};

inline const QString kUpdateQuestion =
    QStringLiteral("There are updates available for the software.\rWould you like to update the software now?");

// Offers a backup, records the moment, starts the updater and, once it runs, closes the program
// for the update. False, with the reason shown and the program left open, when the updater
// cannot be started.
bool StartUpdate(Tdm& dm, const UpdateHandOver& handOver);

// After a check from the start-up step or the menu: with an update available asks whether to
// update and does so on Yes; from the menu a check that found nothing says so.
void OfferUpdate(Tdm& dm, int checkResult, bool fromMenu, const UpdateHandOver& handOver);

// Before a report is run: with an update available asks whether to update; on Yes reminds the
// person to run the report again and starts the update. True when the report is not to run.
bool OfferUpdateBeforeReport(Tdm& dm, int checkResult, const UpdateHandOver& handOver);
