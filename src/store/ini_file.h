#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Log;

// A Windows-style INI file: "[Section]" headings and "key=value" lines, in Windows-1252 (or in
// UTF-8 when the file begins with a UTF-8 byte-order mark, which is kept). Section and key names
// are compared without regard to case; values are kept exactly as written; where a name occurs
// twice the first one counts. Everything the class does not change stays as it was, byte for
// byte: comments, blank lines, lines before the first section, unknown keys and their order. A key
// written anew goes after the last key of its section, a new section at the end of the file.
//
// Every change is written to the file at once, through a temporary file renamed into place. A
// file that exists but cannot be read is never written over: its values read as the defaults and
// the changes of the run stay in memory. Failures go to the log when one is given; they are not
// reported otherwise.
class IniFile {
public:
    explicit IniFile(const QString& path, Log* log = nullptr);

    const QString& path() const { return path_; }
    // Reads the file again (changes made by someone else).
    void reload();
    // False when the file exists but could not be read (see above).
    bool readable() const { return readable_; }

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Unreadable values give the default.
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    // Key names of a section, in file order.
    QStringList readSection(const QString& section) const;
    // "key=value" lines of a section, in file order.
    QList<QPair<QString, QString>> readSectionValues(const QString& section) const;
    QStringList sections() const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Several changes written once at the end.
    void beginUpdate() { ++batch_; }
    void endUpdate();

private:
    struct Line {
        enum class Kind { Other, Section, Entry };
        Kind kind = Kind::Other;
        QString name;    // the section's or the key's name
        QString value;   // an entry's value
        QByteArray raw;  // the line's bytes, without the line end
        QByteArray end;  // the line end as read ("\r\n", "\n", or none on a last line)
    };

    bool isSection(qsizetype i, const QString& section) const;
    // One past the last line of the section whose heading is at `heading`.
    qsizetype sectionEnd(qsizetype heading) const;
    // The first entry of the key in the sections of that name, or -1.
    qsizetype findEntry(const QString& section, const QString& key) const;
    QList<qsizetype> entries(const QString& section) const;
    QByteArray encode(const QString& text);
    void save();

    QString path_;
    Log* log_;
    QList<Line> lines_;
    bool utf8_ = false;
    bool readable_ = true;
    bool saveFailed_ = false;
    int batch_ = 0;
    bool dirty_ = false;
};
