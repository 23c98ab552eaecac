#include "store/tdm.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QUuid>

#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "platform/safe_file.h"
#include "platform/signal_watcher.h"
#include "store/data_events.h"
#include "store/database_file.h"
#include "store/db_error.h"
#include "store/ini_file.h"
#include "store/native_statement.h"
#include "store/opt_data.h"
#include "store/periods.h"
#include "store/revisions.h"
#include "store/server_database.h"
#include "store/sql_text.h"
#include "store/statement.h"
#include "store/unit_of_work.h"
#include "store/version_info.h"

namespace {
const QString kUpdater = QStringLiteral("UPDATER");
const QString kDb = QStringLiteral("db");


bool looksLikeFileInUse(const QString& message) {
    return message.contains(QLatin1String("lock"), Qt::CaseInsensitive) &&
           message.contains(QLatin1String("already opened"), Qt::CaseInsensitive);
}
}  // namespace

Tdm::Tdm(Prompter& prompter)
    : prompter_(prompter), opt_(std::make_unique<TOptData>()), events_(std::make_unique<DataEvents>()) {}

Tdm::~Tdm() {
    if (db_.isValid()) {
        if (db_.isOpen()) db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

bool Tdm::open() {
    // The day the contribution statute changed.
    statuteChangeDate_ = QDate(2016, 11, 9);
    // The connection is made below; the preferences exist with their defaults.
    debugMode_ = false;
    tempFolder_ = AppPaths::temporaryFolder();
    QString folderProblem;
    if (!SafeFile::preparePrivateFolder(tempFolder_, &folderProblem)) {
        prompter_.error(folderProblem);
        return false;
    }
    appFolder_ = AppPaths::applicationFolder();
    QDir().mkpath(appFolder_);
    settingsPath_ = appFolder_ + kSettingsFileName;
    // What changes from now on counts for the limit check at close.
    changeCutoff_ = Clock::now();
    log_.setFolder(appFolder_ + QStringLiteral("log/"));
    log_.write(QStringLiteral("AppPath=") + appFolder_);
    log_.write(QStringLiteral("IniFile=") + settingsPath_);
    settings_ = std::make_unique<IniFile>(settingsPath_, &log_);
    log_.write(QStringLiteral("Saving application version ") + ShortVersion());
    // An empty version would offer every listed file as an update at every start.
    if (!ShortVersion().isEmpty()) settings_->writeString(kUpdater, QStringLiteral("LastVersion"), ShortVersion());
    settings_->deleteKey(kUpdater, QStringLiteral("LastSFUpdate"));
    if (!settings_->valueExists(kUpdater, QStringLiteral("UpdateURL")))
        settings_->writeString(kUpdater, QStringLiteral("UpdateURL"), DefaultAddresses::kUpdate);
    QString path = settings_->readString(kDb, QStringLiteral("path"), appFolder_);
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    databaseFile_ = path + kDatabaseFileName;
    const QString user = settings_->readString(kDb, QStringLiteral("username"), QStringLiteral("sysdba"));
    const QString password = settings_->readString(kDb, QStringLiteral("password"), QStringLiteral("plumtrees"));

    // The engine's own configuration, where only this user can write: the program and ledra-cli
    // run the engine the same way.
    QString engineProblem;
    if (!DatabaseFile::prepareEmbeddedEngine(DatabaseFile::engineConfigFolder(appFolder_), &engineProblem)) {
        log_.write(engineProblem);
        prompter_.error(engineProblem);
        return false;
    }
    if (DatabaseFile::isLocalPath(databaseFile_) && !QFileInfo::exists(databaseFile_)) {
        QString error;
        log_.write(QStringLiteral("Creating database ") + databaseFile_);
        if (!DatabaseFile::createWithSchema(databaseFile_, user, password, &error)) {
            prompter_.error(QStringLiteral("Error opening database \r\n") + error);
            return false;
        }
    }
    connectionName_ = QStringLiteral("ledra-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName_);
    db_.setDatabaseName(databaseFile_);
    db_.setUserName(user);
    db_.setPassword(password);
    db_.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db_.open() && !openNewServerDatabase(user, password)) {
        QString message = db_.lastError().databaseText().trimmed();
        if (message.isEmpty()) message = db_.lastError().text();
        if (looksLikeFileInUse(message))
            message += QStringLiteral("\r\nThe database is in use by another program. Close that program and try again.");
        if (!serverMessage_.isEmpty()) message = serverMessage_;
        prompter_.error(QStringLiteral("Error opening database \r\n") + message);
        return false;
    }
    // The engine is loaded now and has put in its own INT and TERM handlers: ours replace them.
    SignalWatcher::engineLoaded();
    revision_ = queryValue(QStringLiteral("SELECT DATABASEREVISION FROM GLOBALCONTROL")).toInt();
    // Bring the database up to this program's revision and the county offices up to date.
    try {
        applyRevisions(revision_);
        refreshOfficeCodes();
    } catch (const DbError& e) {
        reportAppException(e.message());
        return true;
    }
    closingForUpdate_ = false;
    return true;
}

bool Tdm::openNewServerDatabase(const QString& user, const QString& password) {
    if (DatabaseFile::isLocalPath(databaseFile_)) return false;
    serverMessage_.clear();
    return ServerDatabase::offerToCreate(prompter_, log_, databaseFile_, user, password, &serverMessage_) &&
           db_.open();
}

namespace {

// Counts the queued calls that reach an object.
class QueuedCallCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MetaCall) ++count;
        return false;
    }
};

}  // namespace

