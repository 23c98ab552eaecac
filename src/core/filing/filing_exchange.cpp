/*
 * Talks to the filing web service in two requests. run asks the verify address about the filer ID,
 * and only on a well-formed "status=ok" answer reads the archive and posts it to the upload
 * address. send carries one request through an access manager of its own and a local event loop,
 * with connect, silence and overall timers and a byte limit on the answer, and turns every ending
 * into a Result. Answers are parsed into key=value lines. A receipt counts only when the answer is
 * well formed, says ok and holds a short, printable receipt. The stop check is asked only before
 * the verify request and before the upload.
 */
#include "core/filing/filing_exchange.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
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
    // Unread bytes plus QIODevice's own buffer; before any read this is the whole archive, which
    // send uses as the Content-Length.
    qint64 bytesAvailable() const override { return data_.size() - at_ + QIODevice::bytesAvailable(); }
    // Refusing the rewind is what keeps the network layer from sending the body a second time.
    bool reset() override { return false; }

protected:
    // Copies at most max bytes from the current position: for 10 bytes read 4 at a time the reads
    // give 4, 4, 2, then 0.
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = qMin<qint64>(max, data_.size() - at_);
        memcpy(out, data_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    // The body is opened read-only and never written.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 at_ = 0;
};

// All three timers give this one reason, so a time-out does not say which wait ran out.
const QString kTimeOut = QStringLiteral("Time-out");
const QString kInternet = QStringLiteral("Please verify your connection to the internet.");
const QString kNotAccepted = QStringLiteral("Your filing was NOT accepted.");
const QString kNoReceipt = QStringLiteral(
    "The filing service gave no receipt: the filing is not confirmed. Check with the filing office before sending it "
    "again.");
}  // namespace

// Keys compare without case and the first matching entry wins; a line without "=" is an entry with
// an empty value.
std::optional<QString> FilingAnswer::value(const QString& key) const {
    for (const auto& [k, v] : entries)
        if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
    return std::nullopt;
}

namespace {
// A key of the service's answers: a letter, then letters, digits, "_", "-" or ".".
bool IsPlainKey(const QString& key) {
    // The first character must be an ASCII letter and every character ASCII: "Receipt" and "x-1.a"
    // pass, "1x", "a b" and letters of other scripts do not.
    if (key.isEmpty() || !key.at(0).isLetter() || key.at(0).unicode() > 127) return false;
    for (QChar c : key)
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ||
                                   c == QLatin1Char('.')))
            return false;
    return true;
}

// Refuses the C0 controls and DEL outright, then by Unicode category: controls, format marks,
// surrogate halves, unassigned and private-use code points, and line and paragraph separators.
// Everything else, the space included, counts as printable.
bool IsPrintable(QChar c) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
        case QChar::Other_PrivateUse:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            return true;
    }
}
}  // namespace

// Drops carriage returns and blank lines. Each remaining line is kept whole in lines and as a
// trimmed key/value pair split at its first "=". Well-formedness is lost for any line without "=",
// with a key that is not plain, or holding "<" or ">", and for a body with no lines. For example,
// "status = ok\r\nReceipt=A1" gives two entries and stays well formed.
FilingAnswer ParseFilingAnswer(const QByteArray& body) {
    FilingAnswer answer;
    const QString text = QString::fromUtf8(body);
    answer.wellFormed = true;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty()) continue;
        answer.lines << line;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first "=" splits: "Note=a=b" gives the key Note and the value "a=b".
        if (eq < 0) answer.entries.append({line.trimmed(), QString()});
        else answer.entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
        if (eq < 0 || !IsPlainKey(answer.entries.last().first) || line.contains(QLatin1Char('<')) ||
            line.contains(QLatin1Char('>')))
            answer.wellFormed = false;
    }
    // Bytes that are not UTF-8 are not text of the service.
    if (text.contains(QChar::ReplacementCharacter)) answer.wellFormed = false;
    if (answer.lines.isEmpty()) answer.wellFormed = false;
    return answer;
}

