// The settings file. Whatever it holds, every value read is the first one of its key; a key
// written into a new section reads back, and the bytes that were there stay in front of it as
// they were; a key deleted is gone and the other values read as before.

#include <QFile>

#include "fuzz_support.h"
#include "store/ini_file.h"

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) Fuzz::Fail(QStringLiteral("cannot read back ") + path);
    return f.readAll();
}

// Every value of every section, as the accessors read them.
QStringList values(const IniFile& ini) {
    QStringList out;
    for (const QString& section : ini.sections())
        for (const QString& key : ini.readSection(section))
            out << section.toLower() + QLatin1Char('/') + key.toLower() + QLatin1Char('=') +
                       ini.readString(section, key, QStringLiteral("<default>"));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::StartApplication();
    const QString path = Fuzz::WriteInput(data, size, QStringLiteral("ledra.ini"));
    const QByteArray original(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile ini(path);
    if (!ini.readable()) return 0;
    for (const QString& section : ini.sections()) {
        if (!ini.sectionExists(section)) Fuzz::Fail(QStringLiteral("a listed section does not exist: ") + section);
        for (const auto& [key, value] : ini.readSectionValues(section)) {
            if (!ini.valueExists(section, key)) Fuzz::Fail(QStringLiteral("a listed key does not exist: ") + key);
            (void)ini.readInteger(section, key, 0);
            (void)ini.readBool(section, key, false);
        }
    }
    const QStringList before = values(ini);

    const QString section = QStringLiteral("FuzzCheck");
    if (ini.sectionExists(section)) return 0;
    const QString value = QStringLiteral("a value = with; ; marks");
    ini.writeString(section, QStringLiteral("Written"), value);
    IniFile again(path);
    if (again.readString(section, QStringLiteral("Written"), QString()) != value)
        Fuzz::Fail(QStringLiteral("a written value does not read back"));
    if (!fileBytes(path).startsWith(original))
        Fuzz::Fail(QStringLiteral("writing a new section changed the bytes before it"));
    QStringList after = values(again);
    after.removeAll(QStringLiteral("fuzzcheck/written=") + value);
    if (after != before) Fuzz::Fail(QStringLiteral("writing a new section changed other values"), before + after);
    again.deleteKey(section, QStringLiteral("Written"));
    IniFile third(path);
    if (third.valueExists(section, QStringLiteral("Written"))) Fuzz::Fail(QStringLiteral("a deleted key is still there"));
    if (values(third) != before) Fuzz::Fail(QStringLiteral("deleting a key changed other values"));
    return 0;
}
