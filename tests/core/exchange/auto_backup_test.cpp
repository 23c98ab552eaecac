/*
 * Exercises the automatic backup: Run writes a time-stamped .lbk file into the backups folder
 * under the application folder, or into the folder the settings name, with -periods.txt and
 * -limits.txt files beside it. It then reads the file back with CheckFile before counting it as
 * done. When damage between writing and reading back makes the check fail, the run reports
 * failure, deletes nothing, and leaves a message that TakePendingFailure hands out once. Prune
 * keeps backups by a rule of recent days, calendar weeks and months. The last test drives the same
 * features through the command-line program.
 */
#include "core/exchange/auto_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <functional>

#include "core/exchange/backup.h"
#include "exchange_fixture.h"
#include "store/ini_file.h"
#include "store/tdm.h"
#include "support/cli_runner.h"

namespace {

// Creates an empty file. Prune works from file names alone, so empty files are enough to stand in
// for backups.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Lists the times encoded in the backup names, oldest first. The pattern matches only names ending
// in .lbk, so the -periods.txt and -limits.txt files beside each backup are not counted.
QList<QDateTime> backupTimes(const QString& folder) {
    QList<QDateTime> out;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("ledra-*.lbk")}, QDir::Files))
        out << AutoBackup::TimeOfName(name);
    std::sort(out.begin(), out.end());
    return out;
}

class AutoBackupTest : public ExchangeTest {
  protected:
    // One name and one transaction with amount 150, so a good check counts one of each; the "150"
    // is also the text the damage case alters.
    void SetUp() override {
        ExchangeTest::SetUp();
        addName(1, 1, QStringLiteral("ADAMS, LINDA"));
        env.addTransaction(kFiler, 1, 1, 210, 100, QStringLiteral("150"), QDate(2025, 7, 2));
    }
    QString folder() { return AutoBackup::Folder(*dm); }
};

