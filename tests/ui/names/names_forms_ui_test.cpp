/*
 * Drives the names windows through Qt Test as a person would, against the NamesTest fixture's
 * book. It covers the entry window that adds or edits one name, the list window that shows names
 * by tab, the flow that adds a name typed into a look-up, and the main frame that hosts the list.
 * Helpers in the anonymous namespace type into fields by column, fill the address fields, and read
 * back visible groups, shown names and label captions. Answers are queued on the fixture's
 * prompter before the action that asks, and WhenShown objects act on the next window of their
 * type. Tests then check prompter texts, focus and stored values.
 */
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include "store/data_events.h"
#include "ui/names/add_name_from_list_ui.h"
#include "ui/names/name_entry_form.h"
#include "ui/names/names_list_form.h"
#include "ui/names/select_name_type_form.h"
#include "core/names/names_fixture.h"
#include "support/modal_windows.h"
#include "platform/document_opener.h"
#include "platform/printer_list.h"
#include "ui/shell/main_form.h"
#include "store/db_error.h"
#include "store/ini_file.h"

namespace {

// Compared exactly against what the prompter recorded. kQuitQuestion is the text expected when an
// entry window holding edits is closed by Cancel or Escape.
const QString kDuplicate = QStringLiteral("Duplicate name entered");
const QString kQuitQuestion =
    QStringLiteral("Data has been modified.  Do you want to quit without saving?");

// Looks up the editor bound to a column and narrows it to a line edit. A missing editor, or one of
// another class, fails the current test with the column name, and nullptr is still returned to the
// caller.
QLineEdit* lineEdit(TNameEntryForm& f, const QString& column) {
    auto* e = qobject_cast<QLineEdit*>(f.editor(column));
    EXPECT_NE(e, nullptr) << column.toStdString();
    return e;
}

// Types into a field as a person does: from its start, over what it held.
void typeInto(TNameEntryForm& f, const QString& column, const QString& text, int cursor = 0) {
    QLineEdit* e = lineEdit(f, column);
    // Clearing by key events rather than setText goes through the same key handling a person's
    // typing would.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    // The cursor matters in masked fields, where typing starts at that position. In the second
    // phone case, position 5 follows "(", three blank places and ")", so "5551234" yields "(
    // )555-1234".
    e->setCursorPosition(cursor);
    QTest::keyClicks(e, text);
}

// Fills address, city and zip with fixed values so a save gets past the address checks. The name
// is left to the caller and the state keeps its default.
void fillRequired(TNameEntryForm& f) {
    typeInto(f, QStringLiteral("ADDRESS1"), QStringLiteral("1 elm st"));
    typeInto(f, QStringLiteral("CITY"), QStringLiteral("tucson"));
    typeInto(f, QStringLiteral("ZIP"), QStringLiteral("85701"));
}

QStringList visibleGroups(TNameEntryForm& f) {
    // isHidden is used rather than isVisible because the form is often never shown, and then
    // isVisible would be false for every group. Titles come in findChildren order, which the
    // layout test compares as given.
    QStringList out;
    for (QGroupBox* g : f.findChildren<QGroupBox*>())
        if (!g->isHidden()) out << g->title();
    return out;
}

// Reads names from the model row by row, so the result follows the model's current sort and tab
// filter.
QStringList shownNames(TNamesListForm& f) {
    QStringList out;
    for (int i = 0; i < f.model()->rowCount(); ++i) out << f.model()->rowAt(i).name;
    return out;
}

// Searches the field's top-level window for the label whose buddy is that field. The text keeps
// its & mnemonic marker, as in "&Name". An empty string means no label is tied to the field.
QString labelOf(QWidget* field) {
    for (QLabel* l : field->window()->findChildren<QLabel*>())
        if (l->buddy() == field) return l->text();
    return {};
}

}  // namespace

// --- Name entry window
// ----------------------------------------------------------------------------

