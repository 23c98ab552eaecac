#pragma once

#include <QList>
#include <QString>

#include "core/committee/book.h"
#include "core/ledger/posting.h"
#include "store/columns.h"

class Tdm;

// The general transaction window without its widgets: one stored row of any account pair, every
// field editable except the accounts, MASTERTRANSID and PAID.

struct GeneralName {
    int nameId = 0;
    QString name;
    QString nameType;
};
// The statement of the name look-up: every name of the committee with its type, by name.
QString GeneralNamesStatement(const QString& filerId);
// Throws DbError.
QList<GeneralName> ReadGeneralNames(const Book& book);

struct AccountChoice {
    int accountId = 0;
    QString name;
};
// Every account of the chart, ordered by name. Throws DbError.
QList<AccountChoice> ReadAccountChoices(Tdm& dm);

// Column widths of the texts the window edits.
inline const int kRefNoWidth = Columns::width(QStringLiteral("TRANSACT"), QStringLiteral("REFNO"));
inline const int kReceiptNoWidth =
    Columns::width(QStringLiteral("TRANSACT"), QStringLiteral("RECEIPTNO"));
inline const int kEventCodeWidth =
    Columns::width(QStringLiteral("TRANSACT"), QStringLiteral("EVENTCODE"));

class GeneralTransaction {
public:
    explicit GeneralTransaction(const Book& book) : book_(book), dm_(book.dm()) {}

    // Reads the committee's row; false when there is none. Throws DbError.
    bool open(int transId);
    TransactionRow& row() { return row_; }
    bool isModified() const { return row_.hasChanges(); }

    // Unchanged: nothing needed writing (the paid marks are still brought up to date).
    enum class Status { Saved, Unchanged, Refused, Failed };
    // "OK": a date is required and texts are cut to their columns; then the row is posted (its
    // error shown by the poster) and the PAID of a bill or debt it belongs to follows its balance.
    Status save();

private:
    Book book_;
    Tdm& dm_;
    TransactionRow row_;
};
