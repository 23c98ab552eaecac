/*
 * Checks a web server for newer program files. start reads the address and last version from the
 * settings, sets a proxy and three timers, and sends one GET. The reply's signals collect the body
 * in memory while restarting the silence timer. onReplyFinished turns the status or error into
 * messages, writes the body to the download file and has evaluateFile parse each FILES entry with
 * ParseUpdateEntry, keeping the newer ones. finish runs once, stops the timers and emits the
 * result that check waits for.
 */
#include "core/update/web_updater.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include "platform/app_paths.h"
#include "platform/prompter.h"
#include "platform/safe_file.h"
#include "store/ini_file.h"
#include "store/tdm.h"

namespace {
const QString kUpdater = QStringLiteral("UPDATER");
// Used when the settings hold no LastVersion.
const QString kDefaultLastVersion = QStringLiteral("10.0.0.1");

QString withSlash(QString text) {
    if (!text.endsWith(QLatin1Char('/'))) text += QLatin1Char('/');
    return text;
}

// A version can be compared when it starts with a number.
bool readableVersion(const QString& version) {
    bool ok = false;
    // Only the part before the first "." is tested: "10.x" passes, while "" and "v10" fail because
    // toInt reports not ok.
    version.trimmed().section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok;
}

QString networkErrorName(QNetworkReply::NetworkError error) {
    const QMetaEnum e = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    // The enumerator's name when the value has one, otherwise its number.
    const char* name = e.valueToKey(error);
    return name ? QString::fromLatin1(name) : QString::number(int(error));
}
}  // namespace

// The two system folders are fixed and carry no trailing slash. The temporary folder comes from
// TEMP when set, otherwise from Qt's temporary path, and gets a slash either way.
PlaceholderFolders PlaceholderFolders::system() {
    PlaceholderFolders f;
    f.winSysDir = QStringLiteral("/usr/lib");
    f.winDir = QStringLiteral("/usr");
    QString temp = qEnvironmentVariable("TEMP");
    if (temp.isEmpty()) temp = QDir::tempPath();
    f.tempDir = AppPaths::withTrailingSlash(temp);
    f.installDir = AppPaths::programFolder();
    return f;
}

// One pass keeps the state. Inside quotes, "" adds one quote and a lone quote closes the item.
// Example: a,"b,c","""" gives a, b,c and ". An unclosed quote takes the rest of the text, commas
// included.
QStringList SplitCommaText(const QString& text) {
    QStringList items;
    QString current;
    bool quoted = false;
    bool itemWasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    current += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(',')) {
            items << current;
            current.clear();
            itemWasQuoted = false;
        } else if (c == QLatin1Char('"') && current.trimmed().isEmpty() && !itemWasQuoted) {
            current.clear();
            quoted = true;
            itemWasQuoted = true;
        } else {
            current += c;
        }
    }
    // The last item is always added, so "" gives one empty item and "a," gives "a" and "".
    items << current;
    return items;
}

