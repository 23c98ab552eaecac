#pragma once

#include <functional>

#include "core/update/update_offer.h"

class ChildWindowHost;
class Tdm;

// The hand-over of the running program: the updater beside it, the backup and the closing of the
// main window given by the frame.
UpdateHandOver ProgramHandOver(std::function<bool()> runBackup, std::function<void()> closeProgram);

// Attaches "Check for &Update" and returns the update check of the deferred start-up step. Both
// run while the person works; a menu request during the start-up check takes over its result.
std::function<void()> RegisterUpdateCommands(ChildWindowHost& host, Tdm& dm, UpdateHandOver handOver);

// The offer before a report is run: checks (waiting for the answer), asks, and on Yes starts the
// update. True when the report is not to run.
bool OfferUpdateBeforeReportCommand(Tdm& dm, const UpdateHandOver& handOver);
