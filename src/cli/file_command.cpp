#include "cli/file_command.h"

#include "cli/report_selection_args.h"

#include <QFile>
#include <optional>

#include "core/filing/electronic_filing.h"
#include "platform/clock.h"
#include "platform/progress_sink.h"
#include "platform/prompter.h"
#include "platform/signal_watcher.h"
#include "core/reports/ledra_report.h"
#include "core/reports/report_dates.h"
#include "store/db_error.h"
#include "store/opt_data.h"
#include "store/tdm.h"

namespace {

const QString kUsage = QStringLiteral(
    "Usage: ledra-cli file FILERID (--period CYCLE PERIODID [--year Y --term T] | --custom CYCLESTART BEGIN END "
    "--name TEXT --description TEXT) --user NAME --password-file FILE [--url URL] [--insecure] [--debug]");

// Filled by parse. The period or custom selection goes to the shared report-selection helpers, and
// the rest is the filing's own options.
struct FileArgs {
    ReportSelectionArgs selection;
    QString user, passwordFile, url;
    bool debug = false;
    bool insecure = false;
};

// Empty text when the arguments are good, else what is wrong with them.
QString parse(const QStringList& args, FileArgs* a) {
    // TakeReportFilerId takes the filer ID into the selection and returns non-empty text when it
    // is wrong.
    QString wrong = TakeReportFilerId(args, &a->selection);
    if (!wrong.isEmpty()) return wrong;
    for (int i = 2; i < args.size(); ++i) {
        const QString& opt = args.at(i);
        // TakeReportSelectionOption returns true when the option is a selection option, may move
        // `i` past the values it consumes, and sets `wrong` on a bad value.
        if (TakeReportSelectionOption(args, i, &a->selection, &wrong)) {
            if (!wrong.isEmpty()) return wrong;
        } else if (opt == QLatin1String("--debug")) {
            a->debug = true;
        } else if (opt == QLatin1String("--insecure")) {
            a->insecure = true;
        } else if (opt == QLatin1String("--user") || opt == QLatin1String("--password-file") ||
                   opt == QLatin1String("--url")) {
            // These three options each need a following value.
            if (i + 1 >= args.size()) return opt + QStringLiteral(" needs a value.");
            // The reference lets one assignment serve all three options. A repeated option keeps
            // its last value.
            QString& target = opt == QLatin1String("--user")            ? a->user
                              : opt == QLatin1String("--password-file") ? a->passwordFile
                                                                        : a->url;
            target = args.at(++i);
        } else if (opt == QLatin1String("--password")) {
            // Refused outright, whatever value follows, so a password never has to appear among
            // the arguments.
            return QStringLiteral("The password is not taken from the command line: put it in a file and give "
                                  "--password-file FILE, or --password-file - to read it from standard input.");
        } else {
            return QStringLiteral("Unknown option \"%1\".").arg(opt);
        }
    }
    const ReportSelectionArgs& sel = a->selection;
    // Filing needs the texts a custom report sends with it.
    if (sel.custom && sel.period != sel.custom) {
        if (sel.name.trimmed().isEmpty()) return QStringLiteral("--custom needs --name.");
        if (sel.description.trimmed().isEmpty()) return QStringLiteral("Filing Period Description is required.");
    }
    // CheckReportSelection receives the selection by pointer and reports the first problem it
    // finds.
    wrong = CheckReportSelection(&a->selection);
    if (!wrong.isEmpty()) return wrong;
    if (a->user.isEmpty()) return QStringLiteral("Give the user name for filing with --user.");
    if (a->passwordFile.isEmpty()) return QStringLiteral("Give the file holding the password with --password-file.");
    return QString();
}

// The first line of the file (or of standard input for "-"), without its line end.
std::optional<QString> readPassword(const QString& path, QString* error) {
    QFile file;
    // "-" opens standard input. Any other path is named and then opened, with the comma operator
    // keeping both steps in one expression.
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *error = QStringLiteral("The password file %1 could not be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    // The bytes are read as UTF-8.
    return QString::fromUtf8(line);
}

// Stops the making of the report's pages when INT or TERM came.
class InterruptCheck : public ProgressSink {
public:
    // poll brings in any pending signal, and caught returns its number, or 0 when none came.
    bool cancelRequested() override {
        SignalWatcher::poll();
        return SignalWatcher::caught() != 0;
    }
};

}  // namespace

QString Cli::fileUsage() {
    return QStringLiteral(
        "  file FILERID (--period CYCLE PERIODID [--year Y --term T]\n"
        "               | --custom CYCLESTART BEGIN END --name TEXT --description TEXT)\n"
        "               --user NAME --password-file FILE [--url URL] [--insecure] [--debug]\n"
        "              files the report electronically with the filing web service (the\n"
        "              FilingURL preference unless --url is given) and prints the status\n"
        "              lines, then \"Receipt: R\"; status 0 only when the filing was\n"
        "              accepted. The password is the first line of FILE (- reads it from\n"
        "              standard input); --debug also shows the service's answers. A plain\n"
        "              http:// address of another machine is refused unless --insecure is\n"
        "              given. INT or TERM before the upload starts stops it with nothing\n"
        "              filed (status 130 or 143); once sent, the filing runs to its answer\n");
}

int Cli::file(const QStringList& args, QTextStream& out, Prompter& prompter) {
    FileArgs a;
    const QString wrong = parse(args, &a);
    if (!wrong.isEmpty()) {
        // Unlike the other commands, a wrong call here gives status 1, not 2.
        prompter.error(wrong + QLatin1Char('\n') + kUsage);
        return 1;
    }
    QString error;
    // Read before the database is opened, so a bad password file fails without touching the store.
    const std::optional<QString> password = readPassword(a.passwordFile, &error);
    if (!password) {
        prompter.error(error);
        return 1;
    }
    // An empty first line, such as a file holding only a line end, is refused.
    if (password->isEmpty()) {
        prompter.error(QStringLiteral("The password file %1 holds no password on its first line.").arg(a.passwordFile));
        return 1;
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    try {
        dm.readPreferences();
        // Switched on only after the preferences are read.
        if (a.debug) dm.setDebugMode(true);
        const std::optional<ResolvedReport> chosen = ResolveReportSelection(dm, a.selection, prompter);
        // No message is added here when no report is resolved.
        if (!chosen) return 1;
        // Independent expenditure filers send 0 for both cycle and period ID. Other committees
        // send the context's values.
        const bool independent = chosen->committee.isIndependentExpenditureFiler();
        const ReportContext& context = chosen->context;
        TLedraReport report(dm, chosen->committee, context);
        // The report is prepared before the filing request is built and sent.
        report.prepare();

        FilingRequest request;
        request.custom = context.custom;
        request.reportName = context.reportName;
        request.userName = a.user;
        request.password = *password;
        request.periodBegin = context.periodBegin;
        request.periodEnd = context.periodEnd;
        request.cycle = independent ? 0 : context.cycle;
        request.periodId = independent ? 0 : context.periodId;

        // The password (Basic) and the package (old zip encryption) can be read or broken on the way.
        const QString url = a.url.isEmpty() ? dm.opt().FilingURL : a.url;
        // Runs before any upload, so a refusal means nothing was sent.
        if (FilingUrlIsUnencrypted(url) && !a.insecure) {
            prompter.error(QStringLiteral("This connection is not encrypted: %1 is a plain http:// address, where the "
                                          "filing and what protects it can be read on the way. Use an https:// "
                                          "address, or give --insecure to send it anyway. Nothing was filed.")
                               .arg(EscapeControlCharacters(url)));
            return 1;
        }

        ElectronicFiling filing(dm);
        if (!a.url.isEmpty()) filing.setBaseUrl(a.url);
        InterruptCheck interrupt;
        // The check object lives on the stack for the whole send, which returns before it goes out
        // of scope.
        filing.setRenderProgress(&interrupt);
        // The same signal test as InterruptCheck. It is handed to the filing separately from the
        // render progress.
        filing.setStopCheck([] {
            SignalWatcher::poll();
            return SignalWatcher::caught() != 0;
        });
        // Each line is flushed at once so progress shows while the service's answer is awaited.
        QObject::connect(&filing, &ElectronicFiling::status, [&out](const QString& line) {
            out << line << "\n";
            out.flush();
        });
        const FilingOutcome outcome = filing.send(report, request);
        // 128 plus the signal number: INT (2) gives 130 and TERM (15) gives 143, the statuses the
        // usage names.
        if (outcome.interrupted) return 128 + SignalWatcher::caught();
        // Any other outcome is status 1, after the status lines have already been printed.
        if (!outcome.accepted) return 1;
        // Accepted: done, whatever signal came while the answer was awaited.
        out << "Receipt: " << outcome.receipt << "\n";
        return 0;
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The report could not be made: ") + e.message());
        return 1;
    }
}
