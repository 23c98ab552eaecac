#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli merge-names: one name of a committee takes over the transactions of others, which
// are then deleted.
namespace MergeNamesCommand {

QString usage();
// `args` starts with the command's name. 0 when merged, 1 with the message when nothing was
// merged (an unknown name, names of different types, a store failure), 2 for a wrong call.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);

}  // namespace MergeNamesCommand
