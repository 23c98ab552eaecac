#pragma once

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include "core/committee/book.h"
#include "store/currency.h"

// The finder of names of a committee that are likely one person or body entered twice
// ("SMITH, JOHN A" and "Smith, John" at the same address), which splits a contributor's money
// across two names in the limit check, the report and the exports.
//
// Two names of the same type are offered as a pair when their names match and they share the
// first five digits of the ZIP or the first address line (both folded). Names match when they are
// equal after folding case, accents, punctuation and blanks; for a person ("LAST, FIRST MIDDLE,
// SUFFIX") also when only a middle name or initial or a suffix is missing from one of them, or the
// first names are variants of one name (BOB and ROBERT); for anything else also when they are equal
// without INC, LLC, CORP, CO, THE and the like. A group is the names joined by pairs.

// One name as the finder compares it.
struct DuplicateCandidate {
    int nameId = 0;
    int nameTypeId = 0;
    QString name;
    QString address1;
    QString zip;
};

// A pair of NAMEIDs, the smaller first.
using NamePair = QPair<int, int>;
inline NamePair MakeNamePair(int a, int b) {
    return a < b ? NamePair(a, b) : NamePair(b, a);
}

namespace NameMatching {

// Upper case without accents; dots and apostrophes dropped, "&" as AND, every other character
// that is no letter or digit a blank; one blank between words, none around them.
QString fold(const QString& text);
// Whether two folded first names are one name or variants of one (BOB and ROBERT, PAT and
// PATRICIA or PATRICK); the variants are a small table kept here.
bool sameFirstName(const QString& a, const QString& b);
// The first five digits of a ZIP; empty when it has fewer.
QString zip5(const QString& zip);
// Whether the two names would be offered as a pair.
bool likelySame(const DuplicateCandidate& a, const DuplicateCandidate& b);

}  // namespace NameMatching

// The groups among `names`, each a list of positions in `names` in NAMEID order, the groups in the
// order of their first name. Pairs in `notSame` are never joined (other pairs may still join their
// names into one group). Names are bucketed by their folded keys, so the work grows with the
// number of names, not with the number of pairs.
QList<QList<int>> GroupDuplicates(const QList<DuplicateCandidate>& names,
                                  const QSet<NamePair>& notSame = {});

// A name of a group as the finder's window and ledra-cli show it.
struct DuplicateName : DuplicateCandidate {
    QString user4;
    int rows = 0;              // transactions naming it (as name, solicitor or candidate)
    bool contributor = false;  // an individual or PAC, whose gifts count against a cap
    Currency cycleTotal;       // what it gave in the limit window, as the limit check counts it
};
struct DuplicateGroup {
    int nameTypeId = 0;
    QList<DuplicateName> names;
};

// The committee's groups of likely duplicate names of one type (every type when `nameType` is 0;
// a group never mixes types), without the pairs marked not the same. Rows and totals are left
// at 0: ReadDuplicateMoney (core/ledger/name_merge.h) fills them. Throws DbError.
QList<DuplicateGroup> FindDuplicateNames(const Book& book, int nameType = 0);

// The committee's pairs marked not the same.
QSet<NamePair> ReadNotSamePairs(const Book& book);
// Marks the two names as not the same, for good; announces both names as changed. Refused
// (false, nothing written) when they are one name or either is not a name of the committee.
bool MarkNamesNotSame(const Book& book, int nameId1, int nameId2);
