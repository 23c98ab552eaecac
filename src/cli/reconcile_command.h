#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli reconcile: the cash account against a bank statement file.
namespace ReconcileCommand {

QString usage();
// 0 when the statement was read (and, with --finish, the reconciliation written); 1 when the
// file, the map, the committee or the database failed, or --finish found a difference (nothing
// written); 2 for a wrong call.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);

}  // namespace ReconcileCommand
