/*
 * Keeps the settings file as a list of Line records, one per line of the file, each holding its
 * raw bytes and line end. reload() parses the file into that list, marking headings and entries.
 * Reads search it through entries() and findEntry(), which cover every section of the given name.
 * A write edits or inserts one Line, encodes its raw bytes and calls save(), which writes the file
 * back from raw bytes and line ends alone. batch_ and dirty_ put saves off until the outermost
 * endUpdate(); readable_ stops every save, and saveFailed_ keeps a run of failures to one log
 * line.
 */
#include "store/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "store/code_page.h"
#include "store/log.h"

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QByteArray kLineEnd("\r\n");

}  // namespace

IniFile::IniFile(const QString& path, Log* log) : path_(path), log_(log) { reload(); }

void IniFile::reload() {
    // readable_ starts true, so the first read of an unreadable file is logged; a reload that
    // finds it still unreadable stays silent.
    const bool toldUnreadable = !readable_;
    lines_.clear();
    utf8_ = false;
    readable_ = true;
    const QFileInfo info(path_);
    // No file yet: the first change creates it. A link to nowhere is not "no file".
    if (!info.exists() && !info.isSymLink()) return;
    QFile f(path_);
    QByteArray bytes;
    QString problem;
    // A folder at the path counts as unreadable, so save() never tries to replace it.
    if (info.isDir()) problem = QStringLiteral("it is a folder");
    else if (!f.open(QIODevice::ReadOnly)) problem = f.errorString();
    else {
        bytes = f.readAll();
        if (f.error() != QFileDevice::NoError) problem = f.errorString();
    }
    if (!problem.isEmpty()) {
        readable_ = false;
        if (log_ && !toldUnreadable)
            log_->write(QStringLiteral("The settings file %1 could not be read (%2). It is left as it is: this run "
                                       "uses the default settings and does not save them.")
                            .arg(path_, problem));
        return;
    }
    // The mark is dropped from the bytes here and put back by save().
    if (bytes.startsWith(kUtf8Mark)) {
        utf8_ = true;
        bytes.remove(0, kUtf8Mark.size());
    }
    bool inSection = false;
    qsizetype from = 0;
    // Splits on '\n' alone, keeping what each line ended with: "a=1\r\nb" gives "a=1" ending
    // "\r\n", then "b" with no end.
    while (from < bytes.size()) {
        qsizetype to = bytes.indexOf('\n', from);
        Line line;
        if (to < 0) {
            line.raw = bytes.mid(from);
            to = bytes.size();
        } else {
            line.raw = bytes.mid(from, to - from);
            line.end = "\n";
            if (line.raw.endsWith('\r')) {
                line.raw.chop(1);
                line.end = kLineEnd;
            }
        }
        from = to + 1;
        const QString text = utf8_ ? QString::fromUtf8(line.raw) : CodePage::Decode(line.raw, CodePage::Converter::Table);
        const QString t = text.trimmed();
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        // The heading's name is what lies between '[' and the first ']', trimmed; text after ']'
        // is ignored, so "[ Main ] ;x" gives "Main".
        if (t.startsWith(QLatin1Char('[')) && close > 0) {
            line.kind = Line::Kind::Section;
            line.name = t.mid(1, close - 1).trimmed();
            inSection = true;
        } else if (inSection && !t.startsWith(QLatin1Char(';')) && eq > 0 && !text.left(eq).trimmed().isEmpty()) {
            line.kind = Line::Kind::Entry;
            line.name = text.left(eq).trimmed();
            line.value = text.mid(eq + 1);
        }
        // Every line is kept, whatever its kind, so save() can write back what it did not
        // understand.
        lines_.append(line);
    }
}

bool IniFile::isSection(qsizetype i, const QString& section) const {
    return lines_[i].kind == Line::Kind::Section && lines_[i].name.compare(section, Qt::CaseInsensitive) == 0;
}

qsizetype IniFile::sectionEnd(qsizetype heading) const {
    qsizetype i = heading + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Kind::Section) ++i;
    return i;
}

// A section name may head several parts of the file; all their entries count, in file order.
// Setting h to end - 1 goes on from the next heading.
QList<qsizetype> IniFile::entries(const QString& section) const {
    QList<qsizetype> out;
    for (qsizetype h = 0; h < lines_.size(); ++h) {
        if (!isSection(h, section)) continue;
        const qsizetype end = sectionEnd(h);
        for (qsizetype i = h + 1; i < end; ++i)
            if (lines_[i].kind == Line::Kind::Entry) out << i;
        h = end - 1;
    }
    return out;
}

