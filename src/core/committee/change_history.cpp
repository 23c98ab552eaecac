/*
 * Reads one committee's change log for display and undoes its latest unit of work. PlanUndo finds
 * the newest unit, loads its entries oldest first and works out whether it may be undone. UndoUnit
 * opens a new unit named for the undo, reads the entries again, repeats the refusal check and
 * reverts each row newest first. It then commits with change sets for the committee's
 * transactions, names and record. The remaining functions turn log entries into text for display
 * and for the undo question.
 */
#include "core/committee/change_history.h"

#include <QSet>
#include <algorithm>

#include "core/committee/book.h"
#include "store/change_set.h"
#include "store/columns.h"
#include "store/currency.h"
#include "store/db_error.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace {

// The trailing space lets callers append a WHERE clause directly; readEntry reads by these
// positions, so the column order here and there must match.
const QString kSelect = QStringLiteral(
    "SELECT CHANGEID, UNITID, CHANGED_AT, OSUSER, WORKSTATION, COMMANDNAME, TABLENAME, CHANGEKIND, FILERID, "
    "ROWKEY, CHANGES FROM CHANGELOG ");

HistoryEntry readEntry(const Statement& q) {
    HistoryEntry e;
    e.changeId = q.value(0).toLongLong();
    e.unitId = q.value(1).toLongLong();
    e.at = q.value(2).toDateTime();
    e.user = q.text(3);
    e.workstation = q.text(4);
    e.command = q.text(5);
    e.table = q.text(6);
    const QString kind = q.text(7);
    // Only the first character of CHANGEKIND is kept; an empty kind becomes 0.
    e.kind = kind.isEmpty() ? 0 : kind.at(0).toLatin1();
    e.filerId = q.text(8);
    if (!q.isNull(9)) e.key = q.integer(9);
    // A CHANGES text that cannot be decoded fails the whole read, rather than yielding an entry
    // with some of its columns.
    if (!q.isNull(10) && !ChangeLog::DecodeChanges(q.value(10).toString(), &e.columns))
        throw DbError(QStringLiteral("Change %1 of the change log cannot be read.").arg(e.changeId));
    return e;
}

QVariant nullableText(const std::optional<QString>& v) {
    // A null QVariant typed as QString binds as a string-typed SQL NULL, so a column that was null
    // before the change is set back to null.
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<QString>());
}

// The text the value of a logged column is cast from and back, for a column of that table.
QString castParameter(const QString& table, const QString& column) {
    const ColumnInfo* c = Columns::find(table, column);
    // Example: a text column of width 40 gives CAST(? AS VARCHAR(40)); a non-text or unknown
    // column is cast from VARCHAR(30), since logged values are text.
    const int width = c && c->isText() ? std::max(c->width, 1) : 30;
    return QStringLiteral("CAST(? AS VARCHAR(%1))").arg(width);
}

// The column is in the table as the program knows it: a name from the log is pasted into SQL only
// then.
void checkColumn(const QString& table, const QString& column) {
    if (!Columns::find(table, column))
        throw DbError(QStringLiteral("The change log names a column %1 that %2 does not have; nothing was undone.")
                          .arg(column, table));
}

// Lower-cased for use mid-sentence, as in "transaction 12".
QString rowOf(const HistoryEntry& e) { return HistoryRowText(e).toLower(); }

