/*
 * Turns RTF into plain text in a single left-to-right scan that keeps a stack of group states. An
 * opening brace pushes a copy of the current group's state and a closing brace pops it. Control
 * words can hide the rest of their group, set the Unicode fallback count, emit one character or
 * newline, or do nothing. \'hh bytes are buffered and decoded together, with the buffer flushed
 * before any other text is appended so the output keeps source order. Raw line breaks in the
 * source are dropped, and trailing newlines are trimmed at the end.
 */
#include "core/shell/rtf_text.h"

#include <QStringDecoder>
#include <QStringList>

QString RtfToPlainText(const QString& rtf) {
    // Groups whose text is never shown.
    static const QStringList kDestinations = {
        QStringLiteral("fonttbl"),  QStringLiteral("colortbl"), QStringLiteral("stylesheet"),
        QStringLiteral("info"),     QStringLiteral("pict"),     QStringLiteral("object"),
        QStringLiteral("header"),   QStringLiteral("footer"),   QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"), QStringLiteral("rsidtbl"), QStringLiteral("generator"),
        QStringLiteral("themedata"), QStringLiteral("colorschememapping"), QStringLiteral("latentstyles"),
        QStringLiteral("datastore"), QStringLiteral("xmlnstbl"), QStringLiteral("filetbl"),
    };
    struct Group {
        bool skip = false;
        int unicodeSkip = 1;
    };
    // The outer group is never popped, so a surplus closing brace cannot empty the stack.
    QList<Group> stack{Group{}};
    QString out;
    QByteArray pendingBytes;  // \'hh bytes, decoded together so that multi-byte text survives
    // The buffered bytes are always decoded as windows-1252; a code-page word in the document is
    // not read.
    auto flushBytes = [&] {
        if (pendingBytes.isEmpty()) return;
        auto decode = QStringDecoder("windows-1252");
        out += decode(pendingBytes);
        pendingBytes.clear();
    };
    int skipChars = 0;  // characters that stand in for the last \u character
    const int n = int(rtf.size());
    for (int i = 0; i < n;) {
        const QChar c = rtf.at(i);
        Group& g = stack.last();
        if (c == QLatin1Char('{')) {
            flushBytes();
            // The new group starts as a copy of the enclosing one, so it inherits skip and
            // unicodeSkip; popping it restores the outer state.
            stack.append(g);
            ++i;
            continue;
        }
        if (c == QLatin1Char('}')) {
            flushBytes();
            if (stack.size() > 1) stack.removeLast();
            ++i;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            // A backslash that is the last character ends the scan.
            if (i + 1 >= n) break;
            const QChar next = rtf.at(i + 1);
            if (next == QLatin1Char('\\') || next == QLatin1Char('{') || next == QLatin1Char('}')) {
                flushBytes();
                if (skipChars > 0) --skipChars;
                else if (!g.skip) out += next;
                i += 2;
                continue;
            }
            if (next == QLatin1Char('\'')) {
                // Two hex digits must follow. If they are missing or are not hex, nothing is
                // buffered, but i still moves past four characters.
                const bool ok = i + 3 < n;
                bool hexOk = false;
                const int value = ok ? rtf.mid(i + 2, 2).toInt(&hexOk, 16) : 0;
                i += 4;
                if (skipChars > 0) {
                    --skipChars;
                    continue;
                }
                // No flush here, so consecutive \'hh bytes collect into one buffer and are decoded
                // together.
                if (hexOk && !g.skip) pendingBytes.append(char(value));
                continue;
            }
            // Marks the current group hidden whether or not the destination word that follows is
            // known.
            if (next == QLatin1Char('*')) {
                g.skip = true;
                i += 2;
                continue;
            }
            // Control symbols other than the three handled below produce no text; a backslash
            // followed by a line break counts as a paragraph break.
            if (!next.isLetter()) {
                // Control symbols: "\~" a hard blank, "\-" an optional hyphen, "\_" a hard hyphen.
                flushBytes();
                if (!g.skip) {
                    if (next == QLatin1Char('~')) out += QLatin1Char(' ');
                    else if (next == QLatin1Char('_')) out += QLatin1Char('-');
                    else if (next == QLatin1Char('\n') || next == QLatin1Char('\r')) out += QLatin1Char('\n');
                }
                i += 2;
                continue;
            }
            int j = i + 1;
            while (j < n && rtf.at(j).isLetter()) ++j;
            const QString word = rtf.mid(i + 1, j - i - 1);
            int k = j;
            // The parameter is an optional minus sign plus digits. For example, "\fi-360 " gives
            // the word "fi" with parameter -360. A lone "-" fails toInt, so hasParam stays false.
            if (k < n && (rtf.at(k) == QLatin1Char('-') || rtf.at(k).isDigit())) {
                ++k;
                while (k < n && rtf.at(k).isDigit()) ++k;
            }
            bool hasParam = false;
            const int param = rtf.mid(j, k - j).toInt(&hasParam);
            if (k < n && rtf.at(k) == QLatin1Char(' ')) ++k;  // the delimiter belongs to the word
            i = k;
            flushBytes();
            // Hides everything that follows in this group and in its nested groups; text already
            // emitted earlier in the group stays in the output.
            if (kDestinations.contains(word)) {
                g.skip = true;
                continue;
            }
            if (word == QLatin1String("uc") && hasParam) {
                g.unicodeSkip = param;
                continue;
            }
            if (word == QLatin1String("u") && hasParam) {
                // The parameter is a signed 16-bit value; for example, -4064 becomes 61472.
                // skipChars is armed even inside hidden groups.
                if (!g.skip) out += QChar(char16_t(param < 0 ? param + 65536 : param));
                skipChars = g.unicodeSkip;
                continue;
            }
            // In shown groups only the words listed below produce text; formatting words such as
            // font or bold change nothing.
            if (g.skip) continue;
            if (word == QLatin1String("par") || word == QLatin1String("line")) out += QLatin1Char('\n');
            else if (word == QLatin1String("tab")) out += QLatin1Char('\t');
            else if (word == QLatin1String("emdash")) out += QChar(0x2014);
            else if (word == QLatin1String("endash")) out += QChar(0x2013);
            else if (word == QLatin1String("bullet")) out += QChar(0x2022);
            else if (word == QLatin1String("lquote")) out += QChar(0x2018);
            else if (word == QLatin1String("rquote")) out += QChar(0x2019);
            else if (word == QLatin1String("ldblquote")) out += QChar(0x201C);
            else if (word == QLatin1String("rdblquote")) out += QChar(0x201D);
            continue;
        }
        // No flush here, so bytes on either side of a raw line break still decode together.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            ++i;
            continue;
        }
        flushBytes();
        if (skipChars > 0) --skipChars;
        else if (!g.skip) out += c;
        ++i;
    }
    // Flushes bytes that come last in the document with no brace or text after them.
    flushBytes();
    // A document normally ends with a paragraph mark; no blank line after the last paragraph.
    while (out.endsWith(QLatin1Char('\n'))) out.chop(1);
    return out;
}
