/*
 * Runs CheckReport for one report and lists the findings in a read-only four-column grid, with
 * errors in red and a totals line beneath. The constructor runs the first check, so findings() is
 * filled as soon as the form exists. ConfirmFilingAfterReportCheck relies on this to return
 * without showing anything when there are no errors. A double click opens a transaction in the
 * entry window that fits its accounts, or a name in the name window. Check Again reruns the check
 * and refills the grid. The form is either a frame child (OpenReportCheck) or a modal dialog that
 * offers File anyway.
 */
#include "ui/reports/report_check_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/ledger/account_register.h"
#include "core/ledger/kinds.h"
#include "core/ledger/posting.h"
#include "core/reports/report_dates.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/tdm.h"
#include "ui/base/child_window_host.h"
#include "ui/ledger/general_transaction_form.h"
#include "ui/ledger/mtype_transaction_form.h"
#include "ui/names/name_entry_form.h"

namespace {
// This is the key under which OpenReportCheck adds the form to the frame.
const QString kClassName = QStringLiteral("TReportCheckForm");
}

TReportCheckForm::TReportCheckForm(const Book& book, ReportCommittee committee, ReportContext context, QWidget* parent)
    : QDialog(parent), book_(book), committee_(std::move(committee)), context_(std::move(context)) {
    setWindowTitle(QStringLiteral("Report Check"));
    auto* layout = new QVBoxLayout(this);
    lblReport_ = new QLabel(this);
    lblReport_->setWordWrap(true);
    // Both dates of the reported period are shown as MM/dd/yyyy.
    lblReport_->setText(QStringLiteral("%1, %2 through %3. Double click a finding to open its row or name.")
                            .arg(context_.reportName, context_.periodBegin.toString(QStringLiteral("MM/dd/yyyy")),
                                 context_.periodEnd.toString(QStringLiteral("MM/dd/yyyy"))));
    layout->addWidget(lblReport_);

    // The table starts with zero rows; the four columns follow the Column enum.
    grdFindings_ = new QTableWidget(0, 4, this);
    grdFindings_->setHorizontalHeaderLabels(
        {QStringLiteral("Code"), QStringLiteral("Severity"), QStringLiteral("Row or Name"), QStringLiteral("Message")});
    grdFindings_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFindings_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFindings_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdFindings_->setWordWrap(true);
    grdFindings_->verticalHeader()->hide();
    // Each finding as tall as its message wrapped at the window's width.
    grdFindings_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The Message column takes whatever width the three fixed columns leave.
    grdFindings_->horizontalHeader()->setStretchLastSection(true);
    grdFindings_->setColumnWidth(ColCode, 100);
    grdFindings_->setColumnWidth(ColSeverity, 70);
    grdFindings_->setColumnWidth(ColReference, 90);
    connect(grdFindings_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openFinding(row); });
    layout->addWidget(grdFindings_, 1);

    lblTotals_ = new QLabel(this);
    layout->addWidget(lblTotals_);

    auto* buttons = new QHBoxLayout;
    btnCheckAgain_ = new QPushButton(QStringLiteral("Check Again"), this);
    connect(btnCheckAgain_, &QPushButton::clicked, this, &TReportCheckForm::btnCheckAgainClick);
    btnFileAnyway_ = new QPushButton(QStringLiteral("File anyway"), this);
    btnFileAnyway_->hide();
    // File anyway accepts the dialog, but stays hidden until setFilingMode.
    connect(btnFileAnyway_, &QPushButton::clicked, this, &QDialog::accept);
    btnClose_ = new QPushButton(QStringLiteral("Close"), this);
    btnClose_->setDefault(true);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnCheckAgain_);
    buttons->addStretch(1);
    buttons->addWidget(btnFileAnyway_);
    buttons->addWidget(btnClose_);
    layout->addLayout(buttons);
    resize(860, 420);

    // The first check runs before the form is shown, so even a form that is never shown has its
    // findings.
    btnCheckAgainClick();
}

void TReportCheckForm::reject() {
    // Inside the main window the frame's child window closes with the form (Escape too).
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->close();
        return;
    }
    QDialog::reject();
}

void TReportCheckForm::setFilingMode() {
    btnFileAnyway_->show();
    btnClose_->setText(QStringLiteral("Cancel"));
}

