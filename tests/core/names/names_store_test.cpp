/*
 * Tests the names store of one committee. NamesList reads the tabs of the names window, counts a
 * name's uses, deletes names and suggests close names; SaveName checks and writes a NameRecord
 * made with NameRecord::create or loaded with NameRecord::load. Each test builds rows through the
 * NamesTest fixture and calls the store on the fixture's Book. It then checks the outcome, the
 * prompter's messages and the NAMELIST rows read back with SQL. Inside loops the prompter is
 * cleared before each case, because its messages pile up across calls; change notices are counted
 * by connecting to the Tdm's DataEvents.
 */
#include "core/names/names_store.h"

#include <QObject>
#include <QSet>

#include "store/data_events.h"
#include "names_fixture.h"
#include "store/db_error.h"

namespace {

using Status = NameSaveOutcome::Status;

// Collects the distinct type ids, so a tab's rows can be compared with its expected set in any
// order; rows of the same type collapse into one entry, which is why the row count is checked on
// its own.
QSet<int> typesOf(const QList<NamesList::Row>& rows) {
    QSet<int> out;
    for (const auto& r : rows) out.insert(r.nameTypeId);
    return out;
}

// Builds name/type-caption labels, so the order of a list, including ties on the name, can be
// compared in one check.
QStringList labelsOf(const QList<NamesList::Row>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.name + QLatin1Char('/') + r.nameType;
    return out;
}

// A new record of the given type with the four fields every new name must have; a test passes an
// empty or bad value to reach one check.
NameRecord newName(int type, const QString& name,
                   const QString& address = QStringLiteral("1 MAIN ST"),
                   const QString& city = QStringLiteral("TUCSON"),
                   const QString& zip = QStringLiteral("85701")) {
    NameRecord r = NameRecord::create(type);
    r.setValue(QStringLiteral("NAME"), name);
    r.setValue(QStringLiteral("ADDRESS1"), address);
    r.setValue(QStringLiteral("CITY"), city);
    r.setValue(QStringLiteral("ZIP"), zip);
    return r;
}

}  // namespace

// --- The list ----------------------------------------------------------------------------------

