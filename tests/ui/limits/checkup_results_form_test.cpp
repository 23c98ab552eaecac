/*
 * Tests the checkup results dialog, which runs the limit-violation check when its start timer
 * fires and writes each step to a log in coloured text. The second constructor argument picks
 * automatic or manual mode. An automatic check that finds nothing closes the dialog by itself. A
 * manual check, or one that finds a violation, keeps the window open and enables Close. The tests
 * also cover the option that switches the check off, committees that are not candidate committees,
 * a database failure, and printing the log across numbered PDF pages.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <utility>

#include "ui/limits/checkup_results_form.h"
#include "core/limits/limits_fixture.h"
#include "store/tdm.h"

namespace {

using Line = std::pair<QColor, QString>;

// The log as the person sees it: each line with the colour of its text.
QList<Line> logLines(const TCheckupResultsForm& form) {
    // Gathers each block of the log as its colour and text, in order.
    QList<Line> out;
    for (QTextBlock b = form.memLog()->document()->begin(); b.isValid(); b = b.next()) {
        QTextCharFormat format = b.charFormat();
        // A block with text takes its colour from its first fragment; an empty block has no
        // fragment, so the block's own character format is used.
        if (b.begin() != b.end()) format = b.begin().fragment().charFormat();
        out.append({format.foreground().color(), b.text()});
    }
    return out;
}

// Drops the colours when only the wording matters.
QStringList texts(const QList<Line>& lines) {
    QStringList out;
    for (const Line& l : lines) out << l.second;
    return out;
}

const QString kChecking = QStringLiteral("Checking for limit violations");
const QString kDisclaimer = QStringLiteral(
    "The limit checks are the baseline limits established by statute and may not account for special "
    "circumstances of the contributions.  It is the committee's treasurer who must make the final determination "
    "if a limit is exceeded.");
const QString kAdamsViolation = QStringLiteral("Individual Contribution Limit Violation: Adams, Ann $250.00 over the cap");

class CheckupResultsFormTest : public LimitsFixture {
protected:
    // Adds an individual and a $7,000 receipt, which breaks the cap by $250.
    void addViolation() {
        addName(1, 1, QStringLiteral("Adams, Ann"), QStringLiteral("IND"));
        receive(1, QStringLiteral("7000"), 210);
    }

    // Shows the window and runs the check as its start timer would.
    void showAndCheck(TCheckupResultsForm& form) {
        // Shows the window, checks that Close is still disabled before the check, then calls the
        // timer slot directly instead of waiting for the timer.
        form.show();
        EXPECT_FALSE(form.btnClose()->isEnabled());
        form.tmrStartTimer();
    }
};

TEST_F(CheckupResultsFormTest, AutomaticCheckThatFindsNothingClosesByItself) {
    addName(1, 1, QStringLiteral("Baker, Bob"), QStringLiteral("IND"));
    // A $100 gift is under the cap, so the automatic check finds nothing.
    receive(1, QStringLiteral("100"), 210);
    TCheckupResultsForm form(*book, true);
    // A window that never closes would hang the test: give up on it after a minute.
    bool stuck = false;
    // exec runs a modal loop; this single-shot watchdog rejects the dialog after 60000 ms and sets
    // the flag, so a window that never closes fails the test instead of hanging it.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stuck = true;
        form.done(QDialog::Rejected);
    });
    watchdog.start(60000);
    // Inside exec the real start timer fires; a clean check is expected to accept the dialog
    // without any prompt.
    const int result = form.exec();
    EXPECT_FALSE(stuck);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(form.automatic());
    const QStringList lines = texts(logLines(form));
    EXPECT_EQ(lines.first(), kChecking);
    EXPECT_TRUE(lines.contains(QStringLiteral("No limit violations found")));
    EXPECT_TRUE(env.prompter().messages().isEmpty());
}

TEST_F(CheckupResultsFormTest, ManualCheckKeepsTheColouredLogAndEnablesClose) {
    TCheckupResultsForm form(*book, false);
    form.show();
    // Not closable before the check has run.
    QTest::keyClick(&form, Qt::Key_Escape);
    form.close();
    EXPECT_TRUE(form.isVisible());

    form.tmrStartTimer();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.btnClose()->isEnabled());
    EXPECT_TRUE(form.btnClose()->isDefault());
    EXPECT_TRUE(form.statusText().isEmpty());
    // Step lines are black, the no-violations result is blue, and then come a blank line and the
    // disclaimer.
    const QList<Line> expected = {
        {Qt::black, kChecking},
        {Qt::black, QStringLiteral("Checking individual contribution limits")},
        {Qt::black, QStringLiteral("Checking PAC contribution limits")},
        {Qt::black, QStringLiteral("Checking Super PAC contribution limits")},
        {Qt::blue, QStringLiteral("No limit violations found")},
        {Qt::black, QString()},
        {Qt::black, kDisclaimer},
    };
    EXPECT_EQ(logLines(form), expected);

    // The timer firing later does not run the check a second time.
    form.tmrStartTimer();
    EXPECT_EQ(logLines(form).size(), expected.size());

    QTest::mouseClick(form.btnClose(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(CheckupResultsFormTest, ViolationInAutomaticModeSwitchesToManual) {
    addViolation();
    TCheckupResultsForm form(*book, true);
    showAndCheck(form);
    EXPECT_FALSE(form.automatic());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.btnClose()->isEnabled());
    const QList<Line> lines = logLines(form);
    EXPECT_TRUE(lines.contains(Line(Qt::red, kAdamsViolation)));
    EXPECT_FALSE(texts(lines).contains(QStringLiteral("No limit violations found")));
}

TEST_F(CheckupResultsFormTest, SwitchedOffOrNonCandidateChecksOnlyOnRequest) {
    addViolation();
    struct Case {
        int committeeType;
        bool disabled;
        bool automatic;
        bool closesItself;
        bool checks;
    };
    // Fields are committee type, check switched off, automatic, closes by itself, and checks. A
    // switched-off check still runs from the menu, but a type 2 committee is never checked in
    // either mode.
    const Case cases[] = {
        {1, true, true, true, false},   // switched off: the automatic check only flashes the window
        {1, true, false, false, true},  // the menu still checks
        {2, false, true, true, false},  // not a candidate committee
        {2, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.committeeType << " disabled " << c.disabled << " automatic "
                                        << c.automatic);
        // The committee type and the option are set again for each case before a new form is
        // built.
        env.exec(QStringLiteral("UPDATE ORGS SET COMMITTEETYPEID = %1").arg(c.committeeType));
        dm->opt().DisableLimitViolationsCheck = c.disabled;
        TCheckupResultsForm form(*book, c.automatic);
        showAndCheck(form);
        EXPECT_EQ(form.isVisible(), !c.closesItself);
        // In every case the form is expected to allow closing once the timer has run.
        EXPECT_TRUE(form.mayClose());
        const QStringList lines = texts(logLines(form));
        // When no check runs, the log holds only the first line.
        if (c.checks) EXPECT_TRUE(lines.contains(kAdamsViolation));
        else EXPECT_EQ(lines, QStringList{kChecking});
    }
}

TEST_F(CheckupResultsFormTest, DatabaseErrorEndsTheCheckAsAnyEnd) {
    addViolation();
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "manual");
        env.prompter().clear();
        // Closing the database makes the check fail; exactly one message starting "App Exception:
        // " is expected, and the log keeps only its first line.
        dm->db().close();
        TCheckupResultsForm form(*book, automatic);
        showAndCheck(form);
        ASSERT_EQ(env.prompter().messages().size(), 1);
        EXPECT_TRUE(env.prompter().messages().first().text.startsWith(QStringLiteral("App Exception: ")));
        // After the error, automatic mode closes the window, while manual mode stays open with
        // Close enabled.
        EXPECT_EQ(form.isVisible(), !automatic);
        EXPECT_EQ(form.btnClose()->isEnabled(), !automatic);
        EXPECT_EQ(texts(logLines(form)), QStringList{kChecking});
        // Reopens the database for the next iteration and for teardown.
        dm->db().open();
    }
}

TEST_F(CheckupResultsFormTest, PrintLogPutsEveryLineOnNumberedPages) {
    addViolation();
    TCheckupResultsForm form(*book, false);
    showAndCheck(form);
    // Enough lines for several pages.
    QTextCursor cursor(form.memLog()->document());
    cursor.movePosition(QTextCursor::End);
    for (int i = 1; i <= 150; ++i) {
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("Line %1 of the long log").arg(i));
    }

    const QString pdf = env.path(QStringLiteral("log.pdf"));
    int pages = 0;
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        pages = form.printLog(writer);
    }
    ASSERT_GT(pages, 1);
    ASSERT_GT(QFile(pdf).size(), 0);

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Without pdftotext the test ends as skipped after checking only the page count.
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed: only the page count was checked";
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext separates pages with form feeds; SkipEmptyParts drops the empty piece after the
    // last one.
    const QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    for (int i = 0; i < pages; ++i) {
        // Every page must carry the title and its own "Page: n" number.
        EXPECT_TRUE(pageTexts.at(i).contains(QStringLiteral("Checkup Results"))) << "page " << i + 1;
        EXPECT_TRUE(pageTexts.at(i).contains(QStringLiteral("Page: %1").arg(i + 1))) << "page " << i + 1;
    }
    EXPECT_TRUE(pageTexts.first().contains(kAdamsViolation));
    // No line is lost or printed twice at a page break.
    for (int i = 1; i <= 150; ++i)
        EXPECT_EQ(text.count(QStringLiteral("Line %1 of the long log").arg(i)), 1) << "line " << i;
}

}  // namespace
