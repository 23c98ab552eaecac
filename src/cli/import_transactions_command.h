#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli import-transactions: transactions from a delimited file through a map.
namespace ImportTransactionsCommand {

QString usage();
// 0 when every line was (or, with --dry-run, would be) imported; 1 when a line was refused or
// the file, the map or the database failed (nothing written); 2 for a wrong call.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);

}  // namespace ImportTransactionsCommand
