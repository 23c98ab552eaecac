#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QSqlDatabase;
class Tdm;

// The change log: one row of CHANGELOG for every inserted, updated or deleted row of ORGS,
// NAMELIST and TRANSACT, written by triggers of those tables in the transaction of the change, so
// that no write path (statement helper, restore, schema script, a tool) can change a row unseen
// and a rolled-back unit leaves no trace.
//
// The triggers read who and what from context variables of the connection: the number of the unit
// of work (the transaction's: taken from a sequence by the first logged row of a transaction, kept
// by a restarted unit), and the command the unit carries out, the operating-system user and the
// workstation (the session's: the command set when an outermost unit begins, whenever it differs
// from the last one set; user and workstation once per connection). One connection runs one unit
// at a time, so the session's command is the unit's.
//
// CHANGES holds, per changed column, "NAME=" followed by the old and then the new value, each as
// "-" for null or "<bytes of the UTF-8 text>#<text>", and a line feed. Columns whose name holds
// PASSWORD are never logged.
namespace ChangeLog {

inline const QString kTable = QStringLiteral("CHANGELOG");
// The tables whose rows are logged.
inline const QStringList kLoggedTables = {QStringLiteral("ORGS"), QStringLiteral("NAMELIST"),
                                          QStringLiteral("TRANSACT")};
// CHANGEKIND of a logged row; kRestore is the one entry per committee a restore writes.
inline constexpr char kInsert = 'I';
inline constexpr char kUpdate = 'U';
inline constexpr char kDelete = 'D';
inline constexpr char kRestore = 'R';

// The statements of the revision step that makes the log: each inner list one transaction.
QList<QStringList> revisionTransactions();
// The trigger of one logged table, built from the column table; a revision that adds columns to a
// logged table runs it again (it is CREATE OR ALTER).
QString triggerStatement(const QString& table);

// The key columns of a logged table after FILERID (TRANSID, NAMEID; none for ORGS).
QString rowKeyColumn(const QString& table);

// The user and workstation written into the log.
QString osUser();
QString workstation();

// Called by the outermost unit of work when its transaction has begun: names the connection's
// user and workstation (once) and the unit's command.
void stampTransaction(QSqlDatabase& db, const QString& command);
// Names the command of the transaction in progress when it has none yet.
void nameTransaction(QSqlDatabase& db, const QString& command);
// The unit number the transaction in progress logged under, or 0 when it logged nothing yet.
qint64 unitInProgress(QSqlDatabase& db);
// Makes the transaction in progress log under `unit` (a unit of work that restarted).
void continueUnit(QSqlDatabase& db, qint64 unit);
// The transaction in progress writes no log rows (a restore, which logs one entry per committee).
void suspendInTransaction(QSqlDatabase& db);

// The command that the next outermost unit of work on the connection carries out, while the scope
// lives; a window or command line names its command with it before calling the routines that open
// the units. An inner scope overrides an outer one.
class CommandScope {
public:
    CommandScope(Tdm& dm, const QString& command);
    CommandScope(QSqlDatabase& db, const QString& command);
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

    // The innermost scope's command on the connection, or empty.
    static QString current(QSqlDatabase& db);

private:
    QSqlDatabase& db_;
    QString previous_;
};

// One changed column of a logged row.
struct ColumnChange {
    QString column;
    std::optional<QString> before;  // nullopt: NULL (or no row before, for an insert)
    std::optional<QString> after;
    bool operator==(const ColumnChange&) const = default;
};

// CHANGES decoded; false for text that is not in the log's form.
bool DecodeChanges(const QString& text, QList<ColumnChange>* out);
QString EncodeChanges(const QList<ColumnChange>& changes);

}  // namespace ChangeLog
