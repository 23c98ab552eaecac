/*
 * Tests ChangeSet, the record of which tables, committees, accounts and names a write touched, and
 * how units of work announce such sets through the data module's events. The first test asks a
 * combined set and a cleared set question by question. The second runs each scenario on a fresh
 * database with a Listener attached, which logs every announcement with what a second connection
 * reads at that moment and whether a unit was open, and then checks the stored result. The last
 * opens and drops listening connections in quick succession, then checks that one still hears a
 * change committed on another connection.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <algorithm>
#include <functional>

#include "store/change_set.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/periods.h"
#include "store/unit_of_work.h"
#include "support/test_env.h"

namespace {

// Must match the id written into the SQL of seenByOthers() and rename().
const QString kFiler = QStringLiteral("111-1111");
const QString kOther = QStringLiteral("222-2222");

// What another connection sees: the committee's name and whether the test's period is stored.
QString seenByOthers(TestEnv& env) {
    // Yields NAME/count, for example A/0 for the seeded committee with no period 77 and A/1 once
    // SavePeriod() has stored it.
    return env
        .value(QStringLiteral("SELECT TRIM(NAME) || '/' || CAST((SELECT COUNT(*) FROM PERIODS WHERE PERIODID = 77) "
                              "AS VARCHAR(4)) FROM ORGS WHERE FILERID = '111-1111'"))
        .toString();
}

// Records every announcement with what another connection sees at that moment (what was
// announced must be committed already) and whether a unit was still in progress.
struct Listener {
    Listener(TestEnv& env, Tdm& dm) {
        // The receiver is the connection's context object, so the lambda is disconnected when the
        // Listener is destroyed and never runs against a gone env or dm.
        QObject::connect(&dm.events(), &DataEvents::changed, &receiver, [&env, &dm, this](const ChangeSet& c) {
            heard << c;
            seen << seenByOthers(env);
            unitActive << UnitOfWork::active(dm.db());
        });
    }
    QObject receiver;
    QList<ChangeSet> heard;
    QStringList seen;
    QList<bool> unitActive;
};

void rename(Tdm& dm, const QString& name) {
    // Runs through the data module, so it becomes part of whatever unit is open and is kept or
    // rolled back with it, as the cases below show.
    dm.execSql(QStringLiteral("UPDATE ORGS SET NAME = '%1' WHERE FILERID = '111-1111'").arg(name));
}

}  // namespace

TEST(ChangeSet, TellsWhichCommitteeTablesAccountsAndNamesWereWritten) {
    // The padded filer id still matches kFiler in the cases below, and filerIds() returns just two
    // ids, so trailing spaces in an id are ignored.
    const ChangeSet rows = ChangeSet::transactions(kFiler + QStringLiteral("  "), {100, 210}) +
                           ChangeSet::names(kFiler, {7}) + ChangeSet::committee(kOther);
    // A clear marks every account and name of the committee, which is why account 999 counts as
    // touched.
    const ChangeSet cleared = ChangeSet::allTransactions(kFiler) + ChangeSet::allNames(kFiler);
    struct Case {
        const char* what;
        std::function<bool()> asked;
        bool expected;
    };
    const Case cases[] = {
        {"its account", [&] { return rows.touchesAccount(kFiler, 100); }, true},
        {"the other account", [&] { return rows.touchesAccount(kFiler, 210); }, true},
        {"an account it did not write", [&] { return rows.touchesAccount(kFiler, 320); }, false},
        {"the same account of another committee", [&] { return rows.touchesAccount(kOther, 100); }, false},
        {"transactions of the committee", [&] { return rows.touchesTransactionsOf(kFiler); }, true},
        {"transactions of the other committee", [&] { return rows.touchesTransactionsOf(kOther); }, false},
        {"its name", [&] { return rows.touchesName(kFiler, 7); }, true},
        {"another name", [&] { return rows.touchesName(kFiler, 8); }, false},
        {"any of names shown", [&] { return rows.touchesAnyName(kFiler, {3, 7}); }, true},
        {"none of names shown", [&] { return rows.touchesAnyName(kFiler, {3, 8}); }, false},
        {"names of the other committee", [&] { return rows.touchesNamesOf(kOther); }, false},
        {"the other committee's record", [&] { return rows.touchesCommittee(kOther); }, true},
        {"the committee's record", [&] { return rows.touchesCommittee(kFiler); }, false},
        {"the committees table", [&] { return rows.touches(ChangeSet::Committees); }, true},
        {"the periods table", [&] { return rows.touches(ChangeSet::Periods); }, false},
        {"the calendar", [&] { return rows.touchesCalendar(); }, false},
        {"every account after a clear", [&] { return cleared.touchesAccount(kFiler, 999); }, true},
        {"every name after a clear", [&] { return cleared.touchesName(kFiler, 999); }, true},
        {"the cleared committee only", [&] { return cleared.touchesAccount(kOther, 100); }, false},
        {"caps are the calendar", [&] { return ChangeSet::limits().touchesCalendar(); }, true},
        {"caps are not periods", [&] { return ChangeSet::limits().touches(ChangeSet::Periods); }, false},
        {"periods are the calendar", [&] { return ChangeSet::periods().touchesCalendar(); }, true},
        {"nothing is empty", [&] { return ChangeSet().isEmpty(); }, true},
        {"names without a number are not empty", [&] { return ChangeSet::names(kFiler, {}).isEmpty(); }, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.asked(), c.expected) << c.what;

    bool every = true;
    // every is set false when only listed accounts were written and true after a clear.
    EXPECT_EQ(rows.accounts(kFiler, &every), (QSet<int>{100, 210}));
    EXPECT_FALSE(every);
    cleared.accounts(kFiler, &every);
    EXPECT_TRUE(every);
    EXPECT_EQ(rows.nameIds(kFiler), QSet<int>{7});
    QList<QString> filers = rows.filerIds();
    std::sort(filers.begin(), filers.end());
    EXPECT_EQ(filers, (QList<QString>{kFiler, kOther}));
}

TEST(ChangeAnnouncements, OnlyTheOutermostCommitAnnouncesWhatEveryUnitInsideItNoted) {
    const ChangeSet names = ChangeSet::names(kFiler, {4});
    const ChangeSet rows = ChangeSet::transactions(kFiler, {100, 210});
    struct Case {
        const char* what;
        std::function<void(Tdm&, Listener&)> work;
        const char* stored;       // what another connection reads afterwards
        QList<ChangeSet> heard;   // the announcements, in order
        QStringList seen;         // what another connection read at each of them
    };
    const Case cases[] = {
        {"left without commit",
         [&](Tdm& dm, Listener&) {
             // Leaving scope without commit rolls back the rename, and the noted names are never
             // announced.
             UnitOfWork w(dm);
             rename(dm, QStringLiteral("B"));
             w.note(names);
         },
         "A/0", {}, {}},
        {"an inner unit failed: the outer one cannot commit",
         [&](Tdm& dm, Listener&) {
             UnitOfWork outer(dm);
             rename(dm, QStringLiteral("B"));
             outer.note(names);
             try {
                 UnitOfWork inner(dm);
                 inner.note(rows);
                 // This write throws DbError before inner.commit(), so the inner unit ends without
                 // commit; the outer unit is then refused its commit, and nothing is stored or
                 // announced.
                 dm.execSql(QStringLiteral("UPDATE NO_SUCH_TABLE SET X = 1"));
                 inner.commit();
             } catch (const DbError&) {
             }
             EXPECT_THROW(outer.commit(), DbError);
         },
         "A/0", {}, {}},
        {"nested units, each noting its part",
         [&](Tdm& dm, Listener& l) {
             UnitOfWork outer(dm);
             rename(dm, QStringLiteral("B"));
             outer.note(names);
             {
                 UnitOfWork inner(dm);
                 {
                     UnitOfWork innermost(dm);
                     // Inner commits only pass their sets upward; the outermost commit announces
                     // the union as one ChangeSet.
                     innermost.commit(ChangeSet::periods());
                 }
                 inner.commit(rows);
             }
             EXPECT_TRUE(l.heard.isEmpty()) << "announced while the work ran";
             outer.commit();
         },
         "B/0", {names + rows + ChangeSet::periods()}, {"B/0"}},
        {"committed with nothing noted",
         [&](Tdm& dm, Listener&) {
             UnitOfWork w(dm);
             rename(dm, QStringLiteral("B"));
             // The rename is stored, but an empty set produces no announcement.
             w.commit();
         },
         "B/0", {}, {}},
        {"restarted: each commit announces its part; the part left without commit is rolled back",
         [&](Tdm& dm, Listener& l) {
             UnitOfWork w(dm);
             rename(dm, QStringLiteral("B"));
             w.note(names);
             // restart() commits and announces what was noted so far and opens a new unit at once,
             // as the next two checks show.
             w.restart();
             EXPECT_EQ(l.heard.size(), 1);
             EXPECT_TRUE(UnitOfWork::active(dm.db()));
             rename(dm, QStringLiteral("C"));
             w.note(rows);
             w.restart();
             rename(dm, QStringLiteral("D"));
             // This last part is never committed, so the destructor rolls back D and the caps are
             // never announced; the stored name stays C.
             w.note(ChangeSet::limits());
         },
         "C/0", {names, rows}, {"B/0", "C/0"}},
        {"restarted inside another unit: the outer unit commits the whole",
         [&](Tdm& dm, Listener& l) {
             UnitOfWork outer(dm);
             {
                 UnitOfWork batch(dm);
                 rename(dm, QStringLiteral("B"));
                 batch.note(names);
                 // Inside another unit, restart() neither commits nor announces, and everything
                 // waits for outer.commit().
                 batch.restart();
                 batch.commit(rows);
             }
             EXPECT_TRUE(l.heard.isEmpty()) << "announced while the work ran";
             outer.commit();
         },
         "B/0", {names + rows}, {"B/0"}},
        {"a write outside any unit, given its own",
         [&](Tdm& dm, Listener&) {
             PeriodRow p;
             p.cycle = 2026;
             p.periodId = 77;
             p.name = QStringLiteral("TEST PERIOD");
             p.beginDate = QDate(2026, 1, 1);
             p.endDate = QDate(2026, 1, 31);
             p.specialReport = QStringLiteral("N");
             // With no unit open, SavePeriod() commits one of its own and announces periods with
             // the new row already visible to others.
             SavePeriod(dm, p);
         },
         "A/1", {ChangeSet::periods()}, {"A/1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh TestEnv for each case, so every scenario starts from committee A with no period
        // 77.
        TestEnv env;
        env.addCommittee(kFiler, QStringLiteral("A"));
        Tdm& dm = env.openTdm();
        Listener listener(env, dm);
        c.work(dm, listener);
        EXPECT_EQ(listener.heard, c.heard);
        // Whoever hears an announcement finds the data committed and may begin work of its own.
        EXPECT_EQ(listener.seen, c.seen);
        // No announcement may come while a unit is open, so whoever hears one can start a unit of
        // its own.
        EXPECT_FALSE(listener.unitActive.contains(true));
        EXPECT_EQ(seenByOthers(env), QString::fromLatin1(c.stored));
        EXPECT_FALSE(UnitOfWork::active(dm.db()));
    }
}

// Connections that close right after they start listening to other programs: the engine answers
// a new subscription from a thread of its own, and that answer must not arrive after the
// connection is gone (it crashed the engine's client library). The last one still hears another
// connection's change.
TEST(ChangeAnnouncements, AConnectionClosedRightAfterItStartsListeningEndsCleanly) {
    TestEnv env;
    env.addCommittee(kFiler, QStringLiteral("A"));
    Tdm& dm = env.openTdm();
    // Twenty brief connections, each starting to listen and destroyed at the end of its iteration,
    // so the engine's answer to a new subscription can meet a connection that has already closed.
    for (int i = 0; i < 20; ++i) {
        RecordingPrompter prompter;
        Tdm brief(prompter);
        ASSERT_TRUE(brief.open());
        brief.listenToOtherPrograms();
    }
    RecordingPrompter prompter;
    Tdm listening(prompter);
    ASSERT_TRUE(listening.open());
    listening.listenToOtherPrograms();
    QList<ChangeSet> heard;
    QObject receiver;
    QObject::connect(&listening.events(), &DataEvents::changed, &receiver, [&heard](const ChangeSet& c) { heard << c; });
    {
        UnitOfWork work(dm);
        rename(dm, QStringLiteral("B"));
        // Committed on dm, a connection apart from listening, so the announcement has to pass
        // between connections.
        work.commit(ChangeSet::committee(kFiler));
    }
    QElapsedTimer clock;
    clock.start();
    while (heard.isEmpty() && clock.elapsed() < 20000) QTest::qWait(20);
    ASSERT_FALSE(heard.isEmpty()) << "the other connection's change was not heard";
    EXPECT_TRUE(heard.constFirst().touchesCommittee(kFiler));
}
