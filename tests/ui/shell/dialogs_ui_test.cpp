/*
 * Drives the shell's small dialogs: the question box, the progress window, the report status
 * dialog, the database error browser and the preferences dialog, which reads and writes the
 * options record of the fixture's data module. A dialog that blocks in its own modal loop is
 * handled by a zero-delay timer queued before the blocking call. The timer fires once the nested
 * loop runs and closes or rejects the active modal widget. The preferences tests use FrameTest, so
 * options, settings file and printer list all come from a fresh application folder.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "frame_fixture.h"
#include "ui/base/db_error_browser_form.h"
#include "store/opt_data.h"
#include "ui/shell/preferences_form.h"
#include "ui/base/progress_form.h"
#include "ui/base/question_form.h"
#include "ui/base/status_form.h"

// --- Question box ----------------------------------------------------------------------------

TEST(QuestionBox, ClosedByItsFrameAnswersYes) {
    // Close the box as the window manager would, once it runs modally.
    QTimer::singleShot(0, [] {
        // This runs inside the modal loop of ask(). With no modal widget it does nothing. The box
        // offers only No and No to All, yet a close by the frame must still return QrYes.
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    EXPECT_EQ(TQuestionForm::ask(QStringLiteral("Replace DOE, JANE?"), Prompter::QbNo | Prompter::QbNoToAll),
              Prompter::QrYes);
}

TEST(QuestionBox, ButtonsFollowTheBitsAndAnswerTheirResult) {
    // button() returns null for any answer whose bit was not passed. Cancel is the exception and
    // is present even though no Cancel bit is given here.
    TQuestionForm form(QStringLiteral("Replace?"), Prompter::QbYes | Prompter::QbNoToAll);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Question"));
    EXPECT_NE(form.button(Prompter::QrYes), nullptr);
    EXPECT_EQ(form.button(Prompter::QrNo), nullptr);
    EXPECT_EQ(form.button(Prompter::QrYesToAll), nullptr);
    ASSERT_NE(form.button(Prompter::QrNoToAll), nullptr);
    ASSERT_NE(form.button(Prompter::QrCancel), nullptr);  // always there
    // The ampersand marks the access key, so the o of No is underlined and the ampersand itself is
    // not shown.
    EXPECT_EQ(form.button(Prompter::QrNoToAll)->text(), QStringLiteral("N&o to All"));
    // open() shows the box without blocking, so the click can follow inline. Answering must also
    // hide the box.
    form.open();
    form.button(Prompter::QrNoToAll)->click();
    EXPECT_EQ(form.answer(), Prompter::QrNoToAll);
    EXPECT_FALSE(form.isVisible());

    TQuestionForm all(QStringLiteral("Replace?"), 15);
    all.open();
    // Cancel reports QrCancel as its answer, just as No to All reported its own.
    all.button(Prompter::QrCancel)->click();
    EXPECT_EQ(all.answer(), Prompter::QrCancel);
}

// --- Progress and status ---------------------------------------------------------------------

TEST(ProgressWindow, PositionMovesBarAndPercentage) {
    // A new window has an empty message and 0%. The percentage text follows the position one to
    // one, so position 37 reads 37%.
    TProgressForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Status"));
    EXPECT_EQ(form.message(), QString());
    EXPECT_EQ(form.percentText(), QStringLiteral("0%"));
    form.setMessage(QStringLiteral("Writing names"));
    form.setPosition(37);
    EXPECT_EQ(form.message(), QStringLiteral("Writing names"));
    EXPECT_EQ(form.position(), 37);
    EXPECT_EQ(form.percentText(), QStringLiteral("37%"));
}

TEST(StatusDialog, CancelRunsTheRegisteredActionOrCloses) {
    TStatusForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Report Status"));
    form.open();
    int cancels = 0;
    // With an action set, Cancel runs it and leaves the dialog open. An empty function counts as
    // no action, and Cancel then closes the dialog.
    form.setCancelAction([&] { ++cancels; });
    form.btnCancelClick();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(form.isVisible());
    form.setCancelAction({});
    form.btnCancelClick();
    EXPECT_FALSE(form.isVisible());
}

TEST(DbErrorBrowser, StepsThroughEntriesWithinBounds) {
    // Each entry is a message followed by four code fields. codeText joins those fields in the
    // given order inside Code( ... ), separated by semicolons.
    const QList<DbErrorEntry> entries = {
        {QStringLiteral("violation of FOREIGN KEY constraint"), QStringLiteral("2"), QStringLiteral("335544466"),
         QStringLiteral("0"), QStringLiteral("-530")},
        {QStringLiteral("lock conflict"), QStringLiteral("1"), QStringLiteral("335544345"), QStringLiteral("0"),
         QStringLiteral("-901")},
    };
    TDbErrorBrowserForm form(entries);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Database Error Browser"));
    EXPECT_EQ(form.counterText(), QStringLiteral("Error 1 of 2"));
    EXPECT_EQ(form.codeText(), QStringLiteral("Code( 2; 335544466; 0; -530)"));
    // Stepping is clamped at both ends. Previous from 0 stays at 0, and two Nexts from 0 stop at 1
    // when there are two entries.
    form.btnPrevClick();
    EXPECT_EQ(form.current(), 0);
    form.btnNextClick();
    form.btnNextClick();
    EXPECT_EQ(form.current(), 1);
    EXPECT_EQ(form.counterText(), QStringLiteral("Error 2 of 2"));
    EXPECT_EQ(form.messageText(), QStringLiteral("lock conflict"));
}

// --- Preferences -----------------------------------------------------------------------------

TEST_F(FrameTest, PreferencesShowTheValuesAndStoreThemOnOk) {
    // This must be written before the form is made. It is also why the splash box is found
    // unchecked below.
    quietStart();
    setGeneral(QStringLiteral("Printer"), QStringLiteral("Office"));
    // The saved printer has to be in this list for the combo box to select it. The combo holds a
    // default entry followed by these two names, three items in all.
    printers = FixedPrinterList({QStringLiteral("HP LaserJet"), QStringLiteral("Office")});
    auto form = makeForm();
    form->show();
    ASSERT_TRUE(form->statusBar()->isVisible());
    // The dialog edits dm().opt() directly. Passing the main window lets OK apply the status bar
    // setting to it.
    TPreferencesForm prefs(dm().opt(), printers, form.get());
    EXPECT_EQ(prefs.windowTitle(), QStringLiteral("Preferences"));
    QStringList tabs;
    for (int i = 0; i < prefs.pages()->count(); ++i) tabs << prefs.pages()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("&General"), QStringLiteral("&Printers"), QStringLiteral("&Startup"),
                                 QStringLiteral("&Warnings"), QStringLiteral("Internet")}));
    ASSERT_EQ(prefs.cboPrinter()->count(), 3);
    EXPECT_EQ(prefs.cboPrinter()->itemText(0), QStringLiteral("<Default Printer>"));
    EXPECT_EQ(prefs.cboPrinter()->currentText(), QStringLiteral("Office"));
    EXPECT_TRUE(prefs.chkShowSplash()->isChecked() == false);

    prefs.chkShowStatusBar()->setChecked(false);
    prefs.chkDisablePeriodCheck()->setChecked(true);
    prefs.cboPrinter()->setCurrentIndex(0);
    prefs.edtFilingURL()->setText(QStringLiteral("filing.example.net/"));
    prefs.btnOKClick();
    // OK applies the status bar choice to the main window at once, before any settings file is
    // written.
    EXPECT_FALSE(form->statusBar()->isVisible());  // at once
    EXPECT_TRUE(dm().opt().DisablePeriodCheck);
    EXPECT_EQ(dm().opt().FilingURL, QStringLiteral("filing.example.net/"));  // as typed
    // Choosing index 0, the default entry, leaves no Printer key in General once the preferences
    // are written.
    dm().writePreferences();
    EXPECT_FALSE(iniOnDisk().valueExists(QStringLiteral("General"), QStringLiteral("Printer")));
}

TEST_F(FrameTest, PreferencesCancelLeavesTheValues) {
    quietStart();
    auto form = makeForm();
    // This runs inside the modal loop of execute(). Reject throws away the unchecked Sounds box,
    // so execute returns false and the option keeps its earlier value.
    QTimer::singleShot(0, [] {
        auto* prefs = qobject_cast<TPreferencesForm*>(QApplication::activeModalWidget());
        if (!prefs) return;
        prefs->chkSounds()->setChecked(false);
        prefs->reject();
    });
    EXPECT_FALSE(TPreferencesForm::execute(dm().opt(), printers, form.get()));
    EXPECT_TRUE(dm().opt().Sounds);
}

TEST_F(FrameTest, PrinterListIsDisabledWithoutPrintersAndStartupKeepsOnlyAnInstalledPrinter) {
    setGeneral(QStringLiteral("Printer"), QStringLiteral("Gone Printer"));
    quietStart();
    printers = FixedPrinterList({QStringLiteral("PDF")});
    auto form = makeForm();
    // The saved printer is not among the installed ones, which are just PDF here, so start-up
    // empties the option.
    EXPECT_EQ(dm().opt().Printer, QString());  // the system default is in use

    FixedPrinterList none;
    // With an empty printer list the combo box is disabled but still shows the default entry as
    // its current text.
    TPreferencesForm prefs(dm().opt(), none);
    EXPECT_FALSE(prefs.cboPrinter()->isEnabled());
    EXPECT_EQ(prefs.cboPrinter()->currentText(), QStringLiteral("<Default Printer>"));
}
