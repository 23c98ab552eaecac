/*
 * Covers how a database path is told to be local or on a server and the mode of the settings file.
 * Against the tests' own Firebird server it then covers opening through the server, creating a
 * missing database only after a Yes, the message for each kind of refusal, and the command-line
 * tool's create-database. Tests derived from OnServer are skipped unless TestEnv::onServer()
 * holds. They write the server path and login into the settings with setDb before a Tdm opens
 * them, and answer its questions from the test prompter's queue.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/app_paths.h"
#include "store/database_file.h"
#include "store/ini_file.h"
#include "store/revisions.h"
#include "store/server_database.h"
#include "support/cli_runner.h"
#include "support/firebird_server.h"
#include "support/test_env.h"

namespace {

// Points the settings of the test's application folder at `path` with the given login.
void setDb(TestEnv& env, const QString& path, const QString& user, const QString& password) {
    // The settings file in the test's application folder, section db with the keys path, username
    // and password.
    IniFile ini(env.appFolder() + Tdm::kSettingsFileName);
    ini.writeString(QStringLiteral("db"), QStringLiteral("path"), path);
    ini.writeString(QStringLiteral("db"), QStringLiteral("username"), user);
    ini.writeString(QStringLiteral("db"), QStringLiteral("password"), password);
}

// A file that cannot be opened reads as an empty string, so a contains check on it is false.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(ServerDatabase, ServerNamesAreToldFromLocalPaths) {
    struct Case {
        const char* name;
        bool local;
    };
    // A drive letter's colon alone keeps a path local, while a host name or address before the
    // colon, with or without /port, marks a server.
    const Case cases[] = {
        {"/srv/ledra/ledradb.gdb", true},       {"ledradb.gdb", true},
        {"C:\\Ledra\\ledradb.gdb", true},       {"dbhost:/srv/ledra/ledradb.gdb", false},
        {"dbhost/3051:/srv/ledradb.gdb", false}, {"127.0.0.1/3050:/srv/ledradb.gdb", false},
        {"office-pc:C:\\Ledra\\ledradb.gdb", false},
    };
    for (const Case& c : cases) EXPECT_EQ(DatabaseFile::isLocalPath(QString::fromLatin1(c.name)), c.local) << c.name;
}

TEST(ServerDatabase, SettingsFileIsReadableByItsOwnerOnly) {
    TestEnv env;
    Tdm& dm = env.openTdm();
    struct stat st {};
    // stat follows a link, so this is the mode of the settings file itself, masked to its
    // permission bits.
    ASSERT_EQ(::stat(QFile::encodeName(dm.settingsFilePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The rest needs the tests' own server (the runs labelled server).
class OnServer : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the test body as well, so `server` is only used once the
        // server is available.
        if (!TestEnv::onServer()) GTEST_SKIP() << "runs with LEDRA_TEST_SERVER";
        server = FirebirdServer::instance();
    }
    FirebirdServer* server = nullptr;
};

TEST_F(OnServer, TheDataModuleWorksThroughTheServerAsTheTestUser) {
    TestEnv env;
    Tdm& dm = env.openTdm();
    // The database name starts with the server's name for the application folder, so the open went
    // through the server.
    EXPECT_TRUE(dm.databaseFile().startsWith(server->folderName(env.appFolder())));
    // The monitoring tables report the protocol of this very attachment; TCPv4 shows it is not a
    // local attachment.
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT TRIM(MON$REMOTE_PROTOCOL) FROM MON$ATTACHMENTS WHERE "
                                           "MON$ATTACHMENT_ID = CURRENT_CONNECTION")).toString(),
              QStringLiteral("TCPv4"));
    EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT TRIM(CURRENT_USER) FROM RDB$DATABASE")).toString(), server->user());
}

// A missing database on the server is made after the question, as a first local start makes it.
TEST_F(OnServer, MissingDatabaseIsCreatedAfterAskingAndTheAnswerNoCreatesNothing) {
    TestEnv local;
    Tdm& reference = local.openTdm();
    // Period count, highest cycle and highest number joined into one string, taken from a local
    // database as the reference for what a new database holds.
    const QString periods = QStringLiteral("SELECT COUNT(*) || '/' || MAX(CYCLE) || '/' || MAX(PERIODID) FROM PERIODS");
    const QString expectedPeriods = reference.queryValue(periods).toString();

    // No is run first, then Yes, each with a fresh environment and no database.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        TestEnv env(TestEnv::Database::None);
        const QString folder = env.path(QStringLiteral("shared"));
        QDir().mkpath(folder);
        setDb(env, server->folderName(folder), server->user(), server->password());
        env.prompter().queueAnswer(yes ? Prompter::Answer::Yes : Prompter::Answer::No);
        Tdm dm(env.prompter());
        const bool opened = dm.open();
        // Either way, the first message is the confirmation naming the database about to be
        // created on the server.
        ASSERT_GE(env.prompter().messages().size(), 1);
        EXPECT_EQ(env.prompter().messages()[0].kind, Prompter::Kind::Confirmation);
        EXPECT_EQ(env.prompter().messages()[0].text,
                  ServerDatabase::createQuestion(server->folderName(folder) + QStringLiteral("ledradb.gdb")));
        if (!yes) {
            EXPECT_FALSE(opened);
            // After No, a second message reports the open error and points to the command-line
            // create-database; no file appears in the folder.
            ASSERT_EQ(env.prompter().messages().size(), 2);
            const QString text = env.prompter().messages()[1].text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("Error opening database \r\n"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("ledra-cli create-database"))) << text.toStdString();
            EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/ledradb.gdb")));
            continue;
        }
        // On failure, every message shown is joined into the output.
        ASSERT_TRUE(opened) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(env.prompter().messages().size(), 1);
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/ledradb.gdb")));
        // The new database carries the current revision and the same periods as a locally created
        // one, and is owned by the server user.
        EXPECT_EQ(dm.databaseRevision(), 22);
        EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT DATABASEREVISION FROM GLOBALCONTROL")).toInt(), Revisions::kCurrentRevision);
        EXPECT_EQ(dm.queryValue(periods).toString(), expectedPeriods);
        EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT COUNT(*) FROM OFFCODE WHERE OFFICEID >= 5000")).toInt(), 85);
        EXPECT_EQ(dm.queryValue(QStringLiteral("SELECT TRIM(MON$OWNER) FROM MON$DATABASE")).toString(), server->user());
        dm.log().waitForPurge();
        // After the log is purged, the current log file must not hold the password.
        EXPECT_FALSE(readAll(dm.log().currentFileName()).contains(server->password()));
    }
}

// Each way a server refuses gets the engine's words and a line naming what to check; nothing is
// created anywhere.
TEST_F(OnServer, RefusalsNameWhatToCheck) {
    QTemporaryDir elsewhere;  // a port nobody listens on: the server's own port plus one, if free
    // An existing, empty folder with a trailing slash; every case must leave it empty, as checked
    // at the end.
    const QString okFolder = elsewhere.path() + QStringLiteral("/");
    const QString host = QStringLiteral("127.0.0.1/%1:").arg(server->port());
    struct Case {
        const char* what;
        QString path, password;
        QString expected;
    };
    // Each expected text is a part of the message, and checks both the direct creation and the
    // start-up.
    const Case cases[] = {
        {"wrong password", server->folderName(okFolder), QStringLiteral("not-the-password"),
         QStringLiteral("Check the keys username and password in section [db] of LEDRAPRG.ini")},
        {"port closed", QStringLiteral("127.0.0.1/1:") + okFolder, server->password(),
         QStringLiteral("No Firebird server answers on 127.0.0.1, port 1.")},
        {"host unknown", QStringLiteral("no-such-host.invalid:") + okFolder, server->password(),
         QStringLiteral("The server name \"no-such-host.invalid\" is not known on this network.")},
        {"folder not allowed", host + QStringLiteral("/ledra-not-allowed/"), server->password(),
         QStringLiteral("The server does not allow databases in /ledra-not-allowed/. Add that folder to DatabaseAccess")},
        {"folder missing", host + okFolder + QStringLiteral("no/such/folder/"), server->password(),
         QStringLiteral("Check that the folder %1no/such/folder/ exists on the server").arg(okFolder)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = c.path + QStringLiteral("ledradb.gdb");
        ServerDatabase::Outcome made = ServerDatabase::create(name, server->user(), c.password);
        // A wrong password on a missing file: the server may first say the file is missing.
        if (made.state != ServerDatabase::State::Refused) ADD_FAILURE() << "created";
        // Whatever state the server reports, the message must hold the case's hint.
        EXPECT_TRUE(made.message.contains(c.expected)) << made.message.toStdString();

        // The start-up says the same after "Error opening database ".
        TestEnv env(TestEnv::Database::None);
        setDb(env, c.path, server->user(), c.password);
        // Yes is queued so that a creation question, if asked, is accepted and the refusal comes
        // from the server.
        env.prompter().queueAnswer(Prompter::Answer::Yes);
        Tdm dm(env.prompter());
        EXPECT_FALSE(dm.open());
        ASSERT_FALSE(env.prompter().messages().isEmpty());
        // The last message shown is the one that reports the refusal.
        const QString shown = env.prompter().messages().last().text;
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Error opening database \r\n"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.expected)) << shown.toStdString();
    }
    // No case created a file in the folder.
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(OnServer, CommandLineCreatesTheDatabaseOnceAndReportsItAfterwards) {
    if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
    QTemporaryDir home;
    const QString app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
    const QString shared = home.filePath(QStringLiteral("shared"));
    QDir().mkpath(app);
    QDir().mkpath(shared);
    {
        IniFile ini(app + QStringLiteral("/") + Tdm::kSettingsFileName);
        ini.writeString(QStringLiteral("db"), QStringLiteral("path"), server->folderName(shared));
        ini.writeString(QStringLiteral("db"), QStringLiteral("username"), server->user());
        ini.writeString(QStringLiteral("db"), QStringLiteral("password"), server->password());
    }
    const QString name = server->folderName(shared) + QStringLiteral("ledradb.gdb");
    // Without the command the tool asks, and without --yes declines.
    const CliRun info = runCli({QStringLiteral("info")}, home.path());
    EXPECT_NE(info.status, 0);
    EXPECT_TRUE(info.err.contains(QStringLiteral("does not exist on the server"))) << info.err.toStdString();
    EXPECT_FALSE(QFile::exists(shared + QStringLiteral("/ledradb.gdb")));

    const CliRun first = runCli({QStringLiteral("create-database")}, home.path());
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    // The first run prints a created line before the database and revision lines.
    EXPECT_EQ(first.out, QStringLiteral("created: %1\ndatabase: %1\nrevision: %2\n").arg(name).arg(Revisions::kCurrentRevision));
    const CliRun again = runCli({QStringLiteral("create-database")}, home.path());
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    // A second run finds the database and prints only the database and revision lines, so creation
    // happens once.
    EXPECT_EQ(again.out, QStringLiteral("database: %1\nrevision: %2\n").arg(name).arg(Revisions::kCurrentRevision));
    const CliRun after = runCli({QStringLiteral("info")}, home.path());
    ASSERT_EQ(after.status, 0) << after.err.toStdString();
    // The new database opens for info and holds no committees.
    EXPECT_TRUE(after.out.contains(QStringLiteral("committees: 0\n")));
}
