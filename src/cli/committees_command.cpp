/*
 * Runs the committees command. It reads every row of the committee table, collects the filer ID
 * and name pairs, and sorts them before writing, so the output order does not depend on the table.
 * A DbError anywhere in the reading gives a message and status 1.
 */
#include "cli/committees_command.h"

#include <algorithm>

#include "core/committee/committee_record.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/tdm.h"

namespace CommitteesCommand {

QString usage() {
    return QStringLiteral(
        "  committees  list the committees: filer ID and name, tab-separated\n");
}

int run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    if (args.size() != 1) {
        prompter.error(QStringLiteral("Usage: ledra-cli committees"));
        return 2;
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    try {
        CommitteeTable committees(dm);
        // reload() comes before count(), so the loop walks the rows just read.
        committees.reload();
        QList<QPair<QString, QString>> rows;
        for (int i = 0; i < committees.count(); ++i) {
            // value() reads the row chosen by setPosition, so these two must stay in this order.
            committees.setPosition(i);
            rows.append({committees.value(QStringLiteral("FILERID")).toString(),
                         committees.value(QStringLiteral("NAME")).toString()});
        }
        // The pairs sort by filer ID first and then by name when filer IDs are equal.
        std::sort(rows.begin(), rows.end());
        for (const auto& [filerId, name] : rows) out << filerId << '\t' << name << '\n';
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The committees could not be read: ") + e.message());
        return 1;
    }
    return 0;
}

}  // namespace CommitteesCommand
