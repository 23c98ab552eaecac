#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli filings: the reports the filing service accepted for a committee.
namespace FilingsCommand {
QString usage();
int run(const QStringList& args, QTextStream& out, Prompter& prompter);
}  // namespace FilingsCommand
