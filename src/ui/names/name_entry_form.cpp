/*
 * Builds the name entry window for one NameRecord and moves values between its fields and the
 * record through a FieldBinder whose getter and setter read and write record_. The constructor
 * loads or creates the record and reads the state, office and cycle lists. It then builds the
 * groups of fields for the record's type, loads the fields from the record, stores them straight
 * back and marks the record unchanged. OK stores all fields and hands the record to SaveName.
 * Cancel, Escape and the close button also store all fields, and they ask before throwing away a
 * modified record.
 */
#include "ui/names/name_entry_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/committee/committee_record.h"
#include "platform/prompter.h"
#include "platform/sounds.h"
#include "ui/base/entry_fields_ui.h"
#include "store/opt_data.h"
#include "store/db_error.h"
#include "store/entry_rules.h"
#include "store/helpers.h"
#include "store/tdm.h"

namespace {

// The characters of a masked field between two positions, with the unfilled places as blanks.
QString maskPart(const QLineEdit* e, int from, int length) {
    // displayText shows the mask's blank character '_' in unfilled places. These become spaces so
    // the caller can trim them; for example, "85004-____" read from position 6 for 4 characters
    // gives four spaces.
    QString part = e->displayText().mid(from, length);
    part.replace(QLatin1Char('_'), QLatin1Char(' '));
    return part;
}

// A group's rows: a label in the first column and its field (or a line of fields) beside it.
class Rows {
public:
    // Column 1, which holds the fields, takes all the spare width.
    explicit Rows(QGroupBox* box) : layout_(new QGridLayout(box)) {
        layout_->setColumnStretch(1, 1);
        // The same label column in every group, so that the fields line up.
        layout_->setColumnMinimumWidth(
            0, box->fontMetrics().horizontalAdvance(QStringLiteral("Committee ID")) + 8);
    }

    Rows& row(const QString& label, QWidget* field) { return line({{label, field}}); }
    // Several labelled fields side by side; fields of a fixed width keep it.
    Rows& line(const QList<std::pair<QString, QWidget*>>& items, QWidget* after = nullptr) {
        // Each call to row, line or note takes the next grid row, in the order of the calls.
        AddFieldLine(layout_, row_++, items, after, 10);
        return *this;
    }
    // A widget under the fields, in the field column.
    Rows& note(QWidget* w) {
        // The widget goes in column 1 only, with no label, under the field of the previous row.
        layout_->addWidget(w, row_++, 1);
        return *this;
    }

private:
    QGridLayout* layout_;
    int row_ = 0;
};

}  // namespace

// The binder's lambdas capture this and use record_. They are first called by fields_.load(),
// after the body below has assigned record_.
TNameEntryForm::TNameEntryForm(const Book& book, int nameType, int nameId, const QString& initialName,
                               QWidget* parent)
    : QDialog(parent),
      book_(book),
      dm_(book.dm()),
      fields_([this](const QString& column) { return record_.value(column); },
              [this](const QString& column, const QVariant& value) { record_.setValue(column, value); }) {
    Tdm& dm = book.dm();
    setObjectName(QStringLiteral("NameEntryForm"));
    try {
        // -1 creates a new record of nameType. Any other NAMEID loads the stored name, whose own
        // type then decides the title and groups in place of nameType.
        record_ = nameId < 0 ? NameRecord::create(nameType) : NameRecord::load(book, nameId);
        states_ = CommitteeLists::states(dm);
        for (const CommitteeLists::Item& i : CommitteeLists::offices(dm))
            offices_.append({i.id, i.text});
        latestCycle_ = CommitteeLists::latestCycle(dm);
    } catch (const DbError& e) {
        dm.prompter().error(QStringLiteral("Exception opening names table in name entry: ") +
                            e.message());
        // The error is rethrown after the message, so no half-built window is shown and edit is
        // left through the exception as well.
        throw;
    }
    setWindowTitle(NameTypeName(record_.nameTypeId()));
    build();
    fields_.load();
    // What the fields show is the starting point: a stored zip or phone number in another
    // spelling does not count as a change until someone edits it.
    fields_.storeAll();
    record_.markUnchanged();
    // Only a new record takes the typed name. It is trimmed, upper-cased and cut to the field's
    // maximum length, so " smith co" becomes "SMITH CO", and it is stored into the record at once.
    if (record_.isNew() && !initialName.trimmed().isEmpty()) {
        auto* field = static_cast<QLineEdit*>(editor(QStringLiteral("NAME")));
        field->setText(initialName.trimmed().toUpper().left(field->maxLength()));
        fields_.storeAll();
    }
    focusFirstEmptyField(!initialName.trimmed().isEmpty());
}

