#include "cli/report_command.h"

#include <optional>

#include "platform/clock.h"
#include "platform/prompter.h"
#include "reports/ledra_report.h"
#include "reports/report_dates.h"
#include "reports/report_layout.h"
#include "reports/report_painter.h"
#include "store/db_error.h"
#include "store/tdm.h"
#include "store/version_info.h"

namespace {

struct ReportArgs {
    QString filerId;
    bool custom = false;
    int cycle = 0;
    int periodId = 0;
    std::optional<YearAndTerm> yearAndTerm;
    QDate cycleStart, begin, end;
    QString name, description;
    QString pdf;
};

QDate parseDate(const QString& s) { return QDate::fromString(s, QStringLiteral("MM/dd/yyyy")); }

bool parseInt(const QString& s, int* out) {
    bool ok = false;
    *out = s.toInt(&ok);
    return ok;
}

// Empty text when the arguments are good, else what is wrong with them.
QString parse(const QStringList& args, ReportArgs* a) {
    if (args.size() < 2 || args.at(1).startsWith(QLatin1String("--"))) return QStringLiteral("Give the filer ID.");
    a->filerId = args.at(1).trimmed();
    bool period = false;
    int year = 0, term = 0;
    bool hasYear = false, hasTerm = false;
    for (int i = 2; i < args.size(); ++i) {
        const QString& opt = args.at(i);
        const auto need = [&](int n) { return i + n < args.size(); };
        if (opt == QLatin1String("--period")) {
            if (!need(2) || !parseInt(args.at(i + 1), &a->cycle) || !parseInt(args.at(i + 2), &a->periodId))
                return QStringLiteral("--period needs the cycle and the period number.");
            period = true;
            i += 2;
        } else if (opt == QLatin1String("--custom")) {
            if (!need(3)) return QStringLiteral("--custom needs three dates.");
            a->cycleStart = parseDate(args.at(i + 1));
            a->begin = parseDate(args.at(i + 2));
            a->end = parseDate(args.at(i + 3));
            if (!a->cycleStart.isValid() || !a->begin.isValid() || !a->end.isValid())
                return QStringLiteral("Dates are written mm/dd/yyyy.");
            a->custom = true;
            i += 3;
        } else if (opt == QLatin1String("--year") || opt == QLatin1String("--term")) {
            int v = 0;
            if (!need(1) || !parseInt(args.at(i + 1), &v)) return opt + QStringLiteral(" needs a number.");
            if (opt == QLatin1String("--year")) {
                year = v;
                hasYear = true;
            } else {
                term = v;
                hasTerm = true;
            }
            ++i;
        } else if (opt == QLatin1String("--name") || opt == QLatin1String("--description") ||
                   opt == QLatin1String("--pdf")) {
            if (!need(1)) return opt + QStringLiteral(" needs a value.");
            (opt == QLatin1String("--name") ? a->name : opt == QLatin1String("--pdf") ? a->pdf : a->description) =
                args.at(i + 1);
            ++i;
        } else {
            return QStringLiteral("Unknown option \"%1\".").arg(opt);
        }
    }
    if (period == a->custom) return QStringLiteral("Give either --period or --custom.");
    if (hasYear != hasTerm) return QStringLiteral("Give --year and --term together.");
    if (hasYear) {
        if (!a->custom && year > 0 && (term == 2 || term == 4 || term == 6)) a->yearAndTerm = YearAndTerm{year, term};
        else if (a->custom) return QStringLiteral("--year and --term go with --period.");
        else return QStringLiteral("--year is an election year and --term 2, 4 or 6.");
    }
    if ((!a->name.isNull() || !a->description.isNull()) && !a->custom)
        return QStringLiteral("--name and --description go with --custom.");
    return QString();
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
        const auto labels = [&]() {
            QStringList l;
            for (const SummaryLine& x : s.equity) l << x.label << x.label;
            for (const SummaryLine& x : s.receipts) l << x.label << x.label;
            for (const SummaryLine& x : s.disbursements) l << x.label << x.label;
            return l;
        }();
        const QList<QPair<QString, Currency>> amounts = s.amounts();
        for (int i = 0; i < amounts.size(); ++i) {
            if (i % 2 == 0) out << "# " << labels.at(i) << "\n";
            out << amounts.at(i).first << ": " << amount(amounts.at(i).second) << "\n";
        }
    }
    for (const PreparedSchedule& s : report.schedules()) {
        out << "# schedule " << s.entry.name << ": " << s.entry.description << "\n";
        if (s.isF3()) {
            for (const F3Row& r : s.f3Rows)
                out << "F-3\t" << date(r.transDate) << "\t" << r.transId << "\t" << amount(r.priorBalance) << "\t"
                    << amount(r.thisPeriod) << "\t" << amount(r.payments) << "\t" << amount(r.balance) << "\n";
        } else {
            for (const ScheduleRow& r : s.rows)
                out << s.entry.name << "\t" << date(r.transDate) << "\t" << r.transId << "\t" << amount(r.amount)
                    << "\t" << (r.balance ? amount(*r.balance) : QString()) << "\n";
        }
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
        "              committee record lacks them; --pdf also writes the pages to FILE\n");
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
    try {
        const std::optional<ReportCommittee> committee = ReadReportCommittee(dm, a.filerId);
        if (!committee) {
            prompter.error(QStringLiteral("There is no committee with filer ID \"%1\".").arg(a.filerId));
            return 1;
        }
        ReportContextResult ctx;
        if (a.custom)
            ctx = ReportContextForCustom(a.cycleStart, a.begin, a.end, a.name, a.description);
        else if (committee->isIndependentExpenditureFiler())
            ctx = ReportContextForIndependentExpenditures(dm, a.cycle, Clock::today());
        else
            ctx = ReportContextForPeriod(dm, *committee, a.cycle, a.periodId, a.yearAndTerm);
        if (!ctx.ok()) {
            QString message = ctx.message;
            if (ctx.status == ReportContextResult::NeedsYearAndTerm)
                message += QStringLiteral(" Give them with --year and --term.");
            prompter.error(message);
            return 1;
        }
        TLedraReport report(dm, *committee, ctx.context);
        report.prepare();
        print(report, out);
        if (!a.pdf.isEmpty()) {
            const PageModel pages = LayoutReport(
                report, {ShortVersion(), JurisdictionName(dm.settings()), Clock::now()});
            QString error;
            if (!WriteReportPdf(pages, a.pdf, &error)) {
                prompter.error(QStringLiteral("The report could not be written to %1: %2").arg(a.pdf, error));
                return 1;
            }
            out << "# pages: " << pages.pages.size() << "\n";
        }
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The report could not be made: ") + e.message());
        return 1;
    }
    return 0;
}
