#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

namespace Cli {
// ledra-cli accounts FILERID: one line per account (number, name, type, balance or empty),
// tab-separated. `args` starts with "accounts".
int accounts(const QStringList& args, QTextStream& out, Prompter& prompter);
// ledra-cli register FILERID ACCOUNT [--filter TEXT]: one line per row in register order, then
// "Ending Balance: x.xx". `args` starts with "register".
int accountRegister(const QStringList& args, QTextStream& out, Prompter& prompter);
QString accountsUsage();
}  // namespace Cli
