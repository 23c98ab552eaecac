/*
 * Exercises the update commands that RegisterUpdateCommands wires into the main form, against a
 * local FakeHttpServer whose address the fixture writes as UPDATER UpdateURL. startProgram builds
 * the form and registers the commands with a ProgramHandOver that runs a backup and closes the
 * form. It then hands the returned start-up check to the form, which starts it by itself. Tests
 * queue server replies and prompter answers first, then wait on server requests or prompter
 * messages, since the checks finish asynchronously.
 */
#include <QAction>
#include <QTest>

#include "ui/shell/frame_fixture.h"
#include "store/version_info.h"
#include "support/fake_http_server.h"
#include "ui/update/update_commands_ui.h"

namespace {
using Reply = FakeHttpServer::Reply;

// The description file of a server that offers the running version only.
QByteArray sameVersionFile() {
    // A single entry whose version field is ShortVersion(), so the offer is never newer than the
    // running program.
    return "[FILES]\r\nFile1=ledra.exe," + ShortVersion().toLatin1() +
           ",03/15/2026,14:05:09,http://h/x,<INSTALLDIR>,1\r\n";
}

class UpdateCommandsTest : public FrameTest {
protected:
    void SetUp() override {
        // The desktop's proxy must not stand between the program and the server on loopback.
        qunsetenv("http_proxy");
        // Both spellings are cleared, since environment names are case-sensitive and either may be
        // read.
        qunsetenv("HTTP_PROXY");
        quietStart();
        ini().writeString(QStringLiteral("UPDATER"), QStringLiteral("UpdateURL"), server.url(QStringLiteral("/u.ini")));
    }
    std::unique_ptr<TMainForm> startProgram() {
        auto form = makeForm();
        TMainForm* f = form.get();
        // The callbacks capture the raw form pointer, which stays valid while the returned
        // unique_ptr keeps the form.
        f->setStartupUpdateCheck(RegisterUpdateCommands(
            *f, dm(), ProgramHandOver([f] { return f->runBackup(); }, [f] { f->close(); })));
        return form;
    }
    FakeHttpServer server;
};
}  // namespace

TEST_F(UpdateCommandsTest, TheStartUpCheckRunsWhileTheWindowIsInUse) {
    // The stalled reply never answers, so the start-up check stays in flight for the rest of the
    // test.
    server.enqueue(Reply::stall());
    auto form = startProgram();
    // The deferred step has started the request and returned to the event loop without an answer.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.requests().size() == 1; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(env.prompter().messages().isEmpty());
    // Asking from the menu meanwhile joins the running check instead of starting another.
    form->menuAction(MenuId::kCheckForUpdate)->trigger();
    QTest::qWait(50);
    // Still one connection after the menu trigger and a short wait: no second request was opened.
    EXPECT_EQ(server.connectionCount(), 1);
    // Destroyed while the request is still pending.
    form.reset();  // closing the program abandons the check
}

TEST_F(UpdateCommandsTest, CheckForUpdateSaysSoWhenTheProgramIsUpToDate) {
    server.setDefaultReply(Reply::ok(sameVersionFile()));
    auto form = startProgram();
    // The start-up check finds nothing and says nothing.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.requests().size() == 1; }, 10000));
    // A short wait gives the start-up check time to show a message if it were going to.
    QTest::qWait(100);
    EXPECT_TRUE(env.prompter().messages().isEmpty());

    form->menuAction(MenuId::kCheckForUpdate)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !env.prompter().messages().isEmpty(); }, 10000));
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Your software is up to date...")});
    // Two requests: the silent start-up check and the menu's.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(UpdateCommandsTest, AnUpdaterMissingBesideTheProgramLeavesItOpen) {
    // A version far above any running one, so an update is offered; the two queued answers accept
    // it and decline the backup.
    server.setDefaultReply(Reply::ok("[FILES]\r\nFile1=ledra.exe,999.0.0.0,03/15/2026,14:05:09,http://h/x,<INSTALLDIR>,1\r\n"));
    env.prompter().queueAnswer(Prompter::Answer::Yes);  // update now
    env.prompter().queueAnswer(Prompter::Answer::No);   // no backup
    auto form = startProgram();
    form->show();
    // The offer, the backup question and the error make at least three messages.
    ASSERT_TRUE(QTest::qWaitFor([this] { return env.prompter().messages().size() >= 3; }, 10000));
    const auto& last = env.prompter().messages().last();
    EXPECT_EQ(last.title, QStringLiteral("Error"));
    EXPECT_TRUE(last.text.startsWith(QStringLiteral("Could not run /"))) << last.text.toStdString();
    EXPECT_TRUE(last.text.endsWith(QStringLiteral("LedraUpdater.exe : \r\rfile not found"))) << last.text.toStdString();
    // The program neither marks itself closing for the update nor hides its window.
    EXPECT_FALSE(dm().closingForUpdate());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(UpdateCommandsTest, FromTheMenuABadAddressIsOnlyLoggedAndAnAnswerWithoutFilesIsUpToDate) {
    // An address that cannot resolve: the menu check only logs it, with no message and no request
    // to the server.
    ini().writeString(QStringLiteral("UPDATER"), QStringLiteral("UpdateURL"), QStringLiteral("https://example.invalid/u.ini"));
    auto form = startProgram();
    form->menuAction(MenuId::kCheckForUpdate)->trigger();
    QTest::qWait(200);
    EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(server.requests().isEmpty());

    ini().writeString(QStringLiteral("UPDATER"), QStringLiteral("UpdateURL"), server.url(QStringLiteral("/u.ini")));
    // An HTML page in place of the description file carries no files, and counts as up to date.
    server.setDefaultReply(Reply::ok("<html><body>Sign in</body></html>", "text/html"));
    form->menuAction(MenuId::kCheckForUpdate)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !env.prompter().messages().isEmpty(); }, 10000));
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Your software is up to date...")});
}
