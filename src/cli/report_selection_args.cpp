/*
 * Parses and checks the report-selection part of a command line, then turns it into a committee
 * and report dates. The command's own loop calls TakeReportSelectionOption once per option.
 * CheckReportSelection runs after all options are read and fills yearAndTerm.
 * ResolveReportSelection then reads the committee and chooses how the dates are made. Errors come
 * back as text for the caller to show, except in that last step, which shows them itself.
 */
#include "cli/report_selection_args.h"

#include "platform/clock.h"
#include "platform/prompter.h"

namespace {
// Text that does not match the format gives an invalid QDate, which callers test with isValid.
QDate parseDate(const QString& s) { return QDate::fromString(s, QStringLiteral("MM/dd/yyyy")); }

bool parseInt(const QString& s, int* out) {
    bool ok = false;
    *out = s.toInt(&ok);
    return ok;
}
}  // namespace

QString TakeReportFilerId(const QStringList& args, ReportSelectionArgs* a) {
    // A second argument starting with "--" is an option, so the filer ID counts as missing.
    if (args.size() < 2 || args.at(1).startsWith(QLatin1String("--"))) return QStringLiteral("Give the filer ID.");
    a->filerId = args.at(1).trimmed();
    return QString();
}

bool TakeReportSelectionOption(const QStringList& args, int& i, ReportSelectionArgs* a, QString* error) {
    const QString& opt = args.at(i);
    // need(n) asks whether n values follow the option; with i at 2 in a list of four, need(2) is
    // false.
    const auto need = [&](int n) { return i + n < args.size(); };
    if (opt == QLatin1String("--period")) {
        // On bad values the error is set, but the option is still recorded and i still moves; the
        // caller stops at the first error.
        if (!need(2) || !parseInt(args.at(i + 1), &a->cycle) || !parseInt(args.at(i + 2), &a->periodId))
            *error = QStringLiteral("--period needs the cycle and the period number.");
        a->period = true;
        i += 2;
    } else if (opt == QLatin1String("--custom")) {
        if (!need(3)) {
            *error = QStringLiteral("--custom needs three dates.");
            return true;
        }
        a->cycleStart = parseDate(args.at(i + 1));
        a->begin = parseDate(args.at(i + 2));
        a->end = parseDate(args.at(i + 3));
        if (!a->cycleStart.isValid() || !a->begin.isValid() || !a->end.isValid())
            *error = QStringLiteral("Dates are written mm/dd/yyyy.");
        a->custom = true;
        i += 3;
    } else if (opt == QLatin1String("--year") || opt == QLatin1String("--term")) {
        int v = 0;
        if (!need(1) || !parseInt(args.at(i + 1), &v)) {
            *error = opt + QStringLiteral(" needs a number.");
            return true;
        }
        const bool isYear = opt == QLatin1String("--year");
        (isYear ? a->year : a->term) = v;
        (isYear ? a->hasYear : a->hasTerm) = true;
        ++i;
    } else if (opt == QLatin1String("--name") || opt == QLatin1String("--description")) {
        if (!need(1)) {
            *error = opt + QStringLiteral(" needs a value.");
            return true;
        }
        (opt == QLatin1String("--name") ? a->name : a->description) = args.at(i + 1);
        ++i;
    } else {
        return false;
    }
    return true;
}

QString CheckReportSelection(ReportSelectionArgs* a) {
    // Equal flags mean both or neither was given; exactly one must be.
    if (a->period == a->custom) return QStringLiteral("Give either --period or --custom.");
    if (a->hasYear != a->hasTerm) return QStringLiteral("Give --year and --term together.");
    if (a->hasYear) {
        if (a->custom) return QStringLiteral("--year and --term go with --period.");
        // Example: --year 2024 --term 3 fails here, as does any year of zero or below.
        if (a->year <= 0 || (a->term != 2 && a->term != 4 && a->term != 6))
            return QStringLiteral("--year is an election year and --term 2, 4 or 6.");
        a->yearAndTerm = YearAndTerm{a->year, a->term};
    }
    // A null name means the option was absent; a value given as "" is empty but not null, so it
    // still counts as given.
    if ((!a->name.isNull() || !a->description.isNull()) && !a->custom)
        return QStringLiteral("--name and --description go with --custom.");
    return QString();
}

std::optional<ResolvedReport> ResolveReportSelection(Tdm& dm, const ReportSelectionArgs& a, Prompter& prompter) {
    const std::optional<ReportCommittee> committee = ReadReportCommittee(dm, a.filerId);
    if (!committee) {
        prompter.error(QStringLiteral("There is no committee with filer ID \"%1\".").arg(a.filerId));
        return std::nullopt;
    }
    ReportContextResult ctx;
    // Custom dates come first; otherwise an independent-expenditure filer's dates come from the
    // cycle and today's date alone, ignoring the period number and any year and term.
    if (a.custom)
        ctx = ReportContextForCustom(a.cycleStart, a.begin, a.end, a.name, a.description);
    else if (committee->isIndependentExpenditureFiler())
        ctx = ReportContextForIndependentExpenditures(dm, a.cycle, Clock::today());
    else
        ctx = ReportContextForPeriod(dm, *committee, a.cycle, a.periodId, a.yearAndTerm);
    if (!ctx.ok()) {
        QString message = ctx.message;
        // The hint is added only when the period lookup lacked the candidate's year and term.
        if (ctx.status == ReportContextResult::NeedsYearAndTerm)
            message += QStringLiteral(" Give them with --year and --term.");
        prompter.error(message);
        return std::nullopt;
    }
    return ResolvedReport{*committee, ctx.context};
}
