#pragma once

#include <QString>
#include <QStringList>

// Starts another program without waiting for it.
class ProgramLauncher {
public:
    // Result codes as the original desktop shell gives them: above 32 means started.
    static constexpr int kStarted = 42;
    static constexpr int kOutOfResources = 0;
    static constexpr int kFileNotFound = 2;
    static constexpr int kPathNotFound = 3;
    static constexpr int kBadFormat = 11;
    static constexpr int kGeneralError = 1;

    virtual ~ProgramLauncher() = default;
    // `program` is an absolute path; no search of PATH is made.
    virtual int start(const QString& program, const QStringList& arguments) = 0;

    // The reason shown for a failed start: "out of resources", "file not found", "path not
    // found", "bad format" or "general error " and the code.
    static QString failureReason(int code);
};

// Starts the program as a detached process.
class SystemProgramLauncher : public ProgramLauncher {
public:
    int start(const QString& program, const QStringList& arguments) override;
};
