/*
 * Drives the committee commands through a real main window under GoogleTest and Qt Test, then
 * checks the database rows, settings, recorded prompts, window title, menu states and child
 * windows that result. The fixture builds a main form, registers the committee commands on it, and
 * registers a plain names window so that closed and reopened windows can be counted by title.
 * Modal dialogs are driven by onNextModal, which polls for the active modal widget of the expected
 * type and runs a scripted act on it. Prompt answers and file-dialog names are queued before a
 * command runs, because the command consumes them while it runs. Small helpers insert names and
 * transactions with raw SQL and count rows per filer ID.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ui/committee/committee_info_form.h"
#include "core/committee/committee_record.h"
#include "core/exchange/backup.h"
#include "frame_fixture.h"
#include "platform/clock.h"
#include "store/data_events.h"
#include "ui/shell/committee_commands_ui.h"
#include "ui/shell/committee_select_form.h"
#include "ui/shell/correct_filer_id_form.h"
#include "ui/base/file_dialogs.h"
#include "core/shell/frame_logic.h"
#include "store/opt_data.h"
#include "ui/shell/period_select_form.h"
#include "ui/shell/splash_form.h"
#include "store/sql_text.h"
#include "store/unit_of_work.h"
#include "store/change_set.h"
#include "platform/recording_prompter.h"

// Lets GoogleTest print QString values in failed expectations as quoted text; GoogleTest finds it
// by argument-dependent lookup on QString.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
// A well-formed filer ID: three digits, a dash and four digits.
const QString kFilerId = QStringLiteral("123-4567");
// The same digits with no dash; the start-up repair turns this into kFilerId by putting the dash
// after the third digit.
const QString kNoDash = QStringLiteral("1234567");
// A second committee's ID, used to show that commands on one committee leave the other alone.
const QString kOther = QStringLiteral("222-3333");

// Inserts one name row with DELETED 'F', and quotes the filer ID and name through SqlQuote so that
// they are stored exactly as passed.
void addName(TestEnv& env, const QString& filerId, int nameId, const QString& name) {
    // QString::arg fills %1 with the filer ID, %2 with the name ID and %3 with the name.
    env.exec(QStringLiteral("INSERT INTO NAMELIST (FILERID, NAMEID, NAMETS, NAMETYPEID, NAME, ADDRESS1, CITY, STATE, "
                            "ZIP, MODIFIED_DATE, MODIFIED_USER, DELETED) VALUES (%1, %2, CURRENT_TIMESTAMP, 1, %3, "
                            "'1 ELM ST', 'TUCSON', 'AZ', '85701', CURRENT_TIMESTAMP, 'USER', 'F')")
                 .arg(SqlQuote(filerId), QString::number(nameId), SqlQuote(name)));
}

// Inserts a transaction whose MASTERTRANSID repeats TRANSID (%2 appears twice), with credit
// account 100 and debit account 210. The amount is spliced in unquoted as a numeric literal, so it
// must be number text such as "250.5".
void addTransaction(TestEnv& env, const QString& filerId, int transId, int nameId, const QString& amount) {
    // Placeholders are matched by number, not by position: %3 takes the name ID and %4 the amount,
    // even though %4 comes first in the text.
    env.exec(QStringLiteral("INSERT INTO TRANSACT (FILERID, TRANSID, TRANSTS, MASTERTRANSID, TRANSDATE, AMOUNT, NAMEID, "
                            "CREDITACCOUNTID, DEBITACCOUNTID, MODIFIED_DATE, MODIFIED_USER, DELETED) VALUES (%1, %2, "
                            "CURRENT_TIMESTAMP, %2, '03/15/2024', %4, %3, 100, 210, CURRENT_TIMESTAMP, 'USER', 'F')")
                 .arg(SqlQuote(filerId), QString::number(transId), QString::number(nameId), amount));
}

// A committee with two names and three transactions.
void addCommitteeWithData(TestEnv& env, const QString& filerId, const QString& name) {
    // Names get IDs 1 and 2; transactions 1 and 3 belong to name 1 and transaction 2 to name 2.
    // The counts of 2 names and 3 transactions checked later come from here.
    env.addCommittee(filerId, name);
    addName(env, filerId, 1, QStringLiteral("DOE, JANE"));
    addName(env, filerId, 2, QStringLiteral("ROE, RICHARD"));
    addTransaction(env, filerId, 1, 1, QStringLiteral("100"));
    addTransaction(env, filerId, 2, 2, QStringLiteral("250.5"));
    addTransaction(env, filerId, 3, 1, QStringLiteral("25"));
}

// Counts every row of the table for one filer ID, including rows flagged as deleted, because the
// query has no DELETED filter.
int count(TestEnv& env, const QString& table, const QString& filerId) {
    return env.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FILERID = %2").arg(table, SqlQuote(filerId))).toInt();
}

// Reads one column top to bottom in the grid's current row order, so after a sort the list comes
// out in sorted order.
QStringList column(QTableWidget* grid, int col) {
    QStringList out;
    for (int row = 0; row < grid->rowCount(); ++row) out << grid->item(row, col)->text();
    return out;
}

// A click on a column title, as a person makes it.
void clickTitle(QTableWidget* grid, int col) {
    QHeaderView* header = grid->horizontalHeader();
    // Aims at the middle of the section in viewport coordinates; sectionViewportPosition takes any
    // scrolling into account.
    const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
    // The header takes mouse input on its viewport, so the click goes there and not to the header
    // widget itself.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}
}  // namespace

// The main window with the committee commands attached, as the program wires it.
class CommitteeCommandsTest : public FrameTest {
protected:
    // Clears any queued file names and recorded dialog requests, so that each test's
    // FileDialogs::requests() count starts from zero.
    void SetUp() override {
        FileDialogs::clearNextFileNames();
        FileDialogs::clearRequests();
        quietStart();
    }
    void TearDown() override {
        // Deletes the timers whose dialog never appeared. A timer that fired has already called
        // deleteLater on itself, and its QPointer is then null, so it is not deleted twice.
        for (const QPointer<QTimer>& t : std::as_const(timers_))
            if (t) delete t.data();
        // Queued names a test left unused must not be handed to the next test's dialogs.
        FileDialogs::clearNextFileNames();
    }

    // Builds the main form, keeps the command object in commands, and installs the names-window
    // factory that restored window lists reopen through.
    std::unique_ptr<TMainForm> makeCommandForm() {
        auto form = makeForm();
        commands = RegisterCommitteeCommands(*form, dm());
        // A stand-in for the names list, so that the saving and reopening of windows can be seen.
        TMainForm* f = form.get();
        // The factory ignores its int argument; every window it makes is titled "Names", which is
        // the title the tests compare after windows are reopened.
        f->registerChildWindow(TMainForm::kNamesListForm, [f](int) {
            auto* w = new QWidget;
            w->setWindowTitle(QStringLiteral("Names"));
            f->addChildWindow(w, -1, TMainForm::kNamesListForm);
        });
        return form;
    }

    // Acts on the next modal window of type T once it runs; the act may arrange the next one.
    template <class T>
    void onNextModal(std::function<void(T*)> act) {
        // The timer has no parent; timers_ tracks it until it fires or TearDown removes it.
        auto* timer = new QTimer;
        // A zero interval fires on every pass of any event loop, including the nested loop a modal
        // dialog runs, so the act gets its turn while the command waits on its dialog.
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
            // The loop can run before the dialog is shown, or while a different modal window is
            // active; the timer then simply tries again on the next pass.
            if (!w || !w->isVisible()) return;
            // Stopped before the act runs, so that nested event loops started by the act cannot
            // fire this timer a second time. deleteLater is used because the timer is still inside
            // its own slot.
            timer->stop();
            timer->deleteLater();
            // Clicking inside the act may open the next dialog at once, within the click, so an
            // act that expects a follow-up must call onNextModal before it clicks.
            act(w);
            // A window the act meant to close but that stayed open would hold the test forever.
            if (w->isVisible()) {
                ADD_FAILURE() << "the window " << w->metaObject()->className() << " is still open";
                // Rejecting ends the dialog's modal loop, so the command returns and the test can
                // go on to report the failure.
                w->reject();
            }
        });
        // QPointer turns null when the timer deletes itself, which is how TearDown tells fired
        // timers from pending ones.
        timers_.append(timer);
        timer->start();
    }

    // Types a filer ID into the Correct Filer ID window and presses OK.
    static void enterFilerId(TCorrectFilerIdForm* w, const QString& digits) {
        // The field shows its dash by itself (typing 55 leaves 55-), so the cursor starts at the
        // first position for the digits to fill the field in order.
        w->edtFilerId()->setCursorPosition(0);
        QTest::keyClicks(w->edtFilerId(), digits);
        w->btnOk()->click();
    }

    // Set by makeCommandForm; the start-up tests call firstStart on it directly.
    TCommitteeCommands* commands = nullptr;

private:
    QList<QPointer<QTimer>> timers_;
};

// --- Filer-ID repair after start-up -------------------------------------------------------------

TEST_F(CommitteeCommandsTest, RepairInsertsTheDashAndNamesAndTransactionsFollow) {
    // The committee is stored without the dash, with 2 names and 3 transactions under that ID.
    addCommitteeWithData(env, kNoDash, QStringLiteral("FRIENDS OF PAT"));
    // LastOrg makes the form open this committee when it is built.
    setGeneral(QStringLiteral("LastOrg"), kNoDash);
    auto form = makeCommandForm();
    // A names window is open before the repair, so that the test can see it reopened afterwards.
    form->addChildWindow(new QWidget, -1, TMainForm::kNamesListForm);
    // Straight after construction the stored ID is still in use; the repair waits for the event
    // loop.
    ASSERT_EQ(form->openBook().filerId(), kNoDash);

    QApplication::processEvents();  // the deferred start-up step

    // Worked case: "1234567" becomes "123-4567", with the dash inserted after the third digit.
    EXPECT_EQ(form->openBook().filerId(), kFilerId);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Campaign Finance  Name: FRIENDS OF PAT  Filerid: 123-4567"));
    // Still one ORGS row in total: the committee row is renamed, not copied.
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM ORGS")).toInt(), 1);
    EXPECT_EQ(count(env, QStringLiteral("ORGS"), kFilerId), 1);
    EXPECT_EQ(count(env, QStringLiteral("NAMELIST"), kFilerId), 2);
    EXPECT_EQ(count(env, QStringLiteral("TRANSACT"), kFilerId), 3);
    // No transaction is left under the old ID; all three moved with the committee.
    EXPECT_EQ(count(env, QStringLiteral("TRANSACT"), kNoDash), 0);
    // Stored as typed, not blank-padded from the fixed-width committee key.
    for (const char* table : {"NAMELIST", "TRANSACT"})
        EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FILERID <> '123-4567' OR CHAR_LENGTH(FILERID) <> 8")
                                .arg(QLatin1String(table)))
                      .toInt(),
                  0)
            << table;
    // The committee list the form holds follows the new ID as well.
    EXPECT_TRUE(form->committees().contains(kFilerId));
    EXPECT_FALSE(form->committees().contains(kNoDash));
    // The window open before the change is open again afterwards.
    ASSERT_EQ(form->childWindows().size(), 1);
    // The reopened window comes from the registered factory, which is why its title is "Names".
    EXPECT_EQ(form->childWindows().constFirst()->widget()->windowTitle(), QStringLiteral("Names"));
    // No prompt at all; on failure the recorded texts are printed, joined with '|'.
    EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join('|').toStdString();
}

TEST_F(CommitteeCommandsTest, RepairLeavesEverythingAsItIsWhenNotNeededOrNotPossible) {
    // stored is the ID written at start-up; the other two fields say what each case expects.
    struct Case {
        QString stored;
        QString alsoExisting;  // another committee already there
        QString message;       // what the person is told; empty for nothing
    };
    // Only the first case is otherwise repairable, but its dashed form already exists, so a
    // message is shown. The others ("123", "12", a dash in the wrong place, a leading dash) are
    // kept unchanged without a message.
    const QList<Case> cases = {
        {kNoDash, kFilerId,
         QStringLiteral("Attempt to correct format of Filerid '1234567' to include dash in 4th postion but that id "
                        "already exists: '123-4567'")},
        {QStringLiteral("123"), {}, {}},
        {QStringLiteral("12"), {}, {}},
        {QStringLiteral("1234-567"), {}, {}},
        {QStringLiteral("-1234567"), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // Each case has its own environment, so no committee from an earlier case is in its
        // database.
        TestEnv caseEnv;
        caseEnv.addCommittee(c.stored, QStringLiteral("STORED"));
        addName(caseEnv, c.stored, 1, QStringLiteral("DOE, JANE"));
        addTransaction(caseEnv, c.stored, 1, 1, QStringLiteral("10"));
        if (!c.alsoExisting.isEmpty()) caseEnv.addCommittee(c.alsoExisting, QStringLiteral("ALREADY THERE"));
        Tdm& caseDm = caseEnv.openTdm();
        // The splash is turned off, so only the repair step runs when events are processed.
        caseDm.settings().writeString(QStringLiteral("General"), QStringLiteral("ShowSplash"), QStringLiteral("0"));
        caseDm.settings().writeString(QStringLiteral("General"), QStringLiteral("LastOrg"), c.stored);
        {
            // The form lives in an inner scope and is destroyed before the rows are counted.
            TMainForm form(caseDm, printers, opener);
            RegisterCommitteeCommands(form, caseDm);
            // Runs the deferred start-up step, where the repair is tried.
            QApplication::processEvents();
            EXPECT_EQ(form.openBook().filerId(), c.stored);
        }
        EXPECT_EQ(count(caseEnv, QStringLiteral("ORGS"), c.stored), 1);
        EXPECT_EQ(count(caseEnv, QStringLiteral("NAMELIST"), c.stored), 1);
        EXPECT_EQ(count(caseEnv, QStringLiteral("TRANSACT"), c.stored), 1);
        // Two ORGS rows when a second committee was added, otherwise one: nothing was inserted or
        // merged.
        EXPECT_EQ(caseEnv.value(QStringLiteral("SELECT COUNT(*) FROM ORGS")).toInt(), c.alsoExisting.isEmpty() ? 1 : 2);
        if (c.message.isEmpty())
            EXPECT_TRUE(caseEnv.prompter().messages().isEmpty()) << caseEnv.prompter().texts().join('|').toStdString();
        else
            EXPECT_EQ(caseEnv.prompter().texts(), QStringList{c.message});
    }
}

// --- Correct Filer ID ---------------------------------------------------------------------------

TEST_F(CommitteeCommandsTest, CorrectFilerIdAsksAgainUntilANewFreeIdIsGiven) {
    addCommitteeWithData(env, kFilerId, QStringLiteral("FRIENDS OF PAT"));
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    auto form = makeCommandForm();

    // Collects the title of the first dialog only; the later dialogs do not record theirs.
    QStringList seen;
    // The sequence is: the ID the committee already has, rejected with a message; an empty OK,
    // rejected; then a new ID, accepted. Each rejection shows the dialog again.
    onNextModal<TCorrectFilerIdForm>([this, &seen](TCorrectFilerIdForm* w) {
        seen << w->windowTitle();
        // Arranged before enterFilerId, because OK shows the message and reopens the dialog within
        // the click.
        onNextModal<TCorrectFilerIdForm>([this](TCorrectFilerIdForm* w2) {
            onNextModal<TCorrectFilerIdForm>([](TCorrectFilerIdForm* w3) { enterFilerId(w3, QStringLiteral("5551234")); });
            w2->btnOk()->click();  // nothing typed
        });
        // "1234567" is taken as "123-4567", the open committee's own ID, so it counts as existing.
        enterFilerId(w, QStringLiteral("1234567"));  // the ID the committee already has
    });
    form->runCommand(QStringLiteral("file.actions.correctFilerId"));

    EXPECT_EQ(seen, QStringList{QStringLiteral("Correct Filer ID")});
    // One message for each rejected attempt, in the order the attempts were made.
    EXPECT_EQ(env.prompter().texts(),
              (QStringList{QStringLiteral("FilerID '123-4567' already exists."), QStringLiteral("Filerid is required.")}));
    // "5551234" is stored as "555-1234".
    EXPECT_EQ(form->openBook().filerId(), QStringLiteral("555-1234"));
    EXPECT_EQ(count(env, QStringLiteral("NAMELIST"), QStringLiteral("555-1234")), 2);
    EXPECT_EQ(count(env, QStringLiteral("TRANSACT"), QStringLiteral("555-1234")), 3);
    // CHAR_LENGTH 8 shows the new ID is stored with exactly eight characters, without padding.
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM NAMELIST WHERE FILERID = '555-1234' AND CHAR_LENGTH(FILERID) = 8")).toInt(), 2);
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE FILERID = '555-1234' AND CHAR_LENGTH(FILERID) = 8")).toInt(), 3);
    // The old ORGS row is gone: the committee was renamed, not copied.
    EXPECT_EQ(count(env, QStringLiteral("ORGS"), kFilerId), 0);
    // The title shows the new ID.
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("Filerid: 555-1234")));
}

TEST_F(CommitteeCommandsTest, CorrectFilerIdCancelledOrPartlyTypedChangesNothing) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    auto form = makeCommandForm();

    bool stayedOpen = false;
    onNextModal<TCorrectFilerIdForm>([&stayedOpen](TCorrectFilerIdForm* w) {
        // Two digits are not a complete ID; OK shows the format message and keeps the dialog open.
        enterFilerId(w, QStringLiteral("55"));
        stayedOpen = w->isVisible();
        // The field shows the dash the user did not type.
        EXPECT_EQ(w->edtFilerId()->text(), QStringLiteral("55-"));
        // Cancel closes the dialog, so the still-open check in onNextModal passes.
        w->btnCancel()->click();
    });
    form->runCommand(QStringLiteral("file.actions.correctFilerId"));

    EXPECT_TRUE(stayedOpen);
    // The only prompt is the format message; cancelling adds none.
    EXPECT_EQ(env.prompter().texts(),
              QStringList{QStringLiteral("Enter the Filer ID as three digits, a dash and four digits.")});
    EXPECT_EQ(form->openBook().filerId(), kFilerId);
    EXPECT_EQ(count(env, QStringLiteral("ORGS"), kFilerId), 1);
}

// --- Delete, New, Open ----------------------------------------------------------------------------

TEST_F(CommitteeCommandsTest, DeletingTheOpenCommitteeLeavesNoCommitteeWithCommitteeMenusDisabled) {
    addCommitteeWithData(env, kFilerId, QStringLiteral("FRIENDS OF PAT"));
    addCommitteeWithData(env, kOther, QStringLiteral("SECOND"));
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    auto form = makeCommandForm();
    // An open window makes the command ask its close-everything question first.
    form->addChildWindow(new QWidget, -1, TMainForm::kNamesListForm);
    // Guards the later check that this menu ends up disabled.
    ASSERT_TRUE(form->menuAction(MenuId::kCommitteeProperties)->isEnabled());

    QString offered;
    onNextModal<TCommitteeSelectForm>([&offered](TCommitteeSelectForm* w) {
        offered = w->selectedFilerId();  // stands on the open committee
        // OK chooses the committee the dialog opened on, which is the open one.
        w->btnOk()->click();
    });
    form->runCommand(MenuId::kDeleteCommittee);

    EXPECT_EQ(offered, kFilerId);
    // No answers are queued, and the command still goes through both questions to the deletion, so
    // the recording prompter's unqueued answer lets it continue.
    EXPECT_EQ(env.prompter().texts(),
              (QStringList{QStringLiteral("Changing organizations will close all windows and close committee. Do you "
                                          "want to continue ?"),
                           QStringLiteral("Are you SURE you want to delete this committee.  THIS IS UNRECOVERABLE !!"),
                           QStringLiteral("Deleted organization\r\nFRIENDS OF PAT ('123-4567').")}));
    // With the open committee deleted, no other committee is opened in its place.
    EXPECT_FALSE(form->committeeOpen());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Campaign Finance"));
    // The names window was closed and is not reopened, since there is no committee to show.
    EXPECT_TRUE(form->childWindows().isEmpty());
    for (const QString& id : {MenuId::kCommitteeProperties, MenuId::kCommitteeActions, MenuId::kLists,
                              MenuId::kTransactions})
        EXPECT_FALSE(form->menuAction(id)->isEnabled()) << id.toStdString();
    // Opening a committee stays possible, since the other committee is left.
    EXPECT_TRUE(form->menuAction(MenuId::kOpenCommittee)->isEnabled());
    // Every table loses the deleted committee's rows and keeps the other's.
    for (const QString& table : {QStringLiteral("ORGS"), QStringLiteral("NAMELIST"), QStringLiteral("TRANSACT")}) {
        EXPECT_EQ(count(env, table, kFilerId), 0) << table.toStdString();
        EXPECT_GT(count(env, table, kOther), 0) << table.toStdString();
    }
    // Opening by the deleted ID finds nothing any more.
    EXPECT_FALSE(form->openCommitteeByFilerId(kFilerId));
    // One committee remains in the form's list.
    EXPECT_EQ(form->committees().count(), 1);
}

TEST_F(CommitteeCommandsTest, DeletingAnotherCommitteeKeepsTheOpenOne) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    env.addCommittee(kOther, QStringLiteral("SECOND"));
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    auto form = makeCommandForm();

    onNextModal<TCommitteeSelectForm>([](TCommitteeSelectForm* w) {
        // The row is found by filer ID rather than by position, because the dialog lists
        // committees in name order.
        const int row = int(column(w->grid(), TCommitteeSelectForm::ColFilerId).indexOf(kOther));
        // Selection is by row, so a cell in the name column selects the whole row.
        w->grid()->setCurrentCell(row, TCommitteeSelectForm::ColName);
        w->btnOk()->click();
    });
    form->runCommand(MenuId::kDeleteCommittee);

    // Only the chosen committee's row is removed.
    EXPECT_EQ(count(env, QStringLiteral("ORGS"), kOther), 0);
    // The open committee, its name and its menus stay as they were.
    EXPECT_EQ(form->openBook().filerId(), kFilerId);
    EXPECT_EQ(form->committees().currentName(), QStringLiteral("FRIENDS OF PAT"));
    EXPECT_TRUE(form->menuAction(MenuId::kCommitteeProperties)->isEnabled());
    EXPECT_TRUE(env.prompter().saw(QStringLiteral("Deleted organization\r\nSECOND ('222-3333').")));
}

TEST_F(CommitteeCommandsTest, NewCommitteeIsOpenedAndCancelReturnsToTheOpenOne) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    auto form = makeCommandForm();

    // Cancel: no new row, the open committee stays.
    onNextModal<TCommitteeInfoForm>([](TCommitteeInfoForm* w) {
        // For a new committee both the filer ID and the committee type can be edited.
        EXPECT_TRUE(w->editor(QStringLiteral("FILERID"))->isEnabled());
        EXPECT_TRUE(w->editor(QStringLiteral("COMMITTEETYPEID"))->isEnabled());
        w->btnCancelClick();
    });
    form->runCommand(MenuId::kNewCommittee);
    // Cancel adds no ORGS row and switches away from nothing.
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM ORGS")).toInt(), 1);
    EXPECT_EQ(form->openBook().filerId(), kFilerId);
    EXPECT_EQ(form->committees().filerId(), kFilerId);
    EXPECT_EQ(form->committees().currentName(), QStringLiteral("FRIENDS OF PAT"));

    // OK: the new committee is open. With a window open the person is asked first.
    form->addChildWindow(new QWidget, -1, TMainForm::kNamesListForm);
    onNextModal<TCommitteeInfoForm>([](TCommitteeInfoForm* w) {
        // ASSERT_NE inside the lambda returns only from the lambda, so a missing editor stops that
        // one field and is reported.
        auto type = [w](const QString& column, const QString& text) {
            auto* e = qobject_cast<QLineEdit*>(w->editor(column));
            ASSERT_NE(e, nullptr) << column.toStdString();
            // Moves the cursor to the start without selecting, so a field with a fixed format
            // fills from its first position.
            e->home(false);
            QTest::keyClicks(e, text);
        };
        // Typed with its dash here; the first-start test types the same ID without one.
        type(QStringLiteral("FILERID"), QStringLiteral("777-0001"));
        // Typed in lower case; the window title later shows it in upper case.
        type(QStringLiteral("NAME"), QStringLiteral("new neighbours"));
        type(QStringLiteral("ADDRESS1"), QStringLiteral("5 oak st"));
        type(QStringLiteral("CITY"), QStringLiteral("tucson"));
        type(QStringLiteral("ZIP"), QStringLiteral("857011234"));
        type(QStringLiteral("CHNAME"), QStringLiteral("doe, jane"));
        type(QStringLiteral("TRNAME"), QStringLiteral("roe, richard"));
        auto* kind = qobject_cast<QComboBox*>(w->editor(QStringLiteral("COMMITTEETYPEID")));
        ASSERT_NE(kind, nullptr);
        // Chooses the committee type whose item data is 2.
        kind->setCurrentIndex(kind->findData(2));
        w->btnFinishClick();
    });
    form->runCommand(MenuId::kNewCommittee);
    // One question only, the one about closing windows, asked because a window was open.
    EXPECT_EQ(env.prompter().texts(),
              QStringList{QStringLiteral("Changing organizations will close all windows.\r\nDo you want to continue ?")});
    EXPECT_EQ(form->openBook().filerId(), QStringLiteral("777-0001"));
    // The title shows the saved name in upper case and the new filer ID.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Campaign Finance  Name: NEW NEIGHBOURS  Filerid: 777-0001"));
    EXPECT_EQ(count(env, QStringLiteral("ORGS"), QStringLiteral("777-0001")), 1);
}

TEST_F(CommitteeCommandsTest, OpenCommitteeWithoutCommitteesOffersToCreateOne) {
    auto form = makeCommandForm();
    // The single question is answered No, so no wizard follows.
    env.prompter().queueAnswer(Prompter::Answer::No);
    form->runCommand(MenuId::kOpenCommittee);
    // Exactly one message, a Yes/No question, and no committee opened afterwards.
    ASSERT_EQ(env.prompter().messages().size(), 1);
    EXPECT_EQ(env.prompter().messages().constFirst().text,
              QStringLiteral("No organizations exist.\r\nDo you want to create one ?"));
    EXPECT_EQ(env.prompter().messages().constFirst().buttons, Prompter::Buttons::YesNo);
    EXPECT_FALSE(form->committeeOpen());
}

TEST_F(CommitteeCommandsTest, OpenCommitteeOpensTheChosenOneWithTheSameWindows) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    env.addCommittee(kOther, QStringLiteral("SECOND"));
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    auto form = makeCommandForm();
    // This window must come back after the switch, on the chosen committee.
    form->addChildWindow(new QWidget, -1, TMainForm::kNamesListForm);

    onNextModal<TCommitteeSelectForm>([](TCommitteeSelectForm* w) {
        const int row = int(column(w->grid(), TCommitteeSelectForm::ColFilerId).indexOf(kOther));
        // Aims at the centre of the chosen row's name cell, in viewport coordinates.
        const QPoint at = w->grid()->visualItemRect(w->grid()->item(row, TCommitteeSelectForm::ColName)).center();
        QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, at);
        // A first click selects the row; the double click then chooses it and closes the dialog.
        QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, at);
    });
    form->runCommand(MenuId::kOpenCommittee);

    // The chosen committee is open, and the title names it.
    EXPECT_EQ(form->openBook().filerId(), kOther);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Campaign Finance  Name: SECOND  Filerid: 222-3333"));
    ASSERT_EQ(form->childWindows().size(), 1);
    // The window that was open before the switch is open again.
    EXPECT_EQ(form->childWindows().constFirst()->widget()->windowTitle(), QStringLiteral("Names"));
}

// --- Committee Select and Period Selection ---------------------------------------------------------

TEST_F(CommitteeCommandsTest, CommitteeSelectSortsByTheClickedTitleKeepingTheSelection) {
    // Filer IDs in the opposite order of the names, so that the two sorts differ both ways.
    env.addCommittee(QStringLiteral("100-0001"), QStringLiteral("ZED"));
    env.addCommittee(QStringLiteral("200-0002"), QStringLiteral("MIDDLE"));
    env.addCommittee(QStringLiteral("300-0003"), QStringLiteral("ABLE"));
    env.addCommittee(QStringLiteral("400-0004"), QStringLiteral("BAKER"));
    // The dialog is built directly, outside any command, with 200-0002 preselected.
    TCommitteeSelectForm w(dm(), QStringLiteral("200-0002"));
    // A size and show give the header sections real geometry, which clickTitle needs.
    w.resize(480, 360);
    w.show();
    // Lets the shown dialog finish its layout before clicks are aimed at it.
    QApplication::processEvents();
    QTableWidget* grid = w.grid();

    EXPECT_EQ(w.windowTitle(), QStringLiteral("Committee Select"));
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("ID#"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Name"));
    // The ID column is centred.
    EXPECT_EQ(grid->item(0, 0)->textAlignment(), int(Qt::AlignCenter));

    struct Step {
        int title;  // -1: as the window opens
        QStringList names;
    };
    // Worked run: the dialog opens sorted by name ascending; a click on Name reverses it, and a
    // second click restores it. The first click on ID sorts by ID ascending (ZED first, since it
    // has 100-0001), and a second click reverses that. Going back to Name starts ascending again.
    const QList<Step> steps = {
        {-1, {"ABLE", "BAKER", "MIDDLE", "ZED"}},
        {TCommitteeSelectForm::ColName, {"ZED", "MIDDLE", "BAKER", "ABLE"}},
        {TCommitteeSelectForm::ColName, {"ABLE", "BAKER", "MIDDLE", "ZED"}},
        {TCommitteeSelectForm::ColFilerId, {"ZED", "MIDDLE", "ABLE", "BAKER"}},
        {TCommitteeSelectForm::ColFilerId, {"BAKER", "ABLE", "MIDDLE", "ZED"}},
        {TCommitteeSelectForm::ColName, {"ABLE", "BAKER", "MIDDLE", "ZED"}},
    };
    for (int i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        if (steps[i].title >= 0) clickTitle(grid, steps[i].title);
        EXPECT_EQ(column(grid, TCommitteeSelectForm::ColName), steps[i].names);
        // The selection follows the committee, not the row position, through every sort.
        EXPECT_EQ(w.selectedFilerId(), QStringLiteral("200-0002"));
        EXPECT_EQ(w.selectedName(), QStringLiteral("MIDDLE"));
        // One row stays selected through every sort.
        EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
    }
}

TEST_F(CommitteeCommandsTest, PeriodSelectionStandsOnTheCurrentPeriodOrTodaysOrNone) {
    // The grid lists every row of PERIODS, however many the database is seeded with.
    const int periods = env.value(QStringLiteral("SELECT COUNT(*) FROM PERIODS")).toInt();
    // The clock is fixed so that "today" falls in a known period; the expectations below rely on
    // that day lying in cycle 2026, period 2.
    Clock::setFixed(QDateTime(QDate(2025, 5, 5), QTime(10, 0)));
    {
        // A current cycle and period are passed in, so that row is preselected.
        TPeriodSelectForm w(dm(), 2018, 8);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Period Selection"));
        EXPECT_EQ(w.grid()->rowCount(), periods);
        QStringList titles;
        for (int c = 0; c < w.grid()->columnCount(); ++c) titles << w.grid()->horizontalHeaderItem(c)->text();
        EXPECT_EQ(titles, (QStringList{"Cycle", "Period", "Period Name", "Begin Date", "End Date"}));
        EXPECT_EQ(w.grid()->toolTip(), QStringLiteral("Double click on period to select."));
        EXPECT_EQ(w.selectedCycle(), 2018);
        EXPECT_EQ(w.selectedPeriod(), 8);
        // The current row is the preselected one, and its date cells are checked.
        const int row = w.grid()->currentRow();
        EXPECT_EQ(w.grid()->item(row, TPeriodSelectForm::ColBeginDate)->text(), QStringLiteral("01/01/2018"));
        EXPECT_EQ(w.grid()->item(row, TPeriodSelectForm::ColEndDate)->text(), QStringLiteral("03/31/2018"));
    }
    // No current period: the period of today, and nothing to warn of.
    for (const auto& [cycle, period] : {std::pair{0, 0}, std::pair{2018, 99}, std::pair{1990, 1}}) {
        // A zero pair, a period number that does not exist and a cycle outside the table are each
        // treated as no current period, so today's period is chosen with no warning.
        TPeriodSelectForm w(dm(), cycle, period);
        EXPECT_EQ(w.selectedCycle(), 2026) << cycle << "/" << period;
        EXPECT_EQ(w.selectedPeriod(), 2);
        EXPECT_TRUE(w.lblNoPeriodToday()->isHidden());
    }
    // A first start in a month the calendar does not reach yet: nothing is preselected, and the
    // window says why. Only the hidden catch-all period holds a day of late 2025; it still counts.
    struct Case {
        // today is where the clock is fixed; cycle and period are the current ones passed in; the
        // rest is what the dialog is expected to choose and whether it shows the warning.
        QDate today;
        int cycle;
        int period;
        int selectedCycle;
        int selectedPeriod;
        bool warned;
    };
    // On a day no shown period covers, nothing is preselected without a current period, while a
    // valid current period is still selected; both show the warning. A day covered only by the
    // catch-all period selects that period, 99, and shows no warning.
    const Case cases[] = {
        {QDate(2026, 12, 12), 0, 0, 0, 0, true},
        {QDate(2026, 12, 12), 2018, 8, 2018, 8, true},
        {QDate(2025, 9, 1), 0, 0, 2026, 99, false},
    };
    for (const Case& c : cases) {
        // The clock must be set before the dialog is built, because the dialog reads today while
        // it is being built.
        Clock::setFixed(QDateTime(c.today, QTime(10, 0)));
        TPeriodSelectForm w(dm(), c.cycle, c.period);
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(w.grid()->rowCount(), periods);
        EXPECT_EQ(w.selectedCycle(), c.selectedCycle);
        EXPECT_EQ(w.selectedPeriod(), c.selectedPeriod);
        EXPECT_EQ(w.lblNoPeriodToday()->isHidden(), !c.warned);
        if (c.warned) {
            // The warning names the day in MM/dd/yyyy form.
            EXPECT_EQ(w.lblNoPeriodToday()->text(),
                      "No reporting period covers today (" + c.today.toString(QStringLiteral("MM/dd/yyyy")) +
                          "). Add the periods of the current cycle with Reporting Periods...");
        }
        if (c.selectedCycle == 0) {
            // Enter selects nothing.
            w.btnSelectClick();
            // With nothing selected, Select does not accept the dialog.
            EXPECT_NE(w.result(), QDialog::Accepted);
        }
    }
}

TEST_F(CommitteeCommandsTest, SetCurrentPeriodTakesTheChosenRowIntoTheStatusBar) {
    // The current period is written to the settings before the form reads them.
    setGeneral(QStringLiteral("CurrentCycle"), QStringLiteral("2018"));
    setGeneral(QStringLiteral("CurrentPeriod"), QStringLiteral("8"));
    auto form = makeCommandForm();
    // The panel text before any change, for comparison.
    const QString before = form->periodPanelText();

    // Cancel changes nothing; Select takes the row the window stands on.
    onNextModal<TPeriodSelectForm>([](TPeriodSelectForm* w) { w->btnCancel()->click(); });
    // Cancel leaves the panel text unchanged.
    form->runCommand(MenuId::kSetCurrentPeriod);
    EXPECT_EQ(form->periodPanelText(), before);

    int chosenCycle = 0;
    int chosenPeriod = 0;
    onNextModal<TPeriodSelectForm>([&](TPeriodSelectForm* w) {
        // The dialog opens on 2018/8, so the next row down is a different period; that row's cycle
        // and period are read as the expected choice.
        w->grid()->setCurrentCell(w->grid()->currentRow() + 1, 0);  // the period after 2018/8
        chosenCycle = w->grid()->item(w->grid()->currentRow(), TPeriodSelectForm::ColCycle)->text().toInt();
        chosenPeriod = w->grid()->item(w->grid()->currentRow(), TPeriodSelectForm::ColPeriod)->text().toInt();
        w->btnSelect()->click();
    });
    form->runCommand(MenuId::kSetCurrentPeriod);
    // A zero here would mean the act never ran.
    ASSERT_NE(chosenCycle, 0);
    EXPECT_FALSE(chosenCycle == 2018 && chosenPeriod == 8);
    // The choice is stored in the options.
    EXPECT_EQ(dm().opt().CurrentCycle, chosenCycle);
    EXPECT_EQ(dm().opt().CurrentPeriod, chosenPeriod);
    EXPECT_NE(form->periodPanelText(), before);
    // The panel text is built by CurrentPeriodPanelText from those options.
    EXPECT_EQ(form->periodPanelText(), CurrentPeriodPanelText(dm()));
}

// --- Clearing -------------------------------------------------------------------------------------

TEST_F(CommitteeCommandsTest, ClearingRemovesOnlyTheOpenCommitteesData) {
    struct Case {
        QString command;
        // Both committees start with 2 names; only the names-and-transactions command removes the
        // open committee's names.
        int namesLeft;
    };
    for (const Case& c : {Case{QStringLiteral("file.actions.clearTransactions"), 2},
                          Case{QStringLiteral("file.actions.clearNamesAndTransactions"), 0}}) {
        SCOPED_TRACE(c.command.toStdString());
        // A fresh environment for each command, so each one starts from full data.
        TestEnv caseEnv;
        addCommitteeWithData(caseEnv, kFilerId, QStringLiteral("FRIENDS OF PAT"));
        addCommitteeWithData(caseEnv, kOther, QStringLiteral("SECOND"));
        Tdm& caseDm = caseEnv.openTdm();
        caseDm.settings().writeString(QStringLiteral("General"), QStringLiteral("ShowSplash"), QStringLiteral("0"));
        caseDm.settings().writeString(QStringLiteral("General"), QStringLiteral("LastOrg"), kFilerId);
        TMainForm form(caseDm, printers, opener);
        RegisterCommitteeCommands(form, caseDm);
        // Counts announcements touching the open committee's transactions; the list object is the
        // connection's context, so the connection ends with this loop pass.
        int refreshed = 0;
        QObject list;
        QObject::connect(&caseDm.events(), &DataEvents::changed, &list, [&refreshed](const ChangeSet& change) {
            if (change.touchesTransactionsOf(kFilerId)) ++refreshed;
        });

        // Asked twice: Yes to the clearing, No to the backup.
        caseEnv.prompter().queueAnswer(Prompter::Answer::Yes);
        caseEnv.prompter().queueAnswer(Prompter::Answer::No);
        // Clearing runs only after Yes to the first question; with No to the backup, it runs
        // without a file dialog.
        form.runCommand(c.command);

        // The first question defaults to No, so pressing Enter does not clear the data.
        EXPECT_EQ(caseEnv.prompter().messages().value(0).defaultButton, Prompter::DefaultButton::Negative);
        // Both commands show the same transactions question; line breaks here are a bare \r.
        EXPECT_EQ(caseEnv.prompter().texts(),
                  (QStringList{QStringLiteral("This will delete all transactions from the current committee.\rAre you sure?"),
                               QStringLiteral("We recommend that you backup your data prior to this operation.\rWould "
                                              "you like to backup your data now?")}));
        EXPECT_EQ(count(caseEnv, QStringLiteral("TRANSACT"), kFilerId), 0);
        EXPECT_EQ(count(caseEnv, QStringLiteral("NAMELIST"), kFilerId), c.namesLeft);
        // The committee row itself stays.
        EXPECT_EQ(count(caseEnv, QStringLiteral("ORGS"), kFilerId), 1);
        // The other committee keeps all its rows.
        EXPECT_EQ(count(caseEnv, QStringLiteral("TRANSACT"), kOther), 3);
        EXPECT_EQ(count(caseEnv, QStringLiteral("NAMELIST"), kOther), 2);
        // The clearing is announced once.
        EXPECT_EQ(refreshed, 1);
        // The declined backup opens no file dialog.
        EXPECT_TRUE(FileDialogs::requests().isEmpty());
    }
}

TEST_F(CommitteeCommandsTest, ClearingWithABackupWritesItFirstAndStopsWhenNoneWasWritten) {
    addCommitteeWithData(env, kFilerId, QStringLiteral("FRIENDS OF PAT"));
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    auto form = makeCommandForm();

    // Yes, Yes, and the save dialog cancelled: the data stays.
    FileDialogs::setNextFileName(QString());
    form->runCommand(QStringLiteral("file.actions.clearTransactions"));
    // One dialog was shown; with no backup written, the transactions stay.
    EXPECT_EQ(FileDialogs::requests().size(), 1);
    EXPECT_EQ(count(env, QStringLiteral("TRANSACT"), kFilerId), 3);

    // Yes, Yes, and a file: the backup holds the transactions that are then removed.
    const QString file = env.path(QStringLiteral("before-clear.lbk"));
    FileDialogs::setNextFileName(file);
    // This time the backup is written, and only then is the clearing done.
    form->runCommand(QStringLiteral("file.actions.clearTransactions"));
    EXPECT_EQ(count(env, QStringLiteral("TRANSACT"), kFilerId), 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each transaction record in the backup starts a line with the table name and a tab, so three
    // such lines mean the backup holds all three rows.
    EXPECT_EQ(f.readAll().count("\r\nTRANSACT\t"), 3);
}

// --- Backup and restore ---------------------------------------------------------------------------

TEST_F(CommitteeCommandsTest, BackupCommandWritesTheFileAndStartsTheReminderCountAgain) {
    addCommitteeWithData(env, kFilerId, QStringLiteral("FRIENDS OF PAT"));
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    // A count of 7 in the settings, to show that the backup sets it back to 0.
    setGeneral(QStringLiteral("BackupCount"), QStringLiteral("7"));
    auto form = makeCommandForm();
    ASSERT_EQ(dm().opt().BackupCount, 7);
    const QString existing = env.path(QStringLiteral("old.lbk"));
    {
        // An existing file with known content, to prove that refusing the overwrite leaves it
        // untouched.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QString chosen = env.path(QStringLiteral("copy"));  // the default extension is added

    // The existing file is refused at the question; the dialog comes again.
    env.prompter().queueAnswer(Prompter::Answer::No);
    // Names are handed out in queue order: the first dialog gets the existing file, the second the
    // new name.
    FileDialogs::setNextFileName(existing);
    FileDialogs::setNextFileName(chosen);
    form->runCommand(MenuId::kBackup);

    // One request for each dialog shown.
    ASSERT_EQ(FileDialogs::requests().size(), 2);
    const FileDialogs::Request first = FileDialogs::requests().at(0);
    EXPECT_TRUE(first.save);
    EXPECT_EQ(first.title, QStringLiteral("Backup data file"));
    // With no earlier backup, the dialog starts at the default file name.
    EXPECT_EQ(first.startName, QStringLiteral("ledradata.lbk"));
    EXPECT_EQ(first.defaultSuffix, QStringLiteral("lbk"));
    // The filter lists description and pattern in pairs separated by '|'.
    EXPECT_EQ(first.filter, QStringLiteral("Campaign Finance Backup (*.lbk)|*.LBK|All Files (*.*)|*.*"));
    // The second dialog starts at the name that was refused.
    EXPECT_EQ(FileDialogs::requests().at(1).startName, existing);
    EXPECT_EQ(env.prompter().texts(),
              (QStringList{QStringLiteral("File exists.  Do you want to overwrite?"),
                           QStringLiteral("Data backed up successfully. This file is for your security and is not "
                                          "intended to be used for electronic filing.")}));
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The refused file keeps its content.
    EXPECT_EQ(old.readAll(), QByteArray("keep me"));
    // The name had no extension, so the default "lbk" is appended.
    EXPECT_TRUE(QFile::exists(chosen + QStringLiteral(".lbk")));
    EXPECT_EQ(dm().opt().BackupCount, 0);
    // The reset count is written to the settings file on disk, not only held in memory.
    EXPECT_EQ(iniOnDisk().readInteger(QStringLiteral("General"), QStringLiteral("BackupCount"), -1), 0);
    // The backup path is remembered for the next dialog.
    EXPECT_EQ(dm().opt().BackupFile, chosen + QStringLiteral(".lbk"));

    // Cancelled: no backup, the count stays.
    dm().opt().BackupCount = 4;
    FileDialogs::setNextFileName(QString());
    form->runCommand(MenuId::kBackup);
    // The next dialog starts at the last backup file.
    EXPECT_EQ(FileDialogs::requests().last().startName, chosen + QStringLiteral(".lbk"));
    // A cancelled backup leaves the count unchanged.
    EXPECT_EQ(dm().opt().BackupCount, 4);
}

TEST_F(CommitteeCommandsTest, ReminderAtCloseRunsTheBackupCommand) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    // A count of 11 in the settings makes closing the window bring up the reminder.
    setGeneral(QStringLiteral("BackupCount"), QStringLiteral("11"));
    auto form = makeCommandForm();
    const QString file = env.path(QStringLiteral("at-close.lbk"));
    // No answer is queued, so the prompter's unqueued answer lets the reminder go on to the
    // backup, which uses this name.
    FileDialogs::setNextFileName(file);
    form->close();
    EXPECT_TRUE(env.prompter().saw(
        QStringLiteral("We recommend that you periodically backup your data.  Would you like to backup your data now?")));
    EXPECT_TRUE(QFile::exists(file));
    // The backup at close resets the count on disk as well.
    EXPECT_EQ(iniOnDisk().readInteger(QStringLiteral("General"), QStringLiteral("BackupCount"), -1), 0);
}

TEST_F(CommitteeCommandsTest, RestoreOpensTheSingleRestoredCommittee) {
    addCommitteeWithData(env, kFilerId, QStringLiteral("FRIENDS OF PAT"));
    const QString file = env.path(QStringLiteral("one.lbk"));
    // The backup is written while this committee is the only one.
    ASSERT_TRUE(WriteBackupFile(dm(), file));
    // The database is emptied and refilled with two other committees, so the restore has something
    // to replace.
    env.exec(QStringLiteral("DELETE FROM TRANSACT"));
    env.exec(QStringLiteral("DELETE FROM NAMELIST"));
    env.exec(QStringLiteral("DELETE FROM ORGS"));
    env.addCommittee(kOther, QStringLiteral("SECOND"));
    env.addCommittee(QStringLiteral("333-4444"), QStringLiteral("THIRD"));
    // Cleared so that the restore dialog starts at its default name.
    dm().opt().BackupFile.clear();
    // Drops whatever prompts writing the backup recorded, so the checks below see only the
    // restore's prompts.
    env.prompter().clear();
    setGeneral(QStringLiteral("LastOrg"), kOther);
    auto form = makeCommandForm();
    // This window must come back after the restore.
    form->addChildWindow(new QWidget, -1, TMainForm::kNamesListForm);
    ASSERT_EQ(form->openBook().filerId(), kOther);

    // No at the question, asked once the file is chosen: nothing is changed.
    env.prompter().queueAnswer(Prompter::Answer::No);
    FileDialogs::setNextFileName(file);
    form->runCommand(MenuId::kRestore);
    EXPECT_EQ(FileDialogs::requests().size(), 1);
    EXPECT_EQ(form->openBook().filerId(), kOther);
    EXPECT_EQ(form->committees().count(), 2);

    FileDialogs::setNextFileName(file);
    // The second run gets the prompter's unqueued answer to the same question and restores.
    form->runCommand(MenuId::kRestore);

    ASSERT_EQ(FileDialogs::requests().size(), 2);
    // An open dialog, not a save dialog.
    EXPECT_FALSE(FileDialogs::requests().constFirst().save);
    EXPECT_EQ(FileDialogs::requests().constFirst().title, QStringLiteral("Restore data file"));
    EXPECT_EQ(FileDialogs::requests().constFirst().startName, QStringLiteral("ledra2data.lbk"));
    const QString question = QStringLiteral(
        "Restoring data will delete all data from your current database. Are you sure you want to continue?");
    // The question appears once for each run, then the success message with the path in native
    // separators.
    EXPECT_EQ(env.prompter().texts(),
              (QStringList{question, question,
                           QStringLiteral("Data restored from ") + QDir::toNativeSeparators(file) + QLatin1Char('.')}));
    // Yes empties the database: the question's default is No.
    EXPECT_EQ(env.prompter().messages()[0].defaultButton, Prompter::DefaultButton::Negative);
    // The restored file holds a single committee, and it is opened.
    EXPECT_EQ(form->openBook().filerId(), kFilerId);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Campaign Finance  Name: FRIENDS OF PAT  Filerid: 123-4567"));
    // The window that was open comes back, on the restored committee.
    ASSERT_EQ(form->childWindows().size(), 1);
    // The window that was open before is reopened, now on the restored committee.
    EXPECT_EQ(form->childWindows().constFirst()->windowTitle(), QStringLiteral("Names"));
    // The restore replaced the whole database: the two other committees are gone.
    EXPECT_EQ(form->committees().count(), 1);
    EXPECT_EQ(count(env, QStringLiteral("TRANSACT"), kFilerId), 3);
    EXPECT_EQ(count(env, QStringLiteral("ORGS"), kOther), 0);
    // With a committee open, its menus are enabled.
    EXPECT_TRUE(form->menuAction(MenuId::kTransactions)->isEnabled());
}

TEST_F(CommitteeCommandsTest, RestoreOfARefusedFileKeepsTheOpenCommittee) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    auto form = makeCommandForm();
    const QString file = env.path(QStringLiteral("not-a-backup.lbk"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Text with no backup structure and no end mark.
        f.write("hello\r\nworld\r\n");
    }
    FileDialogs::setNextFileName(file);
    form->runCommand(MenuId::kRestore);
    // A file without the end mark of a complete backup is named so before the question.
    ASSERT_GE(env.prompter().texts().size(), 2);
    // The end-mark warning comes first, then the question; after the answer the file is refused as
    // invalid.
    EXPECT_EQ(env.prompter().texts().at(0), QStringLiteral("This backup file has no end mark; it may be incomplete."));
    EXPECT_TRUE(env.prompter().texts().at(1).startsWith(QStringLiteral("Restoring data will delete")));
    EXPECT_TRUE(env.prompter().saw(QStringLiteral("Error: invalid backup file")));
    // The refused restore leaves the open committee and its row in place.
    EXPECT_EQ(form->openBook().filerId(), kFilerId);
    EXPECT_EQ(count(env, QStringLiteral("ORGS"), kFilerId), 1);
}

TEST_F(CommitteeCommandsTest, CancellingNewCommitteePutsBackTheWindowsItClosed) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    auto form = makeCommandForm();
    // A saved window list is set up beforehand, to see that closing windows for the wizard does
    // not overwrite it.
    ini().writeString(QStringLiteral("Restore"), QStringLiteral("TAccountsListForm"), QStringLiteral("0"));
    auto* names = new QWidget;
    names->setWindowTitle(QStringLiteral("Names"));
    form->addChildWindow(names, -1, TMainForm::kNamesListForm);
    ASSERT_EQ(form->childWindows().size(), 1);

    bool closedMeanwhile = false;
    onNextModal<TCommitteeInfoForm>([&](TCommitteeInfoForm* w) {
        // Read while the wizard is showing: by then the names window has been closed.
        closedMeanwhile = form->childWindows().isEmpty();
        w->btnCancelClick();
    });
    // No answer is queued for the close-windows question; the prompter's unqueued answer lets the
    // wizard open.
    form->runCommand(MenuId::kNewCommittee);
    EXPECT_TRUE(closedMeanwhile);
    // After Cancel the window that was closed is reopened.
    ASSERT_EQ(form->childWindows().size(), 1);
    EXPECT_EQ(form->childWindows().constFirst()->windowTitle(), QStringLiteral("Names"));
    EXPECT_EQ(form->openBook().filerId(), kFilerId);
    // The list kept for the next start is the one it was.
    EXPECT_EQ(ini().readSection(QStringLiteral("Restore")), QStringList{QStringLiteral("TAccountsListForm")});
}

TEST_F(CommitteeCommandsTest, AFirstStartOffersACommitteeAndThenThePeriod) {
    auto form = makeCommandForm();
    // As the program attaches it.
    form->setFirstStartOffer([c = commands] { c->firstStart(); });
    form->show();
    onNextModal<TCommitteeInfoForm>([this](TCommitteeInfoForm* w) {
        auto type = [w](const QString& column, const QString& text) {
            auto* e = qobject_cast<QLineEdit*>(w->editor(column));
            ASSERT_NE(e, nullptr) << column.toStdString();
            e->home(false);
            QTest::keyClicks(e, text);
        };
        // Typed without the dash; the stored ID comes out as "777-0001".
        type(QStringLiteral("FILERID"), QStringLiteral("7770001"));
        type(QStringLiteral("NAME"), QStringLiteral("new neighbours"));
        type(QStringLiteral("ADDRESS1"), QStringLiteral("5 oak st"));
        type(QStringLiteral("CITY"), QStringLiteral("tucson"));
        type(QStringLiteral("ZIP"), QStringLiteral("85701"));
        type(QStringLiteral("CHNAME"), QStringLiteral("doe, jane"));
        type(QStringLiteral("TRNAME"), QStringLiteral("roe, richard"));
        auto* kind = qobject_cast<QComboBox*>(w->editor(QStringLiteral("COMMITTEETYPEID")));
        kind->setCurrentIndex(kind->findData(2));
        // The period window follows the wizard.
        onNextModal<TPeriodSelectForm>([](TPeriodSelectForm* p) {
            // The first row of the period grid is chosen.
            p->grid()->setCurrentCell(0, 0);
            p->btnSelect()->click();
        });
        w->btnFinishClick();
    });
    // The offer comes once the window is up and the event loop runs (the windows it opens are
    // modal: the whole offer runs within this one turn of the loop).
    EXPECT_FALSE(form->committeeOpen());
    // One pass runs the whole offer; the question gets the prompter's unqueued answer, and the
    // wizard and period dialog follow.
    QApplication::processEvents();
    EXPECT_EQ(form->openBook().filerId(), QStringLiteral("777-0001"));
    ASSERT_FALSE(env.prompter().messages().isEmpty());
    EXPECT_EQ(env.prompter().texts().constFirst(), QStringLiteral("No organizations exist.\r\nDo you want to create one ?"));
    EXPECT_EQ(env.prompter().messages().constFirst().buttons, Prompter::Buttons::YesNo);
    // The first grid row holds the lowest cycle in PERIODS, and that cycle becomes the current
    // one.
    const int firstCycle = env.value(QStringLiteral("SELECT MIN(CYCLE) FROM PERIODS")).toInt();
    EXPECT_EQ(dm().opt().CurrentCycle, firstCycle);
    EXPECT_TRUE(form->menuAction(MenuId::kTransactions)->isEnabled());
}

TEST_F(CommitteeCommandsTest, TheSplashIsGoneBeforeTheFirstStartQuestion) {
    // The splash is turned on, so the form has one at start.
    setGeneral(QStringLiteral("ShowSplash"), QStringLiteral("1"));
    auto form = makeCommandForm();
    form->setFirstStartOffer([c = commands] { c->firstStart(); });
    ASSERT_NE(form->splash(), nullptr);
    int asked = 0;
    bool splashBeside = false;
    // Checks at the moment the question is shown whether the splash still exists.
    env.prompter().whenShown([&](const RecordingPrompter::Message& m) {
        if (m.text != QStringLiteral("No organizations exist.\r\nDo you want to create one ?")) return;
        ++asked;
        splashBeside = form->splash() != nullptr;
    });
    // Declining keeps the start from going on to the wizard.
    env.prompter().queueAnswer(Prompter::Answer::No);
    form->show();
    QApplication::processEvents();  // the deferred start-up step
    // Removes the callback before the locals it captures by reference go out of scope.
    env.prompter().whenShown({});
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(splashBeside);
    // No splash is left as a child of the form.
    EXPECT_EQ(form->findChild<TSplashForm*>(), nullptr);
}

TEST_F(CommitteeCommandsTest, AStartWithACommitteeOrADeclinedOfferAsksNothingMore) {
    // Declined: no wizard, no period window.
    {
        // The inner scope destroys this form before the second one is built.
        auto form = makeCommandForm();
        env.prompter().queueAnswer(Prompter::Answer::No);
        // Called directly instead of through showing the form.
        commands->firstStart();
        // One question only; after No, neither the wizard nor the period dialog appears.
        EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("No organizations exist.\r\nDo you want to create one ?")});
        EXPECT_FALSE(form->committeeOpen());
    }
    env.prompter().clear();
    // With a committee in the database, a new form's first start asks nothing.
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    auto form = makeCommandForm();
    commands->firstStart();
    EXPECT_TRUE(env.prompter().messages().isEmpty());
}

TEST_F(CommitteeCommandsTest, TheClearCommandsStandApartInCommitteeActions) {
    auto form = makeCommandForm();
    const QList<QAction*> actions = form->menu(MenuId::kCommitteeActions)->actions();
    const int clear = int(actions.indexOf(form->menuAction(QStringLiteral("file.actions.clearTransactions"))));
    // A value above 0 means the clear command was found and has an action before it.
    ASSERT_GT(clear, 0);
    // A separator comes right before the clear commands, and clearing names and transactions comes
    // right after clearing transactions.
    EXPECT_TRUE(actions[clear - 1]->isSeparator());
    EXPECT_EQ(actions[clear + 1], form->menuAction(QStringLiteral("file.actions.clearNamesAndTransactions")));
}

// --- Another program on the same database ---------------------------------------------------------

namespace {
// Lets the engine's notifications reach this thread until `done` holds (or a generous bound passes,
// which the caller's check then reports).
bool waitFor(const std::function<bool()>& done) {
    // Bounded at 20 seconds; qWait keeps processing events in 20 ms steps so that notifications
    // can arrive.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000) QTest::qWait(20);
    // Checked once more at the end, so the caller's assertion reports the real state.
    return done();
}
}  // namespace

TEST_F(CommitteeCommandsTest, AnotherProgramsChangeAndRestoreReachTheOpenWindows) {
    addCommitteeWithData(env, kFilerId, QStringLiteral("FRIENDS OF PAT"));
    const QString file = env.path(QStringLiteral("one.lbk"));
    // The backup is written before the form opens, for the restores below.
    ASSERT_TRUE(WriteBackupFile(dm(), file));
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    auto form = makeCommandForm();
    form->addChildWindow(new QWidget, -1, TMainForm::kNamesListForm);
    ASSERT_EQ(form->openBook().filerId(), kFilerId);
    QList<ChangeSet> heard;
    // Records every announcement; the form is the connection's context, so the connection ends
    // with the form.
    QObject::connect(&dm().events(), &DataEvents::changed, form.get(), [&heard](const ChangeSet& c) { heard << c; });

    // A second program on the database: its own connection, its own data module.
    RecordingPrompter otherPrompter;
    // A second data module with its own prompter and connection, standing for another program.
    Tdm other(otherPrompter);
    ASSERT_TRUE(other.open());
    {
        // The change is committed through a unit of work, which announces the change set it is
        // given.
        UnitOfWork work(other);
        other.execSql(QStringLiteral("UPDATE NAMELIST SET NAME = 'DOE, JANET' WHERE NAMEID = 1"));
        work.commit(ChangeSet::names(kFilerId, {1}));
    }
    // The other program's notice arrives through the database engine, not at once, so the test
    // waits for it.
    ASSERT_TRUE(waitFor([&] { return !heard.isEmpty(); })) << "the other program's change was not heard";
    EXPECT_TRUE(heard.constFirst().touchesName(kFilerId, 1));
    // The name change is also heard as touching account 100, the credit account the helper gives
    // every transaction.
    EXPECT_TRUE(heard.constFirst().touchesAccount(kFilerId, 100));
    // An ordinary change leaves the windows open.
    EXPECT_EQ(form->childWindows().size(), 1);

    // Its restore closes this program's windows and says why; the committee, still there, stays open.
    env.prompter().clear();
    // The restore is done by the other data module, so this program learns of it only by
    // notification.
    ASSERT_TRUE(RestoreBackupFile(other, file, nullptr, {}));
    // The windows close once the restore notice is heard.
    ASSERT_TRUE(waitFor([&] { return form->childWindows().isEmpty(); })) << "the windows stayed open";
    EXPECT_EQ(env.prompter().texts(),
              QStringList{QStringLiteral("The books were restored from another program; the windows were closed.")});
    // The committee is still in the restored data, so it stays open.
    EXPECT_EQ(form->openBook().filerId(), kFilerId);

    // This program's own change and restore are not news to it: announced once, no message.
    heard.clear();
    env.prompter().clear();
    // A window is reopened to check that this program's own restore leaves it open.
    form->addChildWindow(new QWidget, -1, TMainForm::kNamesListForm);
    {
        UnitOfWork work(dm());
        // This program changes the same name back through its own unit of work.
        dm().execSql(QStringLiteral("UPDATE NAMELIST SET NAME = 'DOE, JANE' WHERE NAMEID = 1"));
        work.commit(ChangeSet::names(kFilerId, {1}));
    }
    // A restore by this program's own data module.
    ASSERT_TRUE(RestoreBackupFile(dm(), file, nullptr, {}));
    // Waits until this program's own notices have come back to it.
    ASSERT_TRUE(waitFor([&] { return !dm().events().ownPostsUnheard(); }));
    // Heard exactly once: the own change as announced at commit. The own restore adds no entry.
    EXPECT_EQ(heard, QList<ChangeSet>{ChangeSet::names(kFilerId, {1})});
    // The own restore neither closes the window nor shows a message.
    EXPECT_EQ(form->childWindows().size(), 1);
    EXPECT_TRUE(env.prompter().texts().isEmpty());
}
