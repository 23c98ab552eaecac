/*
 * Runs the ledra-cli executable named by LEDRA_CLI, and skips when that variable is unset. Each
 * run works on a database copied into the application folder inside a temporary home. The first
 * test drives import-names, export-names and export-contributors end to end, then checks the exit
 * codes for bad input. The NamesImportCliTest fixture builds a database with one committee and one
 * name, optionally reached through the tests' Firebird server. Its processes get XDG_DATA_HOME and
 * TEMP set under home. Its tests interrupt a long import with SIGINT, run two imports at once and
 * two restores at once, and then count rows in a copy of the database.
 */
#include <QDir>

#include "core/exchange/text_file.h"
#include "exchange_fixture.h"
#include "store/ini_file.h"
#include "store/tdm.h"
#include "support/cli_runner.h"
#include "support/firebird_server.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <signal.h>

namespace {

TEST(NamesExchangeCliTest, ImportAndExportsRunFromTheCommandLine) {
    if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
    QTemporaryDir home;
    // The application folder sits under home, and runCli receives home.path().
    const QString app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
    {
        TestEnv env;
        env.addCommittee(QStringLiteral("100-0001"), QStringLiteral("SMITH FOR MAYOR"));
        env.addName(QStringLiteral("100-0001"), 1, 1, QStringLiteral("DOE, JANE"));
        // One transaction of 150 for DOE, JANE appears later as 150.00 in the contributor exports.
        env.addTransaction(QStringLiteral("100-0001"), 1, 1, 210, 100, QStringLiteral("150"), QDate(2025, 3, 1));
        QDir().mkpath(app);
        // The database is copied while the TestEnv is still in scope.
        ASSERT_TRUE(QFile::copy(env.databasePath(), app + QStringLiteral("/ledradb.gdb")));
    }
    const QString in = home.filePath(QStringLiteral("in.txt"));
    WriteBytes(in, "TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\r\n"
                   "I\tDOE, JANE\t9 OAK\tPHOENIX\tAZ\t85001\r\n"
                   "V\tPE\xd1" "A PRINTING\t1 ST\tMESA\tAZ\t85201\r\n");
    // With --replace none, DOE, JANE exists and is left as stored, and only the vendor is added: 2
    // processed, 1 added.
    const CliRun imported = runCli({QStringLiteral("import-names"), QStringLiteral("100-0001"), in,
                                    QStringLiteral("--replace"), QStringLiteral("none")},
                                   home.path());
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    // Standard output holds the summary lines, then the log path beside the input file.
    EXPECT_EQ(imported.out, QStringLiteral("Records processed: 2\nNames Added:1\nNames Updated:0\n"
                                           "Transactions Added:0\nErrors:0\nlog: ") +
                                QDir::toNativeSeparators(home.filePath(QStringLiteral("Import.log"))) +
                                QStringLiteral("\n"));

    // Without --replace the first name that exists stops the import, and says how to go on.
    const CliRun asked = runCli({QStringLiteral("import-names"), QStringLiteral("100-0001"), in}, home.path());
    EXPECT_EQ(asked.status, 1);
    EXPECT_TRUE(asked.err.contains(QStringLiteral("--replace all"))) << asked.err.toStdString();

    const QString names = home.filePath(QStringLiteral("names.txt"));
    const CliRun exported = runCli({QStringLiteral("export-names"), QStringLiteral("100-0001"), names}, home.path());
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    // The exported vendor line holds its name as shown and an empty field between ADDRESS1 and
    // CITY.
    EXPECT_TRUE(ReadBytes(names).contains("\r\nV\tPe\xf1" "a Printing\t1 ST\t\tMESA\tAZ\t85201\t"));
    EXPECT_TRUE(exported.err.contains(QStringLiteral("Data exported successfully.")));

    const QString filtered = home.filePath(QStringLiteral("filtered.txt"));
    // City pattern tuc% and a minimum of 100 leave one contributor, DOE, JANE, with the stored 1
    // ELM ST address, because the import did not replace it.
    const CliRun kept = runCli({QStringLiteral("export-contributors"), QStringLiteral("100-0001"), filtered,
                                QStringLiteral("--city"), QStringLiteral("tuc%"), QStringLiteral("--min=100")},
                               home.path());
    ASSERT_EQ(kept.status, 0) << kept.err.toStdString();
    const QList<QByteArray> lines = ReadBytes(filtered).split('\n');
    // Splitting on LF gives the heading, one record and an empty piece after the final line end;
    // the record keeps its trailing CR.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(1).startsWith("I\tDOE, JANE\t1 ELM ST\t\tTUCSON\t")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith("\tDOE\tJANE\t\t\t150.00\r"));

    const QString totals = home.filePath(QStringLiteral("totals.txt"));
    const CliRun withTotals = runCli({QStringLiteral("export-contributors"), QStringLiteral("100-0001"), totals,
                                      QStringLiteral("--with-totals"), QStringLiteral("--cycle"), QStringLiteral("2026")},
                                     home.path());
    ASSERT_EQ(withTotals.status, 0) << withTotals.err.toStdString();
    // With totals for cycle 2026, the line ends with the amount and the transaction's date.
    EXPECT_TRUE(ReadBytes(totals).contains("\t150.00\t03/01/2025\r\n"));

    struct Bad {
        QStringList args;
        int status;
    };
    // An unknown committee and a missing input file exit with status 1. An invalid --replace
    // value, sort column or --from date exits with status 2. Every failure writes something to
    // standard error.
    const Bad bad[] = {
        {{QStringLiteral("export-names"), QStringLiteral("999-9999"), names}, 1},
        {{QStringLiteral("import-names"), QStringLiteral("100-0001"), home.filePath(QStringLiteral("none.txt"))}, 1},
        {{QStringLiteral("import-names"), QStringLiteral("100-0001"), in, QStringLiteral("--replace"), QStringLiteral("some")}, 2},
        {{QStringLiteral("export-contributors"), QStringLiteral("100-0001"), filtered, QStringLiteral("--sort"), QStringLiteral("PHONE")}, 2},
        {{QStringLiteral("export-contributors"), QStringLiteral("100-0001"), filtered, QStringLiteral("--from"), QStringLiteral("13/45/2024")}, 2},
    };
    for (const Bad& b : bad) {
        const CliRun r = runCli(b.args, home.path());
        EXPECT_EQ(r.status, b.status) << b.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

// A database with one committee and one name, in the application folder of `home`.
class NamesImportCliTest : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp skips the test body as well.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
        app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
        TestEnv env;
        env.addCommittee(QStringLiteral("100-0001"), QStringLiteral("SMITH FOR MAYOR"));
        env.addName(QStringLiteral("100-0001"), 1, 1, QStringLiteral("DOE, JANE"));
        QDir().mkpath(app);
        database = app + QStringLiteral("/ledradb.gdb");
        // On a server run, the database lives in a shared folder, and the settings file in the
        // application folder names it through the server with the server's user and password.
        if (TestEnv::onServer()) {
            // The runs labelled server: ledra-cli reaches the database through the tests' server.
            FirebirdServer* server = FirebirdServer::instance();
            const QString shared = home.filePath(QStringLiteral("shared"));
            QDir().mkpath(shared);
            database = shared + QStringLiteral("/ledradb.gdb");
            IniFile ini(app + QStringLiteral("/") + Tdm::kSettingsFileName);
            ini.writeString(QStringLiteral("db"), QStringLiteral("path"), server->folderName(shared));
            ini.writeString(QStringLiteral("db"), QStringLiteral("username"), server->user());
            ini.writeString(QStringLiteral("db"), QStringLiteral("password"), server->password());
        }
        // The environment's connection is closed before its database file is copied into place.
        env.closeTdm();
        ASSERT_TRUE(QFile::copy(env.databasePath(), database));
    }
    // A file of `count` new individuals named PREFIX n.
    QString namesFile(const QString& fileName, const QByteArray& prefix, int count) {
        // Each name is an individual with the same address, so the only difference between records
        // is PREFIX n.
        QByteArray text = "TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\r\n";
        for (int i = 1; i <= count; ++i) text += "I\t" + prefix + " " + QByteArray::number(i) + "\t1 ST\tMESA\tAZ\t85201\r\n";
        const QString path = home.filePath(fileName);
        WriteBytes(path, text);
        return path;
    }
    QProcess* startImport(const QString& file) {
        // --replace none means no run stops on a question.
        return start({QStringLiteral("import-names"), QStringLiteral("100-0001"), file, QStringLiteral("--replace"),
                      QStringLiteral("none")});
    }
    QProcess* start(const QStringList& args) {
        // Each process is owned by the processes vector and is deleted when the fixture is
        // destroyed.
        auto* p = new QProcess;
        processes.emplace_back(p);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // XDG_DATA_HOME points the CLI at the application folder under home, and TEMP moves its
        // temporary files into home/tmp.
        e.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        e.insert(QStringLiteral("TEMP"), home.path() + QStringLiteral("/tmp"));
        p->setProcessEnvironment(e);
        p->start(qEnvironmentVariable("LEDRA_CLI"), args);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    // NameID and name of the committee's names, read from a copy of the database.
    int countNames(const QString& condition = QStringLiteral("1 = 1")) {
        TestEnv reader(TestEnv::Database::None);
        // Reads from a fresh copy, so the count runs against the database file as it is at that
        // moment.
        QFile::copy(database, reader.databasePath());
        return reader.value(QStringLiteral("SELECT COUNT(*) FROM NAMELIST WHERE FILERID = '100-0001' AND ") + condition)
            .toInt();
    }

    QTemporaryDir home;
    QString app;
    QString database;  // the file ledra-cli works on (directly or through the server)
    std::vector<std::unique_ptr<QProcess>> processes;
};

// INT during a long import stops it before its next name: the names written stay, the rest are
// not imported, and it says how many.
TEST_F(NamesImportCliTest, InterruptStopsTheImportAndSaysWhatWasWritten) {
    // 40000 names are meant to take far longer than the 2.5 seconds before the interrupt.
    constexpr int kCount = 40000;
    QProcess* p = startImport(namesFile(QStringLiteral("many.txt"), "MANY", kCount));
    // Some names are written meanwhile; the import of all of them takes far longer.
    QThread::msleep(2500);
    ::kill(pid_t(p->processId()), SIGINT);
    ASSERT_TRUE(p->waitForFinished(120000));
    const QString err = QString::fromUtf8(p->readAllStandardError());
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    // Exit code 130 with a normal exit shows that the CLI handled SIGINT itself and was not killed
    // by it.
    EXPECT_EQ(p->exitCode(), 130) << err.toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Interrupted: ([0-9,]+) names written, the rest not imported.")).match(err);
    ASSERT_TRUE(m.hasMatch()) << err.toStdString();
    // The count may carry thousands separators, which are removed before conversion.
    const int written = m.captured(1).remove(QLatin1Char(',')).toInt();
    EXPECT_LT(written, kCount);
    // The reported count must match the MANY names stored exactly, so no name is written after the
    // count is reported.
    EXPECT_EQ(countNames(QStringLiteral("NAME STARTING WITH 'MANY '")), written);
    // The extra name is the fixture's DOE, JANE.
    EXPECT_EQ(countNames(), written + 1);
}

// Two imports into one committee at the same time: each name gets a number of its own, none lost.
TEST_F(NamesImportCliTest, TwoImportsAtOnceWriteEveryName) {
    constexpr int kCount = 600;
    // Both processes start before either is awaited, so their imports overlap.
    QProcess* a = startImport(namesFile(QStringLiteral("a.txt"), "ALPHA", kCount));
    QProcess* b = startImport(namesFile(QStringLiteral("b.txt"), "BRAVO", kCount));
    for (QProcess* p : {a, b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        EXPECT_TRUE(QString::fromUtf8(p->readAllStandardOutput()).contains(QStringLiteral("Names Added:600")));
    }
    EXPECT_EQ(countNames(QStringLiteral("NAME STARTING WITH 'ALPHA '")), kCount);
    EXPECT_EQ(countNames(QStringLiteral("NAME STARTING WITH 'BRAVO '")), kCount);
    // 600 ALPHA, 600 BRAVO and the fixture's name: 1201 in all.
    EXPECT_EQ(countNames(), 2 * kCount + 1);
}

// Two restores at once: the second waits for the first (or says another restore is running); the
// database ends holding one backup whole, never a mixture or a failure in the middle.
TEST_F(NamesImportCliTest, TwoRestoresAtOnceDoNotClearEachOther) {
    constexpr int kNames = 4000;
    // Builds a backup text for one committee: a header, one ORGS row, kNames vendor rows numbered
    // 1 to kNames, and an empty TRANSACT section.
    const auto backup = [&](const QString& fileName, const QByteArray& filer) {
        QByteArray text = "!HDR\tPROD\tVER\tNAME\tDATE\r\nHDR\tLEDRA BOOKS 7\t1\tDATA BACKUP\t2024060110:20:30\r\n"
                          "!ORGS\tFILERID\tCOMMITTEETYPEID\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\tCHNAME\tTRNAME\t"
                          "MODIFIED_DATE\tMODIFIED_USER\r\n"
                          "ORGS\t" + filer + "\t1\tCOMMITTEE " + filer + "\t1 MAIN ST\tTUCSON\tAZ\t85701\tCHAIR\t"
                          "TREASURER\t03/01/2024\tUSER\r\n"
                          "!NAMELIST\tFILERID\tNAMEID\tNAMETS\tNAMETYPEID\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\t"
                          "MODIFIED_DATE\tMODIFIED_USER\r\n";
        for (int i = 1; i <= kNames; ++i)
            text += "NAMELIST\t" + filer + "\t" + QByteArray::number(i) + "\t01/02/2024\t4\tVENDOR " +
                    QByteArray::number(i) + "\t1 ST\tTUCSON\tAZ\t85701\t01/02/2024\tUSER\r\n";
        text += "!TRANSACT\tFILERID\tTRANSID\tTRANSTS\tMASTERTRANSID\tTRANSDATE\tAMOUNT\tNAMEID\tCREDITACCOUNTID\t"
                "DEBITACCOUNTID\tMODIFIED_DATE\tMODIFIED_USER\r\n";
        const QString path = home.filePath(fileName);
        WriteBytes(path, text);
        return path;
    };
    const QString a = backup(QStringLiteral("a.lbk"), "111-1111");
    const QString b = backup(QStringLiteral("b.lbk"), "222-2222");
    std::vector<QProcess*> runs;
    // Both restores start before either is awaited, each answering yes to its confirmation.
    for (const QString& file : {a, b}) runs.push_back(start({QStringLiteral("restore"), file, QStringLiteral("--yes")}));
    int restored = 0;
    for (QProcess* p : runs) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        // Exit code 0 counts as a restore; any other exit must carry the message about another
        // restore running.
        if (p->exitCode() == 0) ++restored;
        else EXPECT_TRUE(err.contains(QStringLiteral("Another restore is running on this database."))) << err.toStdString();
    }
    EXPECT_GE(restored, 1);
    TestEnv reader(TestEnv::Database::None);
    QFile::copy(database, reader.databasePath());
    // Whether one restore ran or both ran in turn, the database holds one committee with its
    // kNames names, and never names from both backups.
    EXPECT_EQ(reader.value(QStringLiteral("SELECT COUNT(*) FROM ORGS")).toInt(), 1);
    EXPECT_EQ(reader.value(QStringLiteral("SELECT COUNT(*) FROM NAMELIST")).toInt(), kNames);
    EXPECT_EQ(reader.value(QStringLiteral("SELECT COUNT(DISTINCT FILERID) FROM NAMELIST")).toInt(), 1);
}

}  // namespace
