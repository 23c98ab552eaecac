#include <QDir>
#include <QTemporaryDir>

#include "filing_fixture.h"
#include "support/cli_runner.h"

namespace {

using Reply = FakeHttpServer::Reply;

class FileCliTest : public FilingFixture {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
        FilingFixture::SetUp();
        env.closeTdm();
        app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
        QDir().mkpath(app);
        ASSERT_TRUE(QFile::copy(env.databasePath(), app + QStringLiteral("/ledradb.gdb")));
        passwordFile = home.filePath(QStringLiteral("password.txt"));
        QFile f(passwordFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("s3cret\r\n");
    }
    QString cliFlag() {
        const QString copy = app + QStringLiteral("/ledradb.gdb");
        TestEnv reader(TestEnv::Database::None);
        QFile::copy(copy, reader.databasePath());
        return reader.value(QStringLiteral("SELECT GENREPORTFLAG FROM ORGS WHERE FILERID = '100-0001'")).toString();
    }

    QTemporaryDir home;
    QString app;
    QString passwordFile;
};

TEST_F(FileCliTest, FilesAPeriodReportAndPrintsTheReceipt) {
    server.enqueue(Reply::ok("status=ok\r\n"));
    server.enqueue(Reply::ok("status=ok\r\nReceipt=R-5\r\n"));
    const CliRun run = runCliServing({QStringLiteral("file"), kFiler, QStringLiteral("--period"), QStringLiteral("2024"),
                                      QStringLiteral("2"), QStringLiteral("--user"), kUser, QStringLiteral("--password-file"),
                                      QStringLiteral("-"), QStringLiteral("--url"), server.url(QStringLiteral("/svc/"))},
                                     home.path(), "s3cret\n");
    ASSERT_EQ(run.status, 0) << run.err.toStdString() << run.out.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Generating electronic filing.\nCompressing filing.\nValidating Organization "
                                      "Filerid\nFilerID validated\nTransmitting Filing\nYour filing was accepted "
                                      "with receipt: R-5\nReceipt: R-5\n"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].target, "/svc/PutFile?Filerid=100-0001");
    // The archive was sealed with the password read from standard input.
    const QString zip = home.filePath(QStringLiteral("uploaded.zip"));
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(server.requests()[1].body);
    f.close();
    const std::optional<QByteArray> ini = zipEntry(zip, 1, kArchivePassword.toLatin1().constData());
    ASSERT_TRUE(ini.has_value());
    EXPECT_TRUE(ini->contains("Cycle=2024\r\nPeriod=2\r\n"));
    EXPECT_EQ(cliFlag(), QStringLiteral("N"));
}

TEST_F(FileCliTest, RefusalsEndWithStatusOne) {
    server.enqueue(Reply::ok("status=denied\r\n"));
    const QStringList common = {QStringLiteral("--user"), kUser, QStringLiteral("--password-file"), passwordFile};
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