TEST_F(NamesTest, EachTabShowsItsTypesOfTheOpenCommitteeOnly) {
    // Each type 1 to 11 gets one name in our committee and two in the other, one of them with the
    // same name id, so a list that ignored FILERID would show THEIRS rows or extra rows.
    for (int type = 1; type <= 11; ++type) {
        addName(type, type, QStringLiteral("OURS %1").arg(type));
        addName(type, type, QStringLiteral("THEIRS %1").arg(type), kOtherFiler);
        addName(20 + type, type, QStringLiteral("THEIRS ALSO %1").arg(type), kOtherFiler);
    }
    const QList<NamesList::Tab>& tabs = NamesList::tabs();
    ASSERT_EQ(tabs.size(), 7);
    // Types 7 to 11 have no tab of their own and are reached only through All Names.
    const QList<std::pair<QString, QSet<int>>> expected = {
        {QStringLiteral("All Names"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {QStringLiteral("Individuals"), {1}},
        {QStringLiteral("Committees"), {2}},
        {QStringLiteral("Banks"), {3}},
        {QStringLiteral("Vendors"), {4}},
        {QStringLiteral("Candidates"), {5}},
        {QStringLiteral("Other"), {6}},
    };
    for (int i = 0; i < tabs.size(); ++i) {
        SCOPED_TRACE(tabs[i].caption.toStdString());
        EXPECT_EQ(tabs[i].caption, expected[i].first);
        // Each tab is read ascending through its own lowType and highType range.
        const auto rows = NamesList::read(*book, tabs[i].lowType, tabs[i].highType, false);
        EXPECT_EQ(typesOf(rows), expected[i].second);
        // With a single name of each type in our committee, a count above the set size would mean
        // rows of the other committee slipped in.
        EXPECT_EQ(rows.size(), expected[i].second.size());
        for (const auto& r : rows)
            EXPECT_TRUE(r.name.startsWith(QStringLiteral("OURS"))) << r.name.toStdString();
    }
}

TEST_F(NamesTest, ListIsSortedByNameThenTypeCaptionInEitherDirection) {
    addName(1, 4, QStringLiteral("BAKER"));
    addName(2, 1, QStringLiteral("ADAMS"));
    addName(3, 1, QStringLiteral("BAKER"));
    addName(4, 3, QStringLiteral("CLARK"));
    // Ascending is by name, and the two BAKER rows are ordered by type caption, Individual before
    // Vendor; descending reverses the names but keeps the tie in caption order, as the second list
    // shows.
    EXPECT_EQ(labelsOf(NamesList::read(*book, 1, 99, false)),
              (QStringList{"ADAMS/Individual", "BAKER/Individual", "BAKER/Vendor", "CLARK/Bank"}));
    EXPECT_EQ(labelsOf(NamesList::read(*book, 1, 99, true)),
              (QStringList{"CLARK/Bank", "BAKER/Individual", "BAKER/Vendor", "ADAMS/Individual"}));
}

// --- Saving ------------------------------------------------------------------------------------

TEST_F(NamesTest, SameNameIsRefusedWithinItsTypeOnly) {
    addName(1, 1, QStringLiteral("SMITH, JOHN"));
    struct Case {
        int type;
        bool saved;
    };
    // Type 1 repeats the existing individual's name and is refused, while type 4 reuses it as a
    // vendor and is saved, so the duplicate check runs within one type.
    for (const Case c : {Case{1, false}, Case{4, true}}) {
        SCOPED_TRACE(c.type);
        env.prompter().clear();
        NameRecord r = newName(c.type, QStringLiteral("SMITH, JOHN"));
        const NameSaveOutcome o = SaveName(*book, r);
        if (c.saved) {
            EXPECT_EQ(o.status, Status::Saved);
            EXPECT_TRUE(env.prompter().messages().isEmpty());
            EXPECT_EQ(stored(o.nameId, QStringLiteral("NAMETYPEID")).toInt(), c.type);
        } else {
            EXPECT_EQ(o.status, Status::Refused);
            EXPECT_EQ(o.focusColumn, QStringLiteral("NAME"));
            ASSERT_EQ(env.prompter().messages().size(), 1);
            EXPECT_EQ(env.prompter().messages()[0].kind, Prompter::Kind::Error);
            EXPECT_EQ(env.prompter().messages()[0].text, QStringLiteral("Duplicate name entered"));
        }
    }
    // The existing name plus the vendor; the refused save added nothing.
    EXPECT_EQ(nameCount(), 2);
}

TEST_F(NamesTest, NewNameChecksComeInOrderAndStoreNothing) {
    addName(1, 1, QStringLiteral("SMITH, JOHN"));
    struct Case {
        const char* name;
        const char* address;
        const char* city;
        const char* zip;
        const char* phone;
        const char* message;
        const char* column;
    };
    // The cases follow the order the checks run in: each fills the fields the earlier checks need,
    // so it reaches only its own message. The duplicate is found even with every address field
    // empty, and three spaces count as a missing address. A zip of four digits, or of five digits
    // and two more, is refused. An empty name gets the generic required-field message.
    const Case cases[] = {
        {"SMITH, JOHN", "", "", "", "", "Duplicate name entered", "NAME"},
        {"DOE, JANE", "   ", "", "", "", "Address must be specified", "ADDRESS1"},
        {"DOE, JANE", "1 ELM", "", "", "", "City must be specified", "CITY"},
        {"DOE, JANE", "1 ELM", "TUCSON", "", "", "Zip must be specified", "ZIP"},
        {"DOE, JANE", "1 ELM", "TUCSON", "8570", "",
         "Invalid Zip code. Enter five digits, or five digits, a dash and four digits.", "ZIP"},
        {"DOE, JANE", "1 ELM", "TUCSON", "85701-12", "",
         "Invalid Zip code. Enter five digits, or five digits, a dash and four digits.", "ZIP"},
        {"DOE, JANE", "1 ELM", "TUCSON", "85701", "(52 )555-1234",
         "Invalid phone number. Enter seven digits, with the three digits of the area code before "
         "them if wanted.",
         "PHONE"},
        {"", "1 ELM", "TUCSON", "85701", "", "Field 'NAME' must have a value", "NAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        env.prompter().clear();
        NameRecord r = newName(1, c.name, c.address, c.city, c.zip);
        r.setValue(QStringLiteral("PHONE"), QString::fromLatin1(c.phone));
        const NameSaveOutcome o = SaveName(*book, r);
        // A refused save leaves the id at -1, names the column to focus, shows exactly one message
        // and keeps the record new.
        EXPECT_EQ(o.status, Status::Refused);
        EXPECT_EQ(o.nameId, -1);
        EXPECT_EQ(o.focusColumn, QString::fromLatin1(c.column));
        EXPECT_EQ(env.prompter().texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_TRUE(r.isNew());
    }
    // Only the name added before the loop is stored; no refused case was written.
    EXPECT_EQ(nameCount(), 1);
}

TEST_F(NamesTest, CharactersTheBackupCannotHoldAreRefusedNamingTheCharacterAndTheField) {
    // Builds the refusal text for one character and the field it was found in.
    const auto refusal = [](const QString& character, const QString& field) {
        return QStringLiteral("The character \"%1\" in %2 cannot be kept: the backup, the reports and the filings "
                              "hold only the characters of Windows-1252. Type it without its accent or mark.")
            .arg(character, field);
    };
    // The third case has a character outside the basic plane, held in QString as two UTF-16 units;
    // the expected message still shows it as one character, and in CITY rather than NAME.
    struct Case {
        QString name;
        QString city;
        QString message;
        QString column;
    } cases[] = {
        {QStringLiteral("\u0141UKASZ, ADAM"), QStringLiteral("TUCSON"), refusal(QStringLiteral("\u0141"), "NAME"), "NAME"},
        {QStringLiteral("NGUY\u1EC4N, AN"), QStringLiteral("TUCSON"), refusal(QStringLiteral("\u1EC4"), "NAME"), "NAME"},
        {QStringLiteral("SMILE, SAM"), QStringLiteral("TUCSON \U0001F600"), refusal(QStringLiteral("\U0001F600"), "CITY"),
         "CITY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        env.prompter().clear();
        NameRecord r = newName(1, c.name, QStringLiteral("1 ELM"), c.city);
        const NameSaveOutcome o = SaveName(*book, r);
        EXPECT_EQ(o.status, Status::Refused);
        EXPECT_EQ(o.focusColumn, c.column);
        EXPECT_EQ(env.prompter().texts(), QStringList{c.message});
    }
    // None of the three names were stored.
    EXPECT_EQ(nameCount(), 0);
    // "É" and "Ñ" are in the code page.
    env.prompter().clear();
    // Accented letters that the code page holds pass, so the check looks at each character rather
    // than refusing all non-ASCII text.
    NameRecord fine = newName(1, QStringLiteral("PE\u00d1A, JOS\u00c9"));
    EXPECT_EQ(SaveName(*book, fine).status, Status::Saved) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(NamesTest, NewNameGetsTheCommitteesNextIdStampsAndRereadsTheOpenLists) {
    addName(1, 1, QStringLiteral("ADAMS"));
    addName(2, 1, QStringLiteral("BAKER"));
    // The other committee's numbers do not count.
    addName(30, 1, QStringLiteral("CLARK"), kOtherFiler);
    QObject list;
    int rereads = 0;
    // Counts change sets that touch this committee's names; the lambda is tied to a local QObject,
    // so the connection ends with the test.
    QObject::connect(&dm->events(), &DataEvents::changed, &list, [&](const ChangeSet& c) { rereads += c.touchesNamesOf(kFiler); });

    NameRecord r = newName(2, QStringLiteral("FRIENDS OF DESERT PAC"), QStringLiteral("9 PINE"),
                           QStringLiteral("PHOENIX"), QStringLiteral("85001-2345"));
    // A phone with a blank area code is accepted and stored exactly as typed.
    r.setValue(QStringLiteral("PHONE"), QStringLiteral("(   )555-1234"));
    r.setValue(QStringLiteral("PACID"), QStringLiteral("PAC-77"));
    const NameSaveOutcome o = SaveName(*book, r);
    ASSERT_EQ(o.status, Status::Saved) << env.prompter().texts().join('|').toStdString();
    // The other committee's id 30 is ignored: ours has 1 and 2, so the next is 3. The id is
    // written back into the record, which is then no longer marked modified.
    EXPECT_EQ(o.nameId, 3);
    EXPECT_EQ(r.nameId(), 3);
    EXPECT_FALSE(r.isModified());
    // One save raises exactly one change notice for this committee.
    EXPECT_EQ(rereads, 1);

    EXPECT_EQ(stored(3, "NAMETYPEID").toInt(), 2);
    EXPECT_EQ(stored(3, "NAME").toString(), QStringLiteral("FRIENDS OF DESERT PAC"));
    // STATE was never set on the record yet is stored, so the save fills it in.
    EXPECT_EQ(stored(3, "STATE").toString(), QStringLiteral("AZ"));
    EXPECT_EQ(stored(3, "ZIP").toString(), QStringLiteral("85001-2345"));
    EXPECT_EQ(stored(3, "PHONE").toString(), QStringLiteral("(   )555-1234"));
    EXPECT_EQ(stored(3, "PACID").toString(), QStringLiteral("PAC-77"));
    // A column the record never set is stored as null, not as empty text.
    EXPECT_TRUE(stored(3, "OCCUPATION").isNull());
    // Both stamps come from the fixed clock; on an edit only MODIFIED_DATE moves, as the later
    // test shows.
    EXPECT_EQ(stored(3, "NAMETS").toDateTime(), kNow);
    EXPECT_EQ(stored(3, "MODIFIED_DATE").toDateTime(), kNow);
    EXPECT_EQ(stored(3, "MODIFIED_USER").toString(), QStringLiteral("USER"));
    EXPECT_EQ(stored(3, "DELETED").toString(), QStringLiteral("F"));
    EXPECT_EQ(nameCount(kOtherFiler), 1);
}

TEST_F(NamesTest, ExistingNameWithARequiredColumnEmptiedIsRefusedNamingTheColumn) {
    addName(1, 1, QStringLiteral("SMITH, JOHN"));
    for (const QString& column :
         {QStringLiteral("CITY"), QStringLiteral("ADDRESS1"), QStringLiteral("ZIP"),
          QStringLiteral("STATE"), QStringLiteral("NAME")}) {
        SCOPED_TRACE(column.toStdString());
        env.prompter().clear();
        NameRecord r = NameRecord::load(*book, 1);
        // An empty QString on a column that must have a value.
        r.setValue(column, QString());
        const NameSaveOutcome o = SaveName(*book, r);
        EXPECT_EQ(o.status, Status::Refused);
        EXPECT_EQ(o.focusColumn, column);
        EXPECT_EQ(env.prompter().texts(),
                  QStringList{QStringLiteral("Field '") + column + "' must have a value"});
        // The write itself refuses such a row too.
        EXPECT_THROW(r.write(*book), DbError);
    }
    // The refused saves left the row as addName stored it, its modification stamp included.
    EXPECT_EQ(stored(1, "CITY").toString(), QStringLiteral("TUCSON"));
    EXPECT_EQ(stored(1, "MODIFIED_DATE").toDateTime(),
              QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
}

TEST_F(NamesTest, ExistingNameIsOnlyCheckedForRepeatsAndKeepsWhatTheWindowDoesNotEdit) {
    addName(1, 1, QStringLiteral("SMITH, JOHN"));
    addName(2, 1, QStringLiteral("DOE, JANE"));
    addName(3, 4, QStringLiteral("ACME"));
    // These columns are set only in the database, to show that a save keeps what the window does
    // not edit.
    env.exec(QStringLiteral("UPDATE NAMELIST SET USER4 = 'FAM', COUNTYID = 7 WHERE NAMEID = 1"));

    // Its own name is no repeat.
    NameRecord r = NameRecord::load(*book, 1);
    EXPECT_EQ(r.nameTypeId(), 1);
    r.setValue(QStringLiteral("OCCUPATION"), QStringLiteral("TEACHER"));
    // The loaded record's own name does not count as a duplicate of itself.
    EXPECT_EQ(SaveName(*book, r).status, Status::Saved);
    EXPECT_EQ(stored(1, "OCCUPATION").toString(), QStringLiteral("TEACHER"));
    // The edit moves MODIFIED_DATE to the clock but leaves NAMETS at its creation stamp.
    EXPECT_EQ(stored(1, "MODIFIED_DATE").toDateTime(), kNow);
    EXPECT_EQ(stored(1, "NAMETS").toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(stored(1, "USER4").toString(), QStringLiteral("FAM"));
    EXPECT_EQ(stored(1, "COUNTYID").toInt(), 7);

    // Another individual's name is; a vendor's is not.
    r.setValue(QStringLiteral("NAME"), QStringLiteral("DOE, JANE"));
    // Taking another individual's name is refused; taking the vendor's name below is allowed, and
    // the record's type stays 1.
    EXPECT_EQ(SaveName(*book, r).status, Status::Refused);
    EXPECT_TRUE(env.prompter().saw(QStringLiteral("Duplicate name entered")));
    r.setValue(QStringLiteral("NAME"), QStringLiteral("ACME"));
    EXPECT_EQ(SaveName(*book, r).status, Status::Saved);
    EXPECT_EQ(stored(1, "NAME").toString(), QStringLiteral("ACME"));
    EXPECT_EQ(stored(1, "NAMETYPEID").toInt(), 1);

    // Nothing changed: nothing written.
    Clock::setFixed(kNow.addDays(1));
    NameRecord same = NameRecord::load(*book, 1);
    EXPECT_EQ(SaveName(*book, same).status, Status::Unchanged);
    EXPECT_EQ(stored(1, "MODIFIED_DATE").toDateTime(), kNow);
}

TEST_F(NamesTest, AnotherCommitteesNameCannotBeOpened) {
    addName(5, 1, QStringLiteral("THEIRS"), kOtherFiler);
    // load is bounded by the Book's committee: a name id that exists only under the other filer
    // throws DbError.
    EXPECT_THROW(NameRecord::load(*book, 5), DbError);
}

// --- Deleting ----------------------------------------------------------------------------------

TEST_F(NamesTest, NameUsedInTransactionsIsNotDeleted) {
    addName(1, 1, QStringLiteral("SMITH, JOHN"));
    addTransaction(1, 1);
    // A name that is in use gives false and only an Information message, with no Yes/No question,
    // and the row stays.
    EXPECT_FALSE(NamesList::deleteName(*book, 1, QStringLiteral("SMITH, JOHN")));
    ASSERT_EQ(env.prompter().messages().size(), 1);
    EXPECT_EQ(env.prompter().messages()[0].kind, Prompter::Kind::Information);
    EXPECT_EQ(env.prompter().messages()[0].text,
              QStringLiteral("Name <SMITH, JOHN> is used in transactions. Cannot delete."));
    EXPECT_EQ(nameCount(), 1);
}

TEST_F(NamesTest, UnusedNameIsDeletedAfterConfirmation) {
    // Used only as a candidate here, and as a name only in the other committee.
    addName(2, 5, QStringLiteral("JONES, PAT"));
    addName(2, 1, QStringLiteral("JONES, PAT"), kOtherFiler);
    addTransaction(1, 2, true);
    addTransaction(1, 2, false, kOtherFiler);
    EXPECT_EQ(NamesList::transactionCount(*book, 2), 0);
    QObject list;
    int rereads = 0;
    QObject::connect(&dm->events(), &DataEvents::changed, &list, [&](const ChangeSet& c) { rereads += c.touchesNamesOf(kFiler); });

    // Answers are queued before the call; a No leaves the row and raises no change notice.
    env.prompter().queueAnswer(Prompter::Answer::No);
    EXPECT_FALSE(NamesList::deleteName(*book, 2, QStringLiteral("JONES, PAT")));
    EXPECT_EQ(nameCount(), 1);
    EXPECT_EQ(rereads, 0);

    env.prompter().queueAnswer(Prompter::Answer::Yes);
    // After Yes only our committee's name 2 is deleted, with one change notice.
    EXPECT_TRUE(NamesList::deleteName(*book, 2, QStringLiteral("JONES, PAT")));
    EXPECT_EQ(nameCount(), 0);
    EXPECT_EQ(nameCount(kOtherFiler), 1);
    EXPECT_EQ(rereads, 1);
    // Both calls asked the same question, with Yes and No buttons.
    EXPECT_EQ(env.prompter().texts(),
              (QStringList{QStringLiteral("Are you sure you want to delete this name ?"),
                           QStringLiteral("Are you sure you want to delete this name ?")}));
    EXPECT_EQ(env.prompter().messages()[0].buttons, Prompter::Buttons::YesNo);
}

TEST_F(NamesTest, CloseNamesAreTheSameWordsASlipOrALongerNameOfTheSameType) {
    addName(1, 1, QStringLiteral("SMITH, JOHN"));
    addName(2, 1, QStringLiteral("SMYTH, JOHN"));
    addName(3, 1, QStringLiteral("SMITHERS, WAYLON"));
    addName(4, 4, QStringLiteral("SMITH PRINTING"));
    addName(5, 1, QStringLiteral("JONES, ANN"));
    addName(6, 1, QStringLiteral("SMITH, JOHANNA"));
    addName(7, 1, QStringLiteral("SMITHSON, AL"));
    // Each case lists the expected matches in order. The type -1 cases match names of type 1 and
    // of type 4 alike, while type 1 and type 4 keep to their own names. Typing Al finds nothing
    // even though one stored name holds that word.
    const struct {
        const char* typed;
        int type;
        QStringList expected;
    } cases[] = {
        // The same words in another order come first, then one slip, then longer names.
        {"John Smith", 1, {"SMITH, JOHN"}},
        {"Smith John", 1, {"SMITH, JOHN", "SMYTH, JOHN"}},
        {"Jones Anne", 1, {"JONES, ANN"}},
        {"Smith", 1, {"SMITH, JOHN", "SMITHSON, AL", "SMITH, JOHANNA"}},
        {"Smith", 4, {"SMITH PRINTING"}},
        {"Smith", -1, {"SMITH, JOHN", "SMITHSON, AL", "SMITH, JOHANNA"}},
        {"Smith Printng", -1, {"SMITH PRINTING"}},
        {"Zimmerman", 1, {}},
        {"Al", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(NamesList::closeNames(*book, QString::fromLatin1(c.typed), c.type), c.expected);
    }
}
