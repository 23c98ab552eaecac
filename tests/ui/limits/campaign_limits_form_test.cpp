/*
 * Tests the campaign limits window against the LIMITS rows that LimitsFixture seeds. Each cap
 * takes two grid rows: the first holds the description and three amounts, and the second holds the
 * cycle and the statute, which spans the amount columns. The tests check that newest cycles come
 * first, that the open committee's caps in the current cycle are marked in bold, and that the note
 * below the grid covers a cycle with no caps. FormCreate is called after construction and before
 * any grid or label is read.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "ui/limits/campaign_limits_form.h"
#include "core/limits/limits_fixture.h"
#include "store/tdm.h"

namespace {

class CampaignLimitsFormTest : public LimitsFixture {};

// Returns an empty string when the cell has no item, so a failed comparison shows a readable value
// instead of dereferencing null.
QString cellText(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

TEST_F(CampaignLimitsFormTest, ListsEveryCapNewestCycleFirstOnTwoLines) {
    // Adds a third cap to cycle 2026 with a fractional amount, so the grid's thousands separators
    // and cents can be checked: 1234567.5 is expected as "$1,234,567.50".
    env.exec(QStringLiteral("INSERT INTO LIMITS VALUES (2026, 3, 'Candidate Committee', '01/01/2025', 13500, "
                            "1234567.5, 'A.R.S. 16-905(G)', 11000, 0, 0)"));
    TCampaignLimitsForm form(*book);
    form.FormCreate();
    QTableWidget* grid = form.grdLimits();
    EXPECT_EQ(form.recordCount(), env.value(QStringLiteral("select count(*) from LIMITS")).toInt());
    // Two grid rows per record, so the row count is twice the record count.
    EXPECT_EQ(grid->rowCount(), form.recordCount() * 2);

    // Cycle 2026, types 1, 2, 3 come first.
    EXPECT_EQ(cellText(grid, 0, 0), QStringLiteral("Individual contribution to a candidate"));
    EXPECT_EQ(cellText(grid, 0, 1), QStringLiteral("$6,750.00"));
    EXPECT_EQ(cellText(grid, 0, 2), QStringLiteral("$5,500.00"));
    EXPECT_EQ(cellText(grid, 0, 3), QStringLiteral("$5,500.00"));
    EXPECT_EQ(cellText(grid, 1, 0), QStringLiteral("2026"));
    EXPECT_EQ(cellText(grid, 1, 1), QStringLiteral("A.R.S. 16-905(A)(1)&(A)(2)&(B)(1)"));
    // The statute cell on the second line spans the three amount columns.
    EXPECT_EQ(grid->columnSpan(1, 1), 3);
    // Row 4 is the first line of the third record, the cap inserted above, because records sit at
    // rows 0-1, 2-3 and 4-5.
    EXPECT_EQ(cellText(grid, 4, 0), QStringLiteral("Candidate Committee"));
    EXPECT_EQ(cellText(grid, 4, 3), QStringLiteral("$1,234,567.50"));
    // Rows 6 and 7 start the next older cycle, 2024, after all three 2026 caps.
    EXPECT_EQ(cellText(grid, 6, 0), QStringLiteral("Individual contribution to a candidate"));
    EXPECT_EQ(cellText(grid, 7, 0), QStringLiteral("2024"));
    // Read-only.
    EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);
}

TEST_F(CampaignLimitsFormTest, TheCapsOfTheOpenCommitteeAreMarkedInTheCurrentCycle) {
    struct Case {
        const char* what;
        const char* update;  // ORGS change of the committee
        int column;          // -1: nothing marked
        const char* note;
    };
    // Columns 1, 2 and 3 hold the Local, Legislative and Statewide amounts, as the notes show, and
    // the office chosen picks which one is bold.
    const Case cases[] = {
        {"legislative office", "CANDOFFICEID = 3001", 2, "Marked: the Legislative caps of cycle 2026, which apply to this committee."},
        {"statewide office", "CANDOFFICEID = 2001", 3, "Marked: the Statewide caps of cycle 2026, which apply to this committee."},
        {"no office", "CANDOFFICEID = NULL", 1, "Marked: the Local caps of cycle 2026, which apply to this committee."},
        {"not a candidate committee", "COMMITTEETYPEID = 2", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the committee to a candidate committee with no office before each case, so no
        // change from an earlier case carries over.
        env.exec(QStringLiteral("UPDATE ORGS SET COMMITTEETYPEID = 1, CANDOFFICEID = NULL"));
        env.exec(QStringLiteral("UPDATE ORGS SET ") + QString::fromLatin1(c.update));
        TCampaignLimitsForm form(*book);
        form.FormCreate();
        EXPECT_EQ(form.markedColumn(), c.column);
        EXPECT_EQ(form.lblApplies()->text(), QString::fromLatin1(c.note));
        QTableWidget* grid = form.grdLimits();
        int marked = 0;
        // Stepping by two visits only the first line of each record, where the amounts are.
        for (int row = 0; row < grid->rowCount(); row += 2)
            for (int col = 1; col <= 3; ++col) {
                if (!grid->item(row, col)->font().bold()) continue;
                ++marked;
                EXPECT_EQ(col, c.column);
                EXPECT_EQ(cellText(grid, row + 1, 0), QStringLiteral("2026"));
            }
        // One mark per cap of the current cycle.
        EXPECT_EQ(marked, c.column < 0 ? 0 : env.value(QStringLiteral("select count(*) from LIMITS where CYCLE = 2026")).toInt());
    }
}

TEST_F(CampaignLimitsFormTest, ACycleWithoutCapsSaysSoAndOffersNewCycle) {
    env.exec(QStringLiteral("UPDATE ORGS SET COMMITTEETYPEID = 1, CANDOFFICEID = NULL"));
    // Cycle 2028 has no LIMITS rows here, so no cap can be marked.
    dm->opt().CurrentCycle = 2028;
    TCampaignLimitsForm form(*book);
    form.FormCreate();
    form.show();
    EXPECT_EQ(form.lblApplies()->text(),
              QStringLiteral("Cycle 2028 has no caps yet, so nothing is marked. Start them with \"New Cycle...\"."));
    EXPECT_FALSE(form.lblApplies()->text().startsWith(QStringLiteral("Marked")));
    // The window is shown first so that focus is set, and the expectation is that the New Cycle
    // button has it.
    EXPECT_EQ(form.focusWidget(), static_cast<QWidget*>(form.btnNewCycle()));
    QTableWidget* grid = form.grdLimits();
    for (int row = 0; row < grid->rowCount(); row += 2)
        for (int col = 1; col <= 3; ++col) EXPECT_FALSE(grid->item(row, col)->font().bold());
}

}  // namespace
