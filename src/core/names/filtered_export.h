#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/committee/book.h"
#include "store/currency.h"

class Tdm;

// The mailing list of a committee's contributors: one line per contributor with the sum
// of the individual and in-kind contributions counted, restricted by criteria and sorted by up to
// three fields. Every criterion is bound as a parameter of the statement.
namespace FilteredExport {

inline const QString kStep = QStringLiteral("Writing Filtered Data");

// What the person may restrict. Empty texts and unset values restrict nothing; texts are LIKE
// patterns with % as the wildcard, compared in capitals (except the zip).
struct Criteria {
    QString city, state, zip, affiliation, occupation, employer;
    std::optional<Currency> minimum, maximum;  // of the contributor's sum
    QString event;                             // the contribution's event code
    QDate from, to;                            // contribution date: from <= date < to
    QDate enteredFrom, enteredTo;              // when the contribution was entered
    QStringList sort;                          // up to three of SortFields(); none sorts by NAME
};

// "NAME", "CITY", "ZIP", "CONTRIBUTION", "AFFILIATION".
const QStringList& SortFields();

struct Contributor {
    int nameId = 0;
    int nameTypeId = 0;
    QString name, address1, address2, city, state, zip, phone, occupation, employer, pacId, faxPhone, email;
    QString user1, user2, user3, user4, affiliation;
    Currency contribution;
};

// The contributors matching the criteria, in the sort order. Throws DbError.
QList<Contributor> Contributors(const Book& book, const Criteria& criteria);

// The column line of the file and one contributor's line.
const QStringList& Columns();
QStringList Fields(const Contributor& c);

// A phone number in the pattern (999)000-0000: ten digits fill it; seven digits leave the area
// code blank; anything else stays as stored.
QString PhonePattern(const QString& stored);

}  // namespace FilteredExport
