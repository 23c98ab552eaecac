#pragma once

#include <QDate>
#include <QStringList>
#include <optional>

#include "core/reports/ledra_report.h"
#include "core/reports/report_dates.h"

class Prompter;
class Tdm;

// The report a command works on, as its arguments choose it: FILERID (--period CYCLE PERIODID
// [--year Y --term T] | --custom CYCLESTART BEGIN END [--name TEXT] [--description TEXT]).
struct ReportSelectionArgs {
    QString filerId;
    bool period = false;
    bool custom = false;
    int cycle = 0;
    int periodId = 0;
    std::optional<YearAndTerm> yearAndTerm;
    QDate cycleStart, begin, end;
    QString name, description;  // null when not given
    int year = 0, term = 0;
    bool hasYear = false, hasTerm = false;
};

// Takes the filer ID (args[1]); an empty text when it is there, else what is wrong.
QString TakeReportFilerId(const QStringList& args, ReportSelectionArgs* a);
// Takes the selection option at args[i] and its values, moving i onto the last of them. False when
// args[i] is not a selection option; `error` is set when it is one but its values are wrong.
bool TakeReportSelectionOption(const QStringList& args, int& i, ReportSelectionArgs* a, QString* error);
// The checks once every option is read: an empty text when the selection is whole.
QString CheckReportSelection(ReportSelectionArgs* a);

// The committee and the dates of the chosen report; nullopt, with the message shown, when the
// committee or the period cannot be had. A failing statement throws DbError.
struct ResolvedReport {
    ReportCommittee committee;
    ReportContext context;
};
std::optional<ResolvedReport> ResolveReportSelection(Tdm& dm, const ReportSelectionArgs& a, Prompter& prompter);
