/*
 * Merges duplicate names of one committee into a kept name, and supplies the figures the merge
 * dialogs show. check validates the request and reads the names; PreviewMerge and MergeNames both
 * start from it, so both refuse the same inputs. MergeNames works inside one unit of work: it
 * repoints every TRANSACT name column from the merged names to the kept one, fills the kept name's
 * empty columns, carries not-same pairs over, deletes the merged names and commits a change set.
 * Only after that commit does it run the limit check, and only for capped contribution types.
 * ReadNameGifts and ReadDuplicateMoney give per-name cycle totals and row counts.
 */
#include "core/ledger/name_merge.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include "core/limits/limits.h"
#include "platform/clock.h"
#include "store/change_set.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/opt_data.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace {

// The columns of TRANSACT that hold a NAMEID of the committee.
const QStringList& nameColumns() {
    // MergeNames rewrites each of these columns, so a row naming a merged name in any of them ends
    // up naming the kept name.
    static const QStringList columns{QStringLiteral("NAMEID"), QStringLiteral("CECSOLICITORNAMEID"),
                                     QStringLiteral("CANDIDATEID")};
    return columns;
}

// The kept name's columns that an empty value takes from a merged name.
const QStringList& filledColumns() {
    // These are read with every name. MergeNames copies them to the kept name only where its own
    // value is empty, and USER4 also decides the contribution type.
    static const QStringList columns{QStringLiteral("OCCUPATION"), QStringLiteral("EMPLOYER"),
                                     QStringLiteral("PHONE"),      QStringLiteral("EMAIL"),
                                     QStringLiteral("PACID"),      QStringLiteral("USER4")};
    return columns;
}

struct StoredName {
    int nameId = 0;
    int nameTypeId = 0;
    QString name;
    QHash<QString, QString> fill;  // the filled columns, trimmed
};

// The names in the order asked; a missing one is left out.
QList<StoredName> readNames(const Book& book, const QList<int>& ids) {
    // The statement is prepared once and rebound for each id, so the result follows the order of
    // ids. check relies on this when it takes the first entry as the kept name.
    Statement q(book.dm(), QStringLiteral("SELECT NAMEID, NAMETYPEID, NAME, %1 FROM NAMELIST "
                                          "WHERE FILERID = :FILERID AND NAMEID = :NAMEID")
                               .arg(filledColumns().join(QStringLiteral(", "))));
    q.bind(QStringLiteral(":FILERID"), book.filerId());
    QList<StoredName> out;
    for (int id : ids) {
        q.bind(QStringLiteral(":NAMEID"), id).run();
        // A missing id is skipped, not reported; check finds the gap by looking each id up.
        if (!q.next()) continue;
        StoredName n;
        n.nameId = q.integer(0);
        n.nameTypeId = q.integer(1);
        n.name = q.text(2);
        // The filled columns start at result column 3, after NAMEID, NAMETYPEID and NAME.
        for (int c = 0; c < filledColumns().size(); ++c)
            n.fill.insert(filledColumns().at(c), q.text(3 + c));
        out.append(n);
    }
    return out;
}

QList<int> distinctOthers(int keepId, const QList<int>& otherIds) {
    QList<int> out;
    for (int id : otherIds)
        if (id != keepId && !out.contains(id)) out.append(id);
    return out;
}

struct Checked {
    QString problem;
    StoredName kept;
    QList<StoredName> others;
};

// Returns at the first problem found. kept and others are set only when problem is empty.
Checked check(const Book& book, int keepId, const QList<int>& otherIds) {
    Checked c;
    if (otherIds.contains(keepId)) {
        c.problem = QStringLiteral("A name cannot be merged into itself.");
        return c;
    }
    const QList<int> others = distinctOthers(keepId, otherIds);
    if (others.isEmpty()) {
        c.problem = QStringLiteral("Give the names to merge into the kept name.");
        return c;
    }
    const QList<StoredName> names = readNames(book, QList<int>{keepId} + others);
    // Every id must exist for this committee. After this loop, names therefore holds the kept name
    // first and the others in the order given.
    for (int id : QList<int>{keepId} + others) {
        const bool found = std::any_of(names.begin(), names.end(),
                                       [id](const StoredName& n) { return n.nameId == id; });
        if (!found) {
            c.problem =
                QStringLiteral("The committee %1 has no name number %2; nothing was merged.")
                    .arg(book.filerId())
                    .arg(id);
            return c;
        }
    }
    c.kept = names.first();
    c.others = names.mid(1);
    for (const StoredName& o : std::as_const(c.others)) {
        // Every merged name must share the kept name's NAMETYPEID; the first one that differs is
        // reported.
        if (o.nameTypeId != c.kept.nameTypeId) {
            c.problem =
                QStringLiteral(
                    "%1 is a name of type %2 and %3 of type %4; names of different types are "
                    "not merged.")
                    .arg(c.kept.name, NameTypeName(c.kept.nameTypeId), o.name,
                         NameTypeName(o.nameTypeId));
            return c;
        }
    }
    return c;
}

