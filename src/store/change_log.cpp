/*
 * Builds the SQL that makes the change log (a table, an index, two sequences and one trigger per
 * logged table), sets the context variables the triggers read, and encodes and decodes the CHANGES
 * text. Per-connection state sits in dynamic properties of the connection's QSqlDriver: whether
 * user and workstation were set, whether the unit is named, the last command written and the
 * active scope's command. stampTransaction runs when an outermost unit begins, and nameTransaction
 * can name it afterwards; CommandScope supplies the command stampTransaction falls back on.
 */
#include "store/change_log.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSysInfo>
#include <QVariant>

#include "store/columns.h"
#include "store/statement.h"
#include "store/tdm.h"

namespace ChangeLog {

namespace {

// Property names on the connection's QSqlDriver, which keeps their values per connection.
const char* const kCommandProperty = "ledraChangeLogCommand";
const char* const kIdentifiedProperty = "ledraChangeLogIdentified";
const char* const kNamedProperty = "ledraChangeLogNamed";
const char* const kLastCommandProperty = "ledraChangeLogLastCommand";

// Any name containing PASSWORD in any case matches, OLDPASSWORD as well.
bool isSecret(const QString& column) { return column.contains(QLatin1String("PASSWORD"), Qt::CaseInsensitive); }

QString castText(const QString& value, const ColumnInfo& c) {
    // Text columns are cast to their own width (at least 1, so a zero width still gives valid
    // SQL), other types to 30 characters.
    const int width = c.isText() ? std::max(c.width, 1) : 30;
    return QStringLiteral("CAST(%1 AS VARCHAR(%2))").arg(value).arg(width);
}

// "-" for null, else "<bytes>#<text>".
QString encodedSql(const QString& value, const ColumnInfo& c) {
    const QString text = castText(value, c);
    // OCTET_LENGTH counts bytes, so 'abc' gives 3#abc and a two-byte character counts 2; a null
    // value nulls the whole concatenation, which COALESCE turns into '-'.
    return QStringLiteral("COALESCE(OCTET_LENGTH(%1) || '#' || %1, '-')").arg(text);
}

// The namespace and name are pasted into the SQL text; only the value is bound, cast to
// VARCHAR(255).
void setContext(QSqlDatabase& db, const QString& ns, const QString& name, const QVariant& value) {
    Statement q(db, QStringLiteral("SELECT RDB$SET_CONTEXT('%1', '%2', CAST(? AS VARCHAR(255))) FROM RDB$DATABASE")
                        .arg(ns, name));
    q.bind(0, value).single();  // the context is set when the row is fetched
}

QVariant context(QSqlDatabase& db, const QString& ns, const QString& name) {
    return Statement(db, QStringLiteral("SELECT RDB$GET_CONTEXT('%1', '%2') FROM RDB$DATABASE").arg(ns, name))
        .single();
}

// Runs `ddl` only when the catalogue has no such object: the step may meet a database that was
// brought back to an earlier revision number (the revisions run again from there).
QString unlessExists(const QString& catalogue, const QString& nameColumn, const QString& name, const QString& ddl) {
    // Single quotes in the DDL are doubled because it travels inside the quoted EXECUTE STATEMENT
    // text; the name is compared exactly, so it is given as the catalogue stores it.
    return QStringLiteral("EXECUTE BLOCK AS BEGIN IF (NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = '%3')) THEN "
                          "EXECUTE STATEMENT '%4'; END")
        .arg(catalogue, nameColumn, name, QString(ddl).replace(QLatin1Char('\''), QStringLiteral("''")));
}

// The command lives in the session's context, which the triggers read: it is written only when it
// differs from the one written last on the connection, so that a run of units of one command (a
// treasurer entering contributions) costs no statement of its own.
void setCommand(QSqlDatabase& db, const QString& name) {
    QSqlDriver* driver = db.driver();
    const QVariant last = driver->property(kLastCommandProperty);
    // An invalid property means nothing was written on this connection yet, so the first call
    // always writes, even for an empty name.
    if (last.isValid() && last.toString() == name) return;
    setContext(db, QStringLiteral("USER_SESSION"), QStringLiteral("LEDRA_COMMAND"),
               name.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(name));
    driver->setProperty(kLastCommandProperty, name);
}

}  // namespace

// Only TRANSACT and NAMELIST have a key after FILERID; any other table gets an empty name, and its
// log rows a null ROWKEY.
QString rowKeyColumn(const QString& table) {
    if (table == QLatin1String("TRANSACT")) return QStringLiteral("TRANSID");
    if (table == QLatin1String("NAMELIST")) return QStringLiteral("NAMEID");
    return QString();
}

QString triggerStatement(const QString& table) {
    const TableInfo* info = Columns::table(table);
    Q_ASSERT(info);
    QString body;
    // One IF per column, in the column table's order; the old and new encodings sit back to back,
    // the NAME= old new line-feed form DecodeChanges reads.
    for (const ColumnInfo& c : info->columns) {
        const QString name = c.columnName();
        if (isSecret(name)) continue;
        // IS DISTINCT FROM treats two nulls as equal, so an insert (OLD all null) logs only the
        // columns it sets and a delete only those that held a value.
        body += QStringLiteral("  IF (NEW.%1 IS DISTINCT FROM OLD.%1) THEN C = C || '%1=' || %2 || %3 || ASCII_CHAR(10);\n")
                    .arg(name, encodedSql(QStringLiteral("OLD.") + name, c), encodedSql(QStringLiteral("NEW.") + name, c));
    }
    const QString key = rowKeyColumn(table);
    // NEW's key for inserts and updates, OLD's for deletes, where NEW is null.
    const QString keyValue = key.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("COALESCE(NEW.%1, OLD.%1)").arg(key);
    // The trigger exits when the transaction set LEDRA_NOLOG and writes nothing when no column
    // differs, so an update changing no value leaves no row. The first logged row of a transaction
    // draws a unit from LEDRA_CHANGE_UNIT and stores it in the transaction's context, so later
    // rows on any logged table share it. POSITION 32000 runs it after triggers of lower position.
    return QStringLiteral(
               "CREATE OR ALTER TRIGGER LEDRA_LOG_%1 FOR %1 ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 32000 AS\n"
               "DECLARE C VARCHAR(8191) CHARACTER SET UTF8 = '';\n"
               "DECLARE U BIGINT;\n"
               "DECLARE I INTEGER;\n"
               "BEGIN\n"
               "  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'LEDRA_NOLOG') IS NOT NULL) THEN EXIT;\n"
               "%2"
               "  IF (C = '') THEN EXIT;\n"
               "  U = RDB$GET_CONTEXT('USER_TRANSACTION', 'LEDRA_UNIT');\n"
               "  IF (U IS NULL) THEN\n"
               "  BEGIN\n"
               "    U = GEN_ID(LEDRA_CHANGE_UNIT, 1);\n"
               "    I = RDB$SET_CONTEXT('USER_TRANSACTION', 'LEDRA_UNIT', U);\n"
               "  END\n"
               "  INSERT INTO CHANGELOG (CHANGEID, UNITID, CHANGED_AT, OSUSER, WORKSTATION, COMMANDNAME, TABLENAME,\n"
               "                         CHANGEKIND, FILERID, ROWKEY, CHANGES)\n"
               "  VALUES (GEN_ID(LEDRA_CHANGE_ID, 1), :\"U\", CURRENT_TIMESTAMP,\n"
               "          RDB$GET_CONTEXT('USER_SESSION', 'LEDRA_OSUSER'), RDB$GET_CONTEXT('USER_SESSION', 'LEDRA_HOST'),\n"
               "          RDB$GET_CONTEXT('USER_SESSION', 'LEDRA_COMMAND'), '%1',\n"
               "          CASE WHEN INSERTING THEN 'I' WHEN UPDATING THEN 'U' ELSE 'D' END,\n"
               "          TRIM(COALESCE(NEW.FILERID, OLD.FILERID)), %3, :\"C\");\n"
               "END")
        .arg(table, body, keyValue);
}

QList<QStringList> revisionTransactions() {
    QList<QStringList> out;
    // Each guarded statement sits in a list of its own, so each object is made in its own
    // transaction and a rerun skips what exists.
    out << QStringList{unlessExists(QStringLiteral("RDB$RELATIONS"), QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CHANGELOG"), QStringLiteral(
        "CREATE TABLE CHANGELOG (\n"
        "    CHANGEID INTEGER NOT NULL,\n"
        "    UNITID INTEGER NOT NULL,\n"
        "    CHANGED_AT TIMESTAMP NOT NULL,\n"
        "    OSUSER VARCHAR(60),\n"
        "    WORKSTATION VARCHAR(60),\n"
        "    COMMANDNAME VARCHAR(200),\n"
        "    TABLENAME VARCHAR(20) NOT NULL,\n"
        "    CHANGEKIND VARCHAR(1) NOT NULL,\n"
        "    FILERID VARCHAR(20),\n"
        "    ROWKEY INTEGER,\n"
        "    CHANGES VARCHAR(8191),\n"
        "    CONSTRAINT PK_CHANGELOG PRIMARY KEY (CHANGEID))"))};
    // Few indexes: every page a write touches is written when its unit commits, and posting must
    // stay quick. A row's history is found by this one; the last unit (the caption of Undo, read at
    // every opening of the Edit menu) by the descending one a later revision adds.
    out << QStringList{unlessExists(QStringLiteral("RDB$INDICES"), QStringLiteral("RDB$INDEX_NAME"), QStringLiteral("IX_CHANGELOG_ROW"),
                                    QStringLiteral("CREATE INDEX IX_CHANGELOG_ROW ON CHANGELOG (FILERID, ROWKEY)"))};
    // LEDRA_CHANGE_ID numbers log rows and LEDRA_CHANGE_UNIT numbers units; the trigger draws both
    // with GEN_ID.
    for (const char* sequence : {"LEDRA_CHANGE_ID", "LEDRA_CHANGE_UNIT"})
        out << QStringList{unlessExists(QStringLiteral("RDB$GENERATORS"), QStringLiteral("RDB$GENERATOR_NAME"),
                                        QString::fromLatin1(sequence),
                                        QStringLiteral("CREATE SEQUENCE ") + QString::fromLatin1(sequence))};
    // The triggers come last, after the table and sequences they use; being CREATE OR ALTER they
    // need no guard.
    for (const QString& t : kLoggedTables) out << QStringList{triggerStatement(t)};
    return out;
}

