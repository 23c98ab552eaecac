#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// Windows-1252, the code page of the files the program shares with its Windows past: the
// settings file, the backup, the import and export files.
namespace CodePage {

// Which converter turns text into bytes and back. The platform's is used when Qt has one; the
// table of our own gives the same result where it does not, and reads every byte back to itself.
enum class Converter { Platform, Table };
bool PlatformConverterAvailable();

// The bytes of `text`. A character the code page lacks is written as "?"; when `unwritable` is
// given, each such character is appended to it.
QByteArray Encode(const QString& text, QString* unwritable = nullptr,
                  Converter converter = Converter::Platform);
QString Decode(const QByteArray& bytes, Converter converter = Converter::Platform);

// Whether the character has a byte in the code page.
bool Writable(QChar c);

// Where the first character of `text` that the code page lacks begins, or -1. Control
// characters count as writable here; they are the callers' own concern.
qsizetype FirstUnwritable(QStringView text);
// The character at `at` (both halves of a pair of surrogates).
QString CharacterAt(QStringView text, qsizetype at);
// The check of every text typed or imported into a stored field: empty when the code page can
// hold `text`, otherwise the message naming the character and the field.
QString UnwritableTextMessage(const QString& field, QStringView text);

}  // namespace CodePage
