#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/ledger/posting.h"
#include "core/limits/limits.h"
#include "core/names/duplicate_names.h"
#include "core/ledger/name_merge.h"
#include "names_fixture.h"
#include "store/change_set.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/statement.h"
#include "support/cli_runner.h"

namespace {

struct PairCase {
    const char* what;
    int typeA;
    const char* nameA;
    const char* addressA;
    const char* zipA;
    int typeB;
    const char* nameB;
    const char* addressB;
    const char* zipB;
    bool found;
};

// Two names at 1 ELM ST 85701 unless a case says otherwise.
const PairCase kPairs[] = {
    {"case and a dropped middle initial", 1, "SMITH, JOHN A", "1 ELM ST", "85701", 1, "Smith, John", "1 ELM ST", "85701", true},
    {"different middle initials", 1, "SMITH, JOHN A", "1 ELM ST", "85701", 1, "SMITH, JOHN B", "1 ELM ST", "85701", false},
    {"a middle name and its initial", 1, "SMITH, JOHN ALBERT", "1 ELM ST", "85701", 1, "SMITH, JOHN A.", "1 ELM ST", "85701", true},
    {"different middle names", 1, "SMITH, JOHN ALBERT", "1 ELM ST", "85701", 1, "SMITH, JOHN ARTHUR", "1 ELM ST", "85701", false},
    {"accents", 1, "GARC\u00cdA, JOS\u00c9", "1 ELM ST", "85701", 1, "GARCIA, JOSE", "1 ELM ST", "85701", true},
    {"punctuation and repeated blanks", 1, "O'BRIEN,   MARY-KATE", "1 ELM ST", "85701", 1, "OBRIEN, MARY KATE", "1 ELM ST", "85701", true},
    {"the comma left out", 1, "SMITH, JOHN", "1 ELM ST", "85701", 1, "SMITH JOHN", "1 ELM ST", "85701", true},
    {"a first-name variant", 1, "JONES, ROBERT", "1 ELM ST", "85701", 1, "JONES, BOB", "1 ELM ST", "85701", true},
    {"two variants of one name", 1, "JONES, BILL", "1 ELM ST", "85701", 1, "JONES, WILL", "1 ELM ST", "85701", true},
    {"a variant of a variant's other name", 1, "JONES, PATRICK", "1 ELM ST", "85701", 1, "JONES, PATRICIA", "1 ELM ST", "85701", false},
    {"PAT for PATRICIA", 1, "JONES, PAT", "1 ELM ST", "85701", 1, "JONES, PATRICIA", "1 ELM ST", "85701", true},
    {"another first name", 1, "JONES, ROBERT", "1 ELM ST", "85701", 1, "JONES, ROBIN", "1 ELM ST", "85701", false},
    {"another last name", 1, "JONES, ROBERT", "1 ELM ST", "85701", 1, "JONAS, ROBERT", "1 ELM ST", "85701", false},
    {"a suffix dropped", 1, "DOE, JOHN JR", "1 ELM ST", "85701", 1, "DOE, JOHN", "1 ELM ST", "85701", true},
    {"a suffix after a comma dropped", 1, "DOE, JOHN, III", "1 ELM ST", "85701", 1, "DOE, JOHN", "1 ELM ST", "85701", true},
    {"father and son", 1, "DOE, JOHN, JR.", "1 ELM ST", "85701", 1, "DOE, JOHN SR", "1 ELM ST", "85701", false},
    {"different ZIP and address", 1, "DOE, JOHN", "1 ELM ST", "85701", 1, "DOE, JOHN", "9 OAK AVE", "85001", false},
    {"different ZIP, the same address folded", 1, "DOE, JOHN", "1 Elm St.", "85701", 1, "DOE, JOHN", "1 ELM ST", "85001", true},
    {"the same first five digits of the ZIP", 1, "DOE, JOHN", "1 ELM ST", "85701-1234", 1, "DOE, JOHN", "PO BOX 5", "85701", true},
    {"no ZIP and no address to compare", 1, "DOE, JOHN", "", "", 1, "DOE, JOHN", "", "", false},
    {"an organisation's INC and THE", 4, "ACME PRINTING, INC.", "1 ELM ST", "85701", 4, "The Acme Printing Co", "1 ELM ST", "85701", true},
    {"an organisation's LLC and CORP", 10, "DESERT SUN L.L.C.", "1 ELM ST", "85701", 10, "Desert Sun Corp", "1 ELM ST", "85701", true},
    {"another organisation", 4, "ACME PRINTING", "1 ELM ST", "85701", 4, "ACME PAINTING", "1 ELM ST", "85701", false},
    {"a person's name under another type", 1, "SMITH, JOHN", "1 ELM ST", "85701", 4, "SMITH, JOHN", "1 ELM ST", "85701", false},
};

DuplicateCandidate candidate(int id, int type, const char* name, const char* address, const char* zip) {
    return {id, type, QString::fromUtf8(name), QString::fromUtf8(address), QString::fromUtf8(zip)};
}

}  // namespace