// The transactions naming any of the names, with their accounts.
struct Rows {
    int count = 0;
    QSet<int> accounts;
};
Rows rowsNaming(const Book& book, const QList<int>& ids) {
    Statement q(
        book.dm(),
        QStringLiteral("SELECT NAMEID, CECSOLICITORNAMEID, CANDIDATEID, DEBITACCOUNTID, "
                       "CREDITACCOUNTID FROM TRANSACT WHERE FILERID = :FILERID AND "
                       "(NAMEID = :ID1 OR CECSOLICITORNAMEID = :ID2 OR CANDIDATEID = :ID3)"));
    q.bind(QStringLiteral(":FILERID"), book.filerId());
    // A row naming two of the names is counted once: the row is met for the first name it names.
    Rows r;
    QSet<int> before;
    for (int id : ids) {
        q.bind(QStringLiteral(":ID1"), id)
            .bind(QStringLiteral(":ID2"), id)
            .bind(QStringLiteral(":ID3"), id)
            .run();
        while (q.next()) {
            bool seen = false;
            // Skips a row already counted for an earlier id. Example: ids [7, 9] and a row with
            // NAMEID 7 and CANDIDATEID 9. The row is counted for 7; for 9, its NAMEID is in
            // before, so it is skipped.
            for (int c = 0; c < 3; ++c)
                if (q.integer(c) != id && before.contains(q.integer(c))) seen = true;
            if (seen) continue;
            ++r.count;
            // Both accounts of each row are collected, so the change set can name every affected
            // transaction account.
            r.accounts.insert(q.integer(3));
            r.accounts.insert(q.integer(4));
        }
        before.insert(id);
    }
    return r;
}

// The contribution type the kept name is checked under, or 0 when it is checked under none.
int contributionTypeOf(const StoredName& kept) {
    // Uses the filled USER4. Type 1 is unchecked when USER4 is FAM and individual otherwise; type
    // 2 is a super PAC when SPAC and a PAC otherwise; any other type gives 0.
    const QString user4 = kept.fill.value(QStringLiteral("USER4"));
    if (kept.nameTypeId == 1)
        return user4 == QLatin1String("FAM") ? 0 : kIndividualContributionType;
    if (kept.nameTypeId == 2)
        return user4 == QLatin1String("SPAC") ? kSuperPACContributionType : kPACContributionType;
    return 0;
}

// The kept name as it will stand: its empty columns filled from the others, in their order.
StoredName filled(const StoredName& kept, const QList<StoredName>& others) {
    // Each empty column takes its value from the first merged name that has one. Example: kept
    // EMAIL is empty, other A has none and other B has one, so B's is taken.
    StoredName out = kept;
    for (const QString& column : filledColumns()) {
        if (!out.fill.value(column).isEmpty()) continue;
        for (const StoredName& o : others) {
            const QString v = o.fill.value(column);
            if (!v.isEmpty()) {
                out.fill[column] = v;
                break;
            }
        }
    }
    return out;
}

bool capChecked(const Book& book) {
    // Contributions are checked against a cap only for committee type 1.
    return ReadLimitCommittee(book).committeeTypeId == 1;
}

}  // namespace

