/*
 * Writes a made-up committee as a backup file. The arguments are parsed in any order into a path
 * and DemoCommitteeOptions. The database is then opened only to read the column layout of each
 * backup table, and WriteDemoCommittee writes the file in that layout. A wrong call gives status 2
 * and any failure gives 1.
 */
#include "cli/generate_command.h"

#include "core/exchange/backup.h"
#include "core/exchange/demo_committee.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/tdm.h"

namespace GenerateCommand {

namespace {

const QString kUsage = QStringLiteral("generate FILE --transactions N --names M [--seed S]");

// Shared exit for wrong calls: the problem, the usage line, and status 2.
int wrongCall(Prompter& prompter, const QString& problem) {
    prompter.error(problem + QStringLiteral("\nUsage: ledra-cli ") + kUsage);
    return 2;
}

}  // namespace

QString usage() {
    return QStringLiteral(
        "  generate FILE --transactions N --names M [--seed S]\n"
        "              write a made-up committee with N transactions and M names (and a small\n"
        "              second committee) as a backup file, ready to restore; the same seed\n"
        "              gives the same file\n");
}

int run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    QString path;
    DemoCommitteeOptions options;
    bool hasTransactions = false, hasNames = false;
    // The one argument without "--" is the file. A second one is refused.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (!a.startsWith(QLatin1String("--"))) {
            if (!path.isEmpty()) return wrongCall(prompter, QStringLiteral("Give one file."));
            path = a;
            continue;
        }
        if (i + 1 >= args.size()) return wrongCall(prompter, QStringLiteral("The option %1 needs a value.").arg(a));
        bool ok = false;
        // Every option takes a number, and that number is checked before the option's name is. So
        // an unknown option with a bad value reports the number problem first.
        const qlonglong value = args.at(++i).toLongLong(&ok);
        // Capping at 10000000 keeps the value within range for the int and quint32 casts below.
        if (!ok || value < 0 || value > 10'000'000)
            return wrongCall(prompter, QStringLiteral("The option %1 takes a number from 0 to 10000000.").arg(a));
        if (a == QLatin1String("--transactions")) {
            options.transactions = int(value);
            hasTransactions = true;
        } else if (a == QLatin1String("--names")) {
            options.names = int(value);
            hasNames = true;
        } else if (a == QLatin1String("--seed")) {
            // --seed is optional. Without it, the seed is whatever DemoCommitteeOptions sets by
            // default.
            options.seed = quint32(value);
        } else {
            return wrongCall(prompter, QStringLiteral("Unknown option %1.").arg(a));
        }
    }
    if (path.isEmpty()) return wrongCall(prompter, QStringLiteral("Give the file to write."));
    if (!hasTransactions || !hasNames) return wrongCall(prompter, QStringLiteral("Give --transactions and --names."));
    // The minimum applies only when there are transactions, so "--transactions 0 --names 3" is
    // accepted.
    if (options.transactions > 0 && options.names < 12)
        return wrongCall(prompter, QStringLiteral("Transactions need at least 12 names (one of each kind)."));

    // The columns come from the database, so the file has the layout its backup has.
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    QList<QList<BackupFormat::Column>> columns;
    try {
        // One column list per table, in kTables order. A DbError here stops the command before any
        // file is written.
        for (const QString& table : BackupFormat::kTables) columns << BackupFormat::TableColumns(dm.db(), table);
    } catch (const DbError& e) {
        prompter.error(e.message());
        return 1;
    }
    QString error;
    if (!WriteDemoCommittee(path, columns, options, &error)) {
        prompter.error(QStringLiteral("The file %1 could not be written: %2").arg(path, error));
        return 1;
    }
    // Prints the filer IDs of both generated committees.
    out << "written: " << path << "\n"
        << "committees: " << kDemoFilerId << " " << kDemoSecondFilerId << "\n";
    return 0;
}

}  // namespace GenerateCommand
