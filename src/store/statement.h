#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class QSqlDatabase;
class QSqlQuery;

// Running statements so that nothing is stored or read wrong without an error.
//
// Qt's Firebird driver writes a null bound to a NOT NULL parameter as that type's zero (dates
// become 11/17/1858) instead of letting the engine refuse it, and reports a failed fetch the same
// way as the end of the rows. These routines turn both into DbError.

// The columns each table declares NOT NULL, read from the database catalogue.
class RequiredColumns {
public:
    // Throws DbError when the catalogue cannot be read.
    static RequiredColumns read(QSqlDatabase& db);
    bool isRequired(const QString& table, const QString& column) const;

private:
    QHash<QString, QSet<QString>> byTable_;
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

// Runs a prepared statement: refuses a null bound to a required column before it runs, then
// executes; throws DbError.
void ExecPrepared(QSqlQuery& q, const RequiredColumns& required);

// QSqlQuery::next() that tells the end of the rows from a failed fetch: the first gives false,
// the second throws DbError.
bool NextRow(QSqlQuery& q);
