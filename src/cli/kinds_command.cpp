/*
 * Prints the transaction kinds given by TransactionImport::KindLines, one per line, for anyone
 * writing an import map. The command takes nothing after its own name.
 */
#include "cli/kinds_command.h"

#include "core/exchange/transaction_import.h"
#include "platform/prompter.h"

namespace KindsCommand {

QString usage() {
    return QStringLiteral(
        "  kinds       list the transaction kinds, one per line, tab-separated: number,\n"
        "              window title, From account, To account, name types allowed\n"
        "              (numbers, \"all\" or \"none\")\n");
}

int run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    // Any word after "kinds" is a wrong call: the usage is shown, nothing is printed and the
    // status is 2.
    if (args.size() != 1) {
        prompter.error(QStringLiteral("kinds takes no arguments.\nUsage: ledra-cli kinds"));
        return 2;
    }
    for (const QString& line : TransactionImport::KindLines()) out << line << "\n";
    return 0;
}

}  // namespace KindsCommand
