#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli periods list|export FILE|import FILE: the reporting periods of every cycle.
namespace PeriodsCommand {
QString usage();
// `args` starts with "periods". 0 on success, 1 with the message otherwise, 2 for a wrong call.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);
}  // namespace PeriodsCommand
