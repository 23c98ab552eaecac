/*
 * Tests CommitteeTable over the ORGS table through a Tdm that TestEnv opens. Each test seeds rows
 * with the env helpers, then calls reload and locate, edits with setValue, and stores with post or
 * drops with cancel. It then checks the table's own values against direct SQL reads that bypass
 * it. The tests cover defaults on append, the modification stamp taken from a fixed Clock, derived
 * address and type fields, refused stores, filer-ID lookup, the CommitteeLists reference lists,
 * and the single DataEvents announcement after a successful post.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "core/committee/committee_record.h"
#include "store/natural_order.h"
#include "platform/clock.h"
#include "store/change_set.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "support/test_env.h"

namespace {

// Handed to Clock::setFixed before post so the MODIFIED_DATE that post writes can be compared
// exactly.
const QDateTime kNow(QDate(2026, 3, 14), QTime(15, 9, 26));

// Reads one column of one ORGS row straight from the database; trimmed because columns such as
// FILERID come back blank-filled.
QString orgText(TestEnv& env, const QString& column, const QString& filerId) {
    return env.value(QStringLiteral("SELECT %1 FROM ORGS WHERE FILERID = '%2'").arg(column, filerId)).toString().trimmed();
}

// Counts every ORGS row, so a refused or cancelled append can be shown to have written nothing.
int orgCount(TestEnv& env) { return env.value(QStringLiteral("SELECT COUNT(*) FROM ORGS")).toInt(); }

// Fills NAME, which post refuses to store empty, along with the other columns a new committee gets
// in these tests; type 2 reads back as "Political Action Committee".
void fillRequired(CommitteeTable& t, const QString& filerId) {
    t.setValue(QStringLiteral("FILERID"), filerId);
    t.setValue(QStringLiteral("COMMITTEETYPEID"), 2);
    t.setValue(QStringLiteral("NAME"), QStringLiteral("FRIENDS OF THE DESERT"));
    t.setValue(QStringLiteral("ADDRESS1"), QStringLiteral("12 SAGUARO WAY"));
    t.setValue(QStringLiteral("CITY"), QStringLiteral("TUCSON"));
    t.setValue(QStringLiteral("ZIP"), QStringLiteral("85701"));
    t.setValue(QStringLiteral("CHNAME"), QStringLiteral("DOE, JANE"));
    t.setValue(QStringLiteral("TRNAME"), QStringLiteral("ROE, RICHARD"));
}

// The seven state columns that append presets to "AZ".
const QStringList kStateColumns = {"STATE",    "MAILSTATE", "SPONSORSTATE", "CHSTATE",
                                   "TRSTATE",  "CANDSTATE", "DESIGNEESTATE"};

}  // namespace

TEST(CommitteeRecord, NewRecordStartsWithDefaultsAndIsStoredWithStamps) {
    TestEnv env;
    Tdm& dm = env.openTdm();
    Clock::setFixed(kNow);
    CommitteeTable t(dm);
    t.reload();
    ASSERT_EQ(t.count(), 0);

    // The defaults are in place as soon as append returns, yet isModified stays false until a
    // value is set.
    t.append();
    EXPECT_EQ(t.state(), CommitteeTable::State::Insert);
    EXPECT_FALSE(t.isModified());
    for (const QString& c : kStateColumns) EXPECT_EQ(t.text(c), "AZ") << c.toStdString();
    EXPECT_EQ(t.text("OUTOFSTATE"), "F");
    EXPECT_EQ(t.text("CANDINCUMBANT"), "F");
    EXPECT_EQ(t.text("REALLOCATIONFLAG"), "N");

    fillRequired(t, QStringLiteral("123-4567"));
    EXPECT_TRUE(t.isModified());
    // Clock::setFixed was called before this post, so the stamp it writes is kNow.
    t.post();

    EXPECT_EQ(t.state(), CommitteeTable::State::Browse);
    EXPECT_EQ(t.count(), 1);
    EXPECT_EQ(t.filerId(), "123-4567");
    for (const QString& c : kStateColumns) EXPECT_EQ(orgText(env, c, "123-4567"), "AZ") << c.toStdString();
    EXPECT_EQ(orgText(env, "OUTOFSTATE", "123-4567"), "F");
    EXPECT_EQ(orgText(env, "CANDINCUMBANT", "123-4567"), "F");
    EXPECT_EQ(orgText(env, "REALLOCATIONFLAG", "123-4567"), "N");
    EXPECT_EQ(orgText(env, "MODIFIED_USER", "123-4567"), "USER");
    EXPECT_EQ(env.value("SELECT MODIFIED_DATE FROM ORGS").toDateTime(), kNow);
    // Columns nobody set stay null rather than empty text.
    EXPECT_TRUE(env.value("SELECT ADDRESS2 FROM ORGS").isNull());
}

TEST(CommitteeRecord, UpdateStampsAndWritesOnlyTheChangedColumns) {
    TestEnv env;
    env.addCommittee("111-1111", "FIRST");
    env.addCommittee("222-2222", "SECOND");
    // Gives both rows an old stamp, so only the row that post touches shows kNow afterwards.
    env.exec("UPDATE ORGS SET MODIFIED_DATE = '01/02/2020 03:04:05'");
    Tdm& dm = env.openTdm();
    CommitteeTable t(dm);
    t.reload();
    ASSERT_TRUE(t.locate("111-1111"));
    // Another part of the program changes the row after it was read.
    env.exec("UPDATE ORGS SET GENREPORTFLAG = 'N' WHERE FILERID = '111-1111'");

    Clock::setFixed(kNow);
    t.setValue("NAME", "FIRST RENAMED");
    // setValue on a browsed row moves the table into Edit by itself.
    EXPECT_EQ(t.state(), CommitteeTable::State::Edit);
    t.post();

    EXPECT_EQ(orgText(env, "NAME", "111-1111"), "FIRST RENAMED");
    EXPECT_EQ(env.value("SELECT MODIFIED_DATE FROM ORGS WHERE FILERID = '111-1111'").toDateTime(), kNow);
    // Post wrote only NAME and the stamps, so the GENREPORTFLAG changed outside the table after
    // reload survives.
    EXPECT_EQ(orgText(env, "GENREPORTFLAG", "111-1111"), "N");
    EXPECT_EQ(orgText(env, "NAME", "222-2222"), "SECOND");
    EXPECT_EQ(env.value("SELECT MODIFIED_DATE FROM ORGS WHERE FILERID = '222-2222'").toDateTime(),
              QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    // Re-read, still on the same committee.
    EXPECT_EQ(t.filerId(), "111-1111");
    // The row is read again after post, so the outside change is now visible through the table.
    EXPECT_EQ(t.text("GENREPORTFLAG"), "N");
}

TEST(CommitteeRecord, DerivedAddressLines) {
    struct Case {
        const char* address1;
        const char* address2;
        const char* city;
        const char* zip;
        const char* cityLine;
        const char* oneLine;
    };
    // The city line is "CITY, STATE  ZIP" with two spaces. A nine-digit ZIP such as 857011234
    // becomes 85701-1234, and an empty ADDRESS2 drops out of the one-line form together with its
    // comma.
    const Case cases[] = {
        {"12 SAGUARO WAY", "", "TUCSON", "85701", "TUCSON, AZ  85701", "12 SAGUARO WAY, TUCSON, AZ  85701"},
        {"12 SAGUARO WAY", "SUITE 4", "TUCSON", "857011234", "TUCSON, AZ  85701-1234",
         "12 SAGUARO WAY, SUITE 4, TUCSON, AZ  85701-1234"},
    };
    TestEnv env;
    env.addCommittee("123-4567", "C");
    Tdm& dm = env.openTdm();
    CommitteeTable t(dm);
    t.reload();
    ASSERT_TRUE(t.locate("123-4567"));
    // Each block reads its own columns.
    const QStringList prefixes = {"", "MAIL", "CH", "TR"};
    // Each case writes all four address blocks and posts them, then checks the derived Address3
    // and Address of every prefix; the CAND block is checked only for its city line.
    for (const Case& c : cases) {
        for (const QString& p : prefixes) {
            t.setValue(p + "ADDRESS1", c.address1);
            t.setValue(p + "ADDRESS2", c.address2);
            t.setValue(p + "CITY", c.city);
            t.setValue(p + "STATE", "AZ");
            t.setValue(p + "ZIP", c.zip);
        }
        t.setValue("CANDCITY", c.city);
        t.setValue("CANDSTATE", "AZ");
        t.setValue("CANDZIP", c.zip);
        t.post();
        for (const QString& p : prefixes) {
            EXPECT_EQ(t.text(p + "Address3"), c.cityLine) << p.toStdString();
            EXPECT_EQ(t.text(p + "Address"), c.oneLine) << p.toStdString();
        }
        EXPECT_EQ(t.text("CandAddress3"), c.cityLine);
    }
}

TEST(CommitteeRecord, DerivedFieldsAreCutAtTheirWidths) {
    TestEnv env;
    // The third argument gives the committee type 11, whose description the test reads below.
    env.addCommittee("123-4567", "C", 11);
    // The text before the city line is already 40 + 2 + 40 + 2 = 84 characters, so with a city of
    // 20 the joined address passes 100 and must be cut.
    const QString line1(40, QLatin1Char('A'));
    const QString line2(40, QLatin1Char('B'));
    env.exec(QStringLiteral("UPDATE ORGS SET ADDRESS1 = '%1', ADDRESS2 = '%2', CITY = '%3', ZIP = '857011234'")
                 .arg(line1, line2, QString(20, QLatin1Char('C'))));
    Tdm& dm = env.openTdm();
    CommitteeTable t(dm);
    t.reload();
    ASSERT_TRUE(t.locate("123-4567"));
    const QString full = line1 + ", " + line2 + ", " + t.text("Address3");
    ASSERT_GT(full.size(), 100);
    // The cut is a plain left(100) with nothing appended.
    EXPECT_EQ(t.text("Address"), full.left(100));
    // The description of type 11 is longer than the field.
    const QString description = env.value("SELECT COMMITTEETYPEDESCRIPTION FROM COMTYPE WHERE COMMITTEETYPEID = 11").toString();
    ASSERT_GT(description.size(), 50);
    EXPECT_EQ(t.text("CommitteeType"), description.left(50));
    // Changing COMMITTEETYPEID updates the derived type text at once, without a post.
    t.setValue("COMMITTEETYPEID", 2);
    EXPECT_EQ(t.text("CommitteeType"), "Political Action Committee");
    // Derived fields cannot be written; setValue throws DbError.
    EXPECT_THROW(t.setValue("Address", "X"), DbError);
}

TEST(CommitteeRecord, RefusedStoreLeavesTheDatabaseAndKeepsTheTypedValues) {
    TestEnv env;
    env.addCommittee("123-4567", "ORIGINAL");
    env.exec("UPDATE ORGS SET MODIFIED_DATE = '01/02/2020 03:04:05'");
    Tdm& dm = env.openTdm();
    CommitteeTable t(dm);
    t.reload();
    ASSERT_TRUE(t.locate("123-4567"));

    // A required field left empty.
    t.setValue("CITY", "PHOENIX");
    // Setting an empty string stores NULL, as the isNull check below shows.
    t.setValue("NAME", "");
    try {
        // The record's own check runs before any write and names the field by its caption, 'Name'.
        t.post();
        FAIL() << "stored without a name";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Field 'Name' must have a value");
    }
    // After the refusal the table stays in Edit with the typed values, and the stored row and its
    // old stamp are unchanged.
    EXPECT_EQ(t.state(), CommitteeTable::State::Edit);
    EXPECT_EQ(t.text("CITY"), "PHOENIX");
    EXPECT_TRUE(t.value("NAME").isNull());
    EXPECT_EQ(orgText(env, "NAME", "123-4567"), "ORIGINAL");
    EXPECT_EQ(orgText(env, "CITY", "123-4567"), "TUCSON");
    EXPECT_EQ(env.value("SELECT MODIFIED_DATE FROM ORGS").toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    // cancel brings back the stored values.
    t.cancel();
    EXPECT_EQ(t.text("NAME"), "ORIGINAL");

    // The database refuses a second committee with the same filer ID.
    t.append();
    fillRequired(t, "123-4567");
    try {
        // This time the record's own check passes and the database's primary key PK_ORGS rejects
        // the row; the table stays in Insert and keeps what was typed.
        t.post();
        FAIL() << "stored a duplicate filer ID";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("PK_ORGS")) << e.what();
    }
    EXPECT_EQ(t.state(), CommitteeTable::State::Insert);
    EXPECT_EQ(t.text("NAME"), "FRIENDS OF THE DESERT");
    EXPECT_EQ(orgCount(env), 1);
    EXPECT_EQ(orgText(env, "NAME", "123-4567"), "ORIGINAL");
    // A value the column's type cannot hold is refused at once.
    EXPECT_THROW(t.setValue("CANDYEAR", "next year"), DbError);
}

TEST(CommitteeRecord, LocateIgnoresTrailingBlanksButNotCase) {
    TestEnv env;
    env.addCommittee("123-4567", "DIGITS");
    env.addCommittee("ABC-0001", "LETTERS");
    Tdm& dm = env.openTdm();
    CommitteeTable t(dm);
    t.reload();
    ASSERT_EQ(t.count(), 2);
    // FILERID comes back blank-filled from the database.
    ASSERT_TRUE(env.value("SELECT FILERID FROM ORGS WHERE NAME = 'DIGITS'").toString().startsWith("123-4567 "));

    EXPECT_TRUE(t.locate("123-4567"));
    EXPECT_EQ(t.filerId(), "123-4567");
    EXPECT_EQ(t.text("FILERID"), "123-4567");
    EXPECT_EQ(t.currentName(), "DIGITS");
    // Trailing blanks in the argument are ignored as well.
    EXPECT_TRUE(t.locate("ABC-0001   "));
    EXPECT_EQ(t.currentName(), "LETTERS");
    // Matching is case-sensitive and exact: a lower-case ID, a shorter prefix and an empty string
    // all fail. A failed locate leaves the current committee where it was.
    EXPECT_FALSE(t.locate("abc-0001"));
    EXPECT_FALSE(t.locate("123-456"));
    EXPECT_FALSE(t.locate(""));
    EXPECT_EQ(t.currentName(), "LETTERS");
}

TEST(CommitteeRecord, CancelledAppendReturnsToTheCommitteeBefore) {
    TestEnv env;
    env.addCommittee("123-4567", "OPEN ONE");
    Tdm& dm = env.openTdm();
    CommitteeTable t(dm);
    t.reload();
    ASSERT_TRUE(t.locate("123-4567"));
    t.append();
    t.setValue("NAME", "NEW ONE");
    EXPECT_EQ(t.currentName(), "NEW ONE");
    // Cancelling an append returns to the committee that was current before it and adds no row.
    t.cancel();
    EXPECT_EQ(t.state(), CommitteeTable::State::Browse);
    EXPECT_EQ(t.currentName(), "OPEN ONE");
    EXPECT_EQ(t.count(), 1);
    EXPECT_EQ(orgCount(env), 1);
}

TEST(CommitteeRecord, ReferenceLists) {
    TestEnv env;
    Tdm& dm = env.openTdm();

    // States come back in sorted order.
    const QStringList states = CommitteeLists::states(dm);
    EXPECT_TRUE(states.contains("AZ"));
    QStringList sorted = states;
    sorted.sort();
    EXPECT_EQ(states, sorted);

    // Listed: office 1 and the offices of a county; not listed: other offices without a county.
    env.exec("INSERT INTO OFFCODE VALUES (2010, 4242, 'Office Without County', 2, 0, 0, 0, 0)");
    // The last column holds the county; this office has county 3, the one above has 0.
    env.exec("INSERT INTO OFFCODE VALUES (2010, 4243, 'Office Of County 3', 2, 0, 0, 0, 3)");
    const auto offices = CommitteeLists::offices(dm);
    ASSERT_FALSE(offices.isEmpty());
    const int listed = int(offices.size());
    QHash<int, QString> byId;
    for (const auto& o : offices) byId.insert(o.id, o.text);
    EXPECT_TRUE(byId.contains(1));
    EXPECT_EQ(byId.value(4243), QStringLiteral("Office Of County 3"));
    EXPECT_EQ(byId.value(5701), QStringLiteral("Sheriff"));
    EXPECT_FALSE(byId.contains(4242));
    // Fewer offices are listed than OFFCODE holds, so some rows are filtered out.
    EXPECT_LT(listed, env.value("SELECT COUNT(*) FROM OFFCODE").toInt());
    // Numbers in office names by their value: "Precinct 2" before "Precinct 10".
    for (int i = 1; i < listed; ++i)
        EXPECT_LE(NaturalCompare(offices[i - 1].text, offices[i].text), 0)
            << offices[i - 1].text.toStdString() << " / " << offices[i].text.toStdString();

    const auto types = CommitteeLists::committeeTypes(dm);
    // Committee types include every COMTYPE row, ordered by their text.
    ASSERT_EQ(types.size(), env.value("SELECT COUNT(*) FROM COMTYPE").toInt());
    for (int i = 1; i < types.size(); ++i) EXPECT_LE(types[i - 1].text, types[i].text);

    const auto counties = CommitteeLists::counties(dm);
    ASSERT_FALSE(counties.isEmpty());
    for (int i = 1; i < counties.size(); ++i) EXPECT_LE(counties[i - 1].text, counties[i].text);

    // With 0 the list holds the even years 2010 to 2024. With 2026 it ends at 2026 + 4 = 2030.
    EXPECT_EQ(CommitteeLists::electionYears(0), (QList<int>{2010, 2012, 2014, 2016, 2018, 2020, 2022, 2024}));
    // The list runs four years past the latest cycle with periods.
    EXPECT_EQ(CommitteeLists::electionYears(2026).constLast(), 2030);
    EXPECT_EQ(CommitteeLists::electionYears(CommitteeLists::latestCycle(dm)).constLast(),
              env.value("SELECT MAX(CYCLE) FROM PERIODS").toInt() + 4);
}

TEST(CommitteeRecord, AStoredRecordIsAnnouncedOnceAndARefusedOneNotAtAll) {
    TestEnv env;
    env.addCommittee("123-4567", "ORIGINAL");
    Tdm& dm = env.openTdm();
    CommitteeTable t(dm);
    t.reload();
    ASSERT_TRUE(t.locate("123-4567"));
    QList<ChangeSet> announced;
    // Collects every ChangeSet that the Tdm's DataEvents emits from here on.
    QObject::connect(&dm.events(), &DataEvents::changed, [&](const ChangeSet& c) { announced << c; });

    // Refused by the record's own check, then by the database: nothing was written, nothing is told.
    t.setValue("NAME", "");
    // The record's own check refuses the store.
    EXPECT_THROW(t.post(), DbError);
    t.cancel();
    t.append();
    fillRequired(t, "123-4567");
    // The database's key refuses the duplicate.
    EXPECT_THROW(t.post(), DbError);
    t.cancel();
    // Neither refused post emits anything.
    EXPECT_TRUE(announced.isEmpty());

    t.append();
    fillRequired(t, "765-4321");
    t.post();
    // One stored append emits exactly one ChangeSet. It names only the new committee and none of
    // its transactions.
    ASSERT_EQ(announced.size(), 1);
    EXPECT_TRUE(announced.first().touchesCommittee("765-4321"));
    EXPECT_FALSE(announced.first().touchesCommittee("123-4567"));
    EXPECT_FALSE(announced.first().touchesTransactionsOf("765-4321"));
}
