/*
 * Builds the six-page "Committee Properties" wizard over a committee record that the caller has
 * already put into insert or edit state. Each entry field is bound through `fields_`: the binder
 * reads from `orgs_.value` and writes through `write()`. Every change therefore reaches the record
 * at once, and a change of committee type shows or hides the Candidate page straight away. Prev
 * and Next step between visible tabs. Finish checks the candidate year and office, then the filer
 * ID, the required fields and the ZIP codes, then posts the record. Cancel drops the record after
 * a confirmation if it was modified.
 */
#include "ui/committee/committee_info_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/committee/committee_record.h"
#include "platform/prompter.h"
#include "ui/base/entry_fields_ui.h"
#include "store/opt_data.h"
#include "store/db_error.h"
#include "store/entry_rules.h"
#include "store/tdm.h"

namespace {

// Shown after the name field on the Chairman, Treasurer, Candidate and Designee pages.
const QString kNameNote = QStringLiteral("(Last, First MI)");

// The default for `successSound_`; a plain function so that `setSuccessSound` can replace it with
// any callable.
void playSystemBeep() { QApplication::beep(); }

// Fills a page: a label in the first column, its field beside it; further pairs of a row follow
// the first field in the same line.
class Grid {
public:
    // The layout belongs to the page. Column 1 stretches, so the fields take the spare width and
    // the captions in column 0 stay narrow.
    explicit Grid(QWidget* page) : layout_(new QGridLayout(page)) { layout_->setColumnStretch(1, 1); }
    explicit Grid(QGroupBox* box) : layout_(new QGridLayout(box)) { layout_->setColumnStretch(1, 1); }

    // One field (and a note after it) on a row of its own.
    Grid& row(const QString& label, QWidget* field, QWidget* after = nullptr) {
        // `markRequiredFields` finds captions through `QLabel::buddy()`, so the caption made here
        // has to carry its field as buddy for bold marking to reach it.
        if (!after) {
            layout_->addWidget(BuddyLabel(label, field), row_, 0);
            layout_->addWidget(field, row_++, 1);
            return *this;
        }
        // A trailing note goes through `pairs`, so it sits after the field on the same line
        // instead of on a row of its own.
        return pairs({{label, field}}, after);
    }
    // Several pairs side by side; fields of a fixed width keep it, the others share the rest.
    Grid& pairs(const QList<std::pair<QString, QWidget*>>& items, QWidget* after = nullptr) {
        // Uses exactly one grid row, however many pairs the line holds.
        AddFieldLine(layout_, row_++, items, after, 8);
        return *this;
    }
    Grid& widget(QWidget* w) {
        // Spans both columns, for group boxes and check boxes that have no caption of their own.
        layout_->addWidget(w, row_++, 0, 1, 2);
        return *this;
    }
    // A stretching row below the last used one pushes the content to the top of the page; call it
    // after the last row.
    void stretch() { layout_->setRowStretch(row_, 1); }

private:
    QGridLayout* layout_;
    int row_ = 0;
};

// Turns the list items into (id, text) pairs; `lookupCombo` uses the text as the item's caption
// and the id as its data.
QList<std::pair<int, QString>> pairsOf(const QList<CommitteeLists::Item>& items) {
    QList<std::pair<int, QString>> out;
    for (const auto& i : items) out.append({i.id, i.text});
    return out;
}

}  // namespace

