/*
 * Implements the Prompter with modal Qt boxes. show maps Kind and Buttons onto a QMessageBox, then
 * maps its result back to an Answer. informationWithAction adds one extra button, question hands
 * over to TQuestionForm, and engineError lists an engine message in the error browser. Each box
 * takes its owner from parentWindow, and all text but engineError's goes through displayText so CR
 * breaks show.
 */
#include "ui/base/message_box_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "ui/base/db_error_browser_form.h"
#include "ui/base/question_form.h"

namespace {
// Information falls through to the application name, or "Information" when none is set.
QString defaultTitle(Prompter::Kind kind) {
    switch (kind) {
        case Prompter::Kind::Error: return QStringLiteral("Error");
        case Prompter::Kind::Warning: return QStringLiteral("Warning");
        case Prompter::Kind::Confirmation: return QStringLiteral("Confirm");
        case Prompter::Kind::Information: break;
    }
    return QApplication::applicationName().isEmpty() ? QStringLiteral("Information")
                                                      : QApplication::applicationName();
}

QString displayText(QString text) {
    // Messages are written with Windows line breaks; a bare CR would not break the line here.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Lone CRs are handled after CRLF pairs; the other order would turn each "\r\n" into two line
    // breaks.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
}  // namespace

QWidget* MessageBoxPrompter::parentWindow() const {
    // An open modal dialog comes first, so the box stacks above it rather than behind.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    // mainWindow_ is a QPointer, so a destroyed main window reads as null. A hidden one is
    // skipped.
    if (mainWindow_ && mainWindow_->isVisible()) return mainWindow_;
    // This may be null, and then the box has no parent.
    return QApplication::activeWindow();
}

Prompter::Answer MessageBoxPrompter::show(Kind kind, const QString& text, Buttons buttons,
                                          const QString& title) {
    QMessageBox box(parentWindow());
    switch (kind) {
        case Kind::Information: box.setIcon(QMessageBox::Information); break;
        case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
        case Kind::Error: box.setIcon(QMessageBox::Critical); break;
        case Kind::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    box.setWindowTitle(title.isEmpty() ? defaultTitle(kind) : title);
    box.setText(displayText(text));
    switch (buttons) {
        case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // With a negative default, Enter gives the cautious answer: Cancel for OkCancel and No
    // otherwise. An Ok box has no No button, so nothing changes there.
    if (defaultButton() == DefaultButton::Negative) {
        const QMessageBox::StandardButton safe =
            (buttons == Buttons::OkCancel) ? QMessageBox::Cancel : QMessageBox::No;
        if (QAbstractButton* b = box.button(safe)) box.setDefaultButton(static_cast<QPushButton*>(b));
    }
    const int r = box.exec();
    switch (r) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: break;
    }
    // Closing the box by its frame counts as its escape button.
    if (buttons == Buttons::Ok) return Answer::Ok;
    if (buttons == Buttons::YesNo) return Answer::No;
    return Answer::Cancel;
}

bool MessageBoxPrompter::informationWithAction(const QString& text, const QString& actionCaption) {
    QMessageBox box(parentWindow());
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(defaultTitle(Kind::Information));
    box.setText(displayText(text));
    QPushButton* action = box.addButton(actionCaption, QMessageBox::ActionRole);
    box.addButton(QMessageBox::Ok);
    // Ok is both the default and the escape button, so only a click on the action button returns
    // true.
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == action;
}

int MessageBoxPrompter::question(const QString& text, int buttons) {
    return TQuestionForm::ask(displayText(text), buttons, parentWindow());
}

void MessageBoxPrompter::engineError(const QString& message, const QString& nativeCode) {
    QList<DbErrorEntry> entries;
    // Each non-empty line, trimmed, becomes one entry with "Engine" as its source and the native
    // code in two fields.
    for (const QString& line : message.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        entries.append({line.trimmed(), QStringLiteral("Engine"), nativeCode, QString(), nativeCode});
    TDbErrorBrowserForm browser(entries, parentWindow());
    browser.exec();
}
