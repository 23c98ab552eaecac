#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

#include "store/log.h"

class DataEvents;
class IniFile;
class Prompter;
class TOptData;

// The data module: owns the one database connection and the state that lives for the whole run
// (preferences, log, folders, revision, statute change date, change cut-off, flags).
class Tdm {
public:
    static inline const QString kSettingsFileName = QStringLiteral("LEDRAPRG.ini");
    static inline const QString kDatabaseFileName = QStringLiteral("ledradb.gdb");

    explicit Tdm(Prompter& prompter);
    ~Tdm();
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    // The creation steps: folders, log, settings, connection, revisions, office refresh. False
    // when the program cannot go on (the reason has been shown); a failed revision step is
    // reported through the application error handler and the rest is skipped, the result
    // staying true.
    bool open();

    QSqlDatabase& db() { return db_; }
    TOptData& opt() { return *opt_; }
    const TOptData& opt() const { return *opt_; }
    Log& log() { return log_; }
    Prompter& prompter() { return prompter_; }
    IniFile& settings() { return *settings_; }

    // The folders end with "/".
    const QString& applicationFolder() const { return appFolder_; }
    const QString& settingsFilePath() const { return settingsPath_; }
    const QString& temporaryFolder() const { return tempFolder_; }
    void setTemporaryFolder(const QString& folder) { tempFolder_ = folder; }
    const QString& databaseFile() const { return databaseFile_; }

    int databaseRevision() const { return revision_; }
    QDate statuteChangeDate() const { return statuteChangeDate_; }
    QDateTime changeCutoff() const { return changeCutoff_; }
    void setChangeCutoff(const QDateTime& at) { changeCutoff_ = at; }
    // After a deletion or a restore every row counts as changed.
    void resetChangeCutoff() { changeCutoff_ = QDateTime(QDate(1960, 1, 1), QTime(0, 0)); }
    bool debugMode() const { return debugMode_; }
    void setDebugMode(bool on) { debugMode_ = on; }
    bool closingForUpdate() const { return closingForUpdate_; }
    void setClosingForUpdate(bool on) { closingForUpdate_ = on; }

    // Announces committed changes of the data to whoever shows it (see UnitOfWork).
    DataEvents& events() { return *events_; }

    // Subscribes to the engine events other programs on the database post (see DataEvents): their
    // committed changes are announced here as a change of every committee's rows, their restores
    // through DataEvents::restoredElsewhere(). For the program, whose event loop delivers them.
    void listenToOtherPrograms();

    // Runs one statement without parameters through Statement (store/statement.h); a failure
    // throws DbError with the engine's message.
    void execSql(const QString& sql);
    // Runs a query that gives one value (null when no row); a failed fetch throws DbError.
    QVariant queryValue(const QString& sql);

    // Revision steps for a database at `revision`; throws DbError after logging and rolling back.
    void applyRevisions(int revision);
    // Rewrites the county offices in one transaction; on failure everything is rolled back and
    // nothing is reported.
    void refreshOfficeCodes();
    // Whether any transaction or name of the committee `filerId` changed at or after the cut-off.
    bool changedSinceCutoff(const QString& filerId);

    // Reads the preferences from the settings file (start-up), with the cycle rule.
    void readPreferences();
    // Writes the preferences to the settings file (close).
    void writePreferences();

    // "App Exception: " + message, logged and shown; the program goes on.
    void reportAppException(const QString& message);

private:
    // A database on a server that the server does not have: created after asking. True when it is
    // open now; otherwise serverMessage_ says why, or is empty when the server was not asked.
    bool openNewServerDatabase(const QString& user, const QString& password);

    Prompter& prompter_;
    std::unique_ptr<TOptData> opt_;
    std::unique_ptr<DataEvents> events_;
    std::unique_ptr<IniFile> settings_;
    Log log_;
    QSqlDatabase db_;
    QString connectionName_;
    QString appFolder_;
    QString settingsPath_;
    QString tempFolder_;
    QString databaseFile_;
    QString serverMessage_;
    int revision_ = 0;
    QDate statuteChangeDate_;
    QDateTime changeCutoff_;
    bool debugMode_ = false;
    bool closingForUpdate_ = false;
};
