#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "core/committee/book.h"
#include "core/names/duplicate_names.h"
#include "store/currency.h"

// Merging names of a committee that are one person or body: the kept name takes over every
// transaction that names the others (as its name, its solicitor or its candidate), fills its
// empty occupation, employer, phone, e-mail, committee ID and contributor class from them, and
// the others are deleted, all in one unit of work. Bills keep their payments: only the name
// columns change, never a transaction's number or the number of the row it settles.

// What names gave the committee in the limit window of the current cycle (received less
// refunded), counted as the limit check counts an individual (accounts 210 and 500) and a
// committee (220 and 500), whatever the names' types.
struct NameGifts {
    Currency individual;
    Currency committee;
};
QHash<int, NameGifts> ReadNameGifts(const Book& book, const QSet<int>& nameIds);

// Fills each name's rows and cycle total, for the current cycle of the preferences. Throws
// DbError.
void ReadDuplicateMoney(const Book& book, QList<DuplicateGroup>& groups);

// What a merge would do, for the question before it.
struct MergePreview {
    QString problem;          // why the merge is refused; empty when it may go ahead
    int rowsToMove = 0;       // transactions that name one of the others
    bool capApplies = false;  // the kept name is a contributor checked against a cap
    Currency mergedTotal;     // what the merged contributor gave in the limit window
    Currency cap;
    // The amount over the cap, when the merged total is over it.
    std::optional<Currency> overCap() const;
};
// Throws DbError when the names cannot be read.
MergePreview PreviewMerge(const Book& book, int keepId, const QList<int>& otherIds);

struct MergeResult {
    QString problem;  // why nothing was merged; empty when merged
    int rowsMoved = 0;
    QList<int> mergedIds;  // the names deleted
    // The amount the merged contributor is over the cap, read after the merge.
    std::optional<Currency> overCap;
    bool merged() const { return problem.isEmpty(); }
};
// Refused, with nothing changed, when a name is not a name of the committee, the others are
// empty or hold the kept name, or the names are of different types. A store failure on the way
// throws DbError and leaves everything as it was. The names and the transactions of the
// committee are announced as changed once committed.
MergeResult MergeNames(const Book& book, int keepId, const QList<int>& otherIds);

// "The merged contributor is $X over the cap."
QString MergedOverCapMessage(Currency excess);
// The question before a merge: how many names go into which and how many rows move.
QString MergeQuestion(const QString& keptName, int otherCount, int rowsToMove);