// Why the unit cannot be undone, or empty. Reads the log as it stands in the transaction it runs in.
QString refusalFor(const Book& book, const UndoPlan& plan) {
    const QString quoted = QStringLiteral("\"") + plan.command + QStringLiteral("\"");
    // A restore anywhere in the unit refuses at once, before any other check.
    for (const HistoryEntry& e : plan.entries)
        if (e.kind == ChangeLog::kRestore)
            return QStringLiteral("%1 replaced the whole database and cannot be undone. To go back, restore the "
                                  "backup you made before it (File > Restore).")
                .arg(quoted);
    // Large imports are refused by entry count alone, whatever rows they touched.
    if (plan.command.startsWith(QLatin1String("Import"), Qt::CaseInsensitive) &&
        plan.entries.size() > kLargestUndoableImport)
        return QStringLiteral("%1 changed %2 rows, too many to undo one by one. To go back, restore the backup you "
                              "made before the import (File > Restore).")
            .arg(quoted)
            .arg(plan.entries.size());
    qint64 last = 0;
    // The unit's newest change; only changes after it can stand in the way.
    for (const HistoryEntry& e : plan.entries) last = std::max(last, e.changeId);
    // Finds the first change, for the same committee and after the unit's last change, that
    // belongs to another unit and touches the same table row or is a CHANGEKIND 'R' row. IS NOT
    // DISTINCT FROM lets a null row key match another null.
    Statement later(book.dm(), kSelect + QStringLiteral(
                                             "WHERE FILERID = :FILERID AND CHANGEID > :AFTER AND UNITID <> :UNIT AND "
                                             "((TABLENAME = :TABLENAME AND ROWKEY IS NOT DISTINCT FROM :ROWKEY) OR "
                                             "CHANGEKIND = 'R') ORDER BY CHANGEID ROWS 1"));
    QSet<QString> asked;
    for (const HistoryEntry& e : plan.entries) {
        // Rows are keyed by table and row key, so a unit that changed one transaction five times
        // asks about it once.
        const QString row = e.table + QLatin1Char('/') + (e.key ? QString::number(*e.key) : QString());
        if (asked.contains(row)) continue;
        asked.insert(row);
        later.bind(QStringLiteral(":FILERID"), book.filerId())
            .bind(QStringLiteral(":AFTER"), last)
            .bind(QStringLiteral(":UNIT"), plan.unitId)
            .bind(QStringLiteral(":TABLENAME"), e.table)
            .bind(QStringLiteral(":ROWKEY"), e.key ? QVariant(*e.key) : QVariant(QMetaType::fromType<int>()))
            .run();
        // No later change touches this row, so the next row is checked.
        if (!later.next()) continue;
        const HistoryEntry by = readEntry(later);
        later.finish();
        if (by.kind == ChangeLog::kRestore)
            return QStringLiteral("%1 cannot be undone: the committee was restored from a backup afterwards (%2).")
                .arg(quoted, HistoryTimeText(by.at));
        return QStringLiteral("%1 cannot be undone: %2 was changed afterwards by \"%3\" (%4 on %5, %6).")
            .arg(quoted, rowOf(e), by.command.isEmpty() ? QStringLiteral("an unnamed command") : by.command,
                 by.user, by.workstation, HistoryTimeText(by.at));
    }
    return QString();
}

UndoPlan readPlan(const Book& book, const QString& workstation) {
    UndoPlan plan;
    // An empty workstation means the newest unit from any workstation; otherwise only that
    // workstation's units count.
    Statement unit(book.dm(), workstation.isEmpty()
                                  ? QStringLiteral("SELECT MAX(UNITID) FROM CHANGELOG WHERE FILERID = :FILERID")
                                  : QStringLiteral("SELECT MAX(UNITID) FROM CHANGELOG WHERE FILERID = :FILERID "
                                                   "AND WORKSTATION = :WORKSTATION"));
    unit.bind(QStringLiteral(":FILERID"), book.filerId());
    if (!workstation.isEmpty()) unit.bind(QStringLiteral(":WORKSTATION"), workstation);
    const QVariant found = unit.single();
    // With no log rows MAX gives NULL, so the plan stays not found, empty and without a refusal.
    if (found.isNull()) return plan;
    plan.found = true;
    plan.unitId = found.toLongLong();
    Statement rows(book.dm(), kSelect + QStringLiteral("WHERE FILERID = :FILERID AND UNITID = :UNIT ORDER BY CHANGEID"));
    rows.bind(QStringLiteral(":FILERID"), book.filerId()).bind(QStringLiteral(":UNIT"), plan.unitId).run();
    while (rows.next()) plan.entries << readEntry(rows);
    if (!plan.entries.isEmpty()) {
        // The unit's name, time and workstation come from its first change, the one with the
        // lowest CHANGEID.
        plan.command = plan.entries.first().command;
        plan.at = plan.entries.first().at;
        plan.workstation = plan.entries.first().workstation;
    }
    // A unit without a command name still gets a label for the menu and the question.
    if (plan.command.isEmpty()) plan.command = QStringLiteral("Last Change");
    plan.refusal = refusalFor(book, plan);
    return plan;
}

