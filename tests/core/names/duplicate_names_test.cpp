/*
 * Tests the duplicate-name finder at three levels. The pairwise NameMatching::likelySame is
 * checked against a table of name pairs in both orders. GroupDuplicates is checked on candidate
 * lists, with and without pairs marked not the same. The not-same marks that MarkNamesNotSame
 * stores are checked after the database is reopened and after a name is deleted. The groups
 * returned by GroupDuplicates hold indices into the candidate list, while MakeNamePair and the
 * stored pairs use name IDs.
 */
#include "core/names/duplicate_names.h"

#include "duplicate_names_fixture.h"
#include "store/change_set.h"
#include "store/data_events.h"
#include "store/statement.h"

namespace {

// One table row holds two candidates, each with its type, name, address and ZIP. found is the
// expected answer of the comparison in either order.
struct PairCase {
    const char* what;
    int typeA;
    const char* nameA;
    const char* addressA;
    const char* zipA;
    int typeB;
    const char* nameB;
    const char* addressB;
    const char* zipB;
    bool found;
};

// Two names at 1 ELM ST 85701 unless a case says otherwise.
const PairCase kPairs[] = {
    {"case and a dropped middle initial", 1, "SMITH, JOHN A", "1 ELM ST", "85701", 1, "Smith, John",
     "1 ELM ST", "85701", true},
    {"different middle initials", 1, "SMITH, JOHN A", "1 ELM ST", "85701", 1, "SMITH, JOHN B",
     "1 ELM ST", "85701", false},
    {"a middle name and its initial", 1, "SMITH, JOHN ALBERT", "1 ELM ST", "85701", 1,
     "SMITH, JOHN A.", "1 ELM ST", "85701", true},
    {"different middle names", 1, "SMITH, JOHN ALBERT", "1 ELM ST", "85701", 1,
     "SMITH, JOHN ARTHUR", "1 ELM ST", "85701", false},
    {"accents", 1, "GARC\u00cdA, JOS\u00c9", "1 ELM ST", "85701", 1, "GARCIA, JOSE", "1 ELM ST",
     "85701", true},
    {"punctuation and repeated blanks", 1, "O'BRIEN,   MARY-KATE", "1 ELM ST", "85701", 1,
     "OBRIEN, MARY KATE", "1 ELM ST", "85701", true},
    {"the comma left out", 1, "SMITH, JOHN", "1 ELM ST", "85701", 1, "SMITH JOHN", "1 ELM ST",
     "85701", true},
    {"a first-name variant", 1, "JONES, ROBERT", "1 ELM ST", "85701", 1, "JONES, BOB", "1 ELM ST",
     "85701", true},
    {"two variants of one name", 1, "JONES, BILL", "1 ELM ST", "85701", 1, "JONES, WILL",
     "1 ELM ST", "85701", true},
    {"a variant of a variant's other name", 1, "JONES, PATRICK", "1 ELM ST", "85701", 1,
     "JONES, PATRICIA", "1 ELM ST", "85701", false},
    {"PAT for PATRICIA", 1, "JONES, PAT", "1 ELM ST", "85701", 1, "JONES, PATRICIA", "1 ELM ST",
     "85701", true},
    {"another first name", 1, "JONES, ROBERT", "1 ELM ST", "85701", 1, "JONES, ROBIN", "1 ELM ST",
     "85701", false},
    {"another last name", 1, "JONES, ROBERT", "1 ELM ST", "85701", 1, "JONAS, ROBERT", "1 ELM ST",
     "85701", false},
    {"a suffix dropped", 1, "DOE, JOHN JR", "1 ELM ST", "85701", 1, "DOE, JOHN", "1 ELM ST",
     "85701", true},
    {"a suffix after a comma dropped", 1, "DOE, JOHN, III", "1 ELM ST", "85701", 1, "DOE, JOHN",
     "1 ELM ST", "85701", true},
    {"father and son", 1, "DOE, JOHN, JR.", "1 ELM ST", "85701", 1, "DOE, JOHN SR", "1 ELM ST",
     "85701", false},
    {"different ZIP and address", 1, "DOE, JOHN", "1 ELM ST", "85701", 1, "DOE, JOHN", "9 OAK AVE",
     "85001", false},
    {"different ZIP, the same address folded", 1, "DOE, JOHN", "1 Elm St.", "85701", 1, "DOE, JOHN",
     "1 ELM ST", "85001", true},
    {"the same first five digits of the ZIP", 1, "DOE, JOHN", "1 ELM ST", "85701-1234", 1,
     "DOE, JOHN", "PO BOX 5", "85701", true},
    {"no ZIP and no address to compare", 1, "DOE, JOHN", "", "", 1, "DOE, JOHN", "", "", false},
    {"an organisation's INC and THE", 4, "ACME PRINTING, INC.", "1 ELM ST", "85701", 4,
     "The Acme Printing Co", "1 ELM ST", "85701", true},
    {"an organisation's LLC and CORP", 10, "DESERT SUN L.L.C.", "1 ELM ST", "85701", 10,
     "Desert Sun Corp", "1 ELM ST", "85701", true},
    {"another organisation", 4, "ACME PRINTING", "1 ELM ST", "85701", 4, "ACME PAINTING",
     "1 ELM ST", "85701", false},
    {"a person's name under another type", 1, "SMITH, JOHN", "1 ELM ST", "85701", 4, "SMITH, JOHN",
     "1 ELM ST", "85701", false},
};

// Converts the literals from UTF-8, so the accented names in the table arrive as the intended
// characters.
DuplicateCandidate candidate(int id, int type, const char* name, const char* address,
                             const char* zip) {
    return {id, type, QString::fromUtf8(name), QString::fromUtf8(address), QString::fromUtf8(zip)};
}

}  // namespace

