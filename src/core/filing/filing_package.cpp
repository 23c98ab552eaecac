/*
 * Builds the three files of one filing, a PDF, a description INI and an encrypted zip holding
 * both, and checks that zip before it is uploaded. FilingFileNames gives the paths,
 * DescriptionIniBytes and WriteFileBytes produce the INI, FilingArchivePassword derives the zip
 * password from the user name and password, BuildFilingArchive packs the files and
 * CheckFilingArchive reopens the result read-only. Text for the INI and the password goes through
 * Windows1252Bytes, which maps each UTF-16 unit to one byte.
 */
#include "core/filing/filing_package.h"

#include <zip.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <memory>

#include "platform/safe_file.h"

namespace {

// The characters of the bytes 0x80 to 0x9F of Windows-1252; the other bytes stand for the
// character of the same number.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Characters below 0x80 or from 0xA0 to 0xFF are their own byte. Any other character is looked up
// in the table, and its index plus 0x80 is the byte, so a match at index 3 gives 0x83. Everything
// else, surrogates included, becomes '?'.
char byteOf(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

// A value on one line: line breaks would start a new key.
QString oneLine(const QString& value) {
    QString v = value;
    // CR LF is replaced first, so "a\r\nb" becomes "a b" and not "a  b" with two spaces.
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

QString libzipError(zip_t* za) { return QString::fromLocal8Bit(zip_strerror(za)); }

// No archive handle exists when zip_open fails, so the message comes from an error record built
// from the bare code, which must be released again afterwards.
QString openError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

}  // namespace

// The quotes make "_" a literal. HH is the 24-hour clock, and the time is formatted as given,
// without conversion to another zone.
QString FilingTimeStamp(const QDateTime& at) { return at.toString(QStringLiteral("'_'yyyyMMddHHmmss")); }

// "AB-12" passes, while "AB_12" fails at the "_" and an empty ID fails at once.
bool FilerIdUsableInFileName(const QString& filerId) {
    if (filerId.isEmpty()) return false;
    for (const QChar c : filerId) {
        const char16_t u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-';
        if (!ok) return false;
    }
    return true;
}

QByteArray Windows1252Bytes(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) out.append(byteOf(c.unicode()));
    return out;
}

QString FilingArchivePassword(const QString& userName, const QString& password) {
    const QByteArray digest =
        QCryptographicHash::hash(Windows1252Bytes(userName) + Windows1252Bytes(password), QCryptographicHash::Md5);
    // toHex gives lower-case digits. The result is always 32 upper-case hexadecimal characters.
    return QString::fromLatin1(digest.toHex().toUpper());
}

QByteArray DescriptionIniBytes(const FilingDescription& d) {
    const auto date = [](const QDate& v) { return v.toString(QStringLiteral("MM/dd/yyyy")); };
    QString text;
    // Each key ends with CR LF whatever the platform. An invalid QDate formats as an empty value,
    // so the key is still written.
    const auto key = [&text](const char* name, const QString& value) {
        text += QLatin1String(name) + QLatin1Char('=') + oneLine(value) + QStringLiteral("\r\n");
    };
    text += QStringLiteral("[Committee]\r\n");
    key("Name", d.committeeName);
    key("FilerID", d.filerId);
    key("EmailAddress", d.email);
    text += QStringLiteral("\r\n[Report]\r\n");
    key("CustomReport", d.custom ? QStringLiteral("1") : QStringLiteral("0"));
    key("Name", d.reportName);
    key("Cycle", QString::number(d.cycle));
    key("Period", QString::number(d.period));
    key("StartDate", date(d.startDate));
    key("EndDate", date(d.endDate));
    return Windows1252Bytes(text);
}

FilingFiles FilingFileNames(const QString& folder, const QString& filerId, const QDateTime& at) {
    // Plain concatenation: without the trailing "/" on the folder, the filer ID would be glued
    // onto the folder's name.
    const QString stem = folder + filerId + FilingTimeStamp(at);
    return {stem + QStringLiteral(".PDF"), stem + QStringLiteral(".INI"), stem + QStringLiteral(".ZIP")};
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes, QString* error) {
    return SafeFile::write(path, bytes, error, SafeFile::kPrivateMode);
}

bool BuildFilingArchive(const QString& zipPath, const QStringList& files, const QString& password, QString* error) {
    if (QFileInfo::exists(zipPath) && !QFile::remove(zipPath)) {
        *error = QStringLiteral("The old file %1 could not be removed.").arg(zipPath);
        return false;
    }
    // The contents stay in memory until the archive is closed: libzip reads its sources then.
    std::vector<std::unique_ptr<QByteArray>> contents;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = path + QStringLiteral(": ") + file.errorString();
            return false;
        }
        // Each buffer sits behind its own pointer, so growing the vector leaves in place the
        // buffers that libzip was handed.
        contents.push_back(std::make_unique<QByteArray>(file.readAll()));
        // readAll does not report a failed read by itself. Checking the error here keeps a short
        // read from being packed as if it were complete.
        if (file.error() != QFileDevice::NoError) {
            *error = path + QStringLiteral(": ") + file.errorString();
            return false;
        }
    }
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        *error = openError(code);
        return false;
    }
    // zip_discard drops the pending entries without writing them, and the removal clears anything
    // already on disk. This is why no archive is left after a failure.
    const auto fail = [&](const QString& text) {
        *error = text;
        zip_discard(za);
        QFile::remove(zipPath);
        return false;
    };
    const QByteArray secret = password.toLatin1();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QByteArray& data = *contents[size_t(i)];
        // The last argument 0 tells libzip not to free the buffer, because the vector owns it.
        zip_source_t* source = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source) return fail(libzipError(za));
        const QByteArray name = QFileInfo(files.at(i)).fileName().toUtf8();
        const zip_int64_t index = zip_file_add(za, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source that zip_file_add refused still belongs to the caller. Once added, it
            // belongs to the archive and is released by zip_discard or zip_close.
            zip_source_free(source);
            return fail(libzipError(za));
        }
        if (zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, secret.constData()) != 0)
            return fail(libzipError(za));
    }
    // The files are read, compressed and encrypted only here. Errors in the data therefore surface
    // at this point, and fail discards the archive.
    if (zip_close(za) != 0) return fail(libzipError(za));
    return true;
}

bool CheckFilingArchive(const QString& zipPath, const QStringList& expectedNames, QString* error) {
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    if (!za) {
        *error = openError(code);
        return false;
    }
    // Each return below closes the read-only archive through this guard's destructor.
    struct Close {
        zip_t* za;
        ~Close() { zip_discard(za); }
    } close{za};
    const zip_int64_t count = zip_get_num_entries(za, 0);
    QStringList names;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0) {
            *error = libzipError(za);
            return false;
        }
        // An entry whose encryption method libzip cannot report counts as unencrypted.
        if (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE) {
            *error = QStringLiteral("The archive holds %1 without a password.").arg(QString::fromUtf8(st.name));
            return false;
        }
        names << QString::fromUtf8(st.name);
    }
    // The comparison is of ordered lists, so a reordered, missing, extra or repeated entry fails,
    // as does a difference in case.
    if (names != expectedNames) {
        *error = QStringLiteral("The archive holds \"%1\" instead of \"%2\".")
                     .arg(names.join(QLatin1String("\", \"")), expectedNames.join(QLatin1String("\", \"")));
        return false;
    }
    return true;
}