TEST_F(AutoBackupTest, ABackupIsWrittenWithTheCalendarBesideItAndReadBackBeforeItCounts) {
    const AutoBackup::Outcome o = AutoBackup::Run(*dm);
    ASSERT_TRUE(o.ok) << o.problem.toStdString();
    // The name stamps the fixed clock as digits of date and time joined by a dash, under a backups
    // subfolder of the application folder.
    EXPECT_EQ(o.path, dm->applicationFolder() + QStringLiteral("backups/ledra-20250805-140509.lbk"));
    EXPECT_TRUE(QFile::exists(dm->applicationFolder() + QStringLiteral("backups/ledra-20250805-140509-periods.txt")));
    EXPECT_TRUE(QFile::exists(dm->applicationFolder() + QStringLiteral("backups/ledra-20250805-140509-limits.txt")));
    const AutoBackup::Check c = AutoBackup::CheckFile(o.path);
    EXPECT_TRUE(c.ok) << c.problem.toStdString();
    EXPECT_EQ(c.orgs, 2);
    EXPECT_EQ(c.names, 1);
    EXPECT_EQ(c.transactions, 1);
    EXPECT_TRUE(AutoBackup::TakePendingFailure(*dm).isEmpty());
    // Neither the group nor others may read the backups folder.
    EXPECT_EQ(QFileInfo(folder()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    // It restores as a complete backup.
    EXPECT_TRUE(HasEndMark(o.path));
    // The automatic backup has an end mark and restores like any hand-made backup.
    EXPECT_TRUE(RestoreBackupFile(*dm, o.path)) << env.prompter().texts().join(QLatin1Char('|')).toStdString();

    // Elsewhere when the settings say so; off when they say so.
    dm->settings().writeString(QStringLiteral("General"), QStringLiteral("AutoBackupFolder"), file(QStringLiteral("sync")));
    // Moving the clock 60 seconds turns the stamp 140509 into 140609, so this run gets a name of
    // its own.
    Clock::setFixed(kNow.addSecs(60));
    const AutoBackup::Outcome elsewhere = AutoBackup::Run(*dm);
    ASSERT_TRUE(elsewhere.ok);
    EXPECT_EQ(elsewhere.path, file(QStringLiteral("sync/ledra-20250805-140609.lbk")));
    // Setting AutoBackup to "0" turns the feature off, so RunAtEnd two minutes later adds nothing
    // and the sync folder still holds one file.
    dm->settings().writeString(QStringLiteral("General"), QStringLiteral("AutoBackup"), QStringLiteral("0"));
    EXPECT_FALSE(AutoBackup::Enabled(*dm));
    Clock::setFixed(kNow.addSecs(120));
    AutoBackup::RunAtEnd(*dm);
    EXPECT_EQ(backupTimes(file(QStringLiteral("sync"))).size(), 1);
}

// Damage between writing and reading back, table of ways: the backup does not count, nothing
// older is deleted, and the failure waits for the next start.
TEST_F(AutoBackupTest, ADamagedNewBackupNeverCostsAnOlderGoodOne) {
    // A year of older backups the keeping rule would thin out, each a real one.
    ASSERT_TRUE(QDir().mkpath(folder()));
    QStringList older;
    // Days 10 and 9 before fall in one calendar week: only the newer one outlives the last 7 days.
    for (int days : {400, 200, 100, 40, 20, 10, 9, 8}) {
        Clock::setFixed(kNow.addDays(-days));
        const AutoBackup::Outcome o = AutoBackup::Run(*dm);
        ASSERT_TRUE(o.ok) << o.problem.toStdString();
    }
    Clock::setFixed(kNow);
    const QList<QDateTime> before = backupTimes(folder());
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
    } cases[] = {
        {"cut at a line end", [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             const QByteArray b = f.readAll();
             // The search starts three bytes before the end, which passes over the final CR LF.
             // Keeping up to and including the CR LF before it removes the whole last line and
             // leaves the file ending cleanly.
             f.resize(b.lastIndexOf("\r\n", b.size() - 3) + 2);
         }},
        {"cut inside a row", [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // Dropping 5 bytes leaves the file ending partway through its last row.
             f.resize(f.size() - 5);
         }},
        {"a value changed", [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             QByteArray b = f.readAll();
             // The 150 amount from SetUp becomes "1x0", which no longer reads as a number.
             b.replace("\t150\t", "\t1x0\t");
             f.seek(0);
             f.write(b);
         }},
        {"gone", [](const QString& p) { QFile::remove(p); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs one second later, so its file name differs from the others and from the
        // older backups.
        Clock::setFixed(kNow.addSecs(++n));
        // The callback damages the new file after it is written and before it is read back.
        const AutoBackup::Outcome o = AutoBackup::Run(*dm, c.damage);
        EXPECT_FALSE(o.ok);
        // A failed run removes nothing, and the listing of backups is exactly what it was before.
        EXPECT_TRUE(o.removed.isEmpty());
        EXPECT_EQ(backupTimes(folder()), before);
        // The failure waits as a message for the next start, and a second call returns empty.
        const QString pending = AutoBackup::TakePendingFailure(*dm);
        EXPECT_TRUE(pending.startsWith(QStringLiteral("The automatic backup at the end of the last run failed")))
            << pending.toStdString();
        EXPECT_TRUE(AutoBackup::TakePendingFailure(*dm).isEmpty());  // shown once
    }
    // The next good one thins them out.
    Clock::setFixed(kNow.addSecs(60));
    const AutoBackup::Outcome good = AutoBackup::Run(*dm);
    ASSERT_TRUE(good.ok);
    // Only the backup from 10 days ago goes, because it shares a calendar week with the one from 9
    // days ago.
    EXPECT_EQ(good.removed, QStringList{folder() + AutoBackup::FileName(kNow.addDays(-10))});
    // No .failed or .partial files are left behind from the damaged runs.
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.failed"), QStringLiteral("*.partial")}).isEmpty());
}

// A year of daily backups at the clock of the test: every one of the last 7 days, one in each of
// the last 5 calendar weeks and of the last 12 months stays, nothing older, and never more than the rule allows.
TEST(AutoBackupRuleTest, AYearOfDailyBackupsIsKeptByTheRule) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QDateTime start(QDate(2025, 1, 1), QTime(17, 30));
    QDateTime now;
    // 400 days cross a year boundary, so the month rule is tested across December into January.
    for (int day = 0; day < 400; ++day) {
        now = start.addDays(day);
        touch(folder + AutoBackup::FileName(now));
        AutoBackup::Prune(folder, now);
        const QList<QDateTime> kept = backupTimes(folder);
        // The limit is 7 days plus 5 weeks plus 12 months, 24 files, and the newest file is always
        // kept.
        ASSERT_LE(kept.size(), 7 + 5 + 12) << day;
        ASSERT_EQ(kept.last(), now);
    }
    const QList<QDateTime> kept = backupTimes(folder);
    for (int d = 0; d < 7; ++d) EXPECT_TRUE(kept.contains(now.addDays(-d))) << d;
    for (int week = 0; week < 5; ++week) {
        bool found = false;
        // Weeks are counted as the difference of Julian day numbers divided by 7, the same
        // bucketing the comment above describes.
        for (const QDateTime& t : kept) found = found || now.date().toJulianDay() / 7 - t.date().toJulianDay() / 7 == week;
        EXPECT_TRUE(found) << "week " << week;
    }
    // Counting months as year times 12 plus month makes December to January a step of one.
    const int nowMonth = now.date().year() * 12 + now.date().month();
    QSet<int> months;
    for (const QDateTime& t : kept) {
        const int month = nowMonth - (t.date().year() * 12 + t.date().month());
        EXPECT_LT(month, 12) << t.toString().toStdString();
        months.insert(month);
    }
    EXPECT_EQ(months.size(), 12);
}

TEST(AutoBackupCliTest, BackupAutoListAndVerify) {
    // Runs only when the LEDRA_CLI variable is set.
    if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
    QTemporaryDir home;
    {
        TestEnv env;
        env.addCommittee(QStringLiteral("100-0001"), QStringLiteral("SMITH FOR MAYOR"));
        // Places a copy of the fixture's database under the temporary home folder passed to
        // runCli.
        QDir().mkpath(home.filePath(QStringLiteral("Quorvane/Ledra7")));
        ASSERT_TRUE(QFile::copy(env.databasePath(), home.filePath(QStringLiteral("Quorvane/Ledra7/ledradb.gdb"))));
    }
    const CliRun made = runCli({QStringLiteral("backup"), QStringLiteral("--auto")}, home.path());
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    ASSERT_TRUE(made.out.startsWith(QStringLiteral("backup: ")));
    // The path follows the 8-character "backup: " prefix on the first output line.
    const QString path = made.out.section(QLatin1Char('\n'), 0, 0).mid(8);
    const CliRun list = runCli({QStringLiteral("backups"), QStringLiteral("list")}, home.path());
    EXPECT_EQ(list.status, 0) << list.err.toStdString();
    // The listing shows the counts 1, 0 and 0 and the word ok before the file name.
    EXPECT_TRUE(list.out.contains(QStringLiteral("\t1\t0\t0\tok\t") + QFileInfo(path).fileName())) << list.out.toStdString();
    const CliRun verify = runCli({QStringLiteral("backups"), QStringLiteral("verify"), path}, home.path());
    EXPECT_EQ(verify.status, 0);
    EXPECT_TRUE(verify.out.contains(QStringLiteral("check: ok")));
    // A cut copy is refused by the check.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Cutting 3 bytes makes verify report FAILED and exit with status 1.
    f.resize(f.size() - 3);
    f.close();
    const CliRun bad = runCli({QStringLiteral("backups"), QStringLiteral("verify"), path}, home.path());
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.contains(QStringLiteral("check: FAILED"))) << bad.out.toStdString();
}

}  // namespace