qsizetype IniFile::findEntry(const QString& section, const QString& key) const {
    for (qsizetype i : entries(section))
        if (lines_[i].name.compare(key, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool IniFile::sectionExists(const QString& section) const {
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (isSection(i, section)) return true;
    return false;
}

bool IniFile::valueExists(const QString& section, const QString& key) const { return findEntry(section, key) >= 0; }

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const qsizetype i = findEntry(section, key);
    return i >= 0 ? lines_[i].value : def;
}

// "$1F" and "0x1f" both give 31. "1F", "12abc" or a blank value give the default.
int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const QString v = readString(section, key, QString()).trimmed();
    if (v.isEmpty()) return def;
    bool ok = false;
    int n = v.toInt(&ok);
    if (ok) return n;
    // Hexadecimal as "$1F" or "0x1F" is read as well.
    if (v.startsWith(QLatin1Char('$'))) n = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) n = v.mid(2).toInt(&ok, 16);
    return ok ? n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    // Any nonzero number is true; text that is not a number, such as "yes", gives the default.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

QList<QPair<QString, QString>> IniFile::readSectionValues(const QString& section) const {
    QList<QPair<QString, QString>> out;
    for (qsizetype i : entries(section)) {
        // Keeps a key only at its first entry, the one readString() returns.
        if (findEntry(section, lines_[i].name) != i) continue;  // a later copy of a key
        out.append({lines_[i].name, lines_[i].value});
    }
    return out;
}

QStringList IniFile::readSection(const QString& section) const {
    QStringList out;
    for (const auto& e : readSectionValues(section)) out << e.first;
    return out;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Line& l : lines_)
        if (l.kind == Line::Kind::Section && !out.contains(l.name, Qt::CaseInsensitive)) out << l.name;
    return out;
}

QByteArray IniFile::encode(const QString& text) {
    if (utf8_) return text.toUtf8();
    QString unwritable;
    QByteArray bytes = CodePage::Encode(text, &unwritable, CodePage::Converter::Table);
    // Logged at each encode that meets such characters.
    if (!unwritable.isEmpty() && log_)
        log_->write(QStringLiteral("%1: characters without a Windows-1252 code written as \"?\": %2").arg(path_, unwritable));
    return bytes;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // A line end in a value would break the file's lines.
    QString v = value;
    // "a\r\nb" is stored as "a  b".
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    qsizetype i = findEntry(section, key);
    if (i >= 0) {
        // An unchanged value leaves the file untouched; no save is made.
        if (lines_[i].value == v) return;
    } else {
        qsizetype heading = -1;
        // A new key goes into the first section of that name.
        for (qsizetype h = 0; h < lines_.size() && heading < 0; ++h)
            if (isSection(h, section)) heading = h;
        if (heading < 0) {
            // A new section, set off from the one before by a blank line.
            if (!lines_.isEmpty() && !lines_.last().raw.trimmed().isEmpty()) lines_.append({{}, {}, {}, {}, kLineEnd});
            Line h;
            h.kind = Line::Kind::Section;
            h.end = kLineEnd;
            h.name = section;
            h.raw = encode(QLatin1Char('[') + section + QLatin1Char(']'));
            lines_.append(h);
            heading = lines_.size() - 1;
        }
        // Placed after the section's last entry, so trailing comments and blank lines stay below
        // it; in a section with no entries it goes right under the heading.
        i = heading + 1;
        for (qsizetype j = heading + 1; j < sectionEnd(heading); ++j)
            if (lines_[j].kind == Line::Kind::Entry) i = j + 1;
        Line entry;
        entry.kind = Line::Kind::Entry;
        entry.name = key;
        entry.end = kLineEnd;
        lines_.insert(i, entry);
    }
    Line& line = lines_[i];
    // An existing key keeps the spelling of its name as found in the file.
    line.raw = encode(line.name + QLatin1Char('=') + v);
    // What the file now holds.
    line.value = utf8_ ? QString::fromUtf8(line.raw).mid(line.name.size() + 1)
                       : CodePage::Decode(line.raw, CodePage::Converter::Table).mid(line.name.size() + 1);
    save();
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    bool removed = false;
    // findEntry() is called again after each removal; this removes every copy of the key in every
    // section of that name.
    for (qsizetype i; (i = findEntry(section, key)) >= 0; removed = true) lines_.removeAt(i);
    if (removed) save();
}

void IniFile::eraseSection(const QString& section) {
    bool removed = false;
    // h is not advanced after a removal, because the next line has moved to h. Each section of
    // that name goes, heading included, up to the next heading.
    for (qsizetype h = 0; h < lines_.size();) {
        if (!isSection(h, section)) {
            ++h;
            continue;
        }
        lines_.remove(h, sectionEnd(h) - h);
        removed = true;
    }
    if (removed) save();
}

void IniFile::endUpdate() {
    // Nested begin/end pairs write only at the outermost end; an endUpdate() without a
    // beginUpdate() saves only a pending change.
    if (batch_ > 0) --batch_;
    if (batch_ == 0 && dirty_) save();
}

void IniFile::save() {
    if (batch_ > 0) {
        dirty_ = true;
        return;
    }
    dirty_ = false;
    // What could not be read is not replaced by what little was understood of it.
    if (!readable_) return;
    QByteArray out;
    if (utf8_) out = kUtf8Mark;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        out += l.raw;
        // A last line without a line end gets one when something follows it now.
        out += l.end.isEmpty() && i + 1 < lines_.size() ? kLineEnd : l.end;
    }
    const bool created = !QFileInfo::exists(path_);
    QSaveFile f(path_);
    bool ok = f.open(QIODevice::WriteOnly);
    // Owner-only permissions are set only when this save creates the file.
    if (ok && created) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QSaveFile writes to a temporary file and commit() renames it into place, so a failed save
    // leaves the old file as it was.
    ok = ok && f.write(out) == out.size() && f.commit();
    if (ok) {
        saveFailed_ = false;
        return;
    }
    // Said once until a save succeeds again, not at every change.
    if (!saveFailed_ && log_)
        log_->write(QStringLiteral("The settings file %1 could not be saved (%2). The file is left as it was.")
                        .arg(path_, f.errorString()));
    saveFailed_ = true;
}
