/*
 * Tests the transaction entry window by driving it with real key presses and clicks on a shown,
 * active window, then reading back what it stored and asked. Each form is built over the fixture's
 * book with a kind number, which chooses its captions, groups, name lists and accounts. Saved rows
 * are checked through rowCount and column. Questions and refusals are checked through
 * env.prompter(), whose answers must be queued before the action that asks. Modal windows that a
 * form opens are handled by a ModalDriver callback set up before the typing that opens them.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/ledger/entry_fixture.h"
#include "support/modal_windows.h"
#include "core/ledger/kinds.h"
#include "ui/ledger/mtype_transaction_form.h"
#include "ui/names/name_entry_form.h"
#include "ui/names/select_name_type_form.h"
#include "platform/document_opener.h"
#include "platform/printer_list.h"
#include "ui/shell/main_form.h"
#include "core/shell/menu_catalogue.h"
#include "store/ini_file.h"
#include "store/tdm.h"

namespace {

// The exact question asked when a changed window is closed. Tests compare prompter texts against
// it, so the wording, including the two spaces, must match the form's text character for
// character.
const QString kQuitQuestion = QStringLiteral("Data has been modified.  Do you want to quit without saving your changes?");

// Fixture that adds helpers for typing, tabbing and inspecting the form as a person would. The
// tests rely on the names it provides: SMITH, JOHN (id 1), ACME PRINTING (vendor), BUILDERS PAC
// and JONES FOR COUNCIL (id 4), four in all.
class EntryFormTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        // The base setup runs first, then the entry names are added; name counts and ids checked
        // below start from these four names.
        addEntryNames();
    }

    // Shown and active, so that the cursor moves between the fields as it does for a person.
    static void showActive(TMTypeTransactionForm& f) {
        f.show();
        f.activateWindow();
        // As a gtest assertion inside a void helper, a failure returns only from this helper.
        // Without an active window, key clicks and focus changes would not reach the fields as
        // they do for a person.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    }
    // Replaces a field's text by typing, so validators, input masks and completers react as they
    // do to a person. Focusing with TabFocusReason makes the form's focus-in and focus-out
    // handling run. Moving focus off a name field this way can itself start the name lookup.
    static void typeInto(QWidget* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        field->setFocus(Qt::TabFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(field)) {
            // Select-all plus Delete clears the line edit; setting the cursor to 0 makes typing
            // into a masked date start at the first slot, so "02142025" shows as "02/14/2025".
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Delete);
            e->setCursorPosition(0);
        } else if (auto* c = qobject_cast<QComboBox*>(field)) {
            // For an editable combo box only its inner line edit is cleared; other widgets just
            // get the keys appended.
            c->lineEdit()->selectAll();
            QTest::keyClick(c, Qt::Key_Delete);
        }
        // keyClicks sends one key event per character, so "250.5" arrives one key at a time and is
        // later shown as "250.00"-style text only after the form formats it.
        QTest::keyClicks(field, text);
    }
    // Leaves a field with the Tab key.
    static void tabOut(QWidget* field) { QTest::keyClick(field, Qt::Key_Tab); }

    // Fills the name entry window that AddNameFromList opens and stores the name.
    static bool storeNewName(QWidget* w, QString* title = nullptr, QString* shownName = nullptr) {
        auto* entry = qobject_cast<TNameEntryForm*>(w);
        if (!entry) return false;
        if (title) *title = entry->windowTitle();
        // This reads the name as the name entry window received it, for example "Quick Print"
        // arrives as QUICK PRINT.
        if (shownName) *shownName = qobject_cast<QLineEdit*>(entry->editor(QStringLiteral("NAME")))->text();
        for (const auto& [column, keys] : {std::pair{"ADDRESS1", "1 elm st"}, std::pair{"CITY", "tucson"},
                                           std::pair{"ZIP", "85701"}}) {
            auto* e = qobject_cast<QLineEdit*>(entry->editor(QString::fromLatin1(column)));
            // Typing starts at position 0 so the keys fill the field from its start.
            e->setCursorPosition(0);
            QTest::keyClicks(e, QString::fromLatin1(keys));
        }
        entry->btnOk()->click();
        return true;
    }

    // Finds the caption by searching the whole window for the QLabel whose buddy is this field.
    // The text keeps its & mnemonic marker, as in "&Amount". Returns an empty string when no label
    // names the field.
    QString labelOf(QWidget* field) {
        for (QLabel* l : field->window()->findChildren<QLabel*>())
            if (l->buddy() == field) return l->text();
        return {};
    }
    // Captions come back in findChildren order, so the expected lists below also pin the order in
    // which the form creates its groups.
    QStringList groupCaptions(TMTypeTransactionForm& f) {
        QStringList out;
        for (QGroupBox* g : f.findChildren<QGroupBox*>()) out << g->title();
        return out;
    }
};

}  // namespace

// Each row describes what one kind number should set up: title, captions, optional fields, groups,
// instruction and memo state.
TEST_F(EntryFormTest, TheWindowIsConfiguredFromTheKind) {
    struct Case {
        int kind;
        const char* nameCaption;  // null: no name field
        const char* dateCaption;
        bool checkNumber;
        QStringList groups;
        const char* instruction;  // null: none
        bool memoEnabled;
    };
    // Kinds 2, 19 and 48 have no name field, so the cursor starts in the date field. Kind 19 is
    // the only one listed with the memo disabled.
    const Case cases[] = {
        {0, "&From", "&Date of Contribution", true, {"Additional Info", "Event Info"}, nullptr, true},
        {2, nullptr, "&Date of Contribution", false, {}, "Enter the total of small contributions", true},
        {5, "&From", "&Date of Contribution", false, {"In-Kind Info"}, nullptr, true},
        {7, "Vendor", "&Date", false, {"Independent Expenditure Info", "Advertising Info"}, nullptr, true},
        {19, nullptr, "&Date", false, {}, nullptr, false},
        {25, "To", "&Date", false, {}, nullptr, true},
        {27, "Payee", "&Date of Expenditure", true, {}, "Enter expense", true},
        {36, "&From", "&Date of Contribution", true, {}, nullptr, true},
        {40, "Vendor", "&Date", false, {"Ballot Measure Info", "Advertising Info"}, nullptr, true},
        {48, nullptr, "&Date of Expenditure", true, {}, "Enter the total of small expenses", true},
    };
    // A new form is built for each case, so nothing carries over from one kind to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TMTypeTransactionForm f(*book, c.kind);
        EXPECT_EQ(f.windowTitle(), KindByNumber(c.kind).title);
        // The name field exists exactly when the case gives it a caption.
        EXPECT_EQ(f.cbxName() != nullptr, c.nameCaption != nullptr);
        if (c.nameCaption) {
            EXPECT_EQ(labelOf(f.cbxName()), QString::fromLatin1(c.nameCaption));
        }
        EXPECT_EQ(labelOf(f.edtDate()), QString::fromLatin1(c.dateCaption));
        EXPECT_EQ(labelOf(f.edtAmount()), QStringLiteral("&Amount"));
        EXPECT_EQ(labelOf(f.edtMemo()), QStringLiteral("&Memo"));
        EXPECT_EQ(f.edtMemo()->maxLength(), 70);
        EXPECT_EQ(f.edtMemo()->isEnabled(), c.memoEnabled);
        EXPECT_EQ(f.edtCheckNo() != nullptr, c.checkNumber);
        if (f.edtCheckNo()) {
            EXPECT_EQ(labelOf(f.edtCheckNo()), QStringLiteral("Check #"));
            EXPECT_EQ(f.edtCheckNo()->maxLength(), 10);
        }
        EXPECT_EQ(groupCaptions(f), c.groups);
        // A null instruction becomes an empty string, which matches a form that has no instruction
        // label at all.
        EXPECT_EQ(f.lblInstruction() ? f.lblInstruction()->text() : QString(), QString::fromLatin1(c.instruction));
        // The cursor starts in the name field, or in the date field without one.
        EXPECT_EQ(f.focusWidget(), c.nameCaption ? static_cast<QWidget*>(f.cbxName()) : f.edtDate());
    }

    // The fields of the groups.
    TMTypeTransactionForm contribution(*book, 0);
    EXPECT_EQ(labelOf(contribution.edtReceiptNo()), QStringLiteral("Receipt #"));
    EXPECT_EQ(contribution.edtReceiptNo()->maxLength(), 10);
    EXPECT_EQ(labelOf(contribution.edtBatchNo()), QStringLiteral("Deposit"));
    EXPECT_EQ(contribution.edtBatchNo()->maxLength(), 10);
    EXPECT_EQ(labelOf(contribution.edtEvent()), QStringLiteral("&Event"));
    EXPECT_EQ(contribution.edtEvent()->maxLength(), 10);
    EXPECT_EQ(labelOf(contribution.edtEventDate()), QStringLiteral("Event Date"));
    TMTypeTransactionForm inKind(*book, 5);
    EXPECT_EQ(inKind.chkExpendImmediately()->text(), QStringLiteral("Expended Immediately"));
    // For in-kind contributions (kind 5) the expend-at-once box starts checked.
    EXPECT_TRUE(inKind.chkExpendImmediately()->isChecked());
    TMTypeTransactionForm independent(*book, 7);
    EXPECT_EQ(independent.rbBenefitted()->text(), QStringLiteral("&Benefitted"));
    EXPECT_EQ(independent.rbOpposed()->text(), QStringLiteral("&Opposed"));
    EXPECT_EQ(labelOf(independent.rbBenefitted()), QStringLiteral("&Advocacy"));
    EXPECT_TRUE(independent.rbBenefitted()->isChecked());  // new rows of the kind benefit
    EXPECT_EQ(labelOf(independent.cbxCandidate()), QStringLiteral("Candidate"));
    EXPECT_EQ(labelOf(independent.edtStartDate()), QStringLiteral("Start Date"));
    EXPECT_EQ(labelOf(independent.edtEndDate()), QStringLiteral("End Date"));
    EXPECT_EQ(labelOf(independent.edtMediaType()), QStringLiteral("Media Type"));
    EXPECT_EQ(independent.edtMediaType()->maxLength(), 30);
    // Unlike kind 7, where Benefitted starts checked, kind 40 leaves both advocacy buttons
    // unchecked.
    TMTypeTransactionForm ballot(*book, 40);
    EXPECT_EQ(labelOf(ballot.edtBallotMeasureId()), QStringLiteral("Ballot Measure ID"));
    EXPECT_EQ(ballot.edtBallotMeasureId()->maxLength(), 20);
    EXPECT_FALSE(ballot.rbBenefitted()->isChecked());
    EXPECT_FALSE(ballot.rbOpposed()->isChecked());
}

TEST_F(EntryFormTest, TheNameListsOfferTheKindsTypesWithTheirType) {
    // COUNTY PARTY gets id 5 and type 8, which later tests show under the Party title. OTHER,
    // PERSON belongs to another filer.
    addName(5, 8, QStringLiteral("COUNTY PARTY"));
    addName(6, 1, QStringLiteral("OTHER, PERSON"), QString(), kOtherFiler);
    // Lists each entry as its text plus the type name held in column 1 of the combo's model, for
    // example "SMITH, JOHN/Individual".
    auto listed = [](QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i) + QLatin1Char('/') + box->model()->index(i, 1).data().toString();
        return out;
    };
    // The transfer kind 24 offers only committee types, in name order; the individual name and the
    // other filer's name stay out.
    TMTypeTransactionForm transfer(*book, 24);
    EXPECT_EQ(listed(transfer.cbxName()),
              (QStringList{"BUILDERS PAC/PAC", "COUNTY PARTY/Party", "JONES FOR COUNCIL/Candidate Committee"}));
    TMTypeTransactionForm individual(*book, 0);
    EXPECT_EQ(listed(individual.cbxName()), QStringList{"SMITH, JOHN/Individual"});
    TMTypeTransactionForm other(*book, 26);
    // Kind 26 is checked only by the number of entries offered.
    EXPECT_EQ(other.cbxName()->count(), 5);
    TMTypeTransactionForm independent(*book, 7);
    EXPECT_EQ(listed(independent.cbxName()), QStringList{"ACME PRINTING/Vendor"});
    // The independent expenditure kind also fills the candidate list, offering only the candidate
    // committee.
    EXPECT_EQ(listed(independent.cbxCandidate()), QStringList{"JONES FOR COUNCIL/Candidate Committee"});
}

TEST_F(EntryFormTest, ButtonsAndTheirDefaultFollowTheMode) {
    TMTypeTransactionForm fresh(*book, 0);
    EXPECT_EQ(fresh.btnOk()->text(), QStringLiteral("OK"));
    EXPECT_EQ(fresh.btnNext()->text(), QStringLiteral("Next"));
    EXPECT_EQ(fresh.btnCancel()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(fresh.btnOk()->toolTip(), QStringLiteral("Add this transaction and close window"));
    EXPECT_EQ(fresh.btnNext()->toolTip(), QStringLiteral("Add this transaction and prepare to enter next one"));
    EXPECT_EQ(fresh.btnCancel()->toolTip(), QStringLiteral("Cancel transaction and close window"));
    // A new form makes Next the default, so Enter adds the row and stays open for the next one.
    EXPECT_TRUE(fresh.btnNext()->isDefault());
    EXPECT_FALSE(fresh.btnOk()->isDefault());
    EXPECT_FALSE(fresh.btnNext()->isHidden());

    // Stores a row with id 101 for name 1 that the edit form then loads.
    addRow(101, 1, 210, 100, "500");
    TMTypeTransactionForm edit(*book, 0);
    // startEdit loads the stored row and returns true when it succeeds. In edit mode Next is
    // hidden and OK becomes the default.
    ASSERT_TRUE(edit.startEdit(101));
    EXPECT_TRUE(edit.btnNext()->isHidden());
    EXPECT_TRUE(edit.btnOk()->isDefault());
    EXPECT_FALSE(edit.btnNext()->isDefault());
    // The stored row in the fields.
    EXPECT_EQ(edit.cbxName()->currentText(), QStringLiteral("SMITH, JOHN"));
    EXPECT_EQ(edit.edtDate()->text(), QStringLiteral("02/14/2025"));
    EXPECT_EQ(edit.edtAmount()->text(), QStringLiteral("500.00"));
    EXPECT_EQ(edit.edtMemo()->text(), QStringLiteral("STORED"));
    // Filling the fields from the stored row does not count as a change.
    EXPECT_FALSE(edit.entry().isModified());
}

// Next with nothing typed closes the window as Rejected, writes no row and asks nothing.
TEST_F(EntryFormTest, NextOnAnUntouchedWindowClosesSilently) {
    TMTypeTransactionForm f(*book, 0);
    showActive(f);
    f.btnNext()->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_TRUE(env.prompter().messages().isEmpty());
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(EntryFormTest, ATypedContributionIsStoredWithItsStampsAndNextPreparesTheFollowingOne) {
    TMTypeTransactionForm f(*book, 0);
    showActive(f);
    // The name is typed in lower case. Leaving the field matches it to SMITH, JOHN, and the cursor
    // moves on to the date.
    typeInto(f.cbxName(), QStringLiteral("smith, john"));
    tabOut(f.cbxName());
    EXPECT_EQ(f.focusWidget(), f.edtDate());
    typeInto(f.edtDate(), QStringLiteral("02142025"));
    typeInto(f.edtAmount(), QStringLiteral("250.5"));
    typeInto(f.edtCheckNo(), QStringLiteral("1001"));
    typeInto(f.edtMemo(), QStringLiteral("Dinner"));
    typeInto(f.edtReceiptNo(), QStringLiteral("R-7"));
    typeInto(f.edtBatchNo(), QStringLiteral("B-2"));
    typeInto(f.edtEvent(), QStringLiteral("GALA"));
    typeInto(f.edtEventDate(), QStringLiteral("02012025"));
    // No typing step so far may cause a message; any that did are printed on failure.
    EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join('|').toStdString();

    // The saved-row label is empty until the first save.
    EXPECT_EQ(f.lblSaved()->text(), QString());
    f.btnNext()->click();
    // Next keeps the window open after a good save; if it closed, the prompter's texts show why.
    ASSERT_TRUE(f.isVisible()) << env.prompter().texts().join('|').toStdString();
    EXPECT_EQ(rowCount(), 1);
    // The row saved stays in sight until the next save.
    EXPECT_EQ(f.lblSaved()->text(), QStringLiteral("Saved: SMITH, JOHN $250.50 on 02/14/2025"));
    EXPECT_TRUE(f.lblSaved()->isVisible());
    // Expected columns of the first row: master id 1 for the first save, name 1, accounts 210 and
    // 100 for kind 0. Both stamps equal the fixture's fixed clock value kNow.
    const std::pair<const char*, QVariant> expected[] = {
        {"MASTERTRANSID", 1},
        {"NAMEID", 1},
        {"DEBITACCOUNTID", 210},
        {"CREDITACCOUNTID", 100},
        {"AMOUNT", 250.5},
        {"TRANSDATE", QDateTime(QDate(2025, 2, 14), QTime(0, 0))},
        {"REFNO", "1001"},
        {"TRANSMEMO", "Dinner"},
        {"RECEIPTNO", "R-7"},
        {"DEPOSITBATCH", "B-2"},
        {"EVENTCODE", "GALA"},
        {"EVENTDATE", QDateTime(QDate(2025, 2, 1), QTime(0, 0))},
        {"TRANSTS", kNow},
        {"MODIFIED_DATE", kNow},
        {"MODIFIED_USER", "USER"},
        {"DELETED", "F"},
    };
    // String columns are trimmed before comparing, since stored text can carry padding. Values are
    // compared as strings, so dates and numbers need matching string forms.
    for (const auto& [name, value] : expected) {
        QVariant stored = column(1, QString::fromLatin1(name));
        if (stored.typeId() == QMetaType::QString) stored = stored.toString().trimmed();
        EXPECT_EQ(stored.toString(), value.toString()) << name;
    }
    // The one save sounds exactly one tone.
    EXPECT_EQ(sounds.tones, 1);

    // The next row: the same date and deposit, an amount of 0, nothing else; the cursor in the
    // name field.
    EXPECT_EQ(f.cbxName()->currentText(), QString());
    EXPECT_EQ(f.edtBatchNo()->text(), QStringLiteral("B-2"));
    EXPECT_EQ(f.edtReceiptNo()->text(), QString());
    EXPECT_EQ(f.edtDate()->text(), QStringLiteral("02/14/2025"));
    EXPECT_EQ(f.edtAmount()->text(), QStringLiteral("0.00"));
    EXPECT_EQ(f.edtMemo()->text(), QString());
    EXPECT_EQ(f.edtCheckNo()->text(), QString());
    EXPECT_EQ(f.edtEventDate()->displayText(), QStringLiteral("__/__/____"));
    EXPECT_EQ(f.focusWidget(), f.cbxName());
    // The prepared row counts as unchanged, so closing now would ask nothing.
    EXPECT_FALSE(f.entry().isModified());

    // A second one with "OK", then the window closes.
    typeInto(f.cbxName(), QStringLiteral("SMITH, JOHN"));
    tabOut(f.cbxName());
    typeInto(f.edtAmount(), QStringLiteral("20"));
    f.btnOk()->click();
    EXPECT_FALSE(f.isVisible());
    // OK saves and closes the window as Accepted.
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(column(2, "TRANSDATE").toDate(), QDate(2025, 2, 14));
    EXPECT_EQ(column(2, "AMOUNT").toDouble(), 20.0);
    // Each save takes the next master id, so the second row gets 2.
    EXPECT_EQ(column(2, "MASTERTRANSID").toInt(), 2);
    EXPECT_EQ(column(2, "DEPOSITBATCH").toString(), QStringLiteral("B-2"));
    EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join('|').toStdString();
}

// Each refused save leaves the window open, shows one message and puts the cursor in the field at
// fault, keeping what was typed.
TEST_F(EntryFormTest, ARefusedSaveShowsWhyAndPutsTheCursorInTheField) {
    struct Case {
        const char* what;
        const char* name;
        const char* date;
        const char* amount;
        const char* message;
        // Pointer to the form's getter for the field that should receive the cursor.
        QLineEdit* (TMTypeTransactionForm::*field)() const;
    };
    // "02302025" is February 30, which has no date. "0214" leaves the year slots of the mask
    // empty. April 1 falls after the current period, January 1 to March 31, 2025.
    const Case cases[] = {
        {"no amount", "SMITH, JOHN", "02142025", "", "Amount must be entered and must be positive",
         &TMTypeTransactionForm::edtAmount},
        {"no date", "SMITH, JOHN", "", "5", "Date must be entered", &TMTypeTransactionForm::edtDate},
        {"not a date", "SMITH, JOHN", "02302025", "5", "'02/30/2025' is not a valid date",
         &TMTypeTransactionForm::edtDate},
        {"half a date", "SMITH, JOHN", "0214", "5", "'02/14/____' is not a valid date", &TMTypeTransactionForm::edtDate},
        {"outside the period", "SMITH, JOHN", "04012025", "5", "Date not in period\r\nThe current period is 01/01/2025 through 03/31/2025.\r\nFile > Set current period changes it.", &TMTypeTransactionForm::edtDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the prompter first means the texts hold only this case's message.
        env.prompter().clear();
        TMTypeTransactionForm f(*book, 0);
        showActive(f);
        // The name is typed without a Tab; focusing the next field in typeInto moves off it.
        typeInto(f.cbxName(), QString::fromLatin1(c.name));
        typeInto(f.edtDate(), QString::fromLatin1(c.date));
        typeInto(f.edtAmount(), QString::fromLatin1(c.amount));
        typeInto(f.edtMemo(), QStringLiteral("x"));
        f.btnOk()->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(env.prompter().texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(f.focusWidget(), (f.*c.field)());
        EXPECT_EQ(f.edtMemo()->text(), QStringLiteral("x"));
        // Hidden so the next case's window can become the active one.
        f.hide();
    }
    // Without a name: the name field.
    env.prompter().clear();
    TMTypeTransactionForm f(*book, 0);
    showActive(f);
    // Only the amount is typed, leaving both name and date empty. The name message alone is shown,
    // so the name is checked before the date.
    typeInto(f.edtAmount(), QStringLiteral("5"));
    f.btnOk()->click();
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Name must be specified")});
    EXPECT_EQ(f.focusWidget(), f.cbxName());
    EXPECT_EQ(rowCount(), 0);
}

// Kind 21 offers vendors only, so a new name takes the vendor type without asking for one.
TEST_F(EntryFormTest, ANewVendorIsAddedWithoutAskingForItsType) {
    TMTypeTransactionForm f(*book, 21);
    showActive(f);
    QString title;
    QString shownName;
    // The driver fills and stores the name entry window when it opens and records its title and
    // the name it shows.
    ModalDriver driver([&](QWidget* w) { return storeNewName(w, &title, &shownName); });
    typeInto(f.cbxName(), QStringLiteral("Quick Print"));
    tabOut(f.cbxName());

    // No answer is queued, yet the name entry window still opens, so the prompter's unqueued
    // answer lets the add go ahead.
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Quick Print not in Vendor list. Add to list?")});
    EXPECT_EQ(env.prompter().messages().value(0).buttons, Prompter::Buttons::OkCancel);
    EXPECT_EQ(driver.seen, QStringList{QStringLiteral("TNameEntryForm")});
    EXPECT_EQ(title, QStringLiteral("Vendor"));
    EXPECT_EQ(shownName, QStringLiteral("QUICK PRINT"));
    const int newId = env.value(QStringLiteral("SELECT NAMEID FROM NAMELIST WHERE NAME = 'QUICK PRINT'")).toInt();
    // The new id lies beyond the four fixture names.
    ASSERT_GT(newId, 4);
    EXPECT_EQ(env.value(QStringLiteral("SELECT NAMETYPEID FROM NAMELIST WHERE NAMEID = %1").arg(newId)).toInt(), 4);
    // The row takes the new name, the list shows it, and the cursor is back in the name field.
    EXPECT_EQ(f.entry().row().nameId, newId);
    EXPECT_EQ(f.cbxName()->currentText(), QStringLiteral("QUICK PRINT"));
    // The list now holds ACME PRINTING and the new vendor.
    EXPECT_EQ(f.cbxName()->count(), 2);
    EXPECT_EQ(f.focusWidget(), f.cbxName());

    // Leaving it again asks nothing more.
    tabOut(f.cbxName());
    EXPECT_EQ(env.prompter().messages().size(), 1);
}

// For the transfer kind a new name can be of several types, so the type window comes first and the
// name entry window follows.
TEST_F(EntryFormTest, ANewNameOfATransferAsksForItsTypeFirst) {
    TMTypeTransactionForm f(*book, 24);
    showActive(f);
    QString title;
    ModalDriver driver([&](QWidget* w) {
        if (auto* types = qobject_cast<TSelectNameTypeForm*>(w)) {
            // Type 8 is chosen; the name entry window then shows the Party title.
            types->setSelectedType(8);
            types->btnOk()->click();
            return true;
        }
        return storeNewName(w, &title);
    });
    typeInto(f.cbxName(), QStringLiteral("COUNTY PARTY"));
    tabOut(f.cbxName());

    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("COUNTY PARTY not in Name list. Add to list?")});
    EXPECT_EQ(driver.seen, (QStringList{QStringLiteral("TSelectNameTypeForm"), QStringLiteral("TNameEntryForm")}));
    EXPECT_EQ(title, QStringLiteral("Party"));
    const int newId = env.value(QStringLiteral("SELECT NAMEID FROM NAMELIST WHERE NAME = 'COUNTY PARTY'")).toInt();
    EXPECT_EQ(env.value(QStringLiteral("SELECT NAMETYPEID FROM NAMELIST WHERE NAMEID = %1").arg(newId)).toInt(), 8);
    EXPECT_EQ(f.entry().row().nameId, newId);
    EXPECT_EQ(f.cbxName()->currentText(), QStringLiteral("COUNTY PARTY"));
}

// The name is stored with the chosen type, but since kind 24 does not offer type 1, the row gets
// no name and the list keeps its two entries.
TEST_F(EntryFormTest, ANewNameOfATypeTheKindDoesNotOfferIsNotTaken) {
    TMTypeTransactionForm f(*book, 24);
    showActive(f);
    ModalDriver driver([&](QWidget* w) {
        if (auto* types = qobject_cast<TSelectNameTypeForm*>(w)) {
            types->setSelectedType(1);  // an individual: no committee to transfer from
            types->btnOk()->click();
            return true;
        }
        return storeNewName(w);
    });
    typeInto(f.cbxName(), QStringLiteral("DOE, JANE"));
    tabOut(f.cbxName());
    EXPECT_EQ(driver.seen, (QStringList{QStringLiteral("TSelectNameTypeForm"), QStringLiteral("TNameEntryForm")}));
    EXPECT_EQ(env.value(QStringLiteral("SELECT NAMETYPEID FROM NAMELIST WHERE NAME = 'DOE, JANE'")).toInt(), 1);
    EXPECT_FALSE(f.entry().row().nameId.has_value());
    EXPECT_EQ(f.cbxName()->currentText(), QStringLiteral("DOE, JANE"));
    EXPECT_EQ(f.cbxName()->count(), 2);  // BUILDERS PAC, JONES FOR COUNCIL
}

// Here the driver closes every name entry window without storing, so no name is ever added.
TEST_F(EntryFormTest, ANameNotAddedLeavesTheRowWithoutOne) {
    TMTypeTransactionForm f(*book, 0);
    showActive(f);
    ModalDriver driver([](QWidget* w) {
        auto* entry = qobject_cast<TNameEntryForm*>(w);
        if (entry) entry->done(QDialog::Rejected);
        return entry != nullptr;
    });

    // The amount makes the window changed, so Cancel will ask before closing.
    typeInto(f.edtAmount(), QStringLiteral("5"));
    // Towards "Cancel" nothing is asked.
    typeInto(f.cbxName(), QStringLiteral("NOBODY"));
    // Moving the cursor to Cancel skips the lookup, so nothing is asked.
    f.btnCancel()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(env.prompter().messages().isEmpty());
    EXPECT_TRUE(driver.seen.isEmpty());

    // Declined: no name entry window; the cursor goes back to the name.
    env.prompter().queueAnswer(Prompter::Answer::Cancel);
    f.cbxName()->setFocus(Qt::TabFocusReason);
    tabOut(f.cbxName());
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("NOBODY not in Individual list. Add to list?")});
    EXPECT_TRUE(driver.seen.isEmpty());
    EXPECT_FALSE(f.entry().row().nameId.has_value());
    EXPECT_EQ(f.focusWidget(), f.cbxName());

    // A name typed and confirmed with Enter is looked up before the save; the name entry window
    // closed without saving leaves no name.
    env.prompter().clear();
    typeInto(f.cbxName(), QStringLiteral("NOBODY ELSE"));
    // Enter on the name looks it up first. The add is allowed, but the name entry window is closed
    // without storing, so the save that follows is refused for lack of a name.
    QTest::keyClick(f.cbxName(), Qt::Key_Return);
    EXPECT_EQ(env.prompter().texts(), (QStringList{QStringLiteral("NOBODY ELSE not in Individual list. Add to list?"),
                                                   QStringLiteral("Name must be specified")}));
    EXPECT_EQ(driver.seen, QStringList{QStringLiteral("TNameEntryForm")});
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.focusWidget(), f.cbxName());
    EXPECT_EQ(rowCount(), 0);

    // Cancel closes after the question, without writing.
    env.prompter().clear();
    // Yes to the quit question closes the window without writing a row or a name; NAMELIST still
    // holds the fixture's four.
    env.prompter().queueAnswer(Prompter::Answer::Yes);
    f.btnCancel()->click();
    EXPECT_EQ(env.prompter().texts(), QStringList{kQuitQuestion});
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM NAMELIST")).toInt(), 4);
}

// Cancel on an untouched window closes it at once; after typing, it asks first.
TEST_F(EntryFormTest, ClosingAsksOnlyWhenSomethingChanged) {
    TMTypeTransactionForm untouched(*book, 0);
    showActive(untouched);
    untouched.btnCancel()->click();
    EXPECT_FALSE(untouched.isVisible());
    EXPECT_TRUE(env.prompter().messages().isEmpty());

    TMTypeTransactionForm f(*book, 0);
    showActive(f);
    typeInto(f.edtAmount(), QStringLiteral("12"));
    // No is queued before Escape, so the window stays open with the typing kept.
    env.prompter().queueAnswer(Prompter::Answer::No);
    QTest::keyClick(f.edtAmount(), Qt::Key_Escape);
    EXPECT_EQ(env.prompter().texts(), QStringList{kQuitQuestion});
    EXPECT_EQ(env.prompter().messages().value(0).buttons, Prompter::Buttons::YesNo);
    // Yes throws the typing away: a reflex Enter must not.
    EXPECT_EQ(env.prompter().messages().value(0).defaultButton, Prompter::DefaultButton::Negative);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.edtAmount()->text(), QStringLiteral("12"));

    // Yes closes it; that makes the second question overall.
    env.prompter().queueAnswer(Prompter::Answer::Yes);
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(env.prompter().messages().size(), 2);
    EXPECT_EQ(rowCount(), 0);

    // After a save the fresh row is no change either.
    env.prompter().clear();
    // Kind 2 has no name field, so a date and amount are enough to save.
    TMTypeTransactionForm next(*book, 2);
    showActive(next);
    typeInto(next.edtDate(), QStringLiteral("02142025"));
    typeInto(next.edtAmount(), QStringLiteral("40"));
    next.btnNext()->click();
    ASSERT_EQ(rowCount(), 1) << env.prompter().texts().join('|').toStdString();
    // After Next the prepared row is unchanged, so Cancel closes without asking.
    next.btnCancel()->click();
    EXPECT_FALSE(next.isVisible());
    EXPECT_TRUE(env.prompter().messages().isEmpty());
    // The row of a kind without a name field stores name id 0.
    EXPECT_EQ(column(1, "NAMEID").toInt(), 0);
}

// With the box checked, kind 5 writes two rows under one master id: the contribution (500 to 100)
// and the expense (100 to 510) for the same amount and memo.
TEST_F(EntryFormTest, AnInKindContributionExpendedAtOnceIsAPairAndEditingItWritesOnlyTheChange) {
    TMTypeTransactionForm f(*book, 5);
    showActive(f);
    typeInto(f.cbxName(), QStringLiteral("ACME PRINTING"));
    tabOut(f.cbxName());
    typeInto(f.edtDate(), QStringLiteral("02142025"));
    typeInto(f.edtAmount(), QStringLiteral("300"));
    typeInto(f.edtMemo(), QStringLiteral("Printing"));
    ASSERT_TRUE(f.chkExpendImmediately()->isChecked());
    f.btnOk()->click();
    ASSERT_FALSE(f.isVisible()) << env.prompter().texts().join('|').toStdString();
    ASSERT_EQ(rowCount(), 2);
    EXPECT_EQ(column(1, "DEBITACCOUNTID").toInt(), 500);
    EXPECT_EQ(column(1, "CREDITACCOUNTID").toInt(), 100);
    EXPECT_EQ(column(1, "MASTERTRANSID").toInt(), 1);
    EXPECT_EQ(column(2, "DEBITACCOUNTID").toInt(), 100);
    EXPECT_EQ(column(2, "CREDITACCOUNTID").toInt(), 510);
    EXPECT_EQ(column(2, "MASTERTRANSID").toInt(), 1);
    EXPECT_EQ(column(2, "AMOUNT").toDouble(), 300.0);
    EXPECT_EQ(column(2, "TRANSMEMO").toString(), QStringLiteral("Printing"));

    // Later, edited with the box still checked: only the contribution changes.
    Clock::setFixed(kNow.addDays(1));
    TMTypeTransactionForm edit(*book, 5);
    // Row 1 is the contribution, so editing it loads kind 5's fields.
    ASSERT_TRUE(edit.startEdit(1));
    showActive(edit);
    EXPECT_TRUE(edit.chkExpendImmediately()->isChecked());
    typeInto(edit.edtAmount(), QStringLiteral("350"));
    edit.btnOk()->click();
    EXPECT_FALSE(edit.isVisible());
    EXPECT_EQ(rowCount(), 2);
    // Only the contribution was rewritten: 350 with the new stamp, while the expense keeps 300 and
    // kNow.
    EXPECT_EQ(column(1, "AMOUNT").toDouble(), 350.0);
    EXPECT_EQ(column(1, "MODIFIED_DATE").toDateTime(), kNow.addDays(1));
    EXPECT_EQ(column(2, "AMOUNT").toDouble(), 300.0);
    EXPECT_EQ(column(2, "MODIFIED_DATE").toDateTime(), kNow);

    // Not expended: the contribution alone.
    TMTypeTransactionForm single(*book, 5);
    showActive(single);
    typeInto(single.cbxName(), QStringLiteral("ACME PRINTING"));
    tabOut(single.cbxName());
    typeInto(single.edtDate(), QStringLiteral("02152025"));
    typeInto(single.edtAmount(), QStringLiteral("10"));
    // Clicking clears the box, so only one row is added, making three.
    single.chkExpendImmediately()->click();
    single.btnOk()->click();
    EXPECT_EQ(rowCount(), 3);
    EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join('|').toStdString();
}

TEST_F(EntryFormTest, AnIndependentExpenditureNeedsItsCandidateAndStoresTheAdvocacy) {
    TMTypeTransactionForm f(*book, 7);
    showActive(f);
    typeInto(f.cbxName(), QStringLiteral("ACME PRINTING"));
    // The name is left by focusing the date, without a Tab.
    typeInto(f.edtDate(), QStringLiteral("02142025"));
    typeInto(f.edtAmount(), QStringLiteral("80"));
    f.btnOk()->click();
    // The candidate is required for kind 7; the refusal puts the cursor in its field.
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Candidate must be specified")});
    EXPECT_EQ(f.focusWidget(), f.cbxCandidate());

    env.prompter().clear();
    // The candidate is matched without regard to case, to JONES FOR COUNCIL, id 4.
    typeInto(f.cbxCandidate(), QStringLiteral("jones for council"));
    f.rbOpposed()->click();
    typeInto(f.edtStartDate(), QStringLiteral("02012025"));
    typeInto(f.edtMediaType(), QStringLiteral("RADIO"));
    f.btnOk()->click();
    ASSERT_FALSE(f.isVisible()) << env.prompter().texts().join('|').toStdString();
    EXPECT_EQ(column(1, "CANDIDATEID").toInt(), 4);
    // Opposed is stored as "O". The end date, left empty, is stored as null.
    EXPECT_EQ(column(1, "BENEFIT").toString(), QStringLiteral("O"));
    EXPECT_EQ(column(1, "STARTDATE").toDate(), QDate(2025, 2, 1));
    EXPECT_TRUE(column(1, "ENDDATE").isNull());
    EXPECT_EQ(column(1, "MEDIATYPE").toString(), QStringLiteral("RADIO"));
}

namespace {

// A document opener that reports kOpened for any path and opens nothing, so the main window can be
// built in a test.
class NoOpener : public DocumentOpener {
public:
    int open(const QString&) override { return kOpened; }
};

}  // namespace

TEST_F(EntryFormTest, EveryMenuEntryOfAKindOpensTheEntryWindowForIt) {
    // Written before the main window is built, so its settings are in place when construction
    // reads them.
    dm->settings().writeString(QStringLiteral("General"), QStringLiteral("ShowSplash"), QStringLiteral("0"));
    FixedPrinterList printers{{QStringLiteral("PDF")}};
    NoOpener opener;
    TMainForm frame(*dm, printers, opener);
    // Cycle and period are set before the committee is opened.
    dm->opt().CurrentCycle = 2026;
    dm->opt().CurrentPeriod = 1;
    ASSERT_TRUE(frame.openCommitteeByFilerId(kFiler));
    // Registers the entry command with the main window, so menu actions can open the entry form.
    RegisterTransactionEntry(frame);

    QStringList titles;
    // Records each window that opens as "title|kind", or "?" for any other window.
    ModalDriver driver([&](QWidget* w) {
        auto* entry = qobject_cast<TMTypeTransactionForm*>(w);
        titles << (entry ? entry->windowTitle() + QLatin1Char('|') +
                               QString::number(entry->entry().kind().number)
                         : QStringLiteral("?"));
        return false;
    });
    QStringList expected;
    int entries = 0;
    for (const MenuEntry& e : MenuCatalogue::entries()) {
        // Entries with a negative kind open no transaction window and are skipped.
        if (e.kind < 0) continue;
        ++entries;
        QAction* action = frame.menuAction(e.id);
        ASSERT_NE(action, nullptr) << e.id.toStdString();
        // A hidden entry has no visible menu item and is run by its id; a visible one must be
        // enabled and is triggered like a click.
        if (e.hidden) {
            frame.runCommand(e.id);
        } else {
            ASSERT_TRUE(action->isEnabled()) << e.id.toStdString();
            action->trigger();
        }
        // Expected entries are added in menu order, so the windows must open in that same order.
        expected << KindByNumber(e.kind).title + QLatin1Char('|') + QString::number(e.kind);
    }
    EXPECT_GE(entries, 20);
    EXPECT_EQ(titles, expected);
    EXPECT_TRUE(titles.contains(QStringLiteral("Receive Individual/Personal/Family Contribution|0")));
}

// Leaving a partly typed name takes the one name that holds the text, wherever in the name it
// occurs and in any case. With two candidates it leaves the choice to the person, and with none it
// offers to add the text.
TEST_F(EntryFormTest, TabOnAPartlyTypedNameTakesTheNameItCanOnlyMean) {
    addName(5, 1, QStringLiteral("JOHNSON, ROBERT A"));
    addName(6, 1, QStringLiteral("PEREZ, MARIA"));
    struct Case {
        const char* typed;
        int nameId;         // the row's name afterwards; 0: none
        bool asked;         // whether adding the text was offered
        bool cursorStays;   // the cursor stays in the name field
    };
    const Case cases[] = {
        {"robert", 5, false, false},       // one suggestion
        {"smith, john", 1, false, false},  // exactly a name
        {"Perez", 6, false, false},
        {"john", 0, false, true},          // two names hold it: the person picks
        {"zed", 0, true, true},            // nothing matches: offered, declined
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        env.prompter().clear();
        TMTypeTransactionForm f(*book, 0);
        showActive(f);
        // Only the case that asks gets a queued Cancel, which declines the add.
        if (c.asked) env.prompter().queueAnswer(Prompter::Answer::Cancel);
        typeInto(f.cbxName(), QString::fromLatin1(c.typed));
        tabOut(f.cbxName());
        // Lets any queued event handling finish before checking the result.
        QApplication::processEvents();
        EXPECT_EQ(f.entry().row().nameId.value_or(0), c.nameId);
        if (c.asked) {
            ASSERT_EQ(env.prompter().messages().size(), 1);
            const auto& question = env.prompter().messages().constFirst();
            EXPECT_EQ(question.text, QString::fromLatin1(c.typed) + QStringLiteral(" not in Individual list. Add to list?"));
            EXPECT_EQ(question.buttons, Prompter::Buttons::OkCancel);
            // No name of the list is close to it: Enter goes on to add it.
            EXPECT_EQ(question.defaultButton, Prompter::DefaultButton::Affirmative);
        } else {
            EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join('|').toStdString();
        }
        EXPECT_EQ(f.focusWidget() == f.cbxName(), c.cursorStays);
        if (c.nameId) {
            const QString stored =
                env.value(QStringLiteral("SELECT NAME FROM NAMELIST WHERE NAMEID = %1").arg(c.nameId)).toString();
            // The field shows the stored name, trimmed of its padding.
            EXPECT_EQ(f.cbxName()->currentText(), stored.trimmed());
        }
    }
    // Six names: the four fixture names and the two added here; declining "zed" added nothing.
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM NAMELIST")).toInt(), 6);
}

// Tab takes the suggestion highlighted in the completer's popup, without asking.
TEST_F(EntryFormTest, TabTakesTheHighlightedSuggestion) {
    addName(5, 1, QStringLiteral("JOHNSON, ROBERT A"));
    TMTypeTransactionForm f(*book, 0);
    showActive(f);
    typeInto(f.cbxName(), QStringLiteral("john"));
    QCompleter* completer = f.cbxName()->completer();
    ASSERT_NE(completer, nullptr);
    QAbstractItemView* popup = completer->popup();
    ASSERT_TRUE(popup->isVisible());
    // Both names hold "john"; the second suggestion is highlighted with the arrow keys.
    ASSERT_EQ(popup->model()->rowCount(), 2);
    // Which name ends up highlighted after two Down presses depends on where the popup starts, so
    // the expected id is worked out from the highlighted text.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    const QString highlighted = popup->currentIndex().data().toString();
    ASSERT_FALSE(highlighted.isEmpty());
    QTest::keyClick(popup, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join('|').toStdString();
    // SMITH, JOHN is id 1 and JOHNSON, ROBERT A is id 5.
    const int expected = highlighted == QLatin1String("SMITH, JOHN") ? 1 : 5;
    EXPECT_EQ(f.entry().row().nameId.value_or(0), expected);
    EXPECT_EQ(f.cbxName()->currentText(), highlighted);
    EXPECT_FALSE(popup->isVisible());
}
