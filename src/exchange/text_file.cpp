#include "exchange/text_file.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

#include "store/log.h"

namespace TextFile {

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

QString UpperCase(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const QChar upper = c.toUpper();
        if (upper != c && Writable(upper)) c = upper;
    }
    return out;
}

QString Field(const QString& value) {
    QString out = value;
    for (QChar& ch : out)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) ch = QLatin1Char(' ');
    return out;
}

// --- Writer --------------------------------------------------------------------------------------

// Built in place: a converter moved into another loses its way of reporting what it could not
// convert.
Writer::Writer(const QString& path, Log* log)
    : file_(path), log_(log), encoder_(PlatformConverterAvailable() ? kCodePage : "") {}

bool Writer::open(QString* error) {
    if (file_.open(QIODevice::WriteOnly)) return true;
    *error = file_.errorString();
    return false;
}

bool Writer::writeLine(const QString& line, QString* error) {
    QString unwritable;
    QByteArray& bytes = buffer_;
    if (encoder_.isValid()) {
        bytes = encoder_.encode(line);
        if (encoder_.hasError()) {
            // Some character is missing from the code page: the table says which, one by one.
            encoder_.resetState();
            bytes = encodeWithTable(line, &unwritable);
        }
    } else {
        bytes = encodeWithTable(line, &unwritable);
    }
    ++lines_;
    if (!unwritable.isEmpty() && log_)
        log_->write(QStringLiteral("%1: line %2: characters without a Windows-1252 code written as \"?\": %3")
                        .arg(file_.fileName())
                        .arg(lines_)
                        .arg(unwritable));
    bytes.append("\r\n", 2);
    if (file_.write(bytes) == bytes.size()) return true;
    *error = file_.errorString();
    if (error->isEmpty()) *error = QStringLiteral("The file could not be written.");
    return false;
}

bool Writer::writeFields(const QStringList& fields, QString* error) {
    return writeLine(fields.join(QLatin1Char('\t')), error);
}

bool Writer::commit(QString* error) {
    if (file_.commit()) return true;
    *error = file_.errorString();
    if (error->isEmpty()) *error = QStringLiteral("The file could not be saved.");
    return false;
}

void Writer::cancel() {
    // The temporary file goes when the writer does.
    if (file_.isOpen()) file_.cancelWriting();
}

// --- Reader --------------------------------------------------------------------------------------

Reader::Reader(const QString& path) : file_(path), decoder_(PlatformConverterAvailable() ? kCodePage : "") {}

bool Reader::open(QString* error) {
    if (!file_.open(QIODevice::ReadOnly)) {
        *error = file_.errorString();
        return false;
    }
    size_ = file_.size();
    return true;
}

bool Reader::next(QString* line) {
    if (file_.atEnd()) return false;
    QByteArray raw = file_.readLine();
    if (raw.isEmpty() && file_.error() != QFileDevice::NoError) {
        error_ = file_.errorString();
        return false;
    }
    read_ += raw.size();
    if (first_) {
        first_ = false;
        if (raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3);
    }
    if (raw.endsWith('\n')) raw.chop(1);
    if (raw.endsWith('\r')) raw.chop(1);
    *line = decoder_.isValid() ? decoder_.decode(raw) : decodeWithTable(raw);
    return true;
}

int Reader::percent() const {
    return size_ > 0 ? static_cast<int>(read_ * 100 / size_) : 100;
}

}  // namespace TextFile