QString osUser() {
    // The first non-blank variable wins, cut to 60 characters, the width of OSUSER.
    for (const char* v : {"USER", "USERNAME", "LOGNAME"}) {
        const QString s = qEnvironmentVariable(v).trimmed();
        if (!s.isEmpty()) return s.left(60);
    }
    // Without the variables (a service, a bare container) the home folder is named for the user.
    const QString home = QDir::home().dirName();
    return home.isEmpty() ? QStringLiteral("unknown") : home.left(60);
}

QString workstation() {
    const QString h = QSysInfo::machineHostName().trimmed();
    // Cut to 60 characters, the width of WORKSTATION.
    return (h.isEmpty() ? QStringLiteral("unknown") : h).left(60);
}

void stampTransaction(QSqlDatabase& db, const QString& command) {
    QSqlDriver* driver = db.driver();
    // User and workstation are session variables, so they are set once per connection, tracked by
    // a flag on its driver.
    if (!driver->property(kIdentifiedProperty).toBool()) {
        Statement q(db, QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'LEDRA_OSUSER', CAST(? AS VARCHAR(60))), "
                                       "RDB$SET_CONTEXT('USER_SESSION', 'LEDRA_HOST', CAST(? AS VARCHAR(60))) "
                                       "FROM RDB$DATABASE"));
        q.bind(0, osUser()).bind(1, workstation()).single();
        driver->setProperty(kIdentifiedProperty, true);
    }
    // An explicit command wins over the active CommandScope, cut to 200 characters, the width of
    // COMMANDNAME; when both are empty the unit stays unnamed, so nameTransaction can name it
    // later.
    const QString name = (command.isEmpty() ? CommandScope::current(db) : command).left(200);
    driver->setProperty(kNamedProperty, !name.isEmpty());
    setCommand(db, name);
}

