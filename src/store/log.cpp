/*
 * Writes timestamped lines to one file per day, named "ledra" + yyyyMMdd + ".LOG", in the folder
 * given to setFolder(). A mutex keeps writes from different threads apart. Each setFolder() starts
 * a thread that removes files of that pattern dated more than 30 days back. The next setFolder()
 * and the destructor join that thread first.
 */
#include "store/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/safe_file.h"

Log::~Log() { waitForPurge(); }

void Log::setFolder(const QString& folder) {
    // Assigning a new thread to purgeThread_ while the old one is still joinable would call
    // std::terminate.
    waitForPurge();
    {
        std::lock_guard lock(mutex_);
        folder_ = AppPaths::withTrailingSlash(folder);
        // The log tells what was done with the books: the user's alone. A refused folder leaves
        // every write to fail below, which the log ignores.
        QString ignored;
        SafeFile::preparePrivateFolder(folder_, &ignored);
    }
    // The thread gets its own copy of the folder, not access to folder_.
    const QString f = folder_;
    purgeThread_ = std::thread([f] { purge(f); });
}

void Log::waitForPurge() {
    if (purgeThread_.joinable()) purgeThread_.join();
}

QString Log::currentFileName() const {
    return folder_ + QStringLiteral("ledra") + Clock::today().toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".LOG");
}

void Log::write(const QString& text) {
    std::lock_guard lock(mutex_);
    // Before setFolder() every write is dropped.
    if (folder_.isEmpty()) return;
    const QDateTime now = Clock::now();
    // The name and the stamp come from the same instant, so an entry made just after midnight goes
    // to the new day's file.
    const QString name = folder_ + QStringLiteral("ledra") + now.date().toString(QStringLiteral("yyyyMMdd")) +
                         QStringLiteral(".LOG");
    const bool isNew = !QFileInfo::exists(name);
    QByteArray out;
    if (isNew) out += ">>First Entry.<<\r\n";
    out += now.time().toString(QStringLiteral("hh:mm:ss.zzz ")).toUtf8();
    out += text.toUtf8();
    out += "\r\n";
    // Never through a link someone placed under today's name.
    QString ignored;
    SafeFile::append(name, out, &ignored);
}

void Log::purge(const QString& folder) {
    static const QRegularExpression re(QStringLiteral("^ledra(\\d{8})\\.LOG$"),
                                       QRegularExpression::CaseInsensitiveOption);
    // Files dated before the cutoff are removed; a file dated exactly 30 days back is kept.
    const QDate cutoff = Clock::today().addDays(-30);
    const QDir dir(folder);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files)) {
        const auto m = re.match(fi.fileName());
        if (!m.hasMatch()) continue;
        QDate d = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
        // Eight digits that make no valid date fall back to the file's modification date.
        if (!d.isValid()) d = fi.lastModified().date();
        if (d < cutoff) QFile::remove(fi.absoluteFilePath());
    }
}
