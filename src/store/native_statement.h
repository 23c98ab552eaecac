#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <memory>

class QSqlDatabase;

// Statements run straight through the engine's client library on the connection of a
// QSqlDatabase, in a transaction of their own. For the paths that move every row of the
// database (backup and restore): Qt's driver frees the statement before every exec(), which the
// engine answers with an error text read from its message file, once per row, and it builds a
// local date-time (a time-zone look-up) for every timestamp it reads.
//
// Every failure throws DbError with the engine's text.
class NativeTransaction {
public:
    // How the transaction meets another's locks.
    enum class Mode {
        Write,        // read-write, read committed, waits for a row another is changing
        WriteNoWait,  // the same, but such a row fails at once (a lock conflict)
    };
    // Starts a transaction (read committed). Throws DbError when the connection is not an open
    // Firebird connection.
    explicit NativeTransaction(QSqlDatabase& db, Mode mode = Mode::Write);
    // Rolls back unless committed.
    ~NativeTransaction();
    NativeTransaction(const NativeTransaction&) = delete;
    NativeTransaction& operator=(const NativeTransaction&) = delete;

    void execute(const QString& sql);
    void commit();
    void rollback();

    struct Handles;
    Handles& handles() { return *handles_; }

private:
    std::unique_ptr<Handles> handles_;
};

// One prepared statement with parameters, executed many times.
class NativeStatement {
public:
    NativeStatement(NativeTransaction& transaction, const QString& sql);
    ~NativeStatement();
    NativeStatement(const NativeStatement&) = delete;
    NativeStatement& operator=(const NativeStatement&) = delete;

    int parameterCount() const;
    // The value of parameter i (from 0) until the next execute(); the engine converts it to the
    // column's type, refusing what does not fit.
    void setNull(int i);
    void setInteger(int i, qint64 value);
    void setDouble(int i, double value);
    // A timestamp from its parts; no time zone is involved.
    void setTimestamp(int i, const QDate& date, int msecsOfDay);
    void setText(int i, QStringView value);
    void execute();

    // For a SELECT: runs it and steps through its rows.
    void open();
    bool next();
    int columnCount() const;
    bool isNull(int column) const;
    qint64 integer(int column) const;
    double floating(int column) const;  // any numeric column
    // Timestamp or date columns.
    QDate date(int column) const;
    int msecsOfDay(int column) const;
    QString text(int column) const;  // fixed-width text keeps its blanks

    enum class Kind { Integer, Floating, Timestamp, Text, Other };
    Kind kind(int column) const;

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};
