/*
 * Two dialogs over the shared reporting periods. TReportingPeriodsForm keeps the rows from
 * ReadPeriods in rows_ and shows them in the grid in the same order, so a grid row number indexes
 * rows_. It reads everything again after each add, edit or delete. TPeriodEditForm edits one
 * PeriodRow; its OK runs SavePeriodChecked, and on failure focus goes to the field the result
 * names. After a save, the list reopens on the saved cycle and period. "Filing Through" is shown
 * as the last filing day, while the stored end filing date is the day after it.
 */
#include "ui/shell/reporting_periods_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "platform/clock.h"
#include "store/db_error.h"
#include "store/opt_data.h"
#include "store/period_rules.h"
#include "store/tdm.h"
#include "ui/base/date_field.h"
#include "ui/base/grid_columns.h"

namespace {

// Month/day/year text used for every date cell in the list.
const QString kDateFormat = QStringLiteral("MM/dd/yyyy");

QString shortDate(const QDate& d) { return d.isValid() ? d.toString(kDateFormat) : QString(); }

QTableWidgetItem* item(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* i = new QTableWidgetItem(text);
    i->setTextAlignment(alignment);
    return i;
}

// An invalid date opens the field on today, so no date field starts out blank.
DateField* dateField(const QDate& date, QWidget* parent) {
    return new DateField(date.isValid() ? date : Clock::today(), parent);
}

}  // namespace

// --- The list ------------------------------------------------------------------------------------

TReportingPeriodsForm::TReportingPeriodsForm(Tdm& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("ReportingPeriodsForm"));
    setWindowTitle(QStringLiteral("Reporting Periods"));
    setModal(true);

    grid_ = new QTableWidget(0, ColCount, this);
    grid_->setObjectName(QStringLiteral("grdPeriods"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Cycle"), QStringLiteral("Period"), QStringLiteral("Period Name"),
                                      QStringLiteral("Begin Date"), QStringLiteral("End Date"),
                                      QStringLiteral("First Filing Dt"), QStringLiteral("Filing Through"),
                                      QStringLiteral("Special"), QStringLiteral("In Reports")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->setToolTip(QStringLiteral("Double click on a period to edit it. A name beginning with ** keeps the "
                                     "period out of the report selection."));

    auto* note = new QLabel(QStringLiteral("The reporting periods are shared by all committees. Enter them as the "
                                           "filing office publishes them for each cycle."),
                            this);
    note->setWordWrap(true);

    btnAdd_ = new QPushButton(QStringLiteral("&Add..."), this);
    btnEdit_ = new QPushButton(QStringLiteral("&Edit..."), this);
    btnDelete_ = new QPushButton(QStringLiteral("&Delete"), this);
    auto* btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd_);
    buttons->addWidget(btnEdit_);
    buttons->addWidget(btnDelete_);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(900, 480);

    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { btnEditClick(); });
    connect(btnAdd_, &QPushButton::clicked, this, &TReportingPeriodsForm::btnAddClick);
    connect(btnEdit_, &QPushButton::clicked, this, &TReportingPeriodsForm::btnEditClick);
    connect(btnDelete_, &QPushButton::clicked, this, &TReportingPeriodsForm::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // Opens on the current cycle and period from the options, or on the last row when that period
    // is not listed.
    const TOptData& opt = dm_.opt();
    reload(opt.CurrentCycle, opt.CurrentPeriod);
}

void TReportingPeriodsForm::run(Tdm& dm, QWidget* parent) {
    // The form is built inside try because its constructor reads the periods and may throw
    // DbError; only a failure of that first read is caught here.
    std::unique_ptr<TReportingPeriodsForm> form;
    try {
        form = std::make_unique<TReportingPeriodsForm>(dm, parent);
    } catch (const DbError& e) {
        dm.reportAppException(e.message());
        return;
    }
    form->exec();
}

