/*
 * Builds the "Campaign Limits" window and the window for editing one cap. FormCreate reloads
 * `rows_` from the database and rebuilds the grid. Each entry `i` of `rows_` fills grid rows `2i`
 * and `2i+1`, and currentLimit and locate rely on that pairing. Add and Edit write through
 * TLimitEditForm, and New Cycle writes through CopyPreviousCycleLimits. After any of them writes,
 * the window calls FormCreate and then locate so that it stands on the written cap. run calls
 * FormCreate before exec, so a read error is reported and the window is never shown.
 */
#include "ui/limits/campaign_limits_form.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/limits/limit_rules.h"
#include "core/limits/limits.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/currency.h"
#include "store/db_error.h"
#include "store/tdm.h"
#include "ui/base/date_field.h"

namespace {

// Every column of the grid; colCount is their number. It sizes the table and the span of the
// statute line, which covers the columns from colLocal through colStatewide.
enum Column { colDescription, colLocal, colLegislative, colStatewide, colCount };

// A cap that is not set shows as an empty cell, not as zero.
QString amountText(const std::optional<Currency>& v) { return v ? v->formatted() : QString(); }

// The item is given no ItemIsEditable flag, so cells can be selected but not typed into. Any
// horizontal alignment passed in is combined with vertical centring.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment, const QColor& background) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setBackground(background);
    return item;
}

}  // namespace

TCampaignLimitsForm::TCampaignLimitsForm(const Book& book, QWidget* parent)
    : QDialog(parent), book_(book), dm_(book.dm()) {
    setObjectName(QStringLiteral("CampaignLimitsForm"));
    setWindowTitle(QStringLiteral("Campaign Limits"));
    setModal(true);

    // The table starts with no rows; FormCreate sets the row count.
    grdLimits_ = new QTableWidget(0, colCount, this);
    grdLimits_->setObjectName(QStringLiteral("grdLimits"));
    grdLimits_->setHorizontalHeaderLabels({QStringLiteral("Description\nCycle"),
                                           QStringLiteral("Local\nApplying Statute"), QStringLiteral("Legislative"),
                                           QStringLiteral("Statewide")});
    grdLimits_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLimits_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLimits_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLimits_->setToolTip(QStringLiteral("Double click on a cap to edit it."));
    grdLimits_->verticalHeader()->hide();
    grdLimits_->setWordWrap(false);
    // Records are told apart by their shading: a grid would cut each record in two.
    grdLimits_->setShowGrid(false);
    grdLimits_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every grid row has the same fixed height: the font height plus 6 pixels, so a 16-pixel font
    // gives 22-pixel rows.
    grdLimits_->verticalHeader()->setDefaultSectionSize(grdLimits_->fontMetrics().height() + 6);
    QHeaderView* header = grdLimits_->horizontalHeader();
    // The description column takes whatever width is left after the three cap columns, which are
    // fixed at 120 pixels each.
    header->setSectionResizeMode(colDescription, QHeaderView::Stretch);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = colLocal; c < colCount; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        grdLimits_->setColumnWidth(c, 120);
    }

    auto* btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    // Ok only closes the window, because every change has already been written by the windows it
    // opened.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    btnAdd_ = new QPushButton(QStringLiteral("&Add..."), this);
    btnEdit_ = new QPushButton(QStringLiteral("&Edit..."), this);
    btnNewCycle_ = new QPushButton(QStringLiteral("&New Cycle..."), this);
    btnNewCycle_->setToolTip(QStringLiteral("Start the caps of a new cycle as a copy of the previous cycle's"));
    // With auto-default off, Enter activates Ok even when one of these buttons has the focus.
    for (QPushButton* b : {btnAdd_, btnEdit_, btnNewCycle_}) b->setAutoDefault(false);
    connect(btnAdd_, &QPushButton::clicked, this, &TCampaignLimitsForm::btnAddClick);
    connect(btnEdit_, &QPushButton::clicked, this, &TCampaignLimitsForm::btnEditClick);
    connect(btnNewCycle_, &QPushButton::clicked, this, &TCampaignLimitsForm::btnNewCycleClick);
    // Double-clicking either line of a record edits it, because currentLimit maps both grid rows
    // to the same entry.
    connect(grdLimits_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { btnEditClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd_);
    buttons->addWidget(btnEdit_);
    buttons->addWidget(btnNewCycle_);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    lblApplies_ = new QLabel(this);
    lblApplies_->setObjectName(QStringLiteral("lblApplies"));
    lblApplies_->setWordWrap(true);
    // The label stays hidden until FormCreate knows whether caps apply to the open committee.
    lblApplies_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblApplies_);
    layout->addWidget(grdLimits_, 1);
    layout->addLayout(buttons);
    resize(820, 460);
}

