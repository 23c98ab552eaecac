/*
 * Drives the windows that keep the reporting-period calendar. These are the periods list
 * (TReportingPeriodsForm) with its grid and delete, the edit window (TPeriodEditForm) with its
 * validation, typed dates and derived filing days, the selection window (TPeriodSelectForm), and
 * the main form's status-bar period text. Rows live in the PERIODS table: env reads them, and they
 * are written either through the forms or directly by SavePeriod. dm().opt() holds the current
 * cycle and period the forms select. A stored ENDFILINGDATE is the day after the Filing Through
 * day the windows show, so shown and stored dates differ by one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "frame_fixture.h"
#include "core/shell/frame_logic.h"
#include "ui/shell/period_select_form.h"
#include "ui/shell/reporting_periods_form.h"
#include "store/opt_data.h"
#include "store/data_events.h"
#include "store/period_rules.h"
#include "support/modal_windows.h"
#include "ui/base/date_field.h"

namespace {

class ReportingPeriodsFormTest : public FrameTest {
protected:
    // Finds a period's row by comparing the cycle in column 0 and the period id in column 1 as
    // integers. It returns -1 when none matches, which the delete test uses to prove a row left
    // the grid.
    int rowOf(QTableWidget* grid, int cycle, int periodId) {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text().toInt() == cycle && grid->item(r, 1)->text().toInt() == periodId) return r;
        return -1;
    }
    // The 4th quarter of 2026 as Add opens it: only the begin date known.
    static PeriodRow newQuarter() {
        // End and filing dates stay unset, so tests see what the window fills in or demands.
        PeriodRow start;
        start.cycle = 2026;
        start.periodId = 3;
        start.specialReport = QStringLiteral("N");
        start.beginDate = QDate(2026, 10, 1);
        return start;
    }
    // Counts straight from the table, so a refused save reads 0 whatever the grid shows.
    int periodCount(int cycle, int periodId) {
        return env.value(QStringLiteral("select count(*) from PERIODS where CYCLE = %1 and PERIODID = %2")
                             .arg(cycle)
                             .arg(periodId))
            .toInt();
    }
};

}  // namespace

TEST_F(ReportingPeriodsFormTest, ListsEveryPeriodWithTheLastFilingDayAndTheHiddenOnes) {
    // Set before the form is built, since the current-row check below depends on them at
    // construction.
    dm().opt().CurrentCycle = 2026;
    dm().opt().CurrentPeriod = 2;
    TReportingPeriodsForm form(dm());
    QTableWidget* grid = form.grid();
    EXPECT_EQ(grid->rowCount(), env.value(QStringLiteral("select count(*) from PERIODS")).toInt());
    EXPECT_EQ(grid->currentRow(), rowOf(grid, 2026, 2));

    // Period 99 of 2026 is the hidden period in the test data; it is asserted found before being
    // used as a row index.
    const int hidden = rowOf(grid, 2026, 99);
    ASSERT_GE(hidden, 0);
    EXPECT_EQ(grid->item(hidden, TReportingPeriodsForm::ColPeriodName)->text(), QStringLiteral("**Activity starting 7/1/2025"));
    EXPECT_EQ(grid->item(hidden, TReportingPeriodsForm::ColFirstFiling)->text(), QStringLiteral("01/01/2026"));
    // ENDFILINGDATE 01/20/2026 is the day after the last filing day.
    EXPECT_EQ(grid->item(hidden, TReportingPeriodsForm::ColFilingThrough)->text(), QStringLiteral("01/19/2026"));
    // The Reports column reads Hidden for this row and Offered for an ordinary one.
    EXPECT_EQ(grid->item(hidden, TReportingPeriodsForm::ColReports)->text(), QStringLiteral("Hidden"));
    EXPECT_EQ(grid->item(rowOf(grid, 2026, 2), TReportingPeriodsForm::ColReports)->text(), QStringLiteral("Offered"));
}

TEST_F(ReportingPeriodsFormTest, APeriodIsAddedThroughItsWindowAndABadOneIsRefusedAtItsField) {
    PeriodRow start;
    start.cycle = 2026;
    start.periodId = 3;
    start.specialReport = QStringLiteral("N");
    TPeriodEditForm edit(dm(), start, true);
    edit.edtName()->setText(QStringLiteral("2026 1st Quarter Report"));
    edit.edtBegin()->setDate(QDate(2026, 1, 1));
    // The end date lies before the begin date on purpose, so the first OK must be refused.
    edit.edtEnd()->setDate(QDate(2025, 12, 31));
    edit.edtFirstFiling()->setDate(QDate(2026, 4, 1));
    edit.edtFilingThrough()->setDate(QDate(2026, 4, 15));
    edit.show();
    // Called directly instead of clicked; the window validates and saves inside it.
    edit.btnOkClick();
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("The period cannot end before it begins.")});
    EXPECT_EQ(periodCount(2026, 3), 0);
    // Focus goes back to the offending field, so the person can correct it at once.
    EXPECT_EQ(edit.focusWidget(), edit.edtEnd());

    edit.edtEnd()->setDate(QDate(2026, 3, 31));
    edit.btnOkClick();
    // Accepted only after the end date is fixed; the row for period 3 then exists.
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    // The window's "Filing Through" is stored as the day after.
    EXPECT_EQ(env.value(QStringLiteral("select ENDFILINGDATE from PERIODS where CYCLE = 2026 and PERIODID = 3"))
                  .toDate(),
              QDate(2026, 4, 16));
}

TEST_F(ReportingPeriodsFormTest, DatesAreTypedAsWrittenAndATypoIsNamedBeforeTheDatesAreCompared) {
    TPeriodEditForm edit(dm(), newQuarter(), true);
    edit.show();
    // Mouse clicks and key events only reach a window that is shown and exposed, so the test waits
    // for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.edtName()->setText(QStringLiteral("2026 4th Quarter Report"));

    // Typed over a filled field after a click anywhere in it, the date replaces the old one.
    struct Case {
        DateField* field;
        QPoint click;
        QString typed;
        QDate expected;
    };
    // The three fields are clicked at their left edge, centre and right edge, and one date is
    // typed without slashes. Neither the click position nor the separators may decide where the
    // typing lands.
    const QList<Case> cases = {
        {edit.edtEnd(), {4, 4}, QStringLiteral("12/31/2026"), QDate(2026, 12, 31)},
        {edit.edtFirstFiling(), edit.edtFirstFiling()->rect().center(), QStringLiteral("01012027"), QDate(2027, 1, 1)},
        {edit.edtFilingThrough(), {edit.edtFilingThrough()->width() - 4, 4}, QStringLiteral("01/15/2027"),
         QDate(2027, 1, 15)},
    };
    for (const Case& c : cases) {
        // Focus moves away first, so each click enters its field from outside, as a person's
        // would.
        edit.edtName()->setFocus();
        QTest::mouseClick(c.field, Qt::LeftButton, {}, c.click);
        QTest::keyClicks(c.field, c.typed);
        EXPECT_EQ(c.field->date(), c.expected) << c.typed.toStdString() << " shows " << c.field->displayText().toStdString();
    }

    // Not a real date: named as such, in its field, and nothing stored.
    edit.edtEnd()->setFocus();
    // Select all, so the typed text replaces the date rather than mixing with it; February has no
    // 30th day.
    edit.edtEnd()->selectAll();
    QTest::keyClicks(edit.edtEnd(), QStringLiteral("02/30/2026"));
    edit.btnOkClick();
    // Only the typo is named; no message about end and begin order appears, so the date check
    // comes first.
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("'02/30/2026' is not a valid date")});
    EXPECT_EQ(edit.focusWidget(), edit.edtEnd());
    // Nothing reached the table.
    EXPECT_EQ(periodCount(2026, 3), 0);

    edit.edtEnd()->setDate(QDate(2026, 12, 31));
    edit.btnOkClick();
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    EXPECT_EQ(env.value(QStringLiteral("select ENDDATE from PERIODS where CYCLE = 2026 and PERIODID = 3")).toDate(),
              QDate(2026, 12, 31));
}

// The filing days follow a typed end date while they are the ones worked out from it; a day the
// person typed stays.
TEST_F(ReportingPeriodsFormTest, FilingDaysFollowATypedEndDateUntilTypedThemselves) {
    TPeriodEditForm edit(dm(), newQuarter(), true);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    // Focus, select all, type: this replaces a field's content the way a person retyping it would.
    const auto typeInto = [](DateField* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    };
    typeInto(edit.edtEnd(), QStringLiteral("12/31/2026"));
    // With nothing typed in them, the filing days are worked out from the end date. The first
    // filing day is the next day, January 1, and Filing Through is sixteen days after the end,
    // January 16.
    EXPECT_EQ(edit.edtFirstFiling()->date(), QDate(2027, 1, 1));
    EXPECT_EQ(edit.edtFilingThrough()->date(), QDate(2027, 1, 16));

    // Filing Through is now typed, so it is the person's day and keeps it from here on.
    typeInto(edit.edtFilingThrough(), QStringLiteral("01/20/2027"));
    typeInto(edit.edtEnd(), QStringLiteral("11/30/2026"));
    // The end moves back a month. The first filing day still follows it, to December 1, while the
    // typed Filing Through stays January 20.
    EXPECT_EQ(edit.edtFirstFiling()->date(), QDate(2026, 12, 1));
    EXPECT_EQ(edit.edtFilingThrough()->date(), QDate(2027, 1, 20));
}

TEST_F(ReportingPeriodsFormTest, TheCurrentPeriodStaysAndAPeriodWithTransactionsGoesOnlyWhenConfirmed) {
    // One committee, one name and one transaction; the warning for period 2 below counts this
    // transaction.
    env.addCommittee(QStringLiteral("100-0001"), QStringLiteral("SMITH FOR MAYOR"));
    env.addName(QStringLiteral("100-0001"), 1, 1, QStringLiteral("DOE, JANE"));
    env.addTransaction(QStringLiteral("100-0001"), 1, 1, 210, 100, 50.0, QDate(2025, 5, 5));
    dm().opt().CurrentCycle = 2026;
    dm().opt().CurrentPeriod = 1;
    TReportingPeriodsForm form(dm());
    QTableWidget* grid = form.grid();

    // Period 1 is the current period, so deleting it is refused with its own message and the row
    // stays.
    grid->setCurrentCell(rowOf(grid, 2026, 1), 0);
    form.btnDeleteClick();
    EXPECT_EQ(env.prompter().texts(), QStringList{CurrentPeriodDeleteMessage()});
    EXPECT_EQ(periodCount(2026, 1), 1);

    env.prompter().clear();
    // Answering No to the warning about the period's transaction keeps the row.
    env.prompter().queueAnswer(Prompter::Answer::No);
    grid->setCurrentCell(rowOf(grid, 2026, 2), 0);
    form.btnDeleteClick();
    ASSERT_EQ(env.prompter().messages().size(), 1);
    // Exactly one message, its text starting with the count of affected transactions.
    EXPECT_TRUE(env.prompter().texts().first().startsWith(QStringLiteral("1 transaction(s) of your committees")));
    EXPECT_EQ(periodCount(2026, 2), 1);

    // The current cell is still on period 2, so this click deletes the same period, now confirmed;
    // the row leaves both table and grid.
    env.prompter().queueAnswer(Prompter::Answer::Yes);
    form.btnDeleteClick();
    EXPECT_EQ(periodCount(2026, 2), 0);
    EXPECT_EQ(rowOf(grid, 2026, 2), -1);
}

TEST_F(ReportingPeriodsFormTest, PeriodSelectionReachesTheCalendarAndOffersWhatWasAdded) {
    // Opened on cycle 2026, period 2; the row count is taken before anything is added.
    TPeriodSelectForm select(dm(), 2026, 2);
    const int before = select.grid()->rowCount();
    // The driver is handed each modal window as it opens, and any other window is declined. For
    // the periods window it writes a new period straight to the store and accepts, standing in for
    // a person adding one.
    ModalDriver driver([this](QWidget* w) {
        auto* periods = qobject_cast<TReportingPeriodsForm*>(w);
        if (!periods) return false;
        PeriodRow p;
        p.cycle = 2026;
        p.periodId = 3;
        p.name = QStringLiteral("2026 1st Quarter Report");
        p.beginDate = QDate(2026, 1, 1);
        p.endDate = QDate(2026, 3, 31);
        p.beginFilingDate = QDate(2026, 4, 1);
        p.endFilingDate = QDate(2026, 4, 16);
        p.specialReport = QStringLiteral("N");
        SavePeriod(dm(), p);
        periods->accept();
        return true;
    });
    // Opens the periods window modally. When it closes, the selection grid must hold the added row
    // and still stand on period 2.
    select.btnPeriodsClick();
    EXPECT_EQ(driver.seen, QStringList{QStringLiteral("TReportingPeriodsForm")});
    EXPECT_EQ(select.grid()->rowCount(), before + 1);
    // Still on the period it stood on.
    EXPECT_EQ(select.selectedCycle(), 2026);
    EXPECT_EQ(select.selectedPeriod(), 2);
}

TEST_F(ReportingPeriodsFormTest, TheStatusBarFollowsTheCalendarAndTheQuestionOpensThePeriodSelection) {
    quietStart();
    auto form = makeForm();
    dm().opt().CurrentCycle = 2026;
    dm().opt().CurrentPeriod = 3;
    // Period 3 of 2026 is not in the table yet, so the panel shows the no-current-period text.
    form->showCurrentPeriod();
    EXPECT_EQ(form->periodPanelText(), kNoCurrentPeriodText);

    PeriodRow p;
    p.cycle = 2026;
    p.periodId = 3;
    p.name = QStringLiteral("2026 1st Quarter Report");
    p.beginDate = QDate(2026, 1, 1);
    p.endDate = QDate(2026, 3, 31);
    p.beginFilingDate = QDate(2026, 4, 1);
    p.endFilingDate = QDate(2026, 4, 16);
    p.specialReport = QStringLiteral("N");
    SavePeriod(dm(), p);
    // The panel follows the store's write without another showCurrentPeriod call. The filing
    // period ends April 15 because the stored 16th is the day after.
    EXPECT_EQ(form->periodPanelText(), QStringLiteral("Current Period:  Jan 1, 2026 through Mar 31, 2026    "
                                                      "Filing Period:  Apr 1, 2026 through Apr 15, 2026"));

    int opened = 0;
    form->setCommandHandler(MenuId::kSetCurrentPeriod, [&] { ++opened; });
    // The store's request signal reaches whatever handler is bound to kSetCurrentPeriod, counted
    // once here.
    emit dm().events().currentPeriodRequested();
    EXPECT_EQ(opened, 1);
    // The periods window is reachable from the lists menu.
    EXPECT_NE(form->menuAction(QStringLiteral("lists.reportingPeriods")), nullptr);
}

TEST_F(ReportingPeriodsFormTest, TheLastColumnFillsTheGridAfterTheRowsAreReadAgain) {
    // The gap between the right edge of the last column and the grid's visible width.
    const auto gap = [](QTableWidget* g) { return g->viewport()->width() - g->horizontalHeader()->length(); };
    TReportingPeriodsForm form(dm());
    // Sized before showing, so the first layout already has its final width.
    form.resize(1100, 500);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Pending layout and resize events run before the gap is measured.
    QApplication::processEvents();
    EXPECT_EQ(gap(form.grid()), 0) << "at first";

    PeriodRow p;
    p.cycle = 2026;
    p.periodId = 3;
    p.name = QStringLiteral("2026 4th Quarter Report");
    p.beginDate = QDate(2026, 10, 1);
    p.endDate = QDate(2026, 12, 31);
    p.specialReport = QStringLiteral("N");
    SavePeriod(dm(), p);
    // The row was written past the form, so the grid is re-read, and the last column must stretch
    // again after the rows change.
    form.reload(2026, 3);
    QApplication::processEvents();
    EXPECT_EQ(gap(form.grid()), 0) << "after the re-read";
    // Widening the window must widen the last column with it.
    form.resize(1300, 500);
    QApplication::processEvents();
    EXPECT_EQ(gap(form.grid()), 0) << "made wider";

    TPeriodSelectForm select(dm(), 0, 0);
    select.resize(900, 500);
    select.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&select));
    QApplication::processEvents();
    EXPECT_EQ(gap(select.grid()), 0) << "period selection";
}
