#pragma once

#include <QString>
#include <QTemporaryDir>

// A Firebird server of the tests' own, for the runs that put the database on a server
// (LEDRA_TEST_SERVER set): the installed engine with a configuration root of its own (a free
// loopback port, Super mode, a copy of the packaged security database holding a user made for
// the tests). It never touches the system's service. Started on first use, stopped by its
// process id when the test process ends; the kernel kills it too if the test process dies.
class FirebirdServer {
public:
    // The server of this test process, started on the first call; nullptr when the run does not
    // ask for one. A server that cannot start ends the run with the reason.
    static FirebirdServer* instance();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    int port() const { return port_; }
    // What the settings file's [db] path holds for a folder of this machine ("host/port:/folder/").
    QString folderName(const QString& localFolder) const;
    // The connection string of a database file of this machine, through the server.
    QString databaseName(const QString& localPath) const;
    QString user() const { return QStringLiteral("LEDRA_TEST"); }
    QString password() const { return QStringLiteral("t3st-Pw"); }
    // The only folder (with its subfolders) where the server keeps databases: its DatabaseAccess.
    static QString allowedFolder();
    // The engine files of the installation (plugins, messages ...), empty when none is found.
    static QString engineRoot();
    // The server program, empty when the server package is not installed.
    static QString serverProgram();

private:
    FirebirdServer() = default;
    QString start();  // empty, or what went wrong
    void stop();

    QTemporaryDir root_;
    int port_ = 0;
    qint64 pid_ = 0;
};
