#pragma once

class QSqlDatabase;
class Tdm;

// Statements that stand or fall together. The first unit on a connection begins a transaction;
// a unit made while one is in progress joins it, and the outermost unit decides. A unit that is
// not committed rolls back when it goes out of scope (for a joined unit: the whole transaction
// is rolled back by the outermost one, which then cannot commit). A failed begin or commit
// throws DbError.
class UnitOfWork {
public:
    explicit UnitOfWork(Tdm& dm);
    explicit UnitOfWork(QSqlDatabase& db);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    void commit();
    // Whether a unit of work is in progress on the connection.
    static bool active(QSqlDatabase& db);

private:
    QSqlDatabase& db_;
    bool outermost_ = false;
    bool done_ = false;
};
