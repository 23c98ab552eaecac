// The update description, read as the update check reads the downloaded file. Every entry it
// takes is complete (a real date and time, folders ending in "/"), and the version comparison it
// leads to is a consistent order.

#include "core/update/web_updater.h"
#include "fuzz_support.h"
#include "store/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::StartApplication();
    const QString path = Fuzz::WriteInput(data, size, QStringLiteral("ledraupdate.ini"));
    const IniFile ini(path);
    if (!ini.sectionExists(QStringLiteral("FILES"))) return 0;
    PlaceholderFolders folders;
    folders.winSysDir = QStringLiteral("/usr/lib");
    folders.winDir = QStringLiteral("/");
    folders.tempDir = QStringLiteral("/tmp/fuzz/");
    folders.installDir = QStringLiteral("/opt/ledra/");
    const QStringList versions = {QStringLiteral("7.1.0.1"), QStringLiteral("7.1"), QString(), QStringLiteral("x.9")};
    for (const auto& [name, value] : ini.readSectionValues(QStringLiteral("FILES"))) {
        (void)SplitCommaText(value);
        const std::optional<UpdateItem> item = ParseUpdateEntry(value, folders);
        if (!item) continue;
        if (!item->dateTime.isValid()) Fuzz::Fail(QStringLiteral("an entry without a date: ") + value);
        if (!item->downloadUrl.endsWith(QLatin1Char('/')) || !item->targetFolder.endsWith(QLatin1Char('/')))
            Fuzz::Fail(QStringLiteral("an entry's folder does not end with /: ") + value);
        if (CompareVersions(item->version, item->version) != 0)
            Fuzz::Fail(QStringLiteral("a version differs from itself: ") + item->version);
        for (const QString& other : versions)
            if (CompareVersions(item->version, other) != -CompareVersions(other, item->version))
                Fuzz::Fail(QStringLiteral("versions compare both ways otherwise: ") + item->version + QStringLiteral(" ") + other);
    }
    return 0;
}
