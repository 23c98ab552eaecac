/*
 * Backs the general transaction window with its look-ups and its load-and-save cycle. The name and
 * account lists feed the window's choosers. open loads one stored row into row_, the window edits
 * it through row(), and save checks, clips and posts it, then refreshes the paid mark of any bill
 * or debt the row belongs to.
 */
#include "core/ledger/general_transaction.h"

#include <QVariant>

#include "core/ledger/settlement.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/sql_text.h"
#include "store/statement.h"
#include "store/tdm.h"

// The filer id is quoted into the text with SqlQuote rather than bound. The left join keeps names
// whose type is missing; their NameType reads back as an empty string.
QString GeneralNamesStatement(const QString& filerId) {
    return QStringLiteral("select NameID, Name, NameType\n"
                          "from NameList N left join NameType NT on N.NameTypeID=NT.NameTypeID\n"
                          "where Filerid=") +
           SqlQuote(filerId) + QStringLiteral("\norder by Name");
}

QList<GeneralName> ReadGeneralNames(const Book& book) {
    Tdm& dm = book.dm();
    Statement q(dm, GeneralNamesStatement(book.filerId()));
    q.run();
    QList<GeneralName> names;
    while (q.next())
        names.append({q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
    return names;
}

// Not restricted to a committee; ACCOUNTID breaks ties between equal names, so the order is
// stable.
QList<AccountChoice> ReadAccountChoices(Tdm& dm) {
    Statement q(dm,
                QStringLiteral(
                    "SELECT ACCOUNTID, ACCOUNTNAME FROM ACCOUNTS ORDER BY ACCOUNTNAME, ACCOUNTID"));
    q.run();
    QList<AccountChoice> accounts;
    while (q.next()) accounts.append({q.value(0).toInt(), q.value(1).toString().trimmed()});
    return accounts;
}

bool GeneralTransaction::open(int transId) {
    std::optional<TransactionRow> stored = ReadTransaction(book_, transId);
    // On a miss, row_ keeps whatever it held before.
    if (!stored) return false;
    row_ = *stored;
    return true;
}

namespace {
void clip(std::optional<QString>& text, int width) {
    if (text && text->size() > width) *text = text->left(width);
}
}  // namespace

GeneralTransaction::Status GeneralTransaction::save() {
    if (!row_.transDate.isValid()) {
        dm_.prompter().information(QStringLiteral("Date must be entered"));
        return Status::Refused;
    }
    clip(row_.transMemo, kMemoWidth);
    clip(row_.refNo, kRefNoWidth);
    clip(row_.receiptNo, kReceiptNoWidth);
    clip(row_.eventCode, kEventCodeWidth);
    // Taken after clipping and before posting. The paid-mark refresh below runs whatever this
    // says, and its errors do not change the returned status.
    const bool changed = row_.hasChanges();
    if (!PostTransaction(book_, row_)) return Status::Failed;
    try {
        RefreshBillPaid(book_, row_.transId);
        RefreshDebtPaid(book_, row_.transId);
    } catch (const DbError& e) {
        dm_.prompter().error(QStringLiteral("The transaction was saved, but the paid mark of the bill or debt it "
                                            "belongs to could not be updated:\n") +
                             e.message());
    }
    return changed ? Status::Saved : Status::Unchanged;
}
