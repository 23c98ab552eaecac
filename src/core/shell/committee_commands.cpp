/*
 * Carries out the committee commands that need no window. A filer-ID change runs UpdateFilerId
 * inside one unit of work, which renames the ORGS row and re-stamps the dependent tables before
 * the change sets are committed. ChangeFilerId then has the frame reload, close and reopen the
 * committee under its new ID. The repair derives a dashed ID, checks that it is free and goes
 * through the same change. Deleting and clearing call stored procedures that take a filer ID, and
 * report the outcome through the log and the prompter.
 */
#include "core/shell/committee_commands.h"

#include <QDir>

#include "platform/prompter.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace CommitteeText {
QString deleted(const QString& name, const QString& filerId) {
    return QStringLiteral("Deleted organization\r\n") + name + QStringLiteral(" ('") + filerId + QStringLiteral("').");
}

QString filerIdExists(const QString& filerId) {
    return QStringLiteral("FilerID '") + filerId + QStringLiteral("' already exists.");
}

QString repairTargetExists(const QString& oldId, const QString& repairedId) {
    return QStringLiteral("Attempt to correct format of Filerid '") + oldId +
           QStringLiteral("' to include dash in 4th postion but that id already exists: '") + repairedId +
           QLatin1Char('\'');
}

QString restored(const QString& path) {
    return QStringLiteral("Data restored from ") + QDir::toNativeSeparators(path) + QLatin1Char('.');
}
}  // namespace CommitteeText

namespace {
// Runs a stored procedure that takes a filer ID; throws DbError.
void executeForFilerId(Tdm& dm, const QString& procedure, const QString& filerId) {
    // The procedure name is spliced into the statement text, so only fixed names belong here; the
    // filer ID goes in as a bound parameter.
    Statement(dm, QStringLiteral("execute procedure ") + procedure + QStringLiteral("(:FilerID)"))
        .bind(QStringLiteral(":FilerID"), filerId)
        .run();
}
}  // namespace

// "ABC1234" gives "ABC-1234", while "ABC" and "ABC-12" give an empty string. Blanks count as
// characters in the size test.
QString RepairedFilerId(const QString& filerId) {
    if (filerId.contains(QLatin1Char('-')) || filerId.size() <= 3) return {};
    return filerId.left(3) + QLatin1Char('-') + filerId.mid(3);
}

int UpdateFilerId(Tdm& dm, const QString& oldId, const QString& newId) {
    UnitOfWork work(dm, QStringLiteral("Change Filer ID"));
    Statement q(dm, QStringLiteral("UPDATE ORGS SET FILERID=") + SqlQuote(newId) +
                        QStringLiteral(" WHERE FILERID=") + SqlQuote(oldId));
    // Only this count is returned; the later table updates add nothing to it.
    const int changed = q.run().rowsAffected();
    // The cascade copies the fixed-width key blank-padded into the names and transactions; they
    // keep the ID as typed (the comparison ignores the blanks, the assignment drops them).
    const QString trimmed = SqlQuote(newId.trimmed());
    for (const char* table : {"NAMELIST", "TRANSACT", "FILINGS"})
        dm.execSql(QStringLiteral("UPDATE %1 SET FILERID=%2 WHERE FILERID=%2").arg(QLatin1String(table), trimmed));
    // The commit comes only after every update has run, and the change set names both the old and
    // the new committee.
    work.commit(ChangeSet::committee(oldId) + ChangeSet::committee(newId) + ChangeSet::allNames(newId) +
                ChangeSet::allTransactions(newId));
    return changed;
}