void TNameEntryForm::focusFirstEmptyField(bool nameGiven) {
    QWidget* target = editor(QStringLiteral("NAME"));
    // A name typed in an entry window is already here: the person goes on with what is missing.
    if (nameGiven && record_.isNew()) {
        // In the order Tab goes through the fields.
        for (QWidget* w = target->nextInFocusChain(); w && w != target; w = w->nextInFocusChain()) {
            // Only line edits of this window that are bound to a column count; combo boxes and
            // buttons are passed over.
            auto* e = qobject_cast<QLineEdit*>(w);
            if (!e || e->window() != this || !fields_.holds(e)) continue;
            QString typed = e->displayText();
            // For masked fields, the mask's punctuation and '_' blanks are removed before the
            // test, so an untouched phone field "(___)___-____" counts as empty.
            if (!e->inputMask().isEmpty()) typed.remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z]")));
            if (typed.trimmed().isEmpty()) {
                target = e;
                break;
            }
        }
    }
    // If no name was given, or the loop came back round without finding an empty field, the cursor
    // stays in the name.
    target->setFocus();
}

int TNameEntryForm::edit(const Book& book, int nameType, int nameId, const QString& initialName,
                         QWidget* parent) {
    TNameEntryForm form(book, nameType, nameId, initialName, parent);
    form.exec();
    // resultNameId_ stays -1 unless OK saved, so a cancelled window gives -1, and so does an
    // unchanged one.
    return form.resultNameId();
}

QGroupBox* TNameEntryForm::group(const QString& title) const {
    for (QGroupBox* g : groups_)
        if (g->title() == title) return g;
    return nullptr;
}

