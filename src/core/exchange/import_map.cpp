/*
 * Reads, validates and writes the small sectioned text file that tells an import which column
 * heading feeds which field, how the delimited file is laid out and encoded, and which value means
 * which kind. Read limits the size and hands the bytes to Parse. Parse fills a local Map line by
 * line and copies it out only when every line is valid, so after a failure the caller's map is as
 * it was. Parse stores headings through Map::setHeading and rejects repeated kinds through
 * Map::kindOf. Text writes the same four sections Parse accepts, and Write saves that text through
 * QSaveFile.
 */
#include "core/exchange/import_map.h"

#include <QFile>
#include <QSaveFile>

namespace ImportMap {

namespace {

// The value without its comment: ";" after a blank starts one.
QString withoutComment(const QString& text) {
    // Starting at 1 keeps a value that begins with ';': "delimiter=;" still gives ";", "tab ;
    // default" gives "tab", and "a;b" stays whole.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(';') && text.at(i - 1).isSpace()) return text.left(i).trimmed();
    }
    return text.trimmed();
}

// Blanks around the number are allowed. On failure the result is false and *out is 0.
bool toNumber(const QString& text, int* out) {
    bool ok = false;
    *out = text.trimmed().toInt(&ok);
    return ok;
}

}  // namespace

// The field names a [columns] key may use when Parse is given no list of its own. The list is
// built once, on first use.
const QStringList& Fields() {
    static const QStringList fields = {
        QStringLiteral("date"),       QStringLiteral("amount"),     QStringLiteral("type"),
        QStringLiteral("last"),       QStringLiteral("first"),      QStringLiteral("middle"),
        QStringLiteral("suffix"),     QStringLiteral("organization"), QStringLiteral("name"),
        QStringLiteral("address1"),   QStringLiteral("address2"),   QStringLiteral("city"),
        QStringLiteral("state"),      QStringLiteral("zip"),        QStringLiteral("employer"),
        QStringLiteral("occupation"), QStringLiteral("memo"),       QStringLiteral("check"),
        QStringLiteral("nametype"),
    };
    return fields;
}

// The accepted date-format values, all in lower case; Parse compares the lowered value against
// them.
const QStringList& DateFormats() {
    static const QStringList formats = {QStringLiteral("mm/dd/yyyy"), QStringLiteral("yyyy-mm-dd"),
                                        QStringLiteral("yyyymmdd"), QStringLiteral("m/d/yyyy"),
                                        QStringLiteral("m/d/yy")};
    return formats;
}

// A linear search that returns an empty string when the field has no heading.
QString Map::heading(const QString& field) const {
    for (const auto& c : columns)
        if (c.first == field) return c.second;
    return QString();
}

// An empty heading removes the field's entry. An existing entry is overwritten in place, and a new
// one goes to the end, so fields keep the order of their first mention.
void Map::setHeading(const QString& field, const QString& heading) {
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.at(i).first != field) continue;
        if (heading.isEmpty()) columns.removeAt(i);
        else columns[i].second = heading;
        return;
    }
    if (!heading.isEmpty()) columns.append({field, heading});
}

// Trims the value, compares case-insensitively and returns the first match: with "Cash=1", " cash
// " gives 1.
std::optional<int> Map::kindOf(const QString& value) const {
    const QString v = value.trimmed();
    for (const auto& k : kinds)
        if (k.first.compare(v, Qt::CaseInsensitive) == 0) return k.second;
    return std::nullopt;
}

bool Read(const QString& path, Map* map, QString* error, const QStringList* fields) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // A map is a few lines; anything large is not one.
    if (file.size() > 1024 * 1024) {
        *error = path + QStringLiteral(": this is not a map file (it is larger than 1 MB).");
        return false;
    }
    return Parse(file.readAll(), map, error, fields);
}

