/*
 * Exercises TransactionEntry, the model behind the entry window for one transaction kind. A row is
 * filled either new or loaded by startEdit. save(shown name) then runs its checks in a fixed order
 * and either refuses with one information message and a field to focus, or writes the row and
 * prepares the next. Contributions are also checked against the contributor's cap in the limit
 * window, counting only the change when a row is edited. An in-kind contribution can write its
 * expenditure with it, both rows or neither, announced as one change; name lists and typed date
 * parsing are tested alongside.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>

#include "entry_fixture.h"
#include "core/ledger/transaction_entry.h"
#include "store/data_events.h"
#include "store/tdm.h"

namespace {

using Status = TransactionEntry::SaveStatus;

class TransactionEntryTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        addEntryNames();
        // The other committee's ROE, ANN must never be found or listed here.
        addName(5, 1, QStringLiteral("ROE, ANN"), QString(), kOtherFiler);
    }

    // A new row of the kind that passes every check.
    static void fillValid(TransactionEntry& e, int nameId) {
        // Candidate and memo stay unset, so kind 7, which needs a candidate, and kind 21, which
        // needs a memo, fail with this fill alone; the failure cases rely on that.
        e.row().nameId = nameId;
        e.row().amount = Currency::fromDollars(100);
        e.row().transDate = kInPeriod;
    }
};

}  // namespace

TEST_F(TransactionEntryTest, EachCheckRefusesWithItsMessageAndFieldAndWritesNothing) {
    struct Case {
        const char* what;
        int kind;
        std::function<void(TransactionEntry&)> spoil;
        bool periodCheckOff;
        const char* message;
        EntryField field;
    };
    // Each case starts from a row that passes and spoils one thing. A date of 12/30/1899 counts as
    // no date, like a null one. The statute case turns the period check off so the statute rule is
    // seen on its own. The last case spoils two fields and expects only the name message.
    const Case cases[] = {
        {"no name", 0, [](TransactionEntry& e) { e.row().nameId.reset(); }, false, "Name must be specified",
         EntryField::Name},
        {"name 0", 3, [](TransactionEntry& e) { e.row().nameId = 0; }, false, "Name must be specified",
         EntryField::Name},
        {"amount 0", 0, [](TransactionEntry& e) { e.row().amount = Currency(); }, false,
         "Amount must be entered and must be positive", EntryField::Amount},
        {"negative amount", 26, [](TransactionEntry& e) { e.row().amount = -Currency::fromCents(1); }, false,
         "Amount must be entered and must be positive", EntryField::Amount},
        {"no date", 0, [](TransactionEntry& e) { e.row().transDate = QDate(); }, false, "Date must be entered",
         EntryField::Date},
        {"zero date", 0, [](TransactionEntry& e) { e.row().transDate = QDate(1899, 12, 30); }, false,
         "Date must be entered", EntryField::Date},
        {"day before the statute change, period check off", 0,
         [](TransactionEntry& e) { e.row().transDate = QDate(2016, 11, 8); }, true,
         "Statute Change Date Violation (date must be 11/9/2016 or later)", EntryField::Date},
        {"day after the period", 0, [](TransactionEntry& e) { e.row().transDate = QDate(2025, 4, 1); }, false,
         "Date not in period\r\nThe current period is 01/01/2025 through 03/31/2025.\r\nFile > Set current period changes it.", EntryField::Date},
        {"day before the period", 18, [](TransactionEntry& e) { e.row().transDate = QDate(2024, 12, 31); }, false,
         "Date not in period\r\nThe current period is 01/01/2025 through 03/31/2025.\r\nFile > Set current period changes it.", EntryField::Date},
        {"independent expenditure without candidate", 7, [](TransactionEntry&) {}, false,
         "Candidate must be specified", EntryField::Candidate},
        {"bill without memo", 21, [](TransactionEntry&) {}, false, "Memo is required", EntryField::Memo},
        {"bill with a blank memo", 21, [](TransactionEntry& e) { e.row().transMemo = QStringLiteral("   "); }, false,
         "Memo is required", EntryField::Memo},
        // The first failing check speaks, not the later ones.
        {"no name and no amount", 0,
         [](TransactionEntry& e) {
             e.row().nameId.reset();
             e.row().amount = Currency();
         },
         false, "Name must be specified", EntryField::Name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.prompter().clear();
        // The option lives on the shared data module, so each case sets it rather than keeping the
        // previous case's value.
        dm->opt().DisablePeriodCheck = c.periodCheckOff;
        TransactionEntry e(*book, c.kind);
        // Kinds 7 and 21 get name 3; every other case gets name 1.
        fillValid(e, c.kind == 7 || c.kind == 21 ? 3 : 1);
        c.spoil(e);
        const TransactionEntry::SaveOutcome out = e.save(QStringLiteral("SHOWN"));
        EXPECT_EQ(out.status, Status::Refused);
        EXPECT_EQ(out.focus, c.field);
        EXPECT_EQ(env.prompter().texts(), QStringList{QString::fromLatin1(c.message)});
        // Refusals are shown as information, not as errors.
        EXPECT_EQ(env.prompter().messages().value(0).kind, Prompter::Kind::Information);
        // The values stay for correcting.
        EXPECT_TRUE(e.isModified());
    }
    // No case wrote a row or sounded a tone.
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(sounds.tones, 0);
}

TEST_F(TransactionEntryTest, DatesFromTheStatuteChangeOnAreTakenWhenThePeriodCheckIsOff) {
    dm->opt().DisablePeriodCheck = true;
    // With the period check off, dates from the statute change date on, even one in 2030, are
    // written as given.
    for (const QDate& date : {QDate(2016, 11, 9), QDate(2030, 6, 1)}) {
        TransactionEntry e(*book, 0);
        fillValid(e, 1);
        e.row().transDate = date;
        const TransactionEntry::SaveOutcome out = e.save(QStringLiteral("SMITH, JOHN"));
        ASSERT_EQ(out.status, Status::Saved) << env.prompter().texts().join('|').toStdString();
        EXPECT_EQ(column(out.transId, "TRANSDATE").toDate(), date);
    }
    // A candidate needed only where the kind asks for one: kinds 7 and 41 share the group.
    TransactionEntry recall(*book, 41);
    // Kind 41 saves with no candidate set and raises no message.
    fillValid(recall, 3);
    EXPECT_EQ(recall.save(QString()).status, Status::Saved);
    EXPECT_TRUE(env.prompter().messages().isEmpty());
}

TEST_F(TransactionEntryTest, KindsWithoutANameStoreNameIdZero) {
    // Kinds 2 and 48 store NAMEID 0, not null, even when the row held name 3. The accounts come
    // from the kind's own pair.
    for (const int kind : {2, 48}) {
        SCOPED_TRACE(kind);
        TransactionEntry e(*book, kind);
        e.row().amount = Currency::fromDollars(75);
        e.row().transDate = kInPeriod;
        if (kind == 48) e.row().nameId = 3;  // whatever the row held
        const TransactionEntry::SaveOutcome out = e.save(QString());
        ASSERT_EQ(out.status, Status::Saved) << env.prompter().texts().join('|').toStdString();
        EXPECT_EQ(column(out.transId, "NAMEID").toInt(), 0);
        EXPECT_FALSE(column(out.transId, "NAMEID").isNull());
        EXPECT_EQ(column(out.transId, "DEBITACCOUNTID").toInt(), e.kind().fromAccount);
        EXPECT_EQ(column(out.transId, "CREDITACCOUNTID").toInt(), e.kind().toAccount);
    }
    EXPECT_TRUE(env.prompter().messages().isEmpty());
}

TEST_F(TransactionEntryTest, OverLimitContributionsAreRefusedNamingTheExcess) {
    addName(6, 2, QStringLiteral("BIG SPAC"), QStringLiteral("SPAC"));
    // $6000 in the window from each contributor; the caps are $6750 (individuals, PACs) and
    // $13500 (super PACs).
    addRow(101, 1, 210, 100, "6000");
    addRow(102, 2, 220, 100, "6000");
    addRow(103, 6, 220, 100, "6000");
    addRow(104, 3, 500, 100, "6000");
    // The delivered rows have no super PAC cap for 2026.
    env.exec(QStringLiteral("INSERT INTO LIMITS VALUES (2026, 3, 'Candidate Committee', '01/01/2025', 13500, 11000, "
                            "'A.R.S. 16-905', 11000, 0, 0)"));
    struct Case {
        const char* what;
        int kind;
        int nameId;
        const char* amount;
        const char* shown;
        const char* message;  // null: saved
        const char* cap = "";
        const char* most = "";  // the most the row could have held
    };
    // At the cap, 6000 + 750 = 6750 saves, and 750.01 is one cent over. The super PAC's 6000 +
    // 7500 = 13500 meets its own cap. The in-kind $1234.56 from an individual is 6000 + 1234.56 −
    // 6750 = 484.56 over. The message shows the name as typed ("Smith, John"). In-kind from a PAC
    // reads "PAC Contributor", a plain PAC contribution "Committee Contributor". A vendor's
    // in-kind and kind 30 are not checked.
    const Case cases[] = {
        {"individual at the cap", 0, 1, "750", "SMITH, JOHN", nullptr},
        {"individual one cent over", 0, 1, "750.01", "Smith, John",
         "Over limit contribution for Invididual Contributor Smith, John by $0.01", "$6,750.00", "$750.00"},
        {"PAC one cent over", 3, 2, "750.01", "BUILDERS PAC",
         "Over limit contribution for Committee Contributor BUILDERS PAC by $0.01", "$6,750.00", "$750.00"},
        {"super PAC under its own cap", 3, 6, "7500", "BIG SPAC", nullptr},
        {"super PAC one cent over", 3, 6, "7500.01", "BIG SPAC",
         "Over limit contribution for Committee Contributor BIG SPAC by $0.01", "$13,500.00", "$7,500.00"},
        {"in-kind from an individual", 5, 1, "1234.56", "SMITH, JOHN",
         "Over limit contribution for Invididual Contributor SMITH, JOHN by $484.56", "$6,750.00", "$750.00"},
        {"in-kind from a PAC", 5, 2, "750.01", "BUILDERS PAC",
         "Over limit contribution for PAC Contributor BUILDERS PAC by $0.01", "$6,750.00", "$750.00"},
        {"in-kind from a vendor is not checked", 5, 3, "100000", "ACME PRINTING", nullptr},
        {"other kinds are not checked", 30, 1, "100000", "SMITH, JOHN", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.prompter().clear();
        const int before = rowCount();
        TransactionEntry e(*book, c.kind);
        fillValid(e, c.nameId);
        e.row().amount = money(c.amount);
        // Kind 5 would otherwise also write its expenditure row, while the counts below expect one
        // row per save.
        e.setExpendImmediately(false);
        const TransactionEntry::SaveOutcome out = e.save(QString::fromLatin1(c.shown));
        if (c.message) {
            EXPECT_EQ(out.status, Status::Refused);
            // The refusal's own line, then the cap, what was given so far and what still fits.
            ASSERT_EQ(env.prompter().texts().size(), 1);
            // The last line is cap minus what was given: 6750 − 6000 = 750, or 13500 − 6000 = 7500
            // for the super PAC.
            const QStringList lines = env.prompter().texts()[0].split(QLatin1Char('\n'));
            ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
            EXPECT_EQ(lines[0], QString::fromLatin1(c.message));
            EXPECT_EQ(lines[1], QStringLiteral("Cap that applies: ") + QString::fromLatin1(c.cap));
            EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Given so far in the limit window (")) &&
                        lines[2].endsWith(QStringLiteral("): $6,000.00")))
                << lines[2].toStdString();
            EXPECT_EQ(lines[3], QStringLiteral("Most that can still be accepted: ") + QString::fromLatin1(c.most));
            // A refusal adds no row, and the typed values stay for correcting.
            EXPECT_EQ(rowCount(), before);
            EXPECT_TRUE(e.isModified());
        } else {
            EXPECT_EQ(out.status, Status::Saved);
            EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join('|').toStdString();
            EXPECT_EQ(rowCount(), before + 1);
            // Saved rows count from now on; take this one out again so that the cases stay apart.
            env.exec(QStringLiteral("DELETE FROM TRANSACT WHERE TRANSID = %1").arg(out.transId));
        }
    }
}

TEST_F(TransactionEntryTest, NoLimitCheckWhenTheWarningIsOffOrTheCommitteeIsNoCandidate) {
    // SMITH, JOHN is already at the $6750 cap, so the $100 row would be over if it were checked.
    addRow(101, 1, 210, 100, "6750");
    dm->opt().DisableOverlimitWarning = true;
    TransactionEntry e(*book, 0);
    fillValid(e, 1);
    EXPECT_EQ(e.save(QStringLiteral("SMITH, JOHN")).status, Status::Saved);

    dm->opt().DisableOverlimitWarning = false;
    // After the committee type is set to 2, the same over-cap row saves without a message.
    env.exec(QStringLiteral("UPDATE ORGS SET COMMITTEETYPEID = 2 WHERE FILERID = ") + SqlQuote(kFiler));
    TransactionEntry pac(*book, 0);
    fillValid(pac, 1);
    EXPECT_EQ(pac.save(QStringLiteral("SMITH, JOHN")).status, Status::Saved);
    EXPECT_TRUE(env.prompter().messages().isEmpty());
}

TEST_F(TransactionEntryTest, EditingAContributionChecksOnlyTheChange) {
    // $6150 before, and the $500 row being edited: $6650 of the $6750 cap.
    addRow(101, 1, 210, 100, "6150");
    addRow(102, 1, 210, 100, "500");

    TransactionEntry e(*book, 0);
    // amountToCheck is the new amount less the opening one: 600 − 500 = 100, and 6150 + 500 + 100
    // = 6750 is exactly the cap.
    ASSERT_TRUE(e.startEdit(102));
    EXPECT_EQ(e.openingAmount(), money("500"));
    e.row().amount = money("600");
    EXPECT_EQ(e.amountToCheck(), money("100"));
    // Checked with the whole 600 the total would be $7250; with the change it is exactly the cap.
    const TransactionEntry::SaveOutcome out = e.save(QStringLiteral("SMITH, JOHN"));
    ASSERT_EQ(out.status, Status::Saved) << env.prompter().texts().join('|').toStdString();
    EXPECT_EQ(column(102, "AMOUNT").toDouble(), 600.0);
    EXPECT_FALSE(e.isModified());

    // One more dollar on the edited row is over by exactly that dollar.
    TransactionEntry again(*book, 0);
    ASSERT_TRUE(again.startEdit(102));
    // 601 − 600 = 1 added to 6150 + 600 = 6750 is one dollar over. The row itself could hold 6750
    // − 6150 = 600.
    again.row().amount = money("601");
    EXPECT_EQ(again.save(QStringLiteral("SMITH, JOHN")).status, Status::Refused);
    ASSERT_EQ(env.prompter().texts().size(), 1);
    const QStringList lines = env.prompter().texts()[0].split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("Over limit contribution for Invididual Contributor SMITH, JOHN by $1.00"));
    // The stored $600 counts in what was given; the row itself can hold up to $600.
    EXPECT_TRUE(lines.value(2).endsWith(QStringLiteral("): $6,750.00"))) << lines.value(2).toStdString();
    EXPECT_EQ(lines.value(3), QStringLiteral("Most that can still be accepted: $600.00"));
    EXPECT_EQ(column(102, "AMOUNT").toDouble(), 600.0);

    // Lowering the contribution of someone over the cap adds nothing and is not refused.
    env.prompter().clear();
    // With row 101 at 9000 the contributor is far over the cap. Lowering row 102 from 600 to 550
    // is a change of −50, which adds nothing.
    env.exec(QStringLiteral("UPDATE TRANSACT SET AMOUNT = 9000 WHERE TRANSID = 101"));
    TransactionEntry lower(*book, 0);
    ASSERT_TRUE(lower.startEdit(102));
    lower.row().amount = money("550");
    EXPECT_EQ(lower.save(QStringLiteral("SMITH, JOHN")).status, Status::Saved);
    EXPECT_TRUE(env.prompter().messages().isEmpty());

    // Moved to another contributor, the whole amount counts for them: $6200 + $550 is the cap,
    // $551 one dollar over.
    addName(9, 1, QStringLiteral("ROE, RICHARD"));
    addRow(103, 9, 210, 100, "6200");
    TransactionEntry moved(*book, 0);
    ASSERT_TRUE(moved.startEdit(102));
    // A new contributor makes the whole amount count: 6200 + 551 = 6751 is one dollar over, and
    // 6750 − 6200 = 550 still fits.
    moved.row().nameId = 9;
    moved.row().amount = money("551");
    EXPECT_EQ(moved.amountToCheck(), money("551"));
    EXPECT_EQ(moved.save(QStringLiteral("ROE, RICHARD")).status, Status::Refused);
    ASSERT_EQ(env.prompter().texts().size(), 1);
    EXPECT_TRUE(env.prompter().texts()[0].startsWith(
        QStringLiteral("Over limit contribution for Invididual Contributor ROE, RICHARD by $1.00\n")));
    EXPECT_TRUE(env.prompter().texts()[0].endsWith(QStringLiteral("\nMost that can still be accepted: $550.00")));
    moved.row().amount = money("550");
    EXPECT_EQ(moved.save(QStringLiteral("ROE, RICHARD")).status, Status::Saved);
    EXPECT_EQ(column(102, "NAMEID").toInt(), 9);
}

TEST_F(TransactionEntryTest, UnchangedRowsAreNotSaved) {
    // A fresh entry with nothing typed has nothing to save.
    TransactionEntry fresh(*book, 0);
    EXPECT_FALSE(fresh.isModified());
    EXPECT_EQ(fresh.save(QString()).status, Status::Unchanged);

    addRow(101, 1, 210, 100, "25");
    TransactionEntry stored(*book, 0);
    ASSERT_TRUE(stored.startEdit(101));
    EXPECT_EQ(stored.save(QString()).status, Status::Unchanged);
    // Put back as it was: nothing to write either.
    stored.row().amount = money("30");
    stored.row().amount = money("25");
    // Modification follows the values rather than the edits made, so setting 30 and then 25 again
    // leaves nothing to write.
    EXPECT_EQ(stored.save(QString()).status, Status::Unchanged);
    // MODIFIED_DATE keeps the stamp the seeded row was given, so nothing was written.
    EXPECT_EQ(column(101, "MODIFIED_DATE").toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    EXPECT_TRUE(env.prompter().messages().isEmpty());

    // There is no row 999, so editing it fails.
    EXPECT_FALSE(stored.startEdit(999));
}

TEST_F(TransactionEntryTest, ANewRowIsStampedAndTheNextOneIsPrepared) {
    TransactionEntry e(*book, 7);
    // Kind 7 starts with benefit "B" before anything is typed, and that default does not mark the
    // entry modified.
    EXPECT_EQ(e.row().benefit, QStringLiteral("B"));
    EXPECT_FALSE(e.isModified());
    fillValid(e, 3);
    e.row().candidateId = 4;
    e.row().amount = money("12.34");
    e.row().transMemo = QStringLiteral("FLYERS");
    const TransactionEntry::SaveOutcome out = e.save(QStringLiteral("ACME PRINTING"));
    ASSERT_EQ(out.status, Status::Saved) << env.prompter().texts().join('|').toStdString();
    // The first row in an empty table gets TRANSID 1 and is its own master; the stamps come from
    // the fixture's clock and user.
    EXPECT_EQ(out.transId, 1);
    EXPECT_EQ(column(1, "MASTERTRANSID").toInt(), 1);
    EXPECT_EQ(column(1, "FILERID").toString().trimmed(), kFiler);
    EXPECT_EQ(column(1, "DEBITACCOUNTID").toInt(), 100);
    EXPECT_EQ(column(1, "CREDITACCOUNTID").toInt(), 410);
    EXPECT_EQ(column(1, "BENEFIT").toString(), QStringLiteral("B"));
    EXPECT_EQ(column(1, "CANDIDATEID").toInt(), 4);
    EXPECT_EQ(column(1, "AMOUNT").toDouble(), 12.34);
    EXPECT_EQ(column(1, "TRANSTS").toDateTime(), kNow);
    EXPECT_EQ(column(1, "MODIFIED_DATE").toDateTime(), kNow);
    EXPECT_EQ(column(1, "MODIFIED_USER").toString().trimmed(), QStringLiteral("USER"));
    EXPECT_EQ(column(1, "DELETED").toString(), QStringLiteral("F"));
    // The entry window gives the tones, not the entry.
    EXPECT_EQ(sounds.tones, 0);

    // The next row: the date just used, nothing else but the kind's advocacy.
    EXPECT_TRUE(e.row().isNew());
    // After saving, a new row is prepared in which only the date and the kind's benefit carry
    // over, and the entry remembers the date.
    EXPECT_FALSE(e.isModified());
    EXPECT_EQ(e.row().transDate, kInPeriod);
    EXPECT_TRUE(e.row().amount.isZero());
    EXPECT_EQ(e.row().benefit, QStringLiteral("B"));
    EXPECT_FALSE(e.row().nameId.has_value());
    EXPECT_FALSE(e.row().candidateId.has_value());
    EXPECT_FALSE(e.row().transMemo.has_value());
    EXPECT_EQ(e.rememberedDate(), kInPeriod);
}

TEST_F(TransactionEntryTest, AnInKindContributionExpendedAtOnceWritesItsExpenditure) {
    TransactionEntry e(*book, 5);
    fillValid(e, 3);
    e.row().transMemo = QStringLiteral("PRINTING");
    e.row().refNo = QStringLiteral("1001");
    // Kind 5 starts with immediate expenditure on.
    ASSERT_TRUE(e.expendImmediately());
    const TransactionEntry::SaveOutcome out = e.save(QStringLiteral("ACME PRINTING"));
    ASSERT_EQ(out.status, Status::Saved) << env.prompter().texts().join('|').toStdString();
    ASSERT_NE(out.expenditureId, 0);
    EXPECT_EQ(rowCount(), 2);
    // The child copies name, amount, date and memo from the contribution and names it as master,
    // with accounts 100 and 510. The check number is not copied.
    const int child = out.expenditureId;
    EXPECT_EQ(column(child, "MASTERTRANSID").toInt(), out.transId);
    EXPECT_EQ(column(child, "DEBITACCOUNTID").toInt(), 100);
    EXPECT_EQ(column(child, "CREDITACCOUNTID").toInt(), 510);
    EXPECT_EQ(column(child, "NAMEID").toInt(), 3);
    EXPECT_EQ(column(child, "AMOUNT").toDouble(), 100.0);
    EXPECT_EQ(column(child, "TRANSDATE").toDate(), kInPeriod);
    EXPECT_EQ(column(child, "TRANSMEMO").toString(), QStringLiteral("PRINTING"));
    EXPECT_TRUE(column(child, "REFNO").isNull());

    // Not expended: one row.
    fillValid(e, 3);
    // The previous save prepared a fresh row, so it is filled again. Saved without expenditure, it
    // adds one row, for three in all.
    e.setExpendImmediately(false);
    const TransactionEntry::SaveOutcome alone = e.save(QStringLiteral("ACME PRINTING"));
    EXPECT_EQ(alone.status, Status::Saved);
    EXPECT_EQ(alone.expenditureId, 0);
    EXPECT_EQ(rowCount(), 3);
}

TEST_F(TransactionEntryTest, AnInKindContributionAndItsExpenditureAreWrittenTogetherOrNotAtAll) {
    QSignalSpy announced(&dm->events(), &DataEvents::changed);
    // The store refuses the expenditure (cash to "in-kind expended"), so the second row fails.
    env.exec(QStringLiteral("ALTER TABLE TRANSACT ADD CONSTRAINT NO_INKIND_EXPENDED CHECK (CREDITACCOUNTID <> 510)"));
    // The expenditure row breaks the check constraint, and the contribution does not stay either.
    // No rows, no change event, and one message beginning "Error adding transaction." result.
    TransactionEntry e(*book, 5);
    fillValid(e, 3);
    ASSERT_TRUE(e.expendImmediately());
    const TransactionEntry::SaveOutcome failed = e.save(QStringLiteral("ACME PRINTING"));
    EXPECT_EQ(failed.status, Status::Failed);
    EXPECT_EQ(failed.expenditureId, 0);
    EXPECT_EQ(rowCount(), 0);
    ASSERT_EQ(env.prompter().messages().size(), 1);
    EXPECT_TRUE(env.prompter().messages()[0].text.startsWith(QStringLiteral("Error adding transaction.\n")));
    EXPECT_EQ(announced.count(), 0);
    // The row is kept for another try, still new.
    EXPECT_TRUE(e.row().isNew());
    EXPECT_TRUE(e.isModified());

    // Once the store takes it, the same row goes in with its expenditure, announced once.
    env.exec(QStringLiteral("ALTER TABLE TRANSACT DROP CONSTRAINT NO_INKIND_EXPENDED"));
    // The same entry is saved again unchanged once the constraint is dropped.
    const TransactionEntry::SaveOutcome saved = e.save(QStringLiteral("ACME PRINTING"));
    ASSERT_EQ(saved.status, Status::Saved) << env.prompter().texts().join('|').toStdString();
    ASSERT_NE(saved.expenditureId, 0);
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(column(saved.expenditureId, "MASTERTRANSID").toInt(), saved.transId);
    ASSERT_EQ(announced.count(), 1);
    // The single change set names, for this committee, the kind's two accounts plus 100 and 510,
    // the expenditure's.
    EXPECT_EQ(announced.at(0).at(0).value<ChangeSet>().accounts(kFiler),
              (QSet<int>{e.kind().fromAccount, e.kind().toAccount, 100, 510}));
}

TEST_F(TransactionEntryTest, AStoreErrorKeepsTheRowForAnotherTry) {
    addRow(101, 1, 210, 100, "25");
    TransactionEntry e(*book, 0);
    ASSERT_TRUE(e.startEdit(101));
    e.row().amount = money("30");
    // Gone from under the window.
    env.exec(QStringLiteral("DELETE FROM TRANSACT WHERE TRANSID = 101"));
    // The update finds no row, so save fails with a message saying so, and the typed 30 stays in
    // the entry.
    EXPECT_EQ(e.save(QStringLiteral("SMITH, JOHN")).status, Status::Failed);
    EXPECT_EQ(env.prompter().texts(),
              QStringList{QStringLiteral("Error posting transaction !\nThe transaction is no longer in the database.")});
    EXPECT_TRUE(e.isModified());
    EXPECT_EQ(e.row().amount, money("30"));
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(TransactionEntryTest, NameListsHoldTheCommitteesNamesOfTheKindsTypes) {
    addName(8, 8, QStringLiteral("COUNTY PARTY"));
    auto names = [&](const QList<int>& types) {
        QStringList out;
        for (const EntryName& n : ReadEntryNames(*book, types)) out << n.name + QLatin1Char('/') + n.nameType;
        return out;
    };
    // Type 1 alone lists only the individual.
    EXPECT_EQ(names({1}), QStringList{QStringLiteral("SMITH, JOHN/Individual")});
    // Names of several types come back ordered by name, not in the order the types were asked for.
    EXPECT_EQ(names({2, 8, 7}), (QStringList{QStringLiteral("BUILDERS PAC/PAC"), QStringLiteral("COUNTY PARTY/Party"),
                                             QStringLiteral("JONES FOR COUNCIL/Candidate Committee")}));
    // An empty type list, or one holding only −1, lists all five of this committee's names. As the
    // next check shows, −1 is dropped from the statement's type list.
    EXPECT_EQ(names({}).size(), 5);
    EXPECT_EQ(names({-1}).size(), 5);
    EXPECT_EQ(EntryNamesStatement(QStringLiteral("100-0001"), {2, -1, 8}).contains(
                  QStringLiteral("n.Filerid='100-0001' and n.NameTypeID in (2,8)")),
              true);

    const QList<EntryName> list = ReadEntryNames(*book, {});
    // Finding trims spaces and ignores case but needs the whole name. A partial name, an empty one
    // and another committee's name are not found.
    EXPECT_EQ(list.value(FindEntryName(list, QStringLiteral("  acme printing "))).nameId, 3);
    EXPECT_EQ(FindEntryName(list, QStringLiteral("ACME")), -1);
    EXPECT_EQ(FindEntryName(list, QString()), -1);
    EXPECT_EQ(FindEntryName(list, QStringLiteral("ROE, ANN")), -1);  // another committee's
}

TEST(EntryDates, TypedDatesAreReadAsMonthDayYear) {
    struct Case {
        const char* text;
        EntryDateText kind;
        QDate date;
    };
    // Mask placeholders (underscores or spaces) and empty text are blank. 02/30 and 13/01 are
    // invalid; the latter shows that the month is read first.
    const Case cases[] = {
        {"02/14/2025", EntryDateText::Valid, QDate(2025, 2, 14)},
        {"__/__/____", EntryDateText::Blank, QDate()},
        {"  /  /    ", EntryDateText::Blank, QDate()},
        {"", EntryDateText::Blank, QDate()},
        {"02/30/2025", EntryDateText::Invalid, QDate()},
        {"2_/14/2025", EntryDateText::Invalid, QDate()},
        {"13/01/2025", EntryDateText::Invalid, QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The date starts set, so the test sees it cleared to a null date on blank and invalid
        // text.
        QDate date(2000, 1, 1);
        EXPECT_EQ(ParseEntryDate(QString::fromLatin1(c.text), &date), c.kind);
        EXPECT_EQ(date, c.date);
    }
    // The message quotes the text as it was typed.
    EXPECT_EQ(InvalidDateMessage(QStringLiteral("02/30/2025")), QStringLiteral("'02/30/2025' is not a valid date"));
}
