/*
 * Builds the ordered list of numbered database revision steps and the statements that refill the
 * office codes from 5000 up. Each is built once on first use and kept in a function-local static.
 * A step is its number and a list of statement lists; the steps that create tables or indexes
 * first look in the Firebird system catalogue, so they can run again. Period rows come mostly from
 * kFinalPeriods through finalRow, so several steps write a period exactly as it stands in the
 * table, while other steps write other values that later steps replace. Limit rows come from
 * kLimits through limitsOf.
 */
#include "store/revisions.h"

#include <QMap>

#include "store/change_log.h"
#include "store/index_statistics.h"
#include "store/sql_text.h"

namespace {

// One period as the text of its SQL values. Dates are in month/day/year form and are placed
// between quotes unchanged by periodInsert, and special is the flag written to SPECIALREPORT. The
// type is local to this file.
struct PeriodRow {
    int cycle;
    int period;
    const char* name;
    const char* begin;
    const char* end;
    const char* beginFiling;
    const char* endFiling;
    const char* special;
};

// The periods of cycles 2018 to 2026 as they stand after the last revision.
const PeriodRow kFinalPeriods[] = {
    {2018, 1, "2016 4th Quarter Report", "11/09/2016", "12/31/2016", "01/01/2017", "01/16/2017", "N"},
    {2018, 2, "2017 1st Quarter Report", "01/01/2017", "03/31/2017", "04/01/2017", "04/16/2017", "N"},
    {2018, 3, "2017 2nd Quarter Report", "04/01/2017", "06/30/2017", "07/01/2017", "07/16/2017", "N"},
    {2018, 4, "2017 3rd Quarter Report", "07/01/2017", "09/30/2017", "10/01/2017", "10/16/2017", "N"},
    {2018, 5, "2017 4th Q Rpt (PACs)", "10/01/2017", "12/31/2017", "01/01/2018", "01/16/2018", "N"},
    {2018, 6, "2017 Pre-Election Report", "10/01/2017", "10/21/2017", "10/22/2017", "10/29/2017", "Y"},
    {2018, 7, "2017 4th Q Rpt (Candidates)", "01/01/2017", "12/31/2017", "01/01/2018", "01/16/2018", "Y"},
    {2018, 8, "2018 1st Quarter Report", "01/01/2018", "03/31/2018", "04/01/2018", "04/17/2018", "N"},
    {2018, 9, "2018 2nd Quarter Report", "04/01/2018", "06/30/2018", "07/01/2018", "07/17/2018", "N"},
    {2018, 10, "2018 Pre-Primary Report", "07/01/2018", "08/11/2018", "08/12/2018", "08/21/2018", "N"},
    {2018, 11, "2018 3rd Quarter Report", "08/12/2018", "09/30/2018", "10/01/2018", "10/16/2018", "N"},
    {2018, 12, "2018 Pre-General Report", "10/01/2018", "10/20/2018", "10/21/2018", "10/30/2018", "N"},
    {2018, 13, "2018 4th Quarter Report", "10/21/2018", "12/31/2018", "01/01/2019", "01/16/2019", "N"},
    {2020, 1, "2019 1st Quarter Report", "01/01/2019", "03/31/2019", "04/01/2019", "04/16/2019", "N"},
    {2020, 2, "2019 2nd Quarter Report", "04/01/2019", "06/30/2019", "07/01/2019", "07/16/2019", "N"},
    {2020, 3, "2019 3rd Quarter Report", "07/01/2019", "09/30/2019", "10/01/2019", "10/16/2019", "N"},
    {2020, 4, "2019 4th Quarter Report", "10/01/2019", "12/31/2019", "01/01/2020", "01/16/2020", "N"},
    {2020, 5, "2020 1st Quarter Report", "01/01/2020", "03/31/2020", "04/01/2020", "04/16/2020", "N"},
    {2020, 6, "2020 2nd Quarter Report", "04/01/2020", "06/30/2020", "07/01/2020", "07/16/2020", "N"},
    {2020, 7, "2020 Pre-Primary Report", "07/01/2020", "07/18/2020", "07/19/2020", "07/28/2020", "N"},
    {2020, 8, "2020 3rd Quarter Report", "07/19/2020", "09/30/2020", "10/01/2020", "10/16/2020", "N"},
    {2020, 9, "2020 Pre-General Report", "10/01/2020", "10/17/2020", "10/18/2020", "10/27/2020", "N"},
    {2020, 10, "2020 4th Quarter Report", "10/18/2020", "12/31/2020", "01/01/2021", "01/16/2021", "N"},
    {2020, 11, "2019 Pre-General Report", "10/01/2019", "10/19/2019", "10/20/2019", "10/27/2019", "N"},
    {2022, 1, "2021 1st Quarter Report", "01/01/2021", "03/31/2021", "04/01/2021", "04/16/2021", "N"},
    {2022, 2, "2021 2nd Quarter Report", "04/01/2021", "06/30/2021", "07/01/2021", "07/16/2021", "N"},
    {2022, 3, "2021 3rd Quarter Report", "07/01/2021", "09/30/2021", "10/01/2021", "10/16/2021", "N"},
    {2022, 4, "2021 4th Q Rpt (PACs)", "10/01/2021", "12/31/2021", "01/01/2022", "01/16/2022", "N"},
    {2022, 5, "2022 1st Quarter Report", "01/01/2022", "03/31/2022", "04/01/2022", "04/16/2022", "N"},
    {2022, 6, "2022 2nd Quarter Report", "04/01/2022", "06/30/2022", "07/01/2022", "07/16/2022", "N"},
    {2022, 8, "2022 Pre-Primary Report", "07/01/2022", "07/16/2022", "07/17/2022", "07/26/2022", "N"},
    {2022, 9, "2022 3rd Quarter Report", "07/17/2022", "09/30/2022", "10/01/2022", "10/16/2022", "N"},
    {2022, 10, "2022 Pre-General Report", "10/01/2022", "10/22/2022", "10/23/2022", "10/30/2022", "N"},
    {2022, 11, "2022 4th Quarter Report", "10/23/2022", "12/31/2022", "01/01/2023", "01/18/2023", "N"},
    {2022, 12, "2021 Pre-Election Report", "10/01/2021", "10/16/2021", "10/17/2021", "10/26/2021", "N"},
    {2022, 13, "2021 4th Q Rpt (CANDIDATES)", "01/01/2019", "12/31/2021", "01/01/2022", "01/16/2022", "N"},
    {2024, 1, "2023 1st Quarter Report", "01/01/2023", "03/31/2023", "04/01/2023", "04/17/2023", "N"},
    {2024, 2, "2023 2nd Quarter Report", "04/01/2023", "06/30/2023", "07/01/2023", "07/17/2023", "N"},
    {2024, 3, "2023 3rd Quarter Report", "07/01/2023", "09/30/2023", "10/01/2023", "10/16/2023", "N"},
    {2024, 4, "2023 4th Quarter Report (PACs)", "10/01/2023", "12/31/2023", "01/01/2024", "01/17/2024", "N"},
    {2024, 5, "2023 4th Quarter Cumul (Cand)", "01/01/2021", "12/31/2023", "01/01/2024", "01/17/2024", "N"},
    {2024, 6, "2024 1st Quarter Report", "01/01/2024", "03/31/2024", "04/01/2024", "04/16/2024", "N"},
    {2024, 7, "2024 2nd Quarter Report", "04/01/2024", "06/30/2024", "07/01/2024", "07/16/2024", "N"},
    {2024, 8, "2024 Pre-Primary Report", "07/01/2024", "07/13/2024", "07/14/2024", "07/21/2024", "N"},
    {2024, 9, "2024 3rd Quarter Report", "07/14/2024", "09/30/2024", "10/01/2024", "10/16/2024", "N"},
    {2024, 10, "2024 Pre-General Report", "10/01/2024", "10/19/2024", "10/20/2024", "10/27/2024", "N"},
    {2024, 11, "2024 4th Quarter Report", "10/20/2024", "12/31/2024", "01/01/2025", "01/16/2025", "N"},
    {2026, 1, "2025 1st Quarter Report", "01/01/2025", "03/31/2025", "04/01/2025", "04/21/2025", "N"},
    {2026, 2, "2025 2nd Quarter Report", "04/01/2025", "06/30/2025", "07/01/2025", "07/21/2025", "N"},
    {2026, 99, "**Activity starting 7/1/2025", "07/01/2025", "12/31/2025", "01/01/2026", "01/20/2026", "N"},
};

// One row of LIMITS, in the column order limitsOf writes: amounts are whole numbers, and revised
// is a month/day/year date placed between quotes as it is.
struct LimitRow {
    int cycle;
    int type;
    const char* description;
    const char* revised;
    int local;
    int statewide;
    const char* statutes;
    int leg;
    int ccecLeg;
    int ccecStatewide;
};

// Shared descriptions and statute texts for types 1 and 2, so every cycle of kLimits inserts
// identical text for those types.
const char* const kIndividual = "Individual contribution to a candidate";
const char* const kPartnership = "Partnership contribution to a candidate";
const char* const kStatIndividual = "A.R.S. 16-905(A)(1)&(A)(2)&(B)(1)";
const char* const kStatPartnership = "A.R.S. 16-905(A)(3)&(A)(4)&(B)(2)";

// Holds at most one row per cycle and type. Only the 2018 cycle has types 3 and 5; a cycle with no
// rows here gets only the DELETE from limitsOf.
const LimitRow kLimits[] = {
    {2018, 1, kIndividual, "01/01/2017", 6350, 5100, kStatIndividual, 5000, 0, 0},
    {2018, 2, kPartnership, "01/01/2017", 6350, 5100, kStatPartnership, 5000, 0, 0},
    {2018, 3, "Candidate Committee", "01/01/2017", 12500, 10000, "A.R.S. 16-905(G)&(A)(5)&(B)(3)", 10000, 0, 0},
    {2018, 5, "Nominee's total from political party and all political organizations combined",
     "01/01/2017", 10000, 80000, "A.R.S. 16-905(D)", 8000, 0, 0},
    {2020, 1, kIndividual, "01/01/2020", 6450, 5100, kStatIndividual, 5000, 0, 0},
    {2020, 2, kPartnership, "01/01/2020", 6450, 5100, kStatPartnership, 5000, 0, 0},
    {2022, 1, kIndividual, "01/01/2020", 6550, 5300, kStatIndividual, 5300, 0, 0},
    {2022, 2, kPartnership, "01/01/2020", 6550, 5300, kStatPartnership, 5300, 0, 0},
    {2024, 1, kIndividual, "01/01/2022", 6650, 5400, kStatIndividual, 5400, 0, 0},
    {2024, 2, kPartnership, "01/01/2022", 6650, 5400, kStatPartnership, 5400, 0, 0},
    {2026, 1, kIndividual, "01/01/2025", 6750, 5500, kStatIndividual, 5500, 0, 0},
    {2026, 2, kPartnership, "01/01/2025", 6750, 5500, kStatPartnership, 5500, 0, 0},
};

// Converts the tables' narrow strings. It is used on every text field, whether that field is then
// quoted with SqlQuote or placed between quotes as it is.
QString str(const char* s) { return QString::fromUtf8(s); }

// A linear search of kFinalPeriods by cycle and period number. A pair not in the table stops the
// program through qFatal, and since buildSteps runs inside the static initialiser of
// Revisions::steps(), a bad pair fails on the first call, before any step runs.
const PeriodRow& finalRow(int cycle, int period) {
    for (const PeriodRow& r : kFinalPeriods)
        if (r.cycle == cycle && r.period == period) return r;
    qFatal("no final period row %d/%d", cycle, period);
}

// Uses positional VALUES, so the arguments follow the column order of PERIODS: cycle, period,
// name, begin, end, first filing day, last filing day, special flag.
QString periodInsert(int cycle, int period, const QString& name, const QString& begin, const QString& end,
                     const QString& beginFiling, const QString& endFiling, const QString& special) {
    // Only the name passes through SqlQuote, which must supply its own quotes since %3 has none.
    // The dates and the flag are put between quotes as they are, so they must hold no quote.
    return QStringLiteral("INSERT INTO PERIODS VALUES (%1, %2, %3, '%4', '%5', '%6', '%7', '%8')")
        .arg(cycle)
        .arg(period)
        .arg(SqlQuote(name), begin, end, beginFiling, endFiling, special);
}

// The final row c/p.
QString finalPeriod(int cycle, int period) {
    const PeriodRow& r = finalRow(cycle, period);
    return periodInsert(r.cycle, r.period, str(r.name), str(r.begin), str(r.end), str(r.beginFiling),
                        str(r.endFiling), str(r.special));
}

// The final row c/p inserted as cycle/period `asCycle`/`asPeriod`.
QString finalPeriodAs(int cycle, int period, int asCycle, int asPeriod) {
    // Only the key changes; name, dates and flag are the table row's. For example,
    // finalPeriodAs(2020, 1, 2019, 1) writes cycle 2020's first row under cycle 2019, period 1.
    const PeriodRow& r = finalRow(cycle, period);
    return periodInsert(asCycle, asPeriod, str(r.name), str(r.begin), str(r.end), str(r.beginFiling),
                        str(r.endFiling), str(r.special));
}

// The final row with another last filing day.
QString finalPeriodEndFiling(int cycle, int period, const char* endFiling) {
    // Each use here is followed by a later step that sets the table's last filing day by UPDATE:
    // step 33 after step 32, and step 43 after step 41.
    const PeriodRow& r = finalRow(cycle, period);
    return periodInsert(r.cycle, r.period, str(r.name), str(r.begin), str(r.end), str(r.beginFiling),
                        str(endFiling), str(r.special));
}

// Builds a period from literal values, for rows that differ from kFinalPeriods or are absent from
// it.
QString period(int cycle, int p, const char* name, const char* begin, const char* end,
               const char* beginFiling, const char* endFiling, const char* special) {
    return periodInsert(cycle, p, str(name), str(begin), str(end), str(beginFiling), str(endFiling), str(special));
}

QStringList limitsOf(int cycle) {
    // The DELETE comes first, so running the list again does not duplicate rows. A cycle left out
    // of kLimits ends with no limits; limitsOf(2020) is one DELETE and two INSERTs.
    QStringList out{QStringLiteral("DELETE FROM LIMITS WHERE CYCLE IN (%1)").arg(cycle)};
    for (const LimitRow& l : kLimits) {
        if (l.cycle != cycle) continue;
        const auto n = [](int v) { return QString::number(v); };
        // The tenth value, ccecStatewide, is appended after the nine placeholders are filled,
        // together with the closing parenthesis. Description and statutes go through SqlQuote,
        // while revised is put between quotes as it is.
        out << QStringLiteral("INSERT INTO LIMITS VALUES (%1, %2, %3, '%4', %5, %6, %7, %8, %9, ")
                       .arg(n(l.cycle), n(l.type), SqlQuote(str(l.description)), str(l.revised), n(l.local),
                            n(l.statewide), SqlQuote(str(l.statutes)), n(l.leg), n(l.ccecLeg)) +
                   n(l.ccecStatewide) + QLatin1Char(')');
    }
    return out;
}

// Sets the stored revision to n. add appends it last when a step asks for it, and step 51 places
// it by hand before its limits.
QString revision(int n) { return QStringLiteral("UPDATE GLOBALCONTROL SET DATABASEREVISION = %1").arg(n); }

QList<Revisions::Step> buildSteps() {
    QList<Revisions::Step> s;
    // add wraps all of a step's statements into one list and appends the DATABASEREVISION update
    // at its end only when writesRevision is true. Steps that need several lists use s.append
    // directly.
    auto add = [&s](int n, QStringList statements, bool writesRevision) {
        if (writesRevision) statements << revision(n);
        s.append({n, {statements}});
    };

    // Adds three accounts; with writesRevision false, the step's own statements leave
    // DATABASEREVISION as it is.
    add(23,
        {QStringLiteral("INSERT INTO ACCOUNTS VALUES(810, 'Contributions to Candidate Committee', 5)"),
         QStringLiteral("INSERT INTO ACCOUNTS VALUES(811, 'Contributions to PAC', 5)"),
         QStringLiteral("INSERT INTO ACCOUNTS VALUES(812, 'Contributions to Party', 5)")},
        false);
    // The two lists run in this order: the first moves row 1 of cycle 2018 to period 2, freeing
    // key (2018, 1) before the second renumbers a cycle 2016 row into it. Swapped, the first
    // UPDATE would match both rows and move both to period 2.
    s.append({24,
              {{QStringLiteral("UPDATE PERIODS SET PERIODID=2, ENDFILINGDATE = '04/16/2017' WHERE CYCLE=2018 and PERIODID=1")},
               {QStringLiteral("UPDATE PERIODS SET CYCLE=2018, PERIODID=1, ENDDATE = '12/31/2017', ENDFILINGDATE = "
                               "'01/16/2017' WHERE CYCLE=2016 and PERIODID=9")}}});
    // Sets the end day of the row that step 24 moved into (2018, 1).
    add(25, {QStringLiteral("UPDATE PERIODS SET ENDDATE = '12/31/2016' WHERE CYCLE=2018 and PERIODID=1")}, false);
    add(26, limitsOf(2018), true);
    // Clears all of cycle 2018 and inserts rows 1 to 4 as the table has them, then a period 5
    // whose name differs from the table's; step 31 deletes that period 5 and writes the table's
    // row.
    add(27,
        {QStringLiteral("DELETE FROM PERIODS WHERE CYCLE IN (2018)"), finalPeriod(2018, 1), finalPeriod(2018, 2),
         finalPeriod(2018, 3), finalPeriod(2018, 4),
         period(2018, 5, "2017 4th Quarter Report", "10/01/2017", "12/31/2017", "01/01/2018", "01/16/2018", "N")},
        true);
    // Inserts a period 6 whose end day differs from the table's; step 29 deletes it and writes the
    // table's row.
    add(28, {period(2018, 6, "2017 Pre-Election Report", "10/01/2017", "10/11/2017", "10/22/2017", "10/29/2017", "Y")},
        true);
    add(29, {QStringLiteral("DELETE FROM PERIODS WHERE CYCLE = 2018 AND PERIODID = 6"), finalPeriod(2018, 6)}, true);
    // Replaces period 5 with the table's row and adds the table's period 7, whose days span those
    // of periods 2 to 5.
    add(31,
        {QStringLiteral("DELETE FROM PERIODS WHERE CYCLE = 2018 AND PERIODID = 5"), finalPeriod(2018, 5),
         finalPeriod(2018, 7)},
        true);
    // Periods 11 and 13 go in as the table has them. Periods 8, 9, 10 and 12 get a different last
    // filing day, which step 33 replaces with the table's value.
    add(32,
        {finalPeriodEndFiling(2018, 8, "04/16/2018"), finalPeriodEndFiling(2018, 9, "07/16/2018"),
         finalPeriodEndFiling(2018, 10, "08/19/2018"), finalPeriod(2018, 11),
         finalPeriodEndFiling(2018, 12, "10/28/2018"), finalPeriod(2018, 13)},
        true);
    // Uses UPDATEs rather than deleting and reinserting, and writes no revision.
    add(33,
        {QStringLiteral("UPDATE PERIODS SET ENDFILINGDATE = '04/17/2018' WHERE CYCLE=2018 AND PERIODID=8"),
         QStringLiteral("UPDATE PERIODS SET ENDFILINGDATE = '07/17/2018' WHERE CYCLE=2018 AND PERIODID=9"),
         QStringLiteral("UPDATE PERIODS SET ENDFILINGDATE = '08/21/2018' WHERE CYCLE=2018 AND PERIODID=10"),
         QStringLiteral("UPDATE PERIODS SET ENDFILINGDATE = '10/30/2018' WHERE CYCLE=2018 AND PERIODID=12")},
        false);
    {
        // p4 and p11 refer into kFinalPeriods, which lives as long as the program.
        const PeriodRow& p4 = finalRow(2020, 4);
        // Writes cycle 2019 periods 1 to 4 with dates copied from the table's cycle 2020 rows 1 to
        // 4 and with the names given here, plus a fifth period with literal dates spanning three
        // years.
        add(34,
            {period(2019, 1, "2019 1st Quarter Report", finalRow(2020, 1).begin, finalRow(2020, 1).end,
                    finalRow(2020, 1).beginFiling, finalRow(2020, 1).endFiling, "N"),
             period(2019, 2, "2019 2nd Quarter Report", finalRow(2020, 2).begin, finalRow(2020, 2).end,
                    finalRow(2020, 2).beginFiling, finalRow(2020, 2).endFiling, "N"),
             period(2019, 3, "2019 3rd Quarter Report", finalRow(2020, 3).begin, finalRow(2020, 3).end,
                    finalRow(2020, 3).beginFiling, finalRow(2020, 3).endFiling, "N"),
             period(2019, 4, "2019 4th Q Rpt (PACs)", p4.begin, p4.end, p4.beginFiling, p4.endFiling, "N"),
             period(2019, 5, "2019 4th Q Rpt (CANDIDATES)", "01/01/2017", "12/31/2019", "01/01/2020", "01/16/2020", "N")},
            false);
        const PeriodRow& p11 = finalRow(2020, 11);
        // Period 6 of cycle 2019 copies the dates of the table's (2020, 11) but takes special flag
        // Y, where the table row has N.
        add(35, {period(2019, 6, "2019 Pre-General Report", p11.begin, p11.end, p11.beginFiling, p11.endFiling, "Y")},
            false);
    }
    {
        QStringList st = limitsOf(2020);
        // Refreshes the 2020 limits, then clears cycles 2019 and 2020 before rewriting them from
        // the table.
        st << QStringLiteral("DELETE FROM PERIODS WHERE CYCLE in (2019,2020)");
        // The table's 2020 rows 1 to 4 go under cycle 2019 with the same numbers.
        for (int p = 1; p <= 4; ++p) st << finalPeriodAs(2020, p, 2019, p);
        // The table's 2020 rows 5 to 10 go under cycle 2020 as periods 1 to 6; p + 4 maps period 1
        // to row 5 and period 6 to row 10.
        for (int p = 1; p <= 6; ++p) st << finalPeriodAs(2020, p + 4, 2020, p);
        add(36, st, true);
    }
    {
        // Clears both cycles again and writes 2020 rows 1 to 10 under their own keys, so no cycle
        // 2019 rows remain; step 38 adds row 11.
        QStringList st{QStringLiteral("DELETE FROM PERIODS WHERE CYCLE in (2019,2020)")};
        for (int p = 1; p <= 10; ++p) st << finalPeriod(2020, p);
        add(37, st, true);
    }
    add(38, {finalPeriod(2020, 11)}, true);
    // Writes the table's 2022 rows 1 to 3 under cycle 2021 with the same numbers; step 41 deletes
    // cycles 2021 and 2022 again.
    add(39, {finalPeriodAs(2022, 1, 2021, 1), finalPeriodAs(2022, 2, 2021, 2), finalPeriodAs(2022, 3, 2021, 3)}, true);
    add(40, limitsOf(2022), true);
    {
        // No period 7 is written, and the table has none either. Period 4 gets a name and last
        // filing day that differ from the table's; step 43 sets both by UPDATE.
        QStringList st{QStringLiteral("DELETE FROM PERIODS WHERE CYCLE in (2021,2022)"),
                       finalPeriod(2022, 1),
                       finalPeriod(2022, 2),
                       finalPeriod(2022, 3),
                       period(2022, 4, "2021 4th Quarter Report", "10/01/2021", "12/31/2021", "01/01/2022", "01/18/2022", "N"),
                       finalPeriod(2022, 5),
                       finalPeriod(2022, 6),
                       finalPeriod(2022, 8),
                       finalPeriodEndFiling(2022, 9, "10/18/2022"),
                       finalPeriodEndFiling(2022, 10, "11/01/2022"),
                       finalPeriod(2022, 11)};
        // limitsOf(2022) runs again after step 40; its leading DELETE keeps the rerun from
        // doubling the rows.
        st << limitsOf(2022);
        add(41, st, true);
    }
    // Adds the table's period 12 of 2022, numbered after period 11 although its days come earlier.
    add(42, {finalPeriod(2022, 12)}, true);
    // Sets the table's names and last filing days on periods 4, 9 and 10 by UPDATE, then inserts
    // the table's row 13.
    add(43,
        {QStringLiteral("UPDATE PERIODS SET PERIODNAME = '2021 4th Q Rpt (PACs)', ENDFILINGDATE = '01/16/2022' WHERE CYCLE = 2022 and PERIODID = 4"),
         QStringLiteral("UPDATE PERIODS SET PERIODNAME = '2022 3rd Quarter Report', ENDFILINGDATE = '10/16/2022' WHERE CYCLE = 2022 and PERIODID = 9"),
         QStringLiteral("UPDATE PERIODS SET PERIODNAME = '2022 Pre-General Report', ENDFILINGDATE = '10/30/2022' WHERE CYCLE = 2022 and PERIODID = 10"),
         finalPeriod(2022, 13)},
        true);
    {
        // First and last filing days for periods 1 to 4, indexed by p - 1, replacing the table's
        // values in step 44; names, days and flag come from the table.
        const char* filing[4][2] = {{"04/01/2021", "04/17/2021"},
                                    {"07/01/2021", "07/17/2021"},
                                    {"10/01/2021", "10/16/2021"},
                                    {"01/01/2022", "01/16/2022"}};
        QStringList st{QStringLiteral("DELETE FROM PERIODS WHERE CYCLE in (2024)")};
        for (int p = 1; p <= 4; ++p) {
            const PeriodRow& r = finalRow(2024, p);
            st << period(2024, p, r.name, r.begin, r.end, filing[p - 1][0], filing[p - 1][1], r.special);
        }
        add(44, st, true);
    }
    {
        // Clears cycle 2024 again and writes rows 1 to 7, 10 and 11 from the table. Rows 8 and 9
        // get literal end and begin days that step 49 sets to the table's values.
        QStringList st{QStringLiteral("DELETE FROM PERIODS WHERE CYCLE in (2024)")};
        for (int p = 1; p <= 7; ++p) st << finalPeriod(2024, p);
        st << period(2024, 8, "2024 Pre-Primary Report", "07/01/2024", "07/20/2024", "07/21/2024", "07/28/2024", "N")
           << period(2024, 9, "2024 3rd Quarter Report", "07/21/2024", "09/30/2024", "10/01/2024", "10/16/2024", "N")
           << finalPeriod(2024, 10) << finalPeriod(2024, 11);
        add(47, st, true);
    }
    add(48, limitsOf(2024), true);
    // After this UPDATE, periods 8 and 9 of 2024 match the table's rows in every field.
    add(49,
        {QStringLiteral("UPDATE PERIODS SET ENDDATE = '07/13/2024', BEGINFILINGDATE = '07/14/2024', ENDFILINGDATE = '07/21/2024' WHERE CYCLE=2024 and PERIODID=8"),
         QStringLiteral("UPDATE PERIODS SET BEGINDATE = '07/14/2024' WHERE CYCLE=2024 and PERIODID=9")},
        true);
    {
        // revision(51) sits inside the list, before the limits, so add is told not to append
        // another one. Periods 3 and 4 are written with literal values absent from the table.
        QStringList st{finalPeriod(2026, 1), finalPeriod(2026, 2),
                       period(2026, 3, "2025 3rd Quarter Report", "07/01/2025", "09/30/2025", "10/01/2025", "10/20/2025", "N"),
                       period(2026, 4, "2025 4th Quarter Report", "10/01/2025", "12/31/2025", "01/01/2026", "01/20/2026", "N"),
                       revision(51)};
        st << limitsOf(2026);
        add(51, st, false);
    }
    // Removes period 4 and renames period 3 with a leading "**", which the store's
    // PeriodRow::hiddenFromReports reads as kept out of the report selection.
    add(52,
        {QStringLiteral("DELETE FROM PERIODS WHERE CYCLE = 2026 AND PERIODID = 4"),
         QStringLiteral("UPDATE PERIODS SET PERIODNAME = '**Activity starting 7/1/2025' WHERE CYCLE = 2026 AND PERIODID = 3")},
        false);
    // Deletes periods 3 and 4 and inserts a new period 3 with a "**" name. Step 55 then deletes
    // both again and inserts the table's period 99, so after steps 52 to 55 only period 99 of
    // those remains.
    add(54,
        {QStringLiteral("DELETE FROM PERIODS WHERE CYCLE = 2026 AND PERIODID = 3"),
         QStringLiteral("DELETE FROM PERIODS WHERE CYCLE = 2026 AND PERIODID = 4"),
         period(2026, 3, "**Activity after 7/1/2025", "07/01/2025", "12/31/2025", "01/01/2026", "01/20/2026", "N")},
        false);
    add(55,
        {QStringLiteral("DELETE FROM PERIODS WHERE CYCLE = 2026 AND PERIODID = 3"),
         QStringLiteral("DELETE FROM PERIODS WHERE CYCLE = 2026 AND PERIODID = 4"), finalPeriod(2026, 99)},
        false);
    // The accounts list shows balances for account types flagged 'Y'. Types 1 and 5 count money
    // in less money out, every other type the reverse: loans made (320) are a bank-like asset,
    // bills (400) are owed until paid, and 700 collects the operating expenses, so an outstanding
    // loan, an unpaid bill and the expenses all show as positive balances.
    add(56,
        {QStringLiteral("UPDATE ACCTTYPE SET BALANCESHEET = 'Y' WHERE BALANCESHEET = 'T'"),
         QStringLiteral("UPDATE ACCTTYPE SET BALANCESHEET = 'N' WHERE BALANCESHEET = 'F'"),
         QStringLiteral("UPDATE ACCOUNTS SET ACCOUNTTYPEID = 1 WHERE ACCOUNTID = 320"),
         QStringLiteral("UPDATE ACCOUNTS SET ACCOUNTTYPEID = 6 WHERE ACCOUNTID = 400"),
         QStringLiteral("UPDATE ACCOUNTS SET ACCOUNTTYPEID = 5 WHERE ACCOUNTID = 700")},
        true);
    // Names typed in before new names got a contributor class: the committee-wide limit check
    // lists only names that have one.
    add(57,
        {QStringLiteral("update namelist set user4 = 'PAC' where nametypeid = 2 and user4 is null"),
         QStringLiteral("update namelist set user4 = 'IND' where nametypeid = 1 and user4 is null")},
        false);
    // Filer IDs carried blank-padded from the fixed-width committee key by a filer-ID change.
    add(58,
        {QStringLiteral("update namelist set filerid = trim(trailing from filerid) "
                        "where char_length(filerid) <> char_length(trim(trailing from filerid))"),
         QStringLiteral("update transact set filerid = trim(trailing from filerid) "
                        "where char_length(filerid) <> char_length(trim(trailing from filerid))")},
        false);
    // What was filed: one row per filing the filing service accepted, with the summary's every
    // line as filed, so that the next report can be held against it. A committee's filings go
    // with the committee. Created only where it is missing, so that the step can run again on a
    // database whose revision was set back.
    const auto unlessExists = [](const char* catalogue, const char* column, const char* name, const QString& ddl) {
        // The DDL goes between single quotes inside EXECUTE STATEMENT without escaping, so it must
        // hold no single quote. The name is compared with the catalogue entry as written.
        return QStringLiteral("EXECUTE BLOCK AS BEGIN IF (NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = '%3')) THEN "
                              "EXECUTE STATEMENT '%4'; END")
            .arg(QLatin1String(catalogue), QLatin1String(column), QLatin1String(name), ddl);
    };
    // Uses two lists, so the index on FILINGS is created in a later list than the table it needs.
    s.append({59,
              {{unlessExists("RDB$RELATIONS", "RDB$RELATION_NAME", "FILINGS",
                             QStringLiteral(
                                 "CREATE TABLE FILINGS (FILERID VARCHAR(20) NOT NULL, FILINGID INTEGER NOT NULL, "
                                 "FILEDAT TIMESTAMP NOT NULL, CYCLE INTEGER NOT NULL, PERIODID INTEGER NOT NULL, "
                                 "CUSTOM VARCHAR(1) NOT NULL, CYCLESTART TIMESTAMP, BEGINDATE TIMESTAMP NOT NULL, "
                                 "ENDDATE TIMESTAMP NOT NULL, REPORTNAME VARCHAR(90) NOT NULL, RECEIPT VARCHAR(100), "
                                 "SUMMARYDATA1A DOUBLE PRECISION, SUMMARYDATA1B DOUBLE PRECISION, "
                                 "SUMMARYDATA2A DOUBLE PRECISION, SUMMARYDATA2B DOUBLE PRECISION, "
                                 "SUMMARYDATA3A DOUBLE PRECISION, SUMMARYDATA3B DOUBLE PRECISION, "
                                 "SUMMARYDATA4A DOUBLE PRECISION, SUMMARYDATA4B DOUBLE PRECISION, "
                                 "SUMMARYDATA5A DOUBLE PRECISION, SUMMARYDATA5B DOUBLE PRECISION, "
                                 "SUMMARYDATA6A DOUBLE PRECISION, SUMMARYDATA6B DOUBLE PRECISION, "
                                 "SUMMARYDATA7A DOUBLE PRECISION, SUMMARYDATA7B DOUBLE PRECISION, "
                                 "SUMMARYP2_R1A DOUBLE PRECISION, SUMMARYP2_R1B DOUBLE PRECISION, "
                                 "SUMMARYP2_R2A DOUBLE PRECISION, SUMMARYP2_R2B DOUBLE PRECISION, "
                                 "SUMMARYP2_R3A DOUBLE PRECISION, SUMMARYP2_R3B DOUBLE PRECISION, "
                                 "SUMMARYP2_R4A DOUBLE PRECISION, SUMMARYP2_R4B DOUBLE PRECISION, "
                                 "SUMMARYP2_R5A DOUBLE PRECISION, SUMMARYP2_R5B DOUBLE PRECISION, "
                                 "SUMMARYP2_R6A DOUBLE PRECISION, SUMMARYP2_R6B DOUBLE PRECISION, "
                                 "SUMMARYP2_R7A DOUBLE PRECISION, SUMMARYP2_R7B DOUBLE PRECISION, "
                                 "SUMMARYP2_R8A DOUBLE PRECISION, SUMMARYP2_R8B DOUBLE PRECISION, "
                                 "SUMMARYP2_R9A DOUBLE PRECISION, SUMMARYP2_R9B DOUBLE PRECISION, "
                                 "SUMMARYP2_R10A DOUBLE PRECISION, SUMMARYP2_R10B DOUBLE PRECISION, "
                                 "SUMMARYP2_R11A DOUBLE PRECISION, SUMMARYP2_R11B DOUBLE PRECISION, "
                                 "SUMMARYP2_D1A DOUBLE PRECISION, SUMMARYP2_D1B DOUBLE PRECISION, "
                                 "SUMMARYP2_D2A DOUBLE PRECISION, SUMMARYP2_D2B DOUBLE PRECISION, "
                                 "SUMMARYP2_D3A DOUBLE PRECISION, SUMMARYP2_D3B DOUBLE PRECISION, "
                                 "SUMMARYP2_D4A DOUBLE PRECISION, SUMMARYP2_D4B DOUBLE PRECISION, "
                                 "SUMMARYP2_D5A DOUBLE PRECISION, SUMMARYP2_D5B DOUBLE PRECISION, "
                                 "SUMMARYP2_D6A DOUBLE PRECISION, SUMMARYP2_D6B DOUBLE PRECISION, "
                                 "SUMMARYP2_D7A DOUBLE PRECISION, SUMMARYP2_D7B DOUBLE PRECISION, "
                                 "SUMMARYP2_D8A DOUBLE PRECISION, SUMMARYP2_D8B DOUBLE PRECISION, "
                                 "SUMMARYP2_D9A DOUBLE PRECISION, SUMMARYP2_D9B DOUBLE PRECISION, "
                                 "SUMMARYP2_D10A DOUBLE PRECISION, SUMMARYP2_D10B DOUBLE PRECISION, "
                                 "SUMMARYP2_D11A DOUBLE PRECISION, SUMMARYP2_D11B DOUBLE PRECISION, "
                                 "SUMMARYP2_D12A DOUBLE PRECISION, SUMMARYP2_D12B DOUBLE PRECISION, "
                                 "SUMMARYP2_D13A DOUBLE PRECISION, SUMMARYP2_D13B DOUBLE PRECISION, "
                                 "SUMMARYP2_D14A DOUBLE PRECISION, SUMMARYP2_D14B DOUBLE PRECISION, "
                                 "CONSTRAINT PK_FILINGS PRIMARY KEY (FILERID, FILINGID), "
                                 "CONSTRAINT FK_FILINGS_ORGS FOREIGN KEY (FILERID) REFERENCES ORGS (FILERID) "
                                 "ON UPDATE CASCADE ON DELETE CASCADE)"))},
               {unlessExists("RDB$INDICES", "RDB$INDEX_NAME", "IX_FILINGS_END",
                             QStringLiteral("CREATE INDEX IX_FILINGS_END ON FILINGS (FILERID, ENDDATE)"))}}});
    // The change log of committees, names and transactions, kept by triggers.
    {
        // The change-log statement lists come from ChangeLog, and the revision update is added as
        // a list of its own after them.
        QList<QStringList> t = ChangeLog::revisionTransactions();
        t << QStringList{revision(60)};
        s.append({60, t});
    }
    // The sums by account pair and date (reports, limits, balances) find their rows through one
    // index each, and every index gets statistics that count the rows it has: a database filled
    // by a restore before this step kept the statistics of its empty tables. The indexes are made
    // only when missing, so that a database whose revision was set back takes the step again.
    s.append({61,
              {{QStringLiteral("EXECUTE BLOCK AS BEGIN\n"
                               "  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                               "'IX_TRANSACT_PAIR_DATE')) THEN\n"
                               "    EXECUTE STATEMENT 'CREATE INDEX IX_TRANSACT_PAIR_DATE ON TRANSACT "
                               "(FILERID, DEBITACCOUNTID, CREDITACCOUNTID, TRANSDATE)';\n"
                               "  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                               "'IX_TRANSACT_CREDIT_DATE')) THEN\n"
                               "    EXECUTE STATEMENT 'CREATE INDEX IX_TRANSACT_CREDIT_DATE ON TRANSACT "
                               "(FILERID, CREDITACCOUNTID, TRANSDATE)';\n"
                               "END")},
               {RecomputeIndexStatisticsSql()}}});
    // The pairs of names the duplicate finder is told are not the same. Deleting a name (a merge,
    // a clear, a restore) takes its pairs with it; a filer-ID change carries them along. Made only
    // when missing, so that a database whose revision was set back takes the step again.
    s.append({62,
              {{QStringLiteral(
                  "EXECUTE BLOCK AS BEGIN\n"
                  "  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DISTINCTNAMES')) THEN\n"
                  "    EXECUTE STATEMENT 'CREATE TABLE DISTINCTNAMES (\n"
                  "      FILERID VARCHAR(20) NOT NULL,\n"
                  "      NAMEID1 INTEGER NOT NULL,\n"
                  "      NAMEID2 INTEGER NOT NULL,\n"
                  "      MODIFIED_DATE TIMESTAMP NOT NULL,\n"
                  "      MODIFIED_USER VARCHAR(20) NOT NULL,\n"
                  "      CONSTRAINT PK_DISTINCTNAMES PRIMARY KEY (FILERID, NAMEID1, NAMEID2),\n"
                  "      CONSTRAINT FK_DISTINCTNAMES_1 FOREIGN KEY (FILERID, NAMEID1) REFERENCES NAMELIST (FILERID, NAMEID)\n"
                  "        ON DELETE CASCADE ON UPDATE CASCADE,\n"
                  "      CONSTRAINT FK_DISTINCTNAMES_2 FOREIGN KEY (FILERID, NAMEID2) REFERENCES NAMELIST (FILERID, NAMEID)\n"
                  "        ON DELETE CASCADE ON UPDATE CASCADE)';\n"
                  "END")}}});
    // Bank reconciliations of the cash account, and the rows each one marked cleared, so that the
    // last one can be undone and its ending balance opens the next.
    // Created only when missing, so that running the step again keeps what is kept there.
    const auto createTable = [](const char* name, const char* ddl) {
        // The same pattern as unlessExists, for tables only; the DDL must hold no single quote.
        return QStringLiteral("EXECUTE BLOCK AS BEGIN IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE "
                              "RDB$RELATION_NAME = '%1')) THEN EXECUTE STATEMENT '%2'; END")
            .arg(QString::fromLatin1(name), QString::fromLatin1(ddl));
    };
    // RECONCILEDITEMS references RECONCILIATIONS, so its list follows the one that creates that
    // table; the revision update is a third list.
    s.append({63,
              {{createTable("RECONCILIATIONS",
                            "CREATE TABLE RECONCILIATIONS ("
                            "FILERID VARCHAR(20) NOT NULL, RECONCILIATIONID INTEGER NOT NULL, "
                            "ACCOUNTID INTEGER NOT NULL, STATEMENTDATE TIMESTAMP NOT NULL, "
                            "OPENINGBALANCE DOUBLE PRECISION NOT NULL, ENDINGBALANCE DOUBLE PRECISION NOT NULL, "
                            "CLEAREDBALANCE DOUBLE PRECISION NOT NULL, ADJUSTMENTTRANSID INTEGER, "
                            "MODIFIED_DATE TIMESTAMP NOT NULL, MODIFIED_USER VARCHAR(20) NOT NULL, "
                            "CONSTRAINT PK_RECONCILIATIONS PRIMARY KEY (FILERID, RECONCILIATIONID), "
                            "CONSTRAINT FK_RECONCILIATIONS_ORGS FOREIGN KEY (FILERID) REFERENCES ORGS (FILERID) "
                            "ON UPDATE CASCADE ON DELETE CASCADE)")},
               {createTable("RECONCILEDITEMS",
                            "CREATE TABLE RECONCILEDITEMS ("
                            "FILERID VARCHAR(20) NOT NULL, RECONCILIATIONID INTEGER NOT NULL, "
                            "TRANSID INTEGER NOT NULL, "
                            "CONSTRAINT PK_RECONCILEDITEMS PRIMARY KEY (FILERID, RECONCILIATIONID, TRANSID), "
                            "CONSTRAINT FK_RECONCILEDITEMS_REC FOREIGN KEY (FILERID, RECONCILIATIONID) "
                            "REFERENCES RECONCILIATIONS (FILERID, RECONCILIATIONID) "
                            "ON UPDATE CASCADE ON DELETE CASCADE)")},
               {revision(63)}}});
    // The next free number of a name or a transaction is the committee's highest one plus one, and
    // the change Undo offers is the committee's last unit: an ascending key cannot give the highest
    // without reading every row of the committee, which made each posting, each batch of a names
    // import and each opening of the Edit menu slower as the books and their history grew. Made only when
    // missing, so that a database whose revision was set back takes the step again.
    s.append({64,
              {{QStringLiteral("EXECUTE BLOCK AS BEGIN\n"
                               "  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                               "'IX_NAMELIST_LAST_ID')) THEN\n"
                               "    EXECUTE STATEMENT 'CREATE DESCENDING INDEX IX_NAMELIST_LAST_ID ON NAMELIST "
                               "(FILERID, NAMEID)';\n"
                               "  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                               "'IX_TRANSACT_LAST_ID')) THEN\n"
                               "    EXECUTE STATEMENT 'CREATE DESCENDING INDEX IX_TRANSACT_LAST_ID ON TRANSACT "
                               "(FILERID, TRANSID)';\n"
                               "  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                               "'IX_CHANGELOG_LAST_UNIT')) THEN\n"
                               "    EXECUTE STATEMENT 'CREATE DESCENDING INDEX IX_CHANGELOG_LAST_UNIT ON CHANGELOG "
                               "(FILERID, UNITID)';\n"
                               "END")}}});
    // Steps are appended in ascending number, with no steps numbered 30, 45, 46, 50 or 53.
    return s;
}

