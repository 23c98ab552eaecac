#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli duplicates: the groups of a committee's names that are likely one person or body.
namespace DuplicatesCommand {

QString usage();
// `args` starts with the command's name. 0 when the names were searched (whether or not a group
// was found), 1 with the message when they could not be, 2 for a wrong call.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);

}  // namespace DuplicatesCommand
