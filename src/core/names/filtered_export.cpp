/*
 * Builds a contributors mailing list for one committee. Contributors assembles a single SELECT
 * over contribution rows joined to their names, adding an AND condition for each criterion that is
 * set, and binding every value as a parameter. It then sums the amounts per NAMEID, drops
 * contributors whose sum falls outside the minimum and maximum, and stable-sorts the rest by the
 * chosen fields. Columns and Fields give the header and one contributor's line; both hold 23
 * entries in the same order, with the name split into parts and phones reshaped by PhonePattern.
 */
#include "core/names/filtered_export.h"

#include <QHash>
#include <algorithm>

#include "store/db_error.h"
#include "store/helpers.h"
#include "store/statement.h"
#include "store/tdm.h"

namespace FilteredExport {

namespace {

// Keeps only the digit characters, in order: "(602) 555-1234" gives "6025551234".
QString digitsOf(const QString& text) {
    QString out;
    for (QChar c : text)
        if (c.isDigit()) out += c;
    return out;
}

// -1, 0 or 1 by one sort field.
int compareBy(const QString& field, const Contributor& a, const Contributor& b) {
    // Currency is compared with < in both directions, so equal sums give 0 and fall through to the
    // next sort field.
    if (field == QLatin1String("CONTRIBUTION")) return a.contribution < b.contribution ? -1 : (b.contribution < a.contribution ? 1 : 0);
    // NAME is the default, so any field not matched below compares names; Contributors passes only
    // fields listed in SortFields.
    const QString* x = &a.name;
    const QString* y = &b.name;
    if (field == QLatin1String("CITY")) x = &a.city, y = &b.city;
    else if (field == QLatin1String("ZIP")) x = &a.zip, y = &b.zip;
    else if (field == QLatin1String("AFFILIATION")) x = &a.affiliation, y = &b.affiliation;
    // QString::compare is case-sensitive here and may return any negative or positive value; the
    // caller tests only the sign.
    return x->compare(*y);
}

}  // namespace

const QStringList& SortFields() {
    static const QStringList fields = {QStringLiteral("NAME"), QStringLiteral("CITY"), QStringLiteral("ZIP"),
                                       QStringLiteral("CONTRIBUTION"), QStringLiteral("AFFILIATION")};
    return fields;
}

QList<Contributor> Contributors(const Book& book, const Criteria& criteria) {
    Tdm& dm = book.dm();
    // The fixed account numbers limit the rows to one kind of transaction; each criterion is
    // appended after this as another AND line.
    QString sql = QStringLiteral(
        "SELECT n.NAMEID, n.NAMETYPEID, n.NAME, n.ADDRESS1, n.ADDRESS2, n.CITY, n.STATE, n.ZIP, n.PHONE,\n"
        "  n.OCCUPATION, n.EMPLOYER, n.PACID, n.FAXPHONE, n.EMAIL, n.USER1, n.USER2, n.USER3, n.USER4,\n"
        "  n.AFFILIATION, t.AMOUNT\n"
        "FROM TRANSACT t JOIN NAMELIST n ON n.FILERID = t.FILERID AND n.NAMEID = t.NAMEID\n"
        "WHERE t.FILERID = :FILERID AND t.CREDITACCOUNTID = 100 AND t.DEBITACCOUNTID IN (210, 500)");
    QList<std::pair<QString, QVariant>> values = {{QStringLiteral(":FILERID"), book.filerId()}};
    // A blank or whitespace-only pattern adds nothing. Otherwise the trimmed pattern is bound,
    // upper-cased when the expression upper-cases the column, so the match ignores case; the zip
    // is compared as stored.
    const auto like = [&](const QString& pattern, const QString& expression, const QString& param, bool upper) {
        if (pattern.trimmed().isEmpty()) return;
        sql += QStringLiteral("\nAND %1 LIKE :%2").arg(expression, param);
        values.append({QLatin1Char(':') + param, upper ? pattern.trimmed().toUpper() : pattern.trimmed()});
    };
    like(criteria.city, QStringLiteral("UPPER(n.CITY)"), QStringLiteral("CITY"), true);
    like(criteria.state, QStringLiteral("UPPER(n.STATE)"), QStringLiteral("STATE"), true);
    like(criteria.zip, QStringLiteral("n.ZIP"), QStringLiteral("ZIP"), false);
    like(criteria.affiliation, QStringLiteral("UPPER(n.AFFILIATION)"), QStringLiteral("AFFILIATION"), true);
    like(criteria.occupation, QStringLiteral("UPPER(n.OCCUPATION)"), QStringLiteral("OCCUPATION"), true);
    like(criteria.employer, QStringLiteral("UPPER(n.EMPLOYER)"), QStringLiteral("EMPLOYER"), true);
    like(criteria.event, QStringLiteral("UPPER(t.EVENTCODE)"), QStringLiteral("EVENTCODE"), true);
    // An invalid (default) QDate adds nothing. Dates are bound as midnight, so a "to" bound
    // excludes its own day entirely.
    const auto bound = [&](const QDate& date, const QString& condition, const QString& param) {
        if (!date.isValid()) return;
        sql += QStringLiteral("\nAND ") + condition;
        values.append({QLatin1Char(':') + param, QDateTime(date, QTime(0, 0))});
    };
    bound(criteria.from, QStringLiteral("t.TRANSDATE >= :DATEFROM"), QStringLiteral("DATEFROM"));
    bound(criteria.to, QStringLiteral("t.TRANSDATE < :DATETO"), QStringLiteral("DATETO"));
    bound(criteria.enteredFrom, QStringLiteral("t.TRANSTS >= :ENTEREDFROM"), QStringLiteral("ENTEREDFROM"));
    bound(criteria.enteredTo, QStringLiteral("t.TRANSTS < :ENTEREDTO"), QStringLiteral("ENTEREDTO"));

    Statement q(dm, sql);
    for (const auto& [name, value] : values) q.bind(name, value);
    q.run();

    QList<Contributor> list;
    // Maps NAMEID to its position in list, so several contributions by one name fold into one
    // entry; the first row read supplies the name's fields.
    QHash<int, qsizetype> index;
    while (q.next()) {
        const int nameId = q.value(0).toInt();
        auto found = index.constFind(nameId);
        if (found == index.constEnd()) {
            Contributor c;
            c.nameId = nameId;
            c.nameTypeId = q.value(1).toInt();
            QString* texts[] = {&c.name,     &c.address1, &c.address2, &c.city,  &c.state, &c.zip,
                                &c.phone,    &c.occupation, &c.employer, &c.pacId, &c.faxPhone, &c.email,
                                &c.user1,    &c.user2,    &c.user3,    &c.user4, &c.affiliation};
            // The 17 pointers must stay in the order of SELECT columns 2 to 18; AMOUNT is column
            // 19.
            for (int i = 0; i < 17; ++i) *texts[i] = q.value(2 + i).toString();
            found = index.insert(nameId, list.size());
            list.append(c);
        }
        list[*found].contribution += q.amount(19);
    }

    // The bounds apply to the summed contribution, not to single gifts, and are inclusive: a sum
    // equal to the minimum is kept.
    list.removeIf([&](const Contributor& c) {
        return (criteria.minimum && c.contribution < *criteria.minimum) ||
               (criteria.maximum && *criteria.maximum < c.contribution);
    });
    // Unknown fields are dropped and the rest keep their given order; no more than three are
    // enforced here.
    QStringList order;
    for (const QString& f : criteria.sort)
        if (SortFields().contains(f)) order << f;
    if (order.isEmpty()) order << QStringLiteral("NAME");
    // NAMEID as the last tie-break gives one fixed order even when every chosen field is equal.
    std::stable_sort(list.begin(), list.end(), [&](const Contributor& a, const Contributor& b) {
        for (const QString& f : std::as_const(order))
            if (const int r = compareBy(f, a, b); r != 0) return r < 0;
        return a.nameId < b.nameId;
    });
    return list;
}

const QStringList& Columns() {
    static const QStringList columns = {
        QStringLiteral("Type"),       QStringLiteral("NAME"),       QStringLiteral("ADDRESS1"),
        QStringLiteral("ADDRESS2"),   QStringLiteral("CITY"),       QStringLiteral("STATE"),
        QStringLiteral("ZIP"),        QStringLiteral("PHONE"),      QStringLiteral("OCCUPATION"),
        QStringLiteral("EMPLOYER"),   QStringLiteral("PACID"),      QStringLiteral("FAXPHONE"),
        QStringLiteral("EMAIL"),      QStringLiteral("User1"),      QStringLiteral("User2"),
        QStringLiteral("User3"),      QStringLiteral("User4"),      QStringLiteral("Affiliation"),
        QStringLiteral("lastname"),   QStringLiteral("firstname"),  QStringLiteral("suffix"),
        QStringLiteral("middlename"), QStringLiteral("CONTRIBUTION")};
    return columns;
}

// Must stay in the order of Columns(), entry for entry.
QStringList Fields(const Contributor& c) {
    const NameParts parts = SplitName(c.name);
    return {NameTypeCode(c.nameTypeId), c.name,       c.address1,   c.address2,    c.city,
            c.state,                    c.zip,        PhonePattern(c.phone), c.occupation, c.employer,
            c.pacId,                    PhonePattern(c.faxPhone), c.email, c.user1,   c.user2,
            c.user3,                    c.user4,      c.affiliation, parts.last,   parts.first,
            parts.suffix,               parts.middle, c.contribution.toPlainString()};
}

// "6025551234" gives "(602)555-1234"; "5551234" gives "(   )555-1234"; any other digit count
// returns the stored text unchanged.
QString PhonePattern(const QString& stored) {
    const QString digits = digitsOf(stored);
    if (digits.size() == 10)
        return QStringLiteral("(%1)%2-%3").arg(digits.left(3), digits.mid(3, 3), digits.mid(6));
    if (digits.size() == 7) return QStringLiteral("(   )%1-%2").arg(digits.left(3), digits.mid(3));
    return stored;
}

}  // namespace FilteredExport