// The binder's reader and writer both capture `this`, so values flow only between the editors and
// `orgs_`, and every edit goes through `write()`.
TCommitteeInfoForm::TCommitteeInfoForm(Tdm& dm, CommitteeTable& orgs, QWidget* parent)
    : QDialog(parent),
      dm_(dm),
      orgs_(orgs),
      fields_([this](const QString& column) { return orgs_.value(column); },
              [this](const QString& column, const QVariant& value) { write(column, value); }),
      successSound_(playSystemBeep) {
    setObjectName(QStringLiteral("CommitteeInfoForm"));
    setWindowTitle(QStringLiteral("Committee Properties"));

    // The lists must be read before `buildPages`, because the state, lookup and year combos are
    // filled from them. A failing read throws out of the constructor.
    states_ = CommitteeLists::states(dm);
    offices_ = pairsOf(CommitteeLists::offices(dm));
    counties_ = pairsOf(CommitteeLists::counties(dm));
    types_ = pairsOf(CommitteeLists::committeeTypes(dm));
    latestCycle_ = CommitteeLists::latestCycle(dm);

    // Created before `buildPages`, which adds each page to it as a tab.
    pages_ = new QTabWidget(this);
    buildPages();
    // Runs after `buildPages`, since it searches the captions and editors built there.
    markRequiredFields();

    btnPrev_ = new QPushButton(QStringLiteral("&Prev"), this);
    btnNext_ = new QPushButton(QStringLiteral("&Next"), this);
    btnFinish_ = new QPushButton(QStringLiteral("&Finish"), this);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // With auto-default off, focusing a button does not make it the default. Next stays the
    // default, so Enter in any field moves to the next page.
    for (QPushButton* b : {btnPrev_, btnNext_, btnFinish_, btnCancel_}) b->setAutoDefault(false);
    btnNext_->setDefault(true);
    connect(btnPrev_, &QPushButton::clicked, this, &TCommitteeInfoForm::btnPrevClick);
    connect(btnNext_, &QPushButton::clicked, this, &TCommitteeInfoForm::btnNextClick);
    connect(btnFinish_, &QPushButton::clicked, this, &TCommitteeInfoForm::btnFinishClick);
    connect(btnCancel_, &QPushButton::clicked, this, &TCommitteeInfoForm::btnCancelClick);
    // Keeps Prev's enabled state right when the user clicks a tab directly instead of using the
    // buttons.
    connect(pages_, &QTabWidget::currentChanged, this, &TCommitteeInfoForm::updateButtons);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btnPrev_, btnNext_, btnFinish_, btnCancel_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);

    // Runs only after every field is bound, so every editor shows the record's current value.
    fields_.load();
    // Hides the Candidate tab unless the record is a candidate committee.
    showCandidatePageByType();
    pages_->setCurrentIndex(PageCommittee);
    updateButtons();

    QWidget* filerId = editor(QStringLiteral("FILERID"));
    // Only a new record lets the filer ID be typed; an existing committee's filer ID stays
    // read-only here.
    if (orgs_.state() == CommitteeTable::State::Insert) {
        filerId->setEnabled(true);
        filerId->setFocus();
    } else {
        // The filer ID has a command of its own for corrections.
        filerId->setEnabled(false);
        editor(QStringLiteral("ADDRESS1"))->setFocus();
    }
}

// The dialog lives on the stack. The result is true only on Accepted, which comes from
// `btnFinishClick` either after a successful post or after an edit that changed nothing.
bool TCommitteeInfoForm::execute(Tdm& dm, CommitteeTable& orgs, QWidget* parent) {
    TCommitteeInfoForm form(dm, orgs, parent);
    return form.exec() == QDialog::Accepted;
}