void TNameEntryForm::build() {
    const int type = record_.nameTypeId();
    auto* layout = new QVBoxLayout(this);
    // Every group is kept in groups_ in order, so group() can find it by title.
    auto addGroup = [&](const QString& title) {
        auto* g = new QGroupBox(title, this);
        groups_.append(g);
        layout->addWidget(g);
        return g;
    };

    // The required group is the same for every type. The other groups come from NameEntryGroups
    // for the type, and a title not matched below gets an empty group box.
    QGroupBox* required = addGroup(QStringLiteral("Reportable Information (Required)"));
    QLineEdit* name = textEdit(QStringLiteral("NAME"), true);
    // Wide enough for about 24 wide letters.
    name->setMinimumWidth(name->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 24);
    nameHint_ = new QLabel(NameEntryHint(type));
    nameHint_->setObjectName(QStringLiteral("lblNameHint"));
    QFont small = nameHint_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    nameHint_->setFont(small);
    nameHint_->setForegroundRole(QPalette::PlaceholderText);
    QLineEdit* city = textEdit(QStringLiteral("CITY"), true);
    auto* priv = new QLabel(QStringLiteral("(Private)"));
    Rows(required)
        .row(QStringLiteral("&Name"), name)
        .note(nameHint_)
        .row(QStringLiteral("Address &1"), textEdit(QStringLiteral("ADDRESS1"), true))
        .row(QStringLiteral("Address &2"), textEdit(QStringLiteral("ADDRESS2"), true))
        .line({{QStringLiteral("&City"), city},
               {QStringLiteral("&St"), stateCombo()},
               {QStringLiteral("&Zip"), zipEdit()}})
        .line({{QStringLiteral("&Phone"), phoneEdit(QStringLiteral("PHONE"))}}, priv);

    for (const QString& title : NameEntryGroups(type)) {
        QGroupBox* g = addGroup(title);
        if (title == QLatin1String("Individual Info")) {
            Rows(g)
                .row(QStringLiteral("&Employer"), textEdit(QStringLiteral("EMPLOYER"), true))
                .row(QStringLiteral("&Occupation"), textEdit(QStringLiteral("OCCUPATION"), true));
        } else if (title == QLatin1String("Extra Info")) {
            QLineEdit* fax = phoneEdit(QStringLiteral("FAXPHONE"));
            QList<std::pair<QString, QWidget*>> users;
            for (const QString& c :
                 {QStringLiteral("USER1"), QStringLiteral("USER2"), QStringLiteral("USER3")}) {
                QLineEdit* u = textEdit(c, false);
                FixWidthFor(u, QStringLiteral("MMMMMMMMM"));
                // Labelled "User 1" to "User 3" from the last character of the column name.
                users.append({QStringLiteral("User ") + c.right(1), u});
            }
            QLineEdit* affiliation = textEdit(QStringLiteral("AFFILIATION"), true);
            FixWidthFor(affiliation, QStringLiteral("MMMMMMMMMMMMMMM"));
            Rows(g)
                .line({{QStringLiteral("&Fax"), fax},
                       {QStringLiteral("Emai&l"), textEdit(QStringLiteral("EMAIL"), false)}})
                .line(users)
                .row(QStringLiteral("Affiliation"), affiliation);
        } else if (title == QLatin1String("PAC Info") ||
                   title == QLatin1String("Corporation Commission Info")) {
            // The PAC and commission groups share the PACID column, capped at 10 characters
            // instead of the column width; only their labels differ.
            QLineEdit* id = textEdit(QStringLiteral("PACID"), true, 10);
            FixWidthFor(id, QStringLiteral("MMMMMMMMMM"));
            Rows(g).row(title == QLatin1String("PAC Info") ? QStringLiteral("Committee ID")
                                                           : QStringLiteral("ID"),
                        id);
        } else if (title == QLatin1String("Candidate Info")) {
            Rows(g).line({{QStringLiteral("Office"), officeCombo()},
                          {QStringLiteral("Elec Year"), yearCombo()}});
        }
    }

    btnOk_ = new QPushButton(QStringLiteral("OK"), this);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnOk_->setDefault(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(btnOk_, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel_, QDialogButtonBox::RejectRole);
    connect(btnOk_, &QPushButton::clicked, this, &TNameEntryForm::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &TNameEntryForm::btnCancelClick);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // With a fixed size, the window takes the size its groups need and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QLineEdit* TNameEntryForm::textEdit(const QString& column, bool upperCase, int maxLength) {
    auto* e = new QLineEdit;
    // A positive maxLength wins; the default of 0 takes the column's width.
    e->setMaxLength(maxLength > 0 ? maxLength : NameRecord::columnWidth(column));
    if (upperCase) e->setValidator(new UpperCaseValidator(e));
    fields_.bindText(column, e);
    return e;
}

QLineEdit* TNameEntryForm::zipEdit() {
    auto* e = new QLineEdit;
    // Five digits, then four more if wanted; stored with the dash only when they are there.
    e->setInputMask(QStringLiteral("99999-0000;_"));
    FixWidthFor(e, QStringLiteral("00000-0000"));
    fields_.bind(
        QStringLiteral("ZIP"), e, [e](const QVariant& v) { e->setText(v.toString()); },
        [e] {
            const QString first = maskPart(e, 0, 5).trimmed();
            const QString extension = maskPart(e, 6, 4).trimmed();
            return QVariant(extension.isEmpty() ? first : first + QLatin1Char('-') + extension);
        });
    return e;
}

QLineEdit* TNameEntryForm::phoneEdit(const QString& column) {
    auto* e = new QLineEdit;
    // The area code may be left out; the number is stored with its punctuation.
    e->setInputMask(QStringLiteral("(000)999-9999;_"));
    FixWidthFor(e, QStringLiteral("(000)000-0000"));
    fields_.bind(
        column, e,
        [e](const QVariant& v) {
            // A number stored without its area code fills the places after the parentheses;
            // ten digits in any spelling ("602-555-1212" of an import) fill every place.
            const QString s = v.toString();
            const QString digits = DigitsOf(s);
            // Seven digits are preceded by three spaces for the empty area-code places. Any other
            // count of digits is set as stored and left to the mask.
            e->setText(digits.size() == 7 ? QStringLiteral("   ") + digits : digits.size() == 10 ? digits : s);
        },
        [e] {
            const QString area = maskPart(e, 1, 3);
            const QString exchange = maskPart(e, 5, 3);
            const QString line = maskPart(e, 9, 4);
            // A wholly blank number is stored as a null QVariant rather than "()-". A partly
            // filled one keeps its spaces, for example "(   )555-1212".
            if ((area + exchange + line).trimmed().isEmpty()) return QVariant();
            return QVariant(QLatin1Char('(') + area + QLatin1Char(')') + exchange + QLatin1Char('-') + line);
        });
    return e;
}

QComboBox* TNameEntryForm::stateCombo() {
    auto* c = new QComboBox;
    c->addItems(states_);
    // Fixed to the combo's size hint once the states are in it, so the width does not change with
    // the selection.
    c->setFixedWidth(c->sizeHint().width());
    fields_.bindCode(QStringLiteral("STATE"), c);
    return c;
}

QComboBox* TNameEntryForm::officeCombo() {
    auto* c = new QComboBox;
    // The first entry is empty with a null id, which lets the office be left unset.
    c->addItem(QString(), QVariant());
    for (const auto& [id, text] : offices_) c->addItem(text, id);
    c->setMinimumContentsLength(24);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fields_.bindLookup(QStringLiteral("OFFICEID"), c, true);
    return c;
}

QComboBox* TNameEntryForm::yearCombo() {
    auto* c = new QComboBox;
    c->setEditable(true);
    for (int year : CommitteeLists::electionYears(latestCycle_)) c->addItem(QString::number(year));
    // Typed years are limited to 1 through 9999. The list offers the years
    // CommitteeLists::electionYears gives for the latest cycle.
    c->lineEdit()->setValidator(new QIntValidator(1, 9999, c));
    // Room for four digits and the drop-down arrow.
    FixWidthFor(c, QStringLiteral("0000000"));
    fields_.bindYear(QStringLiteral("CANDYEAR"), c);
    return c;
}

void TNameEntryForm::btnOkClick() {
    // The fields are stored first, so SaveName checks what is on screen.
    fields_.storeAll();
    const NameSaveOutcome outcome = SaveName(book_, record_);
    switch (outcome.status) {
        // Unchanged closes without setting resultNameId_, so edit returns -1 for it.
        case NameSaveOutcome::Status::Unchanged:
            QDialog::accept();
            break;
        case NameSaveOutcome::Status::Refused:
            // Refused keeps the window open. When a field is bound to the column SaveName named,
            // the cursor goes there and a line edit's text is selected for retyping.
            if (QWidget* field = editor(outcome.focusColumn)) {
                field->setFocus();
                if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
            }
            break;
        case NameSaveOutcome::Status::Saved:
            resultNameId_ = outcome.nameId;
            QDialog::accept();
            Sounds::success(dm_.opt().Sounds);
            break;
    }
}

void TNameEntryForm::btnCancelClick() {
    // The fields are stored first, so edits not yet in the record count toward isModified.
    fields_.storeAll();
    if (record_.isModified() &&
        !dm_.prompter().confirmDefaultNo(
            QStringLiteral("Data has been modified.  Do you want to quit without saving?")))
        return;
    QDialog::reject();
}

void TNameEntryForm::reject() {
    // btnCancelClick ends with QDialog::reject rather than this override, so this call does not
    // recurse. The window closes only when nothing changed or the person agrees to quit.
    btnCancelClick();
}
