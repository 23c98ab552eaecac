#include <QApplication>
#include <QMdiSubWindow>
#include <QToolBar>

#include "frame_fixture.h"
#include "store/opt_data.h"
#include "ui/dashboard/dashboard_form.h"
#include "ui/shell/dashboard_commands_ui.h"

namespace {

// A candidate committee opened at start, with one contribution today and the current cycle's
// periods around today.
class DashboardWindowTest : public FrameTest {
protected:
    static inline const QString kFiler = QStringLiteral("100-0001");

    void SetUp() override {
        const QDate today = QDate::currentDate();
        const int cycle = today.year() + 20;
        // A cycle of its own around today: the filing window of the period before today's closes in
        // three days.
        const auto literal = [](const QDate& d) { return d.toString(QStringLiteral("''MM/dd/yyyy''")); };
        env.exec(QStringLiteral("INSERT INTO PERIODS VALUES (%1, 1, 'First Report', %2, %3, %4, %5, 'N')")
                     .arg(cycle)
                     .arg(literal(today.addDays(-60)), literal(today.addDays(-10)), literal(today.addDays(-9)),
                          literal(today.addDays(3))));
        env.exec(QStringLiteral("INSERT INTO PERIODS VALUES (%1, 2, 'Second Report', %2, %3, %4, %5, 'N')")
                     .arg(cycle)
                     .arg(literal(today.addDays(-9)), literal(today.addDays(60)), literal(today.addDays(61)),
                          literal(today.addDays(75))));
        env.addCommittee(kFiler, QStringLiteral("SMITH FOR MAYOR"), 2);
        env.addName(kFiler, 1, 1, QStringLiteral("DOE, JANE"), QStringLiteral("IND"));
        env.addTransaction(kFiler, 1, 1, 210, 100, QStringLiteral("1234.5"), today.addDays(-20));
        env.addTransaction(kFiler, 2, 1, 210, 100, QStringLiteral("100"), today);
        quietStart();
        setGeneral(QStringLiteral("LastOrg"), kFiler);
        setGeneral(QStringLiteral("CurrentCycle"), QString::number(cycle));
        setGeneral(QStringLiteral("RestoreWindows"), QStringLiteral("0"));
    }

    static TDashboardForm* dashboardOf(TMainForm& form) {
        QMdiSubWindow* w = form.findChildWindow(TDashboardForm::kClassName);
        return w ? qobject_cast<TDashboardForm*>(w->widget()) : nullptr;
    }
};

// With ShowDashboard on (the default) the dashboard opens with the committee; the menu entry and
// the toolbar button bring the one window forward.
TEST_F(DashboardWindowTest, OpensWithTheCommitteeAndOnce) {
    auto form = makeForm();
    RegisterDashboardWindow(*form, printers);
    form->show();
    QApplication::processEvents();
    TDashboardForm* dashboard = dashboardOf(*form);
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->windowTitle(), QStringLiteral("Dashboard"));
    form->runCommand(MenuId::kDashboard);
    EXPECT_EQ(form->childWindows().size(), 1);
    auto* toolBar = form->findChild<QToolBar*>(QStringLiteral("mainToolBar"));
    ASSERT_NE(toolBar, nullptr);
    EXPECT_TRUE(toolBar->actions().contains(form->menuAction(MenuId::kDashboard)));
}

TEST_F(DashboardWindowTest, ShowDashboardOffOpensNothingUntilAsked) {
    setGeneral(QStringLiteral("ShowDashboard"), QStringLiteral("0"));
    auto form = makeForm();
    RegisterDashboardWindow(*form, printers);
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(dashboardOf(*form), nullptr);
    form->runCommand(MenuId::kDashboard);
    EXPECT_NE(dashboardOf(*form), nullptr);
}

// The window's texts: the deadline in red with two days left, cash and bills, chart titles, and
// tooltips with the exact figures; a click on a bar or a contributor asks for what it opens; a
// new row is drawn without reopening.
TEST_F(DashboardWindowTest, ShowsTheFiguresAndAnswersClicks) {
    setGeneral(QStringLiteral("ShowDashboard"), QStringLiteral("0"));
    auto form = makeForm();
    const Book book = form->openBook();
    TDashboardForm dashboard(book, dm().opt().CurrentCycle);
    EXPECT_EQ(dashboard.deadlineText(),
              QStringLiteral("First Report: file by %1, 2 days left")
                  .arg(QDate::currentDate().addDays(2).toString(QStringLiteral("MM/dd/yyyy"))));
    EXPECT_TRUE(dashboard.deadlineShownUrgent());
    EXPECT_EQ(dashboard.cashText(), QStringLiteral("$1,334.50 on %1")
                                        .arg(QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"))));
    EXPECT_EQ(dashboard.billsText(), QStringLiteral("$0.00 owed"));
    EXPECT_EQ(dashboard.chartTitles(),
              (QStringList{QStringLiteral("Cash on Hand, Cycle %1").arg(dm().opt().CurrentCycle),
                           QStringLiteral("Receipts and Disbursements"),
                           QStringLiteral("Top Ten Contributors")}));
    EXPECT_TRUE(dashboard.periodTooltip(0, 0).contains(QStringLiteral("Receipts: $1,234.50")));
    EXPECT_TRUE(dashboard.periodTooltip(1, 1).contains(QStringLiteral("Disbursements: $0.00")));
    EXPECT_TRUE(dashboard.contributorTooltip(0).contains(QStringLiteral("Given: $1,334.50")));
    EXPECT_EQ(dashboard.cashTooltip(QDate::currentDate()),
              QStringLiteral("%1: $1,334.50").arg(QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"))));
    // The caps are checked for candidate committees only.
    EXPECT_EQ(dashboard.capLines(), QStringList{QStringLiteral("The caps apply to candidate committees only.")});

    QList<QPair<int, int>> periods;
    QList<QPair<int, int>> names;
    dashboard.onPeriodChosen = [&](int cycle, int periodId) { periods.append({cycle, periodId}); };
    dashboard.onContributorChosen = [&](int nameId, int nameType) { names.append({nameId, nameType}); };
    dashboard.choosePeriod(1);
    dashboard.chooseContributor(1);
    dashboard.choosePeriod(7);  // no such bar
    EXPECT_EQ(periods, (QList<QPair<int, int>>{{dm().opt().CurrentCycle, 2}}));
    EXPECT_EQ(names, (QList<QPair<int, int>>{{1, 1}}));

    env.addTransaction(kFiler, 3, 1, 100, 410, QStringLiteral("2000"), QDate::currentDate());
    dashboard.reread();
    EXPECT_TRUE(dashboard.cashText().startsWith(QStringLiteral("-$665.50")));
}

}  // namespace
