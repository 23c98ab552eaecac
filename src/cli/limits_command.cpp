/*
 * Lists, exports and imports a calendar table for both the limits and the periods commands.
 * runTableCommand checks the call, opens the store and works on the table given, so the columns
 * and the file's form come from CalendarFile. Store failures thrown during the work end in status
 * 1 with their message.
 */
#include "cli/limits_command.h"

#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/tdm.h"

QString LimitsCommand::usage() {
    return QStringLiteral(
        "  limits list | export FILE | import FILE\n"
        "              the contribution caps of every cycle, the same way: columns CYCLE,\n"
        "              CONTRIBUTIONTYPE, DESCRIPTION, REVISEDDATE, LOCALLIMIT, STATEWIDELIMIT,\n"
        "              STATUTES, LEGLIMIT, CCECLEGLIMIT, CCECSTATEWIDELIMIT; caps in whole dollars\n");
}

int LimitsCommand::run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    return runTableCommand(CalendarFile::Table::Limits, args, out, prompter);
}

// The name in the usage message is args[0], so each command sharing this routine shows its own
// name.
int LimitsCommand::runTableCommand(CalendarFile::Table table, const QStringList& args, QTextStream& out,
                                   Prompter& prompter) {
    const QString name = args.value(0);
    const QString action = args.value(1);
    const bool withFile = action == QLatin1String("export") || action == QLatin1String("import");
    // "list" takes nothing more, and export or import take exactly one FILE. "limits export" alone
    // or "limits list x" gives status 2.
    if (!((action == QLatin1String("list") && args.size() == 2) || (withFile && args.size() == 3))) {
        prompter.error(QStringLiteral("Usage: ledra-cli %1 list | export FILE | import FILE").arg(name));
        return 2;
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    try {
        if (action == QLatin1String("list")) {
            out << CalendarFile::Heading(table).join(QLatin1Char('\t')) << "\n";
            for (const QStringList& row : CalendarFile::Rows(dm, table)) out << row.join(QLatin1Char('\t')) << "\n";
            return 0;
        }
        const QString path = args.at(2);
        if (action == QLatin1String("export")) {
            QString error;
            if (!CalendarFile::Export(dm, table, path, &error)) {
                prompter.error(QStringLiteral("The file %1 was not written: %2").arg(path, error));
                return 1;
            }
            // The row count printed is read again from the store after the file was written.
            out << "rows: " << CalendarFile::Rows(dm, table).size() << "\n";
            return 0;
        }
        const CalendarFile::ImportResult r = CalendarFile::Import(dm, table, path);
        // Warnings are shown even when the import then fails, and they come before its error.
        for (const QString& w : r.warnings) prompter.warning(w);
        if (!r.ok) {
            prompter.error(r.error + QStringLiteral("\nNothing was imported."));
            return 1;
        }
        out << "added: " << r.added << "\nreplaced: " << r.replaced << "\n";
        return 0;
    } catch (const DbError& e) {
        prompter.error(e.message());
        return 1;
    }
}