bool ChangeFilerId(const Book& book, CommitteeFrame& frame, const QString& newId) {
    Tdm& dm = book.dm();
    // Copied before the frame closes the committee, since the Book may be the frame's own.
    const QString oldId = book.filerId();
    try {
        // Nothing renamed means the open committee is not where we think it is: leave it as it is.
        if (UpdateFilerId(dm, oldId, newId) != 1) {
            dm.log().write(QStringLiteral("Filer ID '") + oldId + QStringLiteral("' not found for the change to '") +
                           newId + QLatin1Char('\''));
            dm.prompter().error(CommitteeText::kChangeFailed);
            return false;
        }
        dm.log().write(QStringLiteral("Filer ID '") + oldId + QStringLiteral("' changed to '") + newId +
                       QLatin1Char('\''));
        // Reloading comes first so that the renamed record is in the frame's set when it is opened
        // by its new ID. A DbError thrown by these frame calls lands in the same catch.
        frame.reloadCommittees();
        frame.enterNoCommitteeState();
        frame.openCommitteeByFilerId(newId);
        frame.reopenChildWindows();
    } catch (const DbError& e) {
        dm.log().write(CommitteeText::kChangeFailed + QStringLiteral(": ") + e.message());
        dm.prompter().error(CommitteeText::kChangeFailed);
        return false;
    }
    return true;
}

void RepairFilerId(const Book& book, CommitteeFrame& frame) {
    Tdm& dm = book.dm();
    const QString oldId = book.filerId();
    const QString repaired = RepairedFilerId(oldId);
    if (repaired.isEmpty()) return;
    bool taken = false;
    try {
        // A failed lookup is reported and stops the repair instead of treating the ID as free.
        taken = FilerIDExists(dm, repaired);
    } catch (const DbError& e) {
        dm.reportAppException(e.message());
        return;
    }
    if (taken) {
        dm.prompter().warning(CommitteeText::repairTargetExists(oldId, repaired));
        return;
    }
    ChangeFilerId(book, frame, repaired);
}

bool DeleteCommitteeData(Tdm& dm, const QString& filerId, const QString& name) {
    try {
        // The procedure runs without a unit of work here, so this function commits no change set.
        executeForFilerId(dm, QStringLiteral("DeleteFilerID"), filerId);
    } catch (const DbError& e) {
        dm.log().write(CommitteeText::kDeleteFailed + QLatin1Char(' ') + e.message());
        dm.prompter().error(CommitteeText::kDeleteFailed);
        return false;
    }
    dm.log().write(QStringLiteral("Deleted organization '") + filerId + QLatin1Char('\''));
    dm.prompter().information(CommitteeText::deleted(name, filerId));
    return true;
}

bool ClearCommitteeData(const Book& book, ClearScope scope, const std::function<bool()>& runBackup) {
    Tdm& dm = book.dm();
    const QString filerId = book.filerId();
    // A Book with no filer ID returns false before any question is asked.
    if (filerId.isEmpty()) return false;
    Prompter& prompter = dm.prompter();
    // The first question defaults to No; declining it ends here with nothing removed.
    if (!prompter.confirmDefaultNo(CommitteeText::kClearQuestion, Prompter::Buttons::YesNo, Prompter::Kind::Confirmation))
        return false;
    // Declining the backup offer goes straight on to the removal.
    if (prompter.confirm(CommitteeText::kBackupFirst, Prompter::Buttons::YesNo, Prompter::Kind::Information)) {
        // The person wanted a copy first; without one the data stays.
        if (!runBackup || !runBackup()) return false;
    }
    UnitOfWork work(dm, QStringLiteral("Clear Committee Data"));
    // A DbError from the procedure leaves this function before the commit and before the log line.
    executeForFilerId(dm,
                      scope == ClearScope::Transactions ? QStringLiteral("DeleteTransFromFilerid")
                                                        : QStringLiteral("DeleteFromFilerID"),
                      filerId);
    // The names scope also adds every name of the committee to the change set.
    work.commit(scope == ClearScope::Transactions
                    ? ChangeSet::allTransactions(filerId)
                    : ChangeSet::allTransactions(filerId) + ChangeSet::allNames(filerId));
    dm.log().write((scope == ClearScope::Transactions ? QStringLiteral("Cleared the transactions of '")
                                                      : QStringLiteral("Cleared the names and transactions of '")) +
                   filerId + QLatin1Char('\''));
    return true;
}
