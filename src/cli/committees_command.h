#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli committees: the committees of the database, for scripts and shell completion.
namespace CommitteesCommand {

QString usage();
// One line per committee, filer ID and name, tab-separated, in filer ID order. 0 when the list
// was read (also when it is empty), 1 when the database could not be read, 2 for a wrong call.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);

}  // namespace CommitteesCommand