void TReportingPeriodsForm::reload(int cycle, int periodId) {
    // rows_ is replaced before the grid is rebuilt in the same order; currentPeriod relies on grid
    // row i being rows_[i].
    rows_ = ReadPeriods(dm_);
    grid_->setRowCount(0);
    int found = -1;
    // Periods hidden from reports are drawn in the palette's disabled text colour, across every
    // column.
    const QColor hidden = grid_->palette().color(QPalette::Disabled, QPalette::Text);
    for (const PeriodRow& p : rows_) {
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        grid_->setItem(row, ColCycle, item(QString::number(p.cycle), Qt::AlignRight | Qt::AlignVCenter));
        grid_->setItem(row, ColPeriod, item(QString::number(p.periodId), Qt::AlignRight | Qt::AlignVCenter));
        grid_->setItem(row, ColPeriodName, item(p.name));
        grid_->setItem(row, ColBeginDate, item(shortDate(p.beginDate)));
        grid_->setItem(row, ColEndDate, item(shortDate(p.endDate)));
        grid_->setItem(row, ColFirstFiling, item(shortDate(p.beginFilingDate)));
        // The stored end filing date is the day after the last filing day, so one day is taken off
        // for display: a stored 16th shows as the 15th.
        grid_->setItem(row, ColFilingThrough,
                       item(shortDate(p.endFilingDate.isValid() ? p.endFilingDate.addDays(-1) : QDate())));
        // Only the exact text "Y" counts as special; "N" or anything else leaves the cell empty.
        grid_->setItem(row, ColSpecial, item(p.specialReport == QLatin1String("Y") ? QStringLiteral("Yes") : QString()));
        grid_->setItem(row, ColReports, item(p.hiddenFromReports() ? QStringLiteral("Hidden") : QStringLiteral("Offered")));
        if (p.hiddenFromReports())
            for (int c = 0; c < ColCount; ++c) grid_->item(row, c)->setForeground(hidden);
        if (p.cycle == cycle && p.periodId == periodId) found = row;
    }
    grid_->horizontalHeader()->setStretchLastSection(true);
    FitColumnsToContents(grid_);
    // With the asked period missing, the last row becomes current; with no rows, rowCount() - 1 is
    // -1 and nothing is made current.
    if (found < 0) found = grid_->rowCount() - 1;
    if (found >= 0) {
        grid_->setCurrentCell(found, ColCycle);
        grid_->scrollToItem(grid_->item(found, ColCycle), QAbstractItemView::PositionAtCenter);
    }
    // Edit and Delete are enabled only when there are rows; both also return early when no row is
    // current.
    btnEdit_->setEnabled(!rows_.isEmpty());
    btnDelete_->setEnabled(!rows_.isEmpty());
}

const PeriodRow* TReportingPeriodsForm::currentPeriod() const {
    const int row = grid_->currentRow();
    // The upper bound guards against a grid row with no matching entry in rows_.
    return row >= 0 && row < rows_.size() ? &rows_.at(row) : nullptr;
}

void TReportingPeriodsForm::btnAddClick() {
    // A new period starts after the one the window stands on, in its cycle.
    PeriodRow start;
    if (const PeriodRow* p = currentPeriod()) {
        start.cycle = p->cycle;
        // Numbers of 99 and above are skipped, so the new period follows the highest lower number
        // in the cycle: with periods 1, 2, 3 and 99 the new one is 4.
        int last = 0;
        for (const PeriodRow& r : rows_)
            if (r.cycle == p->cycle && r.periodId < 99) last = std::max(last, r.periodId);
        start.periodId = last + 1;
        // If the current period has no valid end date, addDays gives an invalid date and the edit
        // form opens that field on today.
        start.beginDate = p->endDate.addDays(1);
    } else {
        const int year = Clock::today().year();
        // With no current row, the cycle is today's year rounded up to even: an odd year moves up
        // by one, an even year stays.
        start.cycle = year + year % 2;
        start.periodId = 1;
    }
    start.specialReport = QStringLiteral("N");
    TPeriodEditForm form(dm_, start, true, this);
    if (form.exec() != QDialog::Accepted) return;
    // Reopens on the saved period, whose cycle and number can differ from the starting guess
    // because both are editable for a new period.
    const PeriodRow saved = form.period();
    reload(saved.cycle, saved.periodId);
}

