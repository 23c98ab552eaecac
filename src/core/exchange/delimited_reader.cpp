/*
 * Reads delimited text in 64 KiB pieces, decodes them and splits them into records of fields.
 * DetectEncoding and GuessDelimiter make the two decisions a Reader needs, and open can instead
 * guess the delimiter from the heading. fill appends decoded text to buffer_, and next walks
 * buffer_ from pos_ one character at a time, tracking whether it is inside a quoted value. next
 * calls fill whenever it runs out of text or needs to look one character ahead.
 */
#include "core/exchange/delimited_reader.h"

#include "store/code_page.h"

namespace Delimited {

namespace {
// The number of bytes taken from the file per read, both in DetectEncoding and in fill.
constexpr qint64 kChunk = 1 << 16;
// No record of a real file comes near this; a quote never closed in a large file would otherwise
// take the whole file into one value.
constexpr qint64 kMaxRecord = 1000000;
}

// Any wanted value other than Auto is returned as it is, without opening the file. For Auto, one
// UTF-8 decoder takes the chunks in turn, so a character split between two chunks is judged whole.
// The first invalid sequence settles on Windows-1252 without reading further.
bool DetectEncoding(const QString& path, Encoding wanted, Encoding* found, QString* error) {
    if (wanted != Encoding::Auto) {
        *found = wanted;
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError) {
            *error = file.errorString();
            return false;
        }
        const QString text = decoder.decode(chunk);
        if (decoder.hasError()) {
            *found = Encoding::Windows1252;
            return true;
        }
    }
    // A sequence cut off by the end of the file is not UTF-8 either.
    const QString rest = decoder.decode(QByteArray());
    *found = decoder.hasError() ? Encoding::Windows1252 : Encoding::Utf8;
    return true;
}

// A quote toggles a flag so that delimiters inside quoted text are not counted, and a tab outside
// quotes wins at once. For `"a;b",c;d,e` the quoted semicolon is skipped, leaving two commas
// against one semicolon, so the comma is returned.
QChar GuessDelimiter(const QString& firstLine) {
    int commas = 0;
    int semicolons = 0;
    bool quoted = false;
    for (QChar c : firstLine) {
        if (c == QLatin1Char('"')) quoted = !quoted;
        else if (quoted) continue;
        else if (c == QLatin1Char('\t')) return c;
        else if (c == QLatin1Char(',')) ++commas;
        else if (c == QLatin1Char(';')) ++semicolons;
    }
    return semicolons > commas ? QLatin1Char(';') : QLatin1Char(',');
}

// utf8_ is a member so that a multi-byte character cut between two chunks is completed by the next
// fill.
Reader::Reader(const QString& path, Encoding encoding, QChar delimiter)
    : file_(path), encoding_(encoding), delimiter_(delimiter), utf8_(QStringDecoder::Utf8) {}

bool Reader::open(QString* error) {
    if (!file_.open(QIODevice::ReadOnly)) {
        *error = file_.errorString();
        return false;
    }
    size_ = file_.size();
    if (delimiter_.isNull()) {
        // The heading line decides: read up to its end (a heading never holds a line break).
        while (!buffer_.contains(QLatin1Char('\n')) && fill()) {
        }
        // When the whole file holds no line break, all of its text counts as the heading.
        const qsizetype end = buffer_.indexOf(QLatin1Char('\n'));
        delimiter_ = GuessDelimiter(end < 0 ? buffer_ : buffer_.left(end));
    }
    return error_.isEmpty();
}

// After the file is exhausted, atEnd_ stays set and later calls return false without reading
// again. The consumed text before pos_ is dropped before the new text is appended, and pos_
// becomes 0, so it still points at the same character; next relies on this when it fills in the
// middle of a scan.
bool Reader::fill() {
    if (atEnd_) return false;
    QByteArray chunk = file_.read(kChunk);
    if (chunk.isEmpty()) {
        if (file_.error() != QFileDevice::NoError) error_ = file_.errorString();
        atEnd_ = true;
        return false;
    }
    // read_ counts raw bytes, including a stripped byte-order mark, so percent reaches 100 at the
    // end of the file.
    read_ += chunk.size();
    if (first_) {
        first_ = false;
        if (chunk.startsWith("\xEF\xBB\xBF")) chunk.remove(0, 3);
    }
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    buffer_ += encoding_ == Encoding::Utf8 ? utf8_.decode(chunk) : CodePage::Decode(chunk);
    return true;
}

// Returns false only when no text is left at the start, so a blank line gives one empty field. The
// length counter covers every character a record consumes and stops a runaway record at
// kMaxRecord.
bool Reader::next(QStringList* fields, int* line, bool* unclosed) {
    fields->clear();
    if (unclosed) *unclosed = false;
    if (pos_ >= buffer_.size() && !fill()) return false;
    QString value;
    bool quoted = false;    // inside a quoted value
    bool wasQuoted = false; // the value began with a quote
    bool any = false;       // the value has begun
    qint64 length = 0;
    for (;;) {
        if (++length > kMaxRecord) {
            error_ = QStringLiteral("line %1 runs on for more than a million characters (a quote that is never "
                                    "closed?)")
                         .arg(record_ + 1);
            return false;
        }
        if (pos_ >= buffer_.size()) {
            if (!fill()) {
                if (quoted && unclosed) *unclosed = true;
                break;
            }
        }
        const QChar c = buffer_.at(pos_);
        if (quoted) {
            // In `"say ""hi"""` each doubled quote adds one quote and the last quote closes the
            // value, giving: say "hi".
            if (c == QLatin1Char('"')) {
                // A doubled quote is one quote; a single one ends the quoted part.
                if (pos_ + 1 >= buffer_.size()) fill();
                if (pos_ + 1 < buffer_.size() && buffer_.at(pos_ + 1) == QLatin1Char('"')) {
                    value += c;
                    pos_ += 2;
                    continue;
                }
                quoted = false;
                ++pos_;
                continue;
            }
            value += c;
            ++pos_;
            continue;
        }
        // After a closing quote, blanks are skipped, while any other character is appended to the
        // value.
        if (wasQuoted && !quoted && c == QLatin1Char(' ')) {
            ++pos_;  // blanks between a closing quote and the delimiter
            continue;
        }
        if (c == delimiter_) {
            *fields << (wasQuoted ? value : value.trimmed());
            value.clear();
            wasQuoted = any = false;
            ++pos_;
            continue;
        }
        // A CR, an LF or a CR LF ends the record; a line break is kept as text only inside quotes.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            ++pos_;
            if (c == QLatin1Char('\r')) {
                if (pos_ >= buffer_.size()) fill();
                if (pos_ < buffer_.size() && buffer_.at(pos_) == QLatin1Char('\n')) ++pos_;
            }
            break;
        }
        // A quote opens a quoted value only as its very first character, because a leading blank
        // already sets any. In `a, "b"` the second value is therefore read unquoted and trimmed to
        // `"b"`, quotes included.
        if (c == QLatin1Char('"') && !any && value.trimmed().isEmpty()) {
            quoted = wasQuoted = any = true;
            value.clear();
            ++pos_;
            continue;
        }
        any = true;
        value += c;
        ++pos_;
    }
    *fields << (wasQuoted ? value : value.trimmed());
    *line = ++record_;
    return true;
}

// For example, 32768 bytes read of 131072 gives 25, and an empty file reports 100.
int Reader::percent() const {
    return size_ > 0 ? static_cast<int>(read_ * 100 / size_) : 100;
}

}  // namespace Delimited
