#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/update/proxy_lookup.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class Tdm;

// Time limits and size cap of the request for the update description file.
struct UpdateRequestLimits {
    int connectMs = 20000;           // until the request has gone out
    int readMs = 20000;              // silence while waiting for or reading the answer
    int overallMs = 60000;           // the whole exchange
    qint64 maxBytes = 1024 * 1024;   // the answer's body
};

// Folders the placeholders of a target folder stand for. Each ends with "/" except the two
// system folders.
struct PlaceholderFolders {
    QString winSysDir;   // <WINSYSDIR>
    QString winDir;      // <WINDIR>
    QString tempDir;     // <TEMPDIR>
    QString installDir;  // <INSTALLDIR>

    // The folders of this machine: the system's library and root folders, TEMP (or the system
    // temporary folder), the program's folder.
    static PlaceholderFolders system();
};

// One newer file offered by the description file.
struct UpdateItem {
    QString fileName;
    QString version;
    QDateTime dateTime;
    QString downloadUrl;   // ends with "/"
    QString targetFolder;  // placeholders replaced, ends with "/"
    bool flag = false;
};

// Splits a comma-separated value: only commas separate; an item may be enclosed in double quotes
// (a doubled quote inside stands for one) and may then contain commas.
QStringList SplitCommaText(const QString& text);

// -1, 0 or 1 as a is older than, the same as, or newer than b. Versions are four numbers
// separated by "."; a missing or non-numeric part counts as 0.
int CompareVersions(const QString& a, const QString& b);

// Replaces the placeholders (case ignored) in one pass: text that a replacement brings in is not
// looked at again.
QString ExpandPlaceholders(const QString& path, const PlaceholderFolders& folders);

// A date "mm/dd/yyyy" (one-digit month and day accepted) and a time "hh:mm[:ss]" in 24 hours or
// with AM/PM; fixed formats, whatever the machine's language.
std::optional<QDate> ParseUpdateDate(const QString& text);
std::optional<QTime> ParseUpdateTime(const QString& text);

// One value of section FILES: seven items, a readable date and time. Null when the entry is to be
// skipped; `problem`, when given, then says what could not be read.
std::optional<UpdateItem> ParseUpdateEntry(const QString& value, const PlaceholderFolders& folders,
                                           QString* problem = nullptr);

// The update check: fetches the description file named by UPDATER/UpdateURL into
// "ledraupdate.ini" in the temporary folder and compares its entries with UPDATER/LastVersion.
// Download failures are shown through the data module's Prompter and logged; an address that is
// not plain http, and an answer without entries to compare, are only logged. Made for one check.
class TWebUpdater : public QObject {
    Q_OBJECT
public:
    static constexpr int kUpdateAvailable = 1;
    static constexpr int kNoUpdate = 0;
    static constexpr int kFailed = -1;
    static inline const QString kDownloadFileName = QStringLiteral("ledraupdate.ini");

    explicit TWebUpdater(Tdm& dm, QObject* parent = nullptr);
    ~TWebUpdater() override;

    using ProxyLookup = std::function<ProxyLookupResult(const QString& protocol, int defaultPort)>;
    // Defaults to the desktop's proxy values.
    void setProxyLookup(ProxyLookup lookup) { proxyLookup_ = std::move(lookup); }
    void setLimits(const UpdateRequestLimits& limits) { limits_ = limits; }
    void setPlaceholderFolders(const PlaceholderFolders& folders) { folders_ = folders; }

    // Starts the check; `finished` is emitted once with the result, possibly before start()
    // returns (connect first).
    void start();
    // Starts the check and waits for its result while events run.
    int check();

    bool isFinished() const { return finished_; }
    int result() const { return result_; }
    const QList<UpdateItem>& items() const { return items_; }
    QString downloadFile() const;

signals:
    void finished(int result);

private:
    void finish(int result);
    void abortWith(const QString& reason);
    void onMetaData();
    void onReadyRead();
    void onReplyFinished();
    int evaluateFile();

    Tdm& dm_;
    ProxyLookup proxyLookup_;
    UpdateRequestLimits limits_;
    PlaceholderFolders folders_;

    QString url_;
    QString lastVersion_;
    QNetworkAccessManager* manager_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QTimer* connectTimer_ = nullptr;
    QTimer* readTimer_ = nullptr;
    QTimer* overallTimer_ = nullptr;
    QByteArray body_;
    QString abortReason_;
    QList<UpdateItem> items_;
    bool started_ = false;
    bool finished_ = false;
    int result_ = kFailed;
};