void nameTransaction(QSqlDatabase& db, const QString& command) {
    // Once the unit is named, later calls keep the first name.
    if (command.isEmpty() || db.driver()->property(kNamedProperty).toBool()) return;
    setCommand(db, command.left(200));
    db.driver()->setProperty(kNamedProperty, true);
}

qint64 unitInProgress(QSqlDatabase& db) {
    // A transaction that logged nothing has no LEDRA_UNIT, and the null converts to 0.
    return context(db, QStringLiteral("USER_TRANSACTION"), QStringLiteral("LEDRA_UNIT")).toLongLong();
}

void continueUnit(QSqlDatabase& db, qint64 unit) {
    // Only positive units are written, so passing unitInProgress's 0 leaves the trigger to draw a
    // fresh unit.
    if (unit > 0) setContext(db, QStringLiteral("USER_TRANSACTION"), QStringLiteral("LEDRA_UNIT"), QString::number(unit));
}

void suspendInTransaction(QSqlDatabase& db) {
    // Any non-null value makes the trigger exit; as a transaction variable it ends with the
    // transaction.
    setContext(db, QStringLiteral("USER_TRANSACTION"), QStringLiteral("LEDRA_NOLOG"), QStringLiteral("1"));
}

CommandScope::CommandScope(Tdm& dm, const QString& command) : CommandScope(dm.db(), command) {}

