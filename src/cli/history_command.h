#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli history FILERID [--transid N | --nameid N] [--since mm/dd/yyyy]: the committee's
// change log, newest first; ledra-cli undo FILERID [--yes]: reverts its last unit of work.
namespace HistoryCommand {
QString usage();
// `args` starts with "history". 0 on success, 1 with the message otherwise, 2 for a wrong call.
int history(const QStringList& args, QTextStream& out, Prompter& prompter);
// `args` starts with "undo"; the question is answered by --yes (the console prompter's).
int undo(const QStringList& args, QTextStream& out, Prompter& prompter);
}  // namespace HistoryCommand
