/*
 * Exercises finding committee names that look alike, reading their row counts and cycle totals,
 * and merging a group into one kept name. Each test builds names and rows through the fixture's
 * name and row helpers, then checks FindDuplicateNames, ReadDuplicateMoney, PreviewMerge and
 * MergeNames against snapshots of the name and transaction tables. A merge repoints every
 * reference to the kept name, fills the kept name's empty details, carries not-same pairs over,
 * deletes the merged names and announces a single change. A refused or failing merge must leave
 * both tables and the change listeners as they were. The last test drives the same operations
 * through the command line program.
 */
#include "core/ledger/name_merge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/ledger/posting.h"
#include "core/names/duplicate_names_fixture.h"
#include "store/change_set.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "support/cli_runner.h"

// Names 1 and 2 share this committee and type 1 and so form one group; name 3 has type 4 and name
// 4 belongs to another committee, so neither joins them. Names 5 and 6 form a second group of type
// 2. Row 6 is credited to no name, but the update below names name 1 as its solicitor.
TEST_F(DuplicateNamesTest, FindsTheCommitteesGroupsWithRowsAndCycleTotals) {
    name(1, 1, QStringLiteral("SMITH, JOHN A"));
    name(2, 1, QStringLiteral("Smith, John"));
    name(3, 4, QStringLiteral("SMITH, JOHN"));  // a vendor: another type
    name(4, 1, QStringLiteral("SMITH, JOHN"), QStringLiteral("85701"), kOtherFiler);
    name(5, 2, QStringLiteral("FRIENDS OF ELM PAC"));
    name(6, 2, QStringLiteral("Friends of Elm PAC, Inc."));
    row(1, 1, 210, 100, QStringLiteral("600"));
    row(2, 2, 210, 100, QStringLiteral("500"));
    row(3, 2, 100, 210, QStringLiteral("50"));                        // a refund
    row(4, 2, 210, 100, QStringLiteral("70"), 0, QDate(2023, 6, 1));  // before the window
    row(5, 5, 220, 100, QStringLiteral("250"));
    row(6, 0, 210, 100, QStringLiteral("10"));
    env.exec(QStringLiteral("UPDATE TRANSACT SET CECSOLICITORNAMEID = 1 WHERE TRANSID = 6"));

    // The type 2 group comes back before the type 1 group. The second argument narrows the search
    // to one type: type 4 holds only name 3, so it yields no group, and type 2 yields just the
    // group {5, 6}.
    QList<DuplicateGroup> groups = FindDuplicateNames(*book);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(idsOf(groups.at(0)), (QList<int>{5, 6}));
    EXPECT_EQ(idsOf(groups.at(1)), (QList<int>{1, 2}));
    EXPECT_TRUE(FindDuplicateNames(*book, 4).isEmpty());
    EXPECT_EQ(FindDuplicateNames(*book, 2).size(), 1);

    // ReadDuplicateMoney fills in the counts and totals of the groups passed to it.
    ReadDuplicateMoney(*book, groups);
    const DuplicateName& a = groups.at(1).names.at(0);
    const DuplicateName& b = groups.at(1).names.at(1);
    EXPECT_EQ(a.rows, 2);  // its contribution and the row it solicited
    // Name 2 is named on rows 2, 3 and 4; the refund and the row dated before the window are
    // counted here even though they are not counted as given.
    EXPECT_EQ(b.rows, 3);
    EXPECT_EQ(a.cycleTotal.formattedPlain(), QStringLiteral("$600.00"));
    // The cycle total for name 2 is 500 less the 50 refund, which gives 450; row 4 falls before
    // the window and adds nothing.
    EXPECT_EQ(b.cycleTotal.formattedPlain(), QStringLiteral("$450.00"));
    // Name 5's total comes from a row on account 220, so totals are not limited to account 210.
    EXPECT_EQ(groups.at(0).names.at(0).cycleTotal.formattedPlain(), QStringLiteral("$250.00"));
    // The totals are the limit check's own.
    EXPECT_EQ(b.cycleTotal, ContributorStanding(*book, ContributorClass::Individual, 2).given);
}