// An empty result means no accepted receipt. "status" must be "ok" in any case, and the receipt
// must be 1 to 64 characters, each printable. So "status=OK" with "Receipt=R-12" gives "R-12",
// while a receipt holding a tab gives nothing.
QString AcceptedReceipt(const FilingAnswer& answer) {
    if (!answer.wellFormed) return QString();
    if (answer.value(QStringLiteral("status")).value_or(QString()).toLower() != QLatin1String("ok")) return QString();
    const QString receipt = answer.value(QStringLiteral("Receipt")).value_or(QString());
    if (receipt.isEmpty() || receipt.size() > 64) return QString();
    for (QChar c : receipt)
        if (!IsPrintable(c)) return QString();
    return receipt;
}

QString EscapeControlCharacters(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            out += QStringLiteral("\\\\");
        } else if (IsPrintable(c)) {
            out += c;
        } else if (c.unicode() < 0x100) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u{%1}").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

// An address without a scheme counts as plain HTTP too.
bool FilingUrlIsPlainHttp(const QString& url) {
    return QUrl(url.trimmed()).scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
           QUrl(url.trimmed()).scheme().isEmpty();
}

// Plain HTTP to "localhost" or to a literal loopback address is not counted, since it stays on the
// machine. Host names other than localhost are not resolved.
bool FilingUrlIsUnencrypted(const QString& url) {
    if (!FilingUrlIsPlainHttp(url)) return false;
    const QString host = QUrl(url.trimmed()).host().toLower();
    if (host == QLatin1String("localhost")) return false;
    QHostAddress address;
    if (address.setAddress(host)) {
        if (address.isLoopback()) return false;
    }
    return true;
}

