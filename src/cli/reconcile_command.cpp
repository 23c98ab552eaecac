/*
 * Reconciles a committee's cash account against a bank statement from the command line. It parses
 * and checks every option, then reads the statement (using a column map for CSV when one is given)
 * before touching the store. It matches the uncleared rows up to the date against the statement
 * lines and prints the match count, the lines and rows left over, and the difference to the given
 * ending balance. It writes only with --finish and a zero difference, through Finish, using the
 * same rows and matches it printed.
 */
#include "cli/reconcile_command.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "core/committee/book.h"
#include "core/exchange/bank_statement.h"
#include "core/ledger/reconciliation.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/tdm.h"

namespace ReconcileCommand {

namespace {

const QString kUsageLine =
    QStringLiteral("Usage: ledra-cli reconcile FILERID --statement FILE [--map MAP] --date mm/dd/yyyy --balance X [--finish]");

// Dates print as MM/dd/yyyy, so July 1, 2024 reads "07/01/2024".
QString dateText(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

}  // namespace

QString usage() {
    return QStringLiteral(
        "  reconcile FILERID --statement FILE [--map MAP] --date mm/dd/yyyy --balance X [--finish]\n"
        "              match the cash account's uncleared rows up to the statement date with the\n"
        "              bank statement FILE (OFX, QFX or CSV; MAP names a CSV file's columns) and\n"
        "              print what matched, what did not and the difference to the ending balance\n"
        "              X; --finish marks the matched rows cleared when the difference is 0.00,\n"
        "              else writes nothing. Status 1 when --finish finds a difference\n");
}

int run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    const auto wrong = [&](const QString& problem) {
        prompter.error(problem + QLatin1Char('\n') + kUsageLine);
        return 2;
    };
    QStringList positional;
    QString statementPath, mapPath, dateArg, balanceArg;
    bool finish = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        QString* target = nullptr;
        QString option;
        // Each value option may be written "--date 07/01/2024" or "--date=07/01/2024", and a later
        // one replaces an earlier one. Only the exact name or the name followed by "=" matches, so
        // "--mapx" is an unknown option.
        for (const auto& [name, field] : {std::pair<const char*, QString*>{"--statement", &statementPath},
                                          {"--map", &mapPath},
                                          {"--date", &dateArg},
                                          {"--balance", &balanceArg}}) {
            const QString n = QString::fromLatin1(name);
            if (a == n) {
                if (i + 1 >= args.size()) return wrong(QStringLiteral("%1 needs a value.").arg(n));
                target = field;
                *target = args.at(++i);
            } else if (a.startsWith(n + QLatin1Char('='))) {
                target = field;
                *target = a.mid(n.size() + 1);
            }
        }
        // Once a value option took the word (and possibly the next one), the flag and positional
        // checks are skipped.
        if (target) continue;
        if (a == QLatin1String("--finish")) finish = true;
        else if (a.startsWith(QLatin1String("--"))) return wrong(QStringLiteral("Unknown option %1.").arg(a));
        else positional << a;
    }
    if (positional.size() != 1) return wrong(QStringLiteral("Give the filer ID."));
    if (statementPath.isEmpty()) return wrong(QStringLiteral("Give the statement file with --statement FILE."));
    if (dateArg.isEmpty()) return wrong(QStringLiteral("Give the statement date with --date mm/dd/yyyy."));
    if (balanceArg.isEmpty()) return wrong(QStringLiteral("Give the statement's ending balance with --balance X."));
    // The pattern demands a two-digit month and day and a four-digit year, which fromString alone
    // does not. fromString in turn refuses impossible days such as 02/30/2024.
    static const QRegularExpression dateForm(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    const QDate date = QDate::fromString(dateArg, QStringLiteral("MM/dd/yyyy"));
    if (!dateForm.match(dateArg).hasMatch() || !date.isValid())
        return wrong(QStringLiteral("The date \"%1\" is not a date written mm/dd/yyyy.").arg(dateArg));
    Currency balance;
    // An amount that parses but whose raw value is not a multiple of 100 is refused with the same
    // message.
    if (!Currency::parse(balanceArg, &balance) || balance.raw() % 100 != 0)
        return wrong(QStringLiteral("The balance \"%1\" is not an amount in dollars and cents.").arg(balanceArg));
    const QString filerId = positional.at(0).trimmed();

    // The file check, the map and the statement are all handled before the store is opened, and
    // each failure there gives status 1.
    if (!QFileInfo(statementPath).isFile()) {
        prompter.error(QStringLiteral("File doesn't exist. (%1)").arg(statementPath));
        return 1;
    }
    ImportMap::Map map;
    QString error;
    if (!mapPath.isEmpty() && !ImportMap::Read(mapPath, &map, &error, &BankStatement::Fields())) {
        prompter.error(error);
        return 1;
    }
    // Without --map, the reader gets a null map.
    const BankStatement::Result statement = BankStatement::Read(statementPath, mapPath.isEmpty() ? nullptr : &map);
    if (!statement.ok()) {
        prompter.error(statement.error);
        return 1;
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    try {
        dm.readPreferences();
        if (!FilerIDExists(dm, filerId)) {
            prompter.error(QStringLiteral("No committee with the filer ID %1.").arg(filerId));
            return 1;
        }
        const Book book(dm, filerId);
        using namespace Reconciliation;
        const QList<BookItem> items = ReadUnclearedItems(book, date);
        const MatchResult match = MatchStatement(statement.lines, items);
        const QSet<int> ticked = match.matchedItems();
        const Currency opening = OpeningBalance(book);
        // The cleared balance starts from the opening balance and counts only the matched rows. A
        // statement balance of 1250.00 against a cleared balance of 1200.00 gives a difference of
        // 50.00.
        const Currency difference = (balance - ClearedBalance(opening, items, ticked)).roundedToCents();

        // Ambiguities are keyed by statement line, so an unmatched line can name the rows it fits
        // equally.
        QHash<int, QList<int>> ambiguous;
        for (const Ambiguity& a : match.ambiguities) ambiguous.insert(a.line, a.items);
        out << "Matched: " << match.matches.size() << "\n";
        out << "Statement lines without a row: " << match.linesWithoutRow.size() << "\n";
        // linesWithoutRow holds indexes into the statement's lines, and rowsWithoutLine holds
        // indexes into the uncleared rows.
        for (int l : match.linesWithoutRow) {
            const StatementLine& s = statement.lines.at(l);
            out << "  " << dateText(s.date) << "  " << s.amount.toPlainString();
            if (!s.checkNumber.isEmpty()) out << "  check " << s.checkNumber;
            if (!s.description.isEmpty()) out << "  " << s.description;
            if (ambiguous.contains(l)) {
                QStringList ids;
                for (int i : ambiguous.value(l)) ids << items.at(i).transIdText();
                out << "  (fits rows " << ids.join(QStringLiteral(" and ")) << " equally)";
            }
            out << "\n";
        }
        out << "Rows without a statement line: " << match.rowsWithoutLine.size() << "\n";
        for (int i : match.rowsWithoutLine) {
            const BookItem& it = items.at(i);
            out << "  " << it.transIdText() << "  " << dateText(it.date) << "  " << it.amount.toPlainString();
            if (it.isDeposit()) out << "  deposit " << it.batch;
            out << "\n";
        }
        out << "Difference: " << difference.toPlainString() << "\n";
        // Without --finish, the report alone is the result, with status 0 even when the difference
        // is not zero.
        if (!finish) return 0;
        if (!difference.isZero()) {
            prompter.error(QStringLiteral("The difference is not 0.00: nothing was written."));
            return 1;
        }
        // Finish gets the same rows and matched set that the difference was computed from.
        FinishRequest request{date, balance, items, ticked};
        if (!Finish(book, request, &error)) {
            prompter.error(error);
            return 1;
        }
        out << "Reconciled: " << ticked.size() << " items cleared\n";
        return 0;
    } catch (const DbError& e) {
        prompter.error(e.message());
        return 1;
    }
}

}  // namespace ReconcileCommand
