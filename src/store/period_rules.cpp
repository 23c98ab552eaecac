/*
 * Checks rows of the period calendar and finds periods of one cycle that share days, then wraps
 * saving and deleting a period in the questions the user answers. CheckPeriod returns the first
 * problem together with the field to focus. OverlappingPeriods tests one row against a list, and
 * OverlapsInCalendar answers the same question for many rows at once by sorting the calendar and
 * working out ahead which periods are cumulative. A cumulative period, one that covers another of
 * its cycle on more days, is never reported as an overlap, whether it is the row or another
 * period. The two checked actions read through Tdm, ask through its Prompter, and turn a DbError
 * into a message and a failed result.
 */
#include "store/period_rules.h"

#include <QHash>
#include <algorithm>
#include <optional>

#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/opt_data.h"
#include "store/tdm.h"

namespace {

QString shortDate(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

// Both ranges include their end days, so Jan 1 to Mar 31 and Mar 31 to Jun 30 share a day.
bool sharesADay(const PeriodRow& a, const PeriodRow& b) {
    return a.beginDate <= b.endDate && b.beginDate <= a.endDate;
}

bool sameKey(const PeriodRow& a, const PeriodRow& b) { return a.cycle == b.cycle && a.periodId == b.periodId; }

}  // namespace

// Even years from 1900 to 9998 inclusive: 2026 passes, while 2025 and 1898 do not.
bool IsCycleYear(int cycle) { return cycle >= 1900 && cycle <= 9998 && cycle % 2 == 0; }

// The checks run in a fixed order and only the first failure is returned, so a row with a bad
// cycle and an empty name reports just the cycle. The duplicate-key test runs only for a new row,
// because an edited row would find its own key among the existing ones.
PeriodProblem CheckPeriod(const PeriodRow& row, const QList<PeriodRow>& existing, bool isNew) {
    if (!IsCycleYear(row.cycle))
        return {PeriodField::Cycle, QStringLiteral("The cycle must be an even year, the year of the election (such as 2026).")};
    if (row.periodId < 1)
        return {PeriodField::PeriodId, QStringLiteral("The period number must be a whole number of 1 or more.")};
    if (isNew) {
        for (const PeriodRow& p : existing)
            if (sameKey(p, row))
                return {PeriodField::PeriodId,
                        QStringLiteral("Cycle %1 already has a period %2 (%3). Choose another period number.")
                            .arg(row.cycle)
                            .arg(row.periodId)
                            .arg(p.name)};
    }
    if (row.name.trimmed().isEmpty()) return {PeriodField::Name, QStringLiteral("Enter the name of the period.")};
    // The length limit counts the untrimmed name, blanks included.
    if (row.name.size() > kPeriodNameWidth)
        return {PeriodField::Name,
                QStringLiteral("The name of the period can hold at most %1 characters.").arg(kPeriodNameWidth)};
    if (!row.beginDate.isValid()) return {PeriodField::BeginDate, QStringLiteral("Enter the first day of the period.")};
    if (!row.endDate.isValid()) return {PeriodField::EndDate, QStringLiteral("Enter the last day of the period.")};
    if (row.endDate < row.beginDate)
        return {PeriodField::EndDate, QStringLiteral("The period cannot end before it begins.")};
    if (!row.beginFilingDate.isValid())
        return {PeriodField::BeginFilingDate, QStringLiteral("Enter the first filing day.")};
    // Filing must start strictly after the period ends: a period ending Mar 31 can start filing on
    // Apr 1 at the earliest.
    if (row.beginFilingDate <= row.endDate)
        return {PeriodField::BeginFilingDate, QStringLiteral("The first filing day must come after the last day of the period.")};
    if (!row.endFilingDate.isValid())
        return {PeriodField::EndFilingDate, QStringLiteral("Enter the last filing day.")};
    // ENDFILINGDATE is the day after the last filing day.
    if (row.endFilingDate <= row.beginFilingDate)
        return {PeriodField::EndFilingDate, QStringLiteral("The last filing day cannot come before the first filing day.")};
    // Only the capital letters pass; "y" is refused.
    if (row.specialReport != QLatin1String("Y") && row.specialReport != QLatin1String("N"))
        return {PeriodField::SpecialReport, QStringLiteral("Special report must be Y (a pre-election report) or N.")};
    return {};
}

// True when the row covers another period of its cycle and has at least one day more, so Jan 1 to
// Dec 31 is cumulative beside Apr 1 to Jun 30. An entry with the row's own key is skipped, so a
// list holding the row's stored copy does not make the row cumulative by covering itself.
bool IsCumulativePeriod(const PeriodRow& row, const QList<PeriodRow>& periodsOfCycle) {
    for (const PeriodRow& p : periodsOfCycle) {
        if (p.cycle != row.cycle || sameKey(p, row)) continue;
        const bool covers = row.beginDate <= p.beginDate && p.endDate <= row.endDate;
        // The same days twice are two reports of one period, not a summing one.
        if (covers && (row.beginDate < p.beginDate || p.endDate < row.endDate)) return true;
    }
    return false;
}

// A cumulative row reports nothing. Otherwise a period that shares a day is reported unless it is
// itself cumulative among the others plus the row: for a row of Apr 1 to Jun 30, a period of Jan 1
// to Dec 31 covers it and is left out, while Mar 1 to Apr 15 is reported.
QList<PeriodRow> OverlappingPeriods(const PeriodRow& row, const QList<PeriodRow>& existing) {
    QList<PeriodRow> others;
    for (const PeriodRow& p : existing)
        if (p.cycle == row.cycle && !sameKey(p, row)) others << p;
    QList<PeriodRow> overlapped;
    if (IsCumulativePeriod(row, others)) return overlapped;
    QList<PeriodRow> withRow = others;
    withRow << row;
    for (const PeriodRow& p : others)
        if (sharesADay(p, row) && !IsCumulativePeriod(p, withRow)) overlapped << p;
    return overlapped;
}

// For each row whose key is in the calendar, the answer comes from the sorted calendar and the
// precomputed flags, in calendar order, without a full pass over the calendar for every row. A row
// whose cycle and number are not in the calendar falls back to OverlappingPeriods.
QList<QList<PeriodRow>> OverlapsInCalendar(const QList<PeriodRow>& rows, const QList<PeriodRow>& calendar) {
    const qsizetype n = calendar.size();
    // By cycle, then first day, then last day.
    QList<qsizetype> order(n);
    for (qsizetype i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const PeriodRow& x = calendar.at(a);
        const PeriodRow& y = calendar.at(b);
        if (x.cycle != y.cycle) return x.cycle < y.cycle;
        if (x.beginDate != y.beginDate) return x.beginDate < y.beginDate;
        return x.endDate < y.endDate;
    });

