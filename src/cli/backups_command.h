#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli backup --auto, backups list and backups verify FILE: the automatic backups.
namespace BackupsCommand {
QString usage();
// `args` is {"backup", "--auto"}: writes, checks and keeps an automatic backup now.
int runAuto(const QStringList& args, QTextStream& out, Prompter& prompter);
// `args` starts with "backups". 0 on success, 1 with the message otherwise, 2 for a wrong call.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);
}  // namespace BackupsCommand
