#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/exchange/import_map.h"
#include "core/ledger/reconciliation.h"

// The lines of a bank statement from the bank's own file: OFX or QFX (its STMTTRN records) or a
// delimited file whose columns a map names, as the transaction import's map does. A statement map
// names these fields in [columns]: date, amount (money in positive, out negative) or debit and
// credit (both as positive amounts), description, check, id. Without a map the headings are
// recognised by their usual names ("Date", "Amount", "Debit", "Credit", "Description", "Check
// Number", ...).
namespace BankStatement {

// The fields a statement map may name.
const QStringList& Fields();

struct Result {
    QList<Reconciliation::StatementLine> lines;
    QString error;  // the file could not be read, or a line is refused: nothing is read then
    bool ok() const { return error.isEmpty(); }
};

// Reads `path`: OFX/QFX when the file says so, else delimited through `map` (headings guessed
// when `map` is null). Every line is checked; the first refused one gives "Line N: reason".
Result Read(const QString& path, const ImportMap::Map* map);
// The STMTTRN records of an OFX or QFX text (SGML or XML).
Result ParseOfx(const QByteArray& text);
// Whether the text begins as an OFX file does.
bool LooksLikeOfx(const QByteArray& start);

}  // namespace BankStatement
