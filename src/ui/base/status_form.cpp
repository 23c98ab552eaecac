/*
 * A dialog with a centred, wrapped status label and a Cancel button. Cancel either calls the
 * action set with setCancelAction or rejects the dialog.
 */
#include "ui/base/status_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TStatusForm::TStatusForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("StatusForm"));
    setWindowTitle(QStringLiteral("Report Status"));
    lblStatus_ = new QLabel(this);
    lblStatus_->setAlignment(Qt::AlignCenter);
    lblStatus_->setWordWrap(true);
    lblStatus_->setMinimumSize(300, 60);
    auto* btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(btnCancel, &QPushButton::clicked, this, &TStatusForm::btnCancelClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus_, 1);
    layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
    // adjustSize runs first so rect() has its final size before the window is centred on the
    // primary screen's free area. Centring is skipped when there is no screen.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TStatusForm::setStatusText(const QString& text) { lblStatus_->setText(text); }

QString TStatusForm::statusText() const { return lblStatus_->text(); }

void TStatusForm::btnCancelClick() {
    // When an action is set, the window stays open and the action decides what happens.
    if (cancelAction_) cancelAction_();
    else reject();
}
