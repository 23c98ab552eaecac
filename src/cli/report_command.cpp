/*
 * Runs the report command: it parses the selection and an optional PDF path, opens the data
 * module, and resolves the committee and its report dates. It then prepares the report, prints it
 * as tab-separated lines, and streams the pages to the PDF file when asked. INT and TERM are
 * polled at the report's safe points and end the run with 128 plus the signal number. A DbError
 * ends the run with 1, and argument errors end it with 2 before the database is touched.
 */
#include "cli/report_command.h"

#include "cli/report_selection_args.h"

#include <optional>

#include "platform/clock.h"
#include "platform/prompter.h"
#include "platform/signal_watcher.h"
#include "core/reports/ledra_report.h"
#include "core/reports/report_dates.h"
#include "core/reports/report_layout.h"
#include "core/reports/report_output.h"
#include "core/reports/report_painter.h"
#include "store/db_error.h"
#include "store/tdm.h"
#include "store/version_info.h"

namespace {

// The whole command line: the shared report selection, and the PDF path, which stays empty when
// --pdf is absent.
struct ReportArgs {
    ReportSelectionArgs selection;
    QString pdf;
};

// Empty text when the arguments are good, else what is wrong with them.
QString parse(const QStringList& args, ReportArgs* a) {
    // args[0] is the command name and args[1] the filer ID, so options are scanned from index 2.
    QString wrong = TakeReportFilerId(args, &a->selection);
    if (!wrong.isEmpty()) return wrong;
    for (int i = 2; i < args.size(); ++i) {
        // Selection options are tried first; the helper moves i past their values and returns
        // false for anything it does not know, which then falls to --pdf or to the unknown-option
        // error.
        if (TakeReportSelectionOption(args, i, &a->selection, &wrong)) {
            if (!wrong.isEmpty()) return wrong;
        } else if (args.at(i) == QLatin1String("--pdf")) {
            // Example: "report 100 --period 3 1 --pdf" ends on --pdf, so i + 1 equals args.size()
            // and the value is missing.
            if (i + 1 >= args.size()) return QStringLiteral("--pdf needs a value.");
            a->pdf = args.at(++i);
        } else {
            return QStringLiteral("Unknown option \"%1\".").arg(args.at(i));
        }
    }
    // The cross-option checks run only once every option is read, since --year and --term may come
    // before or after --period.
    return CheckReportSelection(&a->selection);
}

QString amount(const Currency& c) { return c.toPlainString(); }
QString date(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

void print(const TLedraReport& report, QTextStream& out) {
    const ReportContext& ctx = report.context();
    out << "# committee: " << report.committee().filerId << " " << report.committee().name << "\n"
        << "# report: " << ctx.reportName << "\n"
        << "# cycle start: " << date(ctx.cycleStart) << "\n"
        << "# period: " << date(ctx.periodBegin) << " through " << date(ctx.periodEnd) << "\n"
        << "# reporting period: " << ctx.reportingPeriod << "\n"
        << "# filing period: " << ctx.filingPeriod << "\n";
    if (report.hasSummary()) {
        const SummaryRecord& s = report.summary();
        // Built once and called at once: each summary line's label goes in twice, so index i of
        // labels belongs to the same line as index i of amounts.
        const auto labels = [&]() {
            QStringList l;
            for (const SummaryLine& x : s.equity) l << x.label << x.label;
            for (const SummaryLine& x : s.receipts) l << x.label << x.label;
            for (const SummaryLine& x : s.disbursements) l << x.label << x.label;
            return l;
        }();
        const QList<QPair<QString, Currency>> amounts = s.amounts();
        for (int i = 0; i < amounts.size(); ++i) {
            // The label heads every even index, so each label is printed once above its two
            // amounts.
            if (i % 2 == 0) out << "# " << labels.at(i) << "\n";
            out << amounts.at(i).first << ": " << amount(amounts.at(i).second) << "\n";
        }
    }
    for (const PreparedSchedule& s : report.schedules()) {
        out << "# schedule " << s.entry.name << ": " << s.entry.description << "\n";
        // F-3 rows carry a prior balance, this period, payments and a balance, so they print seven
        // columns; other schedules print five, with an empty last column when a row has no
        // balance.
        if (s.isF3()) {
            for (const F3Row& r : s.f3Rows)
                out << "F-3\t" << date(r.transDate) << "\t" << r.transId << "\t" << amount(r.priorBalance) << "\t"
                    << amount(r.thisPeriod) << "\t" << amount(r.payments) << "\t" << amount(r.balance) << "\n";
        } else {
            for (const ScheduleRow& r : s.rows)
                out << s.entry.name << "\t" << date(r.transDate) << "\t" << r.transId << "\t" << amount(r.amount)
                    << "\t" << (r.balance ? amount(*r.balance) : QString()) << "\n";
        }
        // In-kind schedules keep separate contribution and expenditure totals instead of one
        // total.
        if (s.isInKind())
            out << "# total contributions: " << amount(s.contributionsTotal) << "\n"
                << "# total expenditures: " << amount(s.expendituresTotal) << "\n";
        else
            out << "# total: " << amount(s.total) << "\n";
    }
}

}  // namespace

QString Cli::reportUsage() {
    return QStringLiteral(
        "  report FILERID (--period CYCLE PERIODID [--year Y --term T]\n"
        "                 | --custom CYCLESTART BEGIN END [--name TEXT] [--description TEXT])\n"
        "                 [--pdf FILE]\n"
        "              the report for filing of a committee: the summary amounts, then one\n"
        "              line per schedule row (tab-separated); dates mm/dd/yyyy. --year and\n"
        "              --term give a candidate's election year and office term when the\n"
        "              committee record lacks them; --pdf also writes the pages to FILE.\n"
        "              INT or TERM stops it before the lines are printed or FILE is\n"
        "              written (exit 130 or 143)\n");
}

int Cli::report(const QStringList& args, QTextStream& out, Prompter& prompter) {
    ReportArgs a;
    const QString wrong = parse(args, &a);
    if (!wrong.isEmpty()) {
        prompter.error(wrong + QStringLiteral("\nUsage: ledra-cli report FILERID (--period CYCLE PERIODID [--year Y "
                                              "--term T] | --custom CYCLESTART BEGIN END [--name TEXT] "
                                              "[--description TEXT]) [--pdf FILE]"));
        return 2;
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    // INT or TERM stops the report at its next safe point: before the summary, before each
    // schedule, before the lines are printed, before each PDF page (the file is put in place only
    // whole). Once everything is out, the run counts as done.
    const auto stopRequested = [] {
        SignalWatcher::poll();
        // Polling first makes a signal that arrived since the last check visible to caught().
        return SignalWatcher::caught() != 0;
    };
    const auto interrupted = [&prompter](const QString& what) {
        prompter.error(QStringLiteral("Interrupted: ") + what);
        // Example: INT is signal 2 and gives 130; TERM is 15 and gives 143.
        return 128 + SignalWatcher::caught();
    };
    const QString nothingMade = QStringLiteral("the report was not made.");
    try {
        const std::optional<ResolvedReport> chosen = ResolveReportSelection(dm, a.selection, prompter);
        if (!chosen) return 1;
        TLedraReport report(dm, chosen->committee, chosen->context);
        // prepare returns false when the stop check stopped it; the extra check after it catches a
        // signal that came after preparation but before anything is printed.
        if (!report.prepare(stopRequested) || stopRequested()) return interrupted(nothingMade);
        print(report, out);
        if (!a.pdf.isEmpty()) {
            // The text lines are flushed before the PDF step, so they are out even if that step is
            // stopped or fails.
            out.flush();
            const QString notWritten = QStringLiteral("%1 was not written.").arg(a.pdf);
            QString error;
            int pages = 0;
            // The same check serves as both page callbacks; the page number it is given is not
            // used.
            const PageStarted goOn = [&stopRequested](int) { return !stopRequested(); };
            if (!StreamReportPdf(
                    [&report](const ReportLayoutOptions& o, const PageFlow& f) { return LayoutReport(report, o, f); },
                    {ShortVersion(), JurisdictionName(dm.settings()), Clock::now()}, a.pdf, goOn, goOn, &error,
                    &pages)) {
                // A failure that follows a stop request is reported as an interruption, not as a
                // write error.
                if (stopRequested()) return interrupted(notWritten);
                prompter.error(QStringLiteral("The report could not be written to %1: %2").arg(a.pdf, error));
                return 1;
            }
            out << "# pages: " << pages << "\n";
        }
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The report could not be made: ") + e.message());
        return 1;
    }
    return 0;
}