// Tabs must be added in the order of `Page` (Committee, Continued, Chairman, Treasurer, Candidate,
// Designee), because navigation and `setTabVisible(PageCandidate)` address them by these indices.
void TCommitteeInfoForm::buildPages() {
    // Committee
    {
        auto* page = new QWidget;
        Grid g(page);
        auto* filerId = filerIdEdit(QStringLiteral("FILERID"));
        filerId->setToolTip(QStringLiteral("FilerID - include any dashes"));
        filerId->setStatusTip(filerId->toolTip());
        // No empty entry, so a committee always has some type chosen.
        auto* type = lookupCombo(QStringLiteral("COMMITTEETYPEID"), types_, false);
        type->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        g.pairs({{QStringLiteral("Filer ID #"), filerId}, {QStringLiteral("Type"), type}});
        g.row(QStringLiteral("&Name"), textEdit(QStringLiteral("NAME"), true));
        // Used twice: an empty prefix gives ADDRESS1, CITY and so on, while "MAIL" gives
        // MAILADDRESS1, MAILCITY and so on.
        auto addressBox = [this](const QString& title, const QString& prefix) {
            auto* box = new QGroupBox(title);
            Grid b(box);
            b.row(QStringLiteral("Address &1"), textEdit(prefix + QStringLiteral("ADDRESS1"), true));
            b.row(QStringLiteral("Address &2"), textEdit(prefix + QStringLiteral("ADDRESS2"), true));
            b.row(QStringLiteral("&City"), textEdit(prefix + QStringLiteral("CITY"), true));
            b.pairs({{QStringLiteral("&St"), stateCombo(prefix + QStringLiteral("STATE"))},
                     {QStringLiteral("&Zip"), zipEdit(prefix + QStringLiteral("ZIP"))}});
            return box;
        };
        auto* boxes = new QWidget;
        auto* h = new QHBoxLayout(boxes);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(addressBox(QStringLiteral("Physical Address"), QString()));
        h->addWidget(addressBox(QStringLiteral("Mailing Address"), QStringLiteral("MAIL")));
        g.widget(boxes);
        g.pairs({{QStringLiteral("&Phone"), phoneEdit(QStringLiteral("PHONE"))},
                 {QStringLiteral("Fa&x"), phoneEdit(QStringLiteral("FAXPHONE"))}});
        g.row(QStringLiteral("Email"), textEdit(QStringLiteral("EMAIL"), false));
        g.stretch();
        pages_->addTab(page, QStringLiteral("&Committee"));
    }
    // Continued
    {
        auto* page = new QWidget;
        Grid g(page);
        // Stores "Y" or "N"; the candidate's incumbent box below stores "T" or "F" instead.
        g.widget(checkBox(QStringLiteral("OUTOFSTATE"), QStringLiteral("Out of State Committee"), QStringLiteral("Y"),
                          QStringLiteral("N")));
        g.row(QStringLiteral("Sponsor"), textEdit(QStringLiteral("SPONSOR"), true));
        g.row(QStringLiteral("Address &1"), textEdit(QStringLiteral("SPONSORADDRESS1"), true));
        g.pairs({{QStringLiteral("&City"), textEdit(QStringLiteral("SPONSORCITY"), true)},
                 {QStringLiteral("&St"), stateCombo(QStringLiteral("SPONSORSTATE"))},
                 {QStringLiteral("&Zip"), zipEdit(QStringLiteral("SPONSORZIP"))}});
        g.row(QStringLiteral("Sponsor Relationship"), textEdit(QStringLiteral("SPONSORRELATIONSHIP"), true));
        g.row(QStringLiteral("Financial Institution 1"), textEdit(QStringLiteral("FINANCIALINSTITUTION1"), false));
        g.row(QStringLiteral("Financial Institution 2"), textEdit(QStringLiteral("FINANCIALINSTITUTION2"), false));
        g.row(QStringLiteral("Financial Institution 3"), textEdit(QStringLiteral("FINANCIALINSTITUTION3"), false));
        g.stretch();
        pages_->addTab(page, QStringLiteral("Continued"));
    }
    // Chairman and Treasurer
    for (const auto& [prefix, title] : {std::pair{QStringLiteral("CH"), QStringLiteral("Chairman")},
                                        std::pair{QStringLiteral("TR"), QStringLiteral("Treasurer")}}) {
        auto* page = new QWidget;
        Grid g(page);
        g.row(QStringLiteral("&Name"), textEdit(prefix + QStringLiteral("NAME"), true), new QLabel(kNameNote));
        g.row(QStringLiteral("Address &1"), textEdit(prefix + QStringLiteral("ADDRESS1"), true));
        g.row(QStringLiteral("Address &2"), textEdit(prefix + QStringLiteral("ADDRESS2"), true));
        g.pairs({{QStringLiteral("&City"), textEdit(prefix + QStringLiteral("CITY"), true)},
                 {QStringLiteral("&St"), stateCombo(prefix + QStringLiteral("STATE"))},
                 {QStringLiteral("&Zip"), zipEdit(prefix + QStringLiteral("ZIP"))}});
        g.pairs({{QStringLiteral("&Phone"), phoneEdit(prefix + QStringLiteral("PHONE"))},
                 {QStringLiteral("Fax"), phoneEdit(prefix + QStringLiteral("FAXPHONE"))}});
        g.row(QStringLiteral("&Occup"), textEdit(prefix + QStringLiteral("OCCUPATION"), true));
        g.row(QStringLiteral("&Empl"), textEdit(prefix + QStringLiteral("EMPLOYER"), true));
        g.row(QStringLiteral("Email"), textEdit(prefix + QStringLiteral("EMAIL"), false));
        g.stretch();
        pages_->addTab(page, title);
    }
    // Candidate
    {
        auto* page = new QWidget;
        Grid g(page);
        g.row(QStringLiteral("&Name"), textEdit(QStringLiteral("CANDNAME"), true), new QLabel(kNameNote));
        g.row(QStringLiteral("Address &1"), textEdit(QStringLiteral("CANDADDRESS1"), true));
        g.row(QStringLiteral("Address &2"), textEdit(QStringLiteral("CANDADDRESS2"), true));
        g.pairs({{QStringLiteral("&City"), textEdit(QStringLiteral("CANDCITY"), true)},
                 {QStringLiteral("State"), stateCombo(QStringLiteral("CANDSTATE"))},
                 {QStringLiteral("Zip"), zipEdit(QStringLiteral("CANDZIP"))}});
        g.pairs({{QStringLiteral("Phone"), phoneEdit(QStringLiteral("CANDPHONE"))},
                 {QStringLiteral("Fax"), phoneEdit(QStringLiteral("CANDFAXPHONE"))}});
        g.row(QStringLiteral("Email"), textEdit(QStringLiteral("CANDEMAIL"), false));
        g.row(QStringLiteral("Party"), textEdit(QStringLiteral("CANDPARTY"), true));
        g.row(QStringLiteral("Office"), lookupCombo(QStringLiteral("CANDOFFICEID"), offices_, true));
        g.row(QStringLiteral("County"), lookupCombo(QStringLiteral("CANDCOUNTYID"), counties_, true));
        g.pairs({{QStringLiteral("Year"), yearCombo(QStringLiteral("CANDYEAR"))}});
        g.widget(checkBox(QStringLiteral("CANDINCUMBANT"), QStringLiteral("Incumbant"), QStringLiteral("T"),
                          QStringLiteral("F")));
        g.stretch();
        pages_->addTab(page, QStringLiteral("Candidate"));
    }
    // Designee
    {
        auto* page = new QWidget;
        Grid g(page);
        g.row(QStringLiteral("&Name"), textEdit(QStringLiteral("DESIGNEENAME"), true), new QLabel(kNameNote));
        g.row(QStringLiteral("Address &1"), textEdit(QStringLiteral("DESIGNEEADDRESS1"), true));
        g.row(QStringLiteral("Address &2"), textEdit(QStringLiteral("DESIGNEEADDRESS2"), true));
        g.pairs({{QStringLiteral("&City"), textEdit(QStringLiteral("DESIGNEECITY"), true)},
                 {QStringLiteral("State"), stateCombo(QStringLiteral("DESIGNEESTATE"))},
                 {QStringLiteral("Zip"), zipEdit(QStringLiteral("DESIGNEEZIP"))}});
        g.pairs({{QStringLiteral("Phone"), phoneEdit(QStringLiteral("DESIGNEEPHONE"))},
                 {QStringLiteral("Fax"), phoneEdit(QStringLiteral("DESIGNEEFAXPHONE"))}});
        g.row(QStringLiteral("Email"), textEdit(QStringLiteral("DESIGNEEEMAIL"), false));
        g.stretch();
        pages_->addTab(page, QStringLiteral("Designee"));
    }
}

