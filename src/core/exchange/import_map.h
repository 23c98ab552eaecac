#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/exchange/delimited_reader.h"

// The map of a transaction import: how to read the file, which of its columns holds each field of
// a transaction and its name, which kind each value of the type column stands for. Kept as an
// INI file in UTF-8 that the import window saves and loads and ledra-cli is given:
//
//     [file]
//     delimiter=,            ; "," ";" or "tab"; guessed from the heading line when absent
//     encoding=auto          ; auto, utf-8 or windows-1252
//     date-format=mm/dd/yyyy
//     [columns]              ; field=heading of the file's column (headings matched without case)
//     date=Date
//     [kinds]                ; value of the type column=kind number
//     Individual=0
//     [defaults]             ; kind=N, nametype=N
//
// A comment starts with ";" or "#" at the start of a line, or with ";" after a blank.
namespace ImportMap {

// The fields a column can be mapped to, in the order the window offers them.
const QStringList& Fields();
// The date formats understood: "mm/dd/yyyy", "yyyy-mm-dd", "yyyymmdd", "m/d/yyyy", "m/d/yy".
const QStringList& DateFormats();

struct Map {
    QChar delimiter;  // null: guessed
    Delimited::Encoding encoding = Delimited::Encoding::Auto;
    QString dateFormat = QStringLiteral("mm/dd/yyyy");
    QList<QPair<QString, QString>> columns;  // field, heading
    QList<QPair<QString, int>> kinds;        // value of the type column, kind number
    std::optional<int> defaultKind;
    std::optional<int> defaultNameType;

    // The heading mapped to the field; empty when none is.
    QString heading(const QString& field) const;
    void setHeading(const QString& field, const QString& heading);
    // The kind of a value of the type column (compared without case or surrounding blanks).
    std::optional<int> kindOf(const QString& value) const;
};

// Reads the map at `path`. False with "Line N: ..." or the reason when the file cannot be read or
// holds something the map does not know (an unknown section or field, a kind that is no number).
// `fields`: the fields the [columns] section may name, Fields() when null (a bank statement's map
// names others).
bool Read(const QString& path, Map* map, QString* error, const QStringList* fields = nullptr);
bool Parse(const QByteArray& text, Map* map, QString* error, const QStringList* fields = nullptr);
// The map as its file holds it, and written to `path` (replacing it only once complete).
QByteArray Text(const Map& map);
bool Write(const QString& path, const Map& map, QString* error);

}  // namespace ImportMap
