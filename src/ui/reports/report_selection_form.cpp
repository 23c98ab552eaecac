/*
 * Builds the "Report Selection" dialog, which turns the person's choice into a ReportSelection,
 * plus a small "Year and Term" dialog. A regular committee picks either a predefined reporting
 * period from a table filled by ReadReportPeriods or a custom report from date fields. A
 * QStackedWidget shows one of the two, driven by the two radio buttons. For an
 * independent-expenditure filer, only an explanation and the buttons are built. Run, File
 * Electronically, Check Report and a double-clicked row all go through confirm(), which validates,
 * records the two flags and accepts; choose() then reads selection() from the accepted dialog.
 */
#include "ui/reports/report_selection_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/prompter.h"
#include "store/tdm.h"
#include "ui/base/date_field.h"
#include "ui/base/grid_columns.h"

namespace {

// Zero-padded month and day with a four-digit year, used for every date cell of the periods table.
QString shortDate(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

DateField* dateField(const QDate& date, QWidget* parent) { return new DateField(date, parent); }

}  // namespace

TReportSelectionForm::TReportSelectionForm(Tdm& dm, const ReportCommittee& committee, const QDate& today,
                                           bool canFile, QWidget* parent)
    : QDialog(parent), dm_(dm), independent_(committee.isIndependentExpenditureFiler()) {
    setObjectName(QStringLiteral("ReportSelectionForm"));
    setWindowTitle(QStringLiteral("Report Selection"));
    auto* layout = new QVBoxLayout(this);
    lblText_ = new QLabel(this);
    lblText_->setWordWrap(true);
    layout->addWidget(lblText_);

    btnRun_ = new QPushButton(QStringLiteral("&Run"), this);
    btnRun_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnFile_ = new QPushButton(QStringLiteral("&File Electronically"), this);
    // When filing is not offered, the button stays disabled; confirm() also refuses the file path
    // while it is disabled.
    btnFile_->setEnabled(canFile);
    connect(btnRun_, &QPushButton::clicked, this, &TReportSelectionForm::btnRunClick);
    connect(btnFile_, &QPushButton::clicked, this, &TReportSelectionForm::btnFileClick);
    btnCheck_ = new QPushButton(QStringLiteral("Check Report"), this);
    btnCheck_->setToolTip(QStringLiteral("Check the report for what filing offices write to committees about, "
                                         "before it is filed."));
    connect(btnCheck_, &QPushButton::clicked, this, &TReportSelectionForm::btnCheckClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    if (independent_) {
        lblText_->setText(QStringLiteral("Corporation organizations only file complete reports.  No report select is "
                                         "availble for this type of commitee"));
    } else {
        lblText_->setText(QStringLiteral(
            "Select Period for report from list or select beginning and ending dates for custom report."));
        auto* kinds = new QHBoxLayout;
        rbPredefined_ = new QRadioButton(QStringLiteral("&Pre-Defined Report"), this);
        rbCustom_ = new QRadioButton(QStringLiteral("C&ustom Report"), this);
        rbPredefined_->setChecked(true);
        kinds->addWidget(rbPredefined_);
        kinds->addWidget(rbCustom_);
        kinds->addStretch(1);
        layout->addLayout(kinds);
        // toggled fires both when Pre-Defined is checked and when it is unchecked, so either
        // switch of the pair updates the page; the Custom click additionally prefills the dates.
        connect(rbPredefined_, &QRadioButton::toggled, this, [this] { showKind(); });
        connect(rbCustom_, &QRadioButton::clicked, this, &TReportSelectionForm::rbCustomClick);

        pages_ = new QStackedWidget(this);
        grdPeriods_ = new QTableWidget(pages_);
        grdPeriods_->setColumnCount(6);
        grdPeriods_->setHorizontalHeaderLabels({QStringLiteral("First Filing Dt"), QStringLiteral("Filing Through"),
                                                QStringLiteral("Cycle"), QStringLiteral("Period Name"),
                                                QStringLiteral("Begin Date"), QStringLiteral("End Through")});
        grdPeriods_->setSelectionBehavior(QAbstractItemView::SelectRows);
        grdPeriods_->setSelectionMode(QAbstractItemView::SingleSelection);
        grdPeriods_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grdPeriods_->verticalHeader()->hide();
        grdPeriods_->setToolTip(QStringLiteral("Double click on period to select."));
        // Row r of the table is periods_[r]. The table is filled in this order and is never
        // sorted, which selectedRow() and selection() rely on when they index periods_ by the
        // table's row.
        periods_ = ReadReportPeriods(dm);
        grdPeriods_->setRowCount(int(periods_.size()));
        for (int r = 0; r < periods_.size(); ++r) {
            const ReportPeriodRow& p = periods_.at(r);
            // Cell order matches the six header labels set above.
            const QStringList cells{shortDate(p.beginFilingDate), shortDate(p.lastFilingDay()),
                                    QString::number(p.cycle),     p.name,
                                    shortDate(p.beginDate),       shortDate(p.endDate)};
            for (int c = 0; c < cells.size(); ++c) grdPeriods_->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        }
        grdPeriods_->horizontalHeader()->setStretchLastSection(true);
        FitColumnsToContents(grdPeriods_);
        // A negative result leaves no row selected, so Run then asks the person to choose a
        // period.
        const int initial = InitialReportPeriodRow(dm, periods_, today);
        if (initial >= 0) {
            grdPeriods_->selectRow(initial);
            grdPeriods_->setCurrentCell(initial, ColPeriodName);
            grdPeriods_->scrollToItem(grdPeriods_->item(initial, ColPeriodName), QAbstractItemView::PositionAtCenter);
        }
        // A double-click on any cell runs the same validation as Run, without filing or checking.
        connect(grdPeriods_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { btnRunClick(); });
        pages_->addWidget(grdPeriods_);

        auto* custom = new QWidget(pages_);
        auto* form = new QFormLayout(custom);
        // All three dates start at today until a click on Custom Report copies them from the
        // selected period.
        edtPeriodBegin_ = dateField(today, custom);
        edtPeriodEnd_ = dateField(today, custom);
        edtReportName_ = new QLineEdit(QStringLiteral("Custom Report"), custom);
        edtDescription_ = new QLineEdit(custom);
        edtCycleStart_ = dateField(today, custom);
        // The buddy makes the caption's mnemonic move focus to its field.
        const auto labelled = [&](const QString& caption, QWidget* field) {
            auto* label = new QLabel(caption, custom);
            label->setBuddy(field);
            form->addRow(label, field);
        };
        labelled(QStringLiteral("&First Day of Period"), edtPeriodBegin_);
        labelled(QStringLiteral("&Last Day of Period"), edtPeriodEnd_);
        labelled(QStringLiteral("Report &Name"), edtReportName_);
        labelled(QStringLiteral("&Filing Period Description or Dates (if any)"), edtDescription_);
        labelled(QStringLiteral("First Day of &Cycle"), edtCycleStart_);
        auto* note = new QLabel(QStringLiteral("First day of cycle indicates the date that values should start "
                                               "accumulating.  See help."),
                                custom);
        note->setWordWrap(true);
        form->addRow(note);
        pages_->addWidget(custom);
        layout->addWidget(pages_, 1);
        resize(720, 480);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCheck_);
    buttons->addStretch(1);
    buttons->addWidget(btnRun_);
    buttons->addWidget(btnCancel_);
    buttons->addWidget(btnFile_);
    layout->addLayout(buttons);
}

// Returns nullopt on Cancel; otherwise the flags and choice recorded by confirm().
std::optional<ReportSelection> TReportSelectionForm::choose(Tdm& dm, const ReportCommittee& committee,
                                                            const QDate& today, bool canFile, QWidget* parent) {
    TReportSelectionForm form(dm, committee, today, canFile, parent);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.selection();
}

int TReportSelectionForm::selectedRow() const {
    if (!grdPeriods_) return -1;
    const int row = grdPeriods_->currentRow();
    // currentRow() is -1 when no row is current; the bounds check also protects the periods_.at()
    // callers.
    return row >= 0 && row < periods_.size() ? row : -1;
}

void TReportSelectionForm::showKind() {
    // Index 1 is the custom widget, since it was added second; with no stack (independent filer)
    // nothing happens.
    if (pages_) pages_->setCurrentIndex(rbCustom_->isChecked() ? 1 : 0);
}

// Reacts only to a user click. The period selected in the table seeds the custom dates; without a
// selected row, the current dates stay. An invalid cycle start leaves the existing cycle-start
// field unchanged.
void TReportSelectionForm::rbCustomClick() {
    rbCustom_->setChecked(true);
    showKind();
    const int row = selectedRow();
    if (row < 0) return;
    const CustomReportDates d = CustomDatesFromPeriod(dm_, periods_.at(row));
    if (d.cycleStart.isValid()) edtCycleStart_->setDate(d.cycleStart);
    edtPeriodBegin_->setDate(d.periodBegin);
    edtPeriodEnd_->setDate(d.periodEnd);
}

void TReportSelectionForm::btnRunClick() { confirm(false); }

void TReportSelectionForm::btnFileClick() { confirm(true); }

void TReportSelectionForm::btnCheckClick() { confirm(false, true); }

void TReportSelectionForm::confirm(bool file, bool checkOnly) {
    // Guards the file path even when confirm is reached with the button disabled.
    if (file && !btnFile_->isEnabled()) return;
    if (!independent_) {
        if (rbCustom_->isChecked()) {
            // Stops at the first date field that checkReadable rejects, without accepting.
            for (DateField* field : {edtPeriodBegin_, edtPeriodEnd_, edtCycleStart_})
                if (!field->checkReadable(dm_.prompter())) return;
            // A failed check shows its message and focuses the description when that field is
            // named; every other failure focuses the first-day field.
            const CustomReportCheck check = CheckCustomReport(edtCycleStart_->date(), edtPeriodBegin_->date(),
                                                              edtPeriodEnd_->date(), edtDescription_->text());
            if (!check.ok()) {
                dm_.prompter().error(check.message);
                QWidget* field = check.field == CustomReportCheck::Description ? static_cast<QWidget*>(edtDescription_)
                                                                                : edtPeriodBegin_;
                field->setFocus();
                return;
            }
        } else if (selectedRow() < 0) {
            dm_.prompter().error(QStringLiteral("Choose a reporting period of the list."));
            grdPeriods_->setFocus();
            return;
        }
    }
    // The flags are stored only once validation has passed; selection() reports them.
    file_ = file;
    check_ = checkOnly;
    accept();
}

// For an independent filer, only the two flags are filled. In predefined mode, `period` is set
// only when a row is selected, which confirm() has already required.
ReportSelection TReportSelectionForm::selection() const {
    ReportSelection s;
    s.fileElectronically = file_;
    s.checkOnly = check_;
    if (independent_) return s;
    s.custom = rbCustom_->isChecked();
    if (s.custom) {
        s.cycleStart = edtCycleStart_->date();
        s.periodBegin = edtPeriodBegin_->date();
        s.periodEnd = edtPeriodEnd_->date();
        s.reportName = edtReportName_->text();
        s.description = edtDescription_->text();
    } else if (selectedRow() >= 0) {
        s.period = periods_.at(selectedRow());
    }
    return s;
}

// --- Year and Term ---------------------------------------------------------------------------

TYearAndTermForm::TYearAndTermForm(const QList<int>& years, QWidget* parent) : QDialog(parent) {
    // Asks for the election year and office term: `years` fills the year list, and kOfficeTerms
    // fills the term list.
    setObjectName(QStringLiteral("YearAndTermForm"));
    setWindowTitle(QStringLiteral("Year and Term"));
    auto* layout = new QVBoxLayout(this);
    for (const QString& text :
         {QStringLiteral("In order to properly calculate summary values, the program needs to know the election year "
                         "of the candidate and the term of the office sought."),
          QStringLiteral("You haven't set those values in the committee information.   Either go to committee "
                         "properties and enter that information permanently or enter it for temporary use here.")}) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* form = new QFormLayout;
    cmbYear_ = new QComboBox(this);
    // Each item carries its number as data, which value() reads back; with an empty `years` there
    // is no current item, and value() yields year 0.
    for (int y : years) cmbYear_->addItem(QString::number(y), y);
    cmbTerm_ = new QComboBox(this);
    for (int t : kOfficeTerms) cmbTerm_->addItem(QString::number(t), t);
    form->addRow(QStringLiteral("Election year for candidate"), cmbYear_);
    form->addRow(QStringLiteral("Term in Years for office sought"), cmbTerm_);
    layout->addLayout(form);
    auto* box = new QDialogButtonBox(this);
    btnOk_ = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk_->setDefault(true);
    box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    // The width is fixed at 460, while the height comes from the layout's size hint so the wrapped
    // texts fit.
    resize(460, sizeHint().height());
}

YearAndTerm TYearAndTermForm::value() const { return {cmbYear_->currentData().toInt(), cmbTerm_->currentData().toInt()}; }

// Returns nullopt on Cancel; otherwise the two combo boxes' current numbers.
std::optional<YearAndTerm> TYearAndTermForm::ask(const QList<int>& years, QWidget* parent) {
    TYearAndTermForm form(years, parent);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.value();
}