TEST_F(NamesTest, EntryWindowLayoutFollowsTheType) {
    // One row per name type: the expected window title, name hint and the group boxes left
    // visible.
    struct Case {
        int type;
        const char* title;
        const char* hint;
        QStringList groups;
    };
    const QString req = QStringLiteral("Reportable Information (Required)");
    // Type numbers 1 to 11 are passed straight to the entry window. The groups list is compared in
    // order, so reordering the boxes fails the test.
    const Case cases[] = {
        {1, "Individual", "LAST, FIRST MI", {req, "Individual Info", "Extra Info"}},
        {2, "PAC", "Committee Name", {req, "PAC Info"}},
        {3, "Bank", "Name", {req}},
        {4, "Vendor", "Name", {req}},
        {5, "Candidate/Family Member", "LAST, FIRST MI", {req, "Candidate Info"}},
        {6, "Other", "LAST, FIRST MI", {req}},
        {7, "Candidate Committee", "Committee Name", {req, "PAC Info"}},
        {8, "Party", "Name", {req}},
        {9, "Partnership", "Name", {req}},
        {10, "Corporation/LLC", "Name", {req, "Corporation Commission Info"}},
        {11, "Labor Organization", "Name", {req, "Corporation Commission Info"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // -1 and an empty name open a blank window for a new name. Other tests pass an existing id
        // to edit it.
        TNameEntryForm f(*book, c.type, -1, QString());
        EXPECT_EQ(f.windowTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(f.nameHint()->text(), QString::fromLatin1(c.hint));
        EXPECT_EQ(visibleGroups(f), c.groups);
        // Employer and email editors exist only for Individual (type 1), and the office editor
        // only for Candidate/Family Member (type 5). This checks existence, not visibility.
        EXPECT_EQ(f.editor("EMPLOYER") != nullptr, c.type == 1);
        EXPECT_EQ(f.editor("EMAIL") != nullptr, c.type == 1);
        EXPECT_EQ(f.editor("OFFICEID") != nullptr, c.type == 5);
        // When present, PACID is captioned Committee ID for PAC and Candidate Committee, plain ID
        // otherwise, and is limited to 10 characters. When absent, the type must not be 2, 7, 10
        // or 11, so those four types must always have it.
        if (QWidget* id = f.editor("PACID")) {
            EXPECT_EQ(labelOf(id), (c.type == 2 || c.type == 7) ? QStringLiteral("Committee ID")
                                                                : QStringLiteral("ID"));
            EXPECT_EQ(qobject_cast<QLineEdit*>(id)->maxLength(), 10);
        } else {
            EXPECT_TRUE(c.type != 2 && c.type != 7 && c.type != 10 && c.type != 11);
        }
        EXPECT_EQ(labelOf(f.editor("NAME")), QStringLiteral("&Name"));
        // The same captions as in the committee window.
        EXPECT_EQ(labelOf(f.editor("ADDRESS1")), QStringLiteral("Address &1"));
        EXPECT_EQ(labelOf(f.editor("ADDRESS2")), QStringLiteral("Address &2"));
        // STATE is a combo box whose initial text is AZ for every type.
        EXPECT_EQ(qobject_cast<QComboBox*>(f.editor("STATE"))->currentText(), QStringLiteral("AZ"));
    }
}

TEST_F(NamesTest, TypedValuesAreStoredAsTheFieldsShapeThem) {
    // Sounds are switched on so the tones checked after the loop are recorded.
    dm->opt().Sounds = true;
    struct Case {
        const char* name;
        const char* zipKeys;
        const char* phoneKeys;
        int phoneCursor;
        const char* zip;
        const char* phone;
    };
    // zipKeys and phoneKeys are the raw digits typed; zip and phone are what the masks make of
    // them. Nine zip digits become 85701-1234. An empty phone is expected back as null, not as the
    // blank mask.
    const Case cases[] = {
        {"smith, john", "857011234", "5205551234", 0, "85701-1234", "(520)555-1234"},
        {"doe, jane", "85701", "5551234", 5, "85701", "(   )555-1234"},
        {"roe, ann", "85701", "", 0, "85701", nullptr},
    };
    // Each save in this test is expected to take the next id, counting up from 1.
    int expectedId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNameEntryForm f(*book, 1, -1, QString());
        typeInto(f, "NAME", c.name);
        typeInto(f, "ADDRESS1", "1 elm st");
        typeInto(f, "CITY", "tucson");
        typeInto(f, "ZIP", c.zipKeys);
        typeInto(f, "PHONE", c.phoneKeys, c.phoneCursor);
        typeInto(f, "EMAIL", "John.Smith@Example.com");
        typeInto(f, "USER1", "abc");
        typeInto(f, "OCCUPATION", "teacher");
        // The name field already shows upper case while typing, before any save.
        EXPECT_EQ(lineEdit(f, "NAME")->text(), QString::fromLatin1(c.name).toUpper());
        f.btnOk()->click();
        // On failure, the prompter's texts are printed to show which check refused the save.
        ASSERT_EQ(f.result(), QDialog::Accepted) << env.prompter().texts().join('|').toStdString();
        EXPECT_EQ(f.resultNameId(), ++expectedId);
        const int id = f.resultNameId();
        // Name, address, city and occupation come back upper-cased. Email and USER1 keep their
        // case as typed.
        EXPECT_EQ(stored(id, "NAME").toString(), QString::fromLatin1(c.name).toUpper());
        EXPECT_EQ(stored(id, "ADDRESS1").toString(), QStringLiteral("1 ELM ST"));
        EXPECT_EQ(stored(id, "CITY").toString(), QStringLiteral("TUCSON"));
        EXPECT_EQ(stored(id, "STATE").toString(), QStringLiteral("AZ"));
        EXPECT_EQ(stored(id, "ZIP").toString(), QString::fromLatin1(c.zip));
        if (c.phone)
            EXPECT_EQ(stored(id, "PHONE").toString(), QString::fromLatin1(c.phone));
        else
            EXPECT_TRUE(stored(id, "PHONE").isNull());
        EXPECT_EQ(stored(id, "EMAIL").toString(), QStringLiteral("John.Smith@Example.com"));
        EXPECT_EQ(stored(id, "USER1").toString(), QStringLiteral("abc"));
        EXPECT_EQ(stored(id, "OCCUPATION").toString(), QStringLiteral("TEACHER"));
    }
    // Two tones after each save.
    EXPECT_EQ(sounds.tones.size(), 3 * 2);
    // None of the three saves raised a prompt of any kind.
    EXPECT_TRUE(env.prompter().messages().isEmpty());
}

TEST_F(NamesTest, ANameGivenByAnEntryWindowStartsTheCursorInTheFirstEmptyField) {
    {
        // A name given to the constructor is shown upper-cased. Focus skips to ADDRESS1, the first
        // empty field.
        TNameEntryForm f(*book, 1, -1, QStringLiteral("Lee, Ann"));
        f.show();
        // QApplication::focusWidget only reports focus in the active window, hence the wait for
        // activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_EQ(lineEdit(f, "NAME")->text(), QStringLiteral("LEE, ANN"));
        EXPECT_EQ(QApplication::focusWidget(), f.editor("ADDRESS1"))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
        // The cursor goes on from there: address, city, zip and the name is stored.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1 elm st"));
        typeInto(f, "CITY", "tucson");
        typeInto(f, "ZIP", "85701");
        f.btnOk()->click();
        EXPECT_EQ(stored(f.resultNameId(), "ADDRESS1").toString(), QStringLiteral("1 ELM ST"));
    }
    // Without a name the cursor starts in the name.
    TNameEntryForm blank(*book, 1, -1, QString());
    blank.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&blank));
    EXPECT_EQ(QApplication::focusWidget(), blank.editor("NAME"));
}