QString FilingBaseUrl(const QString& configured) {
    QString base = configured.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

FilingExchange::FilingExchange(Log& log, FilingExchangeSettings settings, QObject* parent)
    : QObject(parent), log_(log), settings_(std::move(settings)), base_(FilingBaseUrl(settings_.baseUrl)),
      manager_(nullptr) {}

FilingExchange::~FilingExchange() = default;

// The filer ID goes into the query as given; ElectronicFiling passes only IDs of digits, letters
// and "-".
QString FilingExchange::verifyUrl() const {
    return base_ + QStringLiteral("/VerifyFilerid?Filerid=") + settings_.filerId;
}

// "&DebugMode=T" is added only when the settings ask for debug mode.
QString FilingExchange::uploadUrl() const {
    return base_ + QStringLiteral("/PutFile?Filerid=") + settings_.filerId +
           (settings_.debugMode ? QStringLiteral("&DebugMode=T") : QString());
}

// ok is true, with the status code and the body, only for a finished 2xx answer with no network
// error and no abort; any other ending sets error.
FilingExchange::Result FilingExchange::send(const QUrl& url, QIODevice* upload) {
    Result result;
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    // Every request on a connection of its own: on a kept-alive connection that the service has
    // dropped meanwhile the network layer would send the request again on a new one, which the
    // upload (read once, see OneWayBody) cannot be; the filing would hang after its headers.
    // The network layer keeps connections per access manager: a manager of its own for each
    // request, gone with its connections when the request has ended.
    request.setRawHeader("Connection", "close");
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // manager_ points at this stack manager only during the call; Forget clears it on every return
    // path.
    manager_ = &manager;
    struct Forget {
        QNetworkAccessManager*& m;
        ~Forget() { m = nullptr; }
    } forget{manager_};
    // Redirects are not followed, so neither the upload nor the credentials go to another address;
    // a 3xx comes back as an error naming its Location.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (upload) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        // Taken before any read, so it is the full archive size; not buffering leaves the body
        // unrewindable, as OneWayBody requires.
        request.setHeader(QNetworkRequest::ContentLengthHeader, upload->bytesAvailable());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    }

    // The credentials go only to the service's own host, and only once: a second challenge
    // means they were refused.
    // Over plain HTTP they are never sent: a Basic answer would carry the password in clear.
    bool answered = false;
    const QString host = url.host();
    const bool plain = FilingUrlIsPlainHttp(url.toString());
    QMetaObject::Connection auth = connect(
        manager_, &QNetworkAccessManager::authenticationRequired, this,
        [this, &answered, host, plain](QNetworkReply* r, QAuthenticator* authenticator) {
            if (plain) {
                if (!answered)
                    emit status(QStringLiteral("The filing web site asked for the password over a connection that is "
                                               "not encrypted; it was not sent."));
                answered = true;
                return;
            }
            // A challenge from another host than this request's gets no credentials.
            if (answered || r->url().host().compare(host, Qt::CaseInsensitive) != 0) return;
            answered = true;
            authenticator->setUser(settings_.userName);
            authenticator->setPassword(settings_.password);
        });

    // QPointer becomes null if the reply is deleted meanwhile, which the check after the loop
    // relies on.
    QPointer<QNetworkReply> reply = upload ? manager_->post(request, upload) : manager_->get(request);
    QEventLoop loop;
    QTimer connectTimer, readTimer, overallTimer;
    for (QTimer* t : {&connectTimer, &readTimer, &overallTimer}) t->setSingleShot(true);
    QString abortReason;
    QByteArray body;
    // Aborts only a running reply and only once; the first reason is kept, so a time-out after a
    // size abort does not replace it.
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
    // The connect timer covers the wait before any sign of life, the read timer each silence after
    // it, and the overall timer the whole request.
    connect(&connectTimer, &QTimer::timeout, &loop, [&] { abortWith(kTimeOut); });
    connect(&readTimer, &QTimer::timeout, &loop, [&] { abortWith(kTimeOut); });
    connect(&overallTimer, &QTimer::timeout, &loop, [&] { abortWith(kTimeOut); });
    connect(reply, &QNetworkReply::socketStartedConnecting, &loop,
            [&] { state(QStringLiteral("Connecting to %1:%2").arg(url.host()).arg(url.port(80))); });
    connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64 sent, qint64 total) {
        if (sent > 0) alive();
        // Percent of the bytes sent: 50 of 200 gives 25.
        if (total > 0) emit progress(int(sent * 100 / total));
    });
    connect(reply, &QNetworkReply::requestSent, &loop, [&] {
        alive();
        state(QStringLiteral("Request sent"));
    });
    // A declared length over maxBytes aborts before the body arrives; readyRead still catches
    // answers with no length or a wrong one.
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
    // A reply that has already finished would not emit finished again, so the loop is skipped.
    if (!reply->isFinished()) loop.exec();
    // The handler captures locals by reference and is disconnected before they go.
    disconnect(auth);
    connectTimer.stop();
    readTimer.stop();
    overallTimer.stop();
    if (!reply) {
        result.error = QStringLiteral("The request ended without an answer.");
        return result;
    }
    // Deleted later, not now, because its status, headers and remaining data are still read below.
    reply->deleteLater();
    state(QStringLiteral("Finished"));
    // Takes what came after the last readyRead and applies the size limit to the full body.
    if (abortReason.isEmpty()) {
        body += reply->readAll();
        if (body.size() > limits_.maxBytes)
            abortReason = QStringLiteral("The answer of the filing web site is larger than %1 bytes.").arg(limits_.maxBytes);
    }
    // An abort's reason goes first: the aborted reply's status would not explain it.
    if (!abortReason.isEmpty()) {
        result.error = abortReason;
        return result;
    }
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = statusValue.isValid() ? statusValue.toInt() : 0;
    // A non-2xx status gives, for example, "HTTP 404 Not Found" before any network error is looked
    // at. Code 0 means no HTTP status: the network error if there is one, else the no-answer
    // message.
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
    result.code = code;
    result.body = body;
    return result;
}

// For 25 lines, shows the first 20 escaped, then "(5 more lines of the answer not shown)".
void FilingExchange::showAnswer(const FilingAnswer& answer) {
    // An error page may be long: its first lines tell enough.
    constexpr int kShown = 20;
    for (int i = 0; i < answer.lines.size() && i < kShown; ++i) emit status(EscapeControlCharacters(answer.lines.at(i)));
    if (answer.lines.size() > kShown)
        emit status(QStringLiteral("(%1 more lines of the answer not shown)").arg(answer.lines.size() - kShown));
}

void FilingExchange::uploadFailed() {
    const QString text = QStringLiteral("Error during filing transmission: ") + uploadUrl();
    emit status(text);
    log_.write(text);
    emit status(kInternet);
}

// Asks only when a check is set; a stop sets interrupted_, which ElectronicFiling copies into its
// outcome.
bool FilingExchange::stopHere() {
    if (!stopCheck_ || !stopCheck_()) return false;
    interrupted_ = true;
    const QString text = QStringLiteral("Interrupted before sending: nothing was filed.");
    emit status(text);
    log_.write(text);
    return true;
}