void TReportCheckForm::btnCheckAgainClick() {
    // The wait cursor is restored on both paths before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        findings_ = CheckReport(book_, committee_, context_, Clock::today());
        QApplication::restoreOverrideCursor();
    } catch (const DbError& e) {
        QApplication::restoreOverrideCursor();
        // After a failure, the old findings are dropped so the grid does not show results from an
        // earlier check.
        findings_.clear();
        book_.dm().prompter().error(QStringLiteral("The report could not be checked: ") + e.message());
    }
    // Runs after both success and failure, so the grid always matches findings_.
    fill();
}

void TReportCheckForm::fill() {
    // setRowCount drops rows left over from a longer earlier list; setItem replaces the items in
    // the remaining rows.
    grdFindings_->setRowCount(int(findings_.size()));
    for (int r = 0; r < findings_.size(); ++r) {
        const ReportFinding& f = findings_.at(r);
        // The cell order follows the Column enum.
        const QStringList cells{f.code, f.severityText(), f.referenceText(), f.message};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (f.isError()) item->setForeground(Qt::red);
            if (c == ColMessage) item->setToolTip(f.message);
            grdFindings_->setItem(r, c, item);
        }
    }
    // An empty list gets the ready-to-file line instead of the totals.
    lblTotals_->setText(findings_.isEmpty() ? QStringLiteral("No findings: the report is ready to file.")
                                            : FindingsTotalLine(findings_));
    // Selects the first finding's message cell.
    if (!findings_.isEmpty()) grdFindings_->setCurrentCell(0, ColMessage);
}

void TReportCheckForm::openFinding(int row) {
    // Rows outside the findings list are ignored.
    if (row < 0 || row >= findings_.size()) return;
    const ReportFinding& f = findings_.at(row);
    Tdm& dm = book_.dm();
    try {
        if (f.reference == ReportFinding::Reference::Transaction) {
            // The transaction is read again because it may have been deleted since the check ran;
            // a missing row only shows a message.
            const std::optional<TransactionRow> stored = ReadTransaction(book_, f.id);
            if (!stored) {
                dm.prompter().error(QStringLiteral("The row T:%1 no longer exists. Choose Check Again.").arg(f.id));
                return;
            }
            // If KindForAccounts finds a kind for the debit and credit accounts, the typed entry
            // window opens; otherwise the general transaction window opens at 20,20 inside this
            // form.
            if (const std::optional<int> kind = KindForAccounts(stored->debitAccountId, stored->creditAccountId))
                TMTypeTransactionForm::openEdit(book_, *kind, f.id, this);
            else
                TGeneralTransactionForm::open(book_, f.id, this, mapToGlobal(QPoint(20, 20)));
            // Runs after the entry window call returns, for this transaction only.
            RefreshPaidMarksAfterEdit(book_, f.id);
        } else if (f.reference == ReportFinding::Reference::Name) {
            TNameEntryForm::edit(book_, 1, f.id, QString(), this);
        }
    } catch (const DbError& e) {
        dm.prompter().error(e.message());
    }
    // Focus returns to the grid after the entry window, or after an error message.
    grdFindings_->setFocus();
}

TReportCheckForm* OpenReportCheck(ChildWindowHost& frame, const Book& book, const ReportCommittee& committee,
                                  const ReportContext& context) {
    auto* form = new TReportCheckForm(book, committee, context);
    // The form and its subwindow are both deleted when closed.
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = frame.addChildWindow(form, -1, kClassName);
    // If the frame returns no subwindow, the form is shown as a top-level window.
    if (sub) {
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        frame.activateChildWindow(sub);
    } else {
        form->show();
    }
    return form;
}

bool ConfirmFilingAfterReportCheck(QWidget* parent, const Book& book, const ReportCommittee& committee,
                                   const ReportContext& context) {
    // The form lives on the stack; its constructor has already run the check.
    TReportCheckForm form(book, committee, context, parent);
    // Only errors block filing: findings that are not errors let it go on without showing the
    // form.
    if (CountErrors(form.findings()) == 0) return true;
    form.setFilingMode();
    // Only File anyway accepts; Cancel and Escape reject, which stops the filing.
    return form.exec() == QDialog::Accepted;
}
