#pragma once

#include <QList>
#include <QString>

// The columns of every table of the database, as src/store/schema.sql creates them: one
// description that the statement helper (required columns), the restore, the names import and the
// windows' field widths read. Written here rather than read from the catalogue so that windows can
// size their fields without a connection; a test holds it to the catalogue of a new database.

enum class ColumnType { Integer, SmallInt, Double, Timestamp, Char, VarChar };

struct ColumnInfo {
    const char* name;
    ColumnType type;
    int width;      // characters of a text column; 0 for any other
    bool required;  // NOT NULL

    QString columnName() const { return QString::fromLatin1(name); }
    bool isText() const { return type == ColumnType::Char || type == ColumnType::VarChar; }
};

struct TableInfo {
    const char* name;
    QList<ColumnInfo> columns;  // in the order of the table

    QString tableName() const { return QString::fromLatin1(name); }
    // The column of that name (any case), or null.
    const ColumnInfo* find(const QString& column) const;
};

namespace Columns {

// Every table, in the order schema.sql creates them.
const QList<TableInfo>& tables();
// The table of that name (any case), or null.
const TableInfo* table(const QString& name);
// The column, or null when the table or the column is unknown.
const ColumnInfo* find(const QString& table, const QString& column);
// Whether the column is declared NOT NULL; false for an unknown column.
bool isRequired(const QString& table, const QString& column);
// The characters a text column holds; 0 for a column that is not text or is unknown.
int width(const QString& table, const QString& column);

}  // namespace Columns
