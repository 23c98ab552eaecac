/*
 * Makes and manages automatic backups of the books. Run writes a timestamped file under a
 * ".partial" name, exports the periods and limits files beside it, reads it back with CheckFile
 * and compares its row counts with those the writer reported, and only then gives it its final
 * name and lets Prune thin older copies by the Kept rule. A failure is logged and stored in the
 * settings, where TakePendingFailure reports it once and clears it. List shows the backups in the
 * folder, newest first, each with its check.
 */
#include "core/exchange/auto_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "core/exchange/backup.h"
#include "core/exchange/calendar_file.h"
#include "core/exchange/text_file.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/safe_file.h"
#include "store/db_error.h"
#include "store/ini_file.h"
#include "store/log.h"
#include "store/tdm.h"

namespace AutoBackup {

namespace {
const QString kGeneral = QStringLiteral("General");
const QString kFailedKey = QStringLiteral("AutoBackupFailed");
const QString kPartial = QStringLiteral(".partial");

// Drops the four characters of ".lbk", so "x.lbk" gives "x-periods.txt"; periodsName and
// limitsName name the files exported beside each backup.
QString periodsName(const QString& backup) { return backup.chopped(4) + QStringLiteral("-periods.txt"); }
QString limitsName(const QString& backup) { return backup.chopped(4) + QStringLiteral("-limits.txt"); }

// Removes a backup together with both exported files; the results of the removals are not checked.
void removeBackup(const QString& path) {
    QFile::remove(path);
    QFile::remove(periodsName(path));
    QFile::remove(limitsName(path));
}
}  // namespace

// Goes through the whole file and fills counts and a problem, setting ok only when every row
// parses, no read error occurs, the last line has a line end and the end mark's three counts match
// the rows read.
Check CheckFile(const QString& path) {
    using namespace BackupFormat;
    Check c;
    TextFile::Reader lines(path);
    QString error;
    if (!lines.open(&error)) {
        c.problem = error;
        return c;
    }
    // Gives the problem the number of the line just read, so the report points at the offending
    // line.
    const auto fail = [&](const QString& text) {
        c.problem = QStringLiteral("line %1: %2").arg(lines.lineNumber()).arg(text);
        return c;
    };
    QString line;
    // The first line must start with "!HDR" and the second tab field of the second line must be
    // the product name.
    if (!lines.next(&line) || !line.startsWith(QLatin1String("!HDR"))) return fail(QStringLiteral("no backup header"));
    if (!lines.next(&line) || line.section(QLatin1Char('\t'), 1, 1) != kProduct)
        return fail(QStringLiteral("not a backup of this program"));
    QHash<QString, qint64> rows;
    QList<Column> columns;  // of the section being read; empty in a section this program does not know
    QList<int> target;
    QString table;
    bool ended = false;
    while (lines.next(&line)) {
        // Blank lines are skipped everywhere, even after the end mark.
        if (line.trimmed().isEmpty()) continue;
        if (ended) return fail(QStringLiteral("the file goes on after its end mark"));
        const QStringList fields = line.split(QLatin1Char('\t'));
        const QString first = fields.first().trimmed();
        if (first == kEndMark) {
            ended = true;
            const QString counts[] = {QStringLiteral("ORGS"), QStringLiteral("NAMELIST"), QStringLiteral("TRANSACT")};
            for (int i = 0; i < 3; ++i) {
                bool ok = false;
                // A missing count gives -1 with ok false and fails, so an end mark with only two
                // counts is rejected on TRANSACT.
                const qint64 n = i + 1 < fields.size() ? fields.at(i + 1).trimmed().toLongLong(&ok) : -1;
                if (!ok || n != rows.value(counts[i]))
                    return fail(QStringLiteral("the end mark counts %1 %2 rows, the file holds %3")
                                    .arg(counts[i], i + 1 < fields.size() ? fields.at(i + 1) : QStringLiteral("no"))
                                    .arg(rows.value(counts[i])));
            }
            continue;
        }
        // A section line sets the table even when it is unknown; rows of an unknown table are
        // still counted but not parsed, since its target stays empty.
        if (first.startsWith(QLatin1Char('!'))) {
            table = first.mid(1);
            columns.clear();
            target.clear();
            if (!kTables.contains(table)) continue;
            columns = KnownTableColumns(table);
            QHash<QString, int> byName;
            for (int i = 0; i < columns.size(); ++i) byName.insert(columns.at(i).name, i);
            // Header field i maps to target slot i - 1; a name MapColumnName empties is ignored
            // (-1), any other name the table does not hold fails.
            for (qsizetype i = 1; i < fields.size(); ++i) {
                const QString name = MapColumnName(fields.at(i));
                if (!name.isEmpty() && !byName.contains(name)) return fail(QStringLiteral("unknown column ") + name);
                target << (name.isEmpty() ? -1 : byName.value(name));
            }
            continue;
        }
        if (table.isEmpty()) return fail(QStringLiteral("a row before any section"));
        rows[table] += 1;
        // Bounded by both lists, so a short row leaves its trailing columns unchecked and extra
        // fields are ignored.
        for (qsizetype f = 0; f < target.size() && f + 1 < fields.size(); ++f) {
            if (target.at(f) < 0) continue;
            const Column& column = columns.at(target.at(f));
            Field value;
            QString why;
            if (!ParseField(QStringView(fields.at(f + 1)).trimmed(), column, &value, &why))
                return fail(column.name + QStringLiteral(": ") + why);
        }
    }
    if (!lines.error().isEmpty()) return fail(lines.error());
    // A file cut off mid-line could otherwise pass as whole when its end mark happened to be
    // complete.
    if (!lines.lineEnded()) return fail(QStringLiteral("the last line has no line end; the file was cut off"));
    c.orgs = rows.value(QStringLiteral("ORGS"));
    c.names = rows.value(QStringLiteral("NAMELIST"));
    c.transactions = rows.value(QStringLiteral("TRANSACT"));
    c.hasEndMark = ended;
    if (!ended) {
        c.problem = QStringLiteral("no end mark; the file may be incomplete");
        return c;
    }
    c.ok = true;
    return c;
}

// Automatic backup is on unless the setting turns it off.
bool Enabled(Tdm& dm) { return dm.settings().readBool(kGeneral, QStringLiteral("AutoBackup"), true); }

QString Folder(Tdm& dm) {
    const QString chosen = dm.settings().readString(kGeneral, QStringLiteral("AutoBackupFolder"), QString()).trimmed();
    // The trailing slash lets callers append a file name directly.
    return AppPaths::withTrailingSlash(chosen.isEmpty() ? dm.applicationFolder() + QStringLiteral("backups") : chosen);
}

QString FileName(const QDateTime& at) {
    // The name has second precision; TimeOfName reads the same pattern back.
    return QStringLiteral("ledra-") + at.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".lbk");
}

