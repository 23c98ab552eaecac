/*
 * Tests cap editing through TLimitEditForm, opened on the list's current row, and starting a new
 * cycle from the campaign limits list, with a Super PAC cap added to it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>

#include "ui/limits/campaign_limits_form.h"
#include "core/limits/limit_rules.h"
#include "core/limits/limits_fixture.h"
#include "store/tdm.h"

namespace {

class LimitEditFormTest : public LimitsFixture {};

TEST_F(LimitEditFormTest, ACapIsEditedInWholeDollarsAndTheListShowsIt) {
    TCampaignLimitsForm list(*book);
    list.FormCreate();
    // Selects the cycle 2026, type 1 cap, whose Local amount starts at $6,750.
    list.locate(2026, 1);
    ASSERT_NE(list.currentLimit(), nullptr);

    TLimitEditForm edit(*dm, *list.currentLimit(), false);
    edit.show();
    // Cents are refused: the Local amount message is shown, focus returns to the field, and the
    // stored cap stays $6,750.
    edit.edtAmount(0)->setText(QStringLiteral("6900.50"));
    edit.btnOkClick();
    EXPECT_EQ(env.prompter().texts(), QStringList{LimitAmountMessage(LimitField::Local)});
    EXPECT_EQ(edit.focusWidget(), edit.edtAmount(0));
    EXPECT_EQ(LimitAmount(*dm, 2026, 1, false, OfficeLevel::Local), Currency::fromDollars(6750));

    // A thousands separator is accepted, and the cap is stored as $6,900.
    edit.edtAmount(0)->setText(QStringLiteral("6,900"));
    edit.btnOkClick();
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    EXPECT_EQ(LimitAmount(*dm, 2026, 1, false, OfficeLevel::Local), Currency::fromDollars(6900));
    // Calling FormCreate again reloads the grid from the table so the new amount shows.
    list.FormCreate();
    EXPECT_EQ(list.grdLimits()->item(0, 1)->text(), QStringLiteral("$6,900.00"));
}

TEST_F(LimitEditFormTest, ANewCycleStartsFromThePreviousCyclesCapsAndAddsItsSuperPacCap) {
    TCampaignLimitsForm list(*book);
    list.FormCreate();
    const int before = list.recordCount();
    // Starting cycle 2028 adds two records and selects its type 1 cap; starting it again fails
    // with a single prompt.
    ASSERT_TRUE(list.startCycle(2028));
    EXPECT_EQ(list.recordCount(), before + 2);
    ASSERT_NE(list.currentLimit(), nullptr);
    EXPECT_EQ(list.currentLimit()->cycle, 2028);
    EXPECT_EQ(list.currentLimit()->contributionType, 1);
    EXPECT_FALSE(list.startCycle(2028));
    EXPECT_EQ(env.prompter().texts().size(), 1);

    LimitRow superPac;
    superPac.cycle = 2028;
    superPac.contributionType = 3;
    TLimitEditForm add(*dm, superPac, true);
    add.edtDescription()->setText(QStringLiteral("Super PAC contribution to a candidate"));
    // All five amount fields are zeroed first, then the first is set to $9,000.
    for (int i = 0; i < 5; ++i) add.edtAmount(i)->setText(QStringLiteral("0"));
    add.edtAmount(0)->setText(QStringLiteral("9000"));
    add.btnOkClick();
    EXPECT_EQ(add.result(), QDialog::Accepted) << env.prompter().texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(LimitAmount(*dm, 2028, 3, false, OfficeLevel::Local), Currency::fromDollars(9000));
}

}  // namespace