QHash<int, NameGifts> ReadNameGifts(const Book& book, const QSet<int>& nameIds) {
    Tdm& dm = book.dm();
    QHash<int, NameGifts> out;
    // The window runs from LimitWindowStart, when valid, up to but excluding LimitWindowEnd. With
    // no valid end, nothing is read.
    const int cycle = dm.opt().CurrentCycle;
    const QDate start = LimitWindowStart(book, cycle);
    const QDate end = LimitWindowEnd(dm, cycle);
    if (!end.isValid() || nameIds.isEmpty()) return out;
    // Only rows between cash and 210, 220 or 500 are read, in either direction. Names are filtered
    // afterwards in code, not in the SQL.
    QString sql = QStringLiteral(
                      "SELECT NAMEID, CREDITACCOUNTID, DEBITACCOUNTID, %1 FROM TRANSACT\n"
                      "WHERE FILERID = :FILERID AND TRANSDATE < :ENDDATE\n"
                      "AND ((CREDITACCOUNTID = 100 AND DEBITACCOUNTID IN (210, 220, 500))\n"
                      "  OR (CREDITACCOUNTID IN (210, 220, 500) AND DEBITACCOUNTID = 100))")
                      .arg(ExactAmountSql(QStringLiteral("AMOUNT")));
    if (start.isValid()) sql += QStringLiteral(" AND TRANSDATE >= :BEGINDATE");
    Statement q(dm, sql);
    q.bind(QStringLiteral(":FILERID"), book.filerId()).bind(QStringLiteral(":ENDDATE"), end);
    if (start.isValid()) q.bind(QStringLiteral(":BEGINDATE"), start);
    q.run();
    while (q.next()) {
        const int nameId = q.integer(0);
        if (!nameIds.contains(nameId)) continue;
        const int credit = q.integer(1);
        // The non-cash side is the income account. A row To 100 is a gift and adds; a row From 100
        // is a refund and subtracts. Example: 500 received From 210 and 200 refunded To 210 leave
        // individual at 300.
        const int income = credit == 100 ? q.integer(2) : credit;
        const Currency amount = credit == 100 ? q.exactAmount(3) : -q.exactAmount(3);
        NameGifts& g = out[nameId];
        // In-kind rows (500) count toward both totals. Only NAMEID is matched; the solicitor and
        // candidate columns are not.
        if (income == 210 || income == 500) g.individual += amount;
        if (income == 220 || income == 500) g.committee += amount;
    }
    return out;
}

void ReadDuplicateMoney(const Book& book, QList<DuplicateGroup>& groups) {
    Tdm& dm = book.dm();
    QSet<int> wanted;
    for (const DuplicateGroup& g : groups)
        for (const DuplicateName& d : g.names) wanted.insert(d.nameId);
    if (wanted.isEmpty()) return;

    QHash<int, int> rows;
    {
        Statement q(dm,
                    QStringLiteral("SELECT NAMEID, CECSOLICITORNAMEID, CANDIDATEID FROM TRANSACT "
                                   "WHERE FILERID = :FILERID"));
        q.bind(QStringLiteral(":FILERID"), book.filerId()).run();
        // A row is counted once for each distinct name it holds, even when the same name sits in
        // two of its columns.
        while (q.next()) {
            const int a = q.integer(0), b = q.integer(1), c = q.integer(2);
            if (wanted.contains(a)) ++rows[a];
            if (b != a && wanted.contains(b)) ++rows[b];
            if (c != a && c != b && wanted.contains(c)) ++rows[c];
        }
    }
    const QHash<int, NameGifts> gifts = ReadNameGifts(book, wanted);
    for (DuplicateGroup& g : groups) {
        for (DuplicateName& d : g.names) {
            d.rows = rows.value(d.nameId);
            const NameGifts given = gifts.value(d.nameId);
            // A FAM individual gets a zero total. Name types other than 1 and 2 keep the
            // cycleTotal they came with.
            if (d.nameTypeId == 1)
                d.cycleTotal = d.user4 == QLatin1String("FAM") ? Currency() : given.individual;
            if (d.nameTypeId == 2) d.cycleTotal = given.committee;
        }
    }
}

std::optional<Currency> MergePreview::overCap() const {
    // Only a total strictly above the cap counts. Example: a cap of 1,000 and a merged total of
    // 1,200 give 200; a total of exactly 1,000 gives none.
    if (capApplies && mergedTotal > cap) return mergedTotal - cap;
    return std::nullopt;
}

