/*
 * Shows a modal log window that runs the committee-wide limit check once, kStartDelayMs after the
 * window is first shown. While the check runs, `mayClose_` is false, so the close box, Escape and
 * the Close button do nothing. finishCheck then either accepts the window at once (automatic mode)
 * or enables Close. The check reports through a callback: status lines go to the label, and other
 * lines go to the log in their tone's colour, with a repaint after each one. printLog lays out a
 * copy of the log whole line by whole line between a title band and a page-number foot.
 */
#include "ui/limits/checkup_results_form.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <memory>

#include "core/limits/limits.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/opt_data.h"
#include "store/db_error.h"
#include "store/tdm.h"

TCheckupResultsForm::TCheckupResultsForm(const Book& book, bool automatic, QWidget* parent)
    : QDialog(parent), book_(book), dm_(book.dm()), automatic_(automatic) {
    setObjectName(QStringLiteral("CheckupResultsForm"));
    setWindowTitle(QStringLiteral("Checkup Results"));
    setModal(true);

    auto* grpMessages = new QGroupBox(QStringLiteral("Messages"), this);
    memLog_ = new QTextEdit(grpMessages);
    memLog_->setObjectName(QStringLiteral("memLog"));
    memLog_->setReadOnly(true);
    memLog_->setLineWrapMode(QTextEdit::WidgetWidth);
    auto* messagesLayout = new QVBoxLayout(grpMessages);
    messagesLayout->addWidget(memLog_);

    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setFrameShape(QFrame::StyledPanel);
    lblStatus_->setFrameShadow(QFrame::Sunken);
    lblStatus_->setMinimumHeight(lblStatus_->fontMetrics().height() + 6);

    btnClose_ = new QPushButton(QStringLiteral("Close"), this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->setDefault(true);
    // Close stays disabled until finishCheck enables it.
    btnClose_->setEnabled(false);
    btnPrintLog_ = new QPushButton(QStringLiteral("Print Log"), this);
    btnPrintLog_->setObjectName(QStringLiteral("btnPrintLog"));
    btnPrintLog_->setAutoDefault(false);
    connect(btnClose_, &QPushButton::clicked, this, &TCheckupResultsForm::btnCloseClick);
    connect(btnPrintLog_, &QPushButton::clicked, this, &TCheckupResultsForm::btnPrintLogClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnPrintLog_);
    buttons->addWidget(btnClose_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpMessages, 1);
    layout->addLayout(buttons);
    layout->addWidget(lblStatus_);
    resize(620, 420);

    // A single-shot timer started from showEvent, so the window is painted before the check
    // begins.
    tmrStart_ = new QTimer(this);
    tmrStart_->setSingleShot(true);
    tmrStart_->setInterval(kStartDelayMs);
    connect(tmrStart_, &QTimer::timeout, this, &TCheckupResultsForm::tmrStartTimer);
}

void TCheckupResultsForm::run(const Book& book, bool automatic, QWidget* parent) {
    TCheckupResultsForm form(book, automatic, parent);
    form.exec();
}

QString TCheckupResultsForm::statusText() const { return lblStatus_->text(); }

void TCheckupResultsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // `started_` keeps the timer from starting again when the window is shown a second time.
    if (!started_) tmrStart_->start();
}

