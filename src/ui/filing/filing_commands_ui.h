#pragma once

#include "ui/reports/report_commands_ui.h"

class QWidget;
class Tdm;

// Gives the report command its filing windows: the credentials ("Filing Credentials", offering the
// FilingUserid preference) and the electronic filing window. "&File Electronically" is offered
// once these are attached.
void AttachFilingWindows(ReportSeams& seams, QWidget* parent, Tdm& dm);
