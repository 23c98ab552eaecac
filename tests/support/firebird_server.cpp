/*
 * Runs a Firebird server of the test process's own. instance() tries to start it once per process
 * when LEDRA_TEST_SERVER is set, and keeps it in a function-static holder that destroys it, and so
 * stops it, at normal exit. start() builds a configuration root in a temporary folder: links to
 * the installed engine's files, its own firebird.conf and databases.conf, and a copied security
 * database into which isql-fb adds the test user. It then forks the server with FIREBIRD pointing
 * at that root and polls the port until a connection succeeds. stop() sends SIGINT and falls back
 * to SIGKILL.
 */
#include "support/firebird_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <memory>
#include <vector>

namespace {

// The packaged security database; start copies it and adds the test user to the copy only.
const QString kPackagedSecurityDatabase = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");

// The probe closes when it goes out of scope, so the port is free when returned but may be taken
// again before the server binds it. 0 means no port could be had, which start reports.
int freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// True only when the file opened and every byte of text was written.
bool writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// A function-static owner, destroyed at normal process exit, which runs the destructor and so
// stop().
std::unique_ptr<FirebirdServer>& holder() {
    static std::unique_ptr<FirebirdServer> server;
    return server;
}

}  // namespace

// The first candidate holding a plugins folder wins, tried in the order listed: two multiarch
// folders, the generic one, then /opt/firebird.
QString FirebirdServer::engineRoot() {
    for (const QString& c : {QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"),
                             QStringLiteral("/usr/lib/aarch64-linux-gnu/firebird/3.0"),
                             QStringLiteral("/usr/lib/firebird/3.0"), QStringLiteral("/opt/firebird")})
        if (QFileInfo::exists(c + QStringLiteral("/plugins"))) return c;
    return {};
}

// With a path list given, findExecutable searches only /usr/sbin. Failing that, the engine root's
// bin/firebird is used if it is executable.
QString FirebirdServer::serverProgram() {
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("firebird"), {QStringLiteral("/usr/sbin")});
    if (!onPath.isEmpty()) return onPath;
    const QString bundled = engineRoot() + QStringLiteral("/bin/firebird");
    return QFileInfo(bundled).isExecutable() ? bundled : QString();
}

// tried makes this a single attempt per process. Later calls return whatever the holder has,
// nullptr when the variable was empty. A failed start ends the run through qFatal.
FirebirdServer* FirebirdServer::instance() {
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (qEnvironmentVariableIsEmpty("LEDRA_TEST_SERVER")) return nullptr;
        std::unique_ptr<FirebirdServer> server(new FirebirdServer);
        const QString problem = server->start();
        if (!problem.isEmpty()) qFatal("cannot start the test's Firebird server: %s", qPrintable(problem));
        holder() = std::move(server);
    }
    return holder().get();
}

FirebirdServer::~FirebirdServer() { stop(); }

QString FirebirdServer::allowedFolder() { return QDir::tempPath(); }

QString FirebirdServer::folderName(const QString& localFolder) const {
    QString folder = QDir(localFolder).absolutePath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return QStringLiteral("127.0.0.1/%1:").arg(port_) + folder;
}

// A relative path is made absolute against the current folder before the prefix is put in front.
QString FirebirdServer::databaseName(const QString& localPath) const {
    return QStringLiteral("127.0.0.1/%1:").arg(port_) + QFileInfo(localPath).absoluteFilePath();
}

