/*
 * Tests the duplicate names window on four names in two groups: two vendors with no transactions,
 * and two individuals whose cycle receipts together go over a Local cap lowered to $1,000. The
 * tests check what the tree shows, the merged total against the cap for the chosen name, a merge
 * that asks before it acts, and how "not the same" hides a pair for good. FormCreate fills the
 * tree, and selectName picks the name to keep.
 */
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "core/names/duplicate_names.h"
#include "core/names/names_fixture.h"
#include "ui/names/find_duplicates_form.h"

namespace {

class FindDuplicatesWindowTest : public NamesTest {
protected:
    void SetUp() override {
        NamesTest::SetUp();
        // With the cap lowered to $1,000, the merged total of $600 + $500 + $25 = $1,125 is $125
        // over.
        dm->opt().CurrentCycle = 2026;  // limit window 01/01/2025 to 12/31/2025
        env.exec(QStringLiteral(
            "UPDATE LIMITS SET LOCALLIMIT = 1000 WHERE CYCLE = 2026 AND CONTRIBUTIONTYPE = 1"));
        env.addName(kFiler, 1, 1, QStringLiteral("SMITH, JOHN A"), QStringLiteral("IND"));
        env.addName(kFiler, 2, 1, QStringLiteral("Smith, John"), QStringLiteral("IND"));
        env.addName(kFiler, 3, 4, QStringLiteral("ACME PRINTING INC"));
        env.addName(kFiler, 4, 4, QStringLiteral("The Acme Printing Co."));
        // Name 1 gets $600, and name 2 gets $500 and $25, totalling $525; all dates fall inside
        // the 2025 window.
        env.addTransaction(kFiler, 1, 1, 210, 100, QStringLiteral("600"), QDate(2025, 3, 1));
        env.addTransaction(kFiler, 2, 2, 210, 100, QStringLiteral("500"), QDate(2025, 4, 1));
        env.addTransaction(kFiler, 3, 2, 210, 100, QStringLiteral("25"), QDate(2025, 5, 1));
    }

    // Each line of the tree: a group's heading, or a name's cells joined by "|".
    static QStringList shown(const TFindDuplicatesForm& f) {
        QStringList out;
        for (int g = 0; g < f.trvGroups()->topLevelItemCount(); ++g) {
            QTreeWidgetItem* head = f.trvGroups()->topLevelItem(g);
            out << head->text(0);
            for (int i = 0; i < head->childCount(); ++i) {
                QStringList cells;
                // Five cells per name: name, address, zip, row count and cycle total, which is
                // blank for vendors.
                for (int c = 0; c < 5; ++c) cells << head->child(i)->text(c);
                out << cells.join(QLatin1Char('|'));
            }
        }
        return out;
    }
};

}  // namespace

TEST_F(FindDuplicatesWindowTest, ShowsGroupsWithRowsTotalsAndTheMergedTotalAgainstTheCap) {
    TFindDuplicatesForm form(*book);
    form.FormCreate();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Find Duplicate Names"));
    EXPECT_EQ(shown(form),
              (QStringList{
                  QStringLiteral("Vendor: 2 names, 0 rows"),
                  QStringLiteral("ACME PRINTING INC|1 ELM ST|85701|0|"),
                  QStringLiteral("The Acme Printing Co.|1 ELM ST|85701|0|"),
                  QStringLiteral("Individual: 2 names, 3 rows, together $1,125.00 in the cycle"),
                  QStringLiteral("SMITH, JOHN A|1 ELM ST|85701|1|$600.00"),
                  QStringLiteral("Smith, John|1 ELM ST|85701|2|$525.00"),
              }));
    // The first name of the first group is picked.
    EXPECT_EQ(form.currentNameId(), 3);
    EXPECT_TRUE(form.lblMerged()->text().contains(QStringLiteral("No contribution cap applies")));

    // Keeping name 2 moves name 1's single transaction onto it: $1,125 against $1,000 leaves $125
    // over.
    ASSERT_TRUE(form.selectName(2));
    EXPECT_EQ(form.lblMerged()->text(),
              QStringLiteral("Keeping Smith, John: 1 transaction moves to it. Merged total "
                             "$1,125.00 against the cap "
                             "of $1,000.00: $125.00 over the cap."));
    EXPECT_TRUE(form.btnMerge()->isEnabled());
}

TEST_F(FindDuplicatesWindowTest, MergeAsksThenMergesAndSaysTheMergedContributorIsOverTheCap) {
    TFindDuplicatesForm form(*book);
    form.FormCreate();
    // Keeping name 1 means name 2's two transactions would move.
    ASSERT_TRUE(form.selectName(1));

    // No: nothing changes.
    env.prompter().queueAnswer(Prompter::Answer::No);
    form.btnMergeClick();
    EXPECT_TRUE(env.prompter().saw(
        QStringLiteral("Merge 1 other name into \"SMITH, JOHN A\"?\n2 transactions move to "
                       "\"SMITH, JOHN A\" and the other names are "
                       "deleted.")));
    EXPECT_EQ(nameCount(), 4);

    env.prompter().clear();
    env.prompter().queueAnswer(Prompter::Answer::Yes);
    form.btnMergeClick();
    EXPECT_EQ(nameCount(), 3);
    // After the merge, all three transactions belong to name 1.
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE NAMEID = 1")).toInt(),
              3);
    EXPECT_TRUE(
        env.prompter().saw(QStringLiteral("The merged contributor is $125.00 over the cap.")))
        << env.prompter().texts().join(QLatin1Char('|')).toStdString();
    // The group is gone; the vendors stay.
    EXPECT_EQ(form.groups().size(), 1);
}

TEST_F(FindDuplicatesWindowTest, NotTheSameHidesThePairAndKeepsItHidden) {
    TFindDuplicatesForm form(*book);
    form.FormCreate();
    ASSERT_TRUE(form.selectName(4));
    env.prompter().queueAnswer(Prompter::Answer::Yes);
    // Marking name 4 as not the same as name 3 removes the vendor group; the pair is stored, so a
    // new window also shows only the individuals.
    form.btnNotSameClick();
    EXPECT_TRUE(env.prompter().saw(
        QStringLiteral("Keep \"The Acme Printing Co.\" apart from \"ACME PRINTING INC\"?\nThe "
                       "finder will not offer them as one again.")));
    EXPECT_EQ(form.groups().size(), 1);
    EXPECT_EQ(form.groups().first().nameTypeId, 1);
    EXPECT_EQ(ReadNotSamePairs(*book), (QSet<NamePair>{{3, 4}}));

    TFindDuplicatesForm again(*book);
    again.FormCreate();
    EXPECT_EQ(again.groups().size(), 1);
}
