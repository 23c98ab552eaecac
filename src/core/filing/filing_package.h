#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The filing package: the report as a PDF, the description INI and the password-protected zip
// archive holding both, all named after the filer ID and one time stamp.

// "_YYYYMMDDHHNNSS" of a local time.
QString FilingTimeStamp(const QDateTime& at);

// Whether a filer ID can become part of a file name: not empty, only digits, ASCII letters and "-".
bool FilerIdUsableInFileName(const QString& filerId);

// The text as single bytes of the Windows-1252 code page; characters it lacks become "?".
QByteArray Windows1252Bytes(const QString& text);

// The archive password: the upper-case hexadecimal MD5 of the user name followed by the password.
QString FilingArchivePassword(const QString& userName, const QString& password);

// What the description INI says about the filing.
struct FilingDescription {
    QString committeeName;
    QString filerId;
    QString email;
    bool custom = false;
    QString reportName;
    int cycle = 0;
    int period = 0;
    QDate startDate;
    QDate endDate;
};

// The description INI, keys in their fixed order, Windows-1252 with CR LF line ends.
QByteArray DescriptionIniBytes(const FilingDescription& description);

// The three files of one filing in `folder` (which ends with "/").
struct FilingFiles {
    QString pdf;
    QString ini;
    QString zip;
};
FilingFiles FilingFileNames(const QString& folder, const QString& filerId, const QDateTime& at);

// Writes `bytes` to `path` under a temporary name renamed at the end. False with the reason in
// `error` when the file could not be written completely.
bool WriteFileBytes(const QString& path, const QByteArray& bytes, QString* error);

// Builds a new archive at `zipPath` (a file of that name is removed first) holding `files` in
// their order, each under its bare file name and encrypted with the traditional PKWARE method
// and `password`. False with the reason in `error` when any step fails; no archive is left then.
bool BuildFilingArchive(const QString& zipPath, const QStringList& files, const QString& password, QString* error);

// The check before upload: the archive opens and holds exactly `expectedNames`, in that order,
// each encrypted. False with the reason in `error` otherwise.
bool CheckFilingArchive(const QString& zipPath, const QStringList& expectedNames, QString* error);
