/*
 * Runs the check command. It parses a report selection with the same helpers as the report
 * options, refuses --name and --description, then opens the data module and resolves the committee
 * and period. It runs CheckReport for today's date and prints one line for each finding plus a
 * total line. The exit status comes from the errors alone, so warnings without errors still give
 * 0.
 */
#include "cli/check_command.h"

#include "cli/report_selection_args.h"
#include "core/committee/book.h"
#include "core/reports/report_check.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/tdm.h"

namespace CheckCommand {

namespace {
const QString kUsage = QStringLiteral(
    "Usage: ledra-cli check FILERID (--period CYCLE PERIODID [--year Y --term T] | --custom CYCLESTART BEGIN END)");
}

QString usage() {
    return QStringLiteral(
        "  check FILERID (--period CYCLE PERIODID [--year Y --term T]\n"
        "                | --custom CYCLESTART BEGIN END)\n"
        "              check the report before filing: one finding a line,\n"
        "              CODE<TAB>error|warning<TAB>T:TRANSID, N:NAMEID or -<TAB>message, errors\n"
        "              first, then \"Errors: N, warnings: M\"; status 0 without errors, 1 with\n"
        "              errors, 2 for wrong arguments\n");
}

int run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    ReportSelectionArgs a;
    QString wrong = TakeReportFilerId(args, &a);
    // Options start after the command and the filer ID, and parsing stops at the first problem. An
    // option the helper does not take becomes the "Unknown option" message.
    for (int i = 2; wrong.isEmpty() && i < args.size(); ++i) {
        if (!TakeReportSelectionOption(args, i, &a, &wrong))
            wrong = QStringLiteral("Unknown option \"%1\".").arg(args.at(i));
    }
    // This check runs once all options are read, so it sees the whole selection.
    if (wrong.isEmpty()) wrong = CheckReportSelection(&a);
    if (wrong.isEmpty() && (!a.name.isNull() || !a.description.isNull()))
        wrong = QStringLiteral("--name and --description are not needed for the check.");
    if (!wrong.isEmpty()) {
        // The specific problem is shown first and the usage line after it.
        prompter.error(wrong + QLatin1Char('\n') + kUsage);
        return 2;
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    try {
        dm.readPreferences();
        const std::optional<ResolvedReport> chosen = ResolveReportSelection(dm, a, prompter);
        // If no committee or period could be resolved, the status is 1.
        if (!chosen) return 1;
        const QList<ReportFinding> findings =
            CheckReport(Book(dm, chosen->committee.filerId), chosen->committee, chosen->context, Clock::today());
        for (const ReportFinding& f : findings) out << f.line() << "\n";
        out << FindingsTotalLine(findings) << "\n";
        return CountErrors(findings) > 0 ? 1 : 0;
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The report could not be checked: ") + e.message());
        return 1;
    }
}

}  // namespace CheckCommand