QString TCampaignLimitsForm::NoCapsNote(int cycle) {
    return QStringLiteral("Cycle %1 has no caps yet, so nothing is marked. Start them with \"New Cycle...\".").arg(cycle);
}

void TCampaignLimitsForm::FormCreate() {
    // `rows_` is replaced as a whole, and the grid below is rebuilt from it, so list index and
    // record index stay equal.
    rows_ = ReadLimits(dm_);
    const QList<LimitRow>& limits = rows_;
    const AppliedLimits applied = ReadAppliedLimits(book_);
    // True when at least one listed cap has the applied cycle; false for an empty list.
    const bool cycleHasCaps = std::any_of(limits.begin(), limits.end(), [&](const LimitRow& r) { return r.cycle == applied.cycle; });
    // Naming caps that do not exist would send the treasurer looking for a mark that is not there.
    lblApplies_->setText(!applied.applies || cycleHasCaps ? AppliedLimitsNote(applied) : NoCapsNote(applied.cycle));
    lblApplies_->setVisible(applied.applies);
    // When caps apply but none exist for the cycle, the focus is put on the button that can start
    // them.
    if (applied.applies && !cycleHasCaps) btnNewCycle_->setFocus();
    // Legislative and Statewide map to their own columns, and every other level maps to Local. The
    // value is -1 when no caps apply, which turns marking off.
    markedColumn_ = !applied.applies                         ? -1
                    : applied.level == OfficeLevel::Legislative ? int(colLegislative)
                    : applied.level == OfficeLevel::Statewide   ? int(colStatewide)
                                                                : int(colLocal);
    // Dropping every row first clears the items of the previous build.
    grdLimits_->setRowCount(0);
    // The shade alternates by record, not by grid row, so both lines of a record share one shade.
    const QColor shades[] = {grdLimits_->palette().color(QPalette::Base),
                             grdLimits_->palette().color(QPalette::AlternateBase)};
    int record = 0;
    for (const LimitRow& r : limits) {
        const QColor& shade = shades[record % 2];
        // Record `r` takes grid rows `2r` and `2r+1`; for example, the third record (record 2)
        // fills rows 4 and 5.
        const int row = record * 2;
        grdLimits_->setRowCount(row + 2);
        grdLimits_->setItem(row, colDescription, cell(r.description, Qt::AlignLeft, shade));
        grdLimits_->setItem(row, colLocal, cell(amountText(r.localLimit), Qt::AlignRight, shade));
        grdLimits_->setItem(row, colLegislative, cell(amountText(r.legislativeLimit), Qt::AlignRight, shade));
        grdLimits_->setItem(row, colStatewide, cell(amountText(r.statewideLimit), Qt::AlignRight, shade));
        // Only the first line of each record in the applied cycle is marked, and only in the cap
        // column of the committee's office level.
        if (markedColumn_ >= 0 && r.cycle == applied.cycle) {
            QTableWidgetItem* item = grdLimits_->item(row, markedColumn_);
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            // A marker shade of its own, so that it is not taken for the selection.
            item->setBackground(QColor(255, 236, 160));
            item->setForeground(QColor(Qt::black));
        }
        // The second line puts the cycle under the description, and the statute spans all three
        // cap columns (colCount - colLocal = 3).
        grdLimits_->setItem(row + 1, colDescription, cell(QString::number(r.cycle), Qt::AlignLeft, shade));
        grdLimits_->setItem(row + 1, colLocal, cell(r.statutes, Qt::AlignLeft, shade));
        grdLimits_->setSpan(row + 1, colLocal, 1, colCount - colLocal);
        ++record;
    }
}

int TCampaignLimitsForm::recordCount() const { return grdLimits_->rowCount() / 2; }

const LimitRow* TCampaignLimitsForm::currentLimit() const {
    // Integer division turns row -1 (no current row) into record 0, so the row itself must be
    // checked for >= 0. The bound check against `rows_` covers a grid that has outgrown the list.
    const int record = grdLimits_->currentRow() / 2;
    return grdLimits_->currentRow() >= 0 && record < rows_.size() ? &rows_.at(record) : nullptr;
}

// Finds the first entry whose cycle and contribution type both match. When no entry matches, the
// current cell is left as it was.
void TCampaignLimitsForm::locate(int cycle, int contributionType) {
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_.at(i).cycle != cycle || rows_.at(i).contributionType != contributionType) continue;
        grdLimits_->setCurrentCell(i * 2, colDescription);
        grdLimits_->scrollToItem(grdLimits_->item(i * 2, colDescription));
        return;
    }
}

