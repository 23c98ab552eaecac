/*
 * A modal, read-only dialog that lists the campaign caps in a table, using two table rows for each
 * record. The constructor only builds the empty table, the note label and the OK button.
 * FormCreate reads the caps and the applied limits from dm, fills the rows, and marks one cap
 * column in the rows of the applied cycle. run builds the form and calls FormCreate. It shows the
 * form only when nothing was thrown, and otherwise reports the error through dm.
 */
#include "limits/campaign_limits_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "limits/limits.h"
#include "store/currency.h"
#include "store/db_error.h"
#include "store/tdm.h"

namespace {

// Column indices in table order. colCount is the column total, and it bounds both the cap-column
// loop and the statute span.
enum Column { colDescription, colLocal, colLegislative, colStatewide, colCount };

// A missing cap shows as an empty cell rather than a zero amount.
QString amountText(const std::optional<Currency>& v) { return v ? v->formatted() : QString(); }

// With ItemIsEnabled as the only flag, a cell can be neither selected nor edited. Each cell
// carries its record's shade itself, because the grid lines are off.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment, const QColor& background) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setBackground(background);
    return item;
}

}  // namespace

TCampaignLimitsForm::TCampaignLimitsForm(Tdm& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("CampaignLimitsForm"));
    setWindowTitle(QStringLiteral("Campaign Limits"));
    setModal(true);

    // The table starts with no rows, and FormCreate adds them.
    grdLimits_ = new QTableWidget(0, colCount, this);
    grdLimits_->setObjectName(QStringLiteral("grdLimits"));
    grdLimits_->setHorizontalHeaderLabels({QStringLiteral("Description\nCycle"),
                                           QStringLiteral("Local\nApplying Statute"), QStringLiteral("Legislative"),
                                           QStringLiteral("Statewide")});
    grdLimits_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLimits_->setSelectionMode(QAbstractItemView::NoSelection);
    grdLimits_->setFocusPolicy(Qt::NoFocus);
    grdLimits_->verticalHeader()->hide();
    grdLimits_->setWordWrap(false);
    // Records are told apart by their shading: a grid would cut each record in two.
    grdLimits_->setShowGrid(false);
    grdLimits_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is one text line plus 6 pixels high, so both lines of a record match.
    grdLimits_->verticalHeader()->setDefaultSectionSize(grdLimits_->fontMetrics().height() + 6);
    QHeaderView* header = grdLimits_->horizontalHeader();
    header->setSectionResizeMode(colDescription, QHeaderView::Stretch);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The three cap columns are a fixed 120 pixels wide, and the description column stretches over
    // the rest.
    for (int c = colLocal; c < colCount; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        grdLimits_->setColumnWidth(c, 120);
    }

    auto* btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    lblApplies_ = new QLabel(this);
    lblApplies_->setObjectName(QStringLiteral("lblApplies"));
    lblApplies_->setWordWrap(true);
    lblApplies_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblApplies_);
    layout->addWidget(grdLimits_, 1);
    layout->addLayout(buttons);
    resize(820, 460);
}

void TCampaignLimitsForm::FormCreate() {
    const QList<LimitRow> limits = ReadLimits(dm_);
    const AppliedLimits applied = ReadAppliedLimits(dm_);
    lblApplies_->setText(AppliedLimitsNote(applied));
    lblApplies_->setVisible(applied.applies);
    // No applied limits gives -1, so nothing is marked. A legislative or statewide level picks
    // that column, and any other level picks the local column.
    markedColumn_ = !applied.applies                         ? -1
                    : applied.level == OfficeLevel::Legislative ? int(colLegislative)
                    : applied.level == OfficeLevel::Statewide   ? int(colStatewide)
                                                                : int(colLocal);
    // Clearing first means a second call does not keep rows from the first.
    grdLimits_->setRowCount(0);
    const QColor shades[] = {grdLimits_->palette().color(QPalette::Base),
                             grdLimits_->palette().color(QPalette::AlternateBase)};
    int record = 0;
    for (const LimitRow& r : limits) {
        // The shades alternate by record and not by table row, so record 0 (rows 0 and 1) uses
        // Base and record 1 (rows 2 and 3) uses AlternateBase.
        const QColor& shade = shades[record % 2];
        const int row = record * 2;
        grdLimits_->setRowCount(row + 2);
        grdLimits_->setItem(row, colDescription, cell(r.description, Qt::AlignLeft, shade));
        grdLimits_->setItem(row, colLocal, cell(amountText(r.localLimit), Qt::AlignRight, shade));
        grdLimits_->setItem(row, colLegislative, cell(amountText(r.legislativeLimit), Qt::AlignRight, shade));
        grdLimits_->setItem(row, colStatewide, cell(amountText(r.statewideLimit), Qt::AlignRight, shade));
        // Only the first line of a record whose cycle equals the applied cycle is marked, and only
        // in one column.
        if (markedColumn_ >= 0 && r.cycle == applied.cycle) {
            QTableWidgetItem* item = grdLimits_->item(row, markedColumn_);
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setBackground(grdLimits_->palette().color(QPalette::Highlight));
            item->setForeground(grdLimits_->palette().color(QPalette::HighlightedText));
        }
        grdLimits_->setItem(row + 1, colDescription, cell(QString::number(r.cycle), Qt::AlignLeft, shade));
        grdLimits_->setItem(row + 1, colLocal, cell(r.statutes, Qt::AlignLeft, shade));
        // The statute cell covers every cap column: colCount - colLocal = 4 - 1 = 3 columns.
        grdLimits_->setSpan(row + 1, colLocal, 1, colCount - colLocal);
        ++record;
    }
}

// This relies on exactly two rows per record: 6 table rows give 3 records.
int TCampaignLimitsForm::recordCount() const { return grdLimits_->rowCount() / 2; }

void TCampaignLimitsForm::run(Tdm& dm, QWidget* parent) {
    TCampaignLimitsForm form(dm, parent);
    // A DbError is reported with its own message, and any other std::exception with its what()
    // text. In both cases the dialog is never shown.
    try {
        form.FormCreate();
    } catch (const DbError& e) {
        dm.reportAppException(e.message());
        return;
    } catch (const std::exception& e) {
        dm.reportAppException(QString::fromLocal8Bit(e.what()));
        return;
    }
    form.exec();
}