// The maximum length comes from the column's width, so typed text always fits the column.
// Upper-case fields get a validator owned by the editor.
QLineEdit* TCommitteeInfoForm::textEdit(const QString& column, bool upperCase) {
    auto* e = new QLineEdit;
    e->setMaxLength(CommitteeTable::columnWidth(column));
    if (upperCase) e->setValidator(new UpperCaseValidator(e));
    fields_.bindText(column, e);
    return e;
}

QLineEdit* TCommitteeInfoForm::filerIdEdit(const QString& column) {
    auto* e = new QLineEdit;
    // As in "Correct Filer ID": three digits, the dash, four digits.
    e->setInputMask(FilerIdInputMask());
    // The editor's width is fixed to fit the sample text, so it keeps that width in a `pairs`
    // line.
    FixWidthFor(e, QStringLiteral("000-0000"));
    fields_.bind(
        column, e, [e](const QVariant& v) { e->setText(v.toString()); },
        // Nothing typed leaves only the dash of the mask: no filer ID.
        [e] { return QVariant(MaskedFieldEmpty(e) ? QString() : e->text().trimmed()); });
    return e;
}

QLineEdit* TCommitteeInfoForm::zipEdit(const QString& column) {
    auto* e = new QLineEdit;
    // Five digits, then four more if wanted; the dash is shown, never stored.
    e->setInputMask(QStringLiteral("99999-0000;_"));
    FixWidthFor(e, QStringLiteral("00000-0000"));
    fields_.bindDigits(column, e);
    // Records every ZIP column for `zipCodesComplete`; `buildPages` creates seven ZIP fields in
    // all.
    zipColumns_ << column;
    return e;
}

