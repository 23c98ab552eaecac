/*
 * Merges names of one committee from the command line. Every number after the filer ID must be a
 * positive name number. The first is the name kept, and the rest go to MergeNames as the names
 * merged into it. Counts are printed only when the merge completed.
 */
#include "cli/merge_names_command.h"

#include "core/committee/book.h"
#include "core/ledger/name_merge.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/tdm.h"

namespace MergeNamesCommand {

QString usage() {
    return QStringLiteral(
        "  merge-names FILERID KEEP OTHER...\n"
        "              move every transaction of the names OTHER... to the name KEEP (NAMEIDs\n"
        "              of the committee, all of one type), fill KEEP's empty details from them\n"
        "              and delete them; prints the rows moved\n");
}

int run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    const auto wrong = [&](const QString& problem) {
        prompter.error(problem +
                       QStringLiteral("\nUsage: ledra-cli merge-names FILERID KEEP OTHER..."));
        return 2;
    };
    // The call needs the command, the filer ID, KEEP and at least one OTHER, so four words at
    // least.
    if (args.size() < 4)
        return wrong(QStringLiteral("Give the filer ID, the name to keep and the names to merge."));
    const QString filerId = args.at(1).trimmed();
    QList<int> ids;
    for (int i = 2; i < args.size(); ++i) {
        bool ok = false;
        const int id = args.at(i).toInt(&ok);
        // Each number is checked before the store is opened, so "merge-names C1 12 x" ends with
        // status 2 without any store access.
        if (!ok || id <= 0)
            return wrong(QStringLiteral("\"%1\" is not a name number.").arg(args.at(i)));
        ids.append(id);
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    try {
        dm.readPreferences();
        if (!FilerIDExists(dm, filerId)) {
            prompter.error(QStringLiteral("No committee with the filer ID %1.").arg(filerId));
            return 1;
        }
        // For "merge-names C1 12 30 31", KEEP is 12 and the others are 30 and 31.
        const MergeResult r = MergeNames(Book(dm, filerId), ids.first(), ids.mid(1));
        if (!r.merged()) {
            prompter.error(r.problem);
            return 1;
        }
        out << QStringLiteral("%1 rows moved to name %2; %3 names deleted.\n")
                   .arg(r.rowsMoved)
                   .arg(ids.first())
                   .arg(r.mergedIds.size());
        // The over-cap notice, when MergeNames gives one, follows the counts on standard output
        // and leaves the status at 0.
        if (r.overCap) out << MergedOverCapMessage(*r.overCap) << "\n";
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The names could not be merged; nothing was changed: ") +
                       e.message());
        return 1;
    }
    return 0;
}

}  // namespace MergeNamesCommand
