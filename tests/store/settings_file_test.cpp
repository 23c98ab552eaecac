/*
 * Checks IniFile and the program's settings file against real files in temporary folders,
 * comparing the bytes on disk rather than only the parsed values. Each test writes a starting file
 * with writeBytes, then drives IniFile directly or the data module through TestEnv, and reads the
 * raw bytes back with readBytes. The tests cover keeping every untouched byte around edits in two
 * encodings, owner-only permissions on a new file, not saving over an unreadable file or a folder,
 * and keeping the previous file whole when a save fails part-way.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/ini_file.h"
#include "store/log.h"
#include "store/opt_data.h"
#include "support/test_env.h"

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty file
// compare the same.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper only returns from this helper, so after a failed open the calling
// test goes on with the file unwritten.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(IniFile, ChangesLeaveTheRestOfTheFileByteForByte) {
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
    };
    // Every case: an existing key changed, a new key and a new section written, a key deleted.
    const Case cases[] = {
        {"Windows-1252 with comments, stray lines, a last line without its end",
         "; written by hand\r\nstray=before any section\r\n\r\n[General]\r\n; where the backup goes\r\n"
         "BackupFile=C:\\Caf\xE9\\ledradata.lbk\r\nColour=blue\nOld=1\r\n\r\n; the window\r\n"
         "[Window]\r\nLeft=10",
         "; written by hand\r\nstray=before any section\r\n\r\n[General]\r\n; where the backup goes\r\n"
         "BackupFile=D:\\Caf\xE9\\\x80.lbk\r\nColour=blue\nNew=x\r\n\r\n; the window\r\n"
         "[Window]\r\nLeft=10\r\n\r\n[Extra]\r\nk=v\r\n"},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF[General]\r\nBackupFile=C:\\Caf\xC3\xA9\\ledradata.lbk\r\nOld=1\r\n",
         "\xEF\xBB\xBF[General]\r\nBackupFile=D:\\Caf\xC3\xA9\\\xE2\x82\xAC.lbk\r\nNew=x\r\n\r\n[Extra]\r\nk=v\r\n"},
    };
    // Each case gets its own temporary folder, so a file left by one case never affects the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.ini"));
        writeBytes(path, c.before);
        IniFile ini(path);
        // The lookup uses lower-case names while the file has General and BackupFile, so this also
        // checks case-insensitive lookup. Both cases expect the same decoded text, so each file's
        // encoding must be recognised.
        EXPECT_EQ(ini.readString(QStringLiteral("general"), QStringLiteral("backupfile"), QString()),
                  QStringLiteral("C:\\Caf\u00e9\\ledradata.lbk"));
        // The stray line comes before any section header, so it must not be counted as a key of
        // General.
        EXPECT_FALSE(ini.valueExists(QStringLiteral("General"), QStringLiteral("stray")));
        // The expected bytes for this value differ between the two cases, so the value is encoded
        // in each file's own encoding rather than in one fixed encoding.
        ini.writeString(QStringLiteral("General"), QStringLiteral("BackupFile"), QStringLiteral("D:\\Caf\u00e9\\\u20ac.lbk"));
        // New is placed after the section's last key and before the blank line and comment that
        // precede Window. Colour's bare line feed ending stays as it was.
        ini.writeString(QStringLiteral("General"), QStringLiteral("New"), QStringLiteral("x"));
        // The file's last line has no line end, so the save adds one, then a blank line, and then
        // the new section.
        ini.writeString(QStringLiteral("Extra"), QStringLiteral("k"), QStringLiteral("v"));
        // The names are cased differently from the file, and Old=1 still disappears: deletion
        // matches names regardless of case.
        ini.deleteKey(QStringLiteral("GENERAL"), QStringLiteral("old"));
        // No explicit save is called, so each write reaches the disk as it is made.
        EXPECT_EQ(readBytes(path), c.after);
        // A fresh IniFile reads the new value back, which shows the written encoding round-trips.
        IniFile again(path);
        EXPECT_EQ(again.readString(QStringLiteral("General"), QStringLiteral("BackupFile"), QString()),
                  QStringLiteral("D:\\Caf\u00e9\\\u20ac.lbk"));
    }
}

TEST(IniFile, ANewFileIsForItsOwnerOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    IniFile(path).writeString(QStringLiteral("db"), QStringLiteral("password"), QStringLiteral("secret"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Only the owner's read and write bits may be set, since such a file can hold a password.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A new file is written with CRLF line ends and has no blank line before its first section.
    EXPECT_EQ(readBytes(path), QByteArray("[db]\r\npassword=secret\r\n"));
}

// The start and the close of the program rewrite the settings file; what they do not own stays.
TEST(SettingsFile, StartAndCloseKeepBytesCommentsAndUnknownKeys) {
    TestEnv env;
    const QString path = env.appFolder() + Tdm::kSettingsFileName;
    // The lines before any section plus the General section. The backup path uses a single
    // non-ASCII byte, so it is not UTF-8.
    const QByteArray general =
        "; Ledra settings\r\nowner=treasurer\r\n\r\n[General]\r\n; the last backup\r\n"
        "BackupFile=C:\\Users\\Zo\xEB\\ledradata.lbk\r\nColour=blue\r\n";
    // A section the program does not write, with a comment of its own, which must come through
    // untouched.
    const QByteArray custom = "\r\n[Custom]\r\n; keep me\r\nAnything=goes\r\n";
    writeBytes(path, general + custom);

    Tdm& dm = env.openTdm();
    dm.readPreferences();
    // The legacy-encoded byte is read as the expected character in the decoded path.
    EXPECT_EQ(dm.opt().BackupFile, QStringLiteral("C:\\Users\\Zo\u00EB\\ledradata.lbk"));
    dm.writePreferences();
    env.closeTdm();

    // The close adds the keys it is missing to the end of General, starting with LastOrg, after
    // the lines already there.
    const QByteArray after = readBytes(path);
    // The keys of the close come after the ones already there; the rest is as it was.
    EXPECT_TRUE(after.startsWith(general + "LastOrg=")) << after.constData();
    EXPECT_TRUE(after.contains("\r\nShowSplash=1\r\n"));
    // Custom is kept as it was, and the UPDATER section is appended after it rather than inserted.
    EXPECT_TRUE(after.contains(custom + "\r\n[UPDATER]\r\nLastVersion=")) << after.constData();
}

// Saving over a file that could not be read would replace the treasurer's settings with the little
// written since. Here the file may be written but not read (as root, the test works as another
// user, since root reads anything).
TEST(IniFile, AFileThatCannotBeReadIsNeverSavedOver) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    const QByteArray before = "[General]\r\nShowSplash=0\r\n";
    writeBytes(path, before);
    // When running as root, the file and the folder are handed to this user id, so that a process
    // running as it can write the file and the folder but cannot read the file.
    const uid_t other = 65534;
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), other, other), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), other, other), 0);
    }
    // Write-only for the owner: a save could succeed, but a read cannot.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);

    // Returns true only when IniFile reports the file unreadable and readBool falls back to the
    // default. It then tries a write, which must leave the file alone.
    const auto attempt = [&]() {
        IniFile ini(path);
        const bool defaults = !ini.readable() && ini.readBool(QStringLiteral("General"), QStringLiteral("ShowSplash"), true);
        ini.writeString(QStringLiteral("General"), QStringLiteral("LastOrg"), QStringLiteral("123-4567"));
        return defaults;
    };
    if (::geteuid() == 0) {
        // Root reads anything, so a child process drops to the other user and reports the lambda's
        // result through its exit code: 0 for defaults seen, 1 for not seen, 2 when the user could
        // not be changed.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // setgid comes before setuid, because after setuid the process no longer has the right
            // to change its group.
            if (::setgid(other) != 0 || ::setuid(other) != 0) ::_exit(2);
            ::_exit(attempt() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the unreadable file was not read as defaults";
    } else {
        EXPECT_TRUE(attempt());
    }
    // Read permission is restored so readBytes can check the bytes.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(readBytes(path), before);
    // The folder holds only the original file, so the refused save left no temporary or copied
    // file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.ini")});
}

TEST(SettingsFile, AFolderInItsPlaceIsLoggedAndLeftAndTheProgramStartsWithDefaults) {
    TestEnv env;
    const QString path = env.appFolder() + Tdm::kSettingsFileName;
    // A folder stands where the settings file should be, with a file of its own inside.
    ASSERT_TRUE(QDir().mkpath(path));
    writeBytes(path + QStringLiteral("/inside.txt"), "mine");

    Tdm& dm = env.openTdm();
    dm.readPreferences();
    // The folder cannot be read as settings, so the default of true is used.
    EXPECT_TRUE(dm.opt().ShowSplash);
    dm.opt().ShowSplash = false;
    // Writing a changed value must neither replace the folder nor write into it.
    dm.writePreferences();
    // The log is read before the data module is closed.
    const QByteArray log = readBytes(dm.log().currentFileName());
    env.closeTdm();

    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(QDir(path).entryList(QDir::Files), QStringList{QStringLiteral("inside.txt")});
    EXPECT_EQ(readBytes(path + QStringLiteral("/inside.txt")), QByteArray("mine"));
    EXPECT_TRUE(log.contains("The settings file " + QFile::encodeName(path) + " could not be read")) << log.constData();
    // No file matching *.ini* was created next to the folder.
    EXPECT_EQ(QDir(env.appFolder()).entryList({QStringLiteral("*.ini*")}, QDir::Files), QStringList());
}

// A write that fails half-way (here: the file size limit) leaves the previous file whole.
TEST(IniFile, AFailedSaveLeavesThePreviousFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    const QByteArray before = "[General]\r\nBackupFile=C:\\ledradata.lbk\r\n";
    writeBytes(path, before);
    Log log;
    log.setFolder(dir.filePath(QStringLiteral("log")));
    IniFile ini(path, &log);

    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that writing past the limit fails with an error instead of ending the
    // test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The soft limit is lowered to 4096 bytes, while the hard limit keeps its old value, so the
    // limit can be raised again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 20000 characters exceed the 4096-byte limit, so the save fails part-way.
    const QString big(20000, QLatin1Char('x'));
    ini.writeString(QStringLiteral("General"), QStringLiteral("Notes"), big);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the handler are both restored before the checks, so later writes and test
    // output are not cut short.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.ini")});
    // The failure goes to the Log given to IniFile.
    EXPECT_TRUE(readBytes(log.currentFileName()).contains("could not be saved"));
    // The change is still held and goes out with the next save that works.
    ini.writeString(QStringLiteral("General"), QStringLiteral("BackupCount"), QStringLiteral("1"));
    // big is all ASCII, so toLatin1 gives the same bytes that were written.
    EXPECT_EQ(readBytes(path), before + "Notes=" + big.toLatin1() + "\r\nBackupCount=1\r\n");
}