QLineEdit* TCommitteeInfoForm::phoneEdit(const QString& column) {
    auto* e = new QLineEdit;
    // The punctuation is shown, only the ten digits are stored.
    e->setInputMask(QStringLiteral("(000)000-0000;_"));
    FixWidthFor(e, QStringLiteral("(000)000-0000"));
    fields_.bindDigits(column, e);
    return e;
}

QComboBox* TCommitteeInfoForm::stateCombo(const QString& column) {
    auto* c = new QComboBox;
    // A blank first item lets the state be left empty.
    c->addItem(QString());
    c->addItems(states_);
    // A fixed width, so the combo keeps its size among the stretching fields of a `pairs` line.
    c->setFixedWidth(c->sizeHint().width());
    fields_.bindCode(column, c);
    return c;
}

QComboBox* TCommitteeInfoForm::lookupCombo(const QString& column, const QList<std::pair<int, QString>>& items,
                                           bool allowEmpty) {
    auto* c = new QComboBox;
    // The empty entry carries null data, so choosing it clears the column.
    if (allowEmpty) c->addItem(QString(), QVariant());
    for (const auto& [id, text] : items) c->addItem(text, id);
    fields_.bindLookup(column, c, false);
    return c;
}

QComboBox* TCommitteeInfoForm::yearCombo(const QString& column) {
    auto* c = new QComboBox;
    // Editable, so a year not in the list can be typed. NoInsert keeps typed years out of the
    // list, and the validator limits entry to 1 through 9999.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setValidator(new QIntValidator(1, 9999, c));
    for (int y : CommitteeLists::electionYears(latestCycle_)) c->addItem(QString::number(y));
    c->setFixedWidth(c->sizeHint().width() + 16);
    fields_.bindYear(column, c);
    return c;
}