    // A period is cumulative when another of its cycle lies within it on other days: one that
    // begins on the same day and ends earlier (the first of its first day, in this order), or
    // one that begins later and ends no later (the earliest end among the later first days).
    QList<bool> cumulative(n, false);
    // Cycles are walked from the last one back, and within a cycle the groups with a shared first
    // day are walked from the latest back, carrying the earliest last day seen among later first
    // days. Example, cycle 2026 with A Jan 1 to Mar 31, B Jan 1 to Dec 31 and C Apr 1 to Jun 30:
    // group Apr 1 leaves C plain and carries Jun 30. In group Jan 1 the shortest end is Mar 31, so
    // B is cumulative, and A is not, because Jun 30 falls after Mar 31.
    for (qsizetype cycleEnd = n; cycleEnd > 0;) {
        qsizetype cycleBegin = cycleEnd - 1;
        while (cycleBegin > 0 && calendar.at(order[cycleBegin - 1]).cycle == calendar.at(order[cycleEnd - 1]).cycle)
            --cycleBegin;
        std::optional<QDate> earliestLaterEnd;
        for (qsizetype groupEnd = cycleEnd; groupEnd > cycleBegin;) {
            qsizetype groupBegin = groupEnd - 1;
            const QDate first = calendar.at(order[groupBegin]).beginDate;
            while (groupBegin > cycleBegin && calendar.at(order[groupBegin - 1]).beginDate == first) --groupBegin;
            // Ends rise within a group, so its first member has the shortest one.
            const QDate shortestEnd = calendar.at(order[groupBegin]).endDate;
            for (qsizetype k = groupBegin; k < groupEnd; ++k) {
                const QDate end = calendar.at(order[k]).endDate;
                cumulative[order[k]] = shortestEnd < end || (earliestLaterEnd && *earliestLaterEnd <= end);
            }
            // Only the group's shortest end can lower the carried value, since every other member
            // ends no earlier.
            if (!earliestLaterEnd || shortestEnd < *earliestLaterEnd) earliestLaterEnd = shortestEnd;
            groupEnd = groupBegin;
        }
        cycleEnd = cycleBegin;
    }

    // The periods that are not cumulative, by cycle and first day, with the latest last day so
    // far: walking back from the last one that begins by a row's last day can stop where none
    // before reaches the row's first day.
    struct Span {
        int cycle;
        QDate begin;
        QDate end;
        QDate latestEnd;
        qsizetype index;
    };
    QList<Span> spans;
    for (qsizetype i : order) {
        if (cumulative[i]) continue;
        const PeriodRow& p = calendar.at(i);
        const bool sameCycle = !spans.isEmpty() && spans.last().cycle == p.cycle;
        spans.append({p.cycle, p.beginDate, p.endDate,
                      sameCycle ? std::max(spans.last().latestEnd, p.endDate) : p.endDate, i});
    }
    // When a key appears twice, the later index replaces the earlier one.
    QHash<QPair<int, int>, qsizetype> byKey;
    for (qsizetype i = 0; i < n; ++i) byKey.insert({calendar.at(i).cycle, calendar.at(i).periodId}, i);

