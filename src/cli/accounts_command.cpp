/*
 * Runs the accounts and register commands of the command line. Each one checks its arguments first
 * and returns 2 for a wrong call. It then opens the data module and the committee through
 * openCommittee, returning 1 when that fails, and writes tab-separated rows to out. A DbError
 * while the rows are read becomes a message and status 1, and any lines already written to out
 * stay written.
 */
#include "cli/accounts_command.h"

#include <optional>

#include "core/committee/book.h"
#include "core/ledger/account_register.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/tdm.h"

namespace {

// Opens the data module and gives the committee's Book; none when it cannot (the reason has been
// shown).
std::optional<Book> openCommittee(Tdm& dm, const QString& filerId, Prompter& prompter) {
    if (!dm.open()) return std::nullopt;
    try {
        // FilerIDExists reads the database and can throw, which is why it sits in its own try.
        if (!FilerIDExists(dm, filerId)) {
            prompter.error(QStringLiteral("There is no committee with filer ID \"%1\".").arg(filerId));
            return std::nullopt;
        }
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The committees could not be read: ") + e.message());
        return std::nullopt;
    }
    // The Book is only made after the filer ID has been found in the database.
    return Book(dm, filerId);
}

// A missing amount gives an empty field, so each row keeps the same number of tab-separated
// columns.
QString amount(const std::optional<Currency>& c) { return c ? c->toPlainString() : QString(); }

}  // namespace

QString Cli::accountsUsage() {
    return QStringLiteral(
        "  accounts FILERID\n"
        "              the chart of accounts with the committee's balances: number, name,\n"
        "              type and balance (empty for accounts off the balance sheet),\n"
        "              tab-separated\n"
        "  register FILERID ACCOUNT [--filter TEXT]\n"
        "              the register of an account: date (mm/dd/yyyy), TRANSID, name,\n"
        "              counter-account, in-amount, out-amount and running balance per row,\n"
        "              tab-separated, then the ending balance; --filter shows only the rows\n"
        "              whose name matches TEXT (* for any characters)\n");
}

int Cli::accounts(const QStringList& args, QTextStream& out, Prompter& prompter) {
    // Only "accounts" and FILERID are accepted; any extra argument gives status 2.
    if (args.size() != 2) {
        prompter.error(QStringLiteral("Usage: ledra-cli accounts FILERID"));
        return 2;
    }
    Tdm dm(prompter);
    // The filer ID is trimmed, so " C123 " finds committee C123.
    const std::optional<Book> book = openCommittee(dm, args.at(1).trimmed(), prompter);
    if (!book) return 1;
    try {
        // shownBalance() is empty for accounts off the balance sheet, and amount() turns that into
        // an empty last column.
        for (const AccountListRow& r : ReadAccountsList(*book))
            out << r.accountId << '\t' << r.accountName << '\t' << r.accountType << '\t' << amount(r.shownBalance())
                << '\n';
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The accounts could not be read: ") + e.message());
        return 1;
    }
    return 0;
}

int Cli::accountRegister(const QStringList& args, QTextStream& out, Prompter& prompter) {
    const QString usage = QStringLiteral("Usage: ledra-cli register FILERID ACCOUNT [--filter TEXT]");
    QString filter;
    // Only three arguments, or five with "--filter" in fourth place, pass. For example, "register
    // C1 1010 --filter" has four arguments and is refused.
    bool ok = args.size() == 3 || (args.size() == 5 && args.at(3) == QLatin1String("--filter"));
    // The filter is taken whenever there are five arguments; an unknown fourth argument is still
    // refused because ok is already false.
    if (args.size() == 5) filter = args.at(4);
    int account = 0;
    // A non-numeric account such as "10a" sets ok to false and gives the usage message with status
    // 2.
    if (ok) account = args.at(2).toInt(&ok);
    if (!ok) {
        prompter.error(usage);
        return 2;
    }
    Tdm dm(prompter);
    const std::optional<Book> book = openCommittee(dm, args.at(1).trimmed(), prompter);
    if (!book) return 1;
    try {
        const AccountRegister reg = ReadAccountRegister(*book, account);
        // An unknown account writes no rows and returns 1.
        if (!reg.accountFound) {
            prompter.error(QStringLiteral("There is no account %1.").arg(account));
            return 1;
        }
        for (const RegisterRow& r : FilteredRegisterRows(reg, filter))
            out << r.transDate.toString(QStringLiteral("MM/dd/yyyy")) << '\t' << r.transId << '\t' << r.name << '\t'
                << r.counterAccount << '\t' << amount(r.inAmount()) << '\t' << amount(r.outAmount()) << '\t'
                << r.runningBalance.toPlainString() << '\n';
        // The ending balance comes from the whole register, not from the filtered rows, so
        // --filter does not change it.
        out << "Ending Balance: " << reg.endingBalance.toPlainString() << '\n';
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The register could not be read: ") + e.message());
        return 1;
    }
    return 0;
}
