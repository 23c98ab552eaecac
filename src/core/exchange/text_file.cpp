#include "core/exchange/text_file.h"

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
    *line = decoder_.isValid() ? decoder_.decode(raw) : Decode(raw, Converter::Table);
    return true;
}

int Reader::percent() const {
    return size_ > 0 ? static_cast<int>(read_ * 100 / size_) : 100;
}

}  // namespace TextFile
