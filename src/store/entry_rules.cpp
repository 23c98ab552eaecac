/*
 * Shared texts and checks for name and committee fields: extracting digits, the zip message, and
 * the filer ID mask with its message.
 */
#include "store/entry_rules.h"

QString DigitsOf(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isDigit()) out += c;
    return out;
}

QString InvalidZipMessage() {
    return QStringLiteral("Invalid Zip code. Enter five digits, or five digits, a dash and four digits.");
}

// In the mask, each 9 needs a digit, the dash is literal, and ";_" shows unfilled places as
// underscores.
QString FilerIdInputMask() { return QStringLiteral("999-9999;_"); }

QString IncompleteFilerIdMessage() {
    return QStringLiteral("Enter the Filer ID as three digits, a dash and four digits.");
}