void TCheckupResultsForm::closeEvent(QCloseEvent* event) {
    // Closing is refused until the check has ended.
    if (!mayClose_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TCheckupResultsForm::reject() {
    // Escape calls reject; while the check runs, the call is ignored.
    if (mayClose_) QDialog::reject();
}

namespace {
// The colour of a line of the committee-wide check: violations red, "no violations" blue.
QColor ToneColour(LimitTone tone) {
    switch (tone) {
    case LimitTone::Violation: return Qt::red;
    case LimitTone::AllClear: return Qt::blue;
    case LimitTone::Plain: break;
    }
    return Qt::black;
}
}  // namespace

// Appends one coloured line and scrolls the log to the bottom.
void TCheckupResultsForm::addLogLine(const QColor& colour, const QString& text) {
    QTextCursor cursor(memLog_->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour);
    // The first line is written into the document's existing empty block; only later lines open a
    // new block, so the log never starts with a blank line.
    if (lineCount_ > 0) cursor.insertBlock(QTextBlockFormat(), format);
    cursor.setBlockCharFormat(format);
    cursor.insertText(text, format);
    ++lineCount_;
    memLog_->verticalScrollBar()->setValue(memLog_->verticalScrollBar()->maximum());
}

void TCheckupResultsForm::setStatus(const QString& text) { lblStatus_->setText(text); }

void TCheckupResultsForm::tmrStartTimer() {
    // The `started_` check makes the check run once even if the handler is called again.
    tmrStart_->stop();
    if (started_) return;
    started_ = true;
    mayClose_ = false;
    btnClose_->setEnabled(false);

    addLogLine(Qt::black, QStringLiteral("Checking for limit violations"));
    // Repaint after every line so that a long scan shows its progress; user input waits until
    // the check has ended.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        // In automatic mode the DisableLimitViolationsCheck option skips the check; a manual check
        // always runs. Either way, the check runs only when ReadLimitCommittee reports
        // committeeTypeId 1.
        const bool checks = !dm_.opt().DisableLimitViolationsCheck || !automatic_;
        if (checks && ReadLimitCommittee(book_).committeeTypeId == 1) {
            const bool found = CheckLimitViolations(book_, [this](int kind, LimitTone tone, const QString& text) {
                if (kind == kLimitStatusLine) setStatus(text);
                else addLogLine(ToneColour(tone), text);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
            // A check that could not run stays in sight, as a violation does.
            if (found || !LimitCheckCanRun(dm_)) automatic_ = false;
        }
    } catch (const DbError& e) {
        // On an error the status line is cleared and the error reported, and finishCheck below
        // still runs, so the window can be closed.
        setStatus(QString());
        dm_.reportAppException(e.message());
    } catch (const std::exception& e) {
        setStatus(QString());
        dm_.reportAppException(QString::fromLocal8Bit(e.what()));
    }
    finishCheck();
}

void TCheckupResultsForm::finishCheck() {
    mayClose_ = true;
    // In automatic mode with nothing found, the window closes by itself.
    if (automatic_) {
        accept();
        return;
    }
    btnClose_->setEnabled(true);
    btnClose_->setFocus();
}

void TCheckupResultsForm::btnCloseClick() {
    if (mayClose_) accept();
}

void TCheckupResultsForm::btnPrintLogClick() {
    QPrinter printer(QPrinter::HighResolution);
    // The printer named in the options is preselected when one is set.
    if (!dm_.opt().Printer.isEmpty()) printer.setPrinterName(dm_.opt().Printer);
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // printLog returns 0 only when the painter cannot begin on the printer.
    if (printLog(printer) == 0) dm_.prompter().error(QStringLiteral("The log could not be printed."));
}

int TCheckupResultsForm::printLog(QPagedPaintDevice& device) const {
    QPainter painter;
    if (!painter.begin(&device)) return 0;

    // Sizes are in inches times the DPI: the band is 0.6, the foot 0.4 and each gap 0.15. At 600
    // dpi that gives 360, 240 and 90 device units.
    const double dpi = device.logicalDpiY();
    const double width = device.width();
    const double height = device.height();
    const double bandHeight = dpi * 0.6;
    const double footHeight = dpi * 0.4;
    const double gap = dpi * 0.15;

    QFont titleFont(QStringLiteral("Helvetica"), 14, QFont::Bold);
    QFont smallFont(QStringLiteral("Helvetica"), 9);
    QFont textFont(QStringLiteral("Helvetica"), 10);

    // A clone is laid out for the printer's device and font, so the log on screen keeps its own
    // layout.
    std::unique_ptr<QTextDocument> doc(memLog_->document()->clone());
    doc->documentLayout()->setPaintDevice(&device);
    doc->setDefaultFont(textFont);
    doc->setDocumentMargin(0);
    // The body lies between the band and the foot, with one gap on each side; its height is the
    // page height minus the band, the foot and two gaps.
    const QRectF body(0, bandHeight + gap, width, height - bandHeight - footHeight - 2 * gap);
    doc->setTextWidth(body.width());
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // The result is not used; the call forces the layout so that the block and line positions
    // below are valid.
    layout->documentSize();  // lays the text out

    // Whole lines go on each page, so that a line at a page break is neither cut nor printed
    // twice.
    struct PrintLine {
        QTextLine line;
        QPointF blockPosition;
    };
    struct Page {
        double top = 0;
        QList<PrintLine> lines;
    };
    // The list starts with one empty page, so an empty log still prints one page with its band and
    // foot.
    QList<Page> pageList{Page{}};
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QPointF position = layout->blockBoundingRect(block).topLeft();
        const QTextLayout* blockLayout = block.layout();
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            const double top = position.y() + line.y();
            Page* page = &pageList.last();
            // The first line of a page sets that page's top. A later line starts a new page when
            // its bottom minus the page top exceeds the body height: with a body of 1000, a page
            // top of 0 and a line at 980 of height 30, 1010 > 1000, so a new page starts with top
            // 980.
            if (page->lines.isEmpty()) page->top = top;
            else if (top + line.height() - page->top > body.height()) {
                pageList.append(Page{top, {}});
                page = &pageList.last();
            }
            page->lines.append({line, position});
        }
    }
    const int pages = static_cast<int>(pageList.size());

    const QString printed = Clock::today().toString(QStringLiteral("MM/dd/yyyy"));
    for (int page = 0; page < pages; ++page) {
        // Every page after the first needs its own newPage call.
        if (page > 0) device.newPage();

        // Title band.
        painter.setPen(Qt::black);
        painter.setFont(titleFont);
        const QRectF band(0, 0, width, bandHeight);
        painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
        painter.setFont(smallFont);
        painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, printed);
        // A pen width of dpi / 72 is one point at any resolution.
        painter.setPen(QPen(Qt::black, dpi / 72.0));
        painter.drawLine(QPointF(0, bandHeight), QPointF(width, bandHeight));

        // The lines of this page.
        painter.save();
        // Shifts the document so that this page's top y lands at the body's top edge.
        painter.translate(body.left(), body.top() - pageList.at(page).top);
        painter.setPen(Qt::black);
        for (const PrintLine& l : pageList.at(page).lines) l.line.draw(&painter, l.blockPosition);
        painter.restore();

        // Foot.
        painter.setPen(Qt::black);
        painter.setFont(smallFont);
        painter.drawText(QRectF(0, height - footHeight, width, footHeight), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Page: ") + QString::number(page + 1));
    }
    painter.end();
    // Once the painter has begun, at least one page has been printed.
    return pages;
}
