#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli limit-check: the committee-wide check of contributors against the caps.
namespace LimitCheckCommand {

QString usage();
// `args` starts with the command's name. 0 when the check ran (whether or not it found a
// contributor over a cap), 1 with the message when it could not, 2 for a wrong call.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);

}  // namespace LimitCheckCommand
