#include "core/filing/filing_exchange.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "store/log.h"

namespace {

// The archive as the upload reads it: once, front to back. The network layer resends a request
// whose connection closed before an answer when it can rewind the body; a filing that reached the
// service must not be sent a second time, so this body cannot be rewound.
class OneWayBody : public QIODevice {
public:
    explicit OneWayBody(QByteArray data) : data_(std::move(data)) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return data_.size() - at_ + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = qMin<qint64>(max, data_.size() - at_);
        memcpy(out, data_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 at_ = 0;
};

const QString kTimeOut = QStringLiteral("Time-out");
const QString kInternet = QStringLiteral("Please verify your connection to the internet.");
}  // namespace

std::optional<QString> FilingAnswer::value(const QString& key) const {
    for (const auto& [k, v] : entries)
        if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
    return std::nullopt;
}

FilingAnswer ParseFilingAnswer(const QByteArray& body) {
    FilingAnswer answer;
    const QString text = QString::fromUtf8(body);
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty()) continue;
        answer.lines << line;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) answer.entries.append({line.trimmed(), QString()});
        else answer.entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return answer;
}

QString FilingBaseUrl(const QString& configured) {
    QString base = configured.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

FilingExchange::FilingExchange(Log& log, FilingExchangeSettings settings, QObject* parent)
    : QObject(parent), log_(log), settings_(std::move(settings)), base_(FilingBaseUrl(settings_.baseUrl)),
      manager_(new QNetworkAccessManager(this)) {
    manager_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

FilingExchange::~FilingExchange() = default;

QString FilingExchange::verifyUrl() const {
    return base_ + QStringLiteral("/VerifyFilerid?Filerid=") + settings_.filerId;
}

QString FilingExchange::uploadUrl() const {
    return base_ + QStringLiteral("/PutFile?Filerid=") + settings_.filerId +
           (settings_.debugMode ? QStringLiteral("&DebugMode=T") : QString());
}

FilingExchange::Result FilingExchange::send(const QUrl& url, QIODevice* upload) {
    Result result;
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (upload) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        request.setHeader(QNetworkRequest::ContentLengthHeader, upload->bytesAvailable());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    }

    // The credentials go only to the service's own host, and only once: a second challenge
    // means they were refused.
    bool answered = false;
    const QString host = url.host();
    QMetaObject::Connection auth = connect(
        manager_, &QNetworkAccessManager::authenticationRequired, this,
        [this, &answered, host](QNetworkReply* r, QAuthenticator* authenticator) {
            if (answered || r->url().host().compare(host, Qt::CaseInsensitive) != 0) return;
            answered = true;
            authenticator->setUser(settings_.userName);
            authenticator->setPassword(settings_.password);
        });

    QPointer<QNetworkReply> reply = upload ? manager_->post(request, upload) : manager_->get(request);
    QEventLoop loop;
    QTimer connectTimer, readTimer, overallTimer;
    for (QTimer* t : {&connectTimer, &readTimer, &overallTimer}) t->setSingleShot(true);
    QString abortReason;
    QByteArray body;
    const auto abortWith = [&](const QString& reason) {
        if (!reply || reply->isFinished() || !abortReason.isEmpty()) return;
        abortReason = reason;
        reply->abort();
    };
    // Any sign of life of the connection ends the connect wait and restarts the silence timer.
    const auto alive = [&] {
        connectTimer.stop();
        readTimer.start(limits_.readMs);
    };
    const auto state = [this](const QString& text) {
        if (settings_.debugMode) emit status(QStringLiteral("Connection: ") + text);
    };
    connect(&connectTimer, &QTimer::timeout, &loop, [&] { abortWith(kTimeOut); });
    connect(&readTimer, &QTimer::timeout, &loop, [&] { abortWith(kTimeOut); });
    connect(&overallTimer, &QTimer::timeout, &loop, [&] { abortWith(kTimeOut); });
    connect(reply, &QNetworkReply::socketStartedConnecting, &loop,
            [&] { state(QStringLiteral("Connecting to %1:%2").arg(url.host()).arg(url.port(80))); });
    connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64 sent, qint64 total) {
        if (sent > 0) alive();
        if (total > 0) emit progress(int(sent * 100 / total));
    });
    connect(reply, &QNetworkReply::requestSent, &loop, [&] {
        alive();
        state(QStringLiteral("Request sent"));
    });
    connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        alive();
        state(QStringLiteral("Answer received"));
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits_.maxBytes)
            abortWith(QStringLiteral("The answer of the filing web site is larger than %1 bytes.").arg(limits_.maxBytes));
    });
    connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (total > 0) emit progress(int(received * 100 / total));
    });
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        alive();
        body += reply->readAll();
        if (body.size() > limits_.maxBytes)
            abortWith(QStringLiteral("The answer of the filing web site is larger than %1 bytes.").arg(limits_.maxBytes));
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connectTimer.start(limits_.connectMs);
    overallTimer.start(limits_.overallMs);
    if (!reply->isFinished()) loop.exec();
    disconnect(auth);
    connectTimer.stop();
    readTimer.stop();
    overallTimer.stop();
    if (!reply) {
        result.error = QStringLiteral("The request ended without an answer.");
        return result;
    }
    reply->deleteLater();
    state(QStringLiteral("Finished"));
    if (abortReason.isEmpty()) {
        body += reply->readAll();
        if (body.size() > limits_.maxBytes)
            abortReason = QStringLiteral("The answer of the filing web site is larger than %1 bytes.").arg(limits_.maxBytes);
    }
    if (!abortReason.isEmpty()) {
        result.error = abortReason;
        return result;
    }
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = statusValue.isValid() ? statusValue.toInt() : 0;
    if (code != 0 && (code < 200 || code > 299)) {
        result.error = QStringLiteral("HTTP %1 %2")
                           .arg(code)
                           .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                           .trimmed();
        if (code >= 300 && code <= 399)
            result.error += QStringLiteral(" (the filing web site sent the request on to %1; it was not followed)")
                                .arg(QString::fromUtf8(reply->rawHeader("Location")));
        return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
        return result;
    }
    if (code == 0) {
        result.error = QStringLiteral("The filing web site gave no HTTP answer.");
        return result;
    }
    result.ok = true;
    result.body = body;
    return result;
}

