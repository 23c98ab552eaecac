#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Log;
class QIODevice;
class QNetworkAccessManager;
class QUrl;

// Time limits and size cap of each request to the filing web service.
struct FilingLimits {
    int connectMs = 5000;           // until the connection stands
    int readMs = 60000;             // silence while sending, waiting or reading
    int overallMs = 120000;         // the whole request
    qint64 maxBytes = 64 * 1024;    // the answer's body
};

// An answer of the service: lines of key=value.
struct FilingAnswer {
    QStringList lines;                        // every non-empty line, CR removed
    QList<QPair<QString, QString>> entries;   // split at the first "=", both sides trimmed
    // Every line is "key=value" with a plain key and no markup: an error page that happens to hold
    // a "status=ok" line is not an answer of the service.
    bool wellFormed = false;

    // The value of the first line with this key (case ignored); empty when there is none.
    std::optional<QString> value(const QString& key) const;
};
FilingAnswer ParseFilingAnswer(const QByteArray& body);

// The receipt of an accepted filing: the answer is well formed, its status is "ok" and its receipt
// is 1 to 64 printable characters. Empty otherwise.
QString AcceptedReceipt(const FilingAnswer& answer);

// Text from the service as it may be shown or logged: control characters (and other characters
// that cannot be printed) written as \xNN or \u{NNNN}, so that an answer cannot move the cursor,
// clear the terminal or forge lines of the log.
QString EscapeControlCharacters(const QString& text);

// True for an address whose traffic can be read on the way: plain "http://" to a host outside
// the loopback network 127.0.0.0/8 (and other than "localhost" and ::1).
bool FilingUrlIsUnencrypted(const QString& url);
// True for any plain "http://" address: the service's password challenge is never answered there.
bool FilingUrlIsPlainHttp(const QString& url);

// The base address without its trailing "/" characters.
QString FilingBaseUrl(const QString& configured);

// What the exchange is told.
struct FilingExchangeSettings {
    QString baseUrl;   // the FilingURL preference
    QString filerId;
    QString userName;  // answers an authentication challenge of the service's host
    QString password;
    bool debugMode = false;
};

// Verifies the filer ID with the filing web service and uploads the archive. Status lines (for
// the person) and progress are signalled; log lines go to the program's log. Redirects are not
// followed: a redirected upload would arrive as a request without the filing.
class FilingExchange : public QObject {
    Q_OBJECT
public:
    FilingExchange(Log& log, FilingExchangeSettings settings, QObject* parent = nullptr);
    ~FilingExchange() override;

    void setLimits(const FilingLimits& limits) { limits_ = limits; }
    // Asked before each request goes out; true stops the exchange there (`interrupted()`).
    void setStopCheck(std::function<bool()> check) { stopCheck_ = std::move(check); }
    bool interrupted() const { return interrupted_; }

    QString verifyUrl() const;
    QString uploadUrl() const;

    // Runs both requests, letting events run meanwhile; true when the service accepted the
    // filing with a receipt. An answer without a receipt is not an acceptance.
    bool run(const QString& archivePath);
    const QString& receipt() const { return receipt_; }

signals:
    void status(const QString& line);
    void progress(int percent);

private:
    struct Result {
        bool ok = false;
        QString error;  // what went wrong, for the person
        int code = 0;   // the HTTP status
        QByteArray body;
    };
    Result send(const QUrl& url, QIODevice* upload);
    void uploadFailed();
    void showAnswer(const FilingAnswer& answer);

    Log& log_;
    FilingExchangeSettings settings_;
    FilingLimits limits_;
    QString base_;
    QNetworkAccessManager* manager_;
    QString receipt_;
    std::function<bool()> stopCheck_;
    bool interrupted_ = false;
    bool stopHere();
};
