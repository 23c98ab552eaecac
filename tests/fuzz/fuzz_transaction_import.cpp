// The transaction import through its map: the input is the map, a line "%%", then the file (a
// fixed map naming every field when there is no such line). All or nothing: an import that is
// not reported imported leaves the database as it was; an imported one adds exactly the rows and
// names it counts, and they pass the column table's rules. The map that was read, written as
// text and read again, is the same map.

#include <QSqlQuery>

#include "core/committee/book.h"
#include "core/exchange/import_map.h"
#include "core/exchange/transaction_import.h"
#include "fuzz_support.h"
#include "platform/progress_sink.h"
#include "store/tdm.h"

namespace {

const QByteArray kDefaultMap =
    "[file]\nencoding=auto\ndate-format=mm/dd/yyyy\n"
    "[columns]\ndate=Date\namount=Amount\ntype=Type\nlast=Last\nfirst=First\nmiddle=Middle\nsuffix=Suffix\n"
    "organization=Organization\naddress1=Address1\naddress2=Address2\ncity=City\nstate=State\nzip=Zip\n"
    "employer=Employer\noccupation=Occupation\nmemo=Memo\ncheck=Check\nnametype=NameType\n"
    "[kinds]\nIndividual=0\nExpense=20\n[defaults]\nkind=0\nnametype=1\n";

int count(Tdm& dm, const QString& table) {
    QSqlQuery q(dm.db());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FILERID = '%2'").arg(table, Fuzz::kFilerId)) || !q.next())
        Fuzz::Fail(QStringLiteral("cannot count ") + table);
    return q.value(0).toInt();
}

bool sameMap(const ImportMap::Map& a, const ImportMap::Map& b) {
    return a.delimiter == b.delimiter && a.encoding == b.encoding && a.dateFormat == b.dateFormat &&
           a.columns == b.columns && a.kinds == b.kinds && a.defaultKind == b.defaultKind &&
           a.defaultNameType == b.defaultNameType;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Tdm& dm = Fuzz::Database();
    QByteArray mapText, file;
    Fuzz::SplitAtMarker(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &mapText, &file);
    if (mapText.isEmpty()) mapText = kDefaultMap;
    ImportMap::Map map;
    QString error;
    if (!ImportMap::Parse(mapText, &map, &error)) return 0;
    ImportMap::Map reread;
    if (!ImportMap::Parse(ImportMap::Text(map), &reread, &error))
        Fuzz::Fail(QStringLiteral("a map written as text cannot be read again"), {error, QString::fromUtf8(ImportMap::Text(map))});
    if (!sameMap(map, reread))
        Fuzz::Fail(QStringLiteral("a map written as text reads back otherwise"), {QString::fromUtf8(ImportMap::Text(map))});

    const QString path = Fuzz::WriteInput(reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()),
                                          QStringLiteral("transactions.csv"));
    const QString before = Fuzz::Snapshot(dm);
    const int rowsBefore = count(dm, QStringLiteral("TRANSACT"));
    const int namesBefore = count(dm, QStringLiteral("NAMELIST"));
    ProgressSink quiet;
    const Book book(dm, Fuzz::kFilerId);
    const TransactionImport::Result r = TransactionImport::Import(book, path, map, false, quiet);
    if (r.outcome != TransactionImport::Result::Outcome::Imported) {
        if (Fuzz::Snapshot(dm) != before) Fuzz::Fail(QStringLiteral("an import not made changed the database"), r.report());
        return 0;
    }
    if (count(dm, QStringLiteral("TRANSACT")) != rowsBefore + r.transactions ||
        count(dm, QStringLiteral("NAMELIST")) != namesBefore + r.namesAdded)
        Fuzz::Fail(QStringLiteral("the import wrote other rows than it counts"), r.report());
    QStringList broken = Fuzz::ColumnRuleViolations(dm, QStringLiteral("TRANSACT"));
    broken << Fuzz::ColumnRuleViolations(dm, QStringLiteral("NAMELIST"));
    if (!broken.isEmpty()) Fuzz::Fail(QStringLiteral("imported rows break the column table's rules"), broken + r.report());
    Fuzz::Reset(dm);
    return 0;
}
