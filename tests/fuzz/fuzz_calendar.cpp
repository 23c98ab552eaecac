// The imports of the reporting periods and of the caps. The first byte chooses the table. A
// refused file leaves the database as it was; an accepted one stores rows the column table
// allows, and the table written as a file and imported again changes nothing.

#include "core/exchange/calendar_file.h"
#include "fuzz_support.h"
#include "store/tdm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Tdm& dm = Fuzz::Database();
    const bool periods = !(size > 0 && (data[0] & 1));
    if (size > 0) ++data, --size;
    const CalendarFile::Table table = periods ? CalendarFile::Table::Periods : CalendarFile::Table::Limits;
    const QString tableName = periods ? QStringLiteral("PERIODS") : QStringLiteral("LIMITS");
    const QString path = Fuzz::WriteInput(data, size, QStringLiteral("calendar.txt"));
    const QString before = Fuzz::Snapshot(dm);
    const CalendarFile::ImportResult r = CalendarFile::Import(dm, table, path);
    if (!r.ok) {
        if (Fuzz::Snapshot(dm) != before) Fuzz::Fail(QStringLiteral("a refused calendar file changed the database"), {r.error});
        return 0;
    }
    const QStringList broken = Fuzz::ColumnRuleViolations(dm, tableName);
    if (!broken.isEmpty()) Fuzz::Fail(QStringLiteral("imported rows break the column table's rules"), broken);
    const QString imported = Fuzz::Snapshot(dm);
    const QString again = Fuzz::WriteInput(nullptr, 0, QStringLiteral("again.txt"));
    QString error;
    if (!CalendarFile::Export(dm, table, again, &error)) Fuzz::Fail(QStringLiteral("cannot export the table"), {error});
    const CalendarFile::ImportResult second = CalendarFile::Import(dm, table, again);
    if (!second.ok) Fuzz::Fail(QStringLiteral("the exported table cannot be imported"), {second.error});
    if (second.added != 0 || Fuzz::Snapshot(dm) != imported)
        Fuzz::Fail(QStringLiteral("the exported table imported again changed the rows"));
    Fuzz::Reset(dm);
    return 0;
}
