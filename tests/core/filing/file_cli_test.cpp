/*
 * Runs the built ledra-cli binary, named by LEDRA_CLI, against a copy of the fixture's database
 * and a local fake filing service, and checks its exit status, its output, the requests the
 * service got and the GENREPORTFLAG it leaves. SetUp places the database copy and a password file
 * under a temporary home. Each run is pointed at that home, either through runCli/runCliServing or
 * through runSignalled's XDG_DATA_HOME. cliFlag then reads the flag back from that same copy.
 * FileCliTest derives from FilingFixture, so the committee, the open connection and the server
 * already exist when SetUp copies the file.
 */
#include <QDir>
#include <QTemporaryDir>

#include "filing_fixture.h"
#include "support/cli_runner.h"

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <signal.h>

namespace {

using Reply = FakeHttpServer::Reply;

class FileCliTest : public FilingFixture {
protected:
    void SetUp() override {
        // Without the binary's path there is nothing to launch at the start call in runSignalled,
        // so the whole test is skipped before the fixture is built.
        if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
        FilingFixture::SetUp();
        // FilingFixture::SetUp ends by opening the connection. It is closed here so the database
        // file is copied with no open connection on it.
        env.closeTdm();
        // Every run gets home as its home, so this copy at Quorvane/Ledra7/ledradb.gdb is the one
        // whose flag cliFlag later reads.
        app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
        QDir().mkpath(app);
        ASSERT_TRUE(QFile::copy(env.databasePath(), app + QStringLiteral("/ledradb.gdb")));
        passwordFile = home.filePath(QStringLiteral("password.txt"));
        QFile f(passwordFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The password is written with a CRLF line end, so runs that use --password-file read a
        // password followed by a line break.
        f.write("s3cret\r\n");
    }
    // Reads the flag the CLI left by copying its database into a fresh TestEnv with no database of
    // its own. The CLI's file itself is never opened here.
    QString cliFlag() {
        const QString copy = app + QStringLiteral("/ledradb.gdb");
        TestEnv reader(TestEnv::Database::None);
        QFile::copy(copy, reader.databasePath());
        return reader.value(QStringLiteral("SELECT GENREPORTFLAG FROM ORGS WHERE FILERID = '100-0001'")).toString();
    }

    // Arguments for a period-2 filing of cycle 2024 that takes its password from the file written
    // in SetUp.
    QStringList fileArgs(const QString& url) const {
        return {QStringLiteral("file"), kFiler, QStringLiteral("--period"), QStringLiteral("2024"), QStringLiteral("2"),
                QStringLiteral("--user"), kUser, QStringLiteral("--password-file"), passwordFile,
                QStringLiteral("--url"), url};
    }

    // Runs ledra-cli, sending it `signalNumber` once the service has received `afterRequests` requests.
    CliRun runSignalled(const QStringList& args, int signalNumber, qsizetype afterRequests) {
        QProcess p;
        // XDG_DATA_HOME points the child at home, where SetUp put the database. TEMP also points
        // into home.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        e.insert(QStringLiteral("TEMP"), home.path() + QStringLiteral("/tmp"));
        p.setProcessEnvironment(e);
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer watch;
        bool sent = false;
        // Polled every 5 ms from the event loop. afterRequests is an absolute count of requests
        // the server has received, and the signal is sent at most once.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!sent && server.requests().size() >= afterRequests) {
                sent = true;
                ::kill(pid_t(p.processId()), signalNumber);
            }
        });
        watch.start(5);
        // A two-minute guard ends the wait if the child never finishes. The block below then kills
        // it.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        p.start(qEnvironmentVariable("LEDRA_CLI"), args);
        // If the start failed the process is already NotRunning, and the loop is never entered.
        if (p.state() != QProcess::NotRunning) loop.exec();
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        EXPECT_TRUE(sent);
        // NormalExit means the CLI handled the signal and exited by itself instead of being killed
        // by it.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    QTemporaryDir home;
    QString app;
    QString passwordFile;
};

// A signal while the filer ID is verified stops the filing before its upload; one that comes
// while the service answers the upload lets the filing end accepted, with status 0.
TEST_F(FileCliTest, SignalsStopOnlyBeforeTheUpload) {
    struct Case {
        const char* what;
        int signalNumber;
        qsizetype after;  // requests received when it comes
        int status;
    };
    // 130 and 143 are 128 plus SIGINT (2) and SIGTERM (15). After 1 means the verify request has
    // arrived and its answer is still trickling. After 2 means the upload has arrived. The
    // accepted case must stay last, because it turns the shared database's flag to N, which the
    // earlier cases expect to still be Y.
    for (const Case& c : {Case{"INT during verify", SIGINT, 1, 130}, Case{"TERM during verify", SIGTERM, 1, 143},
                          Case{"INT during the answer", SIGINT, 2, 0}}) {
        SCOPED_TRACE(c.what);
        // The server and its request list persist across the cases, so counts are taken relative
        // to this value.
        const qsizetype before = server.requests().size();
        // Slow answers leave time for the signal.
        server.enqueue(Reply::trickle("status=ok\r\n", 1, 60));
        // A second reply is queued only for the case expected to reach the upload.
        if (c.status == 0) server.enqueue(Reply::trickle("status=ok\r\nReceipt=R-8\r\n", 1, 60));
        const CliRun run = runSignalled(fileArgs(server.url(QStringLiteral("/svc"))), c.signalNumber, before + c.after);
        EXPECT_EQ(run.status, c.status) << run.out.toStdString() << run.err.toStdString();
        if (c.status == 0) {
            EXPECT_TRUE(run.out.endsWith(QStringLiteral("Your filing was accepted. Receipt: R-8\nReceipt: R-8\n")))
                << run.out.toStdString();
            // Exactly the verify and the upload requests, and the flag set to Y in
            // FilingFixture::SetUp is now cleared to N.
            EXPECT_EQ(server.requests().size(), before + 2);
            EXPECT_EQ(cliFlag(), QStringLiteral("N"));
        } else {
            EXPECT_TRUE(run.out.endsWith(QStringLiteral("Interrupted before sending: nothing was filed.\n")))
                << run.out.toStdString();
            EXPECT_EQ(server.requests().size(), before + 1);
            EXPECT_EQ(cliFlag(), QStringLiteral("Y"));
        }
    }
}

