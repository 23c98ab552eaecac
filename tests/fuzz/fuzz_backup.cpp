// The restore of a backup file. A refused file leaves the database as it was; an accepted one
// holds rows the column table allows, passes the check the automatic backup makes (which cannot
// see the database's keys, so a file it passes may still be refused), and
// written again reads back to the same rows.

#include <QDir>
#include <QFileInfo>

#include "core/exchange/auto_backup.h"
#include "core/exchange/backup.h"
#include "fuzz_support.h"
#include "platform/recording_prompter.h"
#include "store/tdm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Tdm& dm = Fuzz::Database();
    const QString path = Fuzz::WriteInput(data, size, QStringLiteral("input.lbk"));
    const QString before = Fuzz::Snapshot(dm);
    const AutoBackup::Check check = AutoBackup::CheckFile(path);
    if (!RestoreBackupFile(dm, path)) {
        if (Fuzz::Snapshot(dm) != before)
            Fuzz::Fail(QStringLiteral("a refused backup changed the database"), Fuzz::Differences(before, Fuzz::Snapshot(dm)));
        return 0;
    }
    QStringList broken;
    for (const QString& table : BackupFormat::kTables) broken << Fuzz::ColumnRuleViolations(dm, table);
    if (!broken.isEmpty()) Fuzz::Fail(QStringLiteral("a restore stored rows the column table refuses"), broken);
    if (check.hasEndMark && !check.ok)
        Fuzz::Fail(QStringLiteral("the backup check refused a file the restore accepts"), {check.problem});

    const QString restored = Fuzz::Snapshot(dm);
    const QString again = QDir(QFileInfo(path).path()).filePath(QStringLiteral("again.lbk"));
    const BackupWriteResult written = WriteBackup(dm, again, nullptr, false);
    if (!written.ok) Fuzz::Fail(QStringLiteral("restored rows cannot be written as a backup"), {written.message()});
    const AutoBackup::Check recheck = AutoBackup::CheckFile(again);
    if (!recheck.ok) Fuzz::Fail(QStringLiteral("a written backup fails the backup check"), {recheck.problem});
    if (!RestoreBackupFile(dm, again)) Fuzz::Fail(QStringLiteral("a written backup cannot be restored"));
    if (Fuzz::Snapshot(dm) != restored)
        Fuzz::Fail(QStringLiteral("a written backup reads back to other rows"), Fuzz::Differences(restored, Fuzz::Snapshot(dm)));
    Fuzz::Reset(dm);
    return 0;
}