void FilingExchange::showAnswer(const FilingAnswer& answer) {
    for (const QString& line : answer.lines) emit status(line);
}

void FilingExchange::uploadFailed() {
    const QString text = QStringLiteral("Error during filing transmission: ") + uploadUrl();
    emit status(text);
    log_.write(text);
    emit status(kInternet);
}

bool FilingExchange::run(const QString& archivePath) {
    receipt_.clear();
    log_.write(QStringLiteral("Validating Organization FilerID"));
    emit status(QStringLiteral("Validating Organization Filerid"));
    Result verify = send(QUrl(verifyUrl()), nullptr);
    if (!verify.ok) {
        emit status(verify.error);
        log_.write(QStringLiteral("Exception Verifying FilerID"));
        const QString text = QStringLiteral("Error contacting filing web site: ") + verifyUrl();
        emit status(text);
        log_.write(text);
        emit status(kInternet);
        return false;
    }
    FilingAnswer answer = ParseFilingAnswer(verify.body);
    if (settings_.debugMode) showAnswer(answer);
    QString value = answer.value(QStringLiteral("status")).value_or(QString());
    if (value.toLower() != QLatin1String("ok")) {
        const QString text = QStringLiteral("Error during account validation: ") + value;
        emit status(text);
        log_.write(text);
        return false;
    }
    emit status(QStringLiteral("FilerID validated"));
    log_.write(QStringLiteral("Transmitting Filing"));
    emit status(QStringLiteral("Transmitting Filing"));

    QFile archive(archivePath);
    QByteArray bytes;
    if (archive.open(QIODevice::ReadOnly)) bytes = archive.readAll();
    if (!archive.isOpen() || archive.error() != QFileDevice::NoError) {
        emit status(archive.errorString());
        log_.write(QStringLiteral("Exception Creating Filing Stream"));
        uploadFailed();
        return false;
    }
    OneWayBody body(bytes);
    body.open(QIODevice::ReadOnly);
    emit progress(0);
    Result upload = send(QUrl(uploadUrl()), &body);
    if (!upload.ok) {
        emit status(upload.error);
        log_.write(QStringLiteral("Exception Posting Filing"));
        uploadFailed();
        return false;
    }
    answer = ParseFilingAnswer(upload.body);
    if (settings_.debugMode) showAnswer(answer);
    value = answer.value(QStringLiteral("status")).value_or(QString());
    if (value.toLower() != QLatin1String("ok")) {
        showAnswer(answer);
        log_.write(QStringLiteral("Error during file transmission or processing"));
        return false;
    }
    receipt_ = answer.value(QStringLiteral("Receipt")).value_or(QString());
    if (receipt_.isEmpty()) {
        const QString text =
            QStringLiteral("Filing accepted but no receipt number was returned; contact the filing office.");
        emit status(text);
        log_.write(text);
        return true;
    }
    emit status(QStringLiteral("Your filing was accepted with receipt: ") + receipt_);
    log_.write(QStringLiteral("Filing was accepted with receipt ") + receipt_);
    return true;
}
