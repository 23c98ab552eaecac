#include "store/statement.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "store/currency.h"
#include "store/db_error.h"
#include "support/test_env.h"

namespace {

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
    const QList<Case> cases = {
        {"untyped null date", QStringLiteral(":NAMETS"), QVariant(), true},
        {"date that is no date", QStringLiteral(":NAMETS"), QVariant(QDateTime()), true},
        {"typed null integer", QStringLiteral(":NAMETYPEID"), QVariant(QMetaType::fromType<int>()), true},
        {"typed null text", QStringLiteral(":ADDRESS1"), QVariant(QMetaType::fromType<QString>()), true},
        {"empty text is a value", QStringLiteral(":ADDRESS1"), QVariant(QString()), false},
        {"no null at all", QString(), QVariant(), false},
    };
    int nameId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++nameId;
        QSqlQuery q(dm.db());
        ASSERT_TRUE(q.prepare(kInsertName));
        q.bindValue(QStringLiteral(":FILERID"), QStringLiteral("100-0001"));
        q.bindValue(QStringLiteral(":NAMEID"), nameId);
        q.bindValue(QStringLiteral(":NAMETS"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        q.bindValue(QStringLiteral(":NAMETYPEID"), 1);
        q.bindValue(QStringLiteral(":NAME"), QStringLiteral("DOE, JANE"));
        q.bindValue(QStringLiteral(":ADDRESS1"), QStringLiteral("1 ELM ST"));
        q.bindValue(QStringLiteral(":MODIFIED_DATE"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        if (!c.column.isEmpty()) q.bindValue(c.column, c.null);
        if (c.refused) {
            try {
                dm.exec(q);
                ADD_FAILURE() << "stored";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.message().contains(c.column.mid(1))) << e.message().toStdString();
            }
        } else {
            EXPECT_NO_THROW(dm.exec(q));
        }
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
        for (const BoundColumn& b : BoundColumns(QString::fromLatin1(c.sql)))
            found << QStringLiteral("%1.%2=%3@%4").arg(b.table, b.column, b.placeholder).arg(b.position);
        EXPECT_EQ(found, c.expected);
    }
}

TEST(Statement, AFailedFetchIsAnErrorNotAnEmptyResult) {
    TestEnv env;
    Tdm& dm = env.openTdm();
    EXPECT_THROW(dm.queryValue(QStringLiteral("select 1/0 from rdb$database")), DbError);
    EXPECT_THROW(dm.queryValue(QStringLiteral("select cast(9000000000000000000 as bigint) + "
                                              "cast(9000000000000000000 as bigint) from rdb$database")),
                 DbError);
    // No row is still no row.
    EXPECT_TRUE(dm.queryValue(QStringLiteral("select 1 from rdb$database where 1 = 0")).isNull());
    EXPECT_EQ(dm.queryValue(QStringLiteral("select 7 from rdb$database")).toInt(), 7);
}
