#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli generate: a made-up committee as a backup file.
namespace GenerateCommand {

QString usage();
// `args` starts with the command's name. 0 on success, 1 with the message otherwise, 2 for a
// wrong call.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);

}  // namespace GenerateCommand