    QList<QList<PeriodRow>> out;
    out.reserve(rows.size());
    for (const PeriodRow& row : rows) {
        const auto found = byKey.constFind({row.cycle, row.periodId});
        if (found == byKey.constEnd()) {
            out.append(OverlappingPeriods(row, calendar));
            continue;
        }
        QList<qsizetype> hits;
        // A cumulative row gets no hits, as in OverlappingPeriods.
        if (!cumulative[*found]) {
            // The search finds the first span that begins after the row's last day, or the first
            // span of a later cycle. Every span before it begins by that day, so any of them of
            // the same cycle that ends on or after the row's first day shares a day with the row.
            const auto upTo = std::upper_bound(spans.cbegin(), spans.cend(), std::pair(row.cycle, row.endDate),
                                               [](const std::pair<int, QDate>& key, const Span& s) {
                                                   return key.first != s.cycle ? key.first < s.cycle
                                                                               : key.second < s.begin;
                                               });
            for (auto it = upTo; it != spans.cbegin();) {
                --it;
                // latestEnd is the largest end up to this span, so once it falls before the row's
                // first day no earlier span can reach the row. For C (Apr 1 to Jun 30) in the
                // example above, the walk skips C itself and stops at A, whose latest end, Mar 31,
                // comes before Apr 1.
                if (it->cycle != row.cycle || it->latestEnd < row.beginDate) break;
                if (it->end >= row.beginDate && it->index != *found) hits.append(it->index);
            }
        }
        // Sorting the indices puts the result in calendar order.
        std::sort(hits.begin(), hits.end());
        QList<PeriodRow> overlapped;
        for (qsizetype i : hits) overlapped.append(calendar.at(i));
        out.append(overlapped);
    }
    return out;
}

QString OverlapDescription(const PeriodRow& row, const QList<PeriodRow>& overlapped) {
    QString text = QStringLiteral("The period %1 to %2 shares days with ").arg(shortDate(row.beginDate), shortDate(row.endDate));
    QStringList names;
    for (const PeriodRow& p : overlapped)
        names << QStringLiteral("period %1 \"%2\" (%3 to %4)")
                     .arg(p.periodId)
                     .arg(p.name, shortDate(p.beginDate), shortDate(p.endDate));
    return text + names.join(QStringLiteral(", ")) + QStringLiteral(" of cycle %1.").arg(row.cycle);
}

QString OverlapQuestion(const PeriodRow& row, const QList<PeriodRow>& overlapped) {
    return OverlapDescription(row, overlapped) + QStringLiteral("\r\nSave it anyway?");
}

QString CurrentPeriodDeleteMessage() {
    return QStringLiteral("This is the current period and cannot be deleted. Choose another current period first "
                          "(File > Set current period).");
}

QString DeletePeriodQuestion(const PeriodRow& row, int transactionCount) {
    return QStringLiteral("%1 transaction(s) of your committees are dated within \"%2\" (%3 to %4).\r\n"
                          "Delete the period anyway? The transactions stay.")
        .arg(transactionCount)
        .arg(row.name, shortDate(row.beginDate), shortDate(row.endDate));
}

// The stored periods are read fresh on each call. A failed check shows a warning and returns its
// field, a declined overlap question returns BeginDate as the field to focus, and a database
// failure while reading or saving is shown and returns no field.
PeriodSaveResult SavePeriodChecked(Tdm& dm, const PeriodRow& row, bool isNew) {
    Prompter& prompter = dm.prompter();
    try {
        const QList<PeriodRow> existing = ReadPeriods(dm);
        const PeriodProblem problem = CheckPeriod(row, existing, isNew);
        if (!problem.ok()) {
            prompter.warning(problem.message);
            return {false, problem.field};
        }
        const QList<PeriodRow> overlapped = OverlappingPeriods(row, existing);
        if (!overlapped.isEmpty() && !prompter.confirm(OverlapQuestion(row, overlapped)))
            return {false, PeriodField::BeginDate};
        SavePeriod(dm, row);
        return {true, PeriodField::None};
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The period was not saved: ") + e.message());
        return {false, PeriodField::None};
    }
}

bool DeletePeriodChecked(Tdm& dm, const PeriodRow& row) {
    Prompter& prompter = dm.prompter();
    const TOptData& opt = dm.opt();
    // The current period is refused before any database read, so no transaction count is taken for
    // it.
    if (row.cycle == opt.CurrentCycle && row.periodId == opt.CurrentPeriod) {
        prompter.warning(CurrentPeriodDeleteMessage());
        return false;
    }
    try {
        // When transactions fall in the period, the question gives their count and says that they
        // stay; otherwise a plain question names the period and its cycle.
        const int count = TransactionsInPeriod(dm, row);
        const QString question = count > 0 ? DeletePeriodQuestion(row, count)
                                           : QStringLiteral("Delete the period \"%1\" of cycle %2?").arg(row.name).arg(row.cycle);
        if (!prompter.confirm(question)) return false;
        DeletePeriod(dm, row.cycle, row.periodId);
        return true;
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The period was not deleted: ") + e.message());
        return false;
    }
}