TEST(DuplicateNameFinder, OffersThePairsThatAreLikelyOneName) {
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(c.what);
        const DuplicateCandidate a = candidate(1, c.typeA, c.nameA, c.addressA, c.zipA);
        const DuplicateCandidate b = candidate(2, c.typeB, c.nameB, c.addressB, c.zipB);
        EXPECT_EQ(NameMatching::likelySame(a, b), c.found);
        EXPECT_EQ(NameMatching::likelySame(b, a), c.found);
        // The bucketed finder offers exactly the pairs the comparison accepts.
        const QList<QList<int>> groups = GroupDuplicates({a, b});
        const QList<QList<int>> expected = c.found ? QList<QList<int>>{{0, 1}} : QList<QList<int>>{};
        EXPECT_EQ(groups, expected);
    }
}

TEST(DuplicateNameFinder, GroupsAreTheNamesJoinedByPairs) {
    // A and C are not a pair (different middle initials), but each is one with B.
    const QList<DuplicateCandidate> names = {
        candidate(30, 1, "SMITH, JOHN A", "1 ELM ST", "85701"),
        candidate(5, 1, "ZANE, AL", "4 PINE", "85001"),
        candidate(12, 1, "SMITH, JOHN", "1 ELM ST", "85701"),
        candidate(7, 1, "SMITH, JOHN B", "1 ELM ST", "85999"),
        candidate(9, 1, "ZANE, ALBERT", "4 PINE", "85001"),
        candidate(11, 1, "ZANE, ALEXANDER", "77 MAIN", "85002"),
    };
    EXPECT_EQ(GroupDuplicates(names), (QList<QList<int>>{{3, 2, 0}, {1, 4}}));
    // Marking A and B not the same leaves B and C together; cutting C off as well leaves only
    // ZANE.
    EXPECT_EQ(GroupDuplicates(names, {MakeNamePair(30, 12)}), (QList<QList<int>>{{3, 2}, {1, 4}}));
    EXPECT_EQ(GroupDuplicates(names, {MakeNamePair(30, 12), MakeNamePair(12, 7)}), (QList<QList<int>>{{1, 4}}));
}

TEST(DuplicateNameFinder, ManyNamesOfOneLastNameAndPlaceStillGroupRight) {
    // One ZIP and one last name for all: the bucket holds every name, and only the matching first
    // names join.
    QList<DuplicateCandidate> names;
    for (int i = 0; i < 400; ++i)
        names.append({i + 1, 1, QStringLiteral("LEE, FIRST%1").arg(i / 2), QStringLiteral("%1 ELM").arg(i), QStringLiteral("85701")});
    const QList<QList<int>> groups = GroupDuplicates(names);
    ASSERT_EQ(groups.size(), 200);
    for (const QList<int>& g : groups) {
        ASSERT_EQ(g.size(), 2);
        EXPECT_EQ(names.at(g.at(0)).name, names.at(g.at(1)).name);
    }
}

