#include "store/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace CodePage {

namespace {

const char* const kCodePage = "windows-1252";

// The characters of the bytes 0x80 to 0x9F; the other bytes stand for the character of the same
// number. The five bytes the code page leaves open stand for the control character of their
// number, as the system's own converter reads them.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of a character, or -1.
int byteOf(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return 0x80 + static_cast<int>(i);
    return -1;
}

QByteArray encodeWithTable(const QString& text, QString* unwritable) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const int b = byteOf(c.unicode());
        if (b >= 0) {
            out.append(static_cast<char>(b));
            continue;
        }
        // A character outside the basic plane is one "?", not two.
        qsizetype length = 1;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) length = 2;
        if (unwritable) *unwritable += text.mid(i, length);
        out.append('?');
        i += length - 1;
    }
    return out;
}

QString decodeWithTable(const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

}  // namespace

bool PlatformConverterAvailable() {
    static const bool available = QStringEncoder(kCodePage).isValid() && QStringDecoder(kCodePage).isValid();
    return available;
}

QByteArray Encode(const QString& text, QString* unwritable, Converter converter) {
    if (converter == Converter::Platform && PlatformConverterAvailable()) {
        QStringEncoder encoder(kCodePage);
        QByteArray out = encoder.encode(text);
        if (!encoder.hasError()) return out;
        // Some character is missing from the code page: the table says which, one by one.
    }
    return encodeWithTable(text, unwritable);
}

QString Decode(const QByteArray& bytes, Converter converter) {
    if (converter == Converter::Platform && PlatformConverterAvailable()) {
        QStringDecoder decoder(kCodePage);
        return decoder.decode(bytes);
    }
    return decodeWithTable(bytes);
}

bool Writable(QChar c) {
    return byteOf(c.unicode()) >= 0;
}

qsizetype FirstUnwritable(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) continue;
        if (!Writable(text[i])) return i;
    }
    return -1;
}

QString CharacterAt(QStringView text, qsizetype at) {
    if (at < 0 || at >= text.size()) return {};
    const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
    return text.mid(at, length).toString();
}

QString UnwritableTextMessage(const QString& field, QStringView text) {
    const qsizetype at = FirstUnwritable(text);
    if (at < 0) return {};
    return QStringLiteral("The character \"%1\" in %2 cannot be kept: the backup, the reports and the filings "
                          "hold only the characters of Windows-1252. Type it without its accent or mark.")
        .arg(CharacterAt(text, at), field);
}

}  // namespace CodePage