void TCampaignLimitsForm::btnAddClick() {
    LimitRow start;
    // With a cap selected, the new cap takes that cap's cycle. Its type is raised to the highest
    // type listed for that cycle before the increment below.
    if (const LimitRow* l = currentLimit()) {
        start.cycle = l->cycle;
        for (const LimitRow& r : rows_)
            if (r.cycle == l->cycle) start.contributionType = std::max(start.contributionType, r.contributionType);
    } else {
        // With nothing selected, the cycle is the current year rounded up to an even year: 2025
        // gives 2026, and 2024 stays 2024.
        const int year = Clock::today().year();
        start.cycle = year + year % 2;
    }
    // The increment applies in both branches; in the else branch it counts up from LimitRow's own
    // default type.
    ++start.contributionType;
    // `true` opens the window as new, so the cycle and type can still be changed there.
    TLimitEditForm form(dm_, start, true, this);
    if (form.exec() != QDialog::Accepted) return;
    // The whole list is reread because the window has already written the cap. locate then finds
    // the cap by the key returned by `limit()`.
    FormCreate();
    locate(form.limit().cycle, form.limit().contributionType);
}

void TCampaignLimitsForm::btnEditClick() {
    const LimitRow* l = currentLimit();
    if (!l) return;
    // `false` disables the cycle and type fields, so the key handed back matches the row that was
    // edited.
    TLimitEditForm form(dm_, *l, false, this);
    if (form.exec() != QDialog::Accepted) return;
    FormCreate();
    locate(form.limit().cycle, form.limit().contributionType);
}

void TCampaignLimitsForm::btnNewCycleClick() {
    int latest = 0;
    // `latest` is the highest listed cycle, or 0 when the list is empty.
    for (const LimitRow& r : rows_) latest = std::max(latest, r.cycle);
    bool ok = false;
    // The suggested year is two after the latest cycle (2024 gives 2026), or the current year when
    // no caps exist. The spin step is 2 and the range is 1900 to 9998.
    const int cycle = QInputDialog::getInt(this, QStringLiteral("New Cycle"),
                                           QStringLiteral("Election year of the new cycle (the caps of the cycle "
                                                          "before it are copied, then edit them):"),
                                           latest > 0 ? latest + 2 : Clock::today().year(), 1900, 9998, 2, &ok);
    // Cancelling the prompt leaves `ok` false, and nothing is copied.
    if (ok) startCycle(cycle);
}

bool TCampaignLimitsForm::startCycle(int cycle) {
    QString problem;
    try {
        // A count of zero means nothing was copied; the text CopyPreviousCycleLimits left in
        // `problem` is shown as the warning.
        if (CopyPreviousCycleLimits(dm_, cycle, &problem) == 0) {
            dm_.prompter().warning(problem);
            return false;
        }
        // The reload runs inside the try block, so a DbError it throws is reported here too.
        FormCreate();
    } catch (const DbError& e) {
        dm_.prompter().error(QStringLiteral("The caps were not copied: ") + e.message());
        return false;
    }
    // `first` is the lowest contribution type in the new cycle, or 0 when none is listed, so the
    // window stands on the first copied cap.
    int first = 0;
    for (const LimitRow& r : rows_)
        if (r.cycle == cycle && (first == 0 || r.contributionType < first)) first = r.contributionType;
    locate(cycle, first);
    return true;
}

// --- One cap -------------------------------------------------------------------------------------

