/*
 * Checks the file and folder guards on the real file system, each case in a fresh QTemporaryDir.
 * SafeFile's write and append replace or extend only a plain file the user owns; they refuse
 * links, folders and other users' files and leave no temporary file behind. A Writer refuses at
 * commit a link that appears after it opened. preparePrivateFolder leaves a folder at mode 0700 or
 * refuses it. AppPaths::temporaryFolder skips a world-writable TEMP, and Tdm and Log apply the
 * same rules at start-up and when logging. Cases that need a file owned by someone else run only
 * as root.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/recording_prompter.h"
#include "platform/safe_file.h"
#include "store/log.h"
#include "store/tdm.h"
#include "support/test_env.h"

namespace {

// A user id that is not the one running the tests (chown needs the tests to run as root; as
// anyone else the cases of another user's files are skipped).
constexpr uid_t kOtherUser = 65534;

// Only an effective user id of 0 may chown a file to another user.
bool canGiveAway() { return ::geteuid() == 0; }

// A file that cannot be opened reads as an empty array, so a check against the expected bytes also
// fails for a missing file.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns only from this helper; the calling test goes on after marking the failure.
void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// lstat reports a link's own mode rather than its target's. The result keeps only the permission
// bits, and -1 means nothing is at the path.
int modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Files other than `keep` in the folder: a writer must leave no temporary file behind.
QStringList leftovers(const QString& folder, const QStringList& keep) {
    // Hidden covers dot-named temporary files, and System covers links, including dangling ones,
    // which a plain Files listing leaves out.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& k : keep) names.removeAll(k);
    return names;
}

// What another user could have put where a file is about to be written.
enum class Planted { Nothing, OwnFile, LinkToVictim, DanglingLink, ForeignFile, Folder };

}  // namespace

TEST(SafeFile, WritesReplaceOnlyPlainFilesOfTheUserAndNeverFollowALink) {
    struct Case {
        const char* name;
        Planted planted;
        bool written;
    } cases[] = {
        {"new file", Planted::Nothing, true},
        {"own file replaced", Planted::OwnFile, true},
        {"link to another file", Planted::LinkToVictim, false},
        {"link to no file", Planted::DanglingLink, false},
        {"another user's file", Planted::ForeignFile, false},
        {"a folder", Planted::Folder, false},
    };
    for (const Case& c : cases) {
        if (c.planted == Planted::ForeignFile && !canGiveAway()) continue;
        // Every case is run for both the replacing write and the append.
        for (const bool append : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (append ? " (append)" : " (write)"));
            QTemporaryDir dir;
            const QString target = dir.filePath(QStringLiteral("ledraupdate.ini"));
            const QString victim = dir.filePath(QStringLiteral("ledradb.gdb"));
            put(victim, "database pages");
            switch (c.planted) {
                case Planted::Nothing: break;
                case Planted::OwnFile: put(target, "old "); break;
                // The victim's bytes are checked afterwards to show nothing was written through
                // the link.
                case Planted::LinkToVictim: ASSERT_TRUE(QFile::link(victim, target)); break;
                case Planted::DanglingLink: ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), target)); break;
                case Planted::ForeignFile:
                    put(target, "theirs");
                    // Hands the file to the other user, so it is a plain file the test user does
                    // not own.
                    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), kOtherUser, kOtherUser), 0);
                    break;
                case Planted::Folder: ASSERT_TRUE(QDir().mkdir(target)); break;
            }
            QString error;
            const bool ok = append ? SafeFile::append(target, "new", &error) : SafeFile::write(target, "new", &error);
            EXPECT_EQ(ok, c.written) << error.toStdString();
            EXPECT_EQ(bytesOf(victim), QByteArray("database pages"));
            // Writing through the dangling link would have created its target, "nowhere".
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
            if (c.written) {
                // Appending to the user's own file keeps the old bytes: "old " followed by "new"
                // gives "old new". Every other written case holds only "new".
                EXPECT_EQ(bytesOf(target), append && c.planted == Planted::OwnFile ? QByteArray("old new") : QByteArray("new"));
                if (c.planted == Planted::Nothing) {
                    // A file made from nothing is created readable and writable by its owner
                    // alone.
                    EXPECT_EQ(modeOf(target), 0600);
                }
            } else {
                // The refusal names the file.
                EXPECT_TRUE(error.contains(target)) << error.toStdString();
                // A refusal leaves the planted link in place rather than removing it; the other
                // refused cases are the foreign file and the folder.
                EXPECT_TRUE(QFileInfo(target).isSymLink() || c.planted == Planted::ForeignFile ||
                            c.planted == Planted::Folder);
            }
            // Whatever the outcome, only the target and the victim remain in the folder.
            EXPECT_EQ(leftovers(dir.path(), {"ledraupdate.ini", "ledradb.gdb"}), QStringList());
        }
    }
}

TEST(SafeFile, ALinkPlantedWhileWritingIsRefusedAtTheRename) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("FILERID.PDF"));
    const QString victim = dir.filePath(QStringLiteral("letter.odt"));
    put(victim, "the treasurer's letter");
    SafeFile::Writer writer(target);
    QString error;
    // After open, the written bytes go somewhere other than the target, since a link can still be
    // planted at the target name afterwards.
    ASSERT_TRUE(writer.open(&error));
    writer.device().write("report");
    ASSERT_TRUE(QFile::link(victim, target));
    // The commit finds a link at the target and refuses instead of replacing it. The victim keeps
    // its text and the work file is gone.
    EXPECT_FALSE(writer.commit(&error));
    EXPECT_TRUE(error.contains(target));
    EXPECT_EQ(bytesOf(victim), QByteArray("the treasurer's letter"));
    EXPECT_EQ(leftovers(dir.path(), {"FILERID.PDF", "letter.odt"}), QStringList());
}

TEST(SafeFile, TheWorkFolderIsMadePrivateAndAForeignOneIsRefused) {
    struct Case {
        const char* name;
        int mode;  // -1: missing
        bool otherOwner;
        bool link;
        bool accepted;
    } cases[] = {
        {"missing", -1, false, false, true},
        {"own, readable by all", 0755, false, false, true},
        {"own, writable by all", 0777, false, false, false},
        {"own, writable by the group", 0770, false, false, false},
        {"another user's", 0700, true, false, false},
        {"a link to an own folder", 0700, false, true, false},
    };
    for (const Case& c : cases) {
        // The case with another owner needs chown, so it runs only as root.
        if (c.otherOwner && !canGiveAway()) continue;
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("ledra"));
        if (c.link) {
            ASSERT_TRUE(QDir().mkdir(dir.filePath("elsewhere")));
            ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), folder));
        } else if (c.mode >= 0) {
            ASSERT_TRUE(QDir().mkdir(folder));
            // The mode is set with chmod after mkdir because mkdir's mode is reduced by the umask.
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode_t(c.mode)), 0);
            if (c.otherOwner) {
                ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser), 0);
            }
        }
        QString error;
        // The folder is passed with a trailing slash; the checks below use the name without it.
        EXPECT_EQ(SafeFile::preparePrivateFolder(folder + QLatin1Char('/'), &error), c.accepted) << error.toStdString();
        if (c.accepted) {
            // An accepted folder ends at 0700, whether it was missing, or open to all for reading
            // (0755).
            EXPECT_EQ(modeOf(folder), 0700);
            EXPECT_TRUE(SafeFile::isOwnFolder(folder));
        } else {
            EXPECT_TRUE(error.contains(folder)) << error.toStdString();
            EXPECT_FALSE(SafeFile::isOwnFolder(folder));
        }
    }
}

// The work folder is TEMP plus "ledra/" when TEMP is private. When TEMP is world-writable with the
// sticky bit (01777), it is the same under XDG_RUNTIME_DIR, and without that variable "temp/"
// inside the application folder.
TEST(SafeFile, TheWorkFolderIsNeverTakenFromASharedTemporaryFolder) {
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("own"));
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    for (const QString& f : {own, shared, runtime}) ASSERT_TRUE(QDir().mkdir(f));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    const QByteArray oldTemp = qgetenv("TEMP");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Redirects the application folder into the temporary dir, so the last fallback can be checked
    // as a known path.
    AppPaths::setApplicationFolderOverride(dir.filePath(QStringLiteral("app")));
    qputenv("TEMP", QFile::encodeName(own));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    EXPECT_EQ(AppPaths::temporaryFolder(), own + QStringLiteral("/ledra/"));
    qputenv("TEMP", QFile::encodeName(shared));
    EXPECT_EQ(AppPaths::temporaryFolder(), runtime + QStringLiteral("/ledra/"));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(AppPaths::temporaryFolder(), dir.filePath(QStringLiteral("app/temp/")));
    // A null value means the variable was unset before, so it is unset again rather than set to an
    // empty string.
    oldTemp.isNull() ? qunsetenv("TEMP") : qputenv("TEMP", oldTemp);
    oldRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", oldRuntime);
    AppPaths::setApplicationFolderOverride({});
}

TEST(SafeFile, TheProgramDoesNotStartOnAWorkFolderAnotherUserCouldFill) {
    TestEnv env;
    const QString temp = AppPaths::temporaryFolder();
    ASSERT_TRUE(QDir().mkpath(temp));
    // Opens TestEnv's work folder to every user before the data module starts.
    ASSERT_EQ(::chmod(QFile::encodeName(temp).constData(), 0777), 0);
    RecordingPrompter prompter;
    Tdm dm(prompter);
    EXPECT_FALSE(dm.open());
    ASSERT_EQ(prompter.messages().size(), 1);
    // The single message names the folder in native separators, without the trailing slash.
    EXPECT_TRUE(prompter.texts().first().contains(QDir::toNativeSeparators(temp.chopped(1))))
        << prompter.texts().first().toStdString();
}

TEST(Log, ALinkPlantedUnderTodaysNameIsNotWrittenThrough) {
    TestEnv env(TestEnv::Database::None);
    // A fixed clock makes the name of today's log file known in advance, so a link can be planted
    // under it.
    Clock::setFixed(QDateTime(QDate(2026, 12, 11), QTime(14, 5, 9)));
    const QString folder = env.path(QStringLiteral("log"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString victim = env.path(QStringLiteral("victim.txt"));
    put(victim, "keep");
    ASSERT_TRUE(QFile::link(victim, folder + QStringLiteral("/ledra20261211.LOG")));
    Log log;
    log.setFolder(folder);
    log.write(QStringLiteral("entry"));
    log.waitForPurge();
    EXPECT_EQ(bytesOf(victim), QByteArray("keep"));
    // The log folder, made by the test with the default mode, is narrowed to 0700.
    EXPECT_EQ(modeOf(folder), 0700);
    Clock::setFixed({});
}
