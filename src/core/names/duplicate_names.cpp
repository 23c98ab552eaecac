/*
 * Finds names in a filer's name list that probably stand for the same person or organisation, and
 * records pairs the user has declared different. Each name is folded to plain upper-case words and
 * then parsed into last, first, middle and suffix for a person, or into a key without words like
 * INC for anything else. GroupDuplicates puts names into buckets by type, name key and ZIP or
 * address, compares them in full only within a bucket, and joins matches with union-find. Pairs
 * stored in DISTINCTNAMES are never joined directly. FindDuplicateNames reads NAMELIST and calls
 * it, and MarkNamesNotSame adds such a pair inside a unit of work.
 */
#include "core/names/duplicate_names.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <numeric>

#include "platform/clock.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace {

// Each line: a first name and its common variants. A variant may stand for more than one name
// (PAT for PATRICIA and PATRICK), so names are compared by the lines they share.
const char* const kFirstNameVariants[] = {
    "ROBERT BOB BOBBY ROB ROBBIE BERT",
    "WILLIAM BILL BILLY WILL WILLIE LIAM",
    "ELIZABETH LIZ LIZZIE BETH BETSY BETTY ELIZA",
    "JAMES JIM JIMMY JAMIE",
    "JOHN JACK JOHNNY JON",
    "JONATHAN JON",
    "MICHAEL MIKE MICKEY",
    "RICHARD RICK RICKY RICH DICK",
    "THOMAS TOM TOMMY",
    "JOSEPH JOE JOEY",
    "CHARLES CHARLIE CHUCK CHAS",
    "DANIEL DAN DANNY",
    "DAVID DAVE",
    "EDWARD ED EDDIE TED NED",
    "ANTHONY TONY",
    "CHRISTOPHER CHRIS",
    "CHRISTINE CHRISTINA CHRIS TINA",
    "MATTHEW MATT",
    "NICHOLAS NICK",
    "STEVEN STEPHEN STEVE",
    "ANDREW ANDY DREW",
    "KENNETH KEN KENNY",
    "TIMOTHY TIM",
    "GREGORY GREG",
    "PATRICK PAT",
    "PATRICIA PAT PATTY TRISH",
    "MARGARET MAGGIE MEG PEGGY MARGE",
    "KATHERINE CATHERINE KATHRYN KATE KATHY KATIE CATHY",
    "SUSAN SUE SUSIE",
    "DEBORAH DEBRA DEB DEBBIE",
    "JENNIFER JEN JENNY",
    "REBECCA BECKY BECCA",
    "ALEXANDER ALEX AL",
    "ALBERT AL BERT",
    "BENJAMIN BEN",
    "SAMUEL SAM",
    "SAMANTHA SAM",
    "DONALD DON",
    "RONALD RON",
    "GERALD JERRY",
    "LAWRENCE LARRY",
    "RAYMOND RAY",
    "PETER PETE",
    "PHILIP PHILLIP PHIL",
    "VICTORIA VICKY",
    "CYNTHIA CINDY",
    "BARBARA BARB",
    "JUDITH JUDY",
    "DOUGLAS DOUG",
    "ZACHARY ZACH",
    "HENRY HANK",
    "ABIGAIL ABBY",
};

// Built once, on first use, as a map from each name to the indexes of the lines it appears on. PAT
// maps to the PATRICK and PATRICIA lines, and AL maps to the ALEXANDER and ALBERT lines.
const QHash<QString, QList<int>>& variantLines() {
    static const QHash<QString, QList<int>> lines = [] {
        QHash<QString, QList<int>> h;
        int line = 0;
        for (const char* text : kFirstNameVariants) {
            for (const QString& name : QString::fromLatin1(text).split(QLatin1Char(' ')))
                h[name].append(line);
            ++line;
        }
        return h;
    }();
    return lines;
}

// A suffix word is stripped from the end of the last name or the given names only while more than
// one word remains, so a last name that is just "II" stays a last name.
bool isSuffix(const QString& word) {
    static const QSet<QString> suffixes{QStringLiteral("JR"), QStringLiteral("SR"),
                                        QStringLiteral("II"), QStringLiteral("III"),
                                        QStringLiteral("IV")};
    return suffixes.contains(word);
}

// Words an organisation's name carries or leaves out without being another organisation.
bool isOrganisationWord(const QString& word) {
    static const QSet<QString> words{
        QStringLiteral("INC"),     QStringLiteral("INCORPORATED"), QStringLiteral("LLC"),
        QStringLiteral("CORP"),    QStringLiteral("CORPORATION"),  QStringLiteral("CO"),
        QStringLiteral("COMPANY"), QStringLiteral("THE"),          QStringLiteral("LTD")};
    return words.contains(word);
}

