/*
 * Gives report tests a database with two committees and helpers that add names and transactions,
 * then build and prepare a TLedraReport over the fixture's dates. Other helpers find a prepared
 * schedule by name and list its transaction ids. Tests add their rows before calling report(),
 * because preparing the report reads the database.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <ostream>

#include "core/reports/ledra_report.h"
#include "store/currency.h"
#include "support/test_env.h"

// Lets gtest print a Currency in a failure message as its plain text.
inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.toPlainString().toStdString(); }

// Parses a literal amount. A text that Currency::parse rejects fails the running test, names that
// text, and returns a default Currency.
inline Currency money(const char* text) {
    Currency c;
    EXPECT_TRUE(Currency::parse(QString::fromLatin1(text), &c)) << text;
    return c;
}

// A PAC (type 2) whose report runs over 04/01/2024 - 06/30/2024 with the To Date amounts from
// 01/01/2023 unless a test says otherwise. Rows are written as the program stores them.
class ReportFixture : public ::testing::Test {
protected:
    static inline const QString kFiler = QStringLiteral("100-0001");
    static inline const QString kOther = QStringLiteral("200-0002");
    static inline const QDate kCycleStart{2023, 1, 1};
    static inline const QDate kBegin{2024, 4, 1};
    static inline const QDate kEnd{2024, 6, 30};

    void SetUp() override {
        env.addCommittee(kFiler, QStringLiteral("FRIENDS OF THE PARK"), 2);
        env.addCommittee(kOther, QStringLiteral("ANOTHER COMMITTEE"), 2);
        env.openTdm();
    }

    void name(int nameId, int type, const QString& text, const QString& filer = kFiler) {
        env.addName(filer, nameId, type, text);
    }
    void row(int transId, int from, int to, const char* amount, const QDate& date, int nameId = 1, int master = 0,
             const QString& memo = QString(), const QString& filer = kFiler) {
        env.addTransaction(filer, transId, nameId, from, to, QString::fromLatin1(amount), date, master, memo);
    }

    // Each call reads the committee again and prepares a new report, so rows added after an
    // earlier call are included. If the committee cannot be read, the expectation fails and an
    // empty ReportCommittee is used, so the test goes on.
    TLedraReport report(const QDate& cycleStart = kCycleStart, const QDate& begin = kBegin,
                        const QDate& end = kEnd, const QString& filer = kFiler) {
        std::optional<ReportCommittee> c = ReadReportCommittee(env.dm(), filer);
        EXPECT_TRUE(c.has_value());
        ReportContext ctx;
        ctx.cycleStart = cycleStart;
        ctx.periodBegin = begin;
        ctx.periodEnd = end;
        ctx.reportName = QStringLiteral("2024 2nd Quarter Report");
        ctx.reportingPeriod = QStringLiteral("April 1,2024 through June 30,2024");
        ctx.filingPeriod = QStringLiteral("July 1,2024 through July 16,2024");
        TLedraReport r(env.dm(), c.value_or(ReportCommittee{}), ctx);
        r.prepare();
        return r;
    }

    // Returns the first schedule whose entry name matches, or nullptr, which ids() accepts.
    static const PreparedSchedule* schedule(const TLedraReport& r, const QString& name) {
        for (const PreparedSchedule& s : r.schedules())
            if (s.entry.name == name) return &s;
        return nullptr;
    }
    // Lists the ids of the schedule rows first, then those of the F3 rows. A null schedule gives
    // an empty list.
    static QList<int> ids(const PreparedSchedule* s) {
        QList<int> out;
        if (!s) return out;
        for (const ScheduleRow& r : s->rows) out << r.transId;
        for (const F3Row& r : s->f3Rows) out << r.transId;
        return out;
    }

    TestEnv env;
};