// Clears the receipt and the flag first, so each run reports only itself. Order: stop check,
// verify, read the archive, stop check, upload. It returns false at the first failure and true
// only with a receipt.
bool FilingExchange::run(const QString& archivePath) {
    receipt_.clear();
    interrupted_ = false;
    if (stopHere()) return false;
    log_.write(QStringLiteral("Validating Organization FilerID"));
    emit status(QStringLiteral("Validating Organization Filerid"));
    Result verify = send(QUrl(verifyUrl()), nullptr);
    if (!verify.ok) {
        emit status(kNotAccepted);
        emit status(EscapeControlCharacters(verify.error));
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
    // Verification needs only a well-formed ok status, no receipt.
    if (!answer.wellFormed || value.toLower() != QLatin1String("ok")) {
        emit status(kNotAccepted);
        // The message tells apart an empty body, a well-formed answer with another status (shown
        // escaped), and an answer that is not key=value lines.
        const QString text =
            verify.body.trimmed().isEmpty()
                ? QStringLiteral("Error during account validation: the filing web site gave an empty answer.")
            : answer.wellFormed
                ? QStringLiteral("Error during account validation: ") + EscapeControlCharacters(value)
                : QStringLiteral("Error during account validation: the answer of the filing web site is not one of "
                                 "its key=value answers.");
        emit status(text);
        log_.write(text);
        return false;
    }
    emit status(QStringLiteral("FilerID validated"));
    log_.write(QStringLiteral("Transmitting Filing"));
    emit status(QStringLiteral("Transmitting Filing"));

    QFile archive(archivePath);
    QByteArray bytes;
    // Read whole before anything is sent, so a read failure stops the filing before the upload and
    // the size is known.
    if (archive.open(QIODevice::ReadOnly)) bytes = archive.readAll();
    if (!archive.isOpen() || archive.error() != QFileDevice::NoError) {
        emit status(kNotAccepted);
        emit status(archive.errorString());
        log_.write(QStringLiteral("Exception Creating Filing Stream"));
        uploadFailed();
        return false;
    }
    // The last point where stopping leaves nothing filed; once the upload starts it runs to its answer.
    if (stopHere()) return false;
    OneWayBody body(bytes);
    // The upload reads through QIODevice, which needs the device open.
    body.open(QIODevice::ReadOnly);
    emit progress(0);
    Result upload = send(QUrl(uploadUrl()), &body);
    if (!upload.ok) {
        emit status(kNotAccepted);
        emit status(EscapeControlCharacters(upload.error));
        log_.write(QStringLiteral("Exception Posting Filing"));
        uploadFailed();
        return false;
    }
    answer = ParseFilingAnswer(upload.body);
    value = answer.value(QStringLiteral("status")).value_or(QString());
    // The upload has reached the service here; the only success is a receipt AcceptedReceipt
    // takes.
    receipt_ = AcceptedReceipt(answer);
    if (receipt_.isEmpty()) {
        emit status(kNotAccepted);
        // A plain refusal of the service is its lines; anything else (an error page, no receipt,
        // an empty answer) may or may not have been taken: the treasurer must ask before sending again.
        const bool refused = answer.wellFormed && value.toLower() != QLatin1String("ok");
        if (upload.body.trimmed().isEmpty())
            emit status(upload.code == 204 ? QStringLiteral("The filing web site answered \"No Content\" (HTTP 204).")
                                           : QStringLiteral("The filing web site gave an empty answer."));
        showAnswer(answer);
        // The log gets every line, not only the twenty shown.
        for (const QString& line : answer.lines) log_.write(QStringLiteral("Answer: ") + EscapeControlCharacters(line));
        if (refused) {
            log_.write(QStringLiteral("Error during file transmission or processing"));
        } else {
            emit status(kNoReceipt);
            log_.write(kNoReceipt);
        }
        return false;
    }
    if (settings_.debugMode) showAnswer(answer);
    emit status(QStringLiteral("Your filing was accepted. Receipt: ") + receipt_);
    log_.write(QStringLiteral("Filing was accepted with receipt ") + receipt_);
    return true;
}
