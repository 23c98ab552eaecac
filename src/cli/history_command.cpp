/*
 * Backs two commands, history and undo, that share committee(), which opens the database and
 * checks the filer ID before handing back a Book. history reads filter pairs, then prints each
 * entry from ReadHistory as a header line, a table line and one line per changed column. undo
 * plans the committee's last unit of work, stops when there is none or the plan carries a refusal,
 * asks for confirmation and only then calls UndoUnit. Both return 2 for a wrong call, 1 on any
 * failure and 0 on success.
 */
#include "cli/history_command.h"

#include <optional>

#include "core/committee/book.h"
#include "core/committee/change_history.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/tdm.h"

namespace {

// A Book is returned only when the database opened and the filer ID exists. Otherwise the result
// is none, with the message given here, except for a failed open.
std::optional<Book> committee(Tdm& dm, const QString& filerId, Prompter& prompter) {
    if (!dm.open()) return std::nullopt;
    try {
        if (!FilerIDExists(dm, filerId)) {
            prompter.error(QStringLiteral("There is no committee with filer ID \"%1\".").arg(filerId));
            return std::nullopt;
        }
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The committees could not be read: ") + e.message());
        return std::nullopt;
    }
    return Book(dm, filerId);
}

// A whole number above 0, or none.
std::optional<int> positive(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    // "0", "-3" and "abc" all give none.
    return ok && v > 0 ? std::optional<int>(v) : std::nullopt;
}

}  // namespace

QString HistoryCommand::usage() {
    return QStringLiteral(
        "  history FILERID [--transid N | --nameid N] [--since mm/dd/yyyy]\n"
        "              the committee's changes, newest first: time, user, command, table and\n"
        "              key, then each changed column as COLUMN: old -> new\n"
        "  undo FILERID [--yes]\n"
        "              revert the last change (unit of work) made to the committee; --yes\n"
        "              answers the question, without it nothing is changed\n");
}

int HistoryCommand::history(const QStringList& args, QTextStream& out, Prompter& prompter) {
    const QString usageLine =
        QStringLiteral("Usage: ledra-cli history FILERID [--transid N | --nameid N] [--since mm/dd/yyyy]");
    // Only the filer ID is required. The filter options are optional pairs.
    if (args.size() < 2) {
        prompter.error(usageLine);
        return 2;
    }
    HistoryFilter filter;
    // Options are read as option/value pairs after the filer ID.
    for (qsizetype i = 2; i < args.size(); i += 2) {
        const QString option = args.at(i);
        if (i + 1 >= args.size()) {
            prompter.error(usageLine);
            return 2;
        }
        const QString value = args.at(i + 1);
        if (option == QLatin1String("--transid") || option == QLatin1String("--nameid")) {
            const std::optional<int> n = positive(value);
            if (!n) {
                prompter.error(QStringLiteral("%1 takes a number above 0, not \"%2\".").arg(option, value));
                return 2;
            }
            (option == QLatin1String("--transid") ? filter.transId : filter.nameId) = n;
        } else if (option == QLatin1String("--since")) {
            filter.since = QDate::fromString(value, QStringLiteral("MM/dd/yyyy"));
            if (!filter.since.isValid()) {
                prompter.error(QStringLiteral("--since takes a date as mm/dd/yyyy, not \"%1\".").arg(value));
                return 2;
            }
        } else {
            prompter.error(usageLine);
            return 2;
        }
    }
    // Checked after the loop, since either option may come first.
    if (filter.transId && filter.nameId) {
        prompter.error(usageLine);
        return 2;
    }
    Tdm dm(prompter);
    const std::optional<Book> book = committee(dm, args.at(1).trimmed(), prompter);
    if (!book) return 1;
    try {
        for (const HistoryEntry& e : ReadHistory(*book, filter)) {
            out << HistoryTimeText(e.at) << "  " << e.user << " on " << e.workstation << "  "
                << (e.command.isEmpty() ? QStringLiteral("(no command named)") : e.command) << "\n";
            out << "  " << e.table << " " << HistoryRowText(e) << " " << HistoryKindText(e.kind) << "\n";
            // Each changed column's old and new values are formatted by HistoryValueText from the
            // table and column.
            for (const auto& c : e.columns)
                out << "    " << c.column << ": " << HistoryValueText(e.table, c.column, c.before) << " -> "
                    << HistoryValueText(e.table, c.column, c.after) << "\n";
            // A blank line separates the entries.
            out << "\n";
        }
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The history could not be read: ") + e.message());
        return 1;
    }
    return 0;
}

int HistoryCommand::undo(const QStringList& args, QTextStream& out, Prompter& prompter) {
    // --yes is not read here. Per the header, the console prompter answers with it, so the
    // arguments hold only the command and the filer ID.
    if (args.size() != 2) {
        prompter.error(QStringLiteral("Usage: ledra-cli undo FILERID [--yes]"));
        return 2;
    }
    Tdm dm(prompter);
    const std::optional<Book> book = committee(dm, args.at(1).trimmed(), prompter);
    if (!book) return 1;
    try {
        const UndoPlan plan = PlanUndo(*book, QString());
        if (!plan.found) {
            prompter.error(QStringLiteral("There is nothing to undo for this committee."));
            return 1;
        }
        if (!plan.refusal.isEmpty()) {
            prompter.error(plan.refusal);
            return 1;
        }
        // Declining, or giving no --yes, leaves the data unchanged.
        if (!prompter.confirmDefaultNo(plan.question())) {
            prompter.error(QStringLiteral("Nothing undone: confirm with --yes."));
            return 1;
        }
        // Runs only after the plan was found, had no refusal and was confirmed.
        UndoUnit(*book, plan);
        out << "undone: " << plan.command << "\n";
    } catch (const DbError& e) {
        prompter.error(e.message());
        return 1;
    }
    return 0;
}