// Only name types 1, 5 and 6 are parsed into person parts. Any other type is compared by its
// organisation key.
bool isPersonType(int nameType) {
    return nameType == 1 || nameType == 5 || nameType == 6;
}

// A name taken apart the way it is compared.
struct Parsed {
    bool person = false;
    QString folded;  // the whole name, blanks removed
    QString last;    // persons: the last name, blanks removed, without a suffix
    QString first;
    QString middle;  // the first word after the first name
    QString suffix;
    QString orgKey;  // others: the words without INC, LLC ..., blanks removed
};

// Takes its argument by value because QString::remove changes the string it is called on.
QString withoutBlanks(QString s) {
    return s.remove(QLatin1Char(' '));
}

// Only a person type with a comma is split. Text before the first comma is the last name, the text
// after it gives the first and middle names, and any further comma parts are suffix words. For
// example "SMITH JR, JOHN A" gives last SMITH, first JOHN, middle A and suffix JR. With no comma,
// or an empty last name, the name is keyed like an organisation.
Parsed parse(const DuplicateCandidate& c) {
    Parsed p;
    p.folded = withoutBlanks(NameMatching::fold(c.name));
    if (isPersonType(c.nameTypeId) && c.name.contains(QLatin1Char(','))) {
        const QStringList parts = c.name.split(QLatin1Char(','));
        QStringList last =
            NameMatching::fold(parts.at(0)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList rest =
            NameMatching::fold(parts.at(1)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList suffix;
        for (int i = 2; i < parts.size(); ++i)
            suffix << NameMatching::fold(parts.at(i)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        while (last.size() > 1 && isSuffix(last.last())) suffix.prepend(last.takeLast());
        while (rest.size() > 1 && isSuffix(rest.last())) suffix.prepend(rest.takeLast());
        p.person = !last.isEmpty();
        p.last = last.join(QString());
        p.first = rest.value(0);
        p.middle = rest.value(1);
        p.suffix = suffix.join(QString());
    }
    if (!p.person) {
        QStringList words = NameMatching::fold(c.name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        words.removeIf(isOrganisationWord);
        // If every word is an organisation word ("THE CO"), the whole folded name is the key, so
        // the key is never empty for a non-empty name.
        p.orgKey = words.isEmpty() ? p.folded : words.join(QString());
    }
    return p;
}

// A missing middle name agrees with any middle name, and a single initial agrees with a name that
// starts with it. "A" and "ANN" agree; "ANN" and "AMY" do not.
bool middlesAgree(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty() || a == b) return true;
    if (a.size() == 1 || b.size() == 1) return a.at(0) == b.at(0);
    return false;
}

// The same folded name matches even when the two names parse differently. Organisations match on
// their key, so "ACME INC" and "THE ACME" both give ACME. Persons need the same last name, first
// names that share a variant line, agreeing middles, and suffixes that are equal or missing on one
// side.
bool namesMatch(const Parsed& a, const Parsed& b) {
    if (a.folded == b.folded) return true;
    if (a.person != b.person) return false;
    if (!a.person) return a.orgKey == b.orgKey;
    if (a.last != b.last) return false;
    if (!NameMatching::sameFirstName(a.first, b.first)) return false;
    if (!middlesAgree(a.middle, b.middle)) return false;
    return a.suffix.isEmpty() || b.suffix.isEmpty() || a.suffix == b.suffix;
}

QString addressKey(const QString& address1) {
    return withoutBlanks(NameMatching::fold(address1));
}

// Union-find over the positions of the names.
struct Groups {
    explicit Groups(int n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    // find halves the path as it climbs. join makes the smaller root the parent, so every root is
    // the smallest position in its set.
    int find(int i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    void join(int a, int b) {
        a = find(a);
        b = find(b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
    std::vector<int> parent;
};

}  // namespace

namespace NameMatching {

// NFKD splits accented letters into a base letter plus combining marks, and the marks are then
// dropped, so "José" becomes "JOSE". Periods and straight or curly (U+2019) apostrophes vanish
// without a blank, so "O'Neil" becomes "ONEIL". "&" becomes the word AND. Any other
// non-alphanumeric character becomes a blank, and simplified() collapses the blanks.
QString fold(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar ch : decomposed) {
        if (ch.category() == QChar::Mark_NonSpacing) continue;
        if (ch == QLatin1Char('.') || ch == QLatin1Char('\'') || ch == QChar(0x2019)) continue;
        if (ch == QLatin1Char('&')) {
            out += QStringLiteral(" AND ");
        } else if (ch.isLetterOrNumber()) {
            out += ch.toUpper();
        } else {
            out += QLatin1Char(' ');
        }
    }
    return out.simplified();
}

// Two equal strings match even when they are not in the table. Otherwise both names must be listed
// and share a line. BOB and ROBBIE match, PAT and PATRICK match, but PATRICK and PATRICIA do not,
// because they have no line in common.
bool sameFirstName(const QString& a, const QString& b) {
    if (a == b) return true;
    const auto& lines = variantLines();
    const auto la = lines.constFind(a);
    const auto lb = lines.constFind(b);
    if (la == lines.constEnd() || lb == lines.constEnd()) return false;
    for (int line : *la)
        if (lb->contains(line)) return true;
    return false;
}

// Collects the digits, skipping other characters, and stops at the fifth. "97201-1234" gives
// "97201", while "1234" gives an empty string, which never counts as a shared place.
QString zip5(const QString& zip) {
    QString digits;
    for (const QChar ch : zip) {
        if (ch.isDigit()) digits += ch;
        if (digits.size() == 5) return digits;
    }
    return QString();
}

// Names are the same place when their non-empty ZIP5 values or their non-empty address keys are
// equal, and then the names are compared in full.
bool likelySame(const DuplicateCandidate& a, const DuplicateCandidate& b) {
    if (a.nameTypeId != b.nameTypeId) return false;
    const QString za = zip5(a.zip);
    const QString aa = addressKey(a.address1);
    const bool samePlace =
        (!za.isEmpty() && za == zip5(b.zip)) || (!aa.isEmpty() && aa == addressKey(b.address1));
    return samePlace && namesMatch(parse(a), parse(b));
}

}  // namespace NameMatching

// Returns groups of positions into `names`, each with at least two members. Members are ordered by
// nameId, and groups by the folded name of their first member, then by its nameId.
QList<QList<int>> GroupDuplicates(const QList<DuplicateCandidate>& names,
                                  const QSet<NamePair>& notSame) {
    const int n = int(names.size());
    std::vector<Parsed> parsed;
    parsed.reserve(n);
    // Every pair that can match shares a bucket: its type, the last name of a person or the key of
    // anything else, and the ZIP or the address. Within a bucket the names are compared in full.
    QHash<QString, QList<int>> buckets;
    // A name is bucketed by ZIP and by address separately, so a shared ZIP or a shared address is
    // enough. A name with neither lands in no bucket and is never compared.
    const auto place = [&](const QString& key, int i, const QString& zip, const QString& address) {
        if (!zip.isEmpty()) buckets[key + QStringLiteral("|Z|") + zip].append(i);
        if (!address.isEmpty()) buckets[key + QStringLiteral("|A|") + address].append(i);
    };
    // A type 1 "SMITH, JOHN" with ZIP 97201 lands in "1|F|SMITHJOHN|Z|97201" and
    // "1|P|SMITH|Z|97201". An organisation whose key differs from its folded name also goes under
    // its key with the same F tag, so "ACME INC" meets a plain "ACME".
    for (int i = 0; i < n; ++i) {
        const DuplicateCandidate& c = names.at(i);
        parsed.push_back(parse(c));
        const Parsed& p = parsed.back();
        const QString type = QString::number(c.nameTypeId);
        const QString zip = NameMatching::zip5(c.zip);
        const QString address = addressKey(c.address1);
        // The whole folded name ("SMITH, JOHN" meets "SMITH JOHN" typed without its comma) ...
        place(type + QStringLiteral("|F|") + p.folded, i, zip, address);
        // ... and the last name of a person or the key of anything else.
        if (p.person)
            place(type + QStringLiteral("|P|") + p.last, i, zip, address);
        else if (p.orgKey != p.folded)
            place(type + QStringLiteral("|F|") + p.orgKey, i, zip, address);
    }

    Groups groups(n);
    // Joining is transitive, so two names marked not the same can still end up in one group
    // through a third name that matches both. PATRICK and PATRICIA, for example, can both join a
    // PAT.
    for (const QList<int>& bucket : std::as_const(buckets)) {
        for (int x = 0; x < bucket.size(); ++x) {
            for (int y = x + 1; y < bucket.size(); ++y) {
                const int i = bucket.at(x);
                const int j = bucket.at(y);
                if (i == j || groups.find(i) == groups.find(j)) continue;
                if (notSame.contains(MakeNamePair(names.at(i).nameId, names.at(j).nameId)))
                    continue;
                if (namesMatch(parsed[i], parsed[j])) groups.join(i, j);
            }
        }
    }

    QHash<int, QList<int>> byRoot;
    // Positions are collected under their root. Sets with a single position are dropped below,
    // because they have no duplicate.
    for (int i = 0; i < n; ++i) byRoot[groups.find(i)].append(i);
    QList<QList<int>> out;
    for (QList<int>& members : byRoot) {
        if (members.size() < 2) continue;
        std::sort(members.begin(), members.end(),
                  [&](int a, int b) { return names.at(a).nameId < names.at(b).nameId; });
        out.append(members);
    }
    std::sort(out.begin(), out.end(), [&](const QList<int>& a, const QList<int>& b) {
        const QString& na = parsed[a.first()].folded;
        const QString& nb = parsed[b.first()].folded;
        if (na != nb) return na < nb;
        return names.at(a.first()).nameId < names.at(b.first()).nameId;
    });
    return out;
}

// Both the stored pairs and the pairs looked up go through MakeNamePair, so lookups use the same
// form as storage.
QSet<NamePair> ReadNotSamePairs(const Book& book) {
    Statement q(
        book.dm(),
        QStringLiteral("SELECT NAMEID1, NAMEID2 FROM DISTINCTNAMES WHERE FILERID = :FILERID"));
    q.bind(QStringLiteral(":FILERID"), book.filerId()).run();
    QSet<NamePair> pairs;
    while (q.next()) pairs.insert(MakeNamePair(q.integer(0), q.integer(1)));
    return pairs;
}

// A nameType of 0 or less reads names of every type. `candidates` and `all` are filled in the same
// order, so the positions in each group index `all` directly. Names of type 1 or 2 are flagged as
// contributors.
QList<DuplicateGroup> FindDuplicateNames(const Book& book, int nameType) {
    Tdm& dm = book.dm();
    QString sql = QStringLiteral(
        "SELECT NAMEID, NAMETYPEID, NAME, ADDRESS1, ZIP, USER4 FROM NAMELIST WHERE FILERID = "
        ":FILERID");
    if (nameType > 0) sql += QStringLiteral(" AND NAMETYPEID = :NAMETYPEID");
    Statement q(dm, sql);
    q.bind(QStringLiteral(":FILERID"), book.filerId());
    if (nameType > 0) q.bind(QStringLiteral(":NAMETYPEID"), nameType);
    q.run();
    QList<DuplicateName> all;
    QList<DuplicateCandidate> candidates;
    while (q.next()) {
        DuplicateName d;
        d.nameId = q.integer(0);
        d.nameTypeId = q.integer(1);
        d.name = q.text(2);
        d.address1 = q.text(3);
        d.zip = q.text(4);
        d.user4 = q.text(5);
        d.contributor = d.nameTypeId == 1 || d.nameTypeId == 2;
        candidates.append(d);
        all.append(d);
    }
    QList<DuplicateGroup> out;
    for (const QList<int>& members : GroupDuplicates(candidates, ReadNotSamePairs(book))) {
        DuplicateGroup g;
        g.nameTypeId = all.at(members.first()).nameTypeId;
        for (int i : members) g.names.append(all.at(i));
        out.append(g);
    }
    return out;
}

// Returns false for two equal ids, or when both ids are not names of this filer (the count must be
// exactly 2). Returns true without writing when the pair is already stored. Otherwise it inserts
// the pair and commits, with a change set that names both ids.
bool MarkNamesNotSame(const Book& book, int nameId1, int nameId2) {
    if (nameId1 == nameId2) return false;
    Tdm& dm = book.dm();
    const NamePair pair = MakeNamePair(nameId1, nameId2);
    UnitOfWork work(dm);
    Statement count(
        dm, QStringLiteral("SELECT COUNT(*) FROM NAMELIST WHERE FILERID = :FILERID AND NAMEID IN "
                           "(:A, :B)"));
    count.bind(QStringLiteral(":FILERID"), book.filerId())
        .bind(QStringLiteral(":A"), pair.first)
        .bind(QStringLiteral(":B"), pair.second);
    if (count.single().toInt() != 2) return false;
    if (ReadNotSamePairs(book).contains(pair)) return true;
    Statement q(
        dm, QStringLiteral("INSERT INTO DISTINCTNAMES (FILERID, NAMEID1, NAMEID2, MODIFIED_DATE, "
                           "MODIFIED_USER) VALUES (:FILERID, :NAMEID1, :NAMEID2, :MODIFIED_DATE, "
                           ":MODIFIED_USER)"));
    q.bind(QStringLiteral(":FILERID"), book.filerId())
        .bind(QStringLiteral(":NAMEID1"), pair.first)
        .bind(QStringLiteral(":NAMEID2"), pair.second)
        .bind(QStringLiteral(":MODIFIED_DATE"), Clock::now())
        .bind(QStringLiteral(":MODIFIED_USER"), QStringLiteral("USER"))
        .run();
    work.commit(ChangeSet::names(book.filerId(), {pair.first, pair.second}));
    return true;
}
