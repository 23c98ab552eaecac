/*
 * Shows one entry of an engine error at a time. The constructor lays out a heading, a counter, the
 * message and its codes above Prev, Next and Quit, then showEntry fills them for the entry at
 * current_. The click handlers move current_ only within the list and call showEntry again, which
 * also enables each step button only when there is an entry in its direction. Quit accepts the
 * dialog.
 */
#include "ui/base/db_error_browser_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TDbErrorBrowserForm::TDbErrorBrowserForm(const QList<DbErrorEntry>& entries, QWidget* parent)
    : QDialog(parent), entries_(entries) {
    setObjectName(QStringLiteral("DbErrorBrowserForm"));
    setWindowTitle(QStringLiteral("Database Error Browser"));
    auto* heading = new QLabel(QStringLiteral("Database Manager error(s) have occurred"), this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    lblCounter_ = new QLabel(this);
    lblMessage_ = new QLabel(this);
    lblMessage_->setWordWrap(true);
    lblMessage_->setMinimumSize(360, 60);
    lblMessage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The message can be selected with the mouse, so it can be copied.
    lblMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblCode_ = new QLabel(this);
    btnPrev_ = new QPushButton(QStringLiteral("< Prev"), this);
    btnNext_ = new QPushButton(QStringLiteral("Next >"), this);
    auto* btnQuit = new QPushButton(QStringLiteral("Quit"), this);
    connect(btnPrev_, &QPushButton::clicked, this, &TDbErrorBrowserForm::btnPrevClick);
    connect(btnNext_, &QPushButton::clicked, this, &TDbErrorBrowserForm::btnNextClick);
    connect(btnQuit, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrev_);
    buttons->addWidget(btnNext_);
    buttons->addStretch(1);
    buttons->addWidget(btnQuit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(lblCounter_);
    layout->addWidget(lblMessage_, 1);
    layout->addWidget(lblCode_);
    layout->addLayout(buttons);
    showEntry();
}

QString TDbErrorBrowserForm::counterText() const { return lblCounter_->text(); }
QString TDbErrorBrowserForm::messageText() const { return lblMessage_->text(); }
QString TDbErrorBrowserForm::codeText() const { return lblCode_->text(); }

void TDbErrorBrowserForm::btnPrevClick() {
    // At the first entry the index stays and the view is only redrawn.
    if (current_ > 0) --current_;
    showEntry();
}

void TDbErrorBrowserForm::btnNextClick() {
    // With three entries current_ stops at 2, so Next on the last entry only redraws.
    if (current_ + 1 < entries_.size()) ++current_;
    showEntry();
}

void TDbErrorBrowserForm::showEntry() {
    const int m = int(entries_.size());
    btnPrev_->setEnabled(current_ > 0);
    btnNext_->setEnabled(current_ + 1 < m);
    // An empty list leaves both buttons disabled (0 is neither above 0 nor below 0) and clears the
    // labels, so entries_[0] is never read.
    if (m == 0) {
        lblCounter_->clear();
        lblMessage_->clear();
        lblCode_->clear();
        return;
    }
    const DbErrorEntry& e = entries_[current_];
    // current_ counts from zero: the second of three entries shows "Error 2 of 3".
    lblCounter_->setText(QStringLiteral("Error ") + QString::number(current_ + 1) + QStringLiteral(" of ") +
                         QString::number(m));
    lblMessage_->setText(e.message);
    // The four codes appear in the order category, code, sub-code, native code, separated by "; ".
    lblCode_->setText(QStringLiteral("Code( ") + e.category + QStringLiteral("; ") + e.code + QStringLiteral("; ") +
                      e.subCode + QStringLiteral("; ") + e.nativeCode + QStringLiteral(")"));
}
