#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include "platform/safe_file.h"
#include "store/code_page.h"

class Log;

// The text files the program exchanges with other programs and with itself (backup, import,
// exports): Windows-1252, lines ended by CR LF when written, CR LF or LF accepted when read, a
// UTF-8 byte-order mark at the start ignored.
namespace TextFile {

// The code page's converters (store/code_page.h), under the names the exchange code uses.
using Converter = CodePage::Converter;
using CodePage::Decode;
using CodePage::Encode;
using CodePage::PlatformConverterAvailable;
using CodePage::Writable;

// Upper case without leaving the code page: a letter whose capital the code page lacks (or that
// has no single capital, such as "ß") stays as it is.
QString UpperCase(const QString& text);

// Tabs, carriage returns and line feeds replaced by blanks: the files have no quoting, so a value
// must not break its line.
QString Field(const QString& value);

// Writes a file through a new file beside the target that replaces it only on commit(), so a
// failed write leaves the previous file as it was; a target that is a link or another user's
// file is refused (SafeFile). Characters that cannot be written become "?", and
// each line holding one is noted in the log given.
class Writer {
  public:
    explicit Writer(const QString& path, Log* log = nullptr, int mode = SafeFile::kSharedMode);

    // False with the reason when the file cannot be created.
    bool open(QString* error);
    // One line, ended by CR LF. False with the reason when writing fails; the caller then stops
    // and the target stays as it was.
    bool writeLine(const QString& line, QString* error);
    bool writeFields(const QStringList& fields, QString* error);
    // Renames the finished file over the target. False with the reason when that fails.
    bool commit(QString* error);
    // Drops what was written; the target stays as it was.
    void cancel();

    int lineCount() const { return lines_; }

  private:
    SafeFile::Writer file_;
    Log* log_;
    int lines_ = 0;
    QStringEncoder encoder_;  // one for the file: making one costs more than a line
    QByteArray buffer_;
};

// Reads a file line by line, with the share of the file read so far. A carriage return, a line
// feed or both together end a line. A byte-order mark at the start selects the text's encoding
// (UTF-8, UTF-16 in either byte order); without one the file is in the code page.
class Reader {
  public:
    enum class Encoding { CodePage, Utf8, Utf16 };

    explicit Reader(const QString& path);

    // False with the reason when the file cannot be opened.
    bool open(QString* error);
    // The next line without its line end; false at the end of the file or when reading fails
    // (see error()).
    bool next(QString* line);
    // Back to the first line, for a second reading of the same open file. False with the reason
    // in error() when the file cannot be read again.
    bool rewind();
    // Bytes read × 100 / file size.
    int percent() const;
    QString error() const { return error_; }
    Encoding encoding() const { return encoding_; }
    // Lines read so far (the number of the line next() gave last).
    qint64 lineNumber() const { return lineNumber_; }
    // Whether the line next() gave last ended with a line end (a file cut off does not).
    bool lineEnded() const { return lineEnded_; }

  private:
    // Makes sure `buffer_` holds at least one byte after `at`, reading more; false at the end.
    bool fill(qsizetype at);

    QFile file_;
    QIODevice* source_ = nullptr;
    QStringDecoder decoder_;
    QStringDecoder utf16_;  // a UTF-16 file's text, decoded a block at a time
    QString pendingUnit_;   // the first unit of a character the last block cut
    Encoding encoding_ = Encoding::CodePage;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool atEnd_ = false;
    qint64 size_ = 0;
    qint64 start_ = 0;  // where the text begins, after a byte-order mark
    qint64 read_ = 0;
    qint64 rawRead_ = 0;  // bytes taken from the file
    qint64 lineNumber_ = 0;
    bool lineEnded_ = true;
    QString error_;
};

}  // namespace TextFile