TEST_F(NamesTest, TheFaxIsMaskedAsThePhoneIs) {
    TNameEntryForm f(*book, 1, -1, QString());
    typeInto(f, "NAME", "lee, ann");
    fillRequired(f);
    // Ten digits fill the fax in the same bracketed shape as the phone: 5205559999 becomes
    // (520)555-9999.
    typeInto(f, "FAXPHONE", "5205559999");
    EXPECT_EQ(lineEdit(f, "FAXPHONE")->text(), QStringLiteral("(520)555-9999"));
    EXPECT_FALSE(lineEdit(f, "FAXPHONE")->inputMask().isEmpty());
    f.btnOk()->click();
    ASSERT_EQ(f.result(), QDialog::Accepted) << env.prompter().texts().join('|').toStdString();
    EXPECT_EQ(stored(f.resultNameId(), "FAXPHONE").toString(), QStringLiteral("(520)555-9999"));

    // A fax stored in another spelling (an import) fills the places of the mask.
    env.exec(QStringLiteral("UPDATE NAMELIST SET FAXPHONE = '602-555-1212' WHERE NAMEID = %1").arg(f.resultNameId()));
    TNameEntryForm again(*book, 1, f.resultNameId(), QString());
    EXPECT_EQ(lineEdit(again, "FAXPHONE")->text(), QStringLiteral("(602)555-1212"));
}

