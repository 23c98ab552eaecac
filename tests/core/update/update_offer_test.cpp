/*
 * Tests how a check result leads to questions, a backup, the start of the updater and a request to
 * close the program. It covers OfferUpdate, OfferUpdateBeforeReport and StartUpdate. Either a
 * RecordingLauncher or the real SystemProgramLauncher starts the updater, and the fixture counts
 * backups and close requests through the hand-over's callbacks. The clock is fixed so the saved
 * check date can be compared. Answers are queued on the prompter in the order the questions are
 * asked.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include "platform/clock.h"
#include "platform/program_launcher.h"
#include "store/opt_data.h"
#include "support/test_env.h"
#include "core/update/update_offer.h"
#include "core/update/web_updater.h"

namespace {
// The "\r" inside the text is part of the expected question.
const QString kBackupQuestion =
    QStringLiteral("We recomend that you backup your data prior to this operation.\rWould you like to backup your data now?");
const QString kReportReminder = QStringLiteral(
    "After the software has been updated, remember you still need to run the report again after the update!!");

// Records what would have been started and answers with a fixed code.
class RecordingLauncher : public ProgramLauncher {
public:
    // Starts nothing: it records the program and its arguments and returns result, which is
    // kStarted unless a test changes it.
    int start(const QString& program, const QStringList& arguments) override {
        started << program;
        lastArguments = arguments;
        return result;
    }
    QStringList started;
    QStringList lastArguments;
    int result = kStarted;
};

// Gives empty text when the file cannot be opened, so a missing record fails the comparison
// instead of throwing.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

class UpdateOfferTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.openTdm();
        // With a fixed time, LastUpdateCheckDate can be compared with kNow. TearDown sets an empty
        // QDateTime again so later tests are not held to this time.
        Clock::setFixed(kNow);
        handOver.launcher = &launcher;
        // Ends with a slash because the updater's path is this folder followed by
        // LedraUpdater.exe, as the started paths below show.
        handOver.programFolder = programDir.path() + QLatin1Char('/');
        handOver.programPath = QStringLiteral("/opt/ledra/bin/ledra");
        // The backup always reports success and only counts its calls.
        handOver.backup = [this] {
            ++backups;
            return true;
        };
        handOver.closeProgram = [this] { ++closes; };
    }
    void TearDown() override { Clock::setFixed(QDateTime()); }
    RecordingPrompter& prompter() { return env.prompter(); }

    const QDateTime kNow{QDate(2026, 4, 5), QTime(6, 7, 8)};
    TestEnv env;
    QTemporaryDir programDir;
    RecordingLauncher launcher;
    UpdateHandOver handOver;
    int backups = 0;
    int closes = 0;
};

TEST_F(UpdateOfferTest, AcceptedUpdateOffersABackupStartsTheUpdaterAndClosesForTheUpdate) {
    // Runs twice, first taking the backup and then refusing it. The closing flag is reset each
    // time, so each run must set it again.
    for (const bool backupWanted : {true, false}) {
        prompter().clear();
        env.dm().setClosingForUpdate(false);
        prompter().queueAnswer(Prompter::Answer::Yes);  // update now
        prompter().queueAnswer(backupWanted ? Prompter::Answer::Yes : Prompter::Answer::No);
        OfferUpdate(env.dm(), TWebUpdater::kUpdateAvailable, false, handOver);
        // Each run asks the update question first and the backup question second.
        EXPECT_EQ(prompter().texts(), (QStringList{kUpdateQuestion, kBackupQuestion}));
    }
    // Only the first run took the backup, but both runs started the updater and asked the program
    // to close.
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(launcher.started, (QStringList{programDir.path() + QStringLiteral("/LedraUpdater.exe"),
                                             programDir.path() + QStringLiteral("/LedraUpdater.exe")}));
    EXPECT_EQ(launcher.lastArguments, QStringList{QStringLiteral("/opt/ledra/bin/ledra")});
    EXPECT_EQ(env.dm().opt().LastUpdateCheckDate, kNow);
    EXPECT_TRUE(env.dm().closingForUpdate());
    EXPECT_EQ(closes, 2);
}

// Only "no update" from the menu shows a message. A failure shows nothing, and a check at start-up
// stays silent. The one offered update is refused with the queued No.
TEST_F(UpdateOfferTest, WhatEachResultShowsFromTheMenuAndAtStartUp) {
    struct Case {
        int result;
        bool fromMenu;
        QStringList texts;
    } cases[] = {
        {TWebUpdater::kNoUpdate, true, {QStringLiteral("Your software is up to date...")}},
        {TWebUpdater::kNoUpdate, false, {}},
        {TWebUpdater::kFailed, true, {}},  // the check has shown its own error
        {TWebUpdater::kFailed, false, {}},
        {TWebUpdater::kUpdateAvailable, true, {kUpdateQuestion}},  // answered No
    };
    for (const Case& c : cases) {
        prompter().clear();
        prompter().queueAnswer(Prompter::Answer::No);
        OfferUpdate(env.dm(), c.result, c.fromMenu, handOver);
        EXPECT_EQ(prompter().texts(), c.texts) << c.result << c.fromMenu;
    }
    EXPECT_TRUE(launcher.started.isEmpty());
    // An update that is offered but refused leaves the check date unset and closes nothing.
    EXPECT_FALSE(env.dm().opt().LastUpdateCheckDate.isValid());
    EXPECT_EQ(closes, 0);
}

// Accepting shows the report reminder between the update question and the backup question. It
// returns true, so the caller stops the report.
TEST_F(UpdateOfferTest, BeforeAReportAnAcceptedUpdateRemindsToRunTheReportAgainAndStopsIt) {
    prompter().queueAnswer(Prompter::Answer::Yes);
    prompter().queueAnswer(Prompter::Answer::No);  // no backup
    EXPECT_TRUE(OfferUpdateBeforeReport(env.dm(), TWebUpdater::kUpdateAvailable, handOver));
    EXPECT_EQ(prompter().texts(), (QStringList{kUpdateQuestion, kReportReminder, kBackupQuestion}));
    EXPECT_EQ(launcher.started.size(), 1);
    EXPECT_EQ(closes, 1);

    prompter().clear();
    prompter().queueAnswer(Prompter::Answer::No);
    // A refusal, no update and a failed check all return false. Only the refusal asks anything, so
    // a single question is recorded.
    EXPECT_FALSE(OfferUpdateBeforeReport(env.dm(), TWebUpdater::kUpdateAvailable, handOver));
    EXPECT_FALSE(OfferUpdateBeforeReport(env.dm(), TWebUpdater::kNoUpdate, handOver));
    EXPECT_FALSE(OfferUpdateBeforeReport(env.dm(), TWebUpdater::kFailed, handOver));
    EXPECT_EQ(prompter().texts(), QStringList{kUpdateQuestion});
}

// Uses the real launcher with three failures: no updater in the folder gives "file not found", a
// missing folder gives "path not found", and a plain file that is not a program gives "bad
// format". The program must stay open in each case.
TEST_F(UpdateOfferTest, AnUpdaterThatCannotStartIsNamedAndTheProgramStaysOpen) {
    SystemProgramLauncher system;
    handOver.launcher = &system;
    struct Case {
        QString folder;
        bool makeFile;
        QString reason;
    } cases[] = {
        {programDir.path() + QLatin1Char('/'), false, QStringLiteral("file not found")},
        {programDir.path() + QStringLiteral("/missing/"), false, QStringLiteral("path not found")},
        {programDir.path() + QStringLiteral("/plain/"), true, QStringLiteral("bad format")},
    };
    for (const Case& c : cases) {
        prompter().clear();
        handOver.programFolder = c.folder;
        // Only the third case writes the non-program file at the updater path.
        if (c.makeFile) {
            QDir().mkpath(c.folder);
            QFile f(handOver.updaterPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a program");
        }
        prompter().queueAnswer(Prompter::Answer::No);  // no backup
        EXPECT_FALSE(StartUpdate(env.dm(), handOver));
        // Two messages: the backup question, then the error.
        ASSERT_EQ(prompter().messages().size(), 2);
        const auto& m = prompter().messages().last();
        EXPECT_EQ(m.title, QStringLiteral("Error"));
        // The message names the full updater path and then the reason after "\r\r".
        EXPECT_EQ(m.text, QStringLiteral("Could not run ") + c.folder + QStringLiteral("LedraUpdater.exe : \r\r") + c.reason);
    }
    EXPECT_FALSE(env.dm().closingForUpdate());
    EXPECT_EQ(closes, 0);
}

// Runs a real script in place of the updater to see exactly which arguments it receives.
TEST_F(UpdateOfferTest, TheUpdaterBesideTheProgramIsStartedWithTheProgramsPath) {
    SystemProgramLauncher system;
    handOver.launcher = &system;
    const QString record = programDir.filePath(QStringLiteral("started-with.txt"));
    // The script writes its argument count and first argument to a .part file and then renames it,
    // so the test never reads a record that is only half written.
    QFile script(handOver.updaterPath());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + record.toUtf8() + ".part\"\nmv \"" + record.toUtf8() +
                 ".part\" \"" + record.toUtf8() + "\"\n");
    script.close();
    // The owner's execute bit is needed for the system launcher to run the script.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    // A path with a space must arrive as one argument, so "1|" is expected.
    handOver.programPath = QStringLiteral("/opt/Ledra Campaign/bin/ledra");
    prompter().queueAnswer(Prompter::Answer::No);
    EXPECT_TRUE(StartUpdate(env.dm(), handOver));
    EXPECT_TRUE(env.dm().closingForUpdate());
    EXPECT_EQ(closes, 1);
    // The script runs on its own, so the test polls for up to 10 seconds for its record.
    const QDeadlineTimer deadline(10000);
    while (!QFile::exists(record) && !deadline.hasExpired()) QThread::msleep(20);
    EXPECT_EQ(readAll(record), QStringLiteral("1|/opt/Ledra Campaign/bin/ledra"));
}
