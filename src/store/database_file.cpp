/*
 * Prepares the embedded Firebird engine and makes new database files. prepareEmbeddedEngine finds
 * an installed engine, has checkEngineFolder fill a per-user folder with links to its files,
 * writes its own firebird.conf there and points FIREBIRD and FIREBIRD_LOCK at it; this has to
 * happen before the engine is first used. createWithSchema calls create for an empty file, then
 * fillWithSchema, which opens the file through a Qt connection and feeds the schema and
 * reference-row scripts to runScript, which cuts them up with splitScript. A process-wide flag
 * keeps a successful or skipped preparation from running again.
 */
#include "store/database_file.h"

#include <ibase.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <memory>

#include "store/db_error.h"
#include "store/sql_text.h"
#include "store/unit_of_work.h"

// Resources of a static library are registered by hand.
static void initStoreResources() { Q_INIT_RESOURCE(store); }

namespace {
// Set once preparation has succeeded or been skipped; later calls return true at once without
// looking again.
bool g_enginePrepared = false;

// The first listed install folder that has a plugins subfolder wins, so the order decides between
// several installed engines; empty when none has one.
QString systemFirebirdRoot() {
    const QStringList candidates = {
        QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"),
        QStringLiteral("/usr/lib/aarch64-linux-gnu/firebird/3.0"),
        QStringLiteral("/usr/lib/firebird/3.0"),
        QStringLiteral("/opt/firebird"),
    };
    for (const QString& c : candidates)
        if (QFileInfo::exists(c + QStringLiteral("/plugins"))) return c;
    return {};
}

// fb_interpret moves p through the status vector and fills buffer with one message per call until
// none is left; the messages are joined one per line, and the result is empty when the vector
// holds none.
QString statusText(const ISC_STATUS* status) {
    QString out;
    char buffer[512];
    const ISC_STATUS* p = status;
    while (fb_interpret(buffer, sizeof buffer, &p)) {
        if (!out.isEmpty()) out += QLatin1Char('\n');
        out += QString::fromLocal8Bit(buffer);
    }
    return out;
}
}  // namespace

// lstat rather than stat, so a runtime folder that is a symbolic link fails S_ISDIR and is not
// used. The fallback is appended to applicationFolder with no separator, so that folder is
// expected to end with one.
QString DatabaseFile::engineConfigFolder(const QString& applicationFolder) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.isEmpty() && ::lstat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700)
        return QFile::decodeName(runtime) + QStringLiteral("/ledra-firebird");
    return applicationFolder + QStringLiteral("firebird");
}

bool DatabaseFile::checkEngineFolder(const QString& folder, const QString& engineRoot, QString* problem) {
    const QByteArray path = QFile::encodeName(folder);
    const auto refuse = [&](const QString& why) {
        *problem = QStringLiteral("The database engine's settings folder %1 cannot be used safely: %2. "
                                  "Remove it (or have its owner remove it) and start the program again.")
                       .arg(folder, why);
        return false;
    };
    struct stat st {};
    // lstat again: a link planted where the folder should be is refused as not a folder rather
    // than followed. Only the parent is made with default modes; the folder itself gets 0700,
    // which the umask can only narrow.
    if (::lstat(path.constData(), &st) != 0) {
        if (!QDir().mkpath(QFileInfo(folder).absolutePath()) || ::mkdir(path.constData(), 0700) != 0 ||
            ::lstat(path.constData(), &st) != 0)
            return refuse(QStringLiteral("it cannot be created"));
    }
    if (!S_ISDIR(st.st_mode)) return refuse(QStringLiteral("it is not a folder"));
    if (st.st_uid != ::getuid()) return refuse(QStringLiteral("it belongs to another user"));
    // 022 covers the group and others write bits; read access for others is allowed here, unlike
    // the lock folder.
    if ((st.st_mode & 022) != 0) return refuse(QStringLiteral("other users can write to it"));

    const QDir dir(folder);
    const QDir engine(engineRoot);
    // Everything of the installed engine is linked, only its configuration is our own.
    for (const QFileInfo& fi : engine.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        // Skipped so that the firebird.conf written by prepareEmbeddedEngine is used instead of
        // the installed one.
        if (fi.fileName() == QLatin1String("firebird.conf")) continue;
        const QString link = dir.filePath(fi.fileName());
        const QByteArray linkPath = QFile::encodeName(link);
        struct stat ls {};
        // A missing entry is linked to the installed file. An existing one passes only as this
        // user's symbolic link whose target is exactly that file, so a second start, with the
        // links already made, passes every check.
        if (::lstat(linkPath.constData(), &ls) != 0) {
            if (!QFile::link(fi.absoluteFilePath(), link)) return refuse(QStringLiteral("a link cannot be made in it"));
            continue;
        }
        if (!S_ISLNK(ls.st_mode) || ls.st_uid != ::getuid())
            return refuse(QStringLiteral("%1 in it is not this user's link").arg(fi.fileName()));
        if (QFileInfo(link).symLinkTarget() != fi.absoluteFilePath())
            return refuse(QStringLiteral("%1 in it points outside the installed engine").arg(fi.fileName()));
    }
    return true;
}