class DuplicateNamesTest : public NamesTest {
protected:
    void SetUp() override {
        NamesTest::SetUp();
        dm->opt().CurrentCycle = 2026;  // limit window 01/01/2025 to 12/31/2025
        env.exec(QStringLiteral("UPDATE LIMITS SET LOCALLIMIT = 1000 WHERE CYCLE = 2026 AND CONTRIBUTIONTYPE = 1"));
    }
    void name(int id, int type, const QString& name, const QString& zip = QStringLiteral("85701"),
              const QString& filer = kFiler) {
        env.addName(filer, id, type, name, type == 1 ? QStringLiteral("IND") : QString());
        env.exec(QStringLiteral("UPDATE NAMELIST SET ZIP = %1 WHERE FILERID = %2 AND NAMEID = %3")
                     .arg(SqlQuote(zip), SqlQuote(filer))
                     .arg(id));
    }
    void row(int transId, int nameId, int from, int to, const QString& amount, int masterId = 0,
             const QDate& date = QDate(2025, 3, 1)) {
        env.addTransaction(kFiler, transId, nameId, from, to, amount, date, masterId);
    }
    QList<int> idsOf(const DuplicateGroup& g) {
        QList<int> ids;
        for (const DuplicateName& d : g.names) ids << d.nameId;
        return ids;
    }
    QString transactionsSnapshot() {
        QStringList out;
        Statement q(*dm, QStringLiteral("SELECT TRANSID, MASTERTRANSID, NAMEID, CECSOLICITORNAMEID, CANDIDATEID, "
                                        "AMOUNT, PAID FROM TRANSACT WHERE FILERID = :F ORDER BY TRANSID"));
        q.bind(QStringLiteral(":F"), kFiler).run();
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 7; ++c) cells << q.text(c);
            out << cells.join(QLatin1Char(','));
        }
        return out.join(QLatin1Char(';'));
    }
    QString namesSnapshot() {
        QStringList out;
        Statement q(*dm, QStringLiteral("SELECT NAMEID, NAME, OCCUPATION, EMPLOYER, EMAIL, USER4 FROM NAMELIST "
                                        "WHERE FILERID = :F ORDER BY NAMEID"));
        q.bind(QStringLiteral(":F"), kFiler).run();
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 6; ++c) cells << q.text(c);
            out << cells.join(QLatin1Char(','));
        }
        return out.join(QLatin1Char(';'));
    }
    QStringList limitViolations() {
        QStringList lines;
        CheckLimitViolations(*book, [&](int kind, LimitTone tone, const QString& text) {
            if (kind == kLimitLogLine && tone == LimitTone::Violation) lines << text;
        });
        return lines;
    }
};

TEST_F(DuplicateNamesTest, FindsTheCommitteesGroupsWithRowsAndCycleTotals) {
    name(1, 1, QStringLiteral("SMITH, JOHN A"));
    name(2, 1, QStringLiteral("Smith, John"));
    name(3, 4, QStringLiteral("SMITH, JOHN"));  // a vendor: another type
    name(4, 1, QStringLiteral("SMITH, JOHN"), QStringLiteral("85701"), kOtherFiler);
    name(5, 2, QStringLiteral("FRIENDS OF ELM PAC"));
    name(6, 2, QStringLiteral("Friends of Elm PAC, Inc."));
    row(1, 1, 210, 100, QStringLiteral("600"));
    row(2, 2, 210, 100, QStringLiteral("500"));
    row(3, 2, 100, 210, QStringLiteral("50"));                              // a refund
    row(4, 2, 210, 100, QStringLiteral("70"), 0, QDate(2023, 6, 1));       // before the window
    row(5, 5, 220, 100, QStringLiteral("250"));
    row(6, 0, 210, 100, QStringLiteral("10"));
    env.exec(QStringLiteral("UPDATE TRANSACT SET CECSOLICITORNAMEID = 1 WHERE TRANSID = 6"));

    QList<DuplicateGroup> groups = FindDuplicateNames(*book);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(idsOf(groups.at(0)), (QList<int>{5, 6}));
    EXPECT_EQ(idsOf(groups.at(1)), (QList<int>{1, 2}));
    EXPECT_TRUE(FindDuplicateNames(*book, 4).isEmpty());
    EXPECT_EQ(FindDuplicateNames(*book, 2).size(), 1);

    ReadDuplicateMoney(*book, groups);
    const DuplicateName& a = groups.at(1).names.at(0);
    const DuplicateName& b = groups.at(1).names.at(1);
    EXPECT_EQ(a.rows, 2);  // its contribution and the row it solicited
    EXPECT_EQ(b.rows, 3);
    EXPECT_EQ(a.cycleTotal.formattedPlain(), QStringLiteral("$600.00"));
    EXPECT_EQ(b.cycleTotal.formattedPlain(), QStringLiteral("$450.00"));
    EXPECT_EQ(groups.at(0).names.at(0).cycleTotal.formattedPlain(), QStringLiteral("$250.00"));
    // The totals are the limit check's own.
    EXPECT_EQ(b.cycleTotal, ContributorStanding(*book, ContributorClass::Individual, 2).given);
}