QDateTime TimeOfName(const QString& fileName) {
    // Anchored, so ".failed" and ".partial" names give an invalid time and are not taken as
    // backups.
    static const QRegularExpression re(QStringLiteral("^ledra-(\\d{8}-\\d{6})\\.lbk$"));
    const auto m = re.match(fileName);
    return m.hasMatch() ? QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmmss")) : QDateTime();
}

// Keeps the newest backup, every one under seven days old, the newest of each of the last five
// calendar weeks and the newest of each of the last twelve calendar months.
QList<QDateTime> Kept(const QList<QDateTime>& times, const QDateTime& now) {
    QList<QDateTime> sorted = times;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    QList<QDateTime> kept;
    QSet<qint64> weeks, months;
    // Months counted as year * 12 + month, so a backup from December is one month back from
    // January of the next year.
    const int nowMonth = now.date().year() * 12 + now.date().month();
    // Weeks (Monday to Sunday) and months are fixed on the calendar, not counted back from now: the
    // newest of a week stays the newest of it, so thinning day by day never empties a week.
    const auto weekOf = [](const QDate& d) { return d.toJulianDay() / 7; };
    const qint64 nowWeek = weekOf(now.date());
    for (const QDateTime& t : sorted) {
        const qint64 days = t.daysTo(now);
        const qint64 week = nowWeek - weekOf(t.date());
        const int month = nowMonth - (t.date().year() * 12 + t.date().month());
        // The first in the sorted list is the newest, so at least one backup always survives.
        bool keep = kept.isEmpty() || days < 7;
        // The newest of each week and of each month: the list runs newest first.
        if (week < 5 && !weeks.contains(week)) keep = true;
        if (month < 12 && !months.contains(month)) keep = true;
        // Inserted even when not kept, so only the newest of a week or month can claim it.
        weeks.insert(week);
        months.insert(month);
        if (keep) kept << t;
    }
    return kept;
}

