#pragma once

#include <QString>

#include "store/change_set.h"

class DataEvents;
class QSqlDatabase;
class Tdm;

// Statements that stand or fall together. The first unit on a connection begins a transaction;
// a unit made while one is in progress joins it, and the outermost unit decides. A unit that is
// not committed rolls back when it goes out of scope (for a joined unit: the whole transaction
// is rolled back by the outermost one, which then cannot commit). A failed begin or commit
// throws DbError.
//
// A routine notes what its statements wrote with note(); the notes of every unit inside the
// outermost one are collected there, and after the outermost unit has committed the data
// module's DataEvents announces them as one ChangeSet. Nothing is announced while the work runs,
// nor when it is rolled back. A write that must be announced runs in a unit of its own, e.g.
//
//     UnitOfWork work(dm);
//     insertRow(dm, row);
//     SetBillPaid(dm, bill, paid);
//     work.commit(ChangeSet::transactions(filerId, {row.debitAccountId, row.creditAccountId}));
class UnitOfWork {
public:
    // Announces through the data module's DataEvents.
    explicit UnitOfWork(Tdm& dm);
    // The same, naming the command it carries out for the change log (store/change_log.h) unless
    // the caller named it already (a ChangeLog::CommandScope, or the unit this one joins).
    UnitOfWork(Tdm& dm, const QString& command);
    // Without a data module (the schema scripts): notes are kept, but announced only when a unit
    // of the data module joins it.
    explicit UnitOfWork(QSqlDatabase& db);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    // Adds to what the transaction in progress wrote; call it before commit().
    void note(const ChangeSet& change);
    // The outermost unit commits and then announces what the units inside it noted; a joined unit
    // only marks its part as done.
    void commit();
    // note(made), then commit().
    void commit(const ChangeSet& made);
    // For long batches: the outermost unit commits what was written so far, announces it, and
    // begins a new transaction, in which the unit goes on. Every commit announces what it made
    // lasting, so that nothing written stays unannounced if a later batch fails. In a joined unit
    // it does nothing: the outermost unit commits the whole.
    void restart();

    // Whether a unit of work is in progress on the connection.
    static bool active(QSqlDatabase& db);

private:
    void begin();
    // Ends the outermost unit's hold on the connection, so that whoever hears the announcement may
    // begin work of its own.
    void release();
    UnitOfWork& outermost();

    QSqlDatabase& db_;
    DataEvents* events_ = nullptr;
    UnitOfWork* outer_ = nullptr;  // the outermost unit, when this one joined it
    ChangeSet changes_;            // the outermost unit's collection
    bool outermost_ = false;
    bool done_ = false;
    bool released_ = false;
    QString command_;
};
