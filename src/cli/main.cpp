#include <QCoreApplication>
#include <QApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "cli/cli_commands.h"
#include "cli/dashboard_command.h"
#include "platform/console_prompter.h"
#include "platform/signal_watcher.h"

int main(int argc, char** argv) {
    // The report (printed or filed) lays out pages, and measuring text needs fonts: a GUI application, without a
    // screen unless the caller chose a platform.
    const bool needsFonts = argc > 1 && (QByteArray(argv[1]) == "report" || QByteArray(argv[1]) == "file");
    // The dashboard's picture is its window drawn offscreen: widgets.
    QStringList rawArgs;
    for (int i = 1; i < argc; ++i) rawArgs << QString::fromLocal8Bit(argv[i]);
    const bool needsWidgets = DashboardCommand::drawsPicture(rawArgs);
    if ((needsFonts || needsWidgets) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = needsWidgets ? std::make_unique<QApplication>(argc, argv)
                                            : needsFonts ? std::make_unique<QGuiApplication>(argc, argv)
                                                         : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Campaign Finance"));
    QStringList args = QCoreApplication::arguments().mid(1);
    ConsolePrompter prompter(args.contains(QStringLiteral("--yes")));
    args.removeAll(QStringLiteral("--yes"));
    QTextStream out(stdout);
    // The handlers go in once the engine is loaded (see SignalWatcher).
    SignalWatcher::create(app.get());
    int status = 0;
    try {
        status = Cli::run(args, out, prompter);
    } catch (const Cli::Interrupted& e) {
        out.flush();
        std::fprintf(stderr, "Interrupted; nothing was changed.\n");
        return 128 + e.signalNumber;
    }
    out.flush();
    // A signal that came once the work could no longer stop does not change the status: the work
    // was done, and a script that saw 130 would do it again. Commands that stopped return 128 + N.
    return status;
}
