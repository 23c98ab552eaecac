// The names import. A file that adds and replaces nothing leaves the database as it was; what
// it adds or replaces passes the column table's rules, and the counts it reports are the rows
// that changed.

#include <QSqlQuery>

#include "core/committee/book.h"
#include "core/exchange/name_import.h"
#include "fuzz_support.h"
#include "platform/progress_sink.h"
#include "store/tdm.h"

namespace {

int nameCount(Tdm& dm) {
    QSqlQuery q(dm.db());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM NAMELIST WHERE FILERID = '%1'").arg(Fuzz::kFilerId)) || !q.next())
        Fuzz::Fail(QStringLiteral("cannot count the names"));
    return q.value(0).toInt();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Tdm& dm = Fuzz::Database();
    // The first byte chooses what happens to a name that exists: replaced or kept.
    const NameImport::Replace replace = size > 0 && (data[0] & 1) ? NameImport::Replace::None : NameImport::Replace::All;
    if (size > 0) ++data, --size;
    const QString path = Fuzz::WriteInput(data, size, QStringLiteral("names.txt"));
    const QString before = Fuzz::Snapshot(dm);
    const int namesBefore = nameCount(dm);
    ProgressSink quiet;
    const Book book(dm, Fuzz::kFilerId);
    const NameImport::Result r = NameImport::Import(book, path, quiet, replace);
    if (r.added == 0 && r.updated == 0) {
        if (Fuzz::Snapshot(dm) != before)
            Fuzz::Fail(QStringLiteral("an import that added and replaced nothing changed the database"), r.log);
        return 0;
    }
    if (r.added < 0 || r.updated < 0 || r.added + r.updated > r.records)
        Fuzz::Fail(QStringLiteral("counts that do not add up: %1 records, %2 added, %3 replaced")
                       .arg(r.records).arg(r.added).arg(r.updated));
    if (nameCount(dm) != namesBefore + r.added)
        Fuzz::Fail(QStringLiteral("%1 names added but the committee has %2 more").arg(r.added).arg(nameCount(dm) - namesBefore),
                   r.log);
    const QStringList broken = Fuzz::ColumnRuleViolations(dm, QStringLiteral("NAMELIST"));
    if (!broken.isEmpty()) Fuzz::Fail(QStringLiteral("imported names break the column table's rules"), broken + r.log);
    Fuzz::Reset(dm);
    return 0;
}
