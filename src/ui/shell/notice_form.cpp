/*
 * A dialog that stays on top and shows a notice as read-only text. On "Close" it passes the
 * inverse of the "Don't Show Again" box to the callback, then closes and frees itself.
 * readNoticeFile turns an RTF file into the plain text the dialog takes.
 */
#include "ui/shell/notice_form.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "core/shell/rtf_text.h"

TNoticeForm::TNoticeForm(const QString& text, std::function<void(bool)> onClose, QWidget* parent)
    : QDialog(parent), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("NoticeForm"));
    // With WA_DeleteOnClose, close() frees the dialog, so it has to be created with new and never
    // placed on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Notice"));
    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    memo_->setPlainText(text);
    chkDontShow_ = new QCheckBox(QStringLiteral("Don't Show Again"), this);
    auto* btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &TNoticeForm::btnCloseClick);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkDontShow_);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_, 1);
    layout->addLayout(bottom);
    resize(560, 420);
    // Centres the window in the primary screen's free area; with no screen it keeps its default
    // position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TNoticeForm::text() const { return memo_->toPlainText(); }

void TNoticeForm::btnCloseClick() {
    // A ticked box passes false as showAgain; the callback runs before close() takes the window
    // down.
    if (onClose_) onClose_(!chkDontShow_->isChecked());
    close();
}

QString TNoticeForm::readNoticeFile(const QString& path) {
    QFile f(path);
    // An unreadable file yields an empty string.
    if (!f.open(QIODevice::ReadOnly)) return {};
    // RTF is 7-bit text with escapes; anything else in it is taken as Windows-1252.
    auto decode = QStringDecoder("windows-1252");
    return RtfToPlainText(decode(f.readAll()));
}
