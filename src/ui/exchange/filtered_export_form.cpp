/*
 * A modal dialog that collects criteria for the contributor export: text filters, an amount range,
 * two optional date ranges and up to three chained sort fields. Every edit restarts a single-shot
 * timer. When it fires, the criteria are rebuilt from the widgets and the matching contributors
 * are counted through FilteredExport::Contributors, with either the count or the store's error
 * shown beside the buttons. Export checks each ticked date, asks for a save file, writes the list
 * through NameExport::ExportFiltered and counts again. The fields_ list pairs each line edit with
 * its name so criteria() can look them up.
 */
#include "ui/exchange/filtered_export_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "core/exchange/name_export.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/columns.h"
#include "store/db_error.h"
#include "store/opt_data.h"
#include "store/tdm.h"
#include "ui/base/date_field.h"
#include "ui/base/file_dialogs.h"
#include "ui/base/progress_window.h"

namespace {
// Typed text shows in capitals, as the criteria compare.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The text is upper-cased in place and every input is accepted. The length limit comes from
    // the line edit's maxLength, not from here.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};
}  // namespace

TFilteredExportForm::TFilteredExportForm(const Book& book, QWidget* parent)
    : QDialog(parent), book_(book), dm_(book.dm()) {
    setObjectName(QStringLiteral("FilteredExportForm"));
    setWindowTitle(QStringLiteral("Filter/Sort"));
    auto* upper = new UpperCaseValidator(this);
    // Allows up to nine whole digits and at most two decimals, each part optional: "1234.5" and
    // ".25" pass, "1.234" does not. An empty text also passes, and criteria() treats it as no
    // bound.
    auto* amount = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,9}(\\.\\d{0,2})?$")), this);
    // The texts are as wide as the columns they are compared with.
    const auto width = [](const char* table, const char* column) {
        // Each text filter's maxLength is the width Columns reports for its table column, so a
        // typed filter cannot be longer than the stored value.
        return Columns::width(QLatin1String(table), QLatin1String(column));
    };
    // Creates a line edit with object name "edt" plus the name, records it in fields_ for lookup,
    // and schedules a recount on each change. One validator object is shared by every field that
    // is passed it.
    const auto line = [&](const QString& name, int maxLength, QValidator* validator) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edt") + name);
        e->setMaxLength(maxLength);
        e->setValidator(validator);
        fields_.append({name, e});
        connect(e, &QLineEdit::textChanged, this, &TFilteredExportForm::scheduleCount);
        return e;
    };

    auto* intro = new QLabel(QStringLiteral("Restrict list of Individual Contributors to those matching these criteria."), this);
    auto* wildcard = new QLabel(QStringLiteral("You may use % for a wildcard filter.  For example:  in CITY enter PHO% to "
                                               "filter to all contributors with PHO starting the city name."),
                                this);
    wildcard->setWordWrap(true);
    auto* about = new QLabel(QStringLiteral("The resulting file is a list of contributors with their summed "
                                            "contributions, subject to the criteria you specify here."),
                             this);
    about->setWordWrap(true);

    auto* contributor = new QGroupBox(QStringLiteral("Contributor Filter"), this);
    auto* cf = new QFormLayout(contributor);
    cf->addRow(QStringLiteral("City"),
               line(QStringLiteral("City"), width("NAMELIST", "CITY"), upper));
    cf->addRow(QStringLiteral("State"),
               line(QStringLiteral("State"), width("NAMELIST", "STATE"), upper));
    cf->addRow(QStringLiteral("Zip"), line(QStringLiteral("Zip"), width("NAMELIST", "ZIP"), upper));
    cf->addRow(QStringLiteral("Affiliation"),
               line(QStringLiteral("Affiliation"), width("NAMELIST", "AFFILIATION"), upper));
    cf->addRow(QStringLiteral("Occupation"),
               line(QStringLiteral("Occupation"), width("NAMELIST", "OCCUPATION"), upper));
    cf->addRow(QStringLiteral("Employer"),
               line(QStringLiteral("Employer"), width("NAMELIST", "EMPLOYER"), upper));

    auto* range = new QGroupBox(QStringLiteral("Contribution Range"), this);
    auto* rf = new QFormLayout(range);
    // The fixed limit of 12 fits nine digits, the point and two decimals (9 + 1 + 2).
    rf->addRow(QStringLiteral("Minimum"), line(QStringLiteral("Minimum"), 12, amount));
    rf->addRow(QStringLiteral("Maximum"), line(QStringLiteral("Maximum"), 12, amount));
    rf->addRow(QStringLiteral("Event"),
               line(QStringLiteral("Event"), width("TRANSACT", "EVENTCODE"), upper));

    // Builds two ticked-date pairs at indexes first and first+1 of chkDate_ and edtDate_. The
    // contribution range takes 0 and 1 and the entered range 2 and 3, the order criteria() relies
    // on.
    const auto dateGroup = [&](const QString& title, int first) {
        auto* box = new QGroupBox(title, this);
        auto* f = new QFormLayout(box);
        for (int i = first; i < first + 2; ++i) {
            chkDate_[i] = new QCheckBox(i == first ? QStringLiteral("Start Date") : QStringLiteral("End Date"), box);
            // Each date starts at today and stays disabled until its box is ticked. Ticking both
            // enables it and schedules a recount.
            edtDate_[i] = new DateField(Clock::today(), box);
            edtDate_[i]->setEnabled(false);
            connect(chkDate_[i], &QCheckBox::toggled, edtDate_[i], &QWidget::setEnabled);
            connect(chkDate_[i], &QCheckBox::toggled, this, &TFilteredExportForm::scheduleCount);
            // A half-typed date does not start a count; only a readable or blank one does.
            connect(edtDate_[i], &QLineEdit::textChanged, this, [this, i] {
                if (edtDate_[i]->date().isValid() || edtDate_[i]->isBlank()) scheduleCount();
            });
            f->addRow(chkDate_[i], edtDate_[i]);
        }
        return box;
    };
    auto* dates = dateGroup(QStringLiteral("Contribution Date Range Filter"), 0);
    auto* entered = dateGroup(QStringLiteral("Transaction Entered Date Filter"), 2);

    auto* sort = new QGroupBox(QStringLiteral("Sort"), this);
    auto* sf = new QFormLayout(sort);
    // Item 0 of each combo is the placeholder meaning no sort, and only the first combo starts
    // enabled.
    for (int n = 0; n < 3; ++n) {
        cboSort_[n] = new QComboBox(sort);
        cboSort_[n]->addItem(QStringLiteral("<select field%1>").arg(n + 1));
        cboSort_[n]->addItems(FilteredExport::SortFields());
        cboSort_[n]->setEnabled(n == 0);
        connect(cboSort_[n], &QComboBox::currentIndexChanged, this, [this, n] { sortChanged(n); });
        sf->addRow(QStringLiteral("Field %1").arg(n + 1), cboSort_[n]);
    }

    lblCount_ = new QLabel(this);
    btnExport_ = new QPushButton(QStringLiteral("Export"), this);
    btnExport_->setDefault(true);
    btnClose_ = new QPushButton(QStringLiteral("Close"), this);
    connect(btnExport_, &QPushButton::clicked, this, &TFilteredExportForm::btnExportClick);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);

    auto* left = new QVBoxLayout;
    left->addWidget(contributor);
    left->addWidget(range);
    auto* right = new QVBoxLayout;
    right->addWidget(dates);
    right->addWidget(entered);
    right->addWidget(sort);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblCount_, 1);
    buttons->addWidget(btnExport_);
    buttons->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(wildcard);
    layout->addLayout(columns);
    layout->addWidget(about);
    layout->addLayout(buttons);

    // Typing re-counts once the person pauses, not at every key.
    countTimer_ = new QTimer(this);
    countTimer_->setSingleShot(true);
    // Because the timer is single-shot, each restart pushes the count 300 ms past the latest
    // change.
    countTimer_->setInterval(300);
    connect(countTimer_, &QTimer::timeout, this, &TFilteredExportForm::refreshCount);
    // Counted once directly so the label is filled before the dialog shows.
    refreshCount();
}