void TReportingPeriodsForm::btnEditClick() {
    const PeriodRow* p = currentPeriod();
    if (!p) return;
    // The form copies the row into its fields; p points into rows_, which reload replaces, so p is
    // not used after the reload.
    TPeriodEditForm form(dm_, *p, false, this);
    if (form.exec() != QDialog::Accepted) return;
    const PeriodRow saved = form.period();
    reload(saved.cycle, saved.periodId);
}

void TReportingPeriodsForm::btnDeleteClick() {
    const PeriodRow* p = currentPeriod();
    if (!p) return;
    // The row number is kept so that afterwards the row at the same place, or the new last row,
    // becomes current instead of the last row that reload() alone picks.
    const int row = grid_->currentRow();
    // When this returns false, the grid is left as it is.
    if (!DeletePeriodChecked(dm_, *p)) return;
    reload();
    if (grid_->rowCount() > 0) grid_->setCurrentCell(std::min(row, grid_->rowCount() - 1), ColCycle);
}

// --- One period ----------------------------------------------------------------------------------

TPeriodEditForm::TPeriodEditForm(Tdm& dm, const PeriodRow& row, bool isNew, QWidget* parent)
    : QDialog(parent), dm_(dm), isNew_(isNew) {
    setObjectName(QStringLiteral("PeriodEditForm"));
    setWindowTitle(isNew ? QStringLiteral("Add Reporting Period") : QStringLiteral("Edit Reporting Period"));

    edtCycle_ = new QSpinBox(this);
    // QSpinBox clamps values from the row into these ranges.
    edtCycle_->setRange(0, 9998);
    edtCycle_->setValue(row.cycle);
    // Cycle and number can be changed only for a new period; for a stored one they stay fixed.
    edtCycle_->setEnabled(isNew);
    edtPeriod_ = new QSpinBox(this);
    edtPeriod_->setRange(0, 9999);
    edtPeriod_->setValue(row.periodId);
    edtPeriod_->setEnabled(isNew);
    edtName_ = new QLineEdit(row.name, this);
    // Typing is capped at kPeriodNameWidth characters.
    edtName_->setMaxLength(kPeriodNameWidth);
    edtBegin_ = dateField(row.beginDate, this);
    // Each missing date defaults from the field before it: end = begin, first filing = end + 1,
    // filing through = first filing + 15. A period with no dates thus begins and ends today, and
    // its filing runs from tomorrow through sixteen days after today, matching the end + 16 that
    // the follower below uses.
    edtEnd_ = dateField(row.endDate.isValid() ? row.endDate : edtBegin_->date(), this);
    edtFirstFiling_ = dateField(row.beginFilingDate.isValid() ? row.beginFilingDate : edtEnd_->date().addDays(1), this);
    // A stored end filing date is shown one day earlier, as the last filing day.
    edtFilingThrough_ = dateField(row.endFilingDate.isValid() ? row.endFilingDate.addDays(-1)
                                                              : edtFirstFiling_->date().addDays(15),
                                  this);
    chkSpecial_ = new QCheckBox(QStringLiteral("&Special (pre-election) report"), this);
    chkSpecial_->setChecked(row.specialReport == QLatin1String("Y"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Cycle (election year)"), edtCycle_);
    form->addRow(QStringLiteral("&Period"), edtPeriod_);
    form->addRow(QStringLiteral("Period &Name"), edtName_);
    form->addRow(QStringLiteral("&Begin Date"), edtBegin_);
    form->addRow(QStringLiteral("E&nd Date"), edtEnd_);
    form->addRow(QStringLiteral("&First Filing Day"), edtFirstFiling_);
    form->addRow(QStringLiteral("Filing &Through"), edtFilingThrough_);
    form->addRow(QString(), chkSpecial_);
    auto* hint = new QLabel(QStringLiteral("A name beginning with ** keeps the period out of the report selection."), this);
    hint->setWordWrap(true);
    form->addRow(QString(), hint);

    auto* btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setDefault(true);
    auto* btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &TPeriodEditForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The filing days follow a newly typed end date (the day after it, and fifteen days on) as
    // long as they are still the ones worked out from the end date before: days the person typed
    // are kept.
    QDate followedEnd = edtEnd_->date();
    // followedEnd is copied into the lambda, which, being mutable, keeps it as its own state from
    // one edit to the next.
    connect(edtEnd_, &QLineEdit::textChanged, this, [this, followedEnd]() mutable {
        const QDate end = edtEnd_->date();
        // An unreadable or unchanged end date leaves the filing fields alone, so a half-typed date
        // moves nothing.
        if (!end.isValid() || end == followedEnd) return;
        // Example: the end moves from the 10th to the 20th; a first filing day still on the 11th
        // follows to the 21st, while one typed as the 13th stays.
        const bool firstFollows = edtFirstFiling_->isBlank() ||
                                  (followedEnd.isValid() && edtFirstFiling_->date() == followedEnd.addDays(1));
        const bool throughFollows = edtFilingThrough_->isBlank() ||
                                    (followedEnd.isValid() && edtFilingThrough_->date() == followedEnd.addDays(16));
        if (firstFollows) edtFirstFiling_->setDate(end.addDays(1));
        if (throughFollows) edtFilingThrough_->setDate(end.addDays(16));
        followedEnd = end;
    });
    edtName_->setFocus();
}

PeriodRow TPeriodEditForm::period() const {
    PeriodRow p;
    p.cycle = edtCycle_->value();
    p.periodId = edtPeriod_->value();
    // Spaces around the name are dropped before saving.
    p.name = edtName_->text().trimmed();
    p.beginDate = edtBegin_->date();
    p.endDate = edtEnd_->date();
    p.beginFilingDate = edtFirstFiling_->date();
    // Stored as the day after the last filing day.
    const QDate through = edtFilingThrough_->date();
    // A blank "Filing Through" stays an invalid date rather than becoming a day.
    p.endFilingDate = through.isValid() ? through.addDays(1) : QDate();
    p.specialReport = chkSpecial_->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    return p;
}

void TPeriodEditForm::btnOkClick() {
    // A typo is named as such before the dates are compared with each other.
    for (DateField* field : {edtBegin_, edtEnd_, edtFirstFiling_, edtFilingThrough_})
        if (!field->checkReadable(dm_.prompter())) return;
    // Only when all four dates are readable does the period reach SavePeriodChecked.
    const PeriodSaveResult r = SavePeriodChecked(dm_, period(), isNew_);
    // Accepting lets the caller read period() and reopen the list on the saved cycle and period.
    if (r.saved) {
        accept();
        return;
    }
    // On failure the window stays open and the result names the field to correct; None moves focus
    // nowhere.
    QWidget* focus = nullptr;
    switch (r.field) {
    case PeriodField::Cycle: focus = edtCycle_; break;
    case PeriodField::PeriodId: focus = edtPeriod_; break;
    case PeriodField::Name: focus = edtName_; break;
    case PeriodField::BeginDate: focus = edtBegin_; break;
    case PeriodField::EndDate: focus = edtEnd_; break;
    case PeriodField::BeginFilingDate: focus = edtFirstFiling_; break;
    case PeriodField::EndFilingDate: focus = edtFilingThrough_; break;
    case PeriodField::SpecialReport: focus = chkSpecial_; break;
    case PeriodField::None: break;
    }
    if (focus) focus->setFocus();
}
