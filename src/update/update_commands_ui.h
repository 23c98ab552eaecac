#pragma once

class TMainForm;
class Tdm;

// The update check at start-up (once the main window shows; it runs while the person works) and
// "Check for &Update".
void RegisterUpdateCommands(TMainForm& form, Tdm& dm);

// The offer before a report is run: checks (waiting for the answer), asks, and on Yes starts the
// update. True when the report is not to run.
bool OfferUpdateBeforeReportCommand(TMainForm& form, Tdm& dm);
