/*
 * Imports a delimited file of transactions into a committee through a column map. The arguments,
 * the file's existence, the map and the filer ID are all checked first. TransactionImport::Import
 * then checks the lines, and writes them too unless --dry-run was given, stopping between lines
 * when INT or TERM comes. Its report lines are printed and the outcome decides the status.
 */
#include "cli/import_transactions_command.h"

#include <QFileInfo>

#include "core/committee/book.h"
#include "core/exchange/transaction_import.h"
#include "platform/prompter.h"
#include "platform/signal_watcher.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/tdm.h"

namespace ImportTransactionsCommand {

namespace {

// A signal stops the import between lines; nothing is written then.
class StopOnSignal : public ProgressSink {
  public:
    // poll brings in a pending signal, and any caught signal asks the import to stop.
    bool cancelRequested() override {
        SignalWatcher::poll();
        return SignalWatcher::caught() != 0;
    }
};

}  // namespace

QString usage() {
    return QStringLiteral(
        "  import-transactions FILERID FILE --map MAP [--dry-run]\n"
        "              import the transactions of the delimited FILE into the committee,\n"
        "              through the column map MAP (an INI file, see the README); every line\n"
        "              is checked first and nothing is written when one is refused;\n"
        "              --dry-run only checks. Status 1 when a line was refused\n");
}

int run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    // Every wrong call prints the problem with the usage line and returns 2.
    const auto wrong = [&](const QString& problem) {
        prompter.error(problem +
                       QStringLiteral("\nUsage: ledra-cli import-transactions FILERID FILE --map MAP [--dry-run]"));
        return 2;
    };
    QStringList positional;
    QString mapPath;
    bool dryRun = false;
    // Options and the two positional arguments may come in any order.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--dry-run")) {
            dryRun = true;
        } else if (a == QLatin1String("--map")) {
            if (i + 1 >= args.size()) return wrong(QStringLiteral("--map needs the map file."));
            mapPath = args.at(++i);
        } else if (a.startsWith(QLatin1String("--map="))) {
            // Skips the six characters of "--map=". An empty value is caught by the map check
            // below.
            mapPath = a.mid(6);
        } else if (a.startsWith(QLatin1String("--"))) {
            return wrong(QStringLiteral("Unknown option %1.").arg(a));
        } else {
            positional << a;
        }
    }
    // Exactly the filer ID and the file.
    if (positional.size() != 2) return wrong(QStringLiteral("Give the filer ID and the file."));
    if (mapPath.isEmpty()) return wrong(QStringLiteral("Give the map with --map MAP."));
    const QString filerId = positional.at(0).trimmed();
    const QString path = positional.at(1);
    // The file is checked before the map is read or the database opened.
    if (!QFileInfo(path).isFile()) {
        prompter.error(QStringLiteral("File doesn't exist.") + QStringLiteral(" (") + path + QStringLiteral(")"));
        return 1;
    }
    ImportMap::Map map;
    QString error;
    if (!ImportMap::Read(mapPath, &map, &error)) {
        prompter.error(error);
        return 1;
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    try {
        dm.readPreferences();
        if (!FilerIDExists(dm, filerId)) {
            prompter.error(QStringLiteral("No committee with the filer ID %1.").arg(filerId));
            return 1;
        }
    } catch (const DbError& e) {
        prompter.error(e.message());
        return 1;
    }
    StopOnSignal progress;
    const TransactionImport::Result r = TransactionImport::Import(Book(dm, filerId), path, map, dryRun, progress);
    using Outcome = TransactionImport::Result::Outcome;
    // On Failed only the error is shown; no report is printed.
    if (r.outcome == Outcome::Failed) {
        prompter.error(r.error);
        return 1;
    }
    for (const QString& line : r.report()) out << line << "\n";
    // 0 for Imported or Checked. Any other outcome prints its report and returns 1.
    return r.outcome == Outcome::Imported || r.outcome == Outcome::Checked ? 0 : 1;
}

}  // namespace ImportTransactionsCommand
