/*
 * A modal picker over all reporting periods. The constructor builds the grid and buttons and calls
 * reload, which fills one row per period from ReadPeriods and chooses the row to stand on.
 * selectedCycle and selectedPeriod read the current row's cell texts back, and choose returns them
 * once the window is accepted. Select, a double click and Enter all go through btnSelectClick,
 * which only accepts when a row is current. btnPeriodsClick opens the Reporting Periods window and
 * reloads, keeping the row that was current.
 */
#include "ui/shell/period_select_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/clock.h"
#include "ui/shell/reporting_periods_form.h"
#include "store/db_error.h"
#include "store/periods.h"
#include "store/tdm.h"
#include "ui/base/grid_columns.h"

namespace {
// Items are made here without an owner; setItem hands them to the grid.
QTableWidgetItem* item(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* i = new QTableWidgetItem(text);
    i->setTextAlignment(alignment);
    return i;
}

QString shortDate(const QDate& d) {
    // An invalid date shows as an empty cell.
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}
}  // namespace

TPeriodSelectForm::TPeriodSelectForm(Tdm& dm, int cycle, int period, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("PeriodSelectForm"));
    setWindowTitle(QStringLiteral("Period Selection"));

    grid_ = new QTableWidget(0, 5, this);
    grid_->setObjectName(QStringLiteral("grdPeriods"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Cycle"), QStringLiteral("Period"), QStringLiteral("Period Name"),
                                      QStringLiteral("Begin Date"), QStringLiteral("End Date")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->setToolTip(QStringLiteral("Double click on period to select."));
    grid_->setStatusTip(grid_->toolTip());

    btnSelect_ = new QPushButton(QStringLiteral("Select"), this);
    btnSelect_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // The way to the calendar when the period looked for is not there yet.
    btnPeriods_ = new QPushButton(QStringLiteral("Reporting &Periods..."), this);
    // Not auto-default, so while this button has focus Enter still goes to Select.
    btnPeriods_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPeriods_);
    buttons->addStretch(1);
    buttons->addWidget(btnSelect_);
    buttons->addWidget(btnCancel_);
    lblNoPeriodToday_ = new QLabel(this);
    lblNoPeriodToday_->setObjectName(QStringLiteral("lblNoPeriodToday"));
    lblNoPeriodToday_->setWordWrap(true);
    lblNoPeriodToday_->setStyleSheet(QStringLiteral("color: #a00000;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNoPeriodToday_);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { btnSelectClick(); });
    connect(btnSelect_, &QPushButton::clicked, this, &TPeriodSelectForm::btnSelectClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    connect(btnPeriods_, &QPushButton::clicked, this, &TPeriodSelectForm::btnPeriodsClick);

    // A DbError from this first read leaves the constructor; choose does not catch it, so its
    // caller receives it.
    reload(cycle, period);
    grid_->setFocus();
}

void TPeriodSelectForm::reload(int cycle, int period) {
    // Clearing the rows first means the current row is -1 until it is set below.
    grid_->setRowCount(0);
    int found = -1;
    int today = -1;
    const QDate now = Clock::today();
    for (const PeriodRow& p : ReadPeriods(dm_)) {
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        grid_->setItem(row, ColCycle, item(QString::number(p.cycle), Qt::AlignRight | Qt::AlignVCenter));
        grid_->setItem(row, ColPeriod, item(QString::number(p.periodId), Qt::AlignRight | Qt::AlignVCenter));
        grid_->setItem(row, ColPeriodName, item(p.name));
        grid_->setItem(row, ColBeginDate, item(shortDate(p.beginDate)));
        grid_->setItem(row, ColEndDate, item(shortDate(p.endDate)));
        // found ends on the last matching row when the same cycle and period appear more than
        // once.
        if (p.cycle == cycle && p.periodId == period) found = row;
        // A period offered for reports is the better guess when two hold today.
        if (p.holds(now) && (today < 0 || !p.hiddenFromReports())) today = row;
    }
    // Example of the choice of today's row: if rows 3 and 5 both hold today and row 3 is hidden
    // from reports, today ends as 5; if row 5 is the hidden one it stays 3; if both are offered
    // the later row, 5, wins.
    grid_->horizontalHeader()->setStretchLastSection(true);
    FitColumnsToContents(grid_);

    // Standing on some old period would make it the current one by a mere Enter.
    if (found < 0) found = today;
    if (found >= 0) {
        grid_->setCurrentCell(found, ColCycle);
        grid_->scrollToItem(grid_->item(found, ColCycle), QAbstractItemView::PositionAtCenter);
    } else {
        // With neither the asked period nor one for today, no row is current, so Select does
        // nothing until a row is picked.
        grid_->setCurrentCell(-1, -1);
        grid_->clearSelection();
    }
    // The warning depends only on whether a period holds today, not on whether the asked period
    // was found.
    lblNoPeriodToday_->setText(today >= 0 ? QString() : NoPeriodTodayText(now));
    lblNoPeriodToday_->setVisible(today < 0);
}

QString TPeriodSelectForm::NoPeriodTodayText(const QDate& today) {
    return QStringLiteral("No reporting period covers today (%1). Add the periods of the current cycle with "
                          "Reporting Periods...")
        .arg(today.toString(QStringLiteral("MM/dd/yyyy")));
}

void TPeriodSelectForm::btnPeriodsClick() {
    // The selection is taken before the calendar opens, because reload clears the grid and the
    // periods may change meanwhile.
    const int cycle = selectedCycle();
    const int period = selectedPeriod();
    TReportingPeriodsForm::run(dm_, this);
    // Here a failing read is reported instead of thrown; the grid is then left empty, since reload
    // clears it before reading.
    try {
        reload(cycle, period);
    } catch (const DbError& e) {
        dm_.reportAppException(e.message());
    }
}

bool TPeriodSelectForm::choose(Tdm& dm, int currentCycle, int currentPeriod, QWidget* parent, int* cycle,
                               int* period) {
    TPeriodSelectForm form(dm, currentCycle, currentPeriod, parent);
    // The outputs are written only on acceptance; on cancel they keep the caller's values.
    if (form.exec() != QDialog::Accepted) return false;
    *cycle = form.selectedCycle();
    *period = form.selectedPeriod();
    return true;
}

int TPeriodSelectForm::selectedCycle() const {
    const int row = grid_->currentRow();
    // The number is parsed back from the cell text rather than taken from a stored list.
    return row >= 0 ? grid_->item(row, ColCycle)->text().toInt() : 0;
}

int TPeriodSelectForm::selectedPeriod() const {
    const int row = grid_->currentRow();
    return row >= 0 ? grid_->item(row, ColPeriod)->text().toInt() : 0;
}

void TPeriodSelectForm::btnSelectClick() {
    // Stops Enter or a double click from accepting with no row, which would make choose hand back
    // 0 and 0.
    if (grid_->currentRow() < 0) return;
    accept();
}
