/*
 * Tests how Tdm opens a database and brings it to the current revision. It covers creating a new
 * file, running only the steps above the stored revision, rolling back a failed step and retrying
 * it at the next start, and refreshing county offices without interfering with other rows. It also
 * covers what particular revisions add, along with filer-ID changes, stored procedures, the change
 * cutoff, nested units of work, the settings file and the engine's private folders. Tests usually
 * prepare the database through env.exec or the add helpers before calling env.openTdm, because
 * opening is what runs the upgrade. Results are then read through dm, or through env.value for
 * another connection's view.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <tuple>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/clock.h"
#include "store/opt_data.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/ini_file.h"
#include "store/revisions.h"
#include "store/sql_text.h"
#include "store/unit_of_work.h"
#include "store/version_info.h"
#include <QTemporaryDir>
#include <QFileInfo>
#include "store/database_file.h"
#include "support/test_env.h"

namespace {

// Runs sql on Tdm's own connection and returns one "a|b|c" line per row. A failed exec is reported
// by the EXPECT and gives an empty list.
QStringList rows(Tdm& dm, const QString& sql) {
    QSqlQuery q(dm.db());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    QStringList out;
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Date-times are written as MM/dd/yyyy so they match the date fields in kFinalPeriods
            // and kFinalLimits.
            if (v.typeId() == QMetaType::QDateTime) fields << v.toDateTime().toString(QStringLiteral("MM/dd/yyyy"));
            else fields << v.toString();
        }
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

// Reads the revision stored in the database now. dm.databaseRevision() can differ, because it
// holds the value read at open, before the steps ran.
int revisionOf(Tdm& dm) { return dm.queryValue(QStringLiteral("SELECT DATABASEREVISION FROM GLOBALCONTROL")).toInt(); }

// Brings a new database to `revision` by running the steps up to it, as an older program
// version would have left it.
void bringTo(TestEnv& env, int revision) {
    // Steps are scanned in list order and the loop stops at the first one numbered above revision,
    // so this relies on the steps being listed in rising order. Each SQL text runs through
    // env.exec, outside Tdm and its step transactions.
    for (const auto& step : Revisions::steps()) {
        if (step.number > revision) break;
        for (const auto& transaction : step.transactions)
            for (const QString& sql : transaction) env.exec(sql);
    }
    // Writes the revision directly, so the next open treats every step up to it as already done.
    env.exec(QStringLiteral("UPDATE GLOBALCONTROL SET DATABASEREVISION = %1").arg(revision));
}

// The periods of cycles 2018 to 2026 after the last revision, as "cycle|period|name|dates|flag".
const QStringList kFinalPeriods = {
    "2018|1|2016 4th Quarter Report|11/09/2016|12/31/2016|01/01/2017|01/16/2017|N",
    "2018|2|2017 1st Quarter Report|01/01/2017|03/31/2017|04/01/2017|04/16/2017|N",
    "2018|3|2017 2nd Quarter Report|04/01/2017|06/30/2017|07/01/2017|07/16/2017|N",
    "2018|4|2017 3rd Quarter Report|07/01/2017|09/30/2017|10/01/2017|10/16/2017|N",
    "2018|5|2017 4th Q Rpt (PACs)|10/01/2017|12/31/2017|01/01/2018|01/16/2018|N",
    "2018|6|2017 Pre-Election Report|10/01/2017|10/21/2017|10/22/2017|10/29/2017|Y",
    "2018|7|2017 4th Q Rpt (Candidates)|01/01/2017|12/31/2017|01/01/2018|01/16/2018|Y",
    "2018|8|2018 1st Quarter Report|01/01/2018|03/31/2018|04/01/2018|04/17/2018|N",
    "2018|9|2018 2nd Quarter Report|04/01/2018|06/30/2018|07/01/2018|07/17/2018|N",
    "2018|10|2018 Pre-Primary Report|07/01/2018|08/11/2018|08/12/2018|08/21/2018|N",
    "2018|11|2018 3rd Quarter Report|08/12/2018|09/30/2018|10/01/2018|10/16/2018|N",
    "2018|12|2018 Pre-General Report|10/01/2018|10/20/2018|10/21/2018|10/30/2018|N",
    "2018|13|2018 4th Quarter Report|10/21/2018|12/31/2018|01/01/2019|01/16/2019|N",
    "2020|1|2019 1st Quarter Report|01/01/2019|03/31/2019|04/01/2019|04/16/2019|N",
    "2020|2|2019 2nd Quarter Report|04/01/2019|06/30/2019|07/01/2019|07/16/2019|N",
    "2020|3|2019 3rd Quarter Report|07/01/2019|09/30/2019|10/01/2019|10/16/2019|N",
    "2020|4|2019 4th Quarter Report|10/01/2019|12/31/2019|01/01/2020|01/16/2020|N",
    "2020|5|2020 1st Quarter Report|01/01/2020|03/31/2020|04/01/2020|04/16/2020|N",
    "2020|6|2020 2nd Quarter Report|04/01/2020|06/30/2020|07/01/2020|07/16/2020|N",
    "2020|7|2020 Pre-Primary Report|07/01/2020|07/18/2020|07/19/2020|07/28/2020|N",
    "2020|8|2020 3rd Quarter Report|07/19/2020|09/30/2020|10/01/2020|10/16/2020|N",
    "2020|9|2020 Pre-General Report|10/01/2020|10/17/2020|10/18/2020|10/27/2020|N",
    "2020|10|2020 4th Quarter Report|10/18/2020|12/31/2020|01/01/2021|01/16/2021|N",
    "2020|11|2019 Pre-General Report|10/01/2019|10/19/2019|10/20/2019|10/27/2019|N",
    "2022|1|2021 1st Quarter Report|01/01/2021|03/31/2021|04/01/2021|04/16/2021|N",
    "2022|2|2021 2nd Quarter Report|04/01/2021|06/30/2021|07/01/2021|07/16/2021|N",
    "2022|3|2021 3rd Quarter Report|07/01/2021|09/30/2021|10/01/2021|10/16/2021|N",
    "2022|4|2021 4th Q Rpt (PACs)|10/01/2021|12/31/2021|01/01/2022|01/16/2022|N",
    "2022|5|2022 1st Quarter Report|01/01/2022|03/31/2022|04/01/2022|04/16/2022|N",
    "2022|6|2022 2nd Quarter Report|04/01/2022|06/30/2022|07/01/2022|07/16/2022|N",
    "2022|8|2022 Pre-Primary Report|07/01/2022|07/16/2022|07/17/2022|07/26/2022|N",
    "2022|9|2022 3rd Quarter Report|07/17/2022|09/30/2022|10/01/2022|10/16/2022|N",
    "2022|10|2022 Pre-General Report|10/01/2022|10/22/2022|10/23/2022|10/30/2022|N",
    "2022|11|2022 4th Quarter Report|10/23/2022|12/31/2022|01/01/2023|01/18/2023|N",
    "2022|12|2021 Pre-Election Report|10/01/2021|10/16/2021|10/17/2021|10/26/2021|N",
    "2022|13|2021 4th Q Rpt (CANDIDATES)|01/01/2019|12/31/2021|01/01/2022|01/16/2022|N",
    "2024|1|2023 1st Quarter Report|01/01/2023|03/31/2023|04/01/2023|04/17/2023|N",
    "2024|2|2023 2nd Quarter Report|04/01/2023|06/30/2023|07/01/2023|07/17/2023|N",
    "2024|3|2023 3rd Quarter Report|07/01/2023|09/30/2023|10/01/2023|10/16/2023|N",
    "2024|4|2023 4th Quarter Report (PACs)|10/01/2023|12/31/2023|01/01/2024|01/17/2024|N",
    "2024|5|2023 4th Quarter Cumul (Cand)|01/01/2021|12/31/2023|01/01/2024|01/17/2024|N",
    "2024|6|2024 1st Quarter Report|01/01/2024|03/31/2024|04/01/2024|04/16/2024|N",
    "2024|7|2024 2nd Quarter Report|04/01/2024|06/30/2024|07/01/2024|07/16/2024|N",
    "2024|8|2024 Pre-Primary Report|07/01/2024|07/13/2024|07/14/2024|07/21/2024|N",
    "2024|9|2024 3rd Quarter Report|07/14/2024|09/30/2024|10/01/2024|10/16/2024|N",
    "2024|10|2024 Pre-General Report|10/01/2024|10/19/2024|10/20/2024|10/27/2024|N",
    "2024|11|2024 4th Quarter Report|10/20/2024|12/31/2024|01/01/2025|01/16/2025|N",
    "2026|1|2025 1st Quarter Report|01/01/2025|03/31/2025|04/01/2025|04/21/2025|N",
    "2026|2|2025 2nd Quarter Report|04/01/2025|06/30/2025|07/01/2025|07/21/2025|N",
    "2026|99|**Activity starting 7/1/2025|07/01/2025|12/31/2025|01/01/2026|01/20/2026|N",
};

// Expected LIMITS rows in the column order of kLimitsSql. The 2018 type-5 entry is written as two
// adjacent literals that the compiler joins into one list element.
const QStringList kFinalLimits = {
    "2018|1|Individual contribution to a candidate|01/01/2017|6350|5100|A.R.S. 16-905(A)(1)&(A)(2)&(B)(1)|5000|0|0",
    "2018|2|Partnership contribution to a candidate|01/01/2017|6350|5100|A.R.S. 16-905(A)(3)&(A)(4)&(B)(2)|5000|0|0",
    "2018|3|Candidate Committee|01/01/2017|12500|10000|A.R.S. 16-905(G)&(A)(5)&(B)(3)|10000|0|0",
    "2018|5|Nominee's total from political party and all political organizations combined|01/01/2017|10000|80000|"
    "A.R.S. 16-905(D)|8000|0|0",
    "2020|1|Individual contribution to a candidate|01/01/2020|6450|5100|A.R.S. 16-905(A)(1)&(A)(2)&(B)(1)|5000|0|0",
    "2020|2|Partnership contribution to a candidate|01/01/2020|6450|5100|A.R.S. 16-905(A)(3)&(A)(4)&(B)(2)|5000|0|0",
    "2022|1|Individual contribution to a candidate|01/01/2020|6550|5300|A.R.S. 16-905(A)(1)&(A)(2)&(B)(1)|5300|0|0",
    "2022|2|Partnership contribution to a candidate|01/01/2020|6550|5300|A.R.S. 16-905(A)(3)&(A)(4)&(B)(2)|5300|0|0",
    "2024|1|Individual contribution to a candidate|01/01/2022|6650|5400|A.R.S. 16-905(A)(1)&(A)(2)&(B)(1)|5400|0|0",
    "2024|2|Partnership contribution to a candidate|01/01/2022|6650|5400|A.R.S. 16-905(A)(3)&(A)(4)&(B)(2)|5400|0|0",
    "2026|1|Individual contribution to a candidate|01/01/2025|6750|5500|A.R.S. 16-905(A)(1)&(A)(2)&(B)(1)|5500|0|0",
    "2026|2|Partnership contribution to a candidate|01/01/2025|6750|5500|A.R.S. 16-905(A)(3)&(A)(4)&(B)(2)|5500|0|0",
};

// CYCLE >= 2017 limits the check to the cycles listed in kFinalPeriods, and the ORDER BY matches
// the order of that list.
const QString kPeriodsSql = QStringLiteral(
    "SELECT CYCLE, PERIODID, PERIODNAME, BEGINDATE, ENDDATE, BEGINFILINGDATE, ENDFILINGDATE, SPECIALREPORT "
    "FROM PERIODS WHERE CYCLE >= 2017 ORDER BY CYCLE, PERIODID");
const QString kLimitsSql = QStringLiteral(
    "SELECT CYCLE, CONTRIBUTIONTYPE, DESCRIPTION, REVISEDDATE, LOCALLIMIT, STATEWIDELIMIT, STATUTES, LEGLIMIT, "
    "CCECLEGLIMIT, CCECSTATEWIDELIMIT FROM LIMITS WHERE CYCLE >= 2017 ORDER BY CYCLE, CONTRIBUTIONTYPE");

// Shared by every path to the current revision, so a new install, an upgrade from any start and a
// retried failure must all end with identical reference data.
void expectFinalReferenceRows(Tdm& dm) {
    EXPECT_EQ(rows(dm, kPeriodsSql), kFinalPeriods);
    EXPECT_EQ(rows(dm, kLimitsSql), kFinalLimits);
    // Balance-sheet flags as the accounts list reads them, and the types that turn loans made,
    // bills and operating expenses the right way up.
    EXPECT_EQ(rows(dm, QStringLiteral("SELECT ACCOUNTTYPEID, ACCOUNTTYPE, BALANCESHEET FROM ACCTTYPE ORDER BY 1")),
              QStringList({"1|Bank|Y", "2|Equity|Y", "3|Liability|Y", "4|Income|N", "5|Expense|N",
                           "6|Accounts Payable|Y", "7|Accounts Receivable|Y"}));
    // Checks which account type each of these four accounts ends up with.
    EXPECT_EQ(rows(dm, QStringLiteral("SELECT ACCOUNTID, ACCOUNTTYPEID FROM ACCOUNTS "
                                      "WHERE ACCOUNTID IN (100, 320, 400, 700) ORDER BY 1")),
              QStringList({"100|1", "320|1", "400|6", "700|5"}));
}

}  // namespace

// Starts with no database file, so opening must create one.
TEST(Database, NewDatabaseIsCreatedAndBroughtToTheCurrentRevision) {
    TestEnv env(TestEnv::Database::None);
    ASSERT_FALSE(QFile::exists(env.databasePath()));
    Tdm& dm = env.openTdm();
    EXPECT_TRUE(QFile::exists(env.databasePath()));
    // A new file is created at revision 22 and then upgraded; databaseRevision() keeps the value
    // read before the steps.
    EXPECT_EQ(dm.databaseRevision(), 22);  // as read right after opening
    EXPECT_EQ(revisionOf(dm), Revisions::kCurrentRevision);
    // No messages means no step failed and nothing was shown to the user.
    EXPECT_TRUE(env.prompter().messages().isEmpty());

    expectFinalReferenceRows(dm);
    EXPECT_EQ(rows(dm, QStringLiteral("SELECT ACCOUNTID, ACCOUNTNAME, ACCOUNTTYPEID FROM ACCOUNTS WHERE ACCOUNTID >= 800 ORDER BY 1")),
              QStringList({"810|Contributions to Candidate Committee|5", "811|Contributions to PAC|5",
                           "812|Contributions to Party|5"}));
    // The office refresh adds 85 county offices, numbered 5000 and up.
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM OFFCODE WHERE OFFICEID >= 5000")).toInt(), 85);
    // The brackets make the trailing space inside the stored name visible, so the test shows it is
    // kept.
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT '[' || OFFICENAME || ']' FROM OFFCODE WHERE OFFICEID = 5305")).toString(),
              QStringLiteral("[Board of Governors, Dare Community College District 5 ]"));
    EXPECT_EQ(rows(dm, QStringLiteral("SELECT OFFICEID, OFFICENAME, OFFICETERM, COUNTYID FROM OFFCODE WHERE OFFICEID IN (5000, 5602, 5701, 5708) ORDER BY 1")),
              QStringList({"5000|Board of Supervisors, District 1|2|11",
                           "5602|Board of Directors, Central Arizona Water Conservation District|2|11",
                           "5701|Sheriff|4|11", "5708|Clerk of the Superior Court|4|11"}));
    // The county of the offices is the eleventh county, in alphabetical order.
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNTYNAME FROM COUNTIES WHERE COUNTYID = 11")).toString(), QStringLiteral("Pima"));
    // Exactly one office has ID 1, so the refresh adds no duplicate of it.
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM OFFCODE WHERE OFFICEID = 1")).toInt(), 1);
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM NAMETYPE")).toInt(), 11);
}

// Each scenario brings a new database to a revision, opens it and checks where it ends.
TEST(Database, RevisionStepsRunOnlyAboveTheStoredRevision) {
    // Starting revisions spread across the step list. Each gets a fresh database so that scenarios
    // cannot affect one another.
    for (int start : {22, 30, 36, 41, 47, 51, 52, 54, 55}) {
        SCOPED_TRACE(start);
        TestEnv env(TestEnv::Database::Revision22);
        // Runs the steps up to start directly, as an older program would have left the database.
        bringTo(env, start);
        Tdm& dm = env.openTdm();
        // A step run twice would fail on its inserts and show an error.
        EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
        // The revision read at open equals the starting point, which shows the steps up to it were
        // treated as done.
        EXPECT_EQ(dm.databaseRevision(), start);
        EXPECT_EQ(revisionOf(dm), Revisions::kCurrentRevision);
        expectFinalReferenceRows(dm);
        // Whatever the start, no periods of 2019 or 2021 remain.
        EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM PERIODS WHERE CYCLE IN (2019, 2021)")).toInt(), 0);
    }
}

// A database filled before revision 61 gets the account-pair indexes, and every index counts the
// rows it has: indexes made on the empty tables would otherwise keep saying they are empty.
TEST(Database, Revision61AddsThePairIndexesAndRecomputesStatistics) {
    // Default environment at the current revision. Dropping the two indexes and setting the
    // revision to 60 below makes revision 61 recreate them.
    TestEnv env;
    env.exec(QStringLiteral("DROP INDEX IX_TRANSACT_PAIR_DATE"));
    env.exec(QStringLiteral("DROP INDEX IX_TRANSACT_CREDIT_DATE"));
    env.addCommittee(QStringLiteral("001-0001"), QStringLiteral("Filled"));
    for (int nameId = 1; nameId <= 20; ++nameId)
        env.addName(QStringLiteral("001-0001"), nameId, 1, QStringLiteral("Name %1").arg(nameId));
    // transId % 20 + 1 spreads the 200 transactions over names 1 to 20, 10 rows each.
    for (int transId = 1; transId <= 200; ++transId)
        env.addTransaction(QStringLiteral("001-0001"), transId, transId % 20 + 1, 210, 100, QStringLiteral("10"),
                           QDate(2025, 1, 1).addDays(transId));
    const QString statistics =
        QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_TRANSACT_NAME'");
    // Set after the rows are added, so opening runs revision 61 and every later step.
    env.exec(QStringLiteral("UPDATE GLOBALCONTROL SET DATABASEREVISION = 60"));
    // Counted while the table was empty, as after a restore into a new database.
    ASSERT_EQ(env.value(statistics).toDouble(), 0.0);

    Tdm& dm = env.openTdm();
    EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(revisionOf(dm), Revisions::kCurrentRevision);
    // Sorting by index name descending lists IX_TRANSACT_PAIR_DATE before IX_TRANSACT_CREDIT_DATE.
    // That gives the four segments of the pair index followed by the three of the credit index.
    EXPECT_EQ(rows(dm, QStringLiteral("SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS s "
                                      "WHERE s.RDB$INDEX_NAME IN ('IX_TRANSACT_PAIR_DATE', 'IX_TRANSACT_CREDIT_DATE') "
                                      "ORDER BY s.RDB$INDEX_NAME DESC, s.RDB$FIELD_POSITION")),
              QStringList({"FILERID", "DEBITACCOUNTID", "CREDITACCOUNTID", "TRANSDATE", "FILERID", "CREDITACCOUNTID",
                           "TRANSDATE"}));
    // 20 names among 200 rows of one committee: one key in 20.
    EXPECT_NEAR(dm.queryValue(statistics).toDouble(), 1.0 / 20, 1e-6);
}

// The next free number of a name or a transaction, and the last unit of the change log, come from
// the highest one through an index that starts at the top: the engine reads a few records, not
// every row of the committee.
TEST(Database, Revision64FindsTheNextNumberWithoutReadingTheCommittee) {
    // Dropping the three indexes and setting the revision to 63 makes revision 64 recreate them on
    // open.
    TestEnv env;
    env.exec(QStringLiteral("DROP INDEX IX_NAMELIST_LAST_ID"));
    env.exec(QStringLiteral("DROP INDEX IX_TRANSACT_LAST_ID"));
    env.exec(QStringLiteral("DROP INDEX IX_CHANGELOG_LAST_UNIT"));
    const QString filer = QStringLiteral("001-0001");
    env.addCommittee(filer, QStringLiteral("Filled"));
    env.addCommittee(QStringLiteral("001-0002"), QStringLiteral("Other"));
    // 600 names and 600 transactions in one committee give a scan enough rows to exceed the limit
    // below. The second committee's name 9000 must not leak into the first committee's next
    // number.
    for (int nameId = 1; nameId <= 600; ++nameId) env.addName(filer, nameId, 1, QStringLiteral("Name %1").arg(nameId));
    env.addName(QStringLiteral("001-0002"), 9000, 1, QStringLiteral("Elsewhere"));
    for (int transId = 1; transId <= 600; ++transId)
        env.addTransaction(filer, transId, 1, 210, 100, QStringLiteral("10"), QDate(2025, 1, 1));
    env.exec(QStringLiteral("UPDATE GLOBALCONTROL SET DATABASEREVISION = 63"));

    Tdm& dm = env.openTdm();
    // The joined texts show any unexpected message in the failure output.
    EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(revisionOf(dm), Revisions::kCurrentRevision);
    // Records this connection has read so far; each read of the monitoring tables is a snapshot
    // of its own transaction.
    const auto recordsRead = [&dm] {
        // Adds the sequential and indexed record reads of this connection's attachment, read from
        // the Firebird monitoring tables.
        return dm
            .queryValue(QStringLiteral("SELECT r.MON$RECORD_SEQ_READS + r.MON$RECORD_IDX_READS FROM MON$ATTACHMENTS a "
                                       "JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = a.MON$STAT_ID "
                                       "WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
            .toLongLong();
    };
    const qint64 first = recordsRead();
    // The counter query itself reads records, so this baseline is subtracted from each
    // measurement.
    const qint64 idle = recordsRead() - first;  // what one look at the counter itself costs
    // NextID must return one above the highest existing ID, 600 + 1 = 601, for both tables.
    for (const auto& [table, column, next] : {std::tuple{"NameList", "NameID", 601}, {"Transact", "Transid", 601}}) {
        SCOPED_TRACE(table);
        // The first call prepares the statement and reads its metadata; only the second call is
        // measured.
        NextID(dm, filer, QString::fromLatin1(table), QString::fromLatin1(column));  // the statement's metadata read
        const qint64 before = recordsRead();
        EXPECT_EQ(NextID(dm, filer, QString::fromLatin1(table), QString::fromLatin1(column)), next);
        // Fewer than 20 reads, after the counter's own cost, means the engine walked a descending
        // index from the top instead of reading the committee's 600 rows.
        EXPECT_LT(recordsRead() - before - idle, 20);
    }
    // The last unit of the committee's change log (the names and rows above were logged), as
    // `ledra-cli history` looks for it.
    const QString lastUnit = QStringLiteral("SELECT MAX(UNITID) FROM CHANGELOG WHERE FILERID = '001-0001'");
    // At least 1200 change-log rows, one for each of the 600 names and 600 transactions added
    // above.
    ASSERT_GE(env.value(QStringLiteral("SELECT COUNT(*) FROM CHANGELOG WHERE FILERID = '001-0001'")).toInt(), 1200);
    // A warm-up run, so metadata reads are excluded from the measurement.
    dm.queryValue(lastUnit);
    const qint64 before = recordsRead();
    // The highest unit must be the unit of the most recent change, read on a separate connection
    // through env.value.
    EXPECT_EQ(dm.queryValue(lastUnit).toLongLong(),
              env.value(QStringLiteral("SELECT UNITID FROM CHANGELOG WHERE CHANGEID = (SELECT MAX(CHANGEID) FROM "
                                       "CHANGELOG WHERE FILERID = '001-0001')")).toLongLong());
    EXPECT_LT(recordsRead() - before - idle, 20);
    // The other committee's only name is 9000, so its next ID is 9001.
    EXPECT_EQ(NextID(dm, QStringLiteral("001-0002"), QStringLiteral("NameList"), QStringLiteral("NameID")), 9001);
    // A committee with no names gets 1.
    EXPECT_EQ(NextID(dm, QStringLiteral("001-0003"), QStringLiteral("NameList"), QStringLiteral("NameID")), 1);
}

TEST(Database, AtRevision36PeriodsOf2019And2021AreGone) {
    TestEnv env(TestEnv::Database::Revision22);
    // Stops just before revision 36, where the 2019 periods still exist.
    bringTo(env, 35);
    EXPECT_GT(env.value(QStringLiteral("SELECT COUNT(*) FROM PERIODS WHERE CYCLE = 2019")).toInt(), 0);
    Tdm& dm = env.openTdm();
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM PERIODS WHERE CYCLE IN (2019, 2021)")).toInt(), 0);
}

TEST(Database, CurrentOrLaterRevisionRunsNoStep) {
    // At the current revision and above it, no step runs and the stored revision stays as written.
    for (int revision : {Revisions::kCurrentRevision, Revisions::kCurrentRevision + 2}) {
        TestEnv env;
        // Deleting period 99 of 2026 would be undone if any step ran again. Only 2 of the 3
        // periods of 2026 must remain.
        env.exec(QStringLiteral("DELETE FROM PERIODS WHERE CYCLE = 2026 AND PERIODID = 99"));
        env.exec(QStringLiteral("UPDATE GLOBALCONTROL SET DATABASEREVISION = %1").arg(revision));
        Tdm& dm = env.openTdm();
        EXPECT_EQ(revisionOf(dm), revision);
        EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM PERIODS WHERE CYCLE = 2026")).toInt(), 2);
    }
}

TEST(Database, FailingStepIsRolledBackAndRepeatedAtTheNextStart) {
    TestEnv env(TestEnv::Database::Revision22);
    // Step 48 writes the 2024 limits; this constraint makes it fail.
    env.exec(QStringLiteral("ALTER TABLE LIMITS ADD CONSTRAINT CK_NO_2024 CHECK (CYCLE <> 2024)"));
    {
        Tdm& dm = env.openTdm();
        // Exactly one message is shown to the user, and its text starts with "App Exception: ".
        ASSERT_EQ(env.prompter().messages().size(), 1);
        EXPECT_TRUE(env.prompter().messages().first().text.startsWith(QStringLiteral("App Exception: ")));
        // Steps before the failure stay; the failing one left nothing behind.
        EXPECT_EQ(revisionOf(dm), 47);
        EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM LIMITS WHERE CYCLE = 2024")).toInt(), 0);
        // Step 48 wrote the 2024 periods, as the count of 11 shows, while its 2024 limits are
        // absent.
        EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM PERIODS WHERE CYCLE = 2024")).toInt(), 11);
        // The office refresh is skipped after a failed step.
        EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM OFFCODE WHERE OFFICEID >= 5000")).toInt(), 0);
        // Waits for the log's purge to finish before the file is read, so both messages are in it.
        dm.log().waitForPurge();
        QFile log(dm.log().currentFileName());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("Exception during update database. ")));
        EXPECT_TRUE(text.contains(QStringLiteral("App Exception: ")));
        // Closing ensures the next openTdm starts again and reruns the upgrade.
        env.closeTdm();
    }
    // With the constraint gone and the messages cleared, the reopen must complete step 48 and
    // every later one.
    env.exec(QStringLiteral("ALTER TABLE LIMITS DROP CONSTRAINT CK_NO_2024"));
    env.prompter().clear();
    Tdm& dm = env.openTdm();
    EXPECT_TRUE(env.prompter().messages().isEmpty());
    EXPECT_EQ(revisionOf(dm), Revisions::kCurrentRevision);
    expectFinalReferenceRows(dm);
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM OFFCODE WHERE OFFICEID >= 5000")).toInt(), 85);
}

// The refresh rewrites only offices numbered 5000 and up. The edited 2001 keeps its edit, while
// 5000 gets its name back.
TEST(Database, OfficeRefreshTouchesOnlyCountyOfficesAndFailsSilently) {
    TestEnv env;
    env.exec(QStringLiteral("UPDATE OFFCODE SET OFFICENAME = 'Governor (edited)' WHERE OFFICEID = 2001"));
    env.exec(QStringLiteral("UPDATE OFFCODE SET OFFICENAME = 'Stale name' WHERE OFFICEID = 5000"));
    {
        Tdm& dm = env.openTdm();
        EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT OFFICENAME FROM OFFCODE WHERE OFFICEID = 2001")).toString(),
                  QStringLiteral("Governor (edited)"));
        EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT OFFICENAME FROM OFFCODE WHERE OFFICEID = 5000")).toString(),
                  QStringLiteral("Board of Supervisors, District 1"));
        env.closeTdm();
    }
    // A failing insert rolls the whole refresh back.
    env.exec(QStringLiteral("UPDATE OFFCODE SET OFFICENAME = 'Stale name' WHERE OFFICEID = 5000"));
    env.exec(QStringLiteral("ALTER TABLE OFFCODE ADD CONSTRAINT CK_NO_5708 CHECK (OFFICEID <> 5708)"));
    env.exec(QStringLiteral("DELETE FROM OFFCODE WHERE OFFICEID = 5708"));
    Tdm& dm = env.openTdm();
    // The failure shows no message, and the refresh is rolled back as a whole: 5000 keeps the
    // stale name and 84 offices remain (85 less the deleted 5708).
    EXPECT_TRUE(env.prompter().messages().isEmpty());
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT OFFICENAME FROM OFFCODE WHERE OFFICEID = 5000")).toString(),
              QStringLiteral("Stale name"));
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM OFFCODE WHERE OFFICEID >= 5000")).toInt(), 84);
}

TEST(Database, FilerIdChangeCarriesNamesAndTransactions) {
    TestEnv env;
    env.addCommittee(QStringLiteral("1234567"), QStringLiteral("SMITH FOR MAYOR"));
    env.addCommittee(QStringLiteral("O'NEIL-1"), QStringLiteral("OTHER"));
    // Both committees get one name and one transaction. SqlQuote doubles the quote in O'NEIL-1 so
    // the INSERT stays valid.
    for (const QString& filer : {QStringLiteral("1234567"), QStringLiteral("O'NEIL-1")}) {
        env.exec(QStringLiteral("INSERT INTO NAMELIST (FILERID, NAMEID, NAMETS, NAMETYPEID, NAME, ADDRESS1, CITY, STATE, ZIP, "
                                "MODIFIED_DATE, MODIFIED_USER, DELETED) VALUES (%1, 1, CURRENT_TIMESTAMP, 1, 'O''BRIEN, PAT', "
                                "'1 A ST', 'TUCSON', 'AZ', '85701', CURRENT_TIMESTAMP, 'USER', 'F')")
                     .arg(SqlQuote(filer)));
        env.exec(QStringLiteral("INSERT INTO TRANSACT (FILERID, TRANSID, TRANSTS, MASTERTRANSID, TRANSDATE, AMOUNT, NAMEID, "
                                "CREDITACCOUNTID, DEBITACCOUNTID, MODIFIED_DATE, MODIFIED_USER, DELETED) VALUES (%1, 1, "
                                "CURRENT_TIMESTAMP, 1, '01/15/2026', 25.5, 1, 100, 210, CURRENT_TIMESTAMP, 'USER', 'F')")
                     .arg(SqlQuote(filer)));
    }
    Tdm& dm = env.openTdm();
    // Only ORGS is updated; the checks below show the committee's names and transactions move to
    // the new filer ID too.
    dm.execSql(QStringLiteral("UPDATE ORGS SET FILERID=%1 WHERE FILERID=%2").arg(SqlQuote(QStringLiteral("123-4567")), SqlQuote(QStringLiteral("1234567"))));
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM NAMELIST WHERE FILERID = '123-4567'")).toInt(), 1);
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE FILERID = '123-4567'")).toInt(), 1);
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE FILERID = '1234567'")).toInt(), 0);
    // The filer ID with a quote is found through quoting, and kept apart.
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT NAME FROM NAMELIST WHERE FILERID = ") + SqlQuote(QStringLiteral("O'NEIL-1"))).toString(),
              QStringLiteral("O'BRIEN, PAT"));
}

// The stored procedures and what each leaves of two committees.
TEST(Database, StoredProceduresRemoveOnlyWhatTheyName) {
    // Starting from 2 committees, each with trigger levels, 1 name and 1 transaction, every case
    // gives the counts that must remain after its call.
    struct Case {
        QString call;
        int orgs, names, transactions;  // rows left, of 2 committees with 1 name and 1 transaction each
        int triggerLevels;              // committees still holding trigger levels
    };
    // Procedures that name 111-1111 must leave 222-2222 alone. DeleteFromFilerID removes that
    // committee's name and transaction but keeps its ORGS row. DeleteTransFromFilerid leaves the
    // names. The trigger procedures only clear the trigger levels.
    const Case cases[] = {
        {QStringLiteral("Execute Procedure DeleteAll;"), 0, 0, 0, 0},
        {QStringLiteral("Execute Procedure DeleteTransFromFilerid('111-1111');"), 2, 2, 1, 2},
        {QStringLiteral("Execute Procedure DeleteFromFilerID('111-1111');"), 2, 1, 1, 2},
        {QStringLiteral("execute procedure DeleteFilerID('111-1111');"), 1, 1, 1, 1},
        {QStringLiteral("Execute Procedure ClearAllTriggers;"), 2, 2, 2, 0},
        {QStringLiteral("Execute Procedure ClearTriggers('111-1111');"), 2, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.toStdString());
        TestEnv env;
        for (const QString& filer : {QStringLiteral("111-1111"), QStringLiteral("222-2222")}) {
            env.addCommittee(filer, QStringLiteral("C ") + filer);
            // Sets both trigger levels, because the count below needs both non-null.
            env.exec(QStringLiteral("UPDATE ORGS SET TRIGGERLEVELPRIMARY = 500, TRIGGERLEVELGENERAL = 700 WHERE FILERID = '%1'").arg(filer));
            env.exec(QStringLiteral("INSERT INTO NAMELIST (FILERID, NAMEID, NAMETS, NAMETYPEID, NAME, ADDRESS1, CITY, STATE, ZIP, "
                                    "MODIFIED_DATE, MODIFIED_USER) VALUES ('%1', 1, CURRENT_TIMESTAMP, 1, 'N', 'A', 'C', 'AZ', "
                                    "'85701', CURRENT_TIMESTAMP, 'USER')").arg(filer));
            env.exec(QStringLiteral("INSERT INTO TRANSACT (FILERID, TRANSID, TRANSTS, MASTERTRANSID, TRANSDATE, AMOUNT, NAMEID, "
                                    "CREDITACCOUNTID, DEBITACCOUNTID, MODIFIED_DATE, MODIFIED_USER) VALUES ('%1', 1, "
                                    "CURRENT_TIMESTAMP, 1, '01/15/2026', 10, 1, 100, 210, CURRENT_TIMESTAMP, 'USER')").arg(filer));
        }
        Tdm& dm = env.openTdm();
        dm.execSql(c.call);
        EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM ORGS")).toInt(), c.orgs);
        EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM NAMELIST")).toInt(), c.names);
        EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM TRANSACT")).toInt(), c.transactions);
        EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM ORGS WHERE TRIGGERLEVELPRIMARY IS NOT NULL "
                                               "AND TRIGGERLEVELGENERAL IS NOT NULL")).toInt(), c.triggerLevels);
    }
}

TEST(Database, ChangedSinceCutoffCountsRowsOfTheCommitteeAsked) {
    TestEnv env;
    env.addCommittee(QStringLiteral("111-1111"), QStringLiteral("A"));
    env.addCommittee(QStringLiteral("222-2222"), QStringLiteral("B"));
    // Only committee 222-2222 has a row, modified at 10:00 on the cutoff day.
    env.exec(QStringLiteral("INSERT INTO NAMELIST (FILERID, NAMEID, NAMETS, NAMETYPEID, NAME, ADDRESS1, CITY, STATE, ZIP, "
                            "MODIFIED_DATE, MODIFIED_USER) VALUES ('222-2222', 1, CURRENT_TIMESTAMP, 1, 'N', 'A', 'C', 'AZ', "
                            "'85701', '12/11/2026 10:00:00', 'USER')"));
    Tdm& dm = env.openTdm();
    const QString a = QStringLiteral("111-1111");
    const QString b = QStringLiteral("222-2222");
    // A cutoff at 9:00 comes before the 10:00 change, so 222-2222 counts as changed and 111-1111
    // does not.
    dm.setChangeCutoff(QDateTime(QDate(2026, 12, 11), QTime(9, 0)));
    EXPECT_FALSE(dm.changedSinceCutoff(a));  // the changed name belongs to the other committee
    EXPECT_TRUE(dm.changedSinceCutoff(b));
    // A cutoff one second after the change hides it again.
    dm.setChangeCutoff(QDateTime(QDate(2026, 12, 11), QTime(10, 0, 1)));
    EXPECT_FALSE(dm.changedSinceCutoff(b));
    // After a reset, the 10:00 row counts as changed again.
    dm.resetChangeCutoff();
    EXPECT_TRUE(dm.changedSinceCutoff(b));
}

// With an empty database path in the settings file, the database file is named on its own and
// created in the current working folder, not in the test's usual location.
TEST(Database, EmptyDbPathNamesTheFileInTheCurrentFolder) {
    TestEnv env(TestEnv::Database::None);
    IniFile ini(env.appFolder() + Tdm::kSettingsFileName);
    ini.writeString(QStringLiteral("db"), QStringLiteral("path"), QString());
    const QString work = env.path(QStringLiteral("work"));
    QDir().mkpath(work);
    const QString before = QDir::currentPath();
    // The working folder is switched for this test only and restored afterwards.
    QDir::setCurrent(work);
    {
        // This Tdm lives in an inner block, so it is destroyed before the working folder is
        // restored.
        Tdm dm(env.prompter());
        EXPECT_TRUE(dm.open());
        EXPECT_EQ(dm.databaseFile(), QStringLiteral("ledradb.gdb"));
    }
    QDir::setCurrent(before);
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("/ledradb.gdb")));
    EXPECT_FALSE(QFile::exists(env.databasePath()));
}

// Points the path at a folder that does not exist, so the file cannot be created. open() returns
// false and one error message is shown.
TEST(Database, UnopenableDatabaseEndsTheStartWithItsMessage) {
    TestEnv env(TestEnv::Database::None);
    IniFile ini(env.appFolder() + Tdm::kSettingsFileName);
    // A folder that does not exist: the file cannot be created there.
    ini.writeString(QStringLiteral("db"), QStringLiteral("path"), env.path(QStringLiteral("missing/folder")));
    Tdm dm(env.prompter());
    EXPECT_FALSE(dm.open());
    ASSERT_EQ(env.prompter().messages().size(), 1);
    // The message starts with this fixed heading, followed by a CR LF.
    EXPECT_TRUE(env.prompter().messages().first().text.startsWith(QStringLiteral("Error opening database \r\n")));
    EXPECT_EQ(env.prompter().messages().first().kind, Prompter::Kind::Error);
}

// On start, Tdm writes the program version under LastVersion, removes LastSFUpdate and writes the
// default update address. An address already set must survive a later start.
TEST(Database, StartUpRecordsVersionAndUpdateAddressInTheSettingsFile) {
    TestEnv env;
    {
        IniFile ini(env.appFolder() + Tdm::kSettingsFileName);
        ini.writeString(QStringLiteral("UPDATER"), QStringLiteral("LastSFUpdate"), QStringLiteral("x"));
    }
    Tdm& dm = env.openTdm();
    IniFile ini(dm.settingsFilePath());
    EXPECT_EQ(ini.readString(QStringLiteral("UPDATER"), QStringLiteral("LastVersion"), QString()), ShortVersion());
    EXPECT_FALSE(ini.valueExists(QStringLiteral("UPDATER"), QStringLiteral("LastSFUpdate")));
    EXPECT_EQ(ini.readString(QStringLiteral("UPDATER"), QStringLiteral("UpdateURL"), QString()), DefaultAddresses::kUpdate);
    // An address the person set is kept.
    ini.writeString(QStringLiteral("UPDATER"), QStringLiteral("UpdateURL"), QStringLiteral("http://mirror.test/u.ini"));
    // Closing and reopening runs the start-up writes a second time.
    env.closeTdm();
    env.openTdm();
    IniFile again(env.dm().settingsFilePath());
    EXPECT_EQ(again.readString(QStringLiteral("UPDATER"), QStringLiteral("UpdateURL"), QString()), QStringLiteral("http://mirror.test/u.ini"));
}

TEST(Database, UnitOfWorkWritesAllOrNothingAndInnerUnitsJoin) {
    // Each case runs against a fresh database with committee 111-1111 named "A". The name read
    // afterwards on another connection shows whether the rename was committed.
    const QString rename = QStringLiteral("UPDATE ORGS SET NAME = 'RENAMED' WHERE FILERID = '111-1111'");
    const QString stored = QStringLiteral("SELECT NAME FROM ORGS WHERE FILERID = '111-1111'");
    struct Case {
        const char* what;
        std::function<void(Tdm&)> work;
        bool throws;
        const char* name;  // as another connection reads it afterwards
    };
    // Leaving a unit without commit rolls its work back. An inner unit joins the outer one, so its
    // commit writes nothing until the outer commits. After an inner failure, outer.commit() still
    // throws and nothing is written. Beginning on a closed connection throws.
    const Case cases[] = {
        {"committed", [&](Tdm& dm) { UnitOfWork w(dm); dm.execSql(rename); w.commit(); }, false, "RENAMED"},
        {"left without commit", [&](Tdm& dm) { UnitOfWork w(dm); dm.execSql(rename); }, false, "A"},
        {"inner committed, outer not",
         [&](Tdm& dm) {
             UnitOfWork outer(dm);
             UnitOfWork inner(dm);
             dm.execSql(rename);
             inner.commit();
         },
         false, "A"},
        {"inner failed, outer commits",
         [&](Tdm& dm) {
             UnitOfWork outer(dm);
             // The DbError from the missing table is caught here, so the throw the case expects
             // must come from outer.commit().
             try {
                 UnitOfWork inner(dm);
                 dm.execSql(rename);
                 dm.execSql(QStringLiteral("UPDATE NO_SUCH_TABLE SET X = 1"));
                 inner.commit();
             } catch (const DbError&) {
             }
             outer.commit();
         },
         true, "A"},
        {"begin on a closed connection",
         [&](Tdm& dm) {
             // Closing the connection first makes constructing the unit throw.
             dm.db().close();
             UnitOfWork w(dm);
         },
         true, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        env.addCommittee(QStringLiteral("111-1111"), QStringLiteral("A"));
        Tdm& dm = env.openTdm();
        bool threw = false;
        try {
            c.work(dm);
        } catch (const DbError&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws);
        // Trimmed, so trailing padding in the stored NAME does not affect the comparison.
        EXPECT_EQ(env.value(stored).toString().trimmed(), QString::fromLatin1(c.name));
        // The closed-connection case leaves nothing to check here. Every other case must leave no
        // unit active.
        if (dm.db().isOpen()) {
            EXPECT_FALSE(UnitOfWork::active(dm.db()));
        }
    }
}

// Rows stored before the contributor class was given to new names, or padded by a filer-ID change.
TEST(Database, UpgradeFillsContributorClassesAndTrimsCarriedFilerIds) {
    // Names of types 1, 2 and 4, plus a type-1 name whose class is already FAM. The filer IDs are
    // then padded with spaces, and the revision is set to 55 so that the later steps run.
    TestEnv env;
    env.addCommittee(QStringLiteral("333-4444"), QStringLiteral("SMITH"));
    env.addName(QStringLiteral("333-4444"), 1, 1, QStringLiteral("DOE, JANE"));
    env.addName(QStringLiteral("333-4444"), 2, 2, QStringLiteral("ARIZONA PAC"));
    env.addName(QStringLiteral("333-4444"), 3, 1, QStringLiteral("DOE, JOHN"), QStringLiteral("FAM"));
    env.addName(QStringLiteral("333-4444"), 4, 4, QStringLiteral("PRINT SHOP"));
    env.addTransaction(QStringLiteral("333-4444"), 1, 1, 210, 100, 25.0, QDate(2024, 3, 1));
    env.exec(QStringLiteral("UPDATE NAMELIST SET FILERID = '333-4444            '"));
    env.exec(QStringLiteral("UPDATE TRANSACT SET FILERID = '333-4444            '"));
    env.exec(QStringLiteral("UPDATE GLOBALCONTROL SET DATABASEREVISION = 55"));
    Tdm& dm = env.openTdm();
    EXPECT_TRUE(env.prompter().messages().isEmpty());
    EXPECT_EQ(revisionOf(dm), Revisions::kCurrentRevision);
    // Type 1 gets IND and type 2 gets PAC. The existing FAM is kept, and type 4 stays null, shown
    // as "-". The brackets show the padding trimmed from every filer ID.
    EXPECT_EQ(rows(dm, QStringLiteral("SELECT NAMEID, COALESCE(USER4, '-'), '[' || FILERID || ']' FROM NAMELIST ORDER BY 1")),
              QStringList({"1|IND|[333-4444]", "2|PAC|[333-4444]", "3|FAM|[333-4444]", "4|-|[333-4444]"}));
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT '[' || FILERID || ']' FROM TRANSACT")).toString(),
              QStringLiteral("[333-4444]"));
}

// Another user of the machine must not be able to put code of theirs where the engine loads it.
TEST(Database, EngineFolderIsRefusedUnlessOnlyThisUserCanChangeIt) {
    QTemporaryDir dir;
    const QString engine = dir.filePath(QStringLiteral("engine"));
    QDir().mkpath(engine + QStringLiteral("/plugins"));
    QFile lib(engine + QStringLiteral("/libEngine12.so"));
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.close();
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);

    struct Case {
        const char* what;
        std::function<void(const QString& folder)> prepare;
        const char* reason;  // empty: accepted
    };
    // An empty reason means the folder must be accepted; otherwise the problem text must contain
    // the reason.
    const QList<Case> cases = {
        {"missing folder is made", [](const QString&) {}, ""},
        {"own folder with the engine's links", [&](const QString& f) {
             QDir().mkpath(f);
             QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
             QFile::link(engine + QStringLiteral("/plugins"), f + QStringLiteral("/plugins"));
         }, ""},
        {"link to other code", [&](const QString& f) {
             QDir().mkpath(f);
             QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
             QFile::link(elsewhere, f + QStringLiteral("/plugins"));
         }, "plugins in it points outside the installed engine"},
        {"plain file in place of a link", [&](const QString& f) {
             QDir().mkpath(f + QStringLiteral("/plugins"));
             QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         }, "plugins in it is not this user's link"},
        {"folder others can write to", [&](const QString& f) {
             QDir().mkpath(f);
             // Permissions that let other users write, so the check must refuse the folder.
             QFile::setPermissions(f, QFileDevice::Permissions(0x7777));
         }, "other users can write to it"},
        {"folder that is a link", [&](const QString& f) { QFile::link(elsewhere, f); }, "it is not a folder"},
    };
    // Gives each case its own folder, named config1 onwards.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QStringLiteral("config%1").arg(++n));
        c.prepare(folder);
        QString problem;
        const bool ok = DatabaseFile::checkEngineFolder(folder, engine, &problem);
        // An accepted folder ends up private to its owner, with links to the engine's plugins
        // folder and library, so the check creates those links when they are missing.
        if (*c.reason == 0) {
            EXPECT_TRUE(ok) << problem.toStdString();
            EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);  // nothing for group and others
            EXPECT_EQ(QFileInfo(folder + QStringLiteral("/plugins")).symLinkTarget(), engine + QStringLiteral("/plugins"));
            EXPECT_EQ(QFileInfo(folder + QStringLiteral("/libEngine12.so")).symLinkTarget(),
                      engine + QStringLiteral("/libEngine12.so"));
        } else {
            EXPECT_FALSE(ok);
            // The problem text also names the folder it refers to.
            EXPECT_TRUE(problem.contains(QString::fromLatin1(c.reason))) << problem.toStdString();
            EXPECT_TRUE(problem.contains(folder)) << problem.toStdString();
        }
    }
}

// The engine keeps its lock files in a folder of this user inside its private configuration
// folder, which the program and ledra-cli share, not in the machine-wide /tmp/firebird.
TEST(Database, EngineLocksLiveInTheUsersOwnFolder) {
    TestEnv env;
    // Opening sets the FIREBIRD and FIREBIRD_LOCK environment variables that are read below.
    env.openTdm();
    const QString engine = QString::fromLocal8Bit(qgetenv("FIREBIRD"));
    const QString lock = QString::fromLocal8Bit(qgetenv("FIREBIRD_LOCK"));
    ASSERT_FALSE(engine.isEmpty());
    // The lock folder is the engine folder's "lock" subfolder. It must be a real folder rather
    // than a link, with no permissions for group or others.
    EXPECT_EQ(lock, QDir::cleanPath(engine + QStringLiteral("/lock")));
    const QFileInfo info(lock);
    EXPECT_TRUE(info.isDir());
    EXPECT_FALSE(info.isSymLink());
    EXPECT_EQ(info.permissions() & 0x0077, 0);  // nothing for group and others
    // The engine put its lock files there.
    EXPECT_FALSE(QDir(lock).entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty());
}
