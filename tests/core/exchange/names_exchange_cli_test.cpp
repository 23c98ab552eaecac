#include <QDir>

#include "core/exchange/text_file.h"
#include "exchange_fixture.h"
#include "support/cli_runner.h"

namespace {

TEST(NamesExchangeCliTest, ImportAndExportsRunFromTheCommandLine) {
    if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
    QTemporaryDir home;
    const QString app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
    {
        TestEnv env;
        env.addCommittee(QStringLiteral("100-0001"), QStringLiteral("SMITH FOR MAYOR"));
        env.addName(QStringLiteral("100-0001"), 1, 1, QStringLiteral("DOE, JANE"));
        env.addTransaction(QStringLiteral("100-0001"), 1, 1, 210, 100, QStringLiteral("150"), QDate(2025, 3, 1));
        QDir().mkpath(app);
        ASSERT_TRUE(QFile::copy(env.databasePath(), app + QStringLiteral("/ledradb.gdb")));
    }
    const QString in = home.filePath(QStringLiteral("in.txt"));
    WriteBytes(in, "TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\r\n"
                   "I\tDOE, JANE\t9 OAK\tPHOENIX\tAZ\t85001\r\n"
                   "V\tPE\xd1" "A PRINTING\t1 ST\tMESA\tAZ\t85201\r\n");
    const CliRun imported = runCli({QStringLiteral("import-names"), QStringLiteral("100-0001"), in,
                                    QStringLiteral("--replace"), QStringLiteral("none")},
                                   home.path());
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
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
    EXPECT_TRUE(ReadBytes(names).contains("\r\nV\tPe\xf1" "a Printing\t1 ST\t\tMESA\tAZ\t85201\t"));
    EXPECT_TRUE(exported.err.contains(QStringLiteral("Data exported successfully.")));

    const QString filtered = home.filePath(QStringLiteral("filtered.txt"));
    const CliRun kept = runCli({QStringLiteral("export-contributors"), QStringLiteral("100-0001"), filtered,
                                QStringLiteral("--city"), QStringLiteral("tuc%"), QStringLiteral("--min=100")},
                               home.path());
    ASSERT_EQ(kept.status, 0) << kept.err.toStdString();
    const QList<QByteArray> lines = ReadBytes(filtered).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(1).startsWith("I\tDOE, JANE\t1 ELM ST\t\tTUCSON\t")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith("\tDOE\tJANE\t\t\t150.00\r"));

    const QString totals = home.filePath(QStringLiteral("totals.txt"));
    const CliRun withTotals = runCli({QStringLiteral("export-contributors"), QStringLiteral("100-0001"), totals,
                                      QStringLiteral("--with-totals"), QStringLiteral("--cycle"), QStringLiteral("2026")},
                                     home.path());
    ASSERT_EQ(withTotals.status, 0) << withTotals.err.toStdString();
    EXPECT_TRUE(ReadBytes(totals).contains("\t150.00\t03/01/2025\r\n"));

    struct Bad {
        QStringList args;
        int status;
    };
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

}  // namespace
