#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class Currency;
class QSqlDatabase;
class QSqlRecord;
class Tdm;

// Every statement the program runs through Qt's driver goes through Statement, so that nothing is
// stored or read wrong without an error.
//
// Qt's Firebird driver writes a null bound to a NOT NULL parameter as that type's zero (dates
// become 11/17/1858) instead of letting the engine refuse it, and reports a failed fetch the same
// way as the end of the rows. Statement turns both into DbError; the required columns are those
// of the column table (store/columns.h).
//
//     Statement q(dm, "SELECT NAME, AMOUNT FROM ... WHERE FILERID = :FILERID");
//     q.bind(":FILERID", filerId).run();
//     const int name = q.column("NAME");       // looked up once, not per row
//     while (q.next()) use(q.text(name), q.amount(1));
//     q.bind(":FILERID", other).run();          // again, without preparing again
class Statement {
public:
    // Prepares `sql` once; a statement the engine refuses throws DbError.
    Statement(Tdm& dm, const QString& sql);
    Statement(QSqlDatabase& db, const QString& sql);
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The value of a placeholder (":NAME") or of the placeholder at `position` (from 0, counting
    // every placeholder of the statement); it stays bound for the next run() until bound again.
    Statement& bind(const QString& placeholder, const QVariant& value);
    Statement& bind(int position, const QVariant& value);

    // Runs with the values bound now, dropping the rows of the run before. A null (or a date that
    // is no date) bound to a required column of an INSERT or UPDATE is refused before the
    // statement runs: "No value for COLUMN of TABLE, which must have one; nothing was stored."
    // Throws DbError.
    Statement& run();

    // The next row of the last run: false after the last row; a failed fetch throws DbError.
    bool next();
    // Lets the rows of the last run go, so that the transaction can end while the statement is
    // kept for another run.
    void finish();
    // Runs and gives the first column of the first row, or null when there is no row.
    QVariant single();

    // The position of a result column by name (any case), to look up once before the rows;
    // throws DbError "Field 'NAME' not found".
    int column(const QString& name) const;
    // The position, or -1 when the result has no such column.
    int columnOrMissing(const QString& name) const;
    int columnCount() const;
    // The result's columns, with the values of the current row.
    QSqlRecord record() const;

    // Values of the current row by column position.
    QVariant value(int column) const;
    bool isNull(int column) const;
    // toString().trimmed(): fixed-width text comes padded with blanks.
    QString text(int column) const;
    int integer(int column) const;
    // An amount of a DOUBLE column (Currency::fromVariant), and one computed by ExactAmountSql()
    // or summed from it (Currency::fromExact); null gives 0 (store/currency.h).
    Currency amount(int column) const;
    Currency exactAmount(int column) const;

    // Rows changed by the last INSERT, UPDATE or DELETE.
    int rowsAffected() const;
    const QString& sql() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// A column of an INSERT or UPDATE that takes its value from a placeholder.
struct BoundColumn {
    QString table;
    QString column;
    QString placeholder;  // ":NAME", or empty for a positional "?"
    int position = 0;     // the placeholder's position among all placeholders of the statement
};

// The columns of an "INSERT INTO T (...) VALUES (...)" or "UPDATE T SET c = :p, ..." statement
// whose value is exactly one placeholder; empty for any other statement.
QList<BoundColumn> BoundColumns(const QString& sql);

// Whether a bound value would reach the database as NULL (or as a date that is no date).
bool IsNullValue(const QVariant& value);
