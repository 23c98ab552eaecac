#include "core/exchange/text_file.h"

#include <algorithm>

#include "store/log.h"

namespace TextFile {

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

// The code page's converter, made once per file (making one costs more than converting a line);
// built in place, since a converter moved into another loses its way of reporting what it could
// not convert.
namespace {
const char* platformCodePage() {
    return CodePage::PlatformConverterAvailable() ? "windows-1252" : "";
}
}  // namespace

Writer::Writer(const QString& path, Log* log, int mode)
    : file_(path, mode), log_(log), encoder_(platformCodePage()) {}

bool Writer::open(QString* error) { return file_.open(error); }

bool Writer::writeLine(const QString& line, QString* error) {
    QString unwritable;
    QByteArray& bytes = buffer_;
    if (encoder_.isValid()) {
        bytes = encoder_.encode(line);
        if (encoder_.hasError()) {
            // Some character is missing from the code page: the table says which, one by one.
            encoder_.resetState();
            bytes = Encode(line, &unwritable, Converter::Table);
        }
    } else {
        bytes = Encode(line, &unwritable, Converter::Table);
    }
    ++lines_;
    if (!unwritable.isEmpty() && log_)
        log_->write(QStringLiteral("%1: line %2: characters without a Windows-1252 code written as \"?\": %3")
                        .arg(file_.path())
                        .arg(lines_)
                        .arg(unwritable));
    bytes.append("\r\n", 2);
    if (file_.device().write(bytes) == bytes.size()) return true;
    *error = file_.device().errorString();
    if (error->isEmpty()) *error = QStringLiteral("The file could not be written.");
    return false;
}

bool Writer::writeFields(const QStringList& fields, QString* error) {
    return writeLine(fields.join(QLatin1Char('\t')), error);
}

bool Writer::commit(QString* error) { return file_.commit(error); }

void Writer::cancel() { file_.cancel(); }

// --- Reader --------------------------------------------------------------------------------------

Reader::Reader(const QString& path) : file_(path), decoder_(platformCodePage()) {}

bool Reader::open(QString* error) {
    if (!file_.open(QIODevice::ReadOnly)) {
        *error = file_.errorString();
        return false;
    }
    size_ = file_.size();
    source_ = &file_;
    const QByteArray head = file_.peek(3);
    if (head.startsWith("\xEF\xBB\xBF")) {
        encoding_ = Encoding::Utf8;
        file_.read(3);
        read_ = start_ = 3;
    } else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        // Lines are found in bytes: the text is turned into UTF-8 as it is read.
        encoding_ = Encoding::Utf16;
        utf16_ = QStringDecoder(head.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        file_.read(2);
        read_ = rawRead_ = start_ = 2;
    }
    return true;
}

bool Reader::fill(qsizetype at) {
    while (at >= buffer_.size()) {
        if (atEnd_ || !source_) return false;
        if (pos_ > 0) {
            buffer_.remove(0, pos_);
            at -= pos_;
            pos_ = 0;
        }
        QByteArray more = source_->read(1 << 16);
        const bool none = more.isEmpty();
        rawRead_ += more.size();
        // The decoder keeps a byte cut between two reads for the next one.
        if (encoding_ == Encoding::Utf16 && !none) {
            // A character of two units cut between reads: its first unit waits for the second,
            // since UTF-8 cannot hold half of it.
            QString text = pendingUnit_ + QString(utf16_.decode(more));
            pendingUnit_.clear();
            if (!text.isEmpty() && text.back().isHighSurrogate() && !source_->atEnd()) {
                pendingUnit_ = text.back();
                text.chop(1);
            }
            more = text.toUtf8();
        }
        if (none || (more.isEmpty() && source_->atEnd())) {
            if (file_.error() != QFileDevice::NoError)
                error_ = file_.errorString();
            atEnd_ = true;
            return at < buffer_.size();
        }
        buffer_.append(more);
    }
    return true;
}

bool Reader::next(QString* line) {
    if (!fill(pos_)) return false;
    qsizetype end = pos_;
    char ending = 0;
    for (;;) {
        const char* data = buffer_.constData();
        const qsizetype size = buffer_.size();
        while (end < size && data[end] != '\r' && data[end] != '\n') ++end;
        if (end < size) {
            ending = data[end];
            break;
        }
        const qsizetype offset = end - pos_;
        const bool more = fill(end);
        end = pos_ + offset;
        if (!more) break;
    }
    const QByteArray raw = buffer_.mid(pos_, end - pos_);
    qsizetype consumed = end - pos_;
    lineEnded_ = ending != 0;
    if (ending != 0) {
        ++consumed;
        const qsizetype offset = end - pos_;
        // A carriage return followed by a line feed ends one line, not two.
        if (ending == '\r') {
            const bool more = fill(end + 1);
            end = pos_ + offset;
            if (more && buffer_.at(end + 1) == '\n') ++consumed;
        }
    }
    pos_ += consumed;
    read_ += consumed;
    ++lineNumber_;
    if (encoding_ == Encoding::CodePage)
        *line = decoder_.isValid() ? decoder_.decode(raw) : Decode(raw, Converter::Table);
    else
        *line = QString::fromUtf8(raw);
    return true;
}

bool Reader::rewind() {
    if (source_) {
        if (!file_.seek(start_)) {
            error_ = file_.errorString();
            return false;
        }
        buffer_.clear();
        atEnd_ = false;
        rawRead_ = start_;
        utf16_.resetState();
        pendingUnit_.clear();
    }
    pos_ = 0;
    read_ = start_;
    lineNumber_ = 0;
    lineEnded_ = true;
    decoder_.resetState();
    error_.clear();
    return true;
}

int Reader::percent() const {
    // A UTF-16 file is read in its own bytes but split into lines in UTF-8 ones: its share is
    // counted in the bytes taken from the file.
    const qint64 done = encoding_ == Encoding::Utf16 ? rawRead_ : read_;
    return size_ > 0 ? static_cast<int>(std::min(done, size_) * 100 / size_) : 100;
}

}  // namespace TextFile
