/*
 * Runs the main window through its life on a fresh application folder: start-up with the committee
 * named by LastOrg, the current period panel in the status bar, splash, notice and filing
 * reminder, child windows with their saved placement and Restore entries, main window geometry,
 * and the work done at close. Settings are written before makeForm because the form reads them
 * while it is being built. Closing the form writes them back, and iniOnDisk rereads the file to
 * show what reached disk. Lambdas given to the form's setters count or record calls, so each test
 * checks whether hooks such as the backup runner, limit check and window openers ran, and in what
 * order.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>

#include <QDir>

#include "core/exchange/auto_backup.h"
#include "frame_fixture.h"
#include "core/committee/committee_record.h"
#include "ui/shell/ledra_application_ui.h"
#include "ui/shell/notice_form.h"
#include "store/opt_data.h"
#include "ui/shell/splash_form.h"
#include "store/db_error.h"
#include "store/periods.h"
#include "store/unit_of_work.h"
#include "store/version_info.h"

namespace {
const QString kGeneral = QStringLiteral("General");
const QString kFilerId = QStringLiteral("123-4567");
// The date here must equal GENREPORTDATE written in SplashTest. The prompter is checked for this
// exact text.
const QString kReminder = QStringLiteral("Remember you're required to file on the next available filing date: 05/01/2024");
const QString kBackupQuestion =
    QStringLiteral("We recommend that you periodically backup your data.  Would you like to backup your data now?");

// Returns an empty string when the file can't be opened, so a missing file fails the contains
// checks that follow.
QString readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}
}  // namespace

// --- Start-up --------------------------------------------------------------------------------

TEST_F(FrameTest, LastCommitteeIsOpenedWithItsCaption) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    quietStart();
    // The committee is still found, so spaces around the saved id are trimmed before the lookup.
    // The title separates its parts with two spaces.
    setGeneral(QStringLiteral("LastOrg"), QStringLiteral("  123-4567  "));
    auto form = makeForm();
    EXPECT_TRUE(form->started());
    EXPECT_TRUE(form->committeeOpen());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Campaign Finance  Name: FRIENDS OF PAT  Filerid: 123-4567"));
    EXPECT_EQ(form->openBook().filerId(), kFilerId);
}

TEST_F(FrameTest, UnknownLastCommitteeStartsWithoutCommitteeSilentlyAndEmptiesSavedWindows) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    quietStart();
    setGeneral(QStringLiteral("LastOrg"), QStringLiteral("999-0000"));
    // This saved window entry must be gone from disk once start-up finds no committee to open.
    ini().writeInteger(QStringLiteral("Restore"), QStringLiteral("TNamesListForm"), 0);
    auto form = makeForm();
    EXPECT_TRUE(form->started());
    EXPECT_FALSE(form->committeeOpen());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Campaign Finance"));
    // An unknown LastOrg is dropped without any message. The joined prompter texts are printed if
    // that fails.
    EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(iniOnDisk().readSection(QStringLiteral("Restore")).isEmpty());
}

TEST_F(FrameTest, OpeningByFilerIdMatchesExactlyAndChangesNothingWhenUnknown) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    env.addCommittee(QStringLiteral("222-3333"), QStringLiteral("SECOND"));
    quietStart();
    auto form = makeForm();
    ASSERT_TRUE(form->openCommitteeByFilerId(QStringLiteral("222-3333")));
    // An empty id, a shortened id, a leading space and the start of another id all fail. Unlike
    // LastOrg, this lookup trims nothing and needs the whole id. Each failed call leaves 222-3333
    // open.
    for (const QString& id : {QString(), QStringLiteral("222-333"), QStringLiteral(" 222-3333"), QStringLiteral("123-456")})
        EXPECT_FALSE(form->openCommitteeByFilerId(id)) << id.toStdString();
    EXPECT_EQ(form->openBook().filerId(), QStringLiteral("222-3333"));
    EXPECT_EQ(form->committees().currentName(), QStringLiteral("SECOND"));

    // Leaving the committee empties the book's filer id, drops the committee from the title, and
    // leaves the committee list with no current row, position -1.
    form->enterNoCommitteeState();
    EXPECT_EQ(form->openBook().filerId(), QString());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Campaign Finance"));
    EXPECT_EQ(form->committees().position(), -1);
}

TEST_F(FrameTest, StatusBarFollowsCommittedChangesOfTheCalendarOnly) {
    quietStart();
    setGeneral(QStringLiteral("CurrentCycle"), QStringLiteral("2026"));
    setGeneral(QStringLiteral("CurrentPeriod"), QStringLiteral("77"));
    auto form = makeForm();
    const QString none = QStringLiteral("No current period - File > Set current period");
    ASSERT_EQ(form->periodPanelText(), none);
    PeriodRow p;
    p.cycle = 2026;
    p.periodId = 77;
    p.name = QStringLiteral("TEST PERIOD");
    p.beginDate = QDate(2026, 1, 1);
    p.endDate = QDate(2026, 1, 31);
    p.endFilingDate = QDate(2026, 2, 10);
    p.specialReport = QStringLiteral("N");
    {
        UnitOfWork work(dm());
        SavePeriod(dm(), p);
    }
    EXPECT_EQ(form->periodPanelText(), none);  // rolled back: nothing to show
    SavePeriod(dm(), p);
    // After the plain save the panel shows the period's dates without any explicit refresh call.
    EXPECT_TRUE(form->periodPanelText().startsWith(QStringLiteral("Current Period:  Jan 1, 2026 through Jan 31, 2026")))
        << form->periodPanelText().toStdString();
}

TEST_F(FrameTest, StatusBarShowsCurrentPeriodWithFilingPeriodEndingTheDayBeforeEndFilingDate) {
    quietStart();
    setGeneral(QStringLiteral("CurrentCycle"), QStringLiteral("2018"));
    setGeneral(QStringLiteral("CurrentPeriod"), QStringLiteral("8"));  // ENDFILINGDATE 04/17/2018
    auto form = makeForm();
    // The filing period runs from the day after the period's end to the day before ENDFILINGDATE:
    // Mar 31 + 1 gives Apr 1, and Apr 17 - 1 gives Apr 16. The two parts are separated by four
    // spaces.
    EXPECT_EQ(form->periodPanelText(), QStringLiteral("Current Period:  Jan 1, 2018 through Mar 31, 2018    "
                                                      "Filing Period:  Apr 1, 2018 through Apr 16, 2018"));

    // A period whose filing ends across a month boundary.
    dm().opt().CurrentCycle = 2022;
    dm().opt().CurrentPeriod = 11;  // ENDFILINGDATE 01/18/2023
    form->showCurrentPeriod();
    // Jan 18, 2023 minus one day gives Jan 17. Subtracting the day across the boundary must not
    // carry the month back.
    EXPECT_TRUE(form->periodPanelText().endsWith(QStringLiteral("Filing Period:  Jan 1, 2023 through Jan 17, 2023")));

    // A cycle of 0 means there is no current period at all.
    dm().opt().CurrentCycle = 0;
    form->showCurrentPeriod();
    EXPECT_EQ(form->periodPanelText(), QStringLiteral("No current period - File > Set current period"));
    // A current period the calendar does not hold says the same.
    dm().opt().CurrentCycle = 2026;
    dm().opt().CurrentPeriod = 3;
    form->showCurrentPeriod();
    EXPECT_EQ(form->periodPanelText(), QStringLiteral("No current period - File > Set current period"));
}

TEST_F(FrameTest, FirstPanelTakesSeventyPercentOnEveryResize) {
    quietStart();
    auto form = makeForm();
    form->show();
    for (int width : {1000, 801, 640}) {
        form->resize(width, 500);
        QApplication::processEvents();
        // The width comes from integer division: 801 * 70 / 100 = 560, so odd widths also check
        // that the result rounds down.
        EXPECT_EQ(form->periodPanel()->width(), form->width() * 70 / 100) << width;
    }
}

// --- Splash, notice, reminder ----------------------------------------------------------------

class SplashTest : public FrameTest {
protected:
    // ShowSplash keeps its default, so the splash does appear. GENREPORTFLAG and GENREPORTDATE set
    // up the reminder, and Notice.rtf in the program folder supplies the notice text.
    void SetUp() override {
        env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
        env.exec(QStringLiteral("UPDATE ORGS SET GENREPORTFLAG = 'Y', GENREPORTDATE = '05/01/2024'"));
        setGeneral(QStringLiteral("LastOrg"), kFilerId);
        QFile notice(programDir.filePath(QStringLiteral("Notice.rtf")));
        ASSERT_TRUE(notice.open(QIODevice::WriteOnly));
        // The notice must show this RTF as plain text: the bold marks vanish and each paragraph
        // end becomes a newline.
        notice.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Filing deadlines \\b changed\\b0 .\\par Read "
                     "them.\\par}");
    }
};

TEST_F(SplashTest, SplashThenNoticeAndReminder) {
    auto form = makeForm();
    ASSERT_NE(form->splash(), nullptr);
    EXPECT_EQ(form->splash()->versionLine(), QStringLiteral("Version ") + LongVersion());
    // Until the timer fires, the splash shows a loading state and keeps its OK button hidden.
    EXPECT_TRUE(form->splash()->loadingShown());
    EXPECT_TRUE(form->splash()->okButton()->isHidden());
    EXPECT_TRUE(form->splashTimerActive());

    // Calling the timer's handler directly closes the splash and stops the timer. It then brings
    // up the notice and the filing reminder.
    form->splashTimerTimer();
    EXPECT_EQ(form->splash(), nullptr);
    EXPECT_FALSE(form->splashTimerActive());
    ASSERT_NE(form->notice(), nullptr);
    EXPECT_EQ(form->notice()->text(), QStringLiteral("Filing deadlines changed.\nRead them."));
    EXPECT_TRUE(env.prompter().saw(kReminder));

    // "Don't Show Again" and "Close" store the choice at once.
    form->notice()->dontShowAgain()->setChecked(true);
    // The click stores the checked box in the options and on disk right away. The true default in
    // readBool shows that false was actually written.
    form->notice()->findChild<QPushButton*>()->click();
    EXPECT_FALSE(dm().opt().ShowNotice);
    EXPECT_FALSE(iniOnDisk().readBool(kGeneral, QStringLiteral("ShowNotice"), true));
}

TEST_F(SplashTest, WithoutSplashNeitherNoticeNorReminder) {
    quietStart();
    auto form = makeForm();
    EXPECT_EQ(form->splash(), nullptr);
    EXPECT_FALSE(form->splashTimerActive());
    // Events are processed so that anything posted at start would have run. Even then neither the
    // notice nor the reminder appears without the splash.
    QApplication::processEvents();
    EXPECT_EQ(form->notice(), nullptr);
    EXPECT_FALSE(env.prompter().saw(kReminder));
    EXPECT_EQ(form->findChild<TNoticeForm*>(), nullptr);
}

TEST_F(SplashTest, NoticeTurnedOffShowsOnlyTheReminder) {
    setGeneral(QStringLiteral("ShowNotice"), QStringLiteral("0"));
    auto form = makeForm();
    // With ShowNotice off, the end of the splash still brings the reminder but no notice.
    form->splashTimerTimer();
    EXPECT_EQ(form->notice(), nullptr);
    EXPECT_TRUE(env.prompter().saw(kReminder));
}

// --- Child windows ---------------------------------------------------------------------------

TEST_F(FrameTest, RegisterPlacementIsKeptPerAccountWhateverRestoreWindowsSays) {
    quietStart();
    // RestoreWindows=0 stops windows from being reopened, but not from having their placement
    // saved.
    setGeneral(QStringLiteral("RestoreWindows"), QStringLiteral("0"));
    auto form = makeForm();
    form->resize(1000, 700);
    form->show();
    QMdiSubWindow* first = form->addChildWindow(new QWidget, 100, TMainForm::kRegisterForm);
    first->setGeometry(30, 40, 320, 210);
    first->close();
    QApplication::processEvents();
    const IniFile saved = iniOnDisk();
    // Placement goes into a section named after the window class and the account, so each account
    // keeps its own.
    EXPECT_EQ(saved.readInteger(QStringLiteral("Window_TRegisterForm_100"), QStringLiteral("Left"), -1), 30);
    EXPECT_EQ(saved.readInteger(QStringLiteral("Window_TRegisterForm_100"), QStringLiteral("Height"), -1), 210);

    QMdiSubWindow* again = form->addChildWindow(new QWidget, 100, TMainForm::kRegisterForm);
    EXPECT_EQ(again->geometry(), QRect(30, 40, 320, 210));
    QMdiSubWindow* other = form->addChildWindow(new QWidget, 101, TMainForm::kRegisterForm);
    // Account 101 has no saved section, so it does not take account 100's placement.
    EXPECT_NE(other->geometry(), QRect(30, 40, 320, 210));
}

TEST_F(FrameTest, OpenChildWindowsAreSavedInFrameOrderAndReopenedThroughTheirOpeners) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    quietStart();
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    {
        auto form = makeForm();
        // -1 marks a window tied to no account, and it is saved with the value 0.
        form->addChildWindow(new QWidget, -1, TMainForm::kNamesListForm);
        form->addChildWindow(new QWidget, 100, TMainForm::kRegisterForm);
        form->addChildWindow(new QWidget, 205, TMainForm::kRegisterForm);
        form->close();
    }
    const auto restore = iniOnDisk().readSectionValues(QStringLiteral("Restore"));
    const QList<QPair<QString, QString>> expected = {{QStringLiteral("TNamesListForm"), QStringLiteral("0")},
                                                     {QStringLiteral("TRegisterForm0"), QStringLiteral("100")},
                                                     {QStringLiteral("TRegisterForm1"), QStringLiteral("205")}};
    // The names list is keyed by its class name. Registers get an index suffix counted in the
    // order they were added to the frame.
    EXPECT_EQ(restore, expected);

    // A value that is not a number opens the register of account 100; unknown keys are ignored.
    ini().writeString(QStringLiteral("Restore"), QStringLiteral("TRegisterForm2"), QStringLiteral("x"));
    ini().writeString(QStringLiteral("Restore"), QStringLiteral("TSomethingElse"), QStringLiteral("0"));
    QStringList opened;
    auto form = makeForm();
    form->registerChildWindow(TMainForm::kNamesListForm, [&](int) { opened << QStringLiteral("names"); });
    // The 100 given here is the account used when a Restore value is not a number.
    form->registerChildWindow(
        TMainForm::kRegisterForm, [&](int account) { opened << QStringLiteral("register %1").arg(account); }, 100);
    form->show();
    // Openers run at show in the order of the Restore section. The bad value comes last and opens
    // account 100, and TSomethingElse has no opener, so it adds nothing.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("names"), QStringLiteral("register 100"),
                                   QStringLiteral("register 205"), QStringLiteral("register 100")}));
}

TEST_F(FrameTest, RestoreWindowsOffReopensNothing) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    quietStart();
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    setGeneral(QStringLiteral("RestoreWindows"), QStringLiteral("0"));
    // This entry would reopen the names list if RestoreWindows were on.
    ini().writeInteger(QStringLiteral("Restore"), QStringLiteral("TNamesListForm"), 0);
    int opened = 0;
    auto form = makeForm();
    form->registerChildWindow(TMainForm::kNamesListForm, [&](int) { ++opened; });
    form->show();
    EXPECT_EQ(opened, 0);
}

// --- Main window placement and shutdown ------------------------------------------------------

TEST_F(FrameTest, MaximisedMainWindowComesBackMaximisedWithoutPositionKeys) {
    quietStart();
    {
        auto form = makeForm();
        form->showMaximized();
        QApplication::processEvents();
        form->close();
    }
    const IniFile saved = iniOnDisk();
    EXPECT_TRUE(saved.readBool(QStringLiteral("Window"), QStringLiteral("Maximized"), false));
    for (const char* key : {"Left", "Top", "Width", "Height"})
        EXPECT_FALSE(saved.valueExists(QStringLiteral("Window"), QString::fromLatin1(key))) << key;
    auto again = makeForm();
    // The new form reads the flag while it is built and starts maximised.
    EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
}

TEST_F(FrameTest, NormalMainWindowPlacementRoundTrips) {
    quietStart();
    {
        auto form = makeForm();
        form->setGeometry(70, 80, 900, 600);
        form->show();
        QApplication::processEvents();
        form->close();
    }
    // The default of true means a false result can only come from a written false.
    EXPECT_FALSE(iniOnDisk().readBool(QStringLiteral("Window"), QStringLiteral("Maximized"), true));
    auto again = makeForm();
    EXPECT_FALSE(again->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(again->geometry(), QRect(70, 80, 900, 600));
}

TEST_F(FrameTest, SettingsWrittenAtCloseHoldGeneralUpdaterAndWindow) {
    quietStart();
    auto form = makeForm();
    form->close();
    const QString text = readFile(dm().settingsFilePath());
    for (const char* section : {"[General]", "[UPDATER]", "[Window]"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(section))) << section << "\n" << text.toStdString();
    // A single close from a fresh folder counts 1.
    EXPECT_TRUE(text.contains(QStringLiteral("BackupCount=1")));
    EXPECT_TRUE(text.contains(QStringLiteral("ShowSplash=0")));
}

TEST_F(FrameTest, BackupQuestionComesAtTheTwelfthClose) {
    quietStart();
    int backups = 0;
    // Each close adds one to BackupCount. On the twelfth the question is asked, the backup runs
    // once with no answer queued, and the count goes back to 0.
    for (int close = 1; close <= 12; ++close) {
        auto form = makeForm();
        form->setBackupRunner([&] {
            ++backups;
            return true;
        });
        form->close();
        const int count = iniOnDisk().readInteger(kGeneral, QStringLiteral("BackupCount"), -1);
        if (close < 12) {
            EXPECT_EQ(count, close);
            EXPECT_FALSE(env.prompter().saw(kBackupQuestion)) << "close " << close;
        } else {
            EXPECT_EQ(count, 0);
            EXPECT_TRUE(env.prompter().saw(kBackupQuestion));
        }
    }
    EXPECT_EQ(backups, 1);
}

TEST_F(FrameTest, BackupQuestionAnsweredNoStillRestartsTheCount) {
    quietStart();
    setGeneral(QStringLiteral("BackupCount"), QStringLiteral("11"));
    env.prompter().queueAnswer(Prompter::Answer::No);
    int backups = 0;
    auto form = makeForm();
    // The runner would count the call and return true. The No answer must keep it from being
    // called at all.
    form->setBackupRunner([&] { return ++backups > 0; });
    form->close();
    EXPECT_TRUE(env.prompter().saw(kBackupQuestion));
    EXPECT_EQ(backups, 0);
    // Even a refused backup resets the count to 0.
    EXPECT_EQ(iniOnDisk().readInteger(kGeneral, QStringLiteral("BackupCount"), -1), 0);
}

TEST_F(FrameTest, ClosingForAnUpdateCountsButNeverAsksNorChecksLimits) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    quietStart();
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    setGeneral(QStringLiteral("BackupCount"), QStringLiteral("11"));
    int limitChecks = 0;
    auto form = makeForm();
    form->setCloseLimitCheck([&] { ++limitChecks; });
    dm().resetChangeCutoff();  // every row counts as changed
    dm().setClosingForUpdate(true);
    form->close();
    EXPECT_FALSE(env.prompter().saw(kBackupQuestion));
    // A close for an update still adds one, taking 11 to 12, but never asks, never resets and
    // never runs the limit check.
    EXPECT_EQ(iniOnDisk().readInteger(kGeneral, QStringLiteral("BackupCount"), -1), 12);
    EXPECT_EQ(limitChecks, 0);
}

TEST_F(FrameTest, LimitCheckAtCloseRunsOnlyWhenTheCommitteesDataChanged) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    quietStart();
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    for (bool changed : {false, true}) {
        int limitChecks = 0;
        auto form = makeForm();
        form->setCloseLimitCheck([&] { ++limitChecks; });
        // The row gets a modified date past the current timestamp, so it counts as changed between
        // making the form and closing it.
        if (changed)
            env.exec(QStringLiteral("INSERT INTO NAMELIST (FILERID, NAMEID, NAMETS, NAMETYPEID, NAME, ADDRESS1, "
                                    "CITY, STATE, ZIP, MODIFIED_DATE, MODIFIED_USER, DELETED) VALUES ('123-4567', "
                                    "1, CURRENT_TIMESTAMP, 1, 'DOE, JANE', '1 ELM', 'TUCSON', 'AZ', '85701', "
                                    "CURRENT_TIMESTAMP + 1, 'USER', 'F')"));
        form->close();
        EXPECT_EQ(limitChecks, changed ? 1 : 0) << changed;
    }
}

TEST_F(FrameTest, ExceptionsReachingTheEventLoopAreLoggedAndShown) {
    Tdm& d = dm();
    // guarded runs the callable. When it throws, guarded passes the message to the handler and
    // returns false.
    const bool delivered = LedraApplication::guarded(
        []() -> bool { throw DbError(QStringLiteral("lock conflict on no wait transaction")); },
        [&](const QString& m) { d.reportAppException(m); });
    EXPECT_FALSE(delivered);
    // reportAppException both shows the message and writes it to the current log, each time with
    // the App Exception prefix.
    EXPECT_TRUE(env.prompter().saw(QStringLiteral("App Exception: lock conflict on no wait transaction")));
    const QString log = readFile(d.log().currentFileName());
    EXPECT_TRUE(log.contains(QStringLiteral("App Exception: lock conflict on no wait transaction")));
}

TEST_F(FrameTest, DeferredStartupRunsOnceFromTheEventQueueRepairBeforeUpdateCheck) {
    quietStart();
    QStringList steps;
    auto form = makeForm();
    form->setFilerIdRepair([&] { steps << QStringLiteral("repair"); });
    form->setStartupUpdateCheck([&] { steps << QStringLiteral("update"); });
    // Both hooks are set after construction but run from the queue, so nothing has run yet.
    EXPECT_TRUE(steps.isEmpty());  // posted, not run during creation
    QApplication::processEvents();
    QApplication::processEvents();
    // Two passes of the event queue are allowed. The repair must come before the update check, and
    // each runs only once.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("repair"), QStringLiteral("update")}));
    EXPECT_TRUE(readFile(dm().log().currentFileName()).contains(QStringLiteral("Posting CheckforUpdates message.")));
}

TEST_F(FrameTest, WindowMenuListsAndClosesTheChildWindows) {
    quietStart();
    auto form = makeForm();
    form->show();
    auto* names = new QWidget;
    names->setWindowTitle(QStringLiteral("Names List"));
    auto* reg = new QWidget;
    reg->setWindowTitle(QStringLiteral("Cash & Checking"));
    form->addChildWindow(names, -1, TMainForm::kNamesListForm);
    form->addChildWindow(reg, 100, TMainForm::kRegisterForm);
    QMenu* window = form->menu(MenuId::kWindow);
    ASSERT_NE(window, nullptr);
    // The signal makes the menu rebuild its list of child windows, just as it would before
    // opening.
    emit window->aboutToShow();
    QStringList texts;
    for (QAction* a : window->actions())
        if (!a->isSeparator()) texts << a->text();
    // Child windows follow the fixed entries, numbered from 1 in frame order. An ampersand in a
    // title is doubled, so it is shown rather than taken as an access key.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&Cascade"), QStringLiteral("&Tile"), QStringLiteral("Arrange &Icons"),
                                  QStringLiteral("Close &All"), QStringLiteral("&1 Names List"),
                                  QStringLiteral("&2 Cash && Checking")}));
    EXPECT_EQ(form->findChildWindow(TMainForm::kRegisterForm, 100)->widget(), reg);
    form->runCommand(MenuId::kCloseAll);
    EXPECT_TRUE(form->childWindows().isEmpty());
}

TEST_F(FrameTest, EachEndMakesACheckedBackupAndAFailedOneIsShownAtTheNextStart) {
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
    quietStart();
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    {
        auto form = makeForm();
        form->close();
    }
    const QStringList made =
        QDir(dm().applicationFolder() + QStringLiteral("backups")).entryList({QStringLiteral("ledra-*.lbk")}, QDir::Files);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(AutoBackup::CheckFile(dm().applicationFolder() + QStringLiteral("backups/") + made.first()).ok);

    // A folder that cannot be made: the end goes on, the next start says what happened.
    const QString blocked = env.path(QStringLiteral("blocked"));
    {
        // A plain file named blocked means the backups folder can't be created beneath it.
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    setGeneral(QStringLiteral("AutoBackupFolder"), blocked + QStringLiteral("/backups"));
    {
        auto form = makeForm();
        form->close();
    }
    // Clearing the prompter leaves only what the next start reports.
    env.prompter().clear();
    auto form = makeForm();
    // The failure is reported from the event queue after construction, so the queue is processed
    // before reading the texts.
    QApplication::processEvents();
    ASSERT_FALSE(env.prompter().texts().isEmpty());
    EXPECT_TRUE(env.prompter().texts().first().startsWith(
        QStringLiteral("The automatic backup at the end of the last run failed")))
        << env.prompter().texts().first().toStdString();
    form->close();
}
