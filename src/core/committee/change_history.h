#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "store/change_log.h"

class Book;

// The change history of a committee (store/change_log.h keeps it) as people read it, and the undo
// of the last unit of work.

// One logged change of one row.
struct HistoryEntry {
    qint64 changeId = 0;
    qint64 unitId = 0;
    QDateTime at;
    QString user;
    QString workstation;
    QString command;
    QString table;  // ORGS, NAMELIST or TRANSACT
    char kind = 0;  // ChangeLog::kInsert, kUpdate, kDelete, kRestore
    QString filerId;
    std::optional<int> key;  // TRANSID or NAMEID; none for the committee's record
    QList<ChangeLog::ColumnChange> columns;
};

// Which changes to read; an empty field does not filter.
struct HistoryFilter {
    std::optional<int> transId;
    std::optional<int> nameId;
    QDate since;  // from that day on
    QDate until;  // up to the end of that day
    QString user;
};

// The committee's changes, newest first. Throws DbError.
QList<HistoryEntry> ReadHistory(const Book& book, const HistoryFilter& filter = {});
// The users who made changes to the committee, in order.
QStringList HistoryUsers(const Book& book);

// "Transaction 12", "Name 5", "Committee record".
QString HistoryRowText(const HistoryEntry& entry);
// "added", "changed", "deleted", "restored".
QString HistoryKindText(char kind);
// A logged value as a person reads it: amounts as money, dates as mm/dd/yyyy (with the time when
// it is not midnight), "(blank)" for no value.
QString HistoryValueText(const QString& table, const QString& column, const std::optional<QString>& value);
// "mm/dd/yyyy h:mm AM".
QString HistoryTimeText(const QDateTime& at);

// What undoing the last unit of work would do, or why it cannot.
struct UndoPlan {
    bool found = false;  // there is a unit to undo
    qint64 unitId = 0;
    QString command;     // the command of the unit ("Pay Bill")
    QDateTime at;
    QString workstation;
    QList<HistoryEntry> entries;  // oldest first
    QString refusal;     // why it cannot be undone, empty when it can
    bool possible() const { return found && refusal.isEmpty(); }
    // "Undo Pay Bill"
    QString label() const;
    // The question asked before undoing: what will be reverted.
    QString question() const;
};

// More rows than this in an import and it is not undone: its backup is the way back.
inline constexpr int kLargestUndoableImport = 1000;

// The last unit of work of the committee made on `workstation` (any workstation when empty).
// Throws DbError.
UndoPlan PlanUndo(const Book& book, const QString& workstation);
// Reverts the unit in a unit of work of its own named "Undo <command>", which is logged like any
// other and can be undone in turn. Checks again inside the unit; throws DbError with the refusal
// when the unit can no longer be undone, and on any failure nothing is changed.
void UndoUnit(const Book& book, const UndoPlan& plan);
