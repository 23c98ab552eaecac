/*
 * Holds two dialogs for report output: a modal "Report Setup" that returns one of three
 * destinations, and a "Report Preview" that shows a PageModel. The preview lays nothing out
 * itself. Its QPrintPreviewWidget asks for pages through paintRequested, and the form answers by
 * running PaintPages over the held pages onto a PDF-format QPrinter used only as a canvas. Toolbar
 * actions and their shortcuts call the navigation and zoom methods, which move the widget and then
 * refresh the "Page X of Y" label. Printing is handed back to the caller's callback.
 */
#include "ui/reports/report_preview_form.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/reports/report_painter.h"

TReportSetupForm::TReportSetupForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReportSetupForm"));
    setWindowTitle(QStringLiteral("Report Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Report Destination"), this);
    auto* g = new QVBoxLayout(group);
    rbPreview_ = new QRadioButton(QStringLiteral("Pre&view"), group);
    rbPrinter_ = new QRadioButton(QStringLiteral("&Printer"), group);
    rbFile_ = new QRadioButton(QStringLiteral("&File (PDF)"), group);
    // Preview starts checked, so destination() reaches its final return unless the person picks
    // another button.
    rbPreview_->setChecked(true);
    g->addWidget(rbPreview_);
    g->addWidget(rbPrinter_);
    g->addWidget(rbFile_);
    layout->addWidget(group);
    auto* box = new QDialogButtonBox(this);
    btnOk_ = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk_->setDefault(true);
    box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

// The three buttons share one group box and are mutually exclusive, so at most one of the first
// two checks can match; otherwise the result is Preview.
TReportSetupForm::Destination TReportSetupForm::destination() const {
    if (rbPrinter_->isChecked()) return Printer;
    if (rbFile_->isChecked()) return File;
    return Preview;
}

// `*destination` is written only when the dialog is accepted; after Cancel the caller's variable
// keeps whatever it held.
bool TReportSetupForm::choose(QWidget* parent, Destination* destination) {
    TReportSetupForm form(parent);
    if (form.exec() != QDialog::Accepted) return false;
    *destination = form.destination();
    return true;
}

// `pages` is kept by reference, not copied, so the PageModel must outlive the form. `print` may be
// empty, in which case the Print action does nothing.
TReportPreviewForm::TReportPreviewForm(const PageModel& pages, std::function<void()> print, QWidget* parent)
    : QDialog(parent), pages_(pages), print_(std::move(print)) {
    setObjectName(QStringLiteral("ReportPreviewForm"));
    setWindowTitle(QStringLiteral("Report Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Only a canvas for the preview: the pages are drawn by the same painter as on paper.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    // Zero margins together with setFullPage(true) put the painter's origin at the paper corner of
    // a Letter portrait sheet, matching how PaintPages is used on paper.
    printer_->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer_->setFullPage(true);
    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    // Every rebuild of the preview (updatePreview) emits this signal; all of pages_ is painted
    // again, and the widget takes its page count from what was drawn.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        QPainter painter(printer);
        PaintPages(painter, pages_);
    });
    // Keeps the label in step when the current page changes without a toolbar action, for example
    // by scrolling with the mouse wheel.
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, [this] { updatePageLabel(); });

    auto* bar = new QToolBar(this);
    // Adds one toolbar action with its shortcut and a tooltip showing the key in native form, such
    // as "Zoom In (Ctrl++)", and wires it to the given member slot.
    const auto action = [&](const QString& text, const QKeySequence& key, void (TReportPreviewForm::*slot)()) {
        QAction* a = bar->addAction(text);
        a->setShortcut(key);
        a->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(QStringLiteral("&Print..."), QKeySequence::Print, &TReportPreviewForm::printClick);
    bar->addSeparator();
    action(QStringLiteral("First"), QKeySequence(Qt::CTRL | Qt::Key_Home), &TReportPreviewForm::firstPage);
    action(QStringLiteral("Previous"), QKeySequence(Qt::Key_PageUp), &TReportPreviewForm::previousPage);
    lblPage_ = new QLabel(bar);
    lblPage_->setMinimumWidth(110);
    lblPage_->setAlignment(Qt::AlignCenter);
    bar->addWidget(lblPage_);
    action(QStringLiteral("Next"), QKeySequence(Qt::Key_PageDown), &TReportPreviewForm::nextPage);
    action(QStringLiteral("Last"), QKeySequence(Qt::CTRL | Qt::Key_End), &TReportPreviewForm::lastPage);
    bar->addSeparator();
    action(QStringLiteral("Zoom In"), QKeySequence::ZoomIn, &TReportPreviewForm::zoomIn);
    action(QStringLiteral("Zoom Out"), QKeySequence::ZoomOut, &TReportPreviewForm::zoomOut);
    action(QStringLiteral("100 %"), QKeySequence(Qt::CTRL | Qt::Key_0), &TReportPreviewForm::actualSize);
    action(QStringLiteral("Fit Width"), QKeySequence(Qt::CTRL | Qt::Key_W), &TReportPreviewForm::fitWidth);
    bar->addSeparator();
    QAction* close = bar->addAction(QStringLiteral("&Close"));
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    // Closing accepts the dialog, so exec() returns Accepted whether the person closes with the
    // button or Escape.
    connect(close, &QAction::triggered, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(preview_, 1);
    // The zoom is set before the first updatePreview, so the first rendering is already at 100 %;
    // the label is filled afterwards, once the page count is known.
    actualSize();
    preview_->updatePreview();
    updatePageLabel();
}

// The preview draws on the printer until it is gone.
TReportPreviewForm::~TReportPreviewForm() { delete preview_; }

int TReportPreviewForm::currentPage() const { return preview_->currentPage(); }
int TReportPreviewForm::pageCount() const { return preview_->pageCount(); }
double TReportPreviewForm::zoomFactor() const { return preview_->zoomFactor(); }

void TReportPreviewForm::updatePageLabel() {
    lblPage_->setText(QStringLiteral("Page %1 of %2").arg(preview_->currentPage()).arg(preview_->pageCount()));
}

void TReportPreviewForm::firstPage() {
    preview_->setCurrentPage(1);
    updatePageLabel();
}
void TReportPreviewForm::previousPage() {
    // Clamped at page 1: on the first page, Previous stays there.
    preview_->setCurrentPage(std::max(1, preview_->currentPage() - 1));
    updatePageLabel();
}
void TReportPreviewForm::nextPage() {
    // Clamped at the last page: with 3 pages and page 3 shown, min(3, 4) keeps page 3.
    preview_->setCurrentPage(std::min(preview_->pageCount(), preview_->currentPage() + 1));
    updatePageLabel();
}
void TReportPreviewForm::lastPage() {
    preview_->setCurrentPage(preview_->pageCount());
    updatePageLabel();
}
void TReportPreviewForm::zoomIn() { preview_->zoomIn(); }
void TReportPreviewForm::zoomOut() { preview_->zoomOut(); }
void TReportPreviewForm::actualSize() {
    // Switching to a custom zoom leaves the fit-to-width mode that fitWidth sets, then shows the
    // pages at factor 1.0.
    preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview_->setZoomFactor(1.0);
}
void TReportPreviewForm::fitWidth() { preview_->fitToWidth(); }

void TReportPreviewForm::printClick() {
    if (print_) print_();
}
