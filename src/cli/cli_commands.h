#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// The commands of ledra-cli. Each returns the process exit status.
namespace Cli {
int run(const QStringList& args, QTextStream& out, Prompter& prompter);
// Thrown out of a command's work when INT or TERM came; what the command was doing has been
// rolled back.
struct Interrupted {
    int signalNumber = 0;
};
QString usage();
}  // namespace Cli
