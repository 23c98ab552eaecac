/*
 * Runs one electronic filing inside a modal dialog with two pages: the first waits for "Send
 * Filing >>", and the second shows status lines, a progress bar and finally a one-line verdict.
 * The click handler switches to the second page and calls the filing's send, which blocks. While
 * it blocks, the window keeps painting only through event pumping in the status handler and the
 * render-progress sink. The flags running_ and finished_ are shared by the click handler, reject
 * and closeEvent. While a send is in progress, or the second page has no verdict yet, Escape and
 * the close box are ignored; after the verdict, either one accepts the dialog.
 */
#include "ui/filing/electronic_filing_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// The report is held by reference, so it must outlive the dialog; run does this by keeping the
// dialog on its own stack frame. The filing is built from dm, and its signals are wired to this
// dialog further down.
TElectronicFilingForm::TElectronicFilingForm(Tdm& dm, const TLedraReport& report, const FilingRequest& request,
                                             QWidget* parent)
    : QDialog(parent), dm_(dm), report_(report), request_(request), filing_(dm) {
    setObjectName(QStringLiteral("ElectronicFilingForm"));
    setWindowTitle(QStringLiteral("Electronic Filing"));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);

    auto* start = new QWidget(pages_);
    auto* startLayout = new QVBoxLayout(start);
    auto* text = new QLabel(QStringLiteral("We're ready to file electronically.  Press continue to start filing process.  "
                                           "Ensure that you have internect access."),
                            start);
    text->setWordWrap(true);
    startLayout->addWidget(text);
    startLayout->addStretch();
    auto* startButtons = new QHBoxLayout;
    startButtons->addStretch();
    btnSend_ = new QPushButton(QStringLiteral("Send Filing >>"), start);
    btnSend_->setDefault(true);
    btnSend_->setAutoDefault(true);
    startButtons->addWidget(btnSend_);
    startLayout->addLayout(startButtons);
    // The start page is index 0 and the work page is index 1. btnSendClick, reject and closeEvent
    // all test for index 1, so the order of these addWidget calls matters.
    pages_->addWidget(start);

    auto* work = new QWidget(pages_);
    auto* workLayout = new QVBoxLayout(work);
    lblVerdict_ = new QLabel(work);
    lblVerdict_->setObjectName(QStringLiteral("lblVerdict"));
    lblVerdict_->setWordWrap(true);
    // Hidden until btnSendClick fills in the outcome.
    lblVerdict_->setVisible(false);
    workLayout->addWidget(lblVerdict_);
    lstStatus_ = new QListWidget(work);
    lstStatus_->setObjectName(QStringLiteral("lstStatus"));
    lstStatus_->setSelectionMode(QAbstractItemView::NoSelection);
    lstStatus_->setFocusPolicy(Qt::NoFocus);
    QFont bold = lstStatus_->font();
    bold.setBold(true);
    // Every status line is drawn in the list's font made bold.
    lstStatus_->setFont(bold);
    lstStatus_->setWordWrap(true);
    workLayout->addWidget(lstStatus_);
    progress_ = new QProgressBar(work);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    workLayout->addWidget(progress_);
    auto* workButtons = new QHBoxLayout;
    workButtons->addStretch();
    btnDone_ = new QPushButton(QStringLiteral("Done"), work);
    // Shown only after send returns, so the dialog cannot be accepted through it while the filing
    // is still running.
    btnDone_->setVisible(false);
    workButtons->addWidget(btnDone_);
    workLayout->addLayout(workButtons);
    pages_->addWidget(work);

    connect(btnSend_, &QPushButton::clicked, this, &TElectronicFilingForm::btnSendClick);
    connect(btnDone_, &QPushButton::clicked, this, &QDialog::accept);
    // Each status line is appended as it arrives, and addStatus pumps events so the list repaints
    // during the blocking send.
    connect(&filing_, &ElectronicFiling::status, this, &TElectronicFilingForm::addStatus);
    // The transfer reports progress from inside its own event loop, which repaints the bar; running
    // events again from within the transfer's signals can leave the upload waiting for data forever.
    connect(&filing_, &ElectronicFiling::progress, this,
            [this](int percent) { progress_->setValue(qBound(0, percent, 100)); });
    // renderProgress_ is declared before filing_, so it is built first and destroyed after
    // filing_. The pointer handed over here therefore stays valid for filing_'s whole life.
    filing_.setRenderProgress(&renderProgress_);
    resize(560, 380);
}

void TElectronicFilingForm::RenderProgress::setStep(const QString&) {
    // The step text is ignored. The call only lets queued paint and timer events run; user input
    // is excluded, so no click can re-enter the dialog while pages are rendered.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TElectronicFilingForm::addStatus(const QString& line) {
    lstStatus_->addItem(line);
    lstStatus_->scrollToBottom();
    // User input is kept out of this pump as well, so, for example, a second click on Send cannot
    // be delivered while send is still on the stack.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TElectronicFilingForm::btnSendClick() {
    // Together with the flags set below, this makes send run at most once per dialog: not again
    // while running, and not after a verdict.
    if (running_ || finished_) return;
    running_ = true;
    pages_->setCurrentIndex(1);
    // Lets the work page paint before send blocks the event loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Returns only when the filing has ended. The outcome is kept both for outcome() and for the
    // verdict text.
    outcome_ = filing_.send(report_, request_);
    running_ = false;
    // The treasurer must not miss whether the filing went in.
    lblVerdict_->setText(outcome_.accepted ? QStringLiteral("Your filing was accepted. Receipt: ") + outcome_.receipt
                                           : QStringLiteral("Your filing was NOT accepted."));
    // Both verdicts are bold 12pt; a refusal is also drawn in dark red, while an acceptance keeps
    // the default colour.
    lblVerdict_->setStyleSheet(outcome_.accepted ? QStringLiteral("QLabel { font-weight: bold; font-size: 12pt; }")
                                                 : QStringLiteral("QLabel { color: #b00000; font-weight: bold; "
                                                                  "font-size: 12pt; }"));
    lblVerdict_->setVisible(true);
    // Set before Done is shown, so from here on reject and closeEvent accept the dialog instead of
    // ignoring the request.
    finished_ = true;
    btnDone_->setVisible(true);
    btnDone_->setDefault(true);
    btnDone_->setFocus();
}

void TElectronicFilingForm::reject() {
    // Before sending the window may go away; once sending has started, only "Done" closes it.
    if (running_ || (pages_->currentIndex() == 1 && !finished_)) return;
    if (finished_) {
        // After the verdict, Escape ends the dialog as accepted, the same as pressing Done.
        accept();
        return;
    }
    QDialog::reject();
}

void TElectronicFilingForm::closeEvent(QCloseEvent* event) {
    // The same condition as in reject, applied to the window's close box.
    if (running_ || (pages_->currentIndex() == 1 && !finished_)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TElectronicFilingForm::run(Tdm& dm, const TLedraReport& report, const FilingRequest& request, QWidget* parent) {
    // exec blocks until the dialog closes. The dialog, its filing and its sink are then destroyed
    // when run returns.
    TElectronicFilingForm form(dm, report, request, parent);
    form.exec();
}