// Name 1 has only EMPLOYER set, and name 2 has occupation, employer, email and USER4 set, so the
// name snapshot shows which details fill in. Row 3 points at name 2 as solicitor and candidate but
// is credited to no name. Rows 4 and 5 are a bill of name 4 and a payment linked to it, and the
// bill is marked partly paid. Names 2 and 5 are marked as not the same.
TEST_F(DuplicateNamesTest, MergeMovesEveryReferenceAndKeepsBillsAndTotalsRight) {
    name(1, 1, QStringLiteral("SMITH, JOHN A"));
    name(2, 1, QStringLiteral("Smith, John"));
    name(3, 4, QStringLiteral("ACME PRINTING INC"));
    name(4, 4, QStringLiteral("ACME PRINTING"));
    name(5, 5, QStringLiteral("ELM, ANN"));
    env.exec(QStringLiteral(
        "UPDATE NAMELIST SET OCCUPATION = 'TEACHER', EMPLOYER = 'ELM SCHOOL', EMAIL = "
        "'js@example.com', USER4 = 'IND' WHERE NAMEID = 2"));
    env.exec(QStringLiteral("UPDATE NAMELIST SET EMPLOYER = 'SELF' WHERE NAMEID = 1"));
    row(1, 1, 210, 100, QStringLiteral("600"));
    row(2, 2, 210, 100, QStringLiteral("500"));
    row(3, 0, 210, 100, QStringLiteral("25"));
    env.exec(QStringLiteral(
        "UPDATE TRANSACT SET CECSOLICITORNAMEID = 2, CANDIDATEID = 2 WHERE TRANSID = 3"));
    row(4, 4, 400, 700, QStringLiteral("300"));     // a bill of the second ACME
    row(5, 4, 100, 400, QStringLiteral("100"), 4);  // and a payment of it
    env.exec(QStringLiteral("UPDATE TRANSACT SET PAID = 'F' WHERE TRANSID = 4"));
    MarkNamesNotSame(*book, 2, 5);

    // Each half is under the cap of $1000; together they are over it.
    EXPECT_TRUE(limitViolations().isEmpty());
    // Taken before the merge, so it can be checked afterwards that no amount moved between
    // accounts.
    const Currency received =
        SumTransactions(*book, 210, 100, QDate(2025, 1, 1), QDate(2025, 12, 31));
    const Currency billBalance = BillBalance(*book, 4);

    // Two rows move: row 2, credited to name 2, and row 3, which refers to name 2. The merged
    // total is 600 + 500 = 1100, which is $100 over the $1000 cap.
    const MergePreview preview = PreviewMerge(*book, 1, {2});
    EXPECT_TRUE(preview.problem.isEmpty());
    EXPECT_EQ(preview.rowsToMove, 2);
    EXPECT_TRUE(preview.capApplies);
    EXPECT_EQ(preview.mergedTotal.formattedPlain(), QStringLiteral("$1100.00"));
    ASSERT_TRUE(preview.overCap());
    EXPECT_EQ(preview.overCap()->formattedPlain(), QStringLiteral("$100.00"));

    QList<ChangeSet> heard;
    // Every change the data module announces during the merges below is collected here.
    QObject::connect(&dm->events(), &DataEvents::changed, [&](const ChangeSet& c) { heard << c; });
    const MergeResult people = MergeNames(*book, 1, {2});
    ASSERT_TRUE(people.merged()) << people.problem.toStdString();
    EXPECT_EQ(people.rowsMoved, 2);
    ASSERT_TRUE(people.overCap);
    EXPECT_EQ(MergedOverCapMessage(*people.overCap),
              QStringLiteral("The merged contributor is $100.00 over the cap."));
    // The whole merge is announced as one change, naming both the deleted name and the account its
    // rows were posted to.
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard.first().touchesName(kFiler, 2));
    EXPECT_TRUE(heard.first().touchesAccount(kFiler, 210));

    // The vendor merge moves the bill and its payment. No cap applies to this type, so overCap
    // stays empty.
    const MergeResult vendors = MergeNames(*book, 3, {4});
    ASSERT_TRUE(vendors.merged());
    EXPECT_EQ(vendors.rowsMoved, 2);
    EXPECT_FALSE(vendors.overCap);

    // Every reference names the kept names; numbers, links, amounts and the paid mark stay.
    EXPECT_EQ(transactionsSnapshot(),
              QStringLiteral("1,1,1,0,0,600,;2,2,1,0,0,500,;3,3,0,1,1,25,;4,4,3,0,0,300,F;"
                             "5,4,3,0,0,100,"));
    // The kept name's empty details come from the merged one; its own stay.
    EXPECT_EQ(namesSnapshot(), QStringLiteral("1,SMITH, JOHN A,TEACHER,SELF,js@example.com,IND;"
                                              "3,ACME PRINTING INC,,,,;5,ELM, ANN,,,,"));
    // The pair said not to be the same goes over to the kept name.
    EXPECT_EQ(ReadNotSamePairs(*book), (QSet<NamePair>{{1, 5}}));

    // Moving references leaves sums and the bill balance unchanged: 300 billed less the 100 paid
    // is 200.
    EXPECT_EQ(SumTransactions(*book, 210, 100, QDate(2025, 1, 1), QDate(2025, 12, 31)), received);
    EXPECT_EQ(BillBalance(*book, 4), billBalance);
    EXPECT_EQ(BillBalance(*book, 4).formattedPlain(), QStringLiteral("$200.00"));
    EXPECT_EQ(ContributorStanding(*book, ContributorClass::Individual, 1).given.formattedPlain(),
              QStringLiteral("$1100.00"));
    // The limit check now sees one contributor above the cap, reported under the kept name.
    EXPECT_EQ(limitViolations(),
              QStringList{QStringLiteral(
                  "Individual Contribution Limit Violation: SMITH, JOHN A $100.00 over the cap")});
    // Names 2 and 4 have been deleted, so no group is left.
    EXPECT_TRUE(FindDuplicateNames(*book).isEmpty());
}