TLimitEditForm::TLimitEditForm(Tdm& dm, const LimitRow& row, bool isNew, QWidget* parent)
    : QDialog(parent), dm_(dm), isNew_(isNew), row_(row) {
    // When an existing cap is edited, the cycle and type spin boxes are disabled, so its key
    // cannot change.
    setObjectName(QStringLiteral("LimitEditForm"));
    setWindowTitle(isNew ? QStringLiteral("Add Campaign Limit") : QStringLiteral("Edit Campaign Limit"));

    edtCycle_ = new QSpinBox(this);
    edtCycle_->setRange(0, 9998);
    edtCycle_->setValue(row.cycle);
    edtCycle_->setEnabled(isNew);
    edtType_ = new QSpinBox(this);
    edtType_->setRange(0, 9999);
    edtType_->setValue(row.contributionType);
    edtType_->setEnabled(isNew);
    edtType_->setToolTip(QStringLiteral("The checks use type 1 for individuals, 2 for PACs and 3 for super PACs."));
    edtDescription_ = new QLineEdit(row.description, this);
    edtDescription_->setMaxLength(kLimitDescriptionWidth);
    // A cap with no valid revised date starts at January 1 of the year before its cycle: cycle
    // 2026 gives 2025-01-01.
    edtRevised_ = new DateField(row.revisedDate.isValid() ? row.revisedDate : QDate(row.cycle - 1, 1, 1), this);
    edtStatutes_ = new QLineEdit(row.statutes, this);
    edtStatutes_->setMaxLength(kLimitStatutesWidth);
    // The order here (local, statewide, legislative, then the two clean elections caps) must match
    // the labels below, `amountFields` in btnOkClick and the assignments to `r`. Reordering one of
    // them means reordering all of them.
    const std::optional<Currency> amounts[] = {row.localLimit, row.statewideLimit, row.legislativeLimit,
                                               row.ccecLegislativeLimit, row.ccecStatewideLimit};
    for (int i = 0; i < 5; ++i) {
        edtAmounts_[i] = new QLineEdit(WholeDollarsText(amounts[i]), this);
        edtAmounts_[i]->setAlignment(Qt::AlignRight);
        edtAmounts_[i]->setPlaceholderText(QStringLiteral("whole dollars"));
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Cycle (election year)"), edtCycle_);
    form->addRow(QStringLiteral("Contribution &Type"), edtType_);
    form->addRow(QStringLiteral("&Description"), edtDescription_);
    form->addRow(QStringLiteral("&Applies From"), edtRevised_);
    form->addRow(QStringLiteral("&Local"), edtAmounts_[0]);
    form->addRow(QStringLiteral("&Statewide"), edtAmounts_[1]);
    form->addRow(QStringLiteral("Le&gislative"), edtAmounts_[2]);
    form->addRow(QStringLiteral("Clean Elections Legislati&ve"), edtAmounts_[3]);
    form->addRow(QStringLiteral("Clean Elections State&wide"), edtAmounts_[4]);
    form->addRow(QStringLiteral("Applying Stat&ute"), edtStatutes_);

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
    // The width is fixed at 520 pixels, and the height is whatever the layout asks for.
    resize(520, sizeHint().height());
    connect(btnOk, &QPushButton::clicked, this, &TLimitEditForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    (isNew ? static_cast<QWidget*>(edtDescription_) : static_cast<QWidget*>(edtAmounts_[0]))->setFocus();
}

// Builds a LimitRow from the fields and hands it to SaveLimitChecked. On success the row is kept
// and the window accepts. On failure the window stays open and the focus moves to the field the
// result names.
void TLimitEditForm::btnOkClick() {
    // Same order as `edtAmounts_`, so a failing amount field maps to its editor by index.
    static const LimitField amountFields[] = {LimitField::Local, LimitField::Statewide, LimitField::Legislative,
                                              LimitField::CcecLegislative, LimitField::CcecStatewide};
    // An unreadable date stops the save before any row is built.
    if (!edtRevised_->checkReadable(dm_.prompter())) return;
    LimitRow r;
    r.cycle = edtCycle_->value();
    r.contributionType = edtType_->value();
    r.description = edtDescription_->text().trimmed();
    r.revisedDate = edtRevised_->date();
    r.statutes = edtStatutes_->text().trimmed();
    std::optional<Currency> amounts[5];
    // Each amount is parsed on its own into an optional value.
    for (int i = 0; i < 5; ++i) amounts[i] = ParseWholeDollars(edtAmounts_[i]->text());
    r.localLimit = amounts[0];
    r.statewideLimit = amounts[1];
    r.legislativeLimit = amounts[2];
    r.ccecLegislativeLimit = amounts[3];
    r.ccecStatewideLimit = amounts[4];
    const LimitSaveResult result = SaveLimitChecked(dm_, r, isNew_);
    if (result.saved) {
        // `row_` changes only on a successful save, so after Cancel `limit()` still returns the
        // row the window was opened with.
        row_ = r;
        accept();
        return;
    }
    // The amount fields fall through to the default branch and are matched by index. A field that
    // matches nothing leaves `focus` null, and nothing moves.
    QWidget* focus = nullptr;
    switch (result.field) {
    case LimitField::Cycle: focus = edtCycle_; break;
    case LimitField::ContributionType: focus = edtType_; break;
    case LimitField::Description: focus = edtDescription_; break;
    case LimitField::RevisedDate: focus = edtRevised_; break;
    case LimitField::Statutes: focus = edtStatutes_; break;
    default:
        for (int i = 0; i < 5; ++i)
            if (amountFields[i] == result.field) focus = edtAmounts_[i];
        break;
    }
    if (focus) {
        focus->setFocus();
        // Text is selected only when the failing editor is a QLineEdit; other editors just get the
        // focus.
        if (auto* edit = qobject_cast<QLineEdit*>(focus)) edit->selectAll();
    }
}

// FormCreate runs before exec, so a DbError or other std::exception is reported through
// `reportAppException` and the window is never shown.
void TCampaignLimitsForm::run(const Book& book, QWidget* parent) {
    Tdm& dm = book.dm();
    TCampaignLimitsForm form(book, parent);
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