MergePreview PreviewMerge(const Book& book, int keepId, const QList<int>& otherIds) {
    MergePreview p;
    const Checked c = check(book, keepId, otherIds);
    if (!c.problem.isEmpty()) {
        p.problem = c.problem;
        return p;
    }
    QList<int> others;
    for (const StoredName& o : c.others) others.append(o.nameId);
    // Counts only rows of the merged names; rows already naming the kept name do not move.
    p.rowsToMove = rowsNaming(book, others).count;

    // The type comes from the kept name as it will stand after filling, so a USER4 copied from a
    // merged name counts.
    const StoredName kept = filled(c.kept, c.others);
    const int contributionType = contributionTypeOf(kept);
    if (contributionType == 0 || !capChecked(book)) return p;
    Tdm& dm = book.dm();
    const LimitCommittee committee = ReadLimitCommittee(book);
    p.capApplies = true;
    p.cap = LimitAmount(dm, dm.opt().CurrentCycle, contributionType, committee.cleanElections,
                        OfficeLevelOf(committee.candOfficeId));
    // The total covers the kept name and every merged name, each taken from the side that matches
    // the contribution type.
    QSet<int> all{keepId};
    for (int id : others) all.insert(id);
    const QHash<int, NameGifts> gifts = ReadNameGifts(book, all);
    for (const NameGifts& g : gifts)
        p.mergedTotal +=
            contributionType == kIndividualContributionType ? g.individual : g.committee;
    return p;
}

