#pragma once

#include <QStringList>
#include <QTextStream>

#include "core/exchange/calendar_file.h"

class Prompter;

// ledra-cli limits list|export FILE|import FILE: the contribution caps of every cycle.
namespace LimitsCommand {
QString usage();
// `args` starts with "limits". 0 on success, 1 with the message otherwise, 2 for a wrong call.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);

// The work of both commands, for the table given.
int runTableCommand(CalendarFile::Table table, const QStringList& args, QTextStream& out, Prompter& prompter);
}  // namespace LimitsCommand