TEST_F(DuplicateNamesTest, NotTheSameHidesThePairForGood) {
    name(1, 1, QStringLiteral("SMITH, JOHN A"));
    name(2, 1, QStringLiteral("Smith, John"));
    name(3, 1, QStringLiteral("DOE, JANE"));
    QList<ChangeSet> heard;
    QObject::connect(&dm->events(), &DataEvents::changed, [&](const ChangeSet& c) { heard << c; });

    EXPECT_FALSE(MarkNamesNotSame(*book, 1, 1));
    EXPECT_FALSE(MarkNamesNotSame(*book, 1, 99));
    EXPECT_TRUE(heard.isEmpty());
    ASSERT_TRUE(MarkNamesNotSame(*book, 2, 1));
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard.first().touchesName(kFiler, 1));
    EXPECT_TRUE(MarkNamesNotSame(*book, 1, 2));  // once is enough
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM DISTINCTNAMES")).toInt(), 1);

    env.closeTdm();
    Tdm& reopened = env.openTdm();
    const Book again(reopened, kFiler);
    reopened.opt().CurrentCycle = 2026;
    EXPECT_TRUE(FindDuplicateNames(again).isEmpty());
    EXPECT_EQ(ReadNotSamePairs(again), (QSet<NamePair>{{1, 2}}));

    // Deleting one of the names takes its pair with it, so a later name with that number starts
    // afresh.
    env.exec(QStringLiteral("DELETE FROM NAMELIST WHERE NAMEID = 2"));
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM DISTINCTNAMES")).toInt(), 0);
}

TEST_F(DuplicateNamesTest, MergeMovesEveryReferenceAndKeepsBillsAndTotalsRight) {
    name(1, 1, QStringLiteral("SMITH, JOHN A"));
    name(2, 1, QStringLiteral("Smith, John"));
    name(3, 4, QStringLiteral("ACME PRINTING INC"));
    name(4, 4, QStringLiteral("ACME PRINTING"));
    name(5, 5, QStringLiteral("ELM, ANN"));
    env.exec(QStringLiteral("UPDATE NAMELIST SET OCCUPATION = 'TEACHER', EMPLOYER = 'ELM SCHOOL', EMAIL = "
                            "'js@example.com', USER4 = 'IND' WHERE NAMEID = 2"));
    env.exec(QStringLiteral("UPDATE NAMELIST SET EMPLOYER = 'SELF' WHERE NAMEID = 1"));
    row(1, 1, 210, 100, QStringLiteral("600"));
    row(2, 2, 210, 100, QStringLiteral("500"));
    row(3, 0, 210, 100, QStringLiteral("25"));
    env.exec(QStringLiteral("UPDATE TRANSACT SET CECSOLICITORNAMEID = 2, CANDIDATEID = 2 WHERE TRANSID = 3"));
    row(4, 4, 400, 700, QStringLiteral("300"));      // a bill of the second ACME
    row(5, 4, 100, 400, QStringLiteral("100"), 4);   // and a payment of it
    env.exec(QStringLiteral("UPDATE TRANSACT SET PAID = 'F' WHERE TRANSID = 4"));
    MarkNamesNotSame(*book, 2, 5);

    // Each half is under the cap of $1000; together they are over it.
    EXPECT_TRUE(limitViolations().isEmpty());
    const Currency received = SumTransactions(*book, 210, 100, QDate(2025, 1, 1), QDate(2025, 12, 31));
    const Currency billBalance = BillBalance(*book, 4);

    const MergePreview preview = PreviewMerge(*book, 1, {2});
    EXPECT_TRUE(preview.problem.isEmpty());
    EXPECT_EQ(preview.rowsToMove, 2);
    EXPECT_TRUE(preview.capApplies);
    EXPECT_EQ(preview.mergedTotal.formattedPlain(), QStringLiteral("$1100.00"));
    ASSERT_TRUE(preview.overCap());
    EXPECT_EQ(preview.overCap()->formattedPlain(), QStringLiteral("$100.00"));

    QList<ChangeSet> heard;
    QObject::connect(&dm->events(), &DataEvents::changed, [&](const ChangeSet& c) { heard << c; });
    const MergeResult people = MergeNames(*book, 1, {2});
    ASSERT_TRUE(people.merged()) << people.problem.toStdString();
    EXPECT_EQ(people.rowsMoved, 2);
    ASSERT_TRUE(people.overCap);
    EXPECT_EQ(MergedOverCapMessage(*people.overCap), QStringLiteral("The merged contributor is $100.00 over the cap."));
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard.first().touchesName(kFiler, 2));
    EXPECT_TRUE(heard.first().touchesAccount(kFiler, 210));

    const MergeResult vendors = MergeNames(*book, 3, {4});
    ASSERT_TRUE(vendors.merged());
    EXPECT_EQ(vendors.rowsMoved, 2);
    EXPECT_FALSE(vendors.overCap);

    // Every reference names the kept names; numbers, links, amounts and the paid mark stay.
    EXPECT_EQ(transactionsSnapshot(), QStringLiteral("1,1,1,0,0,600,;2,2,1,0,0,500,;3,3,0,1,1,25,;4,4,3,0,0,300,F;"
                                                     "5,4,3,0,0,100,"));
    // The kept name's empty details come from the merged one; its own stay.
    EXPECT_EQ(namesSnapshot(), QStringLiteral("1,SMITH, JOHN A,TEACHER,SELF,js@example.com,IND;"
                                              "3,ACME PRINTING INC,,,,;5,ELM, ANN,,,,"));
    // The pair said not to be the same goes over to the kept name.
    EXPECT_EQ(ReadNotSamePairs(*book), (QSet<NamePair>{{1, 5}}));

    EXPECT_EQ(SumTransactions(*book, 210, 100, QDate(2025, 1, 1), QDate(2025, 12, 31)), received);
    EXPECT_EQ(BillBalance(*book, 4), billBalance);
    EXPECT_EQ(BillBalance(*book, 4).formattedPlain(), QStringLiteral("$200.00"));
    EXPECT_EQ(ContributorStanding(*book, ContributorClass::Individual, 1).given.formattedPlain(),
              QStringLiteral("$1100.00"));
    EXPECT_EQ(limitViolations(), QStringList{QStringLiteral("Individual Contribution Limit Violation: SMITH, JOHN A $100.00")});
    EXPECT_TRUE(FindDuplicateNames(*book).isEmpty());
}