// Produces a DELETE of every office code from 5000 up, then one INSERT per office, 85 in all, so
// the refresh can run again without duplicates.
QStringList buildOfficeRefresh() {
    QList<QPair<int, QString>> offices;
    // Codes 5000 to 5004 for districts 1 to 5.
    for (int i = 0; i < 5; ++i) offices.append({5000 + i, QStringLiteral("Board of Supervisors, District %1").arg(i + 1)});
    // Codes 5101 to 5110, then 5201 to 5210 on the next line, each numbered by its precinct.
    for (int i = 1; i <= 10; ++i) offices.append({5100 + i, QStringLiteral("Justice of the Peace, Precinct %1").arg(i)});
    for (int i = 1; i <= 10; ++i) offices.append({5200 + i, QStringLiteral("Constable, Justice Precinct %1").arg(i)});
    // Codes 5301 to 5305.
    for (int i = 1; i <= 5; ++i) {
        QString name = QStringLiteral("Board of Governors, Dare Community College District %1").arg(i);
        if (i == 5) name += QLatin1Char(' ');
        offices.append({5300 + i, name});
    }
    const char* schools[] = {"Tucson Unified School District 1",   "Marana School District 6",
                             "Flowing Wells School District 8",    "Amphitheater School District 10",
                             "Sunnyside School District 12",       "Tanque Verde School District 13",
                             "Ajo School District 15",             "Catalina Foothills School District 16",
                             "Vail School District 20",            "Sahuarita School District 30",
                             "San Fernando School District 35",    "Empire School District 37",
                             "Continental School District 39",     "Indian Oasis School District 40",
                             "Redington School District 44",       "Altar Valley School District 51"};
    // The 16 school districts take 5401 to 5416, and the next loop continues from id, giving 5417
    // to 5421.
    int id = 5401;
    for (const char* s : schools) offices.append({id++, QStringLiteral("Governing Board Member, ") + str(s)});
    for (int i = 1; i <= 5; ++i)
        offices.append({id++, QStringLiteral("Governing Board Member, Joint Technological Education District %1").arg(i)});
    const char* fire[] = {"Arivaca Fire District",       "Avra Valley Fire District",     "Corona De Tucson Fire District",
                          "Drexel Heights Fire District", "Golder Ranch Fire District",    "Green Valley Fire District",
                          "Hidden Valley Fire District",  "Mescal-J6 Fire District",       "Mountain Vista Fire District",
                          "Mount Lemmon Fire District",   "Northwest Fire District",       "Picture Rocks Fire District",
                          "Rincon Valley Fire District",  "Sabino Vista Fire District",    "Sonoita/Elgin Fire District",
                          "Tanque Verde Valley Fire District", "Three Points Fire District",
                          "Tucson Country Club Estates Fire District", "Why Fire District"};
    // The 19 fire districts take 5501 to 5519.
    id = 5501;
    for (const char* f : fire) offices.append({id++, QStringLiteral("Board Member, ") + str(f)});
    const char* water[] = {"Ajo/Lukeville Health District",
                           "Central Arizona Water Conservation District",
                           "Green Valley Domestic Water Improvement District",
                           "Marana Domestic Water Improvement District",
                           "Metropolitan Domestic Water Improvement District",
                           "Mt. Lemmon Domestic Water Improvement District",
                           "Why Domestic Water Improvement District"};
    // The seven districts take 5601 to 5607.
    id = 5601;
    for (const char* w : water) offices.append({id++, QStringLiteral("Board of Directors, ") + str(w)});
    const char* county[] = {"Sheriff",         "Justice of the Peace", "County Treasurer", "County Superintendent of Schools",
                            "County Recorder", "County Attorney",      "County Assessor",  "Clerk of the Superior Court"};
    // The eight county offices take 5701 to 5708.
    id = 5701;
    for (const char* c : county) offices.append({id++, str(c)});

    QStringList out{QStringLiteral("DELETE FROM OFFCODE WHERE OFFICEID >= 5000")};
    for (const auto& [officeId, name] : offices) {
        // Only the eight county offices, 5701 to 5708, get 4 here; every other office gets 2.
        const int term = (officeId >= 5701 && officeId <= 5708) ? 4 : 2;
        // The office name goes through SqlQuote; the other values are fixed literals shared by
        // every row.
        out << QStringLiteral("INSERT INTO OFFCODE VALUES (2010, %1, %2,  %3,0,0,0,11)")
                   .arg(QString::number(officeId), SqlQuote(name), QString::number(term));
    }
    return out;
}

}  // namespace

const QList<Revisions::Step>& Revisions::steps() {
    // Built on the first call and kept for the program's life; C++ runs the initialisation of a
    // function-local static once, even with concurrent callers.
    static const QList<Step> s = buildSteps();
    return s;
}

const QStringList& Revisions::officeRefreshStatements() {
    // Built once on the first call, like the steps.
    static const QStringList s = buildOfficeRefresh();
    return s;
}
