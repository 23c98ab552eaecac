#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Writing files without being led elsewhere. A file is never opened through a final symbolic
// link: a new file is made under a fresh name beside the target (created exclusively, never
// through a link) and renamed over the target once complete, and a target that is a link, not a
// plain file or another user's is refused. Every refusal names the file or folder concerned.
namespace SafeFile {

// Mode of files only the user may read: the work folder's files and the logs.
constexpr int kPrivateMode = 0600;
// Mode of the files the user saves for other programs (exports, backups), before the umask.
constexpr int kSharedMode = 0666;

// Makes `folder` (and the folders above it) when missing, the last one with mode 0700, and
// makes sure it is the user's own: a folder that is a link, another user's, or writable by
// others (so that another user could have placed files in it) is refused; one of the user's own
// that others can only read is closed to them. False with the reason when refused.
bool preparePrivateFolder(const QString& folder, QString* error);

// Whether `folder` is a real folder (not a link) owned by the user and writable by nobody else.
bool isOwnFolder(const QString& folder);

// Why the file at `path` may not be replaced or appended to (a link, not a plain file, another
// user's), or an empty text when it may (also when it does not exist).
QString refusalFor(const QString& path);

// Writes `bytes` as the whole content of `path` (see Writer).
bool write(const QString& path, const QByteArray& bytes, QString* error, int mode = kPrivateMode);

// Appends `bytes` to `path`, creating it with `mode` when missing, without following a link.
bool append(const QString& path, const QByteArray& bytes, QString* error, int mode = kPrivateMode);

// A file written under a new name beside the target and renamed over it by commit(); a writer
// dropped without commit removes its file, so the target stays as it was.
class Writer {
  public:
    explicit Writer(const QString& path, int mode = kPrivateMode);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // False with the reason when the target is refused or the new file cannot be made.
    bool open(QString* error);
    bool isOpen() const { return file_.isOpen(); }
    // Where to write between open() and commit().
    QFile& device() { return file_; }
    // Flushes the file to the disk and renames it over the target (refused if the target has
    // become a link or another user's meanwhile). False with the reason when that fails.
    bool commit(QString* error);
    // Removes what was written.
    void cancel();
    const QString& path() const { return path_; }

  private:
    QString path_;
    QString temp_;
    int mode_;
    int fd_ = -1;
    QFile file_;
};

}  // namespace SafeFile
