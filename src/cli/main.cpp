#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <memory>

#include "cli/cli_commands.h"
#include "platform/console_prompter.h"

int main(int argc, char** argv) {
    // The report (printed or filed) lays out pages, and measuring text needs fonts: a GUI application, without a
    // screen unless the caller chose a platform.
    const bool needsFonts = argc > 1 && (QByteArray(argv[1]) == "report" || QByteArray(argv[1]) == "file");
    if (needsFonts && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = needsFonts ? std::make_unique<QGuiApplication>(argc, argv)
                                                       : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Campaign Finance"));
    QStringList args = QCoreApplication::arguments().mid(1);
    ConsolePrompter prompter(args.contains(QStringLiteral("--yes")));
    args.removeAll(QStringLiteral("--yes"));
    QTextStream out(stdout);
    const int status = Cli::run(args, out, prompter);
    out.flush();
    return status;
}
