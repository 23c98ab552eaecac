/*
 * Writes files and prepares folders while refusing links, paths owned by another user, non-regular
 * files and shared folders, judged against the effective user. A whole-file write goes through
 * Writer. Writer creates a fresh temporary file beside the target, the caller writes to device(),
 * and commit flushes, syncs and renames the temporary over the target. If the Writer is destroyed
 * before commit, its temporary is removed. append opens the target with O_NOFOLLOW and checks the
 * opened file again with fstat.
 */
#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace SafeFile {

namespace {

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A lone "/" is kept as it is, and "a/b//" becomes "a/b".
QString withoutTrailingSlash(const QString& folder) {
    QString f = QDir::fromNativeSeparators(folder);
    while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
    return f;
}

// Why an existing folder may not serve as the user's private one, or empty.
QString folderRefusal(const QString& folder, const struct stat& st) {
    // The stat given is expected to come from lstat, so a link is seen as a link and not as its
    // target. The checks run in order: link, not a folder, other owner, writable by group or
    // others.
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("The folder %1 is a link to another place; Ledra does not use it.").arg(shown(folder));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder; Ledra does not use it.").arg(shown(folder));
    if (st.st_uid != ::geteuid())
        return QStringLiteral("The folder %1 belongs to another user; Ledra does not use it.").arg(shown(folder));
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("Other users can write to the folder %1, so its files may not be yours; Ledra does "
                              "not use it.")
            .arg(shown(folder));
    return {};
}

}  // namespace

// Parent folders are made with the default mode, and only the last folder is made with mode 0700.
// EEXIST is accepted, so an existing folder is checked by the lstat below instead.
bool preparePrivateFolder(const QString& folder, QString* error) {
    const QString path = withoutTrailingSlash(folder);
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent)) {
        *error = QStringLiteral("Unable to create directory ") + shown(parent);
        return false;
    }
    const QByteArray name = encoded(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("Unable to create directory ") + shown(path) + QStringLiteral(": ") + systemError(errno);
        return false;
    }
    // lstat does not follow a link, so a link in the folder's place is refused.
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        *error = QStringLiteral("Unable to create directory ") + shown(path) + QStringLiteral(": ") + systemError(errno);
        return false;
    }
    const QString refusal = folderRefusal(path, st);
    if (!refusal.isEmpty()) {
        *error = refusal;
        return false;
    }
    // A folder an older copy made readable by all: the work files are the user's alone.
    if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0) {
        *error = QStringLiteral("The folder %1 cannot be closed to other users: %2").arg(shown(path), systemError(errno));
        return false;
    }
    return true;
}

bool isOwnFolder(const QString& folder) {
    struct stat st {};
    const QString path = withoutTrailingSlash(folder);
    // An empty path, or any lstat failure such as a missing folder, gives false.
    return !path.isEmpty() && ::lstat(encoded(path).constData(), &st) == 0 && folderRefusal(path, st).isEmpty();
}