bool DatabaseFile::prepareEmbeddedEngine(const QString& folder, QString* problem) {
    if (g_enginePrepared) return true;
    // An engine the person chose through FIREBIRD is left alone and counts as prepared.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD")) {
        g_enginePrepared = true;
        return true;
    }
    const QString root = systemFirebirdRoot();
    // No known installation: nothing is set up, and the call still succeeds and counts as
    // prepared.
    if (root.isEmpty()) {
        g_enginePrepared = true;
        return true;
    }
    if (!checkEngineFolder(folder, root, problem)) return false;
    const QDir dir(folder);
    // The engine's lock files in a folder of this user, not the machine-wide /tmp/firebird: there
    // another user's stuck program held ours up at shutdown, and anyone could plant files. The
    // program and ledra-cli use the same configuration folder, so they share these locks.
    const QString lockFolder = dir.filePath(QStringLiteral("lock"));
    // A FIREBIRD_LOCK already set is kept as it is. Otherwise the lock folder must be this user's,
    // and 077 refuses any group or other access at all.
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QByteArray lockPath = QFile::encodeName(lockFolder);
        struct stat st {};
        if (::lstat(lockPath.constData(), &st) != 0 &&
            (::mkdir(lockPath.constData(), 0700) != 0 || ::lstat(lockPath.constData(), &st) != 0)) {
            *problem = QStringLiteral("The database engine's lock folder %1 cannot be created.").arg(lockFolder);
            return false;
        }
        if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
            *problem = QStringLiteral("The database engine's lock folder %1 cannot be used safely: it is not a folder "
                                      "of this user that only this user can use. Remove it and start the program "
                                      "again.")
                           .arg(lockFolder);
            return false;
        }
    }
    // Marked prepared before the configuration is written: a failed write or rename below does not
    // fail the call, because the folder has already passed its checks.
    g_enginePrepared = true;
    // Written whole and renamed into place: several processes may start at once and the engine
    // must never read a half-written file.
    const QString confPath = dir.filePath(QStringLiteral("firebird.conf"));
    // The process id gives each process its own temporary name, so processes starting at once
    // never write the same file; rename then replaces firebird.conf in one step.
    const QString tempPath = confPath + QStringLiteral(".") + QString::number(QCoreApplication::applicationPid());
    QFile conf(tempPath);
    if (conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        conf.write("# Written by Ledra: lets several of its processes open one database file.\n"
                   "ServerMode = SuperClassic\n");
        conf.close();
        // When the rename fails, the temporary file is removed and any firebird.conf already there
        // stays.
        if (::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(confPath).constData()) != 0)
            QFile::remove(tempPath);
    }
    // Reached only after every check has passed, so a refused folder never becomes the engine's
    // root.
    qputenv("FIREBIRD", QDir::cleanPath(dir.absolutePath()).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) qputenv("FIREBIRD_LOCK", QFile::encodeName(QDir::cleanPath(lockFolder)));
    return true;
}

// A name counts as remote when it starts with two or more characters that are not slashes,
// backslashes or colons, then optionally a slash and more such characters, then a colon.
// "db:/data/a.fdb" matches, while "C:\a.fdb" (a one-letter drive) and "/data/a.fdb" do not, so
// both are local.
bool DatabaseFile::isLocalPath(const QString& databaseName) {
    // "host:/folder/file" or "host/port:C:\folder\file" name a server; "/folder/file" does not.
    static const QRegularExpression remote(QStringLiteral("^[^/\\\\:]{2,}(/[^/\\\\:]+)?:"));
    return !remote.match(databaseName).hasMatch();
}

