/*
 * Tests Statement, through which the data module Tdm runs SQL, against a test database built by
 * TestEnv. Before a write runs, BoundColumns maps each placeholder to its table and column. A null
 * bound for a column that must have a value is then refused with a DbError, and nothing is stored.
 * Errors raised while fetching, on the first row or a later one, are thrown rather than read as
 * the end of the rows. A prepared Statement can be bound again and run again. Each test checks the
 * table afterwards with env.value.
 */
#include "store/statement.h"

#include <gtest/gtest.h>

#include "store/currency.h"
#include "store/db_error.h"
#include "support/test_env.h"

namespace {

// CITY, STATE and ZIP are literals; every other column is bound, so each case can make any one of
// them null.
const QString kInsertName = QStringLiteral(
    "INSERT INTO NAMELIST (FILERID, NAMEID, NAMETS, NAMETYPEID, NAME, ADDRESS1, CITY, STATE, ZIP, "
    "MODIFIED_DATE, MODIFIED_USER, DELETED) VALUES (:FILERID, :NAMEID, :NAMETS, :NAMETYPEID, :NAME, "
    ":ADDRESS1, 'TUCSON', 'AZ', '85701', :MODIFIED_DATE, 'USER', 'F')");

}  // namespace

// Qt's driver would store each of these nulls as zero (a date of 11/17/1858, an empty text, 0).
TEST(Statement, NullForARequiredColumnIsRefusedBeforeTheStatementRuns) {
    TestEnv env;
    env.addCommittee(QStringLiteral("100-0001"), QStringLiteral("SMITH"));
    Tdm& dm = env.openTdm();
    struct Case {
        const char* what;
        QString column;  // bound to a null of this kind; empty: nothing null
        QVariant null;
        bool refused;
    };
    // A QDateTime that is not valid counts as null. A QVariant holding a QString counts as a value
    // even when the string is empty, while a typed QVariant holding nothing is refused.
    const QList<Case> cases = {
        {"untyped null date", QStringLiteral(":NAMETS"), QVariant(), true},
        {"date that is no date", QStringLiteral(":NAMETS"), QVariant(QDateTime()), true},
        {"typed null integer", QStringLiteral(":NAMETYPEID"), QVariant(QMetaType::fromType<int>()), true},
        {"typed null text", QStringLiteral(":ADDRESS1"), QVariant(QMetaType::fromType<QString>()), true},
        {"empty text is a value", QStringLiteral(":ADDRESS1"), QVariant(QString()), false},
        {"no null at all", QString(), QVariant(), false},
    };
    // Each case inserts its own NAMEID, so the count afterwards looks at exactly that case's row.
    int nameId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++nameId;
        Statement q(dm, kInsertName);
        q.bind(QStringLiteral(":FILERID"), QStringLiteral("100-0001"));
        q.bind(QStringLiteral(":NAMEID"), nameId);
        q.bind(QStringLiteral(":NAMETS"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        q.bind(QStringLiteral(":NAMETYPEID"), 1);
        q.bind(QStringLiteral(":NAME"), QStringLiteral("DOE, JANE"));
        q.bind(QStringLiteral(":ADDRESS1"), QStringLiteral("1 ELM ST"));
        q.bind(QStringLiteral(":MODIFIED_DATE"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        // Binding the same placeholder again replaces the valid value bound above.
        if (!c.column.isEmpty()) q.bind(c.column, c.null);
        if (c.refused) {
            try {
                q.run();
                ADD_FAILURE() << "stored";
            } catch (const DbError& e) {
                // The message names the column without the placeholder's leading colon; for
                // example, :NAMETS gives NAMETS.
                EXPECT_EQ(
                    e.message(),
                    QStringLiteral("No value for %1 of NAMELIST, which must have one; nothing was "
                                   "stored.")
                        .arg(c.column.mid(1)));
            }
        } else {
            EXPECT_NO_THROW(q.run());
        }
        // A refused statement left no row behind.
        EXPECT_EQ(env.value(QStringLiteral("select count(*) from NAMELIST where NAMEID = %1").arg(nameId)).toInt(),
                  c.refused ? 0 : 1);
    }
    // Nothing of the refused rows reached the table as a zero.
    EXPECT_EQ(env.value(QStringLiteral("select count(*) from NAMELIST where NAMETS < '01/01/1900' "
                                       "or NAMETYPEID = 0")).toInt(),
              0);
}

TEST(Statement, ColumnsOfWritesAreFoundWhateverTheStatementLooksLike) {
    struct Case {
        const char* sql;
        QStringList expected;  // table.column=placeholder@position
    };
    // Quotes around an identifier are dropped and names are upper-cased. A placeholder inside a
    // string literal, in a function call or in WHERE is not mapped to a column, but the position
    // still counts every entry of the column or SET list, so C is at 2. SELECT and DELETE give no
    // columns.
    const QList<Case> cases = {
        {"INSERT INTO TRANSACT (FILERID, \"AMOUNT\", TRANSMEMO) VALUES (:F, ?, 'a, ''b'' :X')",
         {"TRANSACT.FILERID=:F@0", "TRANSACT.AMOUNT=@1"}},
        {"insert into namelist (a, b, c) values (?, coalesce(?, 1), ?)",
         {"NAMELIST.A=@0", "NAMELIST.C=@2"}},
        {"UPDATE ORGS SET NAME = :NAME, CITY = UPPER(:CITY), ZIP=:ZIP WHERE FILERID = :KEY",
         {"ORGS.NAME=:NAME@0", "ORGS.ZIP=:ZIP@2"}},
        {"SELECT :A FROM RDB$DATABASE", {}},
        {"DELETE FROM TRANSACT WHERE TRANSID = :T", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        QStringList found;
        // A positional ? has an empty placeholder, so it shows up as "=@n".
        for (const BoundColumn& b : BoundColumns(QString::fromLatin1(c.sql)))
            found << QStringLiteral("%1.%2=%3@%4").arg(b.table, b.column, b.placeholder).arg(b.position);
        EXPECT_EQ(found, c.expected);
    }
}

TEST(Statement, AFailedFetchIsAnErrorNotAnEmptyResult) {
    TestEnv env;
    Tdm& dm = env.openTdm();
    // Division by zero and bigint overflow both fail in the engine while the value is fetched, and
    // queryValue throws.
    EXPECT_THROW(dm.queryValue(QStringLiteral("select 1/0 from rdb$database")), DbError);
    EXPECT_THROW(dm.queryValue(QStringLiteral("select cast(9000000000000000000 as bigint) + "
                                              "cast(9000000000000000000 as bigint) from rdb$database")),
                 DbError);
    // No row is still no row.
    EXPECT_TRUE(dm.queryValue(QStringLiteral("select 1 from rdb$database where 1 = 0")).isNull());
    // A value that is read succeeds as usual.
    EXPECT_EQ(dm.queryValue(QStringLiteral("select 7 from rdb$database")).toInt(), 7);
}

// The same check on positional placeholders and on UPDATE, through the data module's own
// one-statement runs as well.
TEST(Statement, NullForARequiredColumnIsRefusedWhateverTheStatementLooksLike) {
    TestEnv env;
    env.addCommittee(QStringLiteral("100-0001"), QStringLiteral("SMITH"));
    env.addName(QStringLiteral("100-0001"), 1, 1, QStringLiteral("DOE, JANE"));
    Tdm& dm = env.openTdm();
    struct Case {
        const char* what;
        QString sql;
        QList<QVariant> values;  // by position
        QString refusedColumn;   // empty: stored
    };
    // A typed null date. BEGINDATE accepts it in the second case, so only the columns that must
    // have a value are refused.
    const QVariant nullDate(QMetaType::fromType<QDateTime>());
    const QDateTime at(QDate(2024, 1, 2), QTime(3, 4, 5));
    const QList<Case> cases = {
        {"positional insert, null key",
         QStringLiteral("insert into PERIODS (CYCLE, PERIODID, BEGINDATE) values (?, ?, ?)"),
         {QVariant(), 1, at},
         QStringLiteral("CYCLE")},
        {"positional insert, all there",
         QStringLiteral("insert into PERIODS (CYCLE, PERIODID, BEGINDATE) values (?, ?, ?)"),
         {2030, 1, nullDate},
         QString()},
        {"update to null",
         QStringLiteral("update NAMELIST set CITY = ?, ZIP = ? where NAMEID = ?"),
         {QStringLiteral("MESA"), QVariant(QMetaType::fromType<QString>()), 1},
         QStringLiteral("ZIP")},
        {"update of an optional column to null",
         QStringLiteral("update NAMELIST set ADDRESS2 = ? where NAMEID = ?"),
         {QVariant(QMetaType::fromType<QString>()), 1},
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Statement q(dm, c.sql);
        // Binding is by index, matching the order of the ? marks.
        for (int i = 0; i < c.values.size(); ++i) q.bind(i, c.values.at(i));
        if (c.refusedColumn.isEmpty()) {
            EXPECT_NO_THROW(q.run());
            EXPECT_EQ(q.rowsAffected(), 1);
        } else {
            try {
                q.run();
                ADD_FAILURE() << "ran";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.message().startsWith(
                    QStringLiteral("No value for %1 of ").arg(c.refusedColumn)))
                    << e.message().toStdString();
            }
        }
    }
    // ZIP still holds the value given by addName, so the refused update changed nothing.
    EXPECT_EQ(
        env.value(QStringLiteral("select ZIP from NAMELIST where NAMEID = 1")).toString().trimmed(),
        QStringLiteral("85701"));
    // The refused null key was not stored as a cycle of zero.
    EXPECT_EQ(env.value(QStringLiteral("select count(*) from PERIODS where CYCLE = 0")).toInt(), 0);
}

// Rows come one by one: an error on a later row must not read as the end of the rows.
TEST(Statement, AFailedFetchAfterSomeRowsThrows) {
    TestEnv env;
    Tdm& dm = env.openTdm();
    // The rows hold n = 1, 2 and 3, giving 10/2 = 5, 10/1 = 10, and then a division by zero on the
    // third row.
    Statement q(
        dm, QStringLiteral("select 10 / (3 - r.n) from (select 1 as n from rdb$database union all "
                           "select 2 from rdb$database union all select 3 from rdb$database) r"));
    q.run();
    QList<int> read;
    try {
        while (q.next()) read << q.integer(0);
        ADD_FAILURE() << "the rows ended without an error";
    } catch (const DbError&) {
    }
    // The two good rows were read before the error was thrown.
    EXPECT_EQ(read, (QList<int>{5, 10}));
}

TEST(Statement, RunsAgainWithNewBindingsWithoutPreparingAgain) {
    TestEnv env;
    env.addCommittee(QStringLiteral("100-0001"), QStringLiteral("SMITH"));
    // NAMEIDs 1 to 3 get type 1 and 4 to 5 get type 4.
    for (int id = 1; id <= 5; ++id)
        env.addName(QStringLiteral("100-0001"), id, id <= 3 ? 1 : 4,
                    QStringLiteral("NAME %1").arg(id));
    Tdm& dm = env.openTdm();
    Statement q(dm, QStringLiteral("select NAMEID, NAME from NAMELIST where FILERID = :FILERID and "
                                   "NAMETYPEID = :TYPE order by NAMEID"));
    // FILERID is bound once and stays bound through every run below.
    q.bind(QStringLiteral(":FILERID"), QStringLiteral("100-0001"));
    // Rebinds only :TYPE, runs the statement again, and reads at most atMost rows.
    const auto ids = [&q](int type, int atMost) {
        q.bind(QStringLiteral(":TYPE"), type).run();
        // The column index is looked up by name once the statement has run.
        const int id = q.column(QStringLiteral("NAMEID"));
        QList<int> out;
        while (out.size() < atMost && q.next()) out << q.integer(id);
        return out;
    };
    // The first run is left with rows unread; the next run starts over all the same.
    EXPECT_EQ(ids(1, 1), (QList<int>{1}));
    // The previous run still had rows 2 and 3 unread, yet this run sees only its own rows.
    EXPECT_EQ(ids(4, 9), (QList<int>{4, 5}));
    EXPECT_EQ(ids(1, 9), (QList<int>{1, 2, 3}));
    // A type with no rows gives an empty list.
    EXPECT_EQ(ids(7, 9), (QList<int>{}));
    // The statement still names its columns, in any case; an unknown one is an error.
    EXPECT_EQ(q.column(QStringLiteral("name")), 1);
    // columnOrMissing gives -1 for an unknown column, where column throws.
    EXPECT_EQ(q.columnOrMissing(QStringLiteral("CITY")), -1);
    EXPECT_THROW(q.column(QStringLiteral("CITY")), DbError);
    // A statement the engine refuses fails when it is prepared.
    EXPECT_THROW(Statement(dm, QStringLiteral("select NOSUCHCOLUMN from NAMELIST")), DbError);
}