QCheckBox* TCommitteeInfoForm::checkBox(const QString& column, const QString& caption, const QString& on,
                                        const QString& off) {
    auto* c = new QCheckBox(caption);
    fields_.bindFlag(column, c, on, off);
    return c;
}

// Every bound editor writes through here. A new committee type immediately re-decides whether the
// Candidate page is visible.
void TCommitteeInfoForm::write(const QString& column, const QVariant& value) {
    orgs_.setValue(column, value);
    if (column == QLatin1String("COMMITTEETYPEID")) showCandidatePageByType();
}

bool TCommitteeInfoForm::candidatePageVisible() const { return pages_->isTabVisible(PageCandidate); }

// `updateButtons` runs too, since the set of visible pages has changed.
void TCommitteeInfoForm::showCandidatePageByType() {
    pages_->setTabVisible(PageCandidate, orgs_.isCandidateCommittee());
    updateButtons();
}

void TCommitteeInfoForm::goToPage(int page) {
    pages_->setCurrentIndex(page);
    updateButtons();
    // Typing goes on in the new page, not into a button that was clicked on the old one.
    if (QWidget* field = firstField(pages_->widget(page))) field->setFocus(Qt::TabFocusReason);
}

QWidget* TCommitteeInfoForm::firstField(QWidget* page) {
    // Walks the focus chain from the page until it wraps back to the page or ends. Widgets outside
    // the page are skipped.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w)) continue;
        // `isVisibleTo(page)` judges visibility relative to the page, so it works even before the
        // page itself is on screen.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) return w;
    }
    return nullptr;
}

// The Committee page is never hidden, so Prev is needed on every page after it.
void TCommitteeInfoForm::updateButtons() { btnPrev_->setEnabled(pages_->currentIndex() > PageCommittee); }

void TCommitteeInfoForm::btnNextClick() {
    const int current = pages_->currentIndex();
    // On the last page, Next acts as Finish.
    if (current == PageDesignee) {
        btnFinishClick();
        return;
    }
    // Skips hidden tabs. For example, from Treasurer (3) with Candidate hidden, Next goes to
    // Designee (5). If no visible tab follows, nothing happens.
    for (int i = current + 1; i < pages_->count(); ++i)
        if (pages_->isTabVisible(i)) {
            goToPage(i);
            return;
        }
}

void TCommitteeInfoForm::btnPrevClick() {
    // Steps back over hidden tabs, for example from Designee to Treasurer for a committee that is
    // not a candidate committee.
    for (int i = pages_->currentIndex() - 1; i >= 0; --i)
        if (pages_->isTabVisible(i)) {
            goToPage(i);
            return;
        }
}

bool TCommitteeInfoForm::zipCodesComplete() {
    for (const QString& column : std::as_const(zipColumns_)) {
        // Lengths of 0, 5 or 9 digits pass. For example "12345" and "123456789" are accepted,
        // while "1234567" stops at this ZIP, warns and moves the cursor there. Only the first bad
        // ZIP is reported.
        const qsizetype n = orgs_.text(column).size();
        if (n == 0 || n == 5 || n == 9) continue;
        dm_.prompter().warning(InvalidZipMessage());
        showField(editor(column));
        return false;
    }
    return true;
}

void TCommitteeInfoForm::showField(QWidget* field) {
    // Climbs the field's parents until one of them is a tab page; `indexOf` returns -1 for every
    // other widget.
    for (QWidget* p = field; p; p = p->parentWidget()) {
        const int page = pages_->indexOf(p);
        if (page >= 0) {
            goToPage(page);
            break;
        }
    }
    // The focus moves even when no page was found for the field.
    field->setFocus();
}

void TCommitteeInfoForm::markRequiredFields() {
    QList<QWidget*> required;
    for (const RequiredCommitteeField& f : CommitteeTable::requiredFields())
        if (QWidget* w = editor(f.column)) required << w;
    // A candidate committee cannot be stored without these either.
    required << editor(QStringLiteral("CANDYEAR")) << editor(QStringLiteral("CANDOFFICEID"));
    // `findChildren` searches recursively, so captions inside the address group boxes are found
    // too.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (!required.contains(label->buddy())) continue;
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
}