void TFilteredExportForm::run(const Book& book, QWidget* parent) {
    // The dialog lives on the stack, so run returns only after it closes.
    TFilteredExportForm form(book, parent);
    form.exec();
}

QLineEdit* TFilteredExportForm::field(const QString& name) const {
    // A linear search by the name given to line(). An unknown name gives nullptr, and criteria()
    // dereferences the result, so every name it asks for must be one registered in the
    // constructor.
    for (const auto& [n, e] : fields_)
        if (n == name) return e;
    return nullptr;
}

// Example: with fields 1 and 2 both set, picking a new entry in field 1 resets fields 2 and 3 to
// the placeholder, then enables field 2 (field 1 is set) and disables field 3 (field 2 is now 0).
// Setting field 2 to the placeholder resets and disables field 3, while a real entry in field 2
// only enables field 3.
void TFilteredExportForm::sortChanged(int n) {
    // A later field sorts only after an earlier one: changing field 1 starts field 2 over, and
    // "none" clears and locks every field after it.
    if (n == 2) return;
    for (int later = n + 1; later < 3; ++later) {
        if (n == 0 || cboSort_[n]->currentIndex() == 0) {
            // Blocking keeps the reset from re-entering sortChanged through the later combo's own
            // signal.
            const QSignalBlocker block(cboSort_[later]);
            cboSort_[later]->setCurrentIndex(0);
        }
        // The fields are checked in order, so field 3 sees the state field 2 was just given.
        cboSort_[later]->setEnabled(cboSort_[later - 1]->isEnabled() && cboSort_[later - 1]->currentIndex() > 0);
    }
}

