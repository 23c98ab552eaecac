/*
 * Holds a date in a masked line edit. date(), isBlank() and holdsNoDate() each parse the displayed
 * text with ParseEntryDate, so the field keeps no date of its own and answers from what is typed.
 * A mouse click that gives a filled field the focus arms a flag, which the next left-button
 * release turns into a select-all.
 */
#include "ui/base/date_field.h"

#include <QFocusEvent>
#include <QMouseEvent>

#include "core/ledger/transaction_entry.h"
#include "platform/prompter.h"
#include "ui/base/entry_fields_ui.h"

DateField::DateField(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QStringLiteral("99/99/9999;_"));
    FixWidthFor(this, QStringLiteral("00/00/00000"));
}

DateField::DateField(const QDate& date, QWidget* parent) : DateField(parent) { setDate(date); }

QDate DateField::date() const {
    QDate d;
    ParseEntryDate(displayText(), &d);
    return d;
}

void DateField::setDate(const QDate& date) {
    setText(date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString());
}

bool DateField::isBlank() const { return ParseEntryDate(displayText(), nullptr) == EntryDateText::Blank; }

bool DateField::holdsNoDate() const { return ParseEntryDate(displayText(), nullptr) == EntryDateText::Invalid; }

bool DateField::checkReadable(Prompter& prompter) {
    // A blank field passes; only text that is neither blank nor a date is refused.
    if (!holdsNoDate()) return true;
    prompter.information(InvalidDateMessage(displayText()));
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return false;
}

void DateField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The press that gave the focus also placed the cursor; the release selects the date.
    selectOnRelease_ = event->reason() == Qt::MouseFocusReason && !isBlank();
}

void DateField::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (selectOnRelease_ && event->button() == Qt::LeftButton && !hasSelectedText()) selectAll();
    // Cleared on every release, so only the first release after the focus came can select.
    selectOnRelease_ = false;
}