Outcome Run(Tdm& dm, const AfterWrite& afterWrite) {
    Outcome out;
    Log& log = dm.log();
    const QString folder = Folder(dm);
    // Records the problem with the time in the settings so the next start can report it, and
    // returns out with ok still false.
    const auto failed = [&](const QString& problem) {
        out.problem = problem;
        const QString text = QStringLiteral("The automatic backup failed: ") + problem;
        log.write(text);
        dm.settings().writeString(kGeneral, kFailedKey, Clock::now().toString(QStringLiteral("MM/dd/yyyy hh:mm")) +
                                                            QStringLiteral(": ") + problem);
        return out;
    };
    // The copies hold the whole books: the default folder is the user's alone. A folder of the
    // person's choosing (a synchronised one, say) is used as it is, once it exists.
    QString folderProblem;
    // A chosen folder is only created; the default one is prepared as private.
    const bool chosen = !dm.settings().readString(kGeneral, QStringLiteral("AutoBackupFolder"), QString()).trimmed().isEmpty();
    if (!chosen && !SafeFile::preparePrivateFolder(folder, &folderProblem)) return failed(folderProblem);
    if (chosen && !QDir().mkpath(folder))
        return failed(QStringLiteral("Unable to create directory ") + QDir::toNativeSeparators(folder));
    const QDateTime now = Clock::now();
    out.path = folder + FileName(now);
    // Written under a name that does not count; renamed only once read back.
    const QString partial = out.path + kPartial;
    const BackupWriteResult written = WriteBackup(dm, partial);
    // A refusal of the writer is reported in preference to its error.
    if (!written.ok) return failed(written.refusal.isEmpty() ? written.error : written.refusal);
    QString error;
    // Export can fail by result or by DbError; either way the partial file is removed.
    try {
        if (!CalendarFile::Export(dm, CalendarFile::Table::Periods, periodsName(out.path), &error) ||
            !CalendarFile::Export(dm, CalendarFile::Table::Limits, limitsName(out.path), &error)) {
            QFile::remove(partial);
            return failed(error);
        }
    } catch (const DbError& e) {
        QFile::remove(partial);
        return failed(e.message());
    }
    // The hook sees the partial file between writing and read-back.
    if (afterWrite) afterWrite(partial);
    const Check check = CheckFile(partial);
    // Besides a clean check, the three counts must equal those the writer reported.
    const bool counted = check.ok && check.orgs == written.rows.value(QStringLiteral("ORGS")) &&
                         check.names == written.rows.value(QStringLiteral("NAMELIST")) &&
                         check.transactions == written.rows.value(QStringLiteral("TRANSACT"));
    if (!counted) {
        // Kept for a look, under a name no restore or keeping rule takes for a backup.
        QFile::rename(partial, out.path + QStringLiteral(".failed"));
        return failed(QStringLiteral("%1 did not read back: %2")
                          .arg(QDir::toNativeSeparators(out.path), check.problem.isEmpty()
                                                                       ? QStringLiteral("the rows differ")
                                                                       : check.problem));
    }
    if (!QFile::rename(partial, out.path)) return failed(QStringLiteral("%1 could not be named").arg(out.path));
    log.write(QStringLiteral("Automatic backup %1 written and read back: %2 committees, %3 names, %4 transactions")
                  .arg(out.path)
                  .arg(check.orgs)
                  .arg(check.names)
                  .arg(check.transactions));
    out.ok = true;
    // A good backup clears any failure still pending from an earlier run.
    dm.settings().deleteKey(kGeneral, kFailedKey);

    // Now that a newer backup is known good, the keeping rule may thin out the older ones.
    out.removed = Prune(folder, now);
    std::sort(out.removed.begin(), out.removed.end());
    return out;
}

QStringList Prune(const QString& folder, const QDateTime& now) {
    QStringList removed;
    QHash<QDateTime, QString> byTime;
    // Only names TimeOfName accepts enter the keeping rule.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("ledra-*.lbk")}, QDir::Files)) {
        const QDateTime t = TimeOfName(name);
        if (t.isValid()) byTime.insert(t, folder + name);
    }
    const QList<QDateTime> kept = Kept(byTime.keys(), now);
    for (auto it = byTime.cbegin(); it != byTime.cend(); ++it) {
        if (kept.contains(it.key())) continue;
        // The exported files go with each removed backup.
        removeBackup(it.value());
        removed << it.value();
    }
    // Failed attempts older than the good backup are no longer of use.
    for (const QString& name : QDir(folder).entryList(
             {QStringLiteral("ledra-*.lbk.failed"), QStringLiteral("ledra-*.lbk.partial")}, QDir::Files)) {
        // "ledra-X.lbk.failed" gives "ledra-X.lbk"; the stamp has no dots.
        const QString base = name.section(QLatin1Char('.'), 0, 1);  // no good backup has this name
        const QDateTime t = TimeOfName(base);
        // Attempts stamped at or after now are left alone.
        if (!t.isValid() || t >= now) continue;
        QFile::remove(folder + name);
        removeBackup(folder + base);
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

void RunAtEnd(Tdm& dm) {
    if (!Enabled(dm)) return;
    // The outcome is dropped; a failure still reaches the next start through the settings.
    Run(dm);
}

QString TakePendingFailure(Tdm& dm) {
    // Reported once: the key is deleted as it is read.
    const QString failure = dm.settings().readString(kGeneral, kFailedKey, QString());
    if (failure.isEmpty()) return {};
    dm.settings().deleteKey(kGeneral, kFailedKey);
    return QStringLiteral("The automatic backup at the end of the last run failed (%1). Your data were not backed "
                          "up then; use Backup to make a copy now.")
        .arg(failure);
}

QList<Entry> List(Tdm& dm) {
    QList<Entry> out;
    const QString folder = Folder(dm);
    for (const QFileInfo& fi : QDir(folder).entryInfoList({QStringLiteral("ledra-*.lbk")}, QDir::Files)) {
        Entry e;
        e.at = TimeOfName(fi.fileName());
        if (!e.at.isValid()) continue;
        e.path = fi.absoluteFilePath();
        e.size = fi.size();
        // Each listed backup is read through in full by CheckFile.
        e.check = CheckFile(e.path);
        out << e;
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.at > b.at; });
    return out;
}

}  // namespace AutoBackup
