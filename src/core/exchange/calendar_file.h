#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Tdm;

// The reporting periods and the contribution caps as tab-delimited text files (Windows-1252,
// CR LF): a heading line of the table's column names, then one line per row; dates mm/dd/yyyy,
// caps in whole dollars. These tables are shared by all committees and are not part of a backup,
// so the files carry them from one installation to another.
namespace CalendarFile {

enum class Table { Periods, Limits };

// The heading and the rows of the table as the files hold them, in the table's order.
QStringList Heading(Table table);
QList<QStringList> Rows(Tdm& dm, Table table);

// Writes the whole table; a previous file is replaced only once the new one is complete. False
// with the reason when the file cannot be written. A failing read throws DbError.
bool Export(Tdm& dm, Table table, const QString& path, QString* error);

struct ImportResult {
    bool ok = false;
    int added = 0;     // rows that were new
    int replaced = 0;  // rows that took the place of a row with the same key
    QString error;     // when not ok: which line failed and why; nothing was written
    QStringList warnings;  // lines written with a remark (periods sharing days)
};
// Checks every line as the windows do, then writes all rows in one transaction, or none. A row
// whose key (cycle and period, cycle and contribution type) exists replaces it; other rows stay.
ImportResult Import(Tdm& dm, Table table, const QString& path);

}  // namespace CalendarFile
