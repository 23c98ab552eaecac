/*
 * Runs the committee-wide check of contributors against the caps from the command line. It parses
 * the filer ID and an optional cycle, opens the store and confirms the committee, then prints only
 * the log lines that CheckLimitViolations reports. A store failure during the work is caught and
 * ends in status 1 with its message.
 */
#include "cli/limit_check_command.h"

#include "core/committee/book.h"
#include "core/limits/limits.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/opt_data.h"
#include "store/tdm.h"

namespace LimitCheckCommand {

QString usage() {
    return QStringLiteral(
        "  limit-check FILERID [--cycle CYCLE]\n"
        "              check every contributor of the committee against the caps of the\n"
        "              cycle (the current cycle of the preferences unless given) and print\n"
        "              the check's log\n");
}

int run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    const auto wrong = [&](const QString& problem) {
        prompter.error(problem + QStringLiteral("\nUsage: ledra-cli limit-check FILERID [--cycle CYCLE]"));
        return 2;
    };
    // Only two forms are right: "limit-check ID" and "limit-check ID --cycle YEAR". Any other
    // count of words is a wrong call.
    if (args.size() != 2 && args.size() != 4) return wrong(QStringLiteral("Give the filer ID."));
    const QString filerId = args.at(1).trimmed();
    int cycle = 0;
    if (args.size() == 4) {
        bool ok = false;
        cycle = args.at(3).toInt(&ok);
        // The option word must be "--cycle" and its value a positive number. "--cycle 2024" sets
        // 2024, while "--cycle 0" or "--cycle x" gives status 2.
        if (args.at(2) != QLatin1String("--cycle") || !ok || cycle <= 0)
            return wrong(QStringLiteral("--cycle takes the year of a cycle."));
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    try {
        dm.readPreferences();
        if (!FilerIDExists(dm, filerId)) {
            prompter.error(QStringLiteral("No committee with the filer ID %1.").arg(filerId));
            return 1;
        }
        const Book book(dm, filerId);
        // A committee type other than 1 ends with a note on standard output and status 0, not an
        // error.
        if (ReadLimitCommittee(book).committeeTypeId != 1) {
            out << "Limits are checked for candidate committees only.\n";
            return 0;
        }
        // The override goes into the preferences in memory before LimitCheckCanRun, so that check
        // and the run both use the given cycle.
        if (cycle > 0) dm.opt().CurrentCycle = cycle;
        if (!LimitCheckCanRun(dm)) {
            prompter.error(cycle > 0 ? QStringLiteral("No reporting periods exist for the cycle %1.").arg(cycle)
                                     : QStringLiteral("No current period is set: give --cycle."));
            // A missing period is reported as a wrong call (status 2), since the remedy is a
            // different --cycle.
            return 2;
        }
        // Only the callback's kLimitLogLine entries are printed, and their tone is dropped.
        CheckLimitViolations(Book(dm, filerId), [&out](int kind, LimitTone, const QString& text) {
            if (kind == kLimitLogLine) out << text << "\n";
        });
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The limit check could not be run: ") + e.message());
        return 1;
    }
    return 0;
}

}  // namespace LimitCheckCommand
