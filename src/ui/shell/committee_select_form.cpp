/*
 * Shows a modal pick list of committees from ReadCommitteeList, sorted by name and standing on the
 * open committee. Title clicks go through titleClick to sortBy, which records the sort in
 * sortColumn_ and sortOrder_. OK or a double click accepts only while a row with a filer ID is
 * current, and choose then reads the ID and name from that row.
 */
#include "ui/shell/committee_select_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/committee/committee_record.h"
#include "store/db_error.h"
#include "store/tdm.h"

TCommitteeSelectForm::TCommitteeSelectForm(Tdm& dm, const QString& openFilerId, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("CommitteeSelectForm"));
    setWindowTitle(QStringLiteral("Committee Select"));

    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(QStringLiteral("grdOrgs"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("ID#"), QStringLiteral("Name")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setSortIndicatorShown(true);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // Only the ID column gets a fixed width; the stretched last section gives Name the rest.
    grid_->setColumnWidth(ColFilerId, 110);

    // Rows are appended in read order; the sort below reorders them.
    for (const CommitteeListRow& c : ReadCommitteeList(dm)) {
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        auto* id = new QTableWidgetItem(c.filerId);
        id->setTextAlignment(Qt::AlignCenter);
        grid_->setItem(row, ColFilerId, id);
        grid_->setItem(row, ColName, new QTableWidgetItem(c.name));
    }

    btnOk_ = new QPushButton(QStringLiteral("OK"), this);
    btnOk_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(480, 360);

    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TCommitteeSelectForm::titleClick);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { btnOkClick(); });
    connect(btnOk_, &QPushButton::clicked, this, &TCommitteeSelectForm::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    // Sorting comes before the search, so the open committee is found at its sorted row; only
    // openFilerId is trimmed for the comparison, not the grid text.
    sortBy(ColName, Qt::AscendingOrder);
    for (int row = 0; row < grid_->rowCount(); ++row) {
        if (grid_->item(row, ColFilerId)->text() == openFilerId.trimmed()) {
            grid_->selectRow(row);
            grid_->setCurrentCell(row, ColName);
            break;
        }
    }
    // With no match, such as an empty openFilerId, the first row becomes current; an empty list
    // leaves no current row, so OK does nothing.
    if (grid_->currentRow() < 0 && grid_->rowCount() > 0) grid_->setCurrentCell(0, ColName);
    grid_->setFocus();
}

bool TCommitteeSelectForm::choose(Tdm& dm, const QString& openFilerId, QWidget* parent, QString* filerId,
                                  QString* name) {
    TCommitteeSelectForm form(dm, openFilerId, parent);
    if (form.exec() != QDialog::Accepted) return false;
    *filerId = form.selectedFilerId();
    *name = form.selectedName();
    // An accepted dialog still returns false when the current row's ID text is empty.
    return !filerId->isEmpty();
}

QString TCommitteeSelectForm::selectedFilerId() const {
    const int row = grid_->currentRow();
    return row >= 0 ? grid_->item(row, ColFilerId)->text() : QString();
}

QString TCommitteeSelectForm::selectedName() const {
    const int row = grid_->currentRow();
    return row >= 0 ? grid_->item(row, ColName)->text() : QString();
}

void TCommitteeSelectForm::titleClick(int column) {
    // Clicks on any other header section are ignored.
    if (column != ColFilerId && column != ColName) return;
    // Descending only when the clicked column is already sorted ascending: Name ascending, click
    // Name gives descending, click again gives ascending, and a click on ID# starts ascending.
    const Qt::SortOrder order = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                           : Qt::AscendingOrder;
    sortBy(column, order);
}

void TCommitteeSelectForm::sortBy(int column, Qt::SortOrder order) {
    sortColumn_ = column;
    sortOrder_ = order;
    // The items move with the sort, so the current row stays on the same committee.
    grid_->sortItems(column, order);
    grid_->horizontalHeader()->setSortIndicator(column, order);
    // Scrolling keeps the current committee visible at its new position.
    if (QTableWidgetItem* current = grid_->currentItem()) grid_->scrollToItem(current);
}

void TCommitteeSelectForm::btnOkClick() {
    // The double-click path lands here too.
    if (selectedFilerId().isEmpty()) return;
    accept();
}