TEST_F(NamesTest, RefusedSaveKeepsTheWindowOpenWithTheCursorInTheField) {
    // Name 1 is SMITH, JOHN, which makes the first case a duplicate.
    addName(1, 1, QStringLiteral("SMITH, JOHN"));
    dm->opt().Sounds = true;
    struct Case {
        int nameId;
        const char* nameKeys;
        const char* emptied;  // a field cleared after filling
        const char* message;
        const char* focus;
    };
    // Each row gives the single refusal text and the editor that must hold focus afterwards.
    // nameId 1 edits the stored name without retyping anything.
    const Case cases[] = {
        {-1, "smith, john", nullptr, "Duplicate name entered", "NAME"},
        {-1, "doe, jane", "CITY", "City must be specified", "CITY"},
        {-1, "doe, jane", "ADDRESS1", "Address must be specified", "ADDRESS1"},
        {1, nullptr, "CITY", "Field 'CITY' must have a value", "CITY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        env.prompter().clear();
        TNameEntryForm f(*book, 1, c.nameId, QString());
        f.show();
        if (c.nameId < 0) {
            typeInto(f, "NAME", c.nameKeys);
            fillRequired(f);
        }
        if (c.emptied) typeInto(f, c.emptied, QString());
        // The result is preset to -1, so any accept or reject during the click would change it and
        // be caught.
        f.setResult(-1);
        f.btnOk()->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.result(), -1);
        EXPECT_EQ(f.resultNameId(), -1);
        // Exactly one message per refused save.
        EXPECT_EQ(env.prompter().texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(f.focusWidget(), f.editor(c.focus));
        f.hide();
    }
    // No refused case added a name or changed the stored one, and no save tones played.
    EXPECT_EQ(nameCount(), 1);
    EXPECT_EQ(stored(1, "CITY").toString(), QStringLiteral("TUCSON"));
    EXPECT_TRUE(sounds.tones.isEmpty());
}

TEST_F(NamesTest, CancelAsksOnlyWhenSomethingChanged) {
    // A stored zip and phone number without punctuation are shown in the fields' shape; that
    // alone is no change.
    addName(1, 1, QStringLiteral("SMITH, JOHN"));
    // The update has no WHERE clause, so it touches every row; here that is only name 1. The zip
    // is stored as nine bare digits and must be shown as 85701-1234.
    env.exec(QStringLiteral("UPDATE NAMELIST SET ZIP = '857011234'"));
    {
        TNameEntryForm f(*book, 1, 1, QString());
        EXPECT_EQ(lineEdit(f, "ZIP")->text(), QStringLiteral("85701-1234"));
        EXPECT_EQ(lineEdit(f, "PHONE")->text(), QStringLiteral("(520)555-1234"));
        f.show();
        // When the only difference is masking, Cancel closes without asking.
        f.btnCancel()->click();
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(env.prompter().messages().isEmpty());
    }
    {
        TNameEntryForm f(*book, 1, 1, QString());
        f.show();
        typeInto(f, "CITY", "phoenix");
        // Answers are queued before the action that asks: No keeps the window open, then Yes lets
        // Cancel close it.
        env.prompter().queueAnswer(Prompter::Answer::No);
        // Escape raises the same question as the Cancel button.
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
        env.prompter().queueAnswer(Prompter::Answer::Yes);
        f.btnCancel()->click();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.resultNameId(), -1);
        EXPECT_EQ(env.prompter().texts(), (QStringList{kQuitQuestion, kQuitQuestion}));
        // The question offers Yes/No with No as the default, so Enter does not discard edits.
        EXPECT_EQ(env.prompter().messages()[0].buttons, Prompter::Buttons::YesNo);
        EXPECT_EQ(env.prompter().messages()[0].defaultButton, Prompter::DefaultButton::Negative);
    }
    // Neither close saved anything: the city and the unpunctuated zip are unchanged.
    EXPECT_EQ(stored(1, "CITY").toString(), QStringLiteral("TUCSON"));
    EXPECT_EQ(stored(1, "ZIP").toString(), QStringLiteral("857011234"));
}

TEST_F(NamesTest, EntryWindowForANameOfAnotherCommitteeReportsAndThrows) {
    // Name 4 is added under kOtherFiler instead of the book's filer.
    addName(4, 1, QStringLiteral("THEIRS"), kOtherFiler);
    // Opening it for edit throws DbError from the constructor. The prompter then holds exactly one
    // message, beginning with the name-entry prefix.
    EXPECT_THROW(TNameEntryForm(*book, 1, 4, QString()), DbError);
    ASSERT_EQ(env.prompter().messages().size(), 1);
    EXPECT_TRUE(env.prompter().messages()[0].text.startsWith(
        QStringLiteral("Exception opening names table in name entry: ")));
}

// --- Names list window ------------------------------------------------------------------------