// Each refusal below is checked against the merge, against the preview, and against both snapshots
// taken first.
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
    // Name 9 exists, but under another committee, so it is reported the same way as an unknown
    // number.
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
        // The preview reports exactly the merge's problem text, so a caller can show the refusal
        // before trying the merge.
        EXPECT_EQ(PreviewMerge(*book, r.keep, r.others).problem, result.problem);
        EXPECT_EQ(namesSnapshot(), names);
        EXPECT_EQ(transactionsSnapshot(), rows);
    }
}

// Two names are merged into name 1, and name 2 carries an occupation the kept name lacks, so the
// rollback has both row moves and a detail fill to undo.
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
    env.exec(
        QStringLiteral("CREATE TRIGGER T_KEEP_NAME FOR NAMELIST BEFORE DELETE AS BEGIN "
                       "IF (OLD.NAMEID = 3) THEN EXCEPTION E_KEEP_NAME; END"));
    QList<ChangeSet> heard;
    QObject::connect(&dm->events(), &DataEvents::changed, [&](const ChangeSet& c) { heard << c; });

    // The database error escapes MergeNames. Both tables match the snapshots and no change is
    // announced, so every earlier step of the merge was undone along with the failed delete.
    EXPECT_THROW(MergeNames(*book, 1, {2, 3}), DbError);
    EXPECT_EQ(namesSnapshot(), names);
    EXPECT_EQ(transactionsSnapshot(), rows);
    EXPECT_TRUE(heard.isEmpty());
    // The connection is free for the next piece of work.
    ASSERT_TRUE(MergeNames(*book, 1, {2}).merged());
    // Row 1 now names name 1. Row 2 still names name 3, which was left out of this merge.
    EXPECT_EQ(transactionsSnapshot(), QStringLiteral("1,1,1,0,0,500,;2,2,3,0,0,40,"));
}

