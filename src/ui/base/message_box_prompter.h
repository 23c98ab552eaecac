#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/prompter.h"


// The program's prompter: modal message boxes over the modal window that is up, otherwise over
// the main window (after a menu or a file dialog no window may be active, and a box without a
// parent lands anywhere on the screen).
class MessageBoxPrompter : public Prompter {
public:
    void setMainWindow(QWidget* window) { mainWindow_ = window; }

    Answer show(Kind kind, const QString& text, Buttons buttons, const QString& title) override;
    int question(const QString& text, int buttons) override;
    bool informationWithAction(const QString& text, const QString& actionCaption) override;
    // Shows the error's lines in the Database Error Browser.
    void engineError(const QString& message, const QString& nativeCode) override;
    // The window a box is centred over.
    QWidget* parentWindow() const;

private:
    QPointer<QWidget> mainWindow_;
};
