#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli check: the report check, one finding a line.
namespace CheckCommand {
QString usage();
// 0 without errors, 1 with errors (or when the check could not run), 2 for a usage error.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);
}  // namespace CheckCommand
