/*
 * Drives the settlement list windows, the surplus window, the general transaction window, the menu
 * registration and the sounds against a ledger seeded for each test. A settlement window is built
 * from a Settlement object, and SettlementLayoutOf gives that object's caption, columns, money
 * columns and empty-list message. The tests fill the date and amount fields, click process, next
 * or OK, then check the prompter's messages, the dialog result and the rows written. A refusal
 * must leave the store as it was and the dialog rejected; a good write accepts the dialog. Menu
 * commands are captured into a map by id, and ModalDriver acts on any modal window a command
 * opens.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

#include "core/ledger/entry_fixture.h"
#include "support/modal_windows.h"
#include "core/ledger/bills.h"
#include "ui/ledger/general_transaction_form.h"
#include "core/ledger/loans.h"
#include "ui/ledger/mtype_transaction_form.h"
#include "core/ledger/refunds.h"
#include "platform/sounds.h"
#include "ui/ledger/register_form.h"
#include "ui/ledger/settlement_commands_ui.h"
#include "ui/ledger/settlement_form.h"
#include "ui/ledger/settlement_layouts.h"
#include "core/shell/menu_catalogue.h"
#include "ui/ledger/surplus_form.h"

namespace {

class SettlementFormTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        addName(1, 1, QStringLiteral("SMITH, JOHN"));
        addName(3, 4, QStringLiteral("ACME PRINTING"));
    }
    // Replaces a line edit's text with key presses rather than setText: it takes focus, deletes
    // the selection, then types from position 0, so the field handles the text as typed input. An
    // empty text leaves only the deletion.
    static void typeInto(QLineEdit* e, const QString& text) {
        ASSERT_NE(e, nullptr);
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        e->setCursorPosition(0);
        QTest::keyClicks(e, text);
    }
};

TEST_F(SettlementFormTest, PayBillPaysWithNextUntilNothingIsLeft) {
    // Two bills of 100.00 and 30.00; Next pays the chosen one and moves on, and the window closes
    // itself once no bill is left with a balance.
    addRow(1, 3, 400, 700, QStringLiteral("100.00"), QDate(2025, 2, 1));
    addRow(2, 3, 400, 700, QStringLiteral("30.00"), QDate(2025, 2, 5));
    TSettlementForm f(std::make_unique<PayBill>(*book));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Pay Bill"));
    EXPECT_EQ(f.lblTitle()->text(), QStringLiteral("Outstanding Debts"));
    EXPECT_EQ(f.btnProcess()->text(), QStringLiteral("&Pay"));
    EXPECT_TRUE(f.btnNext()->isDefault());
    EXPECT_EQ(f.grid()->model()->rowCount(), 2);
    EXPECT_EQ(f.grid()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Orig Amt"));
    EXPECT_EQ(f.edtAmount()->text(), QStringLiteral("100.00"));  // the chosen bill's balance
    EXPECT_EQ(f.edtDate()->text(), QStringLiteral("02/03/2025"));  // today

    // More than the balance: refused, nothing written, the values stay.
    f.edtAmount()->setText(QStringLiteral("100.01"));
    f.btnNextClick();
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Cannot pay more than outstanding balance.\r\nOutstanding balance: $100.00")});
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(f.edtAmount()->text(), QStringLiteral("100.01"));
    env.prompter().clear();

    // 40 against the 100.00 balance, with 1001 in the extra field; the payment is written as
    // transaction 3.
    f.edtDate()->setText(QStringLiteral("02/10/2025"));
    f.edtAmount()->setText(QStringLiteral("40"));
    f.edtExtra()->setText(QStringLiteral("1001"));
    f.btnNextClick();
    ASSERT_EQ(rowCount(), 3);
    EXPECT_EQ(column(3, QStringLiteral("REFNO")).toString().trimmed(), QStringLiteral("1001"));
    // The first bill still owes 60.00, so it stays selected and the amount is refilled with its
    // balance; the date is kept and the extra field is cleared.
    EXPECT_EQ(f.currentRow(), 0);
    EXPECT_EQ(f.edtAmount()->text(), QStringLiteral("60.00"));  // the new balance, not the amount paid
    EXPECT_EQ(f.edtDate()->text(), QStringLiteral("02/10/2025"));
    EXPECT_TRUE(f.edtExtra()->text().isEmpty());

    f.btnNextClick();  // the rest of the first bill
    // Paying the 60.00 left removes the first bill from the list, and the 30.00 bill becomes
    // current.
    EXPECT_EQ(f.grid()->model()->rowCount(), 1);
    EXPECT_EQ(f.edtAmount()->text(), QStringLiteral("30.00"));
    // Paying the last bill empties the list: the window says so and accepts, and bill 2 is marked
    // PAID.
    f.btnNextClick();
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("There are no more outstanding expenses. Closing.")});
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(TransactColumn(env, kFiler, 2, QStringLiteral("PAID")).toString(), QStringLiteral("T"));
}

// One write and the main refusal of each list window.
TEST_F(SettlementFormTest, EachWindowRefusesThenWrites) {
    // Six source rows, each listed by one window; stored counts them, so each write is expected at
    // id stored + written.
    addName(5, 3, QStringLiteral("FIRST BANK"));
    addRow(1, 3, 400, 700, QStringLiteral("100.00"), QDate(2025, 2, 1));
    addRow(2, 3, 630, 1, QStringLiteral("80.00"), QDate(2025, 1, 2));
    addRow(3, 5, 300, 100, QStringLiteral("1000.00"), QDate(2025, 1, 10));
    addRow(4, 1, 100, 320, QStringLiteral("500.00"), QDate(2025, 1, 20));
    addRow(5, 1, 210, 100, QStringLiteral("300.00"), QDate(2025, 1, 5));
    addRow(6, 1, 500, 100, QStringLiteral("250.00"), QDate(2025, 2, 1));
    const int stored = 6;
    // make builds the Settlement; badDate and badAmount must produce refusal as the only message;
    // goodAmount is then written dated 02/14/2025, and from and to are the expected debit and
    // credit accounts.
    const struct Case {
        std::function<std::unique_ptr<Settlement>(const Book&)> make;
        const char* badDate;
        const char* badAmount;
        const char* refusal;
        const char* goodAmount;
        int from;
        int to;
    } cases[] = {
        {[](const Book& b) { return std::make_unique<ReceiveCredit>(b); }, "02/10/2025", "100.01",
         "Credit cannot exceed outstanding balance.", "25", 700, 400},
        {[](const Book& b) { return std::make_unique<PayTransferredDebt>(b); }, "01/01/2025", "10",
         "Payment cannot come before original date", "80", 100, 630},
        {[](const Book& b) { return std::make_unique<LoanSettlement>(b, LoanOperation::CampaignRepay); }, "02/10/2025", "0",
         "Amount must be entered and must be positive", "300", 100, 300},
        {[](const Book& b) { return std::make_unique<CommitteeLoanRepayment>(b); }, "04/10/2025", "10", "Date not in period\r\nThe current period is 01/01/2025 through 03/31/2025.\r\nFile > Set current period changes it.",
         "100", 320, 100},
        {[](const Book& b) { return std::make_unique<RefundSettlement>(b, RefundCommands()[0]); }, "__/__/____", "10",
         "Date must be entered", "50", 100, 210},
        {[](const Book& b) { return std::make_unique<InKindExpenditure>(b); }, "01/31/2025", "",
         "Expenditure cannot come before original contribution date", "", 100, 510},
    };
    // Counts successful writes: the first case writes row 7, the sixth row 12.
    int written = 0;
    for (const Case& c : cases) {
        TSettlementForm f(c.make(*book));
        SCOPED_TRACE(f.windowTitle().toStdString());
        ASSERT_EQ(f.grid()->model()->rowCount(), 1);
        f.edtDate()->setText(QString::fromLatin1(c.badDate));
        // Windows without an amount field return null here; the in-kind case also leaves its
        // amount strings empty.
        if (f.edtAmount()) f.edtAmount()->setText(QString::fromLatin1(c.badAmount));
        f.btnProcessClick();
        EXPECT_EQ(env.prompter().texts(), QStringList{QString::fromLatin1(c.refusal)});
        // A refusal writes nothing and leaves the dialog rejected, so the same window can take the
        // good values next.
        EXPECT_EQ(rowCount(), stored + written);
        EXPECT_EQ(f.result(), QDialog::Rejected);
        env.prompter().clear();

        f.edtDate()->setText(QStringLiteral("02/14/2025"));
        if (f.edtAmount()) f.edtAmount()->setText(QString::fromLatin1(c.goodAmount));
        // Any window with an extra field gets 'X'; fields a window lacks are skipped.
        if (f.edtExtra()) f.edtExtra()->setText(QStringLiteral("X"));
        f.btnProcessClick();
        // On failure, prints the unexpected messages joined by '|'.
        EXPECT_TRUE(env.prompter().texts().isEmpty()) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(f.result(), QDialog::Accepted);
        // The pre-increment happens inside the check, so id below is the row just written.
        ASSERT_EQ(rowCount(), stored + ++written);
        const int id = stored + written;
        EXPECT_EQ(column(id, QStringLiteral("DEBITACCOUNTID")).toInt(), c.from);
        EXPECT_EQ(column(id, QStringLiteral("CREDITACCOUNTID")).toInt(), c.to);
        env.prompter().clear();
    }
    // The in-kind window has no amount: it expended what was left.
    EXPECT_EQ(column(stored + written, QStringLiteral("AMOUNT")).toDouble(), 250.0);
}

TEST_F(SettlementFormTest, EmptyListsShowTheirMessageInsteadOfTheWindow) {
    // Every settlement command is registered into the map, then run with no data; each must show
    // only its layout's empty message and open no window.
    QMap<QString, std::function<void()>> commands;
    QWidget frame;
    RegisterSettlementWindows(frame, [this] { return *book; }, [&commands](const QString& id, std::function<void()> command) {
        commands.insert(id, std::move(command));
    });
    {
        // This driver acts on no window; seen lists the class names of any that opened, and it
        // must stay empty.
        ModalDriver driver([](QWidget*) { return false; });
        for (const SettlementCommand& c : SettlementCommands()) {
            ASSERT_TRUE(commands.contains(c.menuId)) << c.menuId.toStdString();
            commands[c.menuId]();
            EXPECT_EQ(env.prompter().texts(), QStringList{SettlementLayoutOf(*c.make(*book)).emptyMessage})
                << c.menuId.toStdString();
            env.prompter().clear();
        }
        EXPECT_TRUE(driver.seen.isEmpty());
    }

    // With a bill to pay, the menu entry opens the window.
    addRow(1, 3, 400, 700, QStringLiteral("10.00"));
    // Returns true only for a settlement window whose close succeeded.
    ModalDriver closer([](QWidget* w) { return qobject_cast<TSettlementForm*>(w) != nullptr && w->close(); });
    commands[QStringLiteral("transactions.expenditures.payBill")]();
    EXPECT_EQ(closer.seen, QStringList{QStringLiteral("TSettlementForm")});
    EXPECT_TRUE(commands.contains(QStringLiteral("transactions.previous.setSurplus")));
}

TEST_F(SettlementFormTest, SurplusRefusesNothingAndTakesADeficit) {
    // The surplus window refuses only an empty amount; a negative amount, a deficit, is written as
    // given, with the window's default date.
    TSurplusForm f(*book);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Enter Surplus From Previous Campaign"));
    EXPECT_EQ(f.edtDate()->text(), QStringLiteral("11/09/2016"));
    f.btnOkClick();
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Amount must be entered")});
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(f.result(), QDialog::Rejected);

    f.edtAmount()->setText(QStringLiteral("-150.25"));
    f.btnOkClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    ASSERT_EQ(rowCount(), 1);
    EXPECT_EQ(column(1, QStringLiteral("AMOUNT")).toDouble(), -150.25);
    EXPECT_EQ(column(1, QStringLiteral("TRANSDATE")).toDate(), QDate(2016, 11, 9));
}

TEST_F(SettlementFormTest, GeneralTransactionEditsARowWithFixedAccounts) {
    addRow(1, 1, 100, 320, QStringLiteral("500.00"), QDate(2025, 1, 20));
    // Transaction 2 moves 100.00 from account 320 to 100; both account boxes load disabled, so an
    // edit can change date, amount and memo but not the accounts.
    env.addTransaction(kFiler, 2, 1, 320, 100, QStringLiteral("100.00"), QDate(2025, 1, 25), 1);
    TGeneralTransactionForm f(*book);
    ASSERT_TRUE(f.load(2));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("General Transaction"));
    EXPECT_FALSE(f.cbxFromAccount()->isEnabled());
    EXPECT_FALSE(f.cbxToAccount()->isEnabled());
    EXPECT_EQ(f.cbxFromAccount()->currentData().toInt(), 320);
    EXPECT_EQ(f.cbxToAccount()->currentData().toInt(), 100);
    EXPECT_EQ(f.cbxName()->currentText(), QStringLiteral("SMITH, JOHN"));
    EXPECT_EQ(f.edtAmount()->text(), QStringLiteral("100.00"));

    // Clearing the date by typing makes OK refuse, and the stored date stays 01/25/2025.
    typeInto(f.edtDate(), QString());
    f.btnOkClick();
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Date must be entered")});
    EXPECT_EQ(column(2, QStringLiteral("TRANSDATE")).toDate(), QDate(2025, 1, 25));
    env.prompter().clear();

    // Typed as digits only, the date is stored as 06/30/2025; an amount of 0 is accepted, and the
    // debit account is unchanged.
    typeInto(f.edtDate(), QStringLiteral("06302025"));
    typeInto(f.edtAmount(), QStringLiteral("0"));
    typeInto(f.edtMemo(), QStringLiteral("Repaid early"));
    f.btnOkClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(column(2, QStringLiteral("TRANSDATE")).toDate(), QDate(2025, 6, 30));
    EXPECT_EQ(column(2, QStringLiteral("AMOUNT")).toDouble(), 0.0);
    EXPECT_EQ(column(2, QStringLiteral("TRANSMEMO")).toString(), QStringLiteral("Repaid early"));
    EXPECT_EQ(column(2, QStringLiteral("DEBITACCOUNTID")).toInt(), 320);
}

// The message of an empty list is the one its menu entry carries.
TEST_F(SettlementFormTest, EveryListsEmptyMessageIsItsMenuEntrys) {
    // Each command's menu id must exist in the catalogue with the same empty message as the
    // command's layout.
    for (const SettlementCommand& c : SettlementCommands()) {
        const MenuEntry* e = MenuCatalogue::find(c.menuId);
        ASSERT_TRUE(e) << c.menuId.toStdString();
        EXPECT_EQ(e->emptyMessage, SettlementLayoutOf(*c.make(*book)).emptyMessage) << c.menuId.toStdString();
    }
}

// The same item through every list: each column shows its own part of it, in its format.
TEST_F(SettlementFormTest, ListLinesShowTheColumnsOfTheirKind) {
    // One item with amount 1000, partial sums 100 and 300, and balance 800; the bill layout shows
    // both sums, the single layout only the first.
    SettlementItem item;
    item.date = QDate(2025, 1, 10);
    item.name = QStringLiteral("FIRST BANK");
    item.memo = QStringLiteral("FLYERS");
    item.amount = money("1000");
    item.sums = {money("100"), money("300")};
    item.balance = money("800");
    const QStringList bill = {"01/10/2025", "FIRST BANK", "$1,000.00", "$100.00", "$300.00", "$800.00"};
    const QStringList single = {"01/10/2025", "FIRST BANK", "$1,000.00", "$100.00", "$800.00"};
    const struct Case {
        std::function<std::unique_ptr<Settlement>(const Book&)> make;
        const char* caption;
        QStringList cells;
        // Indexes of the columns formatted as currency.
        QList<int> money;
    } cases[] = {
        {[](const Book& d) { return std::make_unique<PayBill>(d); }, "Pay Bill", bill, {2, 3, 4, 5}},
        {[](const Book& d) { return std::make_unique<ReceiveCredit>(d); }, "Receive Credit", bill, {2, 3, 4, 5}},
        {[](const Book& d) { return std::make_unique<PayTransferredDebt>(d); }, "Pay Transferred Debt", single, {2, 3, 4}},
        {[](const Book& d) { return std::make_unique<LoanSettlement>(d, LoanOperation::NonCampaignInterest); },
         "Accrued Interest Non Campaign Expense Loan", bill, {2, 3, 4, 5}},
        {[](const Book& d) { return std::make_unique<CommitteeLoanRepayment>(d); }, "Receive Committee Loan Repayment",
         single, {2, 3, 4}},
        {[](const Book& d) { return std::make_unique<InKindExpenditure>(d); }, "In-Kind Expenditure",
         {"01/10/2025", "FIRST BANK", "$1,000.00", "$800.00", "FLYERS"}, {2, 3}},
        {[](const Book& d) { return std::make_unique<RefundSettlement>(d, RefundCommands()[9]); },
         "Refund of Contribution to a PAC", {"FIRST BANK", "$1,000.00", "$800.00"}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Each layout is looked up from its Settlement object, and SettlementCells formats the
        // item with it.
        const SettlementLayout& l = SettlementLayoutOf(*c.make(*book));
        EXPECT_EQ(l.caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(SettlementCells(l, item), c.cells);
        // Every layout has one column per cell.
        EXPECT_EQ(l.columns.size(), c.cells.size());
        EXPECT_EQ(l.moneyColumns, c.money);
    }
    // A line that sums several rows has no date.
    item.date = QDate();
    EXPECT_EQ(SettlementCells(SettlementLayoutOf(PayBill(*book)), item).first(), QString());
}

// Counts both kinds of sound.
class CountingSounds : public SoundPlayer {
public:
    // Stores each played sequence as one entry, so the number of entries is the number of times
    // tones were played.
    void playTones(const QList<Tone>& t) override { tones << t; }
    void beep() override { ++beeps; }
    QList<QList<Tone>> tones;
    int beeps = 0;
};

// The windows give the sounds: after a write only, and only with the preference.
TEST_F(SettlementFormTest, WindowsSoundAfterAWriteOnlyWithThePreference) {
    CountingSounds counted;
    // Sounds now go to counted; setPlayer(nullptr) at the end undoes this for later tests.
    Sounds::setPlayer(&counted);
    // The same steps run with the preference off, then on; rows from the first pass stay in the
    // store.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "sounds on" : "sounds off");
        dm->opt().Sounds = on;
        // The second bill is dated before the first, so that it is the one listed first.
        const int bill = on ? 20 : 10;
        // The payment's MASTERTRANSID is checked against bill to show which bill was paid in each
        // pass.
        addRow(bill, 3, 400, 700, QStringLiteral("100.00"), on ? QDate(2025, 1, 15) : QDate(2025, 2, 1));
        counted.tones.clear();
        counted.beeps = 0;

        // A bill payment: the beep once it is written.
        TSettlementForm pay(std::make_unique<PayBill>(*book));
        pay.edtAmount()->setText(QStringLiteral("100.01"));
        // Over the 100.00 balance: refused, with no beep.
        pay.btnProcessClick();
        EXPECT_EQ(counted.beeps, 0);
        pay.edtAmount()->setText(QStringLiteral("40"));
        pay.btnProcessClick();
        // The highest TRANSID is the payment just written.
        const int payment = env.value(QStringLiteral("SELECT MAX(TRANSID) FROM TRANSACT")).toInt();
        ASSERT_EQ(TransactColumn(env, kFiler, payment, QStringLiteral("MASTERTRANSID")).toInt(), bill);
        EXPECT_EQ(counted.beeps, on ? 1 : 0);
        EXPECT_TRUE(counted.tones.isEmpty());

        // The general window: OK on an unchanged row writes nothing and is silent; a change
        // written gives the default beep, not the posting tones.
        TGeneralTransactionForm unchanged(*book);
        ASSERT_TRUE(unchanged.load(bill));
        unchanged.btnOkClick();
        EXPECT_EQ(unchanged.result(), QDialog::Accepted);
        EXPECT_TRUE(counted.tones.isEmpty());
        EXPECT_EQ(counted.beeps, on ? 1 : 0);
        TGeneralTransactionForm edited(*book);
        ASSERT_TRUE(edited.load(bill));
        typeInto(edited.edtMemo(), QStringLiteral("PRINTING"));
        edited.btnOkClick();
        EXPECT_EQ(edited.result(), QDialog::Accepted);
        EXPECT_TRUE(counted.tones.isEmpty());
        EXPECT_EQ(counted.beeps, on ? 2 : 0);
        // Drops the beep from the edit, leaving only the payment's, so the register counts start
        // from one.
        counted.beeps = on ? 1 : 0;

        // The register: the beep after a delete, none when it was refused.
        TRegisterForm cash(*book, 100);
        ASSERT_TRUE(cash.selectTransId(payment));
        // Cancel answers the delete confirmation: nothing is deleted and no beep is given; the
        // second click deletes the row and beeps.
        env.prompter().queueAnswer(Prompter::Answer::Cancel);
        cash.btnDelete()->click();
        EXPECT_EQ(counted.beeps, on ? 1 : 0);
        cash.btnDelete()->click();
        EXPECT_FALSE(TransactColumn(env, kFiler, payment, QStringLiteral("TRANSID")).isValid());
        EXPECT_EQ(counted.beeps, on ? 2 : 0);

        // The surplus: the tones after the write, none after a refusal.
        counted.tones.clear();
        TSurplusForm surplus(*book);
        // With no amount the window refuses, and no tones play.
        surplus.btnOkClick();
        EXPECT_TRUE(counted.tones.isEmpty());
        surplus.edtAmount()->setText(QStringLiteral("12"));
        surplus.btnOkClick();
        EXPECT_EQ(counted.tones.size(), on ? 1 : 0);
        // Drops the surplus refusal message before the next pass.
        env.prompter().clear();
    }
    Sounds::setPlayer(nullptr);
}

TEST_F(SettlementFormTest, EditedPaymentKeepsTheBillsName) {
    addRow(1, 3, 400, 700, QStringLiteral("100.00"));
    // Transaction 2 is written with 1 as its last argument; edited as kind 22, its name box is
    // disabled, while transaction 1, edited as kind 21, keeps its name box enabled.
    env.addTransaction(kFiler, 2, 3, 100, 400, QStringLiteral("40.00"), kInPeriod, 1);
    TMTypeTransactionForm payment(*book, 22);
    ASSERT_TRUE(payment.startEdit(2));
    EXPECT_FALSE(payment.cbxName()->isEnabled());
    TMTypeTransactionForm bill(*book, 21);
    ASSERT_TRUE(bill.startEdit(1));
    EXPECT_TRUE(bill.cbxName()->isEnabled());
}

}  // namespace