bool TCommitteeInfoForm::filerIdComplete() {
    auto* e = static_cast<QLineEdit*>(editor(QStringLiteral("FILERID")));
    // Passes while the field is disabled (an existing committee), left empty, or filled to the
    // mask; only a partly typed filer ID fails.
    if (!e->isEnabled() || MaskedFieldEmpty(e) || e->hasAcceptableInput()) return true;
    dm_.prompter().warning(IncompleteFilerIdMessage());
    showField(e);
    return false;
}

bool TCommitteeInfoForm::requiredFieldsFilled() {
    // Only the first missing field is reported. If the wizard has no editor for that column, only
    // the message is shown.
    const std::optional<RequiredCommitteeField> missing = orgs_.firstMissingRequired();
    if (!missing) return true;
    dm_.prompter().error(QStringLiteral("Error posting data: ") + missing->message);
    if (QWidget* field = editor(missing->column)) showField(field);
    return false;
}

void TCommitteeInfoForm::btnFinishClick() {
    // Moves focus out of the field being typed in before any check runs.
    btnFinish_->setFocus();
    // The year and office are checked only for candidate committees, and before anything else, so
    // they get their own warnings and jump straight to the Candidate page.
    if (orgs_.isCandidateCommittee()) {
        if (orgs_.value(QStringLiteral("CANDYEAR")).isNull()) {
            dm_.prompter().warning(QStringLiteral("Candidate year MUST be specified"));
            goToPage(PageCandidate);
            editor(QStringLiteral("CANDYEAR"))->setFocus();
            return;
        }
        if (orgs_.value(QStringLiteral("CANDOFFICEID")).isNull()) {
            dm_.prompter().warning(QStringLiteral("Candidate Office MUST be specified"));
            goToPage(PageCandidate);
            editor(QStringLiteral("CANDOFFICEID"))->setFocus();
            return;
        }
    }
    const bool appending = orgs_.state() == CommitteeTable::State::Insert;
    const bool changed = orgs_.state() == CommitteeTable::State::Edit && orgs_.isModified();
    // A record in neither insert nor edit state also takes this path: it is cancelled and the
    // dialog still closes as accepted.
    if (!appending && !changed) {
        // An edit that changed nothing leaves the row as it is.
        orgs_.cancel();
        QDialog::accept();
        return;
    }
    // The checks run in order and stop at the first failure, so only one problem is shown at a
    // time and the dialog stays open.
    if (!filerIdComplete() || !requiredFieldsFilled() || !zipCodesComplete()) return;
    try {
        // Set only on new records, just before they are stored.
        if (appending) orgs_.setValue(QStringLiteral("DELETED"), QStringLiteral("F"));
        orgs_.post();
    } catch (const DbError& e) {
        dm_.prompter().error(QStringLiteral("Error posting data: ") + e.message());
        return;
    }
    // `setSuccessSound` may have set an empty function; the test skips calling it then.
    if (dm_.opt().Sounds && successSound_) successSound_();
    QDialog::accept();
}

void TCommitteeInfoForm::btnCancelClick() {
    btnCancel_->setFocus();
    // Asks only when there are unsaved changes. Answering No returns, leaving the dialog open and
    // the record untouched.
    if (orgs_.state() != CommitteeTable::State::Browse && orgs_.isModified() &&
        !dm_.prompter().confirmDefaultNo(QStringLiteral("Are you sure you want to cancel changes to Organization Data ?"),
                                Prompter::Buttons::YesNo, Prompter::Kind::Confirmation))
        return;
    orgs_.cancel();
    QDialog::reject();
}

// Escape and the title-bar close button take the same confirmation path as Cancel.
void TCommitteeInfoForm::reject() { btnCancelClick(); }