TEST_F(NamesTest, ListTabsShowTheirTypesAndTheCount) {
    addName(1, 1, QStringLiteral("ADAMS"));
    addName(2, 2, QStringLiteral("DESERT PAC"));
    addName(3, 7, QStringLiteral("FRIENDS OF LEE"));
    addName(4, 8, QStringLiteral("GREEN PARTY"));
    // THEIR PAC is under another filer and must appear on no tab.
    addName(5, 2, QStringLiteral("THEIR PAC"), kOtherFiler);
    TNamesListForm f(*book);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Names List"));
    // Seven tabs. The first lists every type of this filer's names, sorted by name, with a count
    // label equal to its rows.
    ASSERT_EQ(f.tabs()->count(), 7);
    EXPECT_EQ(shownNames(f), (QStringList{"ADAMS", "DESERT PAC", "FRIENDS OF LEE", "GREEN PARTY"}));
    EXPECT_EQ(f.lblCount()->text(), QStringLiteral("4"));
    EXPECT_EQ(f.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(f.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type"));
    // Column 1 holds the type caption; row 2 is FRIENDS OF LEE, type 7.
    EXPECT_EQ(f.model()->index(2, 1).data().toString(), QStringLiteral("Candidate Committee"));

    // Tab 2, Committees, shows only the type-2 name here, not the type-7 one.
    f.tabs()->setCurrentIndex(2);
    EXPECT_EQ(f.tabs()->tabText(2), QStringLiteral("Committees"));
    EXPECT_EQ(shownNames(f), QStringList{"DESERT PAC"});
    EXPECT_EQ(f.lblCount()->text(), QStringLiteral("1"));
    // Re-reading after a change keeps to the tab's types.
    addName(6, 7, QStringLiteral("ANOTHER CANDIDATE COMMITTEE"));
    // Emitting the change event by hand makes the list re-read. The new type-7 name must stay off
    // the Committees tab.
    emit dm->events().changed(ChangeSet::allNames(kFiler));
    EXPECT_EQ(shownNames(f), QStringList{"DESERT PAC"});

    // Tab 4 holds none of these names, and with no row Edit and Delete are disabled.
    f.tabs()->setCurrentIndex(4);
    EXPECT_TRUE(shownNames(f).isEmpty());
    EXPECT_EQ(f.lblCount()->text(), QStringLiteral("0"));
    EXPECT_FALSE(f.btnEdit()->isEnabled());
    EXPECT_FALSE(f.btnDelete()->isEnabled());
}

TEST_F(NamesTest, ListKeepsTheSelectedNameThroughRereads) {
    addName(1, 1, QStringLiteral("BAKER"));
    addName(2, 1, QStringLiteral("CLARK"));
    addName(3, 1, QStringLiteral("DAVIS"));
    TNamesListForm f(*book);
    // The first sorted row, BAKER (id 1), is current when the list opens.
    EXPECT_EQ(f.currentNameId(), 1);
    ASSERT_TRUE(f.selectNameId(2));

    // A new name sorting before it moves its row, not the selection.
    NameRecord r = NameRecord::create(1);
    r.setValue("NAME", "ADAMS");
    r.setValue("ADDRESS1", "1 ELM");
    r.setValue("CITY", "TUCSON");
    r.setValue("ZIP", "85701");
    ASSERT_EQ(SaveName(*book, r).status, NameSaveOutcome::Status::Saved);
    EXPECT_EQ(shownNames(f), (QStringList{"ADAMS", "BAKER", "CLARK", "DAVIS"}));
    EXPECT_EQ(f.currentNameId(), 2);
    // CLARK, id 2, is now at row 2, after ADAMS and BAKER.
    EXPECT_EQ(f.grid()->currentIndex().row(), 2);

    // So does reversing the order.
    f.nameTitleClick();
    EXPECT_EQ(shownNames(f), (QStringList{"DAVIS", "CLARK", "BAKER", "ADAMS"}));
    EXPECT_EQ(f.currentNameId(), 2);
    EXPECT_EQ(f.grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    // When the name is gone the first row is selected.
    env.exec("DELETE FROM NAMELIST WHERE NAMEID = 2");
    emit dm->events().changed(ChangeSet::allNames(kFiler));
    EXPECT_EQ(shownNames(f), (QStringList{"DAVIS", "BAKER", "ADAMS"}));
    EXPECT_EQ(f.currentNameId(), 3);
}

TEST_F(NamesTest, DeleteKeyDeletesOnlyUnusedNamesAndShiftDeleteNothing) {
    addName(1, 1, QStringLiteral("ADAMS"));
    addName(2, 1, QStringLiteral("BAKER"));
    // After addTransaction, ADAMS counts as used in transactions, as the refusal text shows.
    addTransaction(1, 1);
    TNamesListForm f(*book);
    f.selectNameId(1);
    QTest::keyClick(f.grid(), Qt::Key_Delete);
    EXPECT_EQ(env.prompter().texts(),
              QStringList{"Name <ADAMS> is used in transactions. Cannot delete."});

    env.prompter().clear();
    f.selectNameId(2);
    // Shift+Delete must do nothing, not even ask.
    QTest::keyClick(f.grid(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(env.prompter().messages().isEmpty());

    // Yes is queued for the confirmation, whose default is No. BAKER then leaves both the list and
    // the table.
    env.prompter().queueAnswer(Prompter::Answer::Yes);
    QTest::keyClick(f.grid(), Qt::Key_Delete);
    EXPECT_EQ(env.prompter().texts(), QStringList{"Are you sure you want to delete this name ?"});
    EXPECT_EQ(env.prompter().messages()[0].defaultButton, Prompter::DefaultButton::Negative);
    EXPECT_EQ(shownNames(f), QStringList{"ADAMS"});
    EXPECT_EQ(f.lblCount()->text(), QStringLiteral("1"));
    EXPECT_EQ(nameCount(), 1);
}

TEST_F(NamesTest, EditOpensTheSelectedNameAndTheListShowsTheChange) {
    addName(1, 1, QStringLiteral("ADAMS"));
    addName(2, 4, QStringLiteral("BAKER SUPPLY"));
    TNamesListForm f(*book);
    f.selectNameId(2);
    QString title;
    // The callback acts on the entry window when it shows, while the Return press below is still
    // waiting on that window.
    WhenShown<TNameEntryForm> entry([&](TNameEntryForm* w) {
        title = w->windowTitle();
        typeInto(*w, "NAME", "ACME SUPPLY");
        w->btnOk()->click();
    });
    // Return on the grid opens the selected vendor (type 4) for edit. Renamed, it sorts first, and
    // id 2 stays current.
    QTest::keyClick(f.grid(), Qt::Key_Return);
    EXPECT_TRUE(entry.done());
    EXPECT_EQ(title, QStringLiteral("Vendor"));
    EXPECT_EQ(shownNames(f), (QStringList{"ACME SUPPLY", "ADAMS"}));
    EXPECT_EQ(f.currentNameId(), 2);
}

// --- Adding a name from a look-up
// ------------------------------------------------------------------

TEST_F(NamesTest, AddingWithoutATypeAsksForTheTypeFirst) {
    QStringList captions;
    QString preselected;
    QString prompt;
    // Records the combo's captions, its initial selection and all label text, then picks index 3.
    WhenShown<TSelectNameTypeForm> chooser([&](TSelectNameTypeForm* w) {
        for (int i = 0; i < w->cbxNameType()->count(); ++i)
            captions << w->cbxNameType()->itemText(i);
        preselected = w->cbxNameType()->currentText();
        for (QLabel* l : w->findChildren<QLabel*>()) prompt += l->text();
        // Index 3 is Vendor and is stored as type 4, so the combo index is the type id minus one.
        w->cbxNameType()->setCurrentIndex(3);
        EXPECT_EQ(w->btnOk()->text(), QStringLiteral("Ok"));
        w->btnOk()->click();
    });
    QString title;
    QString nameShown;
    WhenShown<TNameEntryForm> entry([&](TNameEntryForm* w) {
        title = w->windowTitle();
        nameShown = lineEdit(*w, "NAME")->text();
        fillRequired(*w);
        w->btnOk()->click();
    });
    // -1 means no type is known. After the Add question the chooser comes first, then the entry
    // window showing the name upper-cased. The result is the new id.
    const int id = AddNameFromList(*book, QStringLiteral("Acme Printing"), -1);
    EXPECT_TRUE(chooser.done());
    EXPECT_TRUE(entry.done());
    EXPECT_EQ(captions,
              (QStringList{"Individual", "PAC", "Bank", "Vendor", "Candidate/Family Member",
                           "Other", "Candidate Committee", "Party", "Partnership",
                           "Corporation/LLC", "Labor Organization"}));
    EXPECT_EQ(preselected, QStringLiteral("Individual"));
    EXPECT_EQ(prompt, QStringLiteral("Select name type and then press OK"));
    EXPECT_EQ(title, QStringLiteral("Vendor"));
    EXPECT_EQ(nameShown, QStringLiteral("ACME PRINTING"));
    ASSERT_EQ(id, 1);
    EXPECT_EQ(stored(1, "NAMETYPEID").toInt(), 4);
    EXPECT_EQ(stored(1, "NAME").toString(), QStringLiteral("ACME PRINTING"));
    // The only prompter message is the Add question. No answer is queued for it, yet the flow goes
    // on and adds the name.
    ASSERT_EQ(env.prompter().messages().size(), 1);
    const auto& question = env.prompter().messages()[0];
    EXPECT_EQ(question.text, QStringLiteral("Acme Printing not in Name list. Add to list?"));
    EXPECT_EQ(question.kind, Prompter::Kind::Information);
    EXPECT_EQ(question.buttons, Prompter::Buttons::OkCancel);
}

TEST_F(NamesTest, AddingIsAbandonedByEachCancel) {
    // Cancel in the type window.
    WhenShown<TSelectNameTypeForm> chooser([](TSelectNameTypeForm* w) { w->btnCancel()->click(); });
    // Cancel in the chooser returns -1.
    EXPECT_EQ(AddNameFromList(*book, QStringLiteral("ACME"), -1), -1);
    EXPECT_TRUE(chooser.done());

    // Cancel to the question: no window at all.
    env.prompter().clear();
    env.prompter().queueAnswer(Prompter::Answer::Cancel);
    // The question shows the name exactly as given, not upper-cased.
    EXPECT_EQ(AddNameFromList(*book, QStringLiteral("ACME"), -1), -1);
    EXPECT_EQ(env.prompter().texts(), QStringList{"ACME not in Name list. Add to list?"});

    // A known type goes straight to the entry window; the typed name is data the person is
    // asked about before it is dropped.
    env.prompter().clear();
    QString title;
    WhenShown<TNameEntryForm> entry([&](TNameEntryForm* w) {
        title = w->windowTitle();
        // Yes is queued inside the callback, so it answers the quit question raised by Cancel
        // rather than the earlier Add question.
        env.prompter().queueAnswer(Prompter::Answer::Yes);
        w->btnCancel()->click();
    });
    EXPECT_EQ(AddNameFromList(*book, QStringLiteral("Lee, Ann"), 1), -1);
    EXPECT_TRUE(entry.done());
    EXPECT_EQ(title, QStringLiteral("Individual"));
    // With a known type, the question names the type's caption instead of "Name".
    EXPECT_EQ(env.prompter().texts(),
              (QStringList{"Lee, Ann not in Individual list. Add to list?", kQuitQuestion}));
    EXPECT_EQ(nameCount(), 0);
}

TEST_F(NamesTest, TheQuestionNamesCloseNamesAndThenEnterDoesNotAdd) {
    addName(1, 1, QStringLiteral("SMITH, JOHN"));
    addName(2, 1, QStringLiteral("SMYTH, JOHN"));
    // A close name: named on a second line, Cancel the default.
    env.prompter().queueAnswer(Prompter::Answer::Cancel);
    // Both SMITH, JOHN and SMYTH, JOHN count as close to "Smith John". They are joined by "; "
    // after a CRLF line break.
    EXPECT_EQ(AddNameFromList(*book, QStringLiteral("Smith John"), 1), -1);
    ASSERT_EQ(env.prompter().messages().size(), 1);
    EXPECT_EQ(env.prompter().messages()[0].text,
              QStringLiteral("Smith John not in Individual list. Add to list?\r\nAlready in the list: SMITH, JOHN; SMYTH, JOHN"));
    EXPECT_EQ(env.prompter().messages()[0].defaultButton, Prompter::DefaultButton::Negative);

    // None close: the question alone, and OK the default, so that Enter goes on to the entry window.
    env.prompter().clear();
    WhenShown<TNameEntryForm> entry([&](TNameEntryForm* w) {
        env.prompter().queueAnswer(Prompter::Answer::Yes);
        w->btnCancel()->click();
    });
    // No stored name is close to Zimmerman, Ann. The entry window is then cancelled, so only the
    // two names remain.
    EXPECT_EQ(AddNameFromList(*book, QStringLiteral("Zimmerman, Ann"), 1), -1);
    EXPECT_TRUE(entry.done());
    // Both the Add question and the quit question are recorded; only the first is checked.
    ASSERT_GE(env.prompter().messages().size(), 1);
    EXPECT_EQ(env.prompter().messages()[0].text, QStringLiteral("Zimmerman, Ann not in Individual list. Add to list?"));
    EXPECT_EQ(env.prompter().messages()[0].defaultButton, Prompter::DefaultButton::Affirmative);
    EXPECT_EQ(nameCount(), 2);
}

TEST_F(NamesTest, AddButtonGoesStraightToTheTypeAndSelectsTheNewName) {
    addName(1, 1, QStringLiteral("ZIMMER"));
    TNamesListForm f(*book);
    // The chooser is accepted with its preselection, Individual.
    WhenShown<TSelectNameTypeForm> chooser([](TSelectNameTypeForm* w) { w->btnOk()->click(); });
    WhenShown<TNameEntryForm> entry([&](TNameEntryForm* w) {
        typeInto(*w, "NAME", "adams, ann");
        fillRequired(*w);
        w->btnOk()->click();
    });
    f.btnAdd()->click();
    EXPECT_TRUE(entry.done());
    // No Add question is asked on this path, and the new name, id 2, is selected in the sorted
    // list.
    EXPECT_TRUE(env.prompter().messages().isEmpty());
    EXPECT_EQ(shownNames(f), (QStringList{"ADAMS, ANN", "ZIMMER"}));
    EXPECT_EQ(f.currentNameId(), 2);
}

// --- In the frame
// ---------------------------------------------------------------------------------

namespace {
// Reports success without opening anything, so the frame needs no real viewer.
class NoOpener : public DocumentOpener {
public:
    int open(const QString&) override { return kOpened; }
};
}  // namespace

TEST_F(NamesTest, FrameOpensOneNamesListAndKeepsItsPlacementWhateverRestoreWindowsSays) {
    addName(1, 1, QStringLiteral("ADAMS"));
    IniFile& ini = dm->settings();
    // Settings are written before the frame is built: no splash, no window restore, and kFiler as
    // the last organisation.
    ini.writeString("General", "ShowSplash", "0");
    ini.writeString("General", "RestoreWindows", "0");
    ini.writeString("General", "LastOrg", kFiler);
    FixedPrinterList printers{{QStringLiteral("PDF")}};
    NoOpener opener;
    auto frame = std::make_unique<TMainForm>(*dm, printers, opener);
    // The names commands are registered before the first runCommand.
    RegisterNamesWindows(*frame);
    frame->resize(1000, 700);
    frame->show();

    frame->runCommand("lists.names");
    // A second lists.names must bring back the open list rather than add a second child.
    frame->runCommand("lists.names");
    ASSERT_EQ(frame->childWindows().size(), 1);
    QMdiSubWindow* w = frame->findChildWindow(TMainForm::kNamesListForm);
    ASSERT_NE(w, nullptr);
    auto* list = qobject_cast<TNamesListForm*>(w->widget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(shownNames(*list), QStringList{"ADAMS"});

    // processEvents lets the sub-window finish closing before the child count is checked.
    w->setGeometry(20, 30, 400, 300);
    list->btnClose()->click();
    QApplication::processEvents();
    EXPECT_TRUE(frame->childWindows().isEmpty());
    // The settings file is read afresh, so the placement must have been written to disk under
    // Window_TNamesListForm, even with RestoreWindows at 0.
    const IniFile saved(dm->settingsFilePath());
    EXPECT_EQ(saved.readInteger("Window_TNamesListForm", "Left", -1), 20);
    EXPECT_EQ(saved.readInteger("Window_TNamesListForm", "Width", -1), 400);

    // Reopening applies the saved geometry.
    frame->runCommand("lists.names");
    ASSERT_EQ(frame->childWindows().size(), 1);
    EXPECT_EQ(frame->childWindows()[0]->geometry(), QRect(20, 30, 400, 300));
}

TEST_F(NamesTest, ListThatCannotBeReadIsNotOpened) {
    IniFile& ini = dm->settings();
    ini.writeString("General", "ShowSplash", "0");
    ini.writeString("General", "RestoreWindows", "0");
    ini.writeString("General", "LastOrg", kFiler);
    FixedPrinterList printers;
    NoOpener opener;
    TMainForm frame(*dm, printers, opener);
    // With the database closed, reading the list must fail.
    dm->db().close();
    // open returns null, exactly one engine error is recorded, the frame is asked to end, and no
    // child window is left.
    EXPECT_EQ(TNamesListForm::open(frame, *book), nullptr);
    const QStringList failures = env.prompter().engineErrors();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_FALSE(failures.first().isEmpty());
    EXPECT_TRUE(frame.endRequested());
    EXPECT_TRUE(frame.childWindows().isEmpty());
}
