/*
 * Enters COUNT identical contributions for a committee. Each one is saved through SaveTransaction
 * inside its own UnitOfWork and committed before the next begins, so the time taken by many single
 * saves can be measured. Signals are checked between entries only.
 */
#include "cli/post_sample_command.h"

#include "core/committee/book.h"
#include "core/ledger/kinds.h"
#include "core/ledger/posting.h"
#include "platform/prompter.h"
#include "platform/signal_watcher.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

QString PostSampleCommand::usage() {
    return QStringLiteral(
        "  post-sample FILERID COUNT\n"
        "              enter COUNT made-up $25.00 contributions of 01/15/2024 from the committee's\n"
        "              name 1, each saved as the entry window saves one (for measuring posting)\n");
}

int PostSampleCommand::run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    bool ok = false;
    const int count = args.value(2).toInt(&ok);
    // args.value gives an empty string when COUNT is missing, so toInt fails and the call is wrong
    // whatever the count of words. COUNT must lie between 1 and 1000000.
    if (args.size() != 3 || !ok || count < 1 || count > 1000000) {
        prompter.error(QStringLiteral("Usage: ledra-cli post-sample FILERID COUNT (1 to 1000000)"));
        return 2;
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    const QString filerId = args.at(1).trimmed();
    try {
        if (!FilerIDExists(dm, filerId)) {
            prompter.error(QStringLiteral("There is no committee with filer ID \"%1\".").arg(filerId));
            return 1;
        }
        const Book book(dm, filerId);
        const Currency amount = Currency::fromDollars(25);
        for (int i = 0; i < count; ++i) {
            // INT or TERM stops it between two entries; each entry is whole.
            SignalWatcher::poll();
            if (SignalWatcher::caught() != 0) {
                // i is the number of entries committed so far. A signal seen before the 101st
                // entry prints "Interrupted: 100 posted." and returns 128 plus the signal, which
                // is 130 for INT (2).
                out << "Interrupted: " << i << " posted.\n";
                return 128 + SignalWatcher::caught();
            }
            TransactionRow row = TransactionRow::newRow();
            row.transDate = QDate(2024, 1, 15);
            row.amount = amount;
            row.nameId = 1;
            UnitOfWork work(dm, QStringLiteral("Receive Individual Contribution"));
            // A save that does not succeed ends the run with status 1 before commit. Entries
            // committed on earlier passes stay.
            if (!SaveTransaction(book, row, Account::kIndividualContributions, Account::kCash).saved) return 1;
            work.commit();
        }
    } catch (const DbError& e) {
        prompter.error(e.message());
        return 1;
    }
    out << "posted: " << count << "\n";
    return 0;
}