int CompareVersions(const QString& a, const QString& b) {
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        const int x = pa.value(i).trimmed().toInt();  // non-numeric gives 0
        const int y = pb.value(i).trimmed().toInt();
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

QString ExpandPlaceholders(const QString& path, const PlaceholderFolders& folders) {
    // Only these four names match, so an unknown "<HOME>" stays as written.
    static const QRegularExpression placeholder(QStringLiteral("<(WINSYSDIR|WINDIR|TEMPDIR|INSTALLDIR)>"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    auto it = placeholder.globalMatch(path);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous match and this one unchanged.
        out += path.mid(from, m.capturedStart() - from);
        const QString name = m.captured(1).toUpper();
        if (name == QLatin1String("WINSYSDIR")) out += folders.winSysDir;
        else if (name == QLatin1String("WINDIR")) out += folders.winDir;
        else if (name == QLatin1String("TEMPDIR")) out += folders.tempDir;
        else out += folders.installDir;
        // Example: "<installdir>Sub" with installDir "/opt/app/" gives "/opt/app/Sub".
        from = m.capturedEnd();
    }
    out += path.mid(from);
    return out;
}

std::optional<QDate> ParseUpdateDate(const QString& text) {
    const QString t = text.trimmed();
    // Two-digit month and day are tried first, then the one-digit forms. The first valid result
    // wins.
    for (const char* format : {"MM/dd/yyyy", "M/d/yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

std::optional<QTime> ParseUpdateTime(const QString& text) {
    // Upper-casing lets "pm" match the AP format. The 24-hour formats are tried before the AM/PM
    // ones.
    const QString t = text.trimmed().toUpper();
    for (const char* format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm", "h:mm:ss AP", "h:mm AP", "hh:mm:ss AP", "hh:mm AP"}) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(format));
        if (time.isValid()) return time;
    }
    return std::nullopt;
}

// Checks run in order: item count, then date, then time. The other items are taken without checks,
// and the file name is kept untrimmed.
std::optional<UpdateItem> ParseUpdateEntry(const QString& value, const PlaceholderFolders& folders, QString* problem) {
    auto refuse = [problem](const QString& why) {
        if (problem) *problem = why;
        return std::nullopt;
    };
    const QStringList items = SplitCommaText(value);
    // Exactly seven items. An unquoted comma inside a field changes the count and rejects the
    // entry.
    if (items.size() != 7)
        return refuse(QStringLiteral("it has %1 items where 7 are expected").arg(items.size()));
    const std::optional<QDate> date = ParseUpdateDate(items[2]);
    if (!date) return refuse(QStringLiteral("its date \"%1\" is not a date mm/dd/yyyy").arg(items[2].trimmed()));
    const std::optional<QTime> time = ParseUpdateTime(items[3]);
    if (!time) return refuse(QStringLiteral("its time \"%1\" is not a time hh:mm[:ss]").arg(items[3].trimmed()));
    UpdateItem item;
    item.fileName = items[0];
    item.version = items[1].trimmed();
    item.dateTime = QDateTime(*date, *time);
    item.downloadUrl = withSlash(items[4].trimmed());
    item.targetFolder = withSlash(ExpandPlaceholders(items[5].trimmed(), folders));
    // True only when the last item reads as the integer 1. " 1 " counts, "yes" gives 0.
    item.flag = items[6].trimmed().toInt() == 1;
    return item;
}

// --- TWebUpdater -------------------------------------------------------------------------------

TWebUpdater::TWebUpdater(Tdm& dm, QObject* parent)
    : QObject(parent), dm_(dm), folders_(PlaceholderFolders::system()) {
    // The default reads the desktop's proxy values afresh on each call.
    proxyLookup_ = [](const QString& protocol, int defaultPort) {
        return LookupProxy(ReadSystemProxyValues(), protocol, defaultPort);
    };
}

// Disconnecting first keeps the finished signal that abort() raises from reaching onReplyFinished
// while this object is being destroyed.
TWebUpdater::~TWebUpdater() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

QString TWebUpdater::downloadFile() const { return dm_.temporaryFolder() + kDownloadFileName; }

void TWebUpdater::finish(int result) {
    // A second call is ignored. The first result stays and finished is emitted once.
    if (finished_) return;
    finished_ = true;
    // Stored before the emit, so check() and result() see it when the signal arrives.
    result_ = result;
    if (connectTimer_) connectTimer_->stop();
    if (readTimer_) readTimer_->stop();
    if (overallTimer_) overallTimer_->stop();
    emit finished(result);
}

int TWebUpdater::check() {
    if (!started_) start();
    // Failures inside start finish at once, so the local loop is entered only while the request is
    // still running. Other queued events run during the wait.
    if (!finished_) {
        QEventLoop loop;
        connect(this, &TWebUpdater::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result_;
}

void TWebUpdater::start() {
    if (started_) return;
    started_ = true;
    Log& log = dm_.log();
    IniFile& settings = dm_.settings();
    log.write(QStringLiteral("IniFile=") + dm_.settingsFilePath());
    url_ = settings.readString(kUpdater, QStringLiteral("UpdateURL"), QString());
    lastVersion_ = settings.readString(kUpdater, QStringLiteral("LastVersion"), kDefaultLastVersion);
    log.write(QStringLiteral("Last Version:") + lastVersion_);
    // An empty version would make every listed file look newer at every start.
    if (!readableVersion(lastVersion_)) {
        log.write(QStringLiteral("Last Version is not a version number; update check skipped."));
        finish(kFailed);
        return;
    }
    if (!url_.toLower().startsWith(QLatin1String("http://"))) {
        log.write(QStringLiteral("Update URL is not set correctly in Ledra INI. \"") + url_ + QLatin1Char('"'));
        finish(kFailed);
        return;
    }
    manager_ = new QNetworkAccessManager(this);
    // A non-numeric port falls back to 80. With no host the manager is set to NoProxy, so no
    // application-wide proxy is used.
    const ProxyLookupResult proxy = proxyLookup_ ? proxyLookup_(QStringLiteral("HTTP"), 80) : ProxyLookupResult{};
    if (!proxy.host.isEmpty()) {
        bool ok = false;
        int port = proxy.port.trimmed().toInt(&ok);
        if (!ok) port = 80;
        manager_->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host, quint16(port)));
        log.write(QStringLiteral("Using proxy ") + proxy.host + QLatin1Char(':') + QString::number(port));
    } else {
        manager_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    QString folderProblem;
    // The folder is prepared before the old file is removed and the answer is written. A failure
    // here is both shown and logged.
    if (!SafeFile::preparePrivateFolder(dm_.temporaryFolder(), &folderProblem)) {
        log.write(folderProblem);
        dm_.prompter().error(folderProblem);
        finish(kFailed);
        return;
    }
    // Removing the previous answer means a failed check leaves no earlier file behind.
    QFile::remove(downloadFile());
    log.write(QStringLiteral("Checking for updates on web site... ") + url_);
    QNetworkRequest request{QUrl(url_)};
    request.setRawHeader("Accept", "text/plain");
    request.setRawHeader("User-Agent", "Quorvane");
    // Redirects are not followed. A 3xx answer then falls outside 200–299 and is reported as an
    // HTTP failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The connect timer runs until the request is sent, the read timer restarts on every sign of
    // data, and the overall timer covers the whole exchange. Each one ends the exchange through
    // abortWith.
    connectTimer_ = new QTimer(this);
    connectTimer_->setSingleShot(true);
    readTimer_ = new QTimer(this);
    readTimer_->setSingleShot(true);
    overallTimer_ = new QTimer(this);
    overallTimer_->setSingleShot(true);
    connect(connectTimer_, &QTimer::timeout, this, [this] {
        // Milliseconds shown in seconds: 20000 gives "20 seconds".
        abortWith(QStringLiteral("No connection to the server within %1 seconds.").arg(limits_.connectMs / 1000.0));
    });
    connect(readTimer_, &QTimer::timeout, this, [this] {
        abortWith(QStringLiteral("The server stopped answering for %1 seconds.").arg(limits_.readMs / 1000.0));
    });
    connect(overallTimer_, &QTimer::timeout, this, [this] {
        abortWith(QStringLiteral("The server did not complete its answer within %1 seconds.")
                      .arg(limits_.overallMs / 1000.0));
    });
    reply_ = manager_->get(request);
    // Once the request is out, waiting for the answer is timed by the read timer instead of the
    // connect timer.
    connect(reply_, &QNetworkReply::requestSent, this, [this] {
        connectTimer_->stop();
        readTimer_->start(limits_.readMs);
    });
    connect(reply_, &QNetworkReply::metaDataChanged, this, &TWebUpdater::onMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &TWebUpdater::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &TWebUpdater::onReplyFinished);
    connectTimer_->start(limits_.connectMs);
    overallTimer_->start(limits_.overallMs);
}

void TWebUpdater::abortWith(const QString& reason) {
    // The first reason wins. Later calls, or calls with no reply or an already finished one, do
    // nothing. The abort leads to onReplyFinished, which reports this reason.
    if (!reply_ || reply_->isFinished() || !abortReason_.isEmpty()) return;
    abortReason_ = reason;
    reply_->abort();
}

void TWebUpdater::onMetaData() {
    readTimer_->start(limits_.readMs);
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // Content-Length stops an oversized answer before its body arrives. onReadyRead still checks
    // the body as it grows, since the header may be missing or wrong.
    if (length.isValid() && length.toLongLong() > limits_.maxBytes)
        abortWith(QStringLiteral("The answer is larger than %1 bytes.").arg(limits_.maxBytes));
}

void TWebUpdater::onReadyRead() {
    readTimer_->start(limits_.readMs);
    body_ += reply_->readAll();
    // An answer of exactly maxBytes is accepted; one byte more aborts.
    if (body_.size() > limits_.maxBytes) abortWith(QStringLiteral("The answer is larger than %1 bytes.").arg(limits_.maxBytes));
}

void TWebUpdater::onReplyFinished() {
    QNetworkReply* reply = reply_;
    if (!reply) return;
    // deleteLater keeps the reply usable until this method returns.
    reply->deleteLater();
    // After an abort the rest of the body is not read, and the abort reason stays as the error.
    if (abortReason_.isEmpty()) {
        body_ += reply->readAll();
        if (body_.size() > limits_.maxBytes)
            abortReason_ = QStringLiteral("The answer is larger than %1 bytes.").arg(limits_.maxBytes);
    }
    Log& log = dm_.log();
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without an HTTP status, as when no connection was made, status is 0 and the network-error
    // branch below handles it.
    const int status = statusValue.isValid() ? statusValue.toInt() : 0;
    const bool statusFailure = status != 0 && (status < 200 || status > 299);
    // A bad status is reported only when no abort reason exists. A 404 gets a short message, other
    // codes the status, reason phrase and error text.
    if (statusFailure && abortReason_.isEmpty()) {
        const QString statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        log.write(QStringLiteral("Update download failed: RC(") + QString::number(status) + QStringLiteral(") ") +
                  statusText);
        if (status == 404) {
            dm_.prompter().error(QStringLiteral("Could not download updates ini file from web. (404). ") + url_);
        } else {
            dm_.prompter().error(QStringLiteral("Failed to download updates ini file. Please check internet "
                                                "connection. \rRC(") +
                                     QString::number(status) + QStringLiteral(") ") + statusText + QLatin1Char('\r') +
                                     reply->errorString() + QLatin1Char('\r') + url_,
                                 QStringLiteral("HTTP Error"));
        }
        finish(kFailed);
        return;
    }
    if (!abortReason_.isEmpty() || reply->error() != QNetworkReply::NoError) {
        // The abort reason is preferred, because the reply's own error after abort() only says the
        // request was cancelled.
        const QString errorText = abortReason_.isEmpty() ? reply->errorString() : abortReason_;
        log.write(QStringLiteral("Update download failed: ") + errorText);
        dm_.prompter().error(QStringLiteral("Failed to download updates ini file. Please check internet connection. \r") +
                                 url_ + QLatin1Char('\r') + errorText + QLatin1Char('\r') +
                                 networkErrorName(reply->error()),
                             QStringLiteral("HTTP Error"));
        finish(kFailed);
        return;
    }
    // Written under a new name and renamed: a link put in its place while the answer came is
    // replaced, never written through.
    QString writeError;
    if (!SafeFile::write(downloadFile(), body_, &writeError)) {
        log.write(QStringLiteral("Could not write ") + downloadFile() + QStringLiteral(": ") + writeError);
        finish(kFailed);
        return;
    }
    // The file is read back from disk and the result of evaluating it becomes the check's result.
    finish(evaluateFile());
}

int TWebUpdater::evaluateFile() {
    Log& log = dm_.log();
    const IniFile ini(downloadFile());
    // An answer without the section offers nothing to update.
    if (!ini.sectionExists(QStringLiteral("FILES"))) {
        log.write(QStringLiteral("The update file has no FILES section."));
        log.write(QStringLiteral("No update available..."));
        return kNoUpdate;
    }
    int readable = 0;
    int unreadable = 0;
    for (const auto& [name, value] : ini.readSectionValues(QStringLiteral("FILES"))) {
        QString problem;
        const std::optional<UpdateItem> item = ParseUpdateEntry(value, folders_, &problem);
        // An unreadable entry is logged with its problem and skipped. The other entries are still
        // compared.
        if (!item) {
            ++unreadable;
            log.write(QStringLiteral("Update entry ") + name + QStringLiteral(" cannot be read, ") + problem +
                      QStringLiteral(": ") + value);
            continue;
        }
        ++readable;
        log.write(QStringLiteral("Checking mod version ") + item->version + QStringLiteral(" against update date ") +
                  lastVersion_);
        if (CompareVersions(item->version, lastVersion_) > 0) items_.append(*item);
    }
    if (!items_.isEmpty()) {
        log.write(QStringLiteral("Update available..."));
        return kUpdateAvailable;
    }
    // Nothing was compared: saying there is no update would hide a description file gone wrong.
    if (readable == 0 && unreadable > 0) {
        log.write(QStringLiteral("No entry of the FILES section could be read (%1 entries); no version was compared.")
                      .arg(unreadable));
        // Both endings return kNoUpdate; only the log line tells them apart.
        return kNoUpdate;
    }
    log.write(QStringLiteral("No update available..."));
    return kNoUpdate;
}
