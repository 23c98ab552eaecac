/*
 * Starts a program as a detached process after checking its path, and turns the launcher's result
 * codes into the reasons shown to the person.
 */
#include "platform/program_launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

QString ProgramLauncher::failureReason(int code) {
    switch (code) {
        case kOutOfResources: return QStringLiteral("out of resources");
        case kFileNotFound: return QStringLiteral("file not found");
        case kPathNotFound: return QStringLiteral("path not found");
        case kBadFormat: return QStringLiteral("bad format");
        default: return QStringLiteral("general error ") + QString::number(code);
    }
}

int SystemProgramLauncher::start(const QString& program, const QStringList& arguments) {
    const QFileInfo file(program);
    // The checks run in this order: a relative path or a missing folder gives kPathNotFound before
    // the file itself is looked at.
    if (!file.isAbsolute() || !file.dir().exists()) return kPathNotFound;
    if (!file.exists()) return kFileNotFound;
    if (!file.isFile() || !file.isExecutable()) return kBadFormat;
    QProcess process;
    process.setProgram(file.absoluteFilePath());
    process.setArguments(arguments);
    // The program runs in its own folder, so relative paths it uses resolve beside it.
    process.setWorkingDirectory(file.absolutePath());
    return process.startDetached() ? kStarted : kGeneralError;
}
