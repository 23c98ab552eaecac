/*
 * Starts the command-line program whose path is in the LEDRA_CLI environment variable, points its
 * data and temporary folders into dataHome, and returns its exit code, standard output and
 * standard error. runCliServing feeds the given input on standard input and waits in an event
 * loop; runCli only waits. Each waits at most 120 seconds.
 */
#include "support/cli_runner.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QProcessEnvironment>

namespace {
void prepare(QProcess& p, const QString& dataHome) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child's data and temporary files stay inside the test's folder.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("TEMP"), dataHome + QStringLiteral("/tmp"));
    p.setProcessEnvironment(env);
}
}  // namespace

CliRun runCliServing(const QStringList& args, const QString& dataHome, const QByteArray& input) {
    QProcess p;
    prepare(p, dataHome);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // If the process has not ended after 120 seconds, the loop quits anyway, and the process is
    // killed below.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    p.start(qEnvironmentVariable("LEDRA_CLI"), args);
    p.write(input);
    p.closeWriteChannel();
    // The loop is skipped when the process has already stopped, because a quit that arrives before
    // exec does not end a later exec, which would then wait for the timer.
    if (p.state() != QProcess::NotRunning) loop.exec();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

CliRun runCli(const QStringList& args, const QString& dataHome) {
    QProcess p;
    prepare(p, dataHome);
    p.start(qEnvironmentVariable("LEDRA_CLI"), args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