// The command that was active is kept for the destructor to restore, so scopes must end in reverse
// order of creation, as stack objects do.
CommandScope::CommandScope(QSqlDatabase& db, const QString& command) : db_(db), previous_(current(db)) {
    db_.driver()->setProperty(kCommandProperty, command);
}

CommandScope::~CommandScope() {
    // Puts back the outer scope's command, or empty text after the outermost; skipped when the
    // connection has no valid driver left.
    if (db_.isValid() && db_.driver()) db_.driver()->setProperty(kCommandProperty, previous_);
}

QString CommandScope::current(QSqlDatabase& db) {
    return db.isValid() && db.driver() ? db.driver()->property(kCommandProperty).toString() : QString();
}

// Works on UTF-8 bytes because the counts are byte lengths: NOTE=-3#abc followed by a line feed
// gives NOTE, null before and abc after. Empty text gives an empty list and true.
bool DecodeChanges(const QString& text, QList<ColumnChange>* out) {
    out->clear();
    const QByteArray b = text.toUtf8();
    qsizetype i = 0;
    // Reads one value at i and leaves i just past it: '-' is null, else a count, '#' and exactly
    // that many bytes.
    const auto value = [&b, &i](std::optional<QString>* v) {
        if (i >= b.size()) return false;
        if (b.at(i) == '-') {
            ++i;
            v->reset();
            return true;
        }
        const qsizetype hash = b.indexOf('#', i);
        if (hash < 0) return false;
        bool ok = false;
        const qsizetype n = b.mid(i, hash - i).toLongLong(&ok);
        // Rejects a count that is not a number, is negative or runs past the end.
        if (!ok || n < 0 || hash + 1 + n > b.size()) return false;
        *v = QString::fromUtf8(b.mid(hash + 1, n));
        i = hash + 1 + n;
        return true;
    };
    while (i < b.size()) {
        const qsizetype eq = b.indexOf('=', i);
        // eq equal to i is an empty column name, a negative eq a missing '='; both fail.
        if (eq <= i) return false;
        ColumnChange c;
        c.column = QString::fromLatin1(b.mid(i, eq - i));
        i = eq + 1;
        if (!value(&c.before) || !value(&c.after)) return false;
        // Every entry must end in a line feed right after the new value.
        if (i >= b.size() || b.at(i) != '\n') return false;
        ++i;
        out->append(c);
    }
    return true;
}

// Mirrors the trigger's form, so DecodeChanges gives the list back for non-empty Latin-1 column
// names without '='.
QString EncodeChanges(const QList<ColumnChange>& changes) {
    QByteArray b;
    const auto value = [&b](const std::optional<QString>& v) {
        if (!v) {
            b += '-';
            return;
        }
        const QByteArray u = v->toUtf8();
        // The count is the UTF-8 byte size, matching OCTET_LENGTH in the trigger.
        b += QByteArray::number(u.size()) + '#' + u;
    };
    for (const ColumnChange& c : changes) {
        b += c.column.toLatin1() + '=';
        value(c.before);
        value(c.after);
        b += '\n';
    }
    return QString::fromUtf8(b);
}

}  // namespace ChangeLog