QString refusalFor(const QString& path) {
    struct stat st {};
    // A path that cannot be looked at, as when it does not yet exist, gets no refusal, so a new
    // file may be created there.
    if (::lstat(encoded(path).constData(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("%1 is a link to another file; it is not written through.").arg(shown(path));
    if (!S_ISREG(st.st_mode)) return QStringLiteral("%1 is not a plain file; it is not written.").arg(shown(path));
    if (st.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user; it is not written.").arg(shown(path));
    return {};
}

bool write(const QString& path, const QByteArray& bytes, QString* error, int mode) {
    Writer writer(path, mode);
    if (!writer.open(error)) return false;
    // If the write is short, the function returns at once, and the Writer's destructor removes the
    // temporary file.
    if (writer.device().write(bytes) != bytes.size()) {
        *error = shown(path) + QStringLiteral(": ") + writer.device().errorString();
        return false;
    }
    return writer.commit(error);
}

bool append(const QString& path, const QByteArray& bytes, QString* error, int mode) {
    const QString refusal = refusalFor(path);
    if (!refusal.isEmpty()) {
        *error = refusal;
        return false;
    }
    // O_NOFOLLOW makes the open fail when the last part of the path is a link. The mode is used
    // only when the file is created.
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        *error = shown(path) + QStringLiteral(": ") + systemError(errno);
        return false;
    }
    // Between the look above and the opening a file could have been put in its place.
    struct stat st {};
    // fstat checks the file that was actually opened, not the name.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        *error = QStringLiteral("%1 is not a plain file of yours; it is not written.").arg(shown(path));
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        // Partial writes continue from done. EINTR is retried, and a return of 0 is treated as a
        // failure.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = shown(path) + QStringLiteral(": ") + systemError(errno);
            ::close(fd);
            return false;
        }
        done += n;
    }
    ::close(fd);
    return true;
}

Writer::Writer(const QString& path, int mode) : path_(path), mode_(mode) {}

Writer::~Writer() { cancel(); }

bool Writer::open(QString* error) {
    // Calling cancel first drops any temporary left by an earlier open.
    cancel();
    const QString refusal = refusalFor(path_);
    if (!refusal.isEmpty()) {
        *error = refusal;
        return false;
    }
    // A fresh name each try: made exclusively, it cannot be a file or link someone placed.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name is the target plus a dot, 8 zero-padded hex digits and ".tmp", for example
        // "a.csv.1a2b3c4d.tmp". Keeping it beside the target leaves the rename within the same
        // folder.
        const QString candidate =
            path_ + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        fd_ = ::open(encoded(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_);
        if (fd_ >= 0) {
            temp_ = candidate;
            break;
        }
        // Only a name collision is retried, at most 100 times. Any other error ends the open.
        if (errno != EEXIST) {
            *error = shown(path_) + QStringLiteral(": ") + systemError(errno);
            return false;
        }
    }
    if (fd_ < 0) {
        *error = shown(path_) + QStringLiteral(": no new file name could be made beside it.");
        return false;
    }
    // DontCloseHandle keeps fd_ owned by the Writer, which syncs and closes it in commit.
    if (!file_.open(fd_, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        *error = shown(path_) + QStringLiteral(": ") + file_.errorString();
        cancel();
        return false;
    }
    return true;
}

bool Writer::commit(QString* error) {
    if (fd_ < 0) {
        *error = shown(path_) + QStringLiteral(": the file was not opened.");
        return false;
    }
    // The error text is kept before close, and the flush result decides the outcome.
    const bool flushed = file_.flush() && file_.error() == QFileDevice::NoError;
    const QString writeError = file_.errorString();
    file_.close();
    if (!flushed) {
        *error = shown(path_) + QStringLiteral(": ") + writeError;
        cancel();
        return false;
    }
    // fsync makes the contents durable before they replace the target. fd_ is set to -1 first so
    // that cancel does not close it a second time.
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
        fd_ = -1;
        *error = shown(path_) + QStringLiteral(": ") + systemError(errno);
        cancel();
        return false;
    }
    fd_ = -1;
    // The target is checked again just before the rename, since it may have been replaced after
    // open.
    const QString refusal = refusalFor(path_);
    if (!refusal.isEmpty()) {
        *error = refusal;
        cancel();
        return false;
    }
    if (::rename(encoded(temp_).constData(), encoded(path_).constData()) != 0) {
        *error = shown(path_) + QStringLiteral(": ") + systemError(errno);
        cancel();
        return false;
    }
    // Clearing the name stops a later cancel, including the destructor's, from unlinking that
    // name.
    temp_.clear();
    return true;
}

// Repeated calls do nothing more, because each piece of state is reset once it is released.
void Writer::cancel() {
    if (file_.isOpen()) file_.close();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.isEmpty()) {
        ::unlink(encoded(temp_).constData());
        temp_.clear();
    }
}

}  // namespace SafeFile