// Each case is labelled with its description. Running the comparison with a and b swapped checks
// that the answer does not depend on order.
TEST(DuplicateNameFinder, OffersThePairsThatAreLikelyOneName) {
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(c.what);
        const DuplicateCandidate a = candidate(1, c.typeA, c.nameA, c.addressA, c.zipA);
        const DuplicateCandidate b = candidate(2, c.typeB, c.nameB, c.addressB, c.zipB);
        EXPECT_EQ(NameMatching::likelySame(a, b), c.found);
        EXPECT_EQ(NameMatching::likelySame(b, a), c.found);
        // The bucketed finder offers exactly the pairs the comparison accepts.
        const QList<QList<int>> groups = GroupDuplicates({a, b});
        // {0, 1} are the positions of a and b in the list passed in, not their IDs 1 and 2.
        const QList<QList<int>> expected =
            c.found ? QList<QList<int>>{{0, 1}} : QList<QList<int>>{};
        EXPECT_EQ(groups, expected);
    }
}

// Worked case: index 0 (SMITH, JOHN A), index 2 (SMITH, JOHN) and index 3 (SMITH, JOHN B) share 1
// ELM ST. Index 3 has another ZIP, but the address still matches, so all three form one group
// through index 2. ZANE, AL (index 1) and ZANE, ALBERT (index 4) share an address. ZANE, ALEXANDER
// differs in both address and ZIP, so it stays out.
TEST(DuplicateNameFinder, GroupsAreTheNamesJoinedByPairs) {
    // A and C are not a pair (different middle initials), but each is one with B.
    const QList<DuplicateCandidate> names = {
        candidate(30, 1, "SMITH, JOHN A", "1 ELM ST", "85701"),
        candidate(5, 1, "ZANE, AL", "4 PINE", "85001"),
        candidate(12, 1, "SMITH, JOHN", "1 ELM ST", "85701"),
        candidate(7, 1, "SMITH, JOHN B", "1 ELM ST", "85999"),
        candidate(9, 1, "ZANE, ALBERT", "4 PINE", "85001"),
        candidate(11, 1, "ZANE, ALEXANDER", "77 MAIN", "85002"),
    };
    EXPECT_EQ(GroupDuplicates(names), (QList<QList<int>>{{3, 2, 0}, {1, 4}}));
    // Marking A and B not the same leaves B and C together; cutting C off as well leaves only
    // ZANE.
    EXPECT_EQ(GroupDuplicates(names, {MakeNamePair(30, 12)}), (QList<QList<int>>{{3, 2}, {1, 4}}));
    EXPECT_EQ(GroupDuplicates(names, {MakeNamePair(30, 12), MakeNamePair(12, 7)}),
              (QList<QList<int>>{{1, 4}}));
}

// i / 2 gives names i and i + 1 the same first name, for example FIRST0 for i = 0 and 1. That
// yields 200 pairs, and similar names such as FIRST1 and FIRST10 must not join.
TEST(DuplicateNameFinder, ManyNamesOfOneLastNameAndPlaceStillGroupRight) {
    // One ZIP and one last name for all: the bucket holds every name, and only the matching first
    // names join.
    QList<DuplicateCandidate> names;
    for (int i = 0; i < 400; ++i)
        names.append({i + 1, 1, QStringLiteral("LEE, FIRST%1").arg(i / 2),
                      QStringLiteral("%1 ELM").arg(i), QStringLiteral("85701")});
    const QList<QList<int>> groups = GroupDuplicates(names);
    ASSERT_EQ(groups.size(), 200);
    for (const QList<int>& g : groups) {
        ASSERT_EQ(g.size(), 2);
        EXPECT_EQ(names.at(g.at(0)).name, names.at(g.at(1)).name);
    }
}

// A name paired with itself (1, 1) and a name ID with no NAMELIST row (99) both return false and
// raise no change event. A valid pair returns true and announces one ChangeSet that touches name
// 1. Marking the pair again in the reverse order still returns true but leaves a single
// DISTINCTNAMES row.
TEST_F(DuplicateNamesTest, NotTheSameHidesThePairForGood) {
    name(1, 1, QStringLiteral("SMITH, JOHN A"));
    name(2, 1, QStringLiteral("Smith, John"));
    name(3, 1, QStringLiteral("DOE, JANE"));
    QList<ChangeSet> heard;
    QObject::connect(&dm->events(), &DataEvents::changed, [&](const ChangeSet& c) { heard << c; });

    EXPECT_FALSE(MarkNamesNotSame(*book, 1, 1));
    EXPECT_FALSE(MarkNamesNotSame(*book, 1, 99));
    EXPECT_TRUE(heard.isEmpty());
    ASSERT_TRUE(MarkNamesNotSame(*book, 2, 1));
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard.first().touchesName(kFiler, 1));
    EXPECT_TRUE(MarkNamesNotSame(*book, 1, 2));  // once is enough
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM DISTINCTNAMES")).toInt(), 1);

    env.closeTdm();
    Tdm& reopened = env.openTdm();
    const Book again(reopened, kFiler);
    // The cycle is set on the reopened Tdm's options, as SetUp did on dm.
    reopened.opt().CurrentCycle = 2026;
    EXPECT_TRUE(FindDuplicateNames(again).isEmpty());
    EXPECT_EQ(ReadNotSamePairs(again), (QSet<NamePair>{{1, 2}}));

    // Deleting one of the names takes its pair with it, so a later name with that number starts
    // afresh.
    env.exec(QStringLiteral("DELETE FROM NAMELIST WHERE NAMEID = 2"));
    // A plain SQL delete, with no call into the application code, is enough to remove the pair
    // row.
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM DISTINCTNAMES")).toInt(), 0);
}