void Tdm::listenToOtherPrograms() {
    QSqlDriver* driver = db_.driver();
    if (!driver || !driver->hasFeature(QSqlDriver::EventNotifications)) return;
    int subscribed = 0;
    for (const QString& event : {DataEvents::kChanged, DataEvents::kRestored}) {
        if (driver->subscribedToNotifications().contains(event)) continue;
        if (driver->subscribeToNotification(event))
            ++subscribed;
        else
            log_.write(QStringLiteral("Not told of other programs' changes: ") + driver->lastError().text());
    }
    // The engine answers each new subscription at once, from a thread of its own, and the
    // driver hands that answer over as a queued call. A connection closed while an answer is
    // still on its way has crashed the engine's client library, so the answers are taken here,
    // before anything can close the connection (within a second or two at the most).
    if (subscribed > 0) {
        QueuedCallCounter answers;
        driver->installEventFilter(&answers);
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            QCoreApplication::sendPostedEvents(driver, QEvent::MetaCall);
            if (answers.count >= subscribed || waited.elapsed() > 2000) break;
            QThread::msleep(1);
        }
        driver->removeEventFilter(&answers);
    }
    QObject::disconnect(driver, &QSqlDriver::notification, events_.get(), nullptr);
    QObject::connect(driver, &QSqlDriver::notification, events_.get(), [this](const QString& event) {
        if (!events_->takeForeign(event)) return;
        if (event == DataEvents::kRestored) {
            emit events_->restoredElsewhere();
            return;
        }
        // The event does not say what changed: every committee's rows count as changed.
        ChangeSet every = ChangeSet::periods() + ChangeSet::limits();
        try {
            Statement committees(db_, QStringLiteral("SELECT FILERID FROM ORGS"));
            committees.run();
            while (committees.next()) {
                const QString filerId = committees.value(0).toString();
                every += ChangeSet::committee(filerId) + ChangeSet::allNames(filerId) +
                         ChangeSet::allTransactions(filerId);
            }
        } catch (const DbError& e) {
            log_.write(QStringLiteral("Reading the committees after another program's change: ") + e.message());
        }
        events_->announce(every);
    });
}

void Tdm::execSql(const QString& sql) {
    Statement(db_, sql).run();
}

QVariant Tdm::queryValue(const QString& sql) {
    return Statement(db_, sql).single();
}

void Tdm::applyRevisions(int revision) {
    if (revision >= Revisions::kCurrentRevision) return;
    try {
        for (const Revisions::Step& step : Revisions::steps()) {
            if (step.number <= revision) continue;
            for (const QStringList& transaction : step.transactions) {
                UnitOfWork work(*this);
                for (const QString& sql : transaction) execSql(sql);
                work.commit();
            }
        }
        UnitOfWork work(*this);
        execSql(QStringLiteral("UPDATE GLOBALCONTROL SET DATABASEREVISION = %1").arg(Revisions::kCurrentRevision));
        work.commit();
    } catch (const DbError& e) {
        log_.write(QStringLiteral("Exception during update database. ") + e.message());
        throw;
    }
}

void Tdm::refreshOfficeCodes() {
    // Every start rewrites the offices. Another program on the database rewriting them at the same
    // moment must not hold this one's start (a report, an export) until it commits: the rows it
    // holds fail at once here, and the offices it writes are the same.
    try {
        NativeTransaction work(db_, NativeTransaction::Mode::WriteNoWait);
        for (const QString& sql : Revisions::officeRefreshStatements()) work.execute(sql);
        work.commit();
    } catch (const DbError& e) {
        // Rolled back; the old offices stay.
        log_.write(QStringLiteral("The county offices were left as they were: ") + e.message());
    }
}

bool Tdm::changedSinceCutoff(const QString& filerId) {
    const QString where = QStringLiteral("\nwhere filerid = ") + SqlQuote(filerId) +
                          QStringLiteral("\nand Modified_Date >= ") + SqlDateTimeLiteral(changeCutoff_);
    const int transactions = queryValue(QStringLiteral("select count(*) from TRANSACT") + where).toInt();
    const int names = queryValue(QStringLiteral("select count(*) from NAMELIST") + where).toInt();
    return transactions > 0 || names > 0;
}

void Tdm::readPreferences() {
    TOptData::PeriodLookups lookups;
    lookups.cycleHasPeriods = [this](int cycle) {
        try {
            return queryValue(QStringLiteral("select count(*) from PERIODS where CYCLE = %1").arg(cycle)).toInt() > 0;
        } catch (const DbError&) {
            return false;
        }
    };
    lookups.periodOfDate = [this](const QDate& date) { return PeriodOfDate(*this, date); };
    settings_->reload();
    opt_->read(*settings_, lookups);
    debugMode_ = opt_->DebugMode;
}

void Tdm::writePreferences() { opt_->write(*settings_); }

void Tdm::reportAppException(const QString& message) {
    const QString text = QStringLiteral("App Exception: ") + message;
    log_.write(text);
    prompter_.error(text);
}
