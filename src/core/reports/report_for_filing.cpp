/*
 * Carries a request for a report from start to finish. It offers a software update first, then
 * reads the open committee and lets the host choose the report. Next it builds the report's dates,
 * runs the checks the choice calls for, and then shows the check, files electronically or outputs.
 * The host supplies every dialog, the checkup and the filing itself. This code fixes their order
 * and stops at the first cancel or refusal. Any DbError on the way is caught and shown as one
 * message.
 */
#include "core/reports/report_for_filing.h"

#include "platform/prompter.h"
#include "store/opt_data.h"
#include "store/db_error.h"
#include "store/tdm.h"

QString IndependentReportCycleMessage(int cycle) {
    // A cycle of 0 or less means no current period has been chosen.
    if (cycle <= 0)
        return QStringLiteral("No current period is set, so the report has no election cycle to cover. Choose the "
                              "current period with File > Set current period.");
    return QStringLiteral("No reporting periods exist for the election cycle %1. Add them with Reporting Periods... "
                          "or choose another current period with File > Set current period.")
        .arg(cycle);
}

void RunReportForFiling(const Book& book, ReportForFilingHost& host, const QDate& today) {
    Tdm& dm = book.dm();
    Prompter& prompter = dm.prompter();
    // Accepting the update starts the updater and ends here without a report. Declining goes on to
    // make it.
    if (host.updatesAvailable()) {
        if (prompter.confirm(QStringLiteral(
                "There are updates available for the software.\rWould you like to update the software now?"))) {
            prompter.information(QStringLiteral("After the software has been updated, remember you still need to run "
                                                "the report again after the update!!"));
            host.startUpdater();
            return;
        }
    }
    try {
        const std::optional<ReportCommittee> committee = ReadReportCommittee(dm, book.filerId());
        // There is no committee record for the book's filer id.
        if (!committee) {
            prompter.error(QStringLiteral("Open a committee first: the report is made for the open committee."));
            return;
        }
        const bool independent = committee->isIndependentExpenditureFiler();
        // The independent-expenditure report covers the current cycle: without one it cannot be
        // made, and saying so after the limit check and the credentials would waste both.
        if (independent) {
            const int cycle = dm.opt().CurrentCycle;
            // This context is built only as a test. It is built again after the selection, and its
            // result here is dropped.
            if (!ReportContextForIndependentExpenditures(dm, cycle, today).ok()) {
                prompter.error(IndependentReportCycleMessage(cycle));
                return;
            }
        }
        const std::optional<ReportSelection> selection = host.selectReport(*committee);
        // No selection means the person cancelled.
        if (!selection) return;

        FilingRequest filing;
        // Choosing check-only overrides electronic filing, so nothing is filed and no credentials
        // are asked for.
        const bool filingChosen = selection->fileElectronically && !selection->checkOnly;
        if (filingChosen) {
            // Special reports and custom reports are filed without the limit check; an
            // independent-expenditure filer has no period and is always checked.
            const bool special = !independent && !selection->custom && selection->period.isSpecial();
            // Example: an independent filer is checked. A custom report is not. A special period
            // is not. An ordinary period is checked.
            if (independent || (!selection->custom && !special)) host.runCheckup();
        }

        ReportContextResult ctx;
        if (independent) {
            ctx = ReportContextForIndependentExpenditures(dm, dm.opt().CurrentCycle, today);
        } else if (selection->custom) {
            ctx = ReportContextForCustom(selection->cycleStart, selection->periodBegin, selection->periodEnd,
                                         selection->reportName, selection->description);
        } else {
            ctx = ReportContextForPeriod(dm, *committee, selection->period.cycle, selection->period.periodId);
            // The first try passes no year and term. Only a candidate committee lacking them is
            // asked, from the list of election years. Cancelling ends without a report.
            if (ctx.status == ReportContextResult::NeedsYearAndTerm) {
                const std::optional<YearAndTerm> yt = host.askYearAndTerm(CandidateElectionYears(dm));
                if (!yt) return;
                ctx = ReportContextForPeriod(dm, *committee, selection->period.cycle, selection->period.periodId, yt);
            }
        }
        if (!ctx.ok()) {
            prompter.error(ctx.message);
            return;
        }
        if (selection->checkOnly) {
            // The check is shown instead of the report, and the report is never built.
            host.showReportCheck(*committee, ctx.context);
            return;
        }
        // The report's own check comes before the credentials: what it finds may stop the filing.
        if (filingChosen) {
            if (!host.checkBeforeFiling(*committee, ctx.context)) return;
            if (!host.askFilingCredentials(&filing.userName, &filing.password)) return;
        }

        // The report is built only after every check and the credentials have passed. prepare runs
        // for both filing and output.
        TLedraReport report(dm, *committee, ctx.context);
        host.prepare(report);
        if (filingChosen) {
            filing.custom = ctx.context.custom;
            filing.reportName = ctx.context.reportName;
            filing.periodEnd = ctx.context.periodEnd;
            filing.periodBegin = ctx.context.periodBegin;
            // An independent report's context has no period, so cycle and period are sent as 0.
            filing.cycle = independent ? 0 : ctx.context.cycle;
            filing.periodId = independent ? 0 : ctx.context.periodId;
            host.fileElectronically(report, filing);
        } else {
            host.output(report);
        }
    } catch (const DbError& e) {
        // Database failures anywhere above, including in the host's steps, end here with one
        // message rather than escaping to the caller.
        prompter.error(QStringLiteral("The report could not be made: ") + e.message());
    }
}