// Puts one row back as it was before the change.
void revert(const Book& book, const HistoryEntry& e) {
    Tdm& dm = book.dm();
    // Committee-record changes have no key column, so their row is found by FILERID alone.
    const QString keyColumn = ChangeLog::rowKeyColumn(e.table);
    // The table name is pasted into SQL, so only known logged tables go on.
    if (!ChangeLog::kLoggedTables.contains(e.table))
        throw DbError(QStringLiteral("The change log names a table %1; nothing was undone.").arg(e.table));
    // The row as it stands now is found by its key after the change.
    QString filerId = e.filerId;
    std::optional<int> key = e.key;
    for (const ChangeLog::ColumnChange& c : e.columns) {
        // A change that set a new filer ID or key left the row under the new value. Example: an
        // update that moved a row from key 5 to 7 is looked for at 7.
        if (c.column == QLatin1String("FILERID") && c.after) filerId = c.after->trimmed();
        if (!keyColumn.isEmpty() && c.column == keyColumn && c.after) key = c.after->toInt();
    }
    QString where = QStringLiteral(" WHERE FILERID = ?");
    if (!keyColumn.isEmpty()) where += QStringLiteral(" AND ") + keyColumn + QStringLiteral(" = ?");
    // Parameters are positional: FILERID at from, the key at from + 1.
    const auto bindKey = [&](Statement& q, int from) {
        q.bind(from, filerId);
        if (!keyColumn.isEmpty()) q.bind(from + 1, key ? QVariant(*key) : QVariant(QMetaType::fromType<int>()));
    };
    const QString gone = QStringLiteral("%1 is no longer as the change left it; nothing was undone.").arg(HistoryRowText(e));
    // Undoing an insert deletes the row; exactly one row must go, else the row has since been
    // deleted or moved and a DbError stops the undo.
    if (e.kind == ChangeLog::kInsert) {
        Statement q(dm, QStringLiteral("DELETE FROM ") + e.table + where);
        bindKey(q, 0);
        q.run();
        if (q.rowsAffected() != 1) throw DbError(gone);
    } else if (e.kind == ChangeLog::kDelete) {
        QStringList names;
        QStringList values;
        for (const ChangeLog::ColumnChange& c : e.columns) {
            checkColumn(e.table, c.column);
            names << c.column;
            values << castParameter(e.table, c.column);
        }
        Statement q(dm, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(e.table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
        for (int i = 0; i < e.columns.size(); ++i) q.bind(i, nullableText(e.columns.at(i).before));
        q.run();
    } else if (e.kind == ChangeLog::kUpdate) {
        QStringList sets;
        for (const ChangeLog::ColumnChange& c : e.columns) {
            checkColumn(e.table, c.column);
            sets << c.column + QStringLiteral(" = ") + castParameter(e.table, c.column);
        }
        // An update that logged no columns has nothing to set.
        if (sets.isEmpty()) return;
        Statement q(dm, QStringLiteral("UPDATE ") + e.table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + where);
        for (int i = 0; i < e.columns.size(); ++i) q.bind(i, nullableText(e.columns.at(i).before));
        // The key parameters follow the SET values, so they start at the column count.
        bindKey(q, int(e.columns.size()));
        q.run();
        if (q.rowsAffected() != 1) throw DbError(gone);
    }
}

// "Undo Pay Bill"; the undo of an undo is named for what it puts back.
QString undoName(const QString& command) {
    // "Undo " and "Redo " are five characters each. Example: "Undo Pay Bill" gives "Redo Pay
    // Bill", and "Redo Pay Bill" gives "Undo Pay Bill".
    if (command.startsWith(QLatin1String("Undo "))) return QStringLiteral("Redo ") + command.mid(5);
    if (command.startsWith(QLatin1String("Redo "))) return QStringLiteral("Undo ") + command.mid(5);
    return QStringLiteral("Undo ") + command;
}

}  // namespace

QList<HistoryEntry> ReadHistory(const Book& book, const HistoryFilter& filter) {
    QString where = QStringLiteral("WHERE FILERID = :FILERID");
    // A transaction or name filter narrows the log to that table's rows with that key.
    if (filter.transId) where += QStringLiteral(" AND TABLENAME = 'TRANSACT' AND ROWKEY = :TRANSID");
    if (filter.nameId) where += QStringLiteral(" AND TABLENAME = 'NAMELIST' AND ROWKEY = :NAMEID");
    if (filter.since.isValid()) where += QStringLiteral(" AND CHANGED_AT >= :SINCE");
    if (filter.until.isValid()) where += QStringLiteral(" AND CHANGED_AT < :UNTIL");
    if (!filter.user.isEmpty()) where += QStringLiteral(" AND OSUSER = :OSUSER");
    // The newest change comes first.
    Statement q(book.dm(), kSelect + where + QStringLiteral(" ORDER BY CHANGEID DESC"));
    q.bind(QStringLiteral(":FILERID"), book.filerId());
    if (filter.transId) q.bind(QStringLiteral(":TRANSID"), *filter.transId);
    if (filter.nameId) q.bind(QStringLiteral(":NAMEID"), *filter.nameId);
    if (filter.since.isValid()) q.bind(QStringLiteral(":SINCE"), filter.since.startOfDay());
    // The until bound covers its whole day: it becomes the start of the next day, compared with <,
    // so a change at 23:59 that day is kept.
    if (filter.until.isValid()) q.bind(QStringLiteral(":UNTIL"), filter.until.addDays(1).startOfDay());
    if (!filter.user.isEmpty()) q.bind(QStringLiteral(":OSUSER"), filter.user);
    q.run();
    QList<HistoryEntry> out;
    while (q.next()) out << readEntry(q);
    return out;
}

// Lists the distinct, non-null user names in this committee's log, sorted.
QStringList HistoryUsers(const Book& book) {
    Statement q(book.dm(), QStringLiteral("SELECT DISTINCT OSUSER FROM CHANGELOG WHERE FILERID = :FILERID AND "
                                          "OSUSER IS NOT NULL ORDER BY 1"));
    q.bind(QStringLiteral(":FILERID"), book.filerId()).run();
    QStringList out;
    while (q.next()) out << q.text(0);
    return out;
}

QString HistoryRowText(const HistoryEntry& e) {
    // A missing key prints as 0; any table other than these two is shown as the committee record.
    if (e.table == QLatin1String("TRANSACT")) return QStringLiteral("Transaction %1").arg(e.key.value_or(0));
    if (e.table == QLatin1String("NAMELIST")) return QStringLiteral("Name %1").arg(e.key.value_or(0));
    return QStringLiteral("Committee record");
}

QString HistoryKindText(char kind) {
    switch (kind) {
        case ChangeLog::kInsert: return QStringLiteral("added");
        case ChangeLog::kUpdate: return QStringLiteral("changed");
        case ChangeLog::kDelete: return QStringLiteral("deleted");
        case ChangeLog::kRestore: return QStringLiteral("restored");
        default: return QStringLiteral("?");
    }
}

QString HistoryTimeText(const QDateTime& at) { return at.toString(QStringLiteral("MM/dd/yyyy h:mm AP")); }

QString HistoryValueText(const QString& table, const QString& column, const std::optional<QString>& value) {
    // A null value and one made only of blanks both show as "(blank)".
    if (!value || value->trimmed().isEmpty()) return QStringLiteral("(blank)");
    const ColumnInfo* c = Columns::find(table, column);
    if (!c) return *value;
    if (c->type == ColumnType::Double) {
        bool ok = false;
        const double d = value->trimmed().toDouble(&ok);
        // A double that Currency can hold prints as money; other numbers and unparsable text are
        // shown as logged.
        if (ok && Currency::holds(d)) return Currency::fromDouble(d).formatted();
        return *value;
    }
    if (c->type == ColumnType::Timestamp) {
        // The value is tried first with a time to the second, then as a bare date at midnight.
        QDateTime t = QDateTime::fromString(value->trimmed().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!t.isValid()) t = QDateTime(QDate::fromString(value->trimmed().left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (!t.isValid()) return *value;
        // A time of exactly midnight prints as the date alone, so date-only values do not show
        // "12:00:00 AM".
        if (t.time() == QTime(0, 0)) return t.date().toString(QStringLiteral("MM/dd/yyyy"));
        return t.toString(QStringLiteral("MM/dd/yyyy h:mm:ss AP"));
    }
    // CHAR values are trimmed of their trailing padding.
    if (c->type == ColumnType::Char) return value->trimmed();
    return *value;
}

QString UndoPlan::label() const { return QStringLiteral("Undo ") + command; }

QString UndoPlan::question() const {
    QString text = QStringLiteral("Undo \"%1\" of %2?\n\nThis will:\n").arg(command, HistoryTimeText(at));
    int shown = 0;
    // Entries are listed newest first, the order in which UndoUnit reverts them.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        // At most eight lines are shown; example: with 11 entries, eight are listed and then "-
        // and 3 more".
        if (++shown > 8) {
            text += QStringLiteral("- and %1 more\n").arg(entries.size() - 8);
            break;
        }
        const HistoryEntry& e = *it;
        const QString row = HistoryRowText(e);
        if (e.kind == ChangeLog::kInsert) {
            text += QStringLiteral("- remove the added %1").arg(rowOf(e));
            // An added row is described by its AMOUNT or NAME after the change, when one of them
            // was logged.
            for (const auto& c : e.columns)
                if (c.column == QLatin1String("AMOUNT") || c.column == QLatin1String("NAME"))
                    text += QStringLiteral(" (%1)").arg(HistoryValueText(e.table, c.column, c.after));
            text += QLatin1Char('\n');
        } else if (e.kind == ChangeLog::kDelete) {
            text += QStringLiteral("- put back the deleted %1\n").arg(rowOf(e));
        } else {
            QStringList parts;
            for (const auto& c : e.columns) {
                // MODIFIED_ columns are left out of the text, though the undo still sets them
                // back.
                if (c.column.startsWith(QLatin1String("MODIFIED_"))) continue;
                parts << QStringLiteral("%1 back to %2").arg(c.column, HistoryValueText(e.table, c.column, c.before));
            }
            text += QStringLiteral("- set %1 %2\n").arg(row, parts.join(QStringLiteral(", ")));
        }
    }
    return text;
}

UndoPlan PlanUndo(const Book& book, const QString& workstation) { return readPlan(book, workstation); }

void UndoUnit(const Book& book, const UndoPlan& plan) {
    // A plan that found no unit is refused before any unit of work is opened.
    if (!plan.found) throw DbError(QStringLiteral("There is nothing to undo."));
    UnitOfWork work(book.dm(), undoName(plan.command));
    // Read again inside the unit: another workstation may have changed the rows since the question.
    UndoPlan now;
    now.found = true;
    now.unitId = plan.unitId;
    // The plan's command is kept, so refusal messages use the name the question showed.
    now.command = plan.command;
    Statement rows(book.dm(), kSelect + QStringLiteral("WHERE FILERID = :FILERID AND UNITID = :UNIT ORDER BY CHANGEID"));
    rows.bind(QStringLiteral(":FILERID"), book.filerId()).bind(QStringLiteral(":UNIT"), plan.unitId).run();
    while (rows.next()) now.entries << readEntry(rows);
    // The unit's rows may have left the log since the question, leaving nothing to undo.
    if (now.entries.isEmpty()) throw DbError(QStringLiteral("There is nothing to undo."));
    const QString refusal = refusalFor(book, now);
    if (!refusal.isEmpty()) throw DbError(refusal);
    // Newest first, so a row that was added and then changed in the same unit is set back before
    // it is deleted.
    for (auto it = now.entries.crbegin(); it != now.entries.crend(); ++it) revert(book, *it);
    // The reverted rows may be any of the committee's transactions, names or its record, so the
    // commit is given change sets covering all three.
    work.commit(ChangeSet::allTransactions(book.filerId()) + ChangeSet::allNames(book.filerId()) +
                ChangeSet::committee(book.filerId()));
}
