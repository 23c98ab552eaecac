/*
 * Dispatches the ledra-cli command line. Cli::run picks a command by its first argument and
 * returns that command's exit status, and Cli::usage joins the help text of every command. info,
 * backup and restore live in this file. backup and restore give an InterruptibleProgress to the
 * work, and a caught INT or TERM then throws Cli::Interrupted at the next progress call. Each
 * command opens its own Tdm with the caller's Prompter; messages go to the prompter and results go
 * to out.
 */
#include "cli/cli_commands.h"

#include "cli/accounts_command.h"
#include "cli/backups_command.h"
#include "cli/check_command.h"
#include "cli/committees_command.h"
#include "cli/create_database_command.h"
#include "cli/duplicates_command.h"
#include "cli/dashboard_command.h"
#include "cli/file_command.h"
#include "cli/filings_command.h"
#include "cli/generate_command.h"
#include "cli/history_command.h"
#include "cli/import_transactions_command.h"
#include "cli/reconcile_command.h"
#include "cli/kinds_command.h"
#include "cli/limit_check_command.h"
#include "cli/limits_command.h"
#include "cli/merge_names_command.h"
#include "cli/names_exchange_command.h"
#include "cli/periods_command.h"
#include "cli/post_sample_command.h"
#include "cli/report_command.h"
#include "core/exchange/backup.h"
#include "platform/prompter.h"
#include "platform/signal_watcher.h"
#include "store/db_error.h"
#include "store/tdm.h"

namespace {

// Progress of the command line: nothing shown, but a signal that came ends the work there, the
// unit of work of the restore rolling back.
class InterruptibleProgress : public ProgressSink {
  public:
    // Every progress call is a chance to stop, and none of them writes anything.
    void setCaption(const QString&) override { check(); }
    void setStep(const QString&) override { check(); }
    void setPosition(int) override { check(); }