FilteredExport::Criteria TFilteredExportForm::criteria() const {
    FilteredExport::Criteria c;
    c.city = field(QStringLiteral("City"))->text();
    c.state = field(QStringLiteral("State"))->text();
    c.zip = field(QStringLiteral("Zip"))->text();
    c.affiliation = field(QStringLiteral("Affiliation"))->text();
    c.occupation = field(QStringLiteral("Occupation"))->text();
    c.employer = field(QStringLiteral("Employer"))->text();
    c.event = field(QStringLiteral("Event"))->text();
    // One Currency is reused for both amounts. A bound is set only when its text parses and is not
    // blank, so an empty field leaves that bound unset.
    Currency amount;
    if (Currency::parse(field(QStringLiteral("Minimum"))->text(), &amount) &&
        !field(QStringLiteral("Minimum"))->text().trimmed().isEmpty())
        c.minimum = amount;
    if (Currency::parse(field(QStringLiteral("Maximum"))->text(), &amount) &&
        !field(QStringLiteral("Maximum"))->text().trimmed().isEmpty())
        c.maximum = amount;
    // Indexes 0 to 3 of the date widgets map to these four dates in this order. An unticked date
    // leaves its criterion untouched.
    QDate* dates[] = {&c.from, &c.to, &c.enteredFrom, &c.enteredTo};
    for (int i = 0; i < 4; ++i)
        if (chkDate_[i]->isChecked()) *dates[i] = edtDate_[i]->date();
    // Only enabled combos past the placeholder add to the sort, in field order, by their shown
    // text.
    for (int n = 0; n < 3; ++n)
        if (cboSort_[n]->isEnabled() && cboSort_[n]->currentIndex() > 0) c.sort << cboSort_[n]->currentText();
    return c;
}

void TFilteredExportForm::scheduleCount() { countTimer_->start(); }

void TFilteredExportForm::refreshCount() {
    // Stopping the timer keeps a pending count from running again right after a direct call, such
    // as the one after an export.
    countTimer_->stop();
    // A store error replaces the count in the label instead of escaping the slot or the
    // constructor.
    try {
        const qsizetype n = FilteredExport::Contributors(book_, criteria()).size();
        lblCount_->setText(QStringLiteral("Contributors matching: %1").arg(n));
    } catch (const DbError& e) {
        lblCount_->setText(QStringLiteral("Contributors could not be counted: ") + e.message());
    }
}

QString TFilteredExportForm::countText() const { return lblCount_->text(); }

void TFilteredExportForm::btnExportClick() {
    // Every ticked date must be readable before anything else happens. The first unreadable one,
    // checked with the prompter, stops the export.
    for (int i = 0; i < 4; ++i)
        if (chkDate_[i]->isChecked() && !edtDate_[i]->checkReadable(dm_.prompter())) return;
    // Unlike the two plain exports, this one proposes ledrafiltered.txt and passes txt as the
    // default suffix.
    const QString path = FileDialogs::getSaveFileNameAskingToReplace(
        this, dm_.prompter(), NameExport::kDialogTitle,
        FileDialogs::exportStartName(dm_.opt().ExportFile, QStringLiteral("ledrafiltered.txt")), NameExport::kFileFilter,
        QStringLiteral("txt"));
    if (path.isEmpty()) return;
    ProgressWindow progress(this);
    // The criteria are read from the widgets again at this moment, not taken from the last count.
    NameExport::ExportFiltered(book_, path, criteria(), &progress);
    // Counts again once the export has finished.
    refreshCount();
}
