/*
 * These tests drive the ledger windows (the account register, the accounts list and the names
 * list) and the main frame that hosts them. They run against a store built in SetUp. Every window
 * reads its rows from the store and re-reads them when a committed change touches what it shows.
 * Each re-read keeps the current row or account where it still exists. Modal windows opened by a
 * button are answered through ModalDriver or WhenShown, which also record which window classes
 * appeared. Balances are always those of the whole account, whatever the filter, sort or
 * selection.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <functional>

#include "core/ledger/entry_fixture.h"
#include "support/modal_windows.h"
#include "ui/ledger/general_transaction_form.h"
#include "ui/ledger/mtype_transaction_form.h"
#include "core/ledger/posting.h"
#include "ui/ledger/accounts_list_form.h"
#include "ui/ledger/register_form.h"
#include "ui/ledger/select_name_form.h"
#include "platform/document_opener.h"
#include "platform/printer_list.h"
#include "ui/shell/main_form.h"
#include "core/names/names_store.h"
#include "store/data_events.h"
#include "store/ini_file.h"
#include "store/periods.h"
#include "store/unit_of_work.h"
#include "ui/names/names_list_form.h"

namespace {

class AccountFormsTest : public EntryTest {
protected:
    // Cash (100) gets rows in date order 4, 1, 2, 3, 5, 6. Its in and out amounts are 30, 500,
    // -200, 40, -1000 and 100, giving running balances 30, 530, 330, 370, -630 and -530. Account
    // 320 receives 1000 from row 5 and gives 100 back in row 6, ending at 900.
    void SetUp() override {
        EntryTest::SetUp();
        addName(1, 1, QStringLiteral("SMITH, JOHN"));
        addName(2, 1, QStringLiteral("SMITHERS, JANE"));
        addName(3, 1, QStringLiteral("JOHN SMITH"));
        addName(4, 4, QStringLiteral("ACME PRINTING"));
        addRow(1, 1, 210, 100, "500", {2024, 3, 5});
        addRow(2, 4, 100, 700, "200", {2024, 3, 6});
        addRow(3, 2, 210, 100, "40", {2024, 3, 7});
        addRow(4, 3, 210, 100, "30", {2024, 3, 1});
        addRow(5, 1, 100, 320, "1000", {2024, 3, 8});
        env.addTransaction(kFiler, 6, 1, 320, 100, QStringLiteral("100"), {2024, 3, 9}, 5);
    }

    // This reads the display text of one column for every row, in the order the model shows them.
    static QStringList cells(const QAbstractItemModel& m, int column) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) out << m.data(m.index(r, column)).toString();
        return out;
    }
    static QList<int> transIds(const TRegisterForm& f) {
        QList<int> out;
        for (const RegisterRow& r : f.model()->shownRows()) out << r.transId;
        return out;
    }
};

TEST_F(AccountFormsTest, CashRegisterShowsTwoLineRowsColumnsByAccountAndBalancesInRed) {
    TRegisterForm f(*book, 100);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Cash"));
    const RegisterModel& m = *f.model();
    EXPECT_EQ(m.headerData(RegisterModel::ColIn, Qt::Horizontal).toString(), QStringLiteral("Deposit"));
    EXPECT_EQ(m.headerData(RegisterModel::ColOut, Qt::Horizontal).toString(), QStringLiteral("Payment"));
    // Rows are ordered by date rather than by id, so row 4, dated 03/01, comes first.
    EXPECT_EQ(transIds(f), (QList<int>{4, 1, 2, 3, 5, 6}));
    // Each cell has two lines. The date cell's second line is empty, the name cell adds the other
    // side's account name, and the memo cell puts its text on the second line.
    EXPECT_EQ(cells(m, RegisterModel::ColDate).at(1), QStringLiteral("03/05/2024\n"));
    EXPECT_EQ(cells(m, RegisterModel::ColName).at(1),
              QStringLiteral("SMITH, JOHN\nContributions from Individuals"));
    EXPECT_EQ(cells(m, RegisterModel::ColMemo).at(1), QStringLiteral("\nSTORED"));
    EXPECT_EQ(m.headerData(RegisterModel::ColMemo, Qt::Horizontal).toString(), QStringLiteral("Deposit\nMemo"));
    EXPECT_EQ(cells(m, RegisterModel::ColIn), (QStringList{"$30.00", "$500.00", "", "$40.00", "", "$100.00"}));
    EXPECT_EQ(cells(m, RegisterModel::ColOut), (QStringList{"", "", "$200.00", "", "$1,000.00", ""}));
    EXPECT_EQ(cells(m, RegisterModel::ColBalance),
              (QStringList{"$30.00", "$530.00", "$330.00", "$370.00", "-$630.00", "-$530.00"}));
    // Row 4 is the -$630.00 balance and gets a red foreground. A balance that is not negative
    // returns no foreground at all.
    EXPECT_EQ(m.data(m.index(4, RegisterModel::ColBalance), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(m.data(m.index(3, RegisterModel::ColBalance), Qt::ForegroundRole).isValid());
    EXPECT_EQ(f.lblEndingBalance()->text(), QStringLiteral("-$530.00"));
    EXPECT_EQ(f.lblEndingBalance()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(f.currentTransId(), 6);  // opens on the last row

    // The running balance column follows the preference at once.
    EXPECT_FALSE(f.grid()->isColumnHidden(RegisterModel::ColBalance));
    // The balance column hides and shows as soon as the preference changes, without reopening the
    // register.
    dm->opt().setShowBalancesInLedger(false);
    EXPECT_TRUE(f.grid()->isColumnHidden(RegisterModel::ColBalance));
    dm->opt().setShowBalancesInLedger(true);

    TRegisterForm loans(*book, 320);
    EXPECT_EQ(loans.lblEndingBalance()->text(), QStringLiteral("$900.00"));
    EXPECT_EQ(loans.lblEndingBalance()->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(AccountFormsTest, FilterFromTheSelectNameWindowHidesRowsOnly) {
    TRegisterForm f(*book, 100);
    // The handler returns false for any window it does not handle. Only TSelectNameForm gets the
    // pattern and Ok.
    ModalDriver driver([](QWidget* w) {
        auto* select = qobject_cast<TSelectNameForm*>(w);
        if (!select) return false;
        EXPECT_EQ(select->windowTitle(), QStringLiteral("Select Name"));
        select->edtName()->clear();
        QTest::keyClicks(select->edtName(), QStringLiteral("smith*"));
        select->btnOk()->click();
        return true;
    });
    f.btnFilter()->click();
    EXPECT_EQ(driver.seen, QStringList{"TSelectNameForm"});
    EXPECT_EQ(f.lblFilter()->text(), QStringLiteral("Name='SMITH*'"));
    // smith* matches SMITH, JOHN (rows 1, 5, 6) and SMITHERS, JANE (row 3). It does not match JOHN
    // SMITH (row 4), because the pattern must match from the start of the name.
    EXPECT_EQ(transIds(f), (QList<int>{1, 3, 5, 6}));
    // Balances stay those of the whole account.
    EXPECT_EQ(cells(*f.model(), RegisterModel::ColBalance), (QStringList{"$530.00", "$370.00", "-$630.00", "-$530.00"}));
    EXPECT_EQ(f.lblEndingBalance()->text(), QStringLiteral("-$530.00"));

    // The window offers the previous text; Cancel keeps the filter.
    ModalDriver again([](QWidget* w) {
        auto* select = qobject_cast<TSelectNameForm*>(w);
        if (!select) return false;
        EXPECT_EQ(select->edtName()->text(), QStringLiteral("SMITH*"));
        select->btnCancel()->click();
        return true;
    });
    f.btnFilter()->click();
    EXPECT_EQ(transIds(f), (QList<int>{1, 3, 5, 6}));

    f.btnClearFilter()->click();
    EXPECT_EQ(f.lblFilter()->text(), QString());
    EXPECT_EQ(transIds(f), (QList<int>{4, 1, 2, 3, 5, 6}));
}

TEST_F(AccountFormsTest, EditOpensTheKindsWindowOrTheGeneralTransactionWindowThenSetsThePaidMark) {
    // Row 7 moves 80 from 400 to 700, and row 8 pays those 80 from cash into 400.
    addRow(7, 4, 400, 700, "80", {2024, 3, 10});
    env.addTransaction(kFiler, 8, 4, 100, 400, QStringLiteral("80"), {2024, 3, 11}, 7);
    TRegisterForm f(*book, 100);
    // Returning false for every window means each one is closed without saving, but its class name
    // is still recorded.
    ModalDriver driver([](QWidget*) { return false; });  // every window is cancelled

    ASSERT_TRUE(f.selectTransId(6));  // repayment of a loan made: no kind has 320 -> 100
    f.btnEdit()->click();
    ASSERT_TRUE(f.selectTransId(1));  // a contribution
    f.btnEdit()->click();
    ASSERT_TRUE(f.selectTransId(8));  // a bill payment, through the Edit menu
    EXPECT_TRUE(column(7, QStringLiteral("PAID")).isNull());
    // This relies on the first action of the first menu being the edit action.
    f.menuBar()->actions().first()->menu()->actions().first()->trigger();
    EXPECT_EQ(driver.seen, (QStringList{"TGeneralTransactionForm", "TMTypeTransactionForm", "TMTypeTransactionForm"}));
    // The bill's mark follows what it still owes once the window has closed.
    EXPECT_EQ(column(7, QStringLiteral("PAID")).toString(), QStringLiteral("T"));
    EXPECT_EQ(f.currentTransId(), 8);
}

TEST_F(AccountFormsTest, DeleteKeyAsksAndRereadKeepsTheRow) {
    TRegisterForm f(*book, 100);
    ASSERT_TRUE(f.selectTransId(3));
    env.prompter().queueAnswer(Prompter::Answer::Cancel);
    // Shift+Delete is not taken as a delete, so no question is asked and no answer is consumed.
    QTest::keyClick(f.grid(), Qt::Key_Delete, Qt::ShiftModifier);  // Shift+Delete does nothing
    EXPECT_TRUE(env.prompter().messages().isEmpty());
    QTest::keyClick(f.grid(), Qt::Key_Delete);
    EXPECT_EQ(env.prompter().texts(), QStringList{"Are you sure you want to delete this Transaction ?"});
    EXPECT_EQ(rowCount(), 6);

    // A row added elsewhere: the register is read again and stays on its row.
    ASSERT_TRUE(f.selectTransId(2));
    // The new row is dated 03/01 like row 4 and gets id 7. The register lists it right after row
    // 4, and the ending balance moves from -530 to -525.
    ASSERT_EQ(InsertTransaction(*book, 1, 210, 100, {}, {}, 0, money("5"), {2024, 3, 1}).code, kInsertWritten);
    EXPECT_EQ(transIds(f), (QList<int>{4, 7, 1, 2, 3, 5, 6}));
    EXPECT_EQ(f.currentTransId(), 2);
    EXPECT_EQ(f.lblEndingBalance()->text(), QStringLiteral("-$525.00"));

    // The current row deleted: the register goes to its last row.
    f.btnDelete()->click();
    EXPECT_EQ(transIds(f), (QList<int>{4, 7, 1, 3, 5, 6}));
    EXPECT_EQ(f.currentTransId(), 6);
    EXPECT_EQ(f.lblEndingBalance()->text(), QStringLiteral("-$325.00"));
}

TEST_F(AccountFormsTest, AccountsListSortsOpensAndFollowsChanges) {
    TAccountsListForm f(*book);
    AccountsListModel& m = *f.model();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Accounts"));
    // Account numbers are shown three digits wide, so the first number reads 001.
    EXPECT_EQ(cells(m, AccountsListModel::ColNumber).first(), QStringLiteral("001"));
    EXPECT_EQ(m.data(m.index(m.rowOfAccount(100), AccountsListModel::ColBalance)).toString(), QStringLiteral("-$530.00"));
    EXPECT_EQ(m.data(m.index(m.rowOfAccount(320), AccountsListModel::ColBalance)).toString(), QStringLiteral("$900.00"));
    // Account 210 shows an empty balance cell rather than an amount.
    EXPECT_EQ(m.data(m.index(m.rowOfAccount(210), AccountsListModel::ColBalance)).toString(), QString());
    EXPECT_FALSE(f.btnPrint()->isEnabled());

    ASSERT_TRUE(f.selectAccountId(320));
    // The first click on a title sorts ascending and a second click reverses it. The balance
    // column is not a sort order, so clicking it leaves the indicator on the account column.
    f.titleClick(AccountsListModel::ColAccount);
    EXPECT_EQ(m.rowAt(0).accountName, QStringLiteral("Accounts Payable"));
    EXPECT_EQ(f.grid()->horizontalHeader()->sortIndicatorSection(), AccountsListModel::ColAccount);
    f.titleClick(AccountsListModel::ColAccount);
    EXPECT_EQ(f.grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(m.rowAt(0).accountName, QStringLiteral("Transfers to Other Committees"));
    f.titleClick(AccountsListModel::ColBalance);  // not an order of the list
    EXPECT_EQ(f.grid()->horizontalHeader()->sortIndicatorSection(), AccountsListModel::ColAccount);
    EXPECT_EQ(f.currentAccountId(), 320);

    // Balances follow every change and the list keeps its account.
    ASSERT_EQ(InsertTransaction(*book, 1, 320, 100, {}, {}, 5, money("400"), {2024, 3, 12}).code, kInsertWritten);
    EXPECT_EQ(m.data(m.index(m.rowOfAccount(320), AccountsListModel::ColBalance)).toString(), QStringLiteral("$500.00"));
    EXPECT_EQ(f.currentAccountId(), 320);

    dm->opt().setShowBalancesInAccounts(false);
    EXPECT_TRUE(f.grid()->isColumnHidden(AccountsListModel::ColBalance));
    dm->opt().setShowBalancesInAccounts(true);

    QList<int> opened;
    f.setRegisterOpener([&](int id) { opened << id; });
    // Return on the grid and the Open button both pass the current account to the opener.
    QTest::keyClick(f.grid(), Qt::Key_Return);
    f.btnOpen()->click();
    EXPECT_EQ(opened, (QList<int>{320, 320}));

    QList<int> printed;
    QString printedFor;
    f.setPrinter([&](QWidget*, const Book& printedBook, const QList<AccountListRow>& rows) {
        printedFor = printedBook.filerId();
        for (const AccountListRow& r : rows) printed << r.accountId;
    });
    f.btnPrint()->click();
    // Rows go to the printer in the order the list shows them, and with the list's own book.
    EXPECT_EQ(printed.first(), m.rowAt(0).accountId);  // in the order shown
    EXPECT_EQ(printedFor, kFiler);  // the list's committee
    EXPECT_EQ(f.currentAccountId(), 320);
}

TEST_F(AccountFormsTest, ListsRereadOnlyWhenACommittedChangeTouchesWhatTheyShow) {
    // Account 320 holds rows 5 and 6, both of SMITH, JOHN; cash holds every row.
    TRegisterForm loans(*book, 320);
    TRegisterForm cash(*book, 100);
    TAccountsListForm accounts(*book);
    TNamesListForm names(*book);
    QSignalSpy loansReset(loans.model(), &QAbstractItemModel::modelReset);
    QSignalSpy loansReread(&loans, &ListWindow::rowsReread);
    QSignalSpy cashReread(&cash, &ListWindow::rowsReread);
    QSignalSpy accountsReread(&accounts, &ListWindow::rowsReread);
    QSignalSpy namesReread(&names, &ListWindow::rowsReread);
    const auto newName = [this](const char* name) {
        NameRecord r = NameRecord::create(1);
        r.setValue("NAME", name);
        r.setValue("ADDRESS1", "1 ELM");
        r.setValue("CITY", "TUCSON");
        r.setValue("ZIP", "85701");
        ASSERT_EQ(SaveName(*book, r).status, NameSaveOutcome::Status::Saved);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        int loans, cash, accounts, names;  // re-reads of each list
    };
    // Each case gives the expected number of re-reads for the loans, cash, accounts and names
    // lists, in that order. The case that edits row 5 moves it out of 320, and the rolled-back
    // insert is never committed, so neither a signal nor a row results.
    const Case cases[] = {
        {"a row between two other accounts",
         [&] { ASSERT_EQ(InsertTransaction(*book, 4, 210, 700, {}, {}, 0, money("5"), {2024, 3, 2}).code, kInsertWritten); },
         0, 0, 1, 0},
        {"a row of the account",
         [&] { ASSERT_EQ(InsertTransaction(*book, 1, 320, 100, {}, {}, 5, money("10"), {2024, 3, 10}).code, kInsertWritten); },
         1, 1, 1, 0},
        {"a row edited out of the account",
         [&] {
             std::optional<TransactionRow> row = ReadTransaction(*book, 5);
             ASSERT_TRUE(row);
             row->creditAccountId = 210;
             ASSERT_TRUE(PostTransaction(*book, *row));
         },
         1, 1, 1, 0},
        {"a row of the account, rolled back",
         [&] {
             // The unit of work ends at the closing brace without a commit, so the insert inside
             // it is rolled back and no list hears of it.
             UnitOfWork work(*dm);
             ASSERT_EQ(InsertTransaction(*book, 1, 320, 100, {}, {}, 5, money("10"), {2024, 3, 11}).code, kInsertWritten);
         },
         0, 0, 0, 0},
        {"a name the registers show",
         [&] {
             NameRecord r = NameRecord::load(*book, 1);
             r.setValue("ADDRESS1", "2 ELM");
             ASSERT_EQ(SaveName(*book, r).status, NameSaveOutcome::Status::Saved);
         },
         1, 1, 0, 1},
        {"a new name", [&] { newName("ADAMS, ANN"); }, 0, 0, 0, 1},
        {"names and rows of another committee",
         [&] { emit dm->events().changed(ChangeSet::allNames(kOtherFiler) + ChangeSet::allTransactions(kOtherFiler)); },
         0, 0, 0, 0},
        {"a reporting period",
         [&] {
             PeriodRow p;
             p.cycle = 2026;
             p.periodId = 77;
             p.name = QStringLiteral("TEST PERIOD");
             p.beginDate = QDate(2026, 1, 1);
             p.endDate = QDate(2026, 1, 31);
             p.specialReport = QStringLiteral("N");
             SavePeriod(*dm, p);
         },
         0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts are taken before each case, so every expectation is measured against that case's
        // change alone.
        const qsizetype before[] = {loansReread.count(), loansReset.count(), cashReread.count(), accountsReread.count(),
                                    namesReread.count()};
        c.change();
        EXPECT_EQ(loansReread.count() - before[0], c.loans);
        // Every re-read of the loans register resets its model exactly once, so both counts must
        // move together.
        EXPECT_EQ(loansReset.count() - before[1], c.loans);
        EXPECT_EQ(cashReread.count() - before[2], c.cash);
        EXPECT_EQ(accountsReread.count() - before[3], c.accounts);
        EXPECT_EQ(namesReread.count() - before[4], c.names);
    }
    // What was re-read is what the store holds: row 5 left account 320, row 8 came in.
    EXPECT_EQ(transIds(loans), (QList<int>{6, 8}));
}

namespace {
class NoOpener : public DocumentOpener {
public:
    // This reports kOpened without opening anything, so the frame can start without starting
    // another program.
    int open(const QString&) override { return kOpened; }
};
}  // namespace

TEST_F(AccountFormsTest, FrameFindsRegistersByAccountNumber) {
    IniFile& ini = dm->settings();
    // These settings keep the frame from showing a splash or restoring windows, and make it open
    // this committee.
    ini.writeString("General", "ShowSplash", "0");
    ini.writeString("General", "RestoreWindows", "0");
    ini.writeString("General", "LastOrg", kFiler);
    FixedPrinterList printers{{QStringLiteral("PDF")}};
    NoOpener opener;
    auto frame = std::make_unique<TMainForm>(*dm, printers, opener);
    RegisterAccountWindows(*frame);
    frame->resize(1000, 700);
    frame->show();

    frame->runCommand("lists.accounts");
    // Running the command a second time reuses the open accounts list instead of opening another.
    frame->runCommand("lists.accounts");
    ASSERT_EQ(frame->childWindows().size(), 1);
    auto* list = qobject_cast<TAccountsListForm*>(frame->childWindows().first()->widget());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->selectAccountId(100));
    list->btnOpen()->click();
    // Two accounts of the same name still get a register each.
    env.exec(QStringLiteral("UPDATE ACCOUNTS SET ACCOUNTNAME = 'Cash' WHERE ACCOUNTID = 320"));
    ASSERT_TRUE(list->selectAccountId(320));
    list->btnOpen()->click();
    ASSERT_TRUE(list->selectAccountId(100));
    // Opening account 100 again brings its existing register forward. There are three windows in
    // all, and cash is the active one.
    list->btnOpen()->click();
    ASSERT_EQ(frame->childWindows().size(), 3);
    auto* cash = qobject_cast<TRegisterForm*>(frame->findChildWindow(ChildWindowHost::kRegisterForm, 100)->widget());
    auto* loans = qobject_cast<TRegisterForm*>(frame->findChildWindow(ChildWindowHost::kRegisterForm, 320)->widget());
    ASSERT_TRUE(cash && loans);
    EXPECT_EQ(loans->windowTitle(), QStringLiteral("Cash"));
    EXPECT_EQ(frame->mdiArea()->activeSubWindow()->widget(), cash);

    // A register that cannot be read is not opened, and the program goes on.
    frame->closeAllChildWindows();
    // With the database closed the register cannot read its rows. OpenRegister returns nullptr
    // after showing a message, and no window is left behind.
    dm->db().close();
    EXPECT_EQ(OpenRegister(*frame, *book, 100), nullptr);
    EXPECT_FALSE(env.prompter().messages().isEmpty());
    EXPECT_TRUE(frame->childWindows().isEmpty());
}

}  // namespace

TEST_F(AccountFormsTest, ListColumnsFillTheWidthAfterAReread) {
    TNamesListForm names(*book);
    TAccountsListForm accounts(*book);
    TRegisterForm cash(*book, 100);
    const auto grid = [](QWidget& w) {
        QTableView* g = w.findChild<QTableView*>();
        EXPECT_NE(g, nullptr);
        return g;
    };
    // The right edge of the last shown column against the visible width of the grid.
    const auto gap = [](QTableView* g) {
        QHeaderView* h = g->horizontalHeader();
        // A gap of zero means the header's columns end exactly at the right edge of the visible
        // grid.
        return g->viewport()->width() - h->length();
    };
    QList<QWidget*> windows{&names, &accounts, &cash};
    for (QWidget* w : windows) {
        w->resize(900, 420);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    QApplication::processEvents();
    for (QWidget* w : windows) EXPECT_EQ(gap(grid(*w)), 0) << w->objectName().toStdString() << " at first";

    // New names and rows, many enough for a scroll bar (the accounts list re-reads its balances),
    // then a wider window.
    for (int i = 0; i < 40; ++i) {
        NameRecord r = NameRecord::create(1);
        r.setValue("NAME", QStringLiteral("ZIMMER, ANN %1").arg(i));
        r.setValue("ADDRESS1", "1 ELM");
        r.setValue("CITY", "TUCSON");
        r.setValue("ZIP", "85701");
        ASSERT_EQ(SaveName(*book, r).status, NameSaveOutcome::Status::Saved);
        ASSERT_EQ(InsertTransaction(*book, 1, 210, 100, {}, {}, 1, money("5"), {2024, 3, 2}).code, kInsertWritten);
    }
    QApplication::processEvents();
    for (QWidget* w : windows) {
        // The accounts list gains no rows from these changes, only new balances, so its row count
        // is not checked.
        if (w != &accounts) {
            EXPECT_GT(grid(*w)->model()->rowCount(), 40) << w->objectName().toStdString();
        }
        EXPECT_EQ(gap(grid(*w)), 0) << w->objectName().toStdString() << " after the re-read";
        w->resize(1100, 420);
    }
    QApplication::processEvents();
    for (QWidget* w : windows) EXPECT_EQ(gap(grid(*w)), 0) << w->objectName().toStdString() << " made wider";
}
