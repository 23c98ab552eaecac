/*
 * Drives the committee properties wizard through its own widgets against a real database, then
 * reads the results back through TestEnv's separate connection. Each test builds a TestEnv, opens
 * the data module, positions a CommitteeTable on either a new row (append) or a stored one
 * (locate), and only then builds the form on that record set. The helpers find editors by column
 * name and type into them with key events, so the editor's masks and upper-casing run as they
 * would for a person. The prompter records each message instead of showing it, and a lambda counts
 * success sounds. Every fixture sets the result to -1, so "still open" can be told apart from
 * Accepted and Rejected.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QSet>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "ui/committee/committee_info_form.h"
#include "core/committee/committee_record.h"
#include "platform/clock.h"
#include "store/opt_data.h"
#include "store/entry_rules.h"
#include "ui/base/entry_fields_ui.h"
#include "support/test_env.h"

namespace {

// Equal to the literal that ExistingCommittee writes into MODIFIED_DATE, so comparing against it
// proves that a refused or empty Finish wrote nothing.
const QDateTime kOldStamp(QDate(2020, 1, 2), QTime(3, 4, 5));

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
// returning void; a failure is reported with the column name and the cast result, possibly null,
// is still returned.
QLineEdit* lineEdit(TCommitteeInfoForm& f, const QString& column) {
    auto* e = qobject_cast<QLineEdit*>(f.editor(column));
    EXPECT_NE(e, nullptr) << column.toStdString();
    return e;
}

// Same pattern as lineEdit, for the combo-box editors such as the state lists, the committee type
// and the candidate office.
QComboBox* combo(TCommitteeInfoForm& f, const QString& column) {
    auto* c = qobject_cast<QComboBox*>(f.editor(column));
    EXPECT_NE(c, nullptr) << column.toStdString();
    return c;
}

// Replaces a field's text by typing, as a person does.
void typeInto(TCommitteeInfoForm& f, const QString& column, const QString& text) {
    QLineEdit* e = lineEdit(f, column);
    // Clearing goes through select-all plus a Delete key press, so the field's change handling
    // sees an edit; passing "" as text therefore just empties the field.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    // Moves the cursor to the first position so the typed characters fill a masked field from its
    // start instead of from wherever the old text ended.
    e->home(false);
    QTest::keyClicks(e, text);
}

// Picks the entry by its item data (the stored id), not by its text. The ASSERT only leaves this
// helper, so the calling test carries on after reporting an unknown id.
void chooseById(TCommitteeInfoForm& f, const QString& column, int id) {
    QComboBox* c = combo(f, column);
    const int i = c->findData(id);
    ASSERT_GE(i, 0) << column.toStdString() << " " << id;
    c->setCurrentIndex(i);
}

// CANDYEAR is an editable combo box, so the year is typed into its embedded line edit rather than
// chosen from the list.
void typeYear(TCommitteeInfoForm& f, const QString& year) {
    QComboBox* c = combo(f, "CANDYEAR");
    c->lineEdit()->clear();
    QTest::keyClicks(c->lineEdit(), year);
}

// Builds the query by substituting the column and the filer id. For example, stored(env, "CITY")
// runs SELECT CITY FROM ORGS WHERE FILERID = '123-4567'. A NULL column converts to an empty
// QString, which is what the isEmpty() checks rely on.
QString stored(TestEnv& env, const QString& column, const QString& filerId = "123-4567") {
    return env.value(QStringLiteral("SELECT %1 FROM ORGS WHERE FILERID = '%2'").arg(column, filerId)).toString();
}

// Reads the modification stamp as a QDateTime, so a test can check that a store happened at the
// fixed clock time, or that no store happened at all.
QDateTime storedStamp(TestEnv& env) { return env.value("SELECT MODIFIED_DATE FROM ORGS WHERE FILERID = '123-4567'").toDateTime(); }

// A committee already stored, opened for change with the wizard.
struct ExistingCommittee {
    // Writes the row, fixes its stamp and OUTOFSTATE, and applies any extra SQL before the data
    // module opens and the table reloads, so the reloaded record already holds every value. Sounds
    // are switched on so that a store which actually writes fires the counted success sound.
    explicit ExistingCommittee(int type, const QString& extraSql = QString()) {
        env.addCommittee("123-4567", "FRIENDS OF THE DESERT", type);
        // This UPDATE has no WHERE clause, but the fixture has inserted only this one committee.
        env.exec("UPDATE ORGS SET MODIFIED_DATE = '01/02/2020 03:04:05', OUTOFSTATE = 'F'");
        if (!extraSql.isEmpty()) env.exec(extraSql);
        dm = &env.openTdm();
        dm->opt().Sounds = true;
        orgs = std::make_unique<CommitteeTable>(*dm);
        orgs->reload();
        EXPECT_TRUE(orgs->locate("123-4567"));
        form = std::make_unique<TCommitteeInfoForm>(*dm, *orgs);
        form->setSuccessSound([this] { ++sounds; });
        // Neither accepted nor rejected yet.
        form->setResult(-1);
    }
    // Declared first so it is destroyed last, after the form and the record set that use the data
    // module it owns.
    TestEnv env;
    Tdm* dm = nullptr;
    std::unique_ptr<CommitteeTable> orgs;  // the committee record set the window works on
    std::unique_ptr<TCommitteeInfoForm> form;
    int sounds = 0;
};

}  // namespace

TEST(CommitteeInfoForm, NewCommitteeIsTypedAndStored) {
    TestEnv env;
    Tdm& dm = env.openTdm();
    dm.opt().Sounds = false;
    CommitteeTable orgs(dm);
    orgs.reload();
    orgs.append();
    TCommitteeInfoForm f(dm, orgs);
    int sounds = 0;
    f.setSuccessSound([&] { ++sounds; });

    // A new record starts on the first page with the filer ID enabled and focused, Prev disabled,
    // Next as the default button, every state list on AZ, both boxes unticked, and no candidate
    // page because no type has been chosen yet.
    EXPECT_EQ(f.windowTitle(), "Committee Properties");
    EXPECT_TRUE(f.editor("FILERID")->isEnabled());
    EXPECT_EQ(f.focusWidget(), f.editor("FILERID"));
    EXPECT_EQ(f.pages()->currentIndex(), TCommitteeInfoForm::PageCommittee);
    EXPECT_FALSE(f.btnPrev()->isEnabled());
    EXPECT_TRUE(f.btnNext()->isDefault());
    for (const char* c : {"STATE", "MAILSTATE", "SPONSORSTATE", "CHSTATE", "TRSTATE", "CANDSTATE", "DESIGNEESTATE"})
        EXPECT_EQ(combo(f, c)->currentText(), "AZ") << c;
    EXPECT_FALSE(qobject_cast<QCheckBox*>(f.editor("OUTOFSTATE"))->isChecked());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(f.editor("CANDINCUMBANT"))->isChecked());
    EXPECT_FALSE(f.candidatePageVisible());

    typeInto(f, "FILERID", "123-4567");
    // Type 2 does not show the candidate page, so no candidate year or office is needed to finish.
    chooseById(f, "COMMITTEETYPEID", 2);
    typeInto(f, "NAME", "friends of the desert");
    typeInto(f, "ADDRESS1", "12 saguaro way");
    typeInto(f, "CITY", "tucson");
    typeInto(f, "ZIP", "857011234");
    typeInto(f, "PHONE", "5205551234");
    typeInto(f, "EMAIL", "Info@Example.org");
    typeInto(f, "CHNAME", "doe, jane");
    typeInto(f, "TRNAME", "roe, richard");
    typeInto(f, "FINANCIALINSTITUTION1", "Desert Bank");

    EXPECT_EQ(lineEdit(f, "NAME")->text(), "FRIENDS OF THE DESERT");
    EXPECT_EQ(lineEdit(f, "ZIP")->text(), "85701-1234");
    EXPECT_EQ(lineEdit(f, "PHONE")->text(), "(520)555-1234");
    f.btnFinishClick();

    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join("|").toStdString();
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(stored(env, "NAME"), "FRIENDS OF THE DESERT");
    EXPECT_EQ(stored(env, "ADDRESS1"), "12 SAGUARO WAY");
    EXPECT_EQ(stored(env, "CITY"), "TUCSON");
    EXPECT_EQ(stored(env, "ZIP"), "857011234");
    EXPECT_EQ(stored(env, "PHONE"), "5205551234");
    EXPECT_EQ(stored(env, "EMAIL"), "Info@Example.org");
    EXPECT_EQ(stored(env, "CHNAME"), "DOE, JANE");
    EXPECT_EQ(stored(env, "FINANCIALINSTITUTION1"), "Desert Bank");
    EXPECT_EQ(stored(env, "COMMITTEETYPEID"), "2");
    EXPECT_EQ(stored(env, "DELETED"), "F");
    EXPECT_EQ(stored(env, "OUTOFSTATE"), "F");
    EXPECT_EQ(stored(env, "STATE"), "AZ");
    EXPECT_EQ(stored(env, "MODIFIED_USER"), "USER");
    EXPECT_EQ(orgs.filerId(), "123-4567");
}

TEST(CommitteeInfoForm, EditStoresUpperCaseValuesAndSounds) {
    ExistingCommittee c(2);
    TCommitteeInfoForm& f = *c.form;
    // On a stored committee the filer ID is locked and the cursor starts in ADDRESS1 instead.
    EXPECT_FALSE(f.editor("FILERID")->isEnabled());
    EXPECT_EQ(f.focusWidget(), f.editor("ADDRESS1"));
    // The stored five-digit ZIP is shown as its digits followed by the mask's dash and an empty
    // four-digit part.
    EXPECT_EQ(lineEdit(f, "ZIP")->text(), "85701-");

    Clock::setFixed(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    typeInto(f, "ADDRESS2", "suite 4");
    typeInto(f, "MAILCITY", "phoenix");
    typeInto(f, "CHEMAIL", "Jane.Doe@Example.org");
    typeInto(f, "TROCCUPATION", "accountant");
    typeInto(f, "SPONSORZIP", "85004");
    combo(f, "MAILSTATE")->setCurrentIndex(combo(f, "MAILSTATE")->findText("NM"));
    f.btnFinishClick();

    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(c.sounds, 1);
    EXPECT_EQ(stored(c.env, "ADDRESS2"), "SUITE 4");
    EXPECT_EQ(stored(c.env, "MAILCITY"), "PHOENIX");
    EXPECT_EQ(stored(c.env, "MAILSTATE"), "NM");
    EXPECT_EQ(stored(c.env, "CHEMAIL"), "Jane.Doe@Example.org");
    EXPECT_EQ(stored(c.env, "TROCCUPATION"), "ACCOUNTANT");
    EXPECT_EQ(stored(c.env, "SPONSORZIP"), "85004");
    EXPECT_EQ(storedStamp(c.env), QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    // MailAddress3 is a derived field: "PHOENIX" + ", " + "NM" + two spaces + the empty mail ZIP
    // gives "PHOENIX, NM  ".
    EXPECT_EQ(c.orgs->text("MailAddress3"), "PHOENIX, NM  ");
}

// A candidate committee (type 1) is checked for its year first and its office second. Each failure
// leaves the wizard on the Candidate page with the cursor in the missing field, and writes
// nothing: no CANDNAME, the old stamp, and no sound.
TEST(CommitteeInfoForm, CandidateCommitteeNeedsYearThenOffice) {
    ExistingCommittee c(1);
    TCommitteeInfoForm& f = *c.form;
    ASSERT_TRUE(f.candidatePageVisible());
    typeInto(f, "CANDNAME", "smith, ann");

    f.btnFinishClick();
    EXPECT_EQ(c.env.prompter().texts(), QStringList{"Candidate year MUST be specified"});
    EXPECT_EQ(f.pages()->currentIndex(), TCommitteeInfoForm::PageCandidate);
    EXPECT_EQ(f.focusWidget(), f.editor("CANDYEAR"));
    EXPECT_NE(f.result(), QDialog::Accepted);

    // Cleared so that texts() compares only the message from the next Finish.
    c.env.prompter().clear();
    typeYear(f, "2024");
    f.btnFinishClick();
    EXPECT_EQ(c.env.prompter().texts(), QStringList{"Candidate Office MUST be specified"});
    EXPECT_EQ(f.pages()->currentIndex(), TCommitteeInfoForm::PageCandidate);
    EXPECT_EQ(f.focusWidget(), f.editor("CANDOFFICEID"));
    EXPECT_TRUE(stored(c.env, "CANDNAME").isEmpty());
    EXPECT_EQ(storedStamp(c.env), kOldStamp);
    EXPECT_EQ(c.sounds, 0);

    c.env.prompter().clear();
    chooseById(f, "CANDOFFICEID", 1);
    f.btnFinishClick();
    EXPECT_TRUE(c.env.prompter().messages().isEmpty());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(stored(c.env, "CANDYEAR"), "2024");
    EXPECT_EQ(stored(c.env, "CANDOFFICEID"), "1");
    EXPECT_EQ(stored(c.env, "CANDNAME"), "SMITH, ANN");
}

// The year and office are set beforehand, so the type-1 committee is complete and only paging is
// being tested.
TEST(CommitteeInfoForm, FinishWithoutChangesWritesNothing) {
    ExistingCommittee c(1, "UPDATE ORGS SET CANDYEAR = 2024, CANDOFFICEID = 1");
    TCommitteeInfoForm& f = *c.form;
    // Looking through the pages changes nothing.
    for (int i = 0; i < 5; ++i) f.btnNextClick();
    // With the candidate page shown, five Next steps go from the Committee page to the Designee
    // page.
    EXPECT_EQ(f.pages()->currentIndex(), TCommitteeInfoForm::PageDesignee);
    f.btnNextClick();  // Next on the last page finishes

    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(c.env.prompter().messages().isEmpty());
    EXPECT_EQ(c.sounds, 0);
    EXPECT_EQ(storedStamp(c.env), kOldStamp);
    // Finishing without edits accepts the dialog and returns the record set to Browse without
    // posting, so the stamp stays at kOldStamp and there is no sound.
    EXPECT_EQ(c.orgs->state(), CommitteeTable::State::Browse);
}

TEST(CommitteeInfoForm, CancelAsksOnlyWhenSomethingChanged) {
    {
        // An untouched edit is cancelled at once, without any question.
        ExistingCommittee c(2);
        c.form->btnCancelClick();
        EXPECT_EQ(c.form->result(), QDialog::Rejected);
        EXPECT_TRUE(c.env.prompter().messages().isEmpty());
    }
    {
        ExistingCommittee c(2);
        TCommitteeInfoForm& f = *c.form;
        typeInto(f, "CITY", "flagstaff");
        // Answering No keeps the wizard open (result still -1) and keeps the typed city in the
        // record set.
        c.env.prompter().queueAnswer(Prompter::Answer::No);
        f.btnCancelClick();
        EXPECT_EQ(c.env.prompter().texts(),
                  QStringList{"Are you sure you want to cancel changes to Organization Data ?"});
        EXPECT_EQ(f.result(), -1);
        EXPECT_EQ(c.orgs->text("CITY"), "FLAGSTAFF");

        // Escape takes the same way; Yes drops the change.
        c.env.prompter().queueAnswer(Prompter::Answer::Yes);
        f.reject();
        EXPECT_EQ(f.result(), QDialog::Rejected);
        // Two questions in total, the earlier No and this Yes; the Yes restores the stored city
        // both in the record set and in the table.
        EXPECT_EQ(c.env.prompter().messages().size(), 2);
        EXPECT_EQ(c.orgs->text("CITY"), "TUCSON");
        EXPECT_EQ(stored(c.env, "CITY"), "TUCSON");
    }
    {
        // A new committee nobody typed into goes without a question, and is dropped.
        TestEnv env;
        env.addCommittee("999-9999", "OPEN BEFORE");
        Tdm& dm = env.openTdm();
        CommitteeTable orgs(dm);
        orgs.reload();
        ASSERT_TRUE(orgs.locate("999-9999"));
        orgs.append();
        TCommitteeInfoForm f(dm, orgs);
        f.setResult(-1);
        f.btnCancelClick();
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_TRUE(env.prompter().messages().isEmpty());
        EXPECT_EQ(orgs.filerId(), "999-9999");
    }
}

// Candidate values stored beforehand must survive switching the type away from a candidate type.
TEST(CommitteeInfoForm, TypeChangeHidesCandidatePageAndKeepsCandidateValues) {
    ExistingCommittee c(1,
                        "UPDATE ORGS SET CANDNAME = 'SMITH, ANN', CANDYEAR = 2022, CANDOFFICEID = 1, "
                        "CANDINCUMBANT = 'T', CANDZIP = '857051234'");
    TCommitteeInfoForm& f = *c.form;
    ASSERT_TRUE(f.candidatePageVisible());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(f.editor("CANDINCUMBANT"))->isChecked());

    // Only type 1 shows the candidate page here: switching to 2 hides it, back to 1 shows it, and
    // 9 hides it again.
    chooseById(f, "COMMITTEETYPEID", 2);
    EXPECT_FALSE(f.candidatePageVisible());
    chooseById(f, "COMMITTEETYPEID", 1);
    EXPECT_TRUE(f.candidatePageVisible());
    chooseById(f, "COMMITTEETYPEID", 9);
    EXPECT_FALSE(f.candidatePageVisible());

    // Next skips the hidden page.
    f.pages()->setCurrentIndex(TCommitteeInfoForm::PageTreasurer);
    f.btnNextClick();
    EXPECT_EQ(f.pages()->currentIndex(), TCommitteeInfoForm::PageDesignee);
    f.btnPrevClick();
    EXPECT_EQ(f.pages()->currentIndex(), TCommitteeInfoForm::PageTreasurer);
    EXPECT_TRUE(f.btnPrev()->isEnabled());

    // Hiding the page does not clear its columns, and the required year and office are not
    // checked; every candidate column keeps its earlier value.
    f.btnFinishClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(stored(c.env, "COMMITTEETYPEID"), "9");
    EXPECT_EQ(stored(c.env, "CANDNAME"), "SMITH, ANN");
    EXPECT_EQ(stored(c.env, "CANDYEAR"), "2022");
    EXPECT_EQ(stored(c.env, "CANDOFFICEID"), "1");
    EXPECT_EQ(stored(c.env, "CANDINCUMBANT"), "T");
    EXPECT_EQ(stored(c.env, "CANDZIP"), "857051234");
}

// Each case builds a fresh committee and checks how the two boxes show the stored letters: Y and T
// tick, N and F do not.
TEST(CommitteeInfoForm, CheckBoxLetters) {
    // Either letter of a pair shows as ticked.
    struct Case {
        const char* outOfState;
        const char* incumbent;
        bool outOfStateTicked;
        bool incumbentTicked;
    };
    for (const Case& k : {Case{"Y", "T", true, true}, Case{"T", "Y", true, true}, Case{"N", "F", false, false},
                          Case{"F", "N", false, false}}) {
        ExistingCommittee c(1, QStringLiteral("UPDATE ORGS SET OUTOFSTATE = '%1', CANDINCUMBANT = '%2'")
                                   .arg(QLatin1String(k.outOfState), QLatin1String(k.incumbent)));
        EXPECT_EQ(qobject_cast<QCheckBox*>(c.form->editor("OUTOFSTATE"))->isChecked(), k.outOfStateTicked)
            << k.outOfState;
        EXPECT_EQ(qobject_cast<QCheckBox*>(c.form->editor("CANDINCUMBANT"))->isChecked(), k.incumbentTicked)
            << k.incumbent;
    }

    // Touching "Out of State" and clearing it again stores "N"; ticking the incumbent stores "T".
    ExistingCommittee c(1, "UPDATE ORGS SET CANDYEAR = 2024, CANDOFFICEID = 1");
    // The form is shown and exposed so that the real mouse clicks below reach the check box.
    c.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c.form.get()));
    c.form->pages()->setCurrentIndex(TCommitteeInfoForm::PageContinued);
    auto* outOfState = qobject_cast<QCheckBox*>(c.form->editor("OUTOFSTATE"));
    // Clicks at six pixels from the left, at mid height, which aims at the indicator drawn at the
    // box's left edge.
    const QPoint indicator(6, outOfState->height() / 2);
    QTest::mouseClick(outOfState, Qt::LeftButton, {}, indicator);
    EXPECT_TRUE(outOfState->isChecked());
    QTest::mouseClick(outOfState, Qt::LeftButton, {}, indicator);
    EXPECT_FALSE(outOfState->isChecked());
    // click() toggles the box programmatically, without a mouse position.
    qobject_cast<QCheckBox*>(c.form->editor("CANDINCUMBANT"))->click();
    c.form->btnFinishClick();
    EXPECT_EQ(c.form->result(), QDialog::Accepted);
    // The stored value was 'F'; ticking and then unticking the box stores "N", not the original
    // letter.
    EXPECT_EQ(stored(c.env, "OUTOFSTATE"), "N");
    EXPECT_EQ(stored(c.env, "CANDINCUMBANT"), "T");
}

// A new committee whose filer ID already exists in the table, so the database refuses the insert.
TEST(CommitteeInfoForm, RefusedStoreKeepsTheWizardOpenWithTheTypedValues) {
    TestEnv env;
    env.addCommittee("123-4567", "TAKEN");
    Tdm& dm = env.openTdm();
    dm.opt().Sounds = true;
    CommitteeTable orgs(dm);
    orgs.reload();
    orgs.append();
    TCommitteeInfoForm f(dm, orgs);
    int sounds = 0;
    f.setSuccessSound([&] { ++sounds; });
    f.setResult(-1);

    typeInto(f, "FILERID", "123-4567");
    chooseById(f, "COMMITTEETYPEID", 2);
    typeInto(f, "ADDRESS1", "1 elm st");
    typeInto(f, "CITY", "yuma");
    typeInto(f, "ZIP", "85364");
    typeInto(f, "CHNAME", "doe, jane");
    typeInto(f, "TRNAME", "roe, richard");

    // No name: the message names the page and the caption, the cursor goes there.
    f.pages()->setCurrentIndex(TCommitteeInfoForm::PageTreasurer);
    // Finish is pressed from the Treasurer page; the missing-name message names the Committee page
    // and the Name caption, and the wizard switches there and focuses NAME.
    f.btnFinishClick();
    EXPECT_EQ(env.prompter().texts(),
              QStringList{"Error posting data: Field 'Name' must have a value (page Committee, Name)"});
    EXPECT_EQ(f.pages()->currentIndex(), TCommitteeInfoForm::PageCommittee);
    EXPECT_EQ(f.focusWidget(), f.editor("NAME"));
    EXPECT_EQ(f.result(), -1);

    // A filer ID already taken: the database's own words.
    env.prompter().clear();
    typeInto(f, "NAME", "second committee");
    f.btnFinishClick();
    ASSERT_EQ(env.prompter().messages().size(), 1);
    EXPECT_TRUE(env.prompter().texts()[0].startsWith("Error posting data: "));
    // The database's own error text, which includes the primary key name PK_ORGS, is passed on
    // after the prefix. The typed values stay in the form and in the record set, and the table
    // still holds only the original row.
    EXPECT_TRUE(env.prompter().texts()[0].contains("PK_ORGS")) << env.prompter().texts()[0].toStdString();
    EXPECT_EQ(f.result(), -1);
    EXPECT_EQ(lineEdit(f, "NAME")->text(), "SECOND COMMITTEE");
    EXPECT_EQ(orgs.text("CITY"), "YUMA");
    EXPECT_EQ(env.value("SELECT COUNT(*) FROM ORGS").toInt(), 1);
    EXPECT_EQ(stored(env, "NAME"), "TAKEN");
    EXPECT_EQ(sounds, 0);

    // Corrected, it goes through.
    env.prompter().clear();
    // Changing only the filer ID lets the same typed record go through, and the sound plays once.
    typeInto(f, "FILERID", "123-4568");
    f.btnFinishClick();
    EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join("|").toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(stored(env, "NAME", "123-4568"), "SECOND COMMITTEE");
    EXPECT_EQ(sounds, 1);
}

TEST(CommitteeInfoForm, IncompleteZipIsRefused) {
    ExistingCommittee c(2);
    TCommitteeInfoForm& f = *c.form;
    // Three digits leave the ZIP mask incomplete, so Finish is refused before anything is written,
    // with the cursor on the Chairman page's ZIP.
    typeInto(f, "CHZIP", "857");
    f.btnFinishClick();
    ASSERT_EQ(c.env.prompter().messages().size(), 1);
    EXPECT_TRUE(c.env.prompter().texts()[0].contains("Zip"));
    EXPECT_EQ(f.pages()->currentIndex(), TCommitteeInfoForm::PageChairman);
    EXPECT_EQ(f.focusWidget(), f.editor("CHZIP"));
    EXPECT_EQ(f.result(), -1);
    EXPECT_TRUE(stored(c.env, "CHZIP").isEmpty());
    EXPECT_EQ(storedStamp(c.env), kOldStamp);
}

namespace {
// A new candidate committee with every required field filled, in a shown wizard.
struct FilledNewCommittee {
    // The filer ID is typed without its dash, and the mask inserts it. Type 1 makes the candidate
    // page required, so a year and the office combo's second entry are filled in as well.
    FilledNewCommittee() {
        dm = &env.openTdm();
        dm->opt().Sounds = false;
        orgs = std::make_unique<CommitteeTable>(*dm);
        orgs->reload();
        orgs->append();
        form = std::make_unique<TCommitteeInfoForm>(*dm, *orgs);
        form->setSuccessSound([] {});
        form->setResult(-1);
        form->show();
        TCommitteeInfoForm& f = *form;
        typeInto(f, "FILERID", "1234567");
        chooseById(f, "COMMITTEETYPEID", 1);
        typeInto(f, "NAME", "friends of pat");
        typeInto(f, "ADDRESS1", "1 elm st");
        typeInto(f, "CITY", "tucson");
        typeInto(f, "ZIP", "85701");
        typeInto(f, "CHNAME", "doe, jane");
        typeInto(f, "TRNAME", "roe, richard");
        typeYear(f, "2026");
        combo(f, "CANDOFFICEID")->setCurrentIndex(1);
    }
    // Finds the caption by its buddy editor; a column that has no buddy label gives an empty
    // string.
    QString labelOf(const QString& column) const {
        for (QLabel* l : form->findChildren<QLabel*>())
            if (l->buddy() == form->editor(column)) return l->text();
        return {};
    }
    // Looks up the caption through its buddy like labelOf; a column with no buddy label counts as
    // not bold.
    bool bold(const QString& column) const {
        for (QLabel* l : form->findChildren<QLabel*>())
            if (l->buddy() == form->editor(column)) return l->font().bold();
        return false;
    }
    TestEnv env;
    Tdm* dm = nullptr;
    std::unique_ptr<CommitteeTable> orgs;  // the committee record set the window works on
    std::unique_ptr<TCommitteeInfoForm> form;
};
}  // namespace

// Each case empties one required field and fills the candidate page's own Address 1, so that the
// message and the page must point at the missing field and not at the candidate's address. Finish
// is pressed from the Candidate page, and no row may reach ORGS.
TEST(CommitteeInfoForm, AnEmptyRequiredFieldIsNamedWithItsPageAndGetsTheCursor) {
    struct Case {
        const char* column;
        const char* message;
        int page;
    };
    // Finish from the Candidate page, whose own "Address 1" is not the one missing.
    const Case cases[] = {
        {"ADDRESS1", "Error posting data: Field 'Address1' must have a value (page Committee, Address 1)",
         TCommitteeInfoForm::PageCommittee},
        {"TRNAME", "Error posting data: Field 'TrName' must have a value (page Treasurer, Name)",
         TCommitteeInfoForm::PageTreasurer},
        {"FILERID", "Error posting data: Field 'FilerID' must have a value (page Committee, Filer ID #)",
         TCommitteeInfoForm::PageCommittee},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        FilledNewCommittee w;
        TCommitteeInfoForm& f = *w.form;
        typeInto(f, c.column, "");
        typeInto(f, "CANDADDRESS1", "9 other rd");
        f.pages()->setCurrentIndex(TCommitteeInfoForm::PageCandidate);
        f.btnFinishClick();
        EXPECT_EQ(w.env.prompter().texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(f.pages()->currentIndex(), c.page);
        EXPECT_EQ(f.focusWidget(), f.editor(c.column));
        EXPECT_EQ(f.result(), -1);
        EXPECT_EQ(w.env.value("SELECT COUNT(*) FROM ORGS").toInt(), 0);
    }

    // Filled in, it goes through.
    FilledNewCommittee w;
    w.form->btnFinishClick();
    EXPECT_TRUE(w.env.prompter().messages().isEmpty()) << w.env.prompter().texts().join("|").toStdString();
    EXPECT_EQ(w.form->result(), QDialog::Accepted);
    EXPECT_EQ(stored(w.env, "ADDRESS1"), "1 ELM ST");
}

TEST(CommitteeInfoForm, RequiredFieldsHaveBoldCaptionsAndAddressCaptionsAreAlike) {
    FilledNewCommittee w;
    for (const char* c : {"FILERID", "COMMITTEETYPEID", "NAME", "ADDRESS1", "CITY", "STATE", "ZIP", "CHNAME", "TRNAME",
                          "CANDYEAR", "CANDOFFICEID"})
        EXPECT_TRUE(w.bold(c)) << c;
    for (const char* c : {"ADDRESS2", "MAILADDRESS1", "PHONE", "EMAIL", "CHADDRESS1", "CANDNAME"})
        EXPECT_FALSE(w.bold(c)) << c;
    // The captions keep their text: the marking is the type alone.
    EXPECT_EQ(w.labelOf("ADDRESS1"), "Address &1");
    for (const char* c : {"MAILADDRESS1", "CHADDRESS1", "TRADDRESS1", "CANDADDRESS1", "DESIGNEEADDRESS1", "SPONSORADDRESS1"})
        EXPECT_EQ(w.labelOf(c), "Address &1") << c;
    for (const char* c : {"CHADDRESS2", "TRADDRESS2", "CANDADDRESS2", "DESIGNEEADDRESS2"})
        EXPECT_EQ(w.labelOf(c), "Address &2") << c;
}

TEST(CommitteeInfoForm, TheFilerIdIsMaskedAndAPartOfOneIsRefused) {
    FilledNewCommittee w;
    TCommitteeInfoForm& f = *w.form;
    // The record set holds the masked form, dash included, not just the seven digits.
    EXPECT_EQ(lineEdit(f, "FILERID")->text(), "123-4567");
    EXPECT_EQ(w.orgs->text("FILERID"), "123-4567");

    // Five digits fill the mask only as far as "123-45". Finish is then refused with
    // IncompleteFilerIdMessage and jumps from Designee back to the Committee page.
    typeInto(f, "FILERID", "12345");
    EXPECT_EQ(lineEdit(f, "FILERID")->text(), "123-45");
    f.pages()->setCurrentIndex(TCommitteeInfoForm::PageDesignee);
    f.btnFinishClick();
    EXPECT_EQ(w.env.prompter().texts(), QStringList{IncompleteFilerIdMessage()});
    EXPECT_EQ(f.pages()->currentIndex(), TCommitteeInfoForm::PageCommittee);
    EXPECT_EQ(f.focusWidget(), f.editor("FILERID"));
    EXPECT_EQ(w.env.value("SELECT COUNT(*) FROM ORGS").toInt(), 0);

    // At most eight characters, dash included, whatever is typed.
    w.env.prompter().clear();
    // The mask keeps only the first seven of the eleven digits typed: "7654321" shows as
    // "765-4321".
    typeInto(f, "FILERID", "76543219999");
    EXPECT_EQ(lineEdit(f, "FILERID")->text(), "765-4321");
    f.btnFinishClick();
    EXPECT_TRUE(w.env.prompter().messages().isEmpty()) << w.env.prompter().texts().join("|").toStdString();
    // The stored filer ID is compared after trimming whitespace.
    EXPECT_EQ(w.env.value("SELECT FILERID FROM ORGS").toString().trimmed(), "765-4321");
}

TEST(CommitteeInfoForm, AClickIntoAnEmptyMaskedFieldStartsAtItsFirstPlace) {
    // Installs the click rule on the application itself, before any masked field exists.
    InstallMaskedFieldClickRule(QCoreApplication::instance());
    TestEnv env;
    Tdm& dm = env.openTdm();
    CommitteeTable orgs(dm);
    orgs.reload();
    orgs.append();
    TCommitteeInfoForm f(dm, orgs);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    struct Case {
        const char* column;
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {"PHONE", "5205551234", "(520)555-1234"},
        {"FAXPHONE", "5205559999", "(520)555-9999"},
        {"ZIP", "857011234", "85701-1234"},
        {"FILERID", "1234567", "123-4567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        QLineEdit* e = lineEdit(f, c.column);
        // In the middle, or near the end, of the empty field.
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() * 3 / 4, e->height() / 2));
        EXPECT_EQ(e->cursorPosition(), FirstOpenPosition(e));
        QTest::keyClicks(e, QString::fromLatin1(c.keys));
        EXPECT_EQ(e->text(), QString::fromLatin1(c.shown));
    }
    // A field that holds something keeps the place clicked, so that a typing error can be mended.
    QLineEdit* phone = lineEdit(f, "PHONE");
    // Clicking near the right end of the now filled phone field leaves the cursor past the first
    // open place.
    QTest::mouseClick(phone, Qt::LeftButton, {}, QPoint(phone->width() - 4, phone->height() / 2));
    EXPECT_GT(phone->cursorPosition(), FirstOpenPosition(phone));
}

namespace {
// Returns the lower-cased character after the first '&', e.g. "Address &1" gives '1'. It returns a
// null QChar when there is no '&' or the '&' is the last character.
QChar accessLetter(const QString& caption) {
    const qsizetype i = caption.indexOf(QLatin1Char('&'));
    return i >= 0 && i + 1 < caption.size() ? caption.at(i + 1).toLower() : QChar();
}
}  // namespace

// Uses a candidate committee with a year and office, so every page, the Candidate page included,
// is stepped through with real mouse clicks on Next.
TEST(CommitteeInfoForm, NextByMouseLeavesTheCursorInTheFirstFieldOfEachPageAndNoLabelSharesFinishsLetter) {
    ExistingCommittee c(1, "UPDATE ORGS SET CANDYEAR = 2024, CANDOFFICEID = 1");
    TCommitteeInfoForm& f = *c.form;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QStringList seen;
    while (f.pages()->currentIndex() != TCommitteeInfoForm::PageDesignee) {
        const int before = f.pages()->currentIndex();
        QTest::mouseClick(f.btnNext(), Qt::LeftButton);
        const int page = f.pages()->currentIndex();
        // Stops the test if a click fails to advance the page, which would otherwise loop forever
        // before reaching Designee.
        ASSERT_NE(page, before);
        seen << f.pages()->tabText(page);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << f.pages()->tabText(page).toStdString();
        // After each step the focused widget must lie on the newly shown page.
        EXPECT_TRUE(f.pages()->widget(page)->isAncestorOf(focus)) << f.pages()->tabText(page).toStdString();
        // What is typed next lands in that field, and the page stays.
        if (auto* edit = qobject_cast<QLineEdit*>(focus); edit && !edit->isReadOnly() && edit->inputMask().isEmpty()) {
            edit->selectAll();
            QTest::keyClicks(focus, QStringLiteral("x"));
            EXPECT_EQ(edit->text().toLower(), QStringLiteral("x")) << f.pages()->tabText(page).toStdString();
        }
        EXPECT_EQ(f.pages()->currentIndex(), page);
    }
    // At least four pages must have been seen before reaching Designee.
    EXPECT_GE(seen.size(), 4);

    // Alt with Finish's letter never lands in a field of some page instead of finishing.
    const QSet<QChar> buttons{accessLetter(f.btnFinish()->text())};
    for (int page = 0; page < f.pages()->count(); ++page)
        for (const QLabel* label : f.pages()->widget(page)->findChildren<QLabel*>()) {
            const QChar letter = accessLetter(label->text());
            if (!letter.isNull()) {
                EXPECT_FALSE(buttons.contains(letter))
                    << f.pages()->tabText(page).toStdString() << ": " << label->text().toStdString();
            }
        }
}