// fields, when not null, replaces Fields() as the set of allowed [columns] keys.
bool Parse(const QByteArray& text, Map* map, QString* error, const QStringList* fields) {
    Map m;
    QString section;
    // Splitting on '\n' and trimming each line also accepts CRLF line endings.
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i).trimmed();
        // A byte-order mark left at the start of the decoded text is dropped, from the first line
        // only.
        if (i == 0 && line.startsWith(QChar(0xFEFF))) line = line.mid(1).trimmed();
        const auto fail = [&](const QString& reason) {
            *error = QStringLiteral("Line %1 of the map: %2").arg(i + 1).arg(reason);
            return false;
        };
        // Blank lines, and lines starting with ';' or '#', are skipped in every section.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            if (end < 0) return fail(QStringLiteral("the section name has no closing \"]\"."));
            // Section names are case-insensitive, and anything after ']' is ignored.
            section = line.mid(1, end - 1).trimmed().toLower();
            if (section != QLatin1String("file") && section != QLatin1String("columns") &&
                section != QLatin1String("kinds") && section != QLatin1String("defaults"))
                return fail(QStringLiteral("unknown section [%1].").arg(section));
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line before any section must still be key=value; it then fails at the final branch.
        if (eq < 0) return fail(QStringLiteral("\"%1\" is not key=value.").arg(line));
        const QString key = line.left(eq).trimmed();
        const QString value = withoutComment(line.mid(eq + 1));
        // Keys in [file], [columns] and [defaults] are case-insensitive; [kinds] keeps the key as
        // written.
        const QString lower = key.toLower();
        if (section == QLatin1String("file")) {
            if (lower == QLatin1String("delimiter")) {
                const QString v = value.toLower();
                // A null QChar means auto-detect, and Text then writes no delimiter line.
                if (v == QLatin1String("tab") || v == QLatin1String("\\t")) m.delimiter = QLatin1Char('\t');
                else if (v == QLatin1String(",") || v == QLatin1String(";")) m.delimiter = v.at(0);
                else if (v.isEmpty() || v == QLatin1String("auto")) m.delimiter = QChar();
                else return fail(QStringLiteral("the delimiter is \",\", \";\" or \"tab\", not \"%1\".").arg(value));
            } else if (lower == QLatin1String("encoding")) {
                const QString v = value.toLower();
                if (v.isEmpty() || v == QLatin1String("auto")) m.encoding = Delimited::Encoding::Auto;
                else if (v == QLatin1String("utf-8") || v == QLatin1String("utf8")) m.encoding = Delimited::Encoding::Utf8;
                else if (v == QLatin1String("windows-1252") || v == QLatin1String("cp1252"))
                    m.encoding = Delimited::Encoding::Windows1252;
                else return fail(QStringLiteral("the encoding is auto, utf-8 or windows-1252, not \"%1\".").arg(value));
            } else if (lower == QLatin1String("date-format")) {
                if (!DateFormats().contains(value.toLower()))
                    return fail(QStringLiteral("the date format is one of %1, not \"%2\".")
                                    .arg(DateFormats().join(QStringLiteral(", ")), value));
                // Stored lowered, so "MM/DD/YYYY" is kept as "mm/dd/yyyy".
                m.dateFormat = value.toLower();
            } else {
                return fail(QStringLiteral("[file] has no key \"%1\".").arg(key));
            }
        } else if (section == QLatin1String("columns")) {
            if (!(fields ? *fields : Fields()).contains(lower))
                return fail(QStringLiteral("\"%1\" is not a field of the import.").arg(key));
            // An empty value removes a heading set earlier, and a repeated field keeps its last
            // value.
            m.setHeading(lower, value);
        } else if (section == QLatin1String("kinds")) {
            int kind = 0;
            if (key.isEmpty() || !toNumber(value, &kind))
                return fail(QStringLiteral("\"%1\" does not give a kind number.").arg(line));
            // Duplicates are judged case-insensitively, so "Cash" after "CASH" fails.
            if (m.kindOf(key)) return fail(QStringLiteral("the value \"%1\" is given twice.").arg(key));
            m.kinds.append({key, kind});
        } else if (section == QLatin1String("defaults")) {
            int n = 0;
            if (!toNumber(value, &n)) return fail(QStringLiteral("\"%1\" is not a number.").arg(value));
            if (lower == QLatin1String("kind")) m.defaultKind = n;
            else if (lower == QLatin1String("nametype")) m.defaultNameType = n;
            else return fail(QStringLiteral("[defaults] has no key \"%1\".").arg(key));
        } else {
            return fail(QStringLiteral("\"%1\" stands before any section.").arg(line));
        }
    }
    *map = m;
    return true;
}

QByteArray Text(const Map& map) {
    QString t;
    t += QStringLiteral("[file]\n");
    // The delimiter line is left out when the delimiter is auto, and Parse reads its absence back
    // as auto.
    if (!map.delimiter.isNull())
        t += QStringLiteral("delimiter=%1\n")
                 .arg(map.delimiter == QLatin1Char('\t') ? QStringLiteral("tab") : QString(map.delimiter));
    switch (map.encoding) {
        case Delimited::Encoding::Auto: t += QStringLiteral("encoding=auto\n"); break;
        case Delimited::Encoding::Utf8: t += QStringLiteral("encoding=utf-8\n"); break;
        case Delimited::Encoding::Windows1252: t += QStringLiteral("encoding=windows-1252\n"); break;
    }
    // Sections with no entries still get their heading, which Parse accepts.
    t += QStringLiteral("date-format=%1\n\n[columns]\n").arg(map.dateFormat);
    for (const auto& c : map.columns) t += c.first + QLatin1Char('=') + c.second + QLatin1Char('\n');
    t += QStringLiteral("\n[kinds]\n");
    for (const auto& k : map.kinds) t += k.first + QLatin1Char('=') + QString::number(k.second) + QLatin1Char('\n');
    t += QStringLiteral("\n[defaults]\n");
    // The defaults are written only when they are set.
    if (map.defaultKind) t += QStringLiteral("kind=%1\n").arg(*map.defaultKind);
    if (map.defaultNameType) t += QStringLiteral("nametype=%1\n").arg(*map.defaultNameType);
    return t.toUtf8();
}

bool Write(const QString& path, const Map& map, QString* error) {
    // QSaveFile replaces path only on a successful commit, so after a failure an earlier map at
    // path stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    file.write(Text(map));
    if (!file.commit()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

}  // namespace ImportMap
