/*
 * Lists one committee's names that likely stand for the same person or body. FindDuplicateNames
 * forms the groups, ReadDuplicateMoney then adds the money figures to them, and each group is
 * printed as a block of tab-separated lines. A DbError during the search gives status 1, a wrong
 * call gives 2, and a finished search gives 0 even when no group was found.
 */
#include "cli/duplicates_command.h"

#include "core/committee/book.h"
#include "core/ledger/name_merge.h"
#include "core/names/duplicate_names.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/tdm.h"

namespace DuplicatesCommand {

QString usage() {
    return QStringLiteral(
        "  duplicates FILERID\n"
        "              list the committee's names that are likely one person or body, one\n"
        "              group a block: NAMEID, NAME, ADDRESS1, ZIP, rows, cycle total (what\n"
        "              an individual or PAC gave in the limit window) separated by tabs\n");
}

int run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    // Exactly the command and the filer ID. Any extra argument is a wrong call.
    if (args.size() != 2) {
        prompter.error(QStringLiteral("Give the filer ID.\nUsage: ledra-cli duplicates FILERID"));
        return 2;
    }
    const QString filerId = args.at(1).trimmed();
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    try {
        dm.readPreferences();
        if (!FilerIDExists(dm, filerId)) {
            prompter.error(QStringLiteral("No committee with the filer ID %1.").arg(filerId));
            return 1;
        }
        const Book book(dm, filerId);
        QList<DuplicateGroup> groups = FindDuplicateNames(book);
        // Takes the groups by non-const reference and adds the money figures, so it must run after
        // the groups are found.
        ReadDuplicateMoney(book, groups);
        // The flag puts a blank line between blocks, with none before the first block or after the
        // last.
        bool first = true;
        for (const DuplicateGroup& g : std::as_const(groups)) {
            if (!first) out << "\n";
            first = false;
            for (const DuplicateName& d : g.names) {
                // The cycle total is left empty for names that are not contributors, so every line
                // still has six tab-separated fields.
                out << d.nameId << '\t' << d.name << '\t' << d.address1 << '\t' << d.zip << '\t'
                    << d.rows << '\t' << (d.contributor ? d.cycleTotal.toPlainString() : QString())
                    << "\n";
            }
        }
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The names could not be searched: ") + e.message());
        return 1;
    }
    // Reached when no group was found too, with nothing printed.
    return 0;
}

}  // namespace DuplicatesCommand
