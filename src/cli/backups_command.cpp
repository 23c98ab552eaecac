/*
 * Runs the automatic-backup commands. runAuto writes one backup now through AutoBackup::Run, then
 * lists the file it made and the files it thinned out. run either reads a single file back
 * (verify) or lists every automatic backup with its check result. verify needs only the file,
 * while listing and the automatic backup open the data module first, since the folder is found
 * through it. The status is 2 for a wrong call, 1 when anything failed or any backup did not read
 * back, and 0 otherwise.
 */
#include "cli/backups_command.h"

#include <QDir>
#include <QFileInfo>

#include "core/exchange/auto_backup.h"
#include "platform/prompter.h"
#include "store/tdm.h"

namespace {

// Both verify and the list use this text, so a failed check reads the same in each.
QString checkText(const AutoBackup::Check& c) {
    return c.ok ? QStringLiteral("ok") : QStringLiteral("FAILED: ") + c.problem;
}

}  // namespace

QString BackupsCommand::usage() {
    return QStringLiteral(
        "  backup --auto\n"
        "              write an automatic backup now into the backup folder (AutoBackupFolder, or\n"
        "              backups/ of the application folder), read it back, and thin out the older\n"
        "              ones: every one of the last 7 days, one a week for 5 weeks, one a month for 12\n"
        "              months\n"
        "  backups list | verify FILE\n"
        "              the automatic backups, newest first, with date, size, counts and the result\n"
        "              of reading each back; or read one backup file back completely\n");
}

int BackupsCommand::runAuto(const QStringList& args, QTextStream& out, Prompter& prompter) {
    // Cli::run sends only a call with "--auto" as its second argument here, so any third argument
    // gives status 2.
    if (args.size() != 2) {
        prompter.error(QStringLiteral("Usage: ledra-cli backup --auto"));
        return 2;
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    const AutoBackup::Outcome o = AutoBackup::Run(dm);
    // A failed run writes nothing to out; only the message with its problem is shown.
    if (!o.ok) {
        prompter.error(QStringLiteral("The automatic backup failed: ") + o.problem);
        return 1;
    }
    out << "backup: " << QDir::toNativeSeparators(o.path) << "\n";
    // There is one line for each thinned-out backup, and possibly none.
    for (const QString& removed : o.removed) out << "removed: " << QDir::toNativeSeparators(removed) << "\n";
    return 0;
}

int BackupsCommand::run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    const QString action = args.value(1);
    // list needs exactly two arguments and verify exactly three. "backups" alone gives an empty
    // action through value(1) and also gets status 2.
    if (!((action == QLatin1String("list") && args.size() == 2) ||
          (action == QLatin1String("verify") && args.size() == 3))) {
        prompter.error(QStringLiteral("Usage: ledra-cli backups list | verify FILE"));
        return 2;
    }
    if (action == QLatin1String("verify")) {
        const QString path = args.at(2);
        // A directory or a missing path fails isFile, so it gets status 1 before any reading.
        if (!QFileInfo(path).isFile()) {
            prompter.error(QStringLiteral("File doesn't exist: ") + path);
            return 1;
        }
        const AutoBackup::Check c = AutoBackup::CheckFile(path);
        // The counts are printed even when the check failed; only the status shows the failure.
        out << "committees: " << c.orgs << "\nnames: " << c.names << "\ntransactions: " << c.transactions
            << "\ncheck: " << checkText(c) << "\n";
        return c.ok ? 0 : 1;
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    out << "folder: " << QDir::toNativeSeparators(AutoBackup::Folder(dm)) << "\n";
    bool allGood = true;
    // A failing backup does not stop the listing. An empty folder prints only the folder line and
    // returns 0.
    for (const AutoBackup::Entry& e : AutoBackup::List(dm)) {
        out << e.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << "\t" << e.size << "\t" << e.check.orgs << "\t"
            << e.check.names << "\t" << e.check.transactions << "\t" << checkText(e.check) << "\t"
            << QFileInfo(e.path).fileName() << "\n";
        allGood = allGood && e.check.ok;
    }
    return allGood ? 0 : 1;
}