bool DatabaseFile::create(const QString& path, const QString& user, const QString& password,
                          QString* error) {
    // With zero database and transaction handles, executing CREATE DATABASE creates the file and
    // attaches db to it; the 3 passed to the call is the SQL dialect. Path, user and password each
    // go through SqlQuote into the text.
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const QString sql = QStringLiteral("CREATE DATABASE ") + SqlQuote(path) + QStringLiteral(" USER ") +
                        SqlQuote(user) + QStringLiteral(" PASSWORD ") + SqlQuote(password) +
                        QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8");
    const QByteArray text = sql.toUtf8();
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, text.constData(), 3, nullptr)) {
        if (error) *error = statusText(status);
        return false;
    }
    // Only detached here; the schema is filled through a separate Qt connection.
    isc_detach_database(status, &db);
    return true;
}

// The terminator counts only at the end of a trimmed line, so a ";" in the middle of a line does
// not split. Lines are gathered until one ends with the current terminator, which is then cut off
// the statement.
QStringList DatabaseFile::splitScript(const QString& script) {
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*(\\S*)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    for (QString line : script.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        // Blank and "--" lines are dropped only between statements; inside a statement they stay
        // part of its text.
        if (current.trimmed().isEmpty() && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))) continue;
        const auto m = setTerm.match(trimmed);
        // SET TERM is recognised only between statements and never becomes a statement itself.
        if (m.hasMatch() && current.trimmed().isEmpty()) {
            QString t = m.captured(1);
            // "SET TERM ^ ;" and "SET TERM ; ^": the new terminator comes first.
            if (t.endsWith(terminator) && t.size() > terminator.size()) t.chop(terminator.size());
            terminator = t;
            continue;
        }
        current += line + QLatin1Char('\n');
        if (trimmed.endsWith(terminator)) {
            QString s = current.trimmed();
            s.chop(terminator.size());
            if (!s.trimmed().isEmpty()) statements << s.trimmed();
            current.clear();
        }
    }
    // A last statement with no terminator is still kept.
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

// Statements run in order through one QSqlQuery; each CREATE commits the unit of work so far and
// opens a fresh one, and the rest commit together at the end.
bool DatabaseFile::runScript(QSqlDatabase& db, const QString& script, QString* error) {
    const QStringList statements = splitScript(script);
    try {
        auto work = std::make_unique<UnitOfWork>(db);
        // Run as text, not through Statement: preparing would turn the ":NAME" parameters inside
        // the procedure bodies into placeholders of the statement.
        QSqlQuery q(db);
        for (const QString& s : statements) {
            if (!q.exec(s)) {
                // The message carries at most the first 200 characters of the failing statement;
                // the open unit of work is left without commit.
                if (error) *error = q.lastError().text() + QStringLiteral("\n") + s.left(200);
                return false;
            }
            // Tables must exist, committed, before later statements can use them.
            if (s.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)) {
                work->commit();
                work = std::make_unique<UnitOfWork>(db);
            }
        }
        work->commit();
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    return true;
}

bool DatabaseFile::createWithSchema(const QString& path, const QString& user,
                                    const QString& password, QString* error) {
    // When create fails there is no file to remove; only a failure while filling removes the new
    // file.
    if (!create(path, user, password, error)) return false;
    if (fillWithSchema(path, user, password, error)) return true;
    QFile::remove(path);  // a half-made file would be taken for a database next time
    return false;
}

bool DatabaseFile::fillWithSchema(const QString& path, const QString& user, const QString& password,
                                  QString* error) {
    // Registers the resources so that the ":/store/..." script paths below resolve.
    initStoreResources();
    bool ok = true;
    // A fresh UUID in the name keeps this connection from replacing any other named connection.
    const QString connectionName = QStringLiteral("ledra-create-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
        db.setDatabaseName(path);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!db.open()) {
            if (error) *error = db.lastError().text();
            ok = false;
        }
        // Schema first, then reference rows, which need its tables. The loop stops at the first
        // failure and runs nothing when the open failed.
        for (const QString& name : {QStringLiteral(":/store/schema.sql"), QStringLiteral(":/store/reference_rows.sql")}) {
            if (!ok) break;
            QFile f(name);
            if (!f.open(QIODevice::ReadOnly)) {
                if (error) *error = QStringLiteral("Missing script ") + name;
                ok = false;
                break;
            }
            ok = runScript(db, QString::fromUtf8(f.readAll()), error);
        }
        // Closed even when the open failed.
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return ok;
}