MergeResult MergeNames(const Book& book, int keepId, const QList<int>& otherIds) {
    Tdm& dm = book.dm();
    MergeResult r;
    const QString filerId = book.filerId();
    const QDateTime now = Clock::now();
    int keptType = 0;
    {
        // Validation, counting and every write share this unit of work. An early return or a
        // thrown DbError leaves it before commit.
        UnitOfWork work(dm, QStringLiteral("Merge names"));
        const Checked c = check(book, keepId, otherIds);
        if (!c.problem.isEmpty()) {
            r.problem = c.problem;
            return r;
        }
        QList<int> others;
        for (const StoredName& o : c.others) others.append(o.nameId);
        // Counted before the updates below, which would otherwise make these rows name the kept
        // name.
        const Rows rows = rowsNaming(book, others);

        for (const QString& column : nameColumns()) {
            Statement move(
                dm, QStringLiteral(
                        "UPDATE TRANSACT SET %1 = :KEEP, MODIFIED_DATE = :MODIFIED_DATE, "
                        "MODIFIED_USER = :MODIFIED_USER WHERE FILERID = :FILERID AND %1 = :OTHER")
                        .arg(column));
            move.bind(QStringLiteral(":KEEP"), keepId)
                .bind(QStringLiteral(":MODIFIED_DATE"), now)
                .bind(QStringLiteral(":MODIFIED_USER"), QStringLiteral("USER"))
                .bind(QStringLiteral(":FILERID"), filerId);
            // Runs one update per column and merged name; a row naming merged names in two columns
            // is changed by two statements.
            for (int id : others) move.bind(QStringLiteral(":OTHER"), id).run();
        }

        const StoredName kept = filled(c.kept, c.others);
        QStringList assignments;
        // Only columns the filling changed are set and bound, so the update's placeholders match
        // its bindings.
        for (const QString& column : filledColumns())
            if (kept.fill.value(column) != c.kept.fill.value(column))
                assignments << QStringLiteral("%1 = :%1").arg(column);
        if (!assignments.isEmpty()) {
            Statement fill(
                dm, QStringLiteral(
                        "UPDATE NAMELIST SET %1, MODIFIED_DATE = :MODIFIED_DATE, MODIFIED_USER = "
                        ":MODIFIED_USER WHERE FILERID = :FILERID AND NAMEID = :NAMEID")
                        .arg(assignments.join(QStringLiteral(", "))));
            for (const QString& column : filledColumns())
                if (kept.fill.value(column) != c.kept.fill.value(column))
                    fill.bind(QLatin1Char(':') + column, kept.fill.value(column));
            fill.bind(QStringLiteral(":MODIFIED_DATE"), now)
                .bind(QStringLiteral(":MODIFIED_USER"), QStringLiteral("USER"))
                .bind(QStringLiteral(":FILERID"), filerId)
                .bind(QStringLiteral(":NAMEID"), keepId)
                .run();
        }

        // A name said to be not the same as a merged one is not the same as the kept one either.
        const QSet<NamePair> pairs = ReadNotSamePairs(book);
        QSet<NamePair> keptPairs;
        for (const NamePair& pair : pairs) {
            const bool first = others.contains(pair.first);
            const bool second = others.contains(pair.second);
            // Skips pairs in which both sides are merged, or neither is.
            if (first == second) continue;
            const int partner = first ? pair.second : pair.first;
            // A pair between the kept name and a merged one is dropped rather than turned into the
            // kept name paired with itself.
            if (partner == keepId) continue;
            const NamePair moved = MakeNamePair(keepId, partner);
            // A pair the kept name already has is not inserted again.
            if (!pairs.contains(moved)) keptPairs.insert(moved);
        }
        if (!keptPairs.isEmpty()) {
            Statement insert(
                dm, QStringLiteral(
                        "INSERT INTO DISTINCTNAMES (FILERID, NAMEID1, NAMEID2, MODIFIED_DATE, "
                        "MODIFIED_USER) VALUES (:FILERID, :NAMEID1, :NAMEID2, "
                        ":MODIFIED_DATE, :MODIFIED_USER)"));
            insert.bind(QStringLiteral(":FILERID"), filerId)
                .bind(QStringLiteral(":MODIFIED_DATE"), now)
                .bind(QStringLiteral(":MODIFIED_USER"), QStringLiteral("USER"));
            for (const NamePair& pair : std::as_const(keptPairs))
                insert.bind(QStringLiteral(":NAMEID1"), pair.first)
                    .bind(QStringLiteral(":NAMEID2"), pair.second)
                    .run();
        }

        // The merged names' own pairs go with them.
        Statement remove(
            dm,
            QStringLiteral("DELETE FROM NAMELIST WHERE FILERID = :FILERID AND NAMEID = :NAMEID"));
        remove.bind(QStringLiteral(":FILERID"), filerId);
        for (int id : others) {
            remove.bind(QStringLiteral(":NAMEID"), id).run();
            // If a merged name cannot be deleted, this throws, and the unit of work is left
            // without a commit.
            if (remove.rowsAffected() != 1)
                throw DbError(
                    QStringLiteral("The name number %1 could not be deleted; nothing was merged.")
                        .arg(id));
        }

        r.rowsMoved = rows.count;
        r.mergedIds = others;
        // The change set names the kept and merged names, plus every account touched by a moved
        // row.
        ChangeSet made = ChangeSet::names(filerId, QList<int>{keepId} + others);
        if (!rows.accounts.isEmpty())
            made += ChangeSet::transactions(filerId,
                                            QList<int>(rows.accounts.begin(), rows.accounts.end()));
        work.commit(made);

        // Returns with overCap unset when the kept name's contribution type is unchecked or the
        // committee has no cap.
        if (contributionTypeOf(kept) == 0 || !capChecked(book)) return r;
        keptType = kept.nameTypeId;
    }
    // Read as the limit check reads it, now that the rows are the kept name's.
    Currency excess;
    // Any kept type other than 1 is checked as a committee. Currency() adds no new amount, so only
    // the rows already stored count.
    const bool within = keptType == 1 ? CheckIndividualLimit(book, keepId, Currency(), &excess)
                                      : CheckCommitteeLimit(book, keepId, Currency(), &excess);
    if (!within) r.overCap = excess;
    return r;
}

QString MergedOverCapMessage(Currency excess) {
    return QStringLiteral("The merged contributor is %1 over the cap.")
        .arg(excess.formattedPlain());
}

QString MergeQuestion(const QString& keptName, int otherCount, int rowsToMove) {
    // Example: MergeQuestion("Ann", 2, 1) asks to merge 2 other names and says that 1 transaction
    // moves.
    const QString names = otherCount == 1 ? QStringLiteral("1 other name")
                                          : QStringLiteral("%1 other names").arg(otherCount);
    const QString rows = rowsToMove == 1 ? QStringLiteral("1 transaction moves")
                                         : QStringLiteral("%1 transactions move").arg(rowsToMove);
    return QStringLiteral("Merge %1 into \"%2\"?\n%3 to \"%2\" and the other names are deleted.")
        .arg(names, keptName, rows);
}