// A plain http:// address of another machine is refused before anything is made or sent, unless
// --insecure is given.
TEST_F(FileCliTest, UnencryptedAddressNeedsInsecure) {
    // Port 9 on a non-local address, so the refusal must come before any connection is attempted.
    // Only stderr is written.
    const CliRun refused = runCli(fileArgs(QStringLiteral("http://192.0.2.1:9/svc")), home.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("This connection is not encrypted"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--insecure")));
    EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    // With --insecure it goes on (to an address where nothing answers).
    const CliRun tried =
        runCli(fileArgs(QStringLiteral("http://192.0.2.1:9/svc")) + QStringList{QStringLiteral("--insecure")}, home.path());
    EXPECT_EQ(tried.status, 1);
    EXPECT_TRUE(tried.out.contains(QStringLiteral("Your filing was NOT accepted."))) << tried.out.toStdString();
    // Neither run changed the flag.
    EXPECT_EQ(cliFlag(), QStringLiteral("Y"));
}

TEST_F(FileCliTest, FilesAPeriodReportAndPrintsTheReceipt) {
    server.enqueue(Reply::ok("status=ok\r\n"));
    server.enqueue(Reply::ok("status=ok\r\nReceipt=R-5\r\n"));
    // With "-" as the password file, the password comes from the standard input given as the third
    // argument. The URL ends in a slash, and the upload target below has no doubled slash.
    const CliRun run = runCliServing({QStringLiteral("file"), kFiler, QStringLiteral("--period"), QStringLiteral("2024"),
                                      QStringLiteral("2"), QStringLiteral("--user"), kUser, QStringLiteral("--password-file"),
                                      QStringLiteral("-"), QStringLiteral("--url"), server.url(QStringLiteral("/svc/"))},
                                     home.path(), "s3cret\n");
    ASSERT_EQ(run.status, 0) << run.err.toStdString() << run.out.toStdString();
    // The receipt appears twice: once in the acceptance line and once on a line of its own.
    EXPECT_EQ(run.out, QStringLiteral("Generating electronic filing.\nCompressing filing.\nValidating Organization "
                                      "Filerid\nFilerID validated\nTransmitting Filing\nYour filing was accepted. "
                                      "Receipt: R-5\nReceipt: R-5\n"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].target, "/svc/PutFile?Filerid=100-0001");
    // The archive was sealed with the password read from standard input.
    const QString zip = home.filePath(QStringLiteral("uploaded.zip"));
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(server.requests()[1].body);
    f.close();
    // Entry 1 opens with kArchivePassword only if the CLI built that password from the user and
    // the password read from stdin.
    const std::optional<QByteArray> ini = zipEntry(zip, 1, kArchivePassword.toLatin1().constData());
    ASSERT_TRUE(ini.has_value());
    // Matches --period 2024 2.
    EXPECT_TRUE(ini->contains("Cycle=2024\r\nPeriod=2\r\n"));
    EXPECT_EQ(cliFlag(), QStringLiteral("N"));
}

TEST_F(FileCliTest, RefusalsEndWithStatusOne) {
    // Only the verify reply is queued, since a denial must stop the filing before the upload.
    server.enqueue(Reply::ok("status=denied\r\n"));
    const QStringList common = {QStringLiteral("--user"), kUser, QStringLiteral("--password-file"), passwordFile};
    // A custom filing with three dates, a name and a description. The service URL has no path
    // here.
    const CliRun denied = runCliServing(
        QStringList{QStringLiteral("file"), kFiler, QStringLiteral("--custom"), QStringLiteral("01/01/2023"),
                    QStringLiteral("04/01/2024"), QStringLiteral("06/30/2024"), QStringLiteral("--name"),
                    QStringLiteral("Spring"), QStringLiteral("--description"), QStringLiteral("Spring dates"),
                    QStringLiteral("--url"), server.url()} +
            common,
        home.path());
    EXPECT_EQ(denied.status, 1);
    EXPECT_TRUE(denied.out.endsWith(QStringLiteral("Error during account validation: denied\n")))
        << denied.out.toStdString();
    EXPECT_FALSE(denied.out.contains(QStringLiteral("Receipt: ")));
    EXPECT_EQ(server.requests().size(), 1);

    // No reply is queued and no --url is given. The unchanged request count below shows the
    // password given on the command line is refused before any request.
    const CliRun onCommandLine = runCliServing(
        {QStringLiteral("file"), kFiler, QStringLiteral("--period"), QStringLiteral("2024"), QStringLiteral("2"),
         QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword},
        home.path());
    EXPECT_EQ(onCommandLine.status, 1);
    EXPECT_TRUE(onCommandLine.err.contains(QStringLiteral("--password-file"))) << onCommandLine.err.toStdString();
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(cliFlag(), QStringLiteral("Y"));
}

}  // namespace
