#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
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

    // The value of the first line with this key (case ignored); empty when there is none.
    std::optional<QString> value(const QString& key) const;
};
FilingAnswer ParseFilingAnswer(const QByteArray& body);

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

    QString verifyUrl() const;
    QString uploadUrl() const;

    // Runs both requests, letting events run meanwhile; true when the service accepted the
    // filing. `receipt()` is empty when it accepted without one.
    bool run(const QString& archivePath);
    const QString& receipt() const { return receipt_; }

signals:
    void status(const QString& line);
    void progress(int percent);

private:
    struct Result {
        bool ok = false;
        QString error;  // what went wrong, for the person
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
};
