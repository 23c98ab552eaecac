/*
 * Prints one tab-separated line per filing returned by ReadFilings for a committee, once the filer
 * ID has been found in the store. A DbError gives status 1 and a wrong call gives 2.
 */
#include "cli/filings_command.h"

#include "core/reports/filed_reports.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/tdm.h"

namespace FilingsCommand {

QString usage() {
    return QStringLiteral(
        "  filings FILERID\n"
        "              list the committee's accepted filings, oldest first: the time filed,\n"
        "              the period (CYCLE/PERIODID, or the custom dates), the receipt and\n"
        "              the ending equity (line 7 A), tab-separated\n");
}

int run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    // Exactly the command and a filer ID that does not look like an option.
    if (args.size() != 2 || args.at(1).startsWith(QLatin1String("--"))) {
        prompter.error(QStringLiteral("Give the filer ID.\nUsage: ledra-cli filings FILERID"));
        return 2;
    }
    const QString filerId = args.at(1).trimmed();
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    try {
        // No preferences are read for this command; only the filer's existence is checked.
        if (!FilerIDExists(dm, filerId)) {
            prompter.error(QStringLiteral("No committee with the filer ID %1.").arg(filerId));
            return 1;
        }
        for (const FiledReport& f : ReadFilings(dm, filerId)) {
            // Custom periods show their dates, such as 01/01/2024-03/31/2024. Others show cycle
            // and period ID, such as 2024/3.
            const QString period =
                f.custom ? QStringLiteral("%1-%2").arg(f.periodBegin.toString(QStringLiteral("MM/dd/yyyy")),
                                                       f.periodEnd.toString(QStringLiteral("MM/dd/yyyy")))
                         : QStringLiteral("%1/%2").arg(f.cycle).arg(f.periodId);
            // A missing receipt prints as "-", so each line keeps its five fields: time filed,
            // period, receipt, ending equity and report name.
            out << f.filedAt.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")) << '\t' << period << '\t'
                << (f.receipt.isEmpty() ? QStringLiteral("-") : f.receipt) << '\t'
                << f.endingEquity().formattedPlain() << '\t' << f.reportName << "\n";
        }
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The filings could not be read: ") + e.message());
        return 1;
    }
    return 0;
}

}  // namespace FilingsCommand