TEST_F(DuplicateNamesTest, RefusedMergesChangeNothing) {
    name(1, 1, QStringLiteral("SMITH, JOHN A"));
    name(2, 1, QStringLiteral("Smith, John"));
    name(3, 4, QStringLiteral("SMITH, JOHN"));
    name(9, 1, QStringLiteral("SMITH, JOHN"), QStringLiteral("85701"), kOtherFiler);
    row(1, 2, 210, 100, QStringLiteral("500"));
    row(2, 3, 700, 100, QStringLiteral("20"));
    const QString names = namesSnapshot();
    const QString rows = transactionsSnapshot();
    struct Refusal {
        const char* what;
        int keep;
        QList<int> others;
        const char* says;
    };
    const Refusal refusals[] = {
        {"another type", 1, {2, 3}, "names of different types are not merged"},
        {"an unknown name", 1, {2, 77}, "has no name number 77"},
        {"another committee's name", 1, {9}, "has no name number 9"},
        {"an unknown kept name", 77, {1}, "has no name number 77"},
        {"the kept name among the others", 1, {1, 2}, "cannot be merged into itself"},
        {"no others", 1, {}, "Give the names to merge"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        const MergeResult result = MergeNames(*book, r.keep, r.others);
        EXPECT_FALSE(result.merged());
        EXPECT_TRUE(result.problem.contains(QLatin1String(r.says))) << result.problem.toStdString();
        EXPECT_EQ(PreviewMerge(*book, r.keep, r.others).problem, result.problem);
        EXPECT_EQ(namesSnapshot(), names);
        EXPECT_EQ(transactionsSnapshot(), rows);
    }
}

TEST_F(DuplicateNamesTest, AFailureInTheMiddleLeavesEverythingAsItWas) {
    name(1, 1, QStringLiteral("SMITH, JOHN A"));
    name(2, 1, QStringLiteral("Smith, John"));
    name(3, 1, QStringLiteral("SMITH, J"));
    env.exec(QStringLiteral("UPDATE NAMELIST SET OCCUPATION = 'TEACHER' WHERE NAMEID = 2"));
    row(1, 2, 210, 100, QStringLiteral("500"));
    row(2, 3, 210, 100, QStringLiteral("40"));
    const QString names = namesSnapshot();
    const QString rows = transactionsSnapshot();
    // The database refuses to delete name 3, the last step of the merge: by then the rows have
    // moved and the kept name is filled in.
    env.exec(QStringLiteral("CREATE EXCEPTION E_KEEP_NAME 'name 3 stays'"));
    env.exec(QStringLiteral("CREATE TRIGGER T_KEEP_NAME FOR NAMELIST BEFORE DELETE AS BEGIN "
                            "IF (OLD.NAMEID = 3) THEN EXCEPTION E_KEEP_NAME; END"));
    QList<ChangeSet> heard;
    QObject::connect(&dm->events(), &DataEvents::changed, [&](const ChangeSet& c) { heard << c; });

    EXPECT_THROW(MergeNames(*book, 1, {2, 3}), DbError);
    EXPECT_EQ(namesSnapshot(), names);
    EXPECT_EQ(transactionsSnapshot(), rows);
    EXPECT_TRUE(heard.isEmpty());
    // The connection is free for the next piece of work.
    ASSERT_TRUE(MergeNames(*book, 1, {2}).merged());
    EXPECT_EQ(transactionsSnapshot(), QStringLiteral("1,1,1,0,0,500,;2,2,3,0,0,40,"));
}

TEST_F(DuplicateNamesTest, CommandLineListsGroupsAndMerges) {
    if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
    name(1, 1, QStringLiteral("SMITH, JOHN A"));
    name(2, 1, QStringLiteral("Smith, John"));
    name(3, 4, QStringLiteral("ACME PRINTING INC"));
    name(4, 4, QStringLiteral("ACME PRINTING"));
    row(1, 1, 210, 100, QStringLiteral("600"));
    row(2, 2, 210, 100, QStringLiteral("500"));
    row(3, 4, 400, 700, QStringLiteral("300"));
    env.closeTdm();
    QTemporaryDir home;
    const QString app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
    ASSERT_TRUE(QDir().mkpath(app));
    ASSERT_TRUE(QFile::copy(env.databasePath(), app + QStringLiteral("/ledradb.gdb")));
    QFile ini(app + QStringLiteral("/LEDRAPRG.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nCurrentCycle=2026\n");
    ini.close();

    const CliRun listed = runCli({QStringLiteral("duplicates"), kFiler}, home.path());
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out, QStringLiteral("3\tACME PRINTING INC\t1 ELM ST\t85701\t0\t\n"
                                         "4\tACME PRINTING\t1 ELM ST\t85701\t1\t\n"
                                         "\n"
                                         "1\tSMITH, JOHN A\t1 ELM ST\t85701\t1\t600.00\n"
                                         "2\tSmith, John\t1 ELM ST\t85701\t1\t500.00\n"));

    const CliRun otherType = runCli({QStringLiteral("merge-names"), kFiler, QStringLiteral("1"), QStringLiteral("3")}, home.path());
    EXPECT_EQ(otherType.status, 1);
    EXPECT_TRUE(otherType.err.contains(QStringLiteral("different types"))) << otherType.err.toStdString();
    const CliRun unknown = runCli({QStringLiteral("merge-names"), kFiler, QStringLiteral("1"), QStringLiteral("8")}, home.path());
    EXPECT_EQ(unknown.status, 1);

    const CliRun merged = runCli({QStringLiteral("merge-names"), kFiler, QStringLiteral("1"), QStringLiteral("2")}, home.path());
    ASSERT_EQ(merged.status, 0) << merged.err.toStdString();
    EXPECT_EQ(merged.out, QStringLiteral("1 rows moved to name 1; 1 names deleted.\n"
                                         "The merged contributor is $100.00 over the cap.\n"));
    const CliRun after = runCli({QStringLiteral("duplicates"), kFiler}, home.path());
    EXPECT_EQ(after.out, QStringLiteral("3\tACME PRINTING INC\t1 ELM ST\t85701\t0\t\n"
                                        "4\tACME PRINTING\t1 ELM ST\t85701\t1\t\n"));
}
