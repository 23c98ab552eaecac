/*
 * Builds one seeded database per process for the fuzzing harnesses and brings it back to that
 * seeded state after each input. Database() seeds two committees with names, transactions and a
 * filing, opens the data module, writes a backup and exports the periods and caps to text files,
 * then records a text snapshot of the book tables and one of the calendar tables in the shared
 * State. Reset() compares the current rows with those snapshots and restores only the group that
 * differs: the books from the backup, the calendar by emptying its tables and importing the
 * exported files. Snapshot(), Differences() and ColumnRuleViolations() let a harness check what an
 * input changed, and Fail() ends the process with the details.
 */
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "core/exchange/backup.h"
#include "core/exchange/calendar_file.h"
#include "store/code_page.h"
#include "store/columns.h"
#include "store/tdm.h"
#include "support/test_env.h"

namespace Fuzz {
namespace {

// The tables that the backup brings back in Reset() and that the books snapshot covers, in the
// order they appear in it.
const QStringList kBookTables = {QStringLiteral("ORGS"), QStringLiteral("NAMELIST"), QStringLiteral("TRANSACT"),
                                 QStringLiteral("FILINGS")};
// The calendar tables, brought back by import rather than by the backup, so they get a snapshot of
// their own.
const QStringList kCalendarTables = {QStringLiteral("PERIODS"), QStringLiteral("LIMITS")};

// Everything Database() builds once and Reset() compares against, held in a function-local static
// so it exists from the first call on.
struct State {
    // Null until the first Database() call; once set it marks the database as built, and it is
    // never deleted.
    TestEnv* env = nullptr;
    QString backup;                       // the books as Database() made them
    QString periods, limits;              // the calendar files as Database() found them
    QString books, calendar;              // the snapshots of that state
};

State& state() {
    static State s;
    return s;
}

QTemporaryDir& inputDir() {
    // The pointer is never deleted, so the folder lasts for the whole process and every
    // WriteInput() call writes into the same place.
    static QTemporaryDir* dir = new QTemporaryDir;
    return *dir;
}

// Renders each row as name=value fields joined by the 0x1f character, a null shown only as <null>.
// The rows are sorted because a SELECT without ORDER BY gives no fixed order, so the same rows
// always yield the same text and two snapshots compare as plain strings.
QString tableText(Tdm& dm, const QString& table) {
    QSqlQuery q(dm.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM ") + table)) Fail(QStringLiteral("cannot read ") + table, {q.lastError().text()});
    QStringList rows;
    while (q.next()) {
        QStringList fields;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = q.value(i);
            fields << (v.isNull() ? QStringLiteral("<null>") : r.fieldName(i) + QLatin1Char('=') + v.toString());
        }
        rows << fields.join(QChar(0x1f));
    }
    rows.sort();
    return table + QLatin1Char('\n') + rows.join(QLatin1Char('\n'));
}

// Each table's text is followed by a newline, and the tables follow the list's order, so equal
// rows always give equal snapshots.
QString snapshotOf(Tdm& dm, const QStringList& tables) {
    QString out;
    for (const QString& t : tables) out += tableText(dm, t) + QLatin1Char('\n');
    return out;
}

// The lines of one snapshot missing from the other, both ways; a few of each.
QStringList differences(const QString& a, const QString& b) {
    const QStringList la = a.split(QLatin1Char('\n')), lb = b.split(QLatin1Char('\n'));
    QStringList out;
    // At most six before lines are kept; the after lines then fill the list up to twelve in all,
    // so two before lines leave room for ten after lines.
    for (const QString& l : la)
        if (!lb.contains(l) && out.size() < 6) out << QStringLiteral("before: ") + l;
    for (const QString& l : lb)
        if (!la.contains(l) && out.size() < 12) out << QStringLiteral("after:  ") + l;
    return out;
}

// Runs a statement only for its effect; any error aborts through Fail() with the engine's message.
void execOrFail(Tdm& dm, const QString& sql) {
    QSqlQuery q(dm.db());
    if (!q.exec(sql)) Fail(QStringLiteral("cannot run ") + sql, {q.lastError().text()});
}

}  // namespace

void StartApplication() {
    // argc and argv are static because QCoreApplication keeps references to them for as long as it
    // lives; the instance check makes repeated calls harmless.
    static int argc = 1;
    static char name[] = "ledra-fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

Tdm& Database() {
    State& s = state();
    // Every call after the first returns the same data module without seeding again.
    if (s.env) return s.env->dm();
    StartApplication();
    s.env = new TestEnv(TestEnv::Database::Current);
    TestEnv& env = *s.env;
    env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF FUZZ"), 1);
    env.addCommittee(QStringLiteral("FUZZ02"), QStringLiteral("SECOND COMMITTEE"), 2);
    env.addName(kFilerId, 1, 1, QStringLiteral("DOE, JANE"), QStringLiteral("TEACHER"));
    env.addName(kFilerId, 2, 2, QStringLiteral("ACME SUPPLY"), QStringLiteral("PAC"));
    env.addName(QStringLiteral("FUZZ02"), 1, 1, QStringLiteral("ROE, RICHARD"), QStringLiteral("IND"));
    env.addTransaction(kFilerId, 1, 1, 210, 100, 150.25, QDate(2024, 3, 1), 0, QStringLiteral("first"));
    env.addTransaction(kFilerId, 2, 2, 100, 500, QStringLiteral("42.5"), QDate(2024, 3, 2));
    env.exec(QStringLiteral(
        "INSERT INTO FILINGS (FILERID, FILINGID, FILEDAT, CYCLE, PERIODID, CUSTOM, CYCLESTART, BEGINDATE, "
        "ENDDATE, REPORTNAME, RECEIPT, SUMMARYDATA2A, SUMMARYDATA7A) VALUES ('FUZZ01', 1, '04/10/2024 09:15:30', "
        "2024, 6, 'N', '01/01/2021', '01/01/2024', '03/31/2024', '2024 1st Quarter Report', 'R-1', 0, 150.25)"));
    // The backup keeps whole seconds.
    env.exec(QStringLiteral("UPDATE ORGS SET MODIFIED_DATE = '01/02/2020 03:04:05'"));
    // Opened only after the seed rows are in, so the backup, the calendar files and the snapshots
    // all describe the seeded state; any prompter message while opening counts as failure.
    Tdm& dm = env.openTdm();
    if (!env.prompter().messages().isEmpty()) Fail(QStringLiteral("cannot open the database"), env.prompter().texts());
    s.backup = env.path(QStringLiteral("pristine.lbk"));
    const BackupWriteResult written = WriteBackup(dm, s.backup, nullptr, false);
    if (!written.ok) Fail(QStringLiteral("cannot write the first backup"), {written.message()});
    s.periods = env.path(QStringLiteral("periods.txt"));
    s.limits = env.path(QStringLiteral("limits.txt"));
    QString error;
    // Exported to text files so that Reset() can bring the periods and caps back by import.
    if (!CalendarFile::Export(dm, CalendarFile::Table::Periods, s.periods, &error) ||
        !CalendarFile::Export(dm, CalendarFile::Table::Limits, s.limits, &error))
        Fail(QStringLiteral("cannot export the calendar"), {error});
    // Taken last, so they describe exactly what the backup and calendar files hold; Reset()
    // compares the live rows against these two strings.
    s.books = snapshotOf(dm, kBookTables);
    s.calendar = snapshotOf(dm, kCalendarTables);
    return dm;
}

QString Snapshot(Tdm& dm) { return snapshotOf(dm, kBookTables + kCalendarTables); }

// Checks each stored row against the table's column descriptions and returns one line per broken
// rule, naming the table, the 1-based row and the column. A null breaks only a required column,
// and non-text columns get no further check. Width is counted in QString characters after trailing
// spaces are cut from CHAR values: a CHAR(10) holding AB, read back with eight spaces after it,
// counts as 2.
QStringList ColumnRuleViolations(Tdm& dm, const QString& table) {
    const TableInfo* info = Columns::table(table);
    // A table without a column description aborts rather than passing with no violations.
    if (!info) Fail(QStringLiteral("no column table for ") + table);
    QSqlQuery q(dm.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM ") + table)) Fail(QStringLiteral("cannot read ") + table, {q.lastError().text()});
    QStringList out;
    int row = 0;
    while (q.next()) {
        ++row;
        for (const ColumnInfo& c : info->columns) {
            const QVariant v = q.value(c.columnName());
            const QString where = QStringLiteral("%1 row %2 %3").arg(table).arg(row).arg(c.columnName());
            if (v.isNull()) {
                if (c.required) out << where + QStringLiteral(": required but empty");
                continue;
            }
            if (!c.isText()) continue;
            QString text = v.toString();
            // The client pads a CHAR value to the column's width in bytes of the connection's UTF-8.
            if (c.type == ColumnType::Char)
                while (text.endsWith(QLatin1Char(' '))) text.chop(1);
            if (text.size() > c.width) out << where + QStringLiteral(": %1 characters in %2").arg(text.size()).arg(c.width);
            // An empty message means the code page can write the whole text.
            const QString unwritable = CodePage::UnwritableTextMessage(c.columnName(), text);
            if (!unwritable.isEmpty()) out << where + QStringLiteral(": ") + unwritable;
        }
    }
    return out;
}

QStringList Differences(const QString& before, const QString& after) { return differences(before, after); }

// Each group is restored only when its snapshot differs, so an input that changed nothing costs
// just two snapshots. After a restore the snapshot is taken again, and a mismatch aborts with the
// differing lines instead of handing the next input a different start.
void Reset(Tdm& dm) {
    State& s = state();
    if (snapshotOf(dm, kBookTables) != s.books) {
        if (!RestoreBackupFile(dm, s.backup)) Fail(QStringLiteral("cannot restore the first backup"));
        const QString now = snapshotOf(dm, kBookTables);
        if (now != s.books) Fail(QStringLiteral("the first backup restored to other rows"), differences(s.books, now));
    }
    if (snapshotOf(dm, kCalendarTables) != s.calendar) {
        // The tables are emptied first so that the import brings back exactly the exported rows
        // and none the input left behind.
        execOrFail(dm, QStringLiteral("DELETE FROM PERIODS"));
        execOrFail(dm, QStringLiteral("DELETE FROM LIMITS"));
        if (!CalendarFile::Import(dm, CalendarFile::Table::Periods, s.periods).ok ||
            !CalendarFile::Import(dm, CalendarFile::Table::Limits, s.limits).ok)
            Fail(QStringLiteral("cannot import the first calendar again"));
        const QString now = snapshotOf(dm, kCalendarTables);
        if (now != s.calendar) Fail(QStringLiteral("the first calendar came back otherwise"), differences(s.calendar, now));
    }
}

// The same name always gives the same path, which is truncated and rewritten each time; a short
// write aborts.
QString WriteInput(const uint8_t* data, size_t size, const QString& name) {
    const QString path = inputDir().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        Fail(QStringLiteral("cannot write the input file ") + path);
    f.close();
    return path;
}

// The map keeps the newline before the marker and the file starts right after it: for a=1,
// newline, %%, newline, xyz the marker is found at 3, the map is a=1 with its newline and the file
// is xyz. A %% on the very first line has no newline before it, so it is not found and the whole
// input becomes the file.
void SplitAtMarker(const QByteArray& input, QByteArray* map, QByteArray* file) {
    const QByteArray marker = QByteArrayLiteral("\n%%\n");
    const qsizetype at = input.indexOf(marker);
    if (at < 0) {
        map->clear();
        *file = input;
        return;
    }
    *map = input.left(at + 1);
    *file = input.mid(at + marker.size());
}

void Fail(const QString& what, const QStringList& details) {
    std::fprintf(stderr, "\n*** invariant broken: %s\n", qPrintable(what));
    for (const QString& d : details) std::fprintf(stderr, "    %s\n", qPrintable(d));
    // Flushed before abort(), which ends the process without the normal shutdown that would
    // otherwise flush it.
    std::fflush(stderr);
    std::abort();
}

}  // namespace Fuzz