// Runs the command line program against a copy of the database file, checking the listing, two
// refusals and a merge.
TEST_F(DuplicateNamesTest, CommandLineListsGroupsAndMerges) {
    // LEDRA_CLI must be set for the program to run, so the test is skipped without it.
    if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
    name(1, 1, QStringLiteral("SMITH, JOHN A"));
    name(2, 1, QStringLiteral("Smith, John"));
    name(3, 4, QStringLiteral("ACME PRINTING INC"));
    name(4, 4, QStringLiteral("ACME PRINTING"));
    row(1, 1, 210, 100, QStringLiteral("600"));
    row(2, 2, 210, 100, QStringLiteral("500"));
    row(3, 4, 400, 700, QStringLiteral("300"));
    // The test's data module is closed before the database file is copied and opened by the
    // program.
    env.closeTdm();
    QTemporaryDir home;
    // The copied database and the ini file sit in the application folder under a temporary home,
    // and that home is passed to each run.
    const QString app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
    ASSERT_TRUE(QDir().mkpath(app));
    ASSERT_TRUE(QFile::copy(env.databasePath(), app + QStringLiteral("/ledradb.gdb")));
    QFile ini(app + QStringLiteral("/LEDRAPRG.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The ini gives the program a current cycle.
    ini.write("[General]\nCurrentCycle=2026\n");
    ini.close();

    // The listing has one tab-separated line per name, with a blank line between groups: number,
    // name, address, ZIP, row count and cycle total. The total is empty for the vendor names.
    const CliRun listed = runCli({QStringLiteral("duplicates"), kFiler}, home.path());
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out, QStringLiteral("3\tACME PRINTING INC\t1 ELM ST\t85701\t0\t\n"
                                         "4\tACME PRINTING\t1 ELM ST\t85701\t1\t\n"
                                         "\n"
                                         "1\tSMITH, JOHN A\t1 ELM ST\t85701\t1\t600.00\n"
                                         "2\tSmith, John\t1 ELM ST\t85701\t1\t500.00\n"));

    // A refused merge exits with status 1 and prints its reason on standard error.
    const CliRun otherType =
        runCli({QStringLiteral("merge-names"), kFiler, QStringLiteral("1"), QStringLiteral("3")},
               home.path());
    EXPECT_EQ(otherType.status, 1);
    EXPECT_TRUE(otherType.err.contains(QStringLiteral("different types")))
        << otherType.err.toStdString();
    const CliRun unknown =
        runCli({QStringLiteral("merge-names"), kFiler, QStringLiteral("1"), QStringLiteral("8")},
               home.path());
    EXPECT_EQ(unknown.status, 1);

    // A successful merge reports the rows moved and the names deleted, then the cap message: 600 +
    // 500 is $100 over.
    const CliRun merged =
        runCli({QStringLiteral("merge-names"), kFiler, QStringLiteral("1"), QStringLiteral("2")},
               home.path());
    ASSERT_EQ(merged.status, 0) << merged.err.toStdString();
    EXPECT_EQ(merged.out, QStringLiteral("1 rows moved to name 1; 1 names deleted.\n"
                                         "The merged contributor is $100.00 over the cap.\n"));
    // After the merge only the vendor group is listed.
    const CliRun after = runCli({QStringLiteral("duplicates"), kFiler}, home.path());
    EXPECT_EQ(after.out, QStringLiteral("3\tACME PRINTING INC\t1 ELM ST\t85701\t0\t\n"
                                        "4\tACME PRINTING\t1 ELM ST\t85701\t1\t\n"));
}