  private:
    // poll() runs before caught(), so a signal that has just arrived is seen. The exception is not
    // caught in Cli::run, so it reaches that function's caller.
    static void check() {
        SignalWatcher::poll();
        if (SignalWatcher::caught() != 0) throw Cli::Interrupted{SignalWatcher::caught()};
    }
};

int info(QTextStream& out, Prompter& prompter) {
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    int committees = 0;
    try {
        committees = dm.queryValue(QStringLiteral("select count(*) from ORGS")).toInt();
    } catch (const DbError& e) {
        prompter.error(e.message());
        return 1;
    }
    const int revision = dm.queryValue(QStringLiteral("SELECT DATABASEREVISION FROM GLOBALCONTROL")).toInt();
    // There is one "key: value" line each, in a fixed order.
    out << "app_folder: " << dm.applicationFolder() << "\n"
        << "settings: " << dm.settingsFilePath() << "\n"
        << "database: " << dm.databaseFile() << "\n"
        << "revision: " << revision << "\n"
        << "committees: " << committees << "\n";
    return 0;
}

int backup(QStringList args, Prompter& prompter) {
    // removeAll gives the number removed, so withHistory is true only when the option was absent.
    // For example, {"backup", "f.bak", "--without-history"} becomes {"backup", "f.bak"} with
    // withHistory false.
    const bool withHistory = !args.removeAll(QStringLiteral("--without-history"));
    if (args.size() != 2) {
        prompter.error(QStringLiteral("Usage: ledra-cli backup FILE [--without-history]"));
        return 2;
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    InterruptibleProgress progress;
    return WriteBackupFile(dm, args.at(1), &progress, withHistory) ? 0 : 1;
}

int restore(const QStringList& args, QTextStream& out, Prompter& prompter) {
    // The confirmation comes from ConfirmRestoreOf and the prompter, not from args, which must
    // hold only the command and FILE.
    if (args.size() != 2) {
        prompter.error(QStringLiteral("Usage: ledra-cli restore FILE --yes"));
        return 2;
    }
    // The data module is not opened until the restore is confirmed, so a refused restore does not
    // touch the database.
    if (!ConfirmRestoreOf(prompter, args.at(1))) {
        prompter.error(QStringLiteral("Nothing restored: confirm with --yes."));
        return 1;
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    InterruptibleProgress progress;
    if (!RestoreBackupFile(dm, args.at(1), &progress)) return 1;
    try {
        // The committee count after the restore is printed as a quick look at what was loaded.
        out << "committees: " << dm.queryValue(QStringLiteral("select count(*) from ORGS")).toInt() << "\n";
    } catch (const DbError& e) {
        prompter.error(e.message());
        return 1;
    }
    return 0;
}

}  // namespace

// The help lists the commands in this order. A new command needs its usage added here and its
// branch added in run.
QString Cli::usage() {
    return QStringLiteral(
        "Usage: ledra-cli COMMAND [ARGUMENTS]\n"
        "\n"
        "Works on the same settings file and database as the program.\n"
        "\n"
        "Commands:\n"
        "  info        show the application folder, settings file, database, its revision\n"
        "              and the number of committees (creates the database when missing)\n") +
           CommitteesCommand::usage() +
           QStringLiteral(
        "  backup FILE [--without-history]\n"
        "              write every committee with its names and transactions to the\n"
        "              backup file FILE (an existing file is replaced once FILE is complete);\n"
        "              --without-history leaves out the change log, for a release without it\n"
        "  restore FILE --yes\n"
        "              replace every committee, name and transaction of the database by the\n"
        "              content of the backup file FILE; --yes answers the confirmation, without\n"
        "              it nothing is restored\n") +
           CreateDatabaseCommand::usage() + reportUsage() + fileUsage() + NamesExchangeCommand::usage() +
           accountsUsage() + PeriodsCommand::usage() + LimitsCommand::usage() + GenerateCommand::usage() +
           LimitCheckCommand::usage() + KindsCommand::usage() + ImportTransactionsCommand::usage() +
           DuplicatesCommand::usage() + MergeNamesCommand::usage() + DashboardCommand::usage() +
           BackupsCommand::usage() + HistoryCommand::usage() + PostSampleCommand::usage() + CheckCommand::usage() +
           FilingsCommand::usage() + ReconcileCommand::usage() + QStringLiteral("  --help      show this text\n");
}

int Cli::run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    // With no arguments the help is printed and the status is 2; when help is asked for, the
    // status is 0.
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h") ||
        args.first() == QLatin1String("help")) {
        out << usage();
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.first();
    if (command == QLatin1String("info")) return info(out, prompter);
    if (command == QLatin1String("committees")) return CommitteesCommand::run(args, out, prompter);
    if (command == QLatin1String("create-database")) return CreateDatabaseCommand::run(args, out, prompter);
    // This test must come before the plain backup. Otherwise {"backup", "--auto"} would pass
    // backup()'s argument check and write a file named "--auto".
    if (command == QLatin1String("backup") && args.value(1) == QLatin1String("--auto"))
        return BackupsCommand::runAuto(args, out, prompter);
    if (command == QLatin1String("backup")) return backup(args, prompter);
    if (command == QLatin1String("backups")) return BackupsCommand::run(args, out, prompter);
    if (command == QLatin1String("restore")) return restore(args, out, prompter);
    if (command == QLatin1String("report")) return report(args, out, prompter);
    if (command == QLatin1String("history")) return HistoryCommand::history(args, out, prompter);
    // undo is handled by HistoryCommand, next to history.
    if (command == QLatin1String("undo")) return HistoryCommand::undo(args, out, prompter);
    if (command == QLatin1String("post-sample")) return PostSampleCommand::run(args, out, prompter);
    if (command == QLatin1String("file")) return file(args, out, prompter);
    if (command == QLatin1String("import-names")) return NamesExchangeCommand::importNames(args, out, prompter);
    if (command == QLatin1String("export-names")) return NamesExchangeCommand::exportNames(args, out, prompter);
    if (command == QLatin1String("export-contributors"))
        return NamesExchangeCommand::exportContributors(args, out, prompter);
    if (command == QLatin1String("generate")) return GenerateCommand::run(args, out, prompter);
    if (command == QLatin1String("limit-check")) return LimitCheckCommand::run(args, out, prompter);
    if (command == QLatin1String("duplicates")) return DuplicatesCommand::run(args, out, prompter);
    if (command == QLatin1String("merge-names")) return MergeNamesCommand::run(args, out, prompter);
    if (command == QLatin1String("accounts")) return accounts(args, out, prompter);
    if (command == QLatin1String("register")) return accountRegister(args, out, prompter);
    if (command == QLatin1String("periods")) return PeriodsCommand::run(args, out, prompter);
    if (command == QLatin1String("limits")) return LimitsCommand::run(args, out, prompter);
    if (command == QLatin1String("kinds")) return KindsCommand::run(args, out, prompter);
    if (command == QLatin1String("import-transactions")) return ImportTransactionsCommand::run(args, out, prompter);
    if (command == QLatin1String("dashboard")) return DashboardCommand::run(args, out, prompter);
    if (command == QLatin1String("check")) return CheckCommand::run(args, out, prompter);
    if (command == QLatin1String("filings")) return FilingsCommand::run(args, out, prompter);
    if (command == QLatin1String("reconcile")) return ReconcileCommand::run(args, out, prompter);
    // An unknown command writes nothing to out and gives status 2.
    prompter.error(QStringLiteral("Unknown command \"%1\". Run ledra-cli --help for the list of commands.").arg(command));
    return 2;
}
