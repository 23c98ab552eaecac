#pragma once

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

// Reads a delimited text file record by record: CSV as spreadsheets and donor databases write it
// (values in double quotes may hold the delimiter, line breaks and doubled quotes) or
// tab-delimited text, which follows the same quoting. The file is read in pieces, so a large
// file takes no more memory than a small one.
namespace Delimited {

enum class Encoding { Auto, Utf8, Windows1252 };

// The encoding of the file at `path` for `wanted`: Auto gives UTF-8 when every byte forms valid
// UTF-8 (with or without a byte-order mark), else Windows-1252. Reads the whole file for Auto.
// False with the reason when it cannot be read.
bool DetectEncoding(const QString& path, Encoding wanted, Encoding* found, QString* error);

// The delimiter a heading line most likely uses: a tab when it holds one, else the more frequent
// of ";" and "," outside quotes (the comma when neither appears).
QChar GuessDelimiter(const QString& firstLine);

class Reader {
  public:
    // `delimiter` null: guessed from the first line. `encoding` must be Utf8 or Windows1252.
    Reader(const QString& path, Encoding encoding, QChar delimiter = QChar());

    // False with the reason when the file cannot be opened.
    bool open(QString* error);
    // The next record's fields; false at the end of the file or when reading fails (error()).
    // `line` is the record's number in the file, the first record being 1; a record whose quoted
    // value runs to the end of the file gets `unclosed` set.
    bool next(QStringList* fields, int* line, bool* unclosed = nullptr);
    QChar delimiter() const { return delimiter_; }
    // Bytes read × 100 / file size.
    int percent() const;
    QString error() const { return error_; }

  private:
    bool fill();  // more text into the buffer; false at the end

    QFile file_;
    Encoding encoding_;
    QChar delimiter_;
    QStringDecoder utf8_;
    QString buffer_;
    qsizetype pos_ = 0;
    qint64 size_ = 0;
    qint64 read_ = 0;
    int record_ = 0;
    bool first_ = true;
    bool atEnd_ = false;
    QString error_;
};

}  // namespace Delimited