// Returns at the first problem with its text; an empty string means the server accepts
// connections.
QString FirebirdServer::start() {
    const QString engine = engineRoot();
    const QString program = serverProgram();
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (engine.isEmpty() || program.isEmpty()) return QStringLiteral("the Firebird server package is not installed");
    if (isql.isEmpty()) return QStringLiteral("isql-fb (firebird3.0-utils) is not installed");
    if (!root_.isValid()) return QStringLiteral("no temporary folder");
    const QString root = root_.path();

    // The installed engine's files, linked; the configuration is ours.
    for (const QFileInfo& fi : QDir(engine).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString name = fi.fileName();
        // These two are skipped so that the files written below sit in the root instead of links
        // to the installed ones.
        if (name == QLatin1String("firebird.conf") || name == QLatin1String("databases.conf")) continue;
        QFile::link(fi.absoluteFilePath(), root + QLatin1Char('/') + name);
    }
    const QString security = root + QStringLiteral("/security3.fdb");
    if (!QFile::copy(kPackagedSecurityDatabase, security))
        return QStringLiteral("cannot copy %1 (readable by root and the firebird group)").arg(kPackagedSecurityDatabase);
    // Owner read and write only, on the copy.
    QFile::setPermissions(security, QFile::ReadOwner | QFile::WriteOwner);
    // The lock folder that FIREBIRD_LOCK names below.
    QDir(root).mkpath(QStringLiteral("lock"));
    port_ = freeLoopbackPort();
    if (port_ == 0) return QStringLiteral("no free loopback port");
    // The server listens only on loopback at the chosen port, runs in Super mode, uses the copied
    // security database, and may open databases only under allowedFolder().
    const QByteArray conf = QStringLiteral("RemoteServicePort = %1\n"
                                           "RemoteBindAddress = 127.0.0.1\n"
                                           "ServerMode = Super\n"
                                           "SecurityDatabase = %2\n"
                                           "DatabaseAccess = Restrict %3\n")
                                .arg(port_)
                                .arg(security, allowedFolder())
                                .toUtf8();
    // Maps the security copy's path to itself with RemoteAccess false, so clients of the server
    // cannot open it over the network.
    const QByteArray aliases = QStringLiteral("%1 = %1\n{\n  RemoteAccess = false\n}\n").arg(security).toUtf8();
    if (!writeFile(root + QStringLiteral("/firebird.conf"), conf) ||
        !writeFile(root + QStringLiteral("/databases.conf"), aliases))
        return QStringLiteral("cannot write the configuration in %1").arg(root);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD makes both isql-fb and the server read this root's configuration and files instead
    // of the installed ones.
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));

    // The user, made in the copy through the embedded engine before the server runs.
    {
        QProcess make;
        make.setProcessEnvironment(env);
        // -bail stops the script at its first error, so a failed statement shows as a nonzero exit
        // code below.
        make.start(isql, {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                          security});
        if (!make.waitForStarted()) return QStringLiteral("cannot run %1").arg(isql);
        // CREATE DATABASE is granted so the tests' user can create databases through the server;
        // COMMIT makes the user durable before the server starts.
        make.write(QStringLiteral("CREATE USER %1 PASSWORD '%2';\nGRANT CREATE DATABASE TO USER %1;\nCOMMIT;\n")
                       .arg(user(), password())
                       .toUtf8());
        // Closing standard input ends the script, so isql-fb exits after it.
        make.closeWriteChannel();
        make.waitForFinished(60000);
        if (make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0)
            return QStringLiteral("cannot make the test user: ") + QString::fromLocal8Bit(make.readAll());
    }

    // Started by hand rather than through QProcess: the server must outlive the Qt application
    // object of the test and end with the test process, even when that one is killed or aborts.
    QList<QByteArray> envText;
    // The environment and argv are built before fork, and envText owns the bytes that envp points
    // into.
    for (const QString& e : env.toStringList()) envText << e.toLocal8Bit();
    std::vector<char*> envp;
    for (QByteArray& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    QByteArray programPath = QFile::encodeName(program);
    const QByteArray outPath = QFile::encodeName(root + QStringLiteral("/server.out"));
    char* argv[] = {programPath.data(), nullptr};
    // Noted before fork so the child can tell whether its parent is still the one that started it.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) return QStringLiteral("cannot start %1").arg(program);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, the child has already been reparented and
        // exits instead of running on.
        if (::getppid() != parent) ::_exit(1);
        // Standard output and error go to server.out, which is read back if the server ends during
        // start.
        const int out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    // Set only in the parent; stop() acts only while it is above 0.
    pid_ = child;

    // Ready once it accepts connections on its port.
    for (int i = 0; i < 600; ++i) {
        // Each try waits up to 100 ms to connect and then 50 ms, so the 600 tries last at most
        // about 90 seconds.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port_));
        if (socket.waitForConnected(100)) return {};
        // WNOHANG reaps a child that has already exited. pid_ is cleared so stop() skips it, and
        // its output becomes the reason.
        if (::waitpid(pid_t(pid_), nullptr, WNOHANG) == pid_t(pid_)) {
            pid_ = 0;
            QFile out(root + QStringLiteral("/server.out"));
            out.open(QIODevice::ReadOnly);
            return QStringLiteral("the server ended at start: ") + QString::fromLocal8Bit(out.readAll());
        }
        QThread::msleep(50);
    }
    return QStringLiteral("the server did not listen on port %1").arg(port_);
}

void FirebirdServer::stop() {
    // Nothing was started, or the process has already been reaped.
    if (pid_ <= 0) return;
    // Started without its guardian, the server ends on SIGINT but not on SIGTERM (seen here).
    ::kill(pid_t(pid_), SIGINT);
    // Allows up to 200 × 50 ms, that is 10 seconds, for the server to exit after SIGINT.
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid_t(pid_), nullptr, WNOHANG) == pid_t(pid_)) break;
        QThread::msleep(50);
    }
    // waitpid returns 0 only while the child still runs; it is then killed and waited for so no
    // zombie remains. If the loop has already reaped it, this call no longer returns 0 and the
    // kill is skipped.
    if (::waitpid(pid_t(pid_), nullptr, WNOHANG) == 0) {
        ::kill(pid_t(pid_), SIGKILL);
        ::waitpid(pid_t(pid_), nullptr, 0);
    }
    pid_ = 0;
}
