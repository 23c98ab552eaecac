#include "cli/file_command.h"

#include <QFile>
#include <optional>

#include "filing/electronic_filing.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "reports/ledra_report.h"
#include "reports/report_dates.h"
#include "store/db_error.h"
#include "store/tdm.h"

namespace {

const QString kUsage = QStringLiteral(
    "Usage: ledra-cli file FILERID (--period CYCLE PERIODID [--year Y --term T] | --custom CYCLESTART BEGIN END "
    "--name TEXT --description TEXT) --user NAME --password-file FILE [--url URL] [--debug]");

struct FileArgs {
    QString filerId;
    bool custom = false;
    int cycle = 0;
    int periodId = 0;
    std::optional<YearAndTerm> yearAndTerm;
    QDate cycleStart, begin, end;
    QString name, description;
    QString user, passwordFile, url;
    bool debug = false;
};

QDate parseDate(const QString& s) { return QDate::fromString(s, QStringLiteral("MM/dd/yyyy")); }

bool parseInt(const QString& s, int* out) {
    bool ok = false;
    *out = s.toInt(&ok);
    return ok;
}

// Empty text when the arguments are good, else what is wrong with them.
QString parse(const QStringList& args, FileArgs* a) {
    if (args.size() < 2 || args.at(1).startsWith(QLatin1String("--"))) return QStringLiteral("Give the filer ID.");
    a->filerId = args.at(1).trimmed();
    bool period = false;
    bool hasYear = false, hasTerm = false;
    int year = 0, term = 0;
    for (int i = 2; i < args.size(); ++i) {
        const QString& opt = args.at(i);
        const auto need = [&](int n) { return i + n < args.size(); };
        if (opt == QLatin1String("--period")) {
            if (!need(2) || !parseInt(args.at(i + 1), &a->cycle) || !parseInt(args.at(i + 2), &a->periodId))
                return QStringLiteral("--period needs the cycle and the period number.");
            period = true;
            i += 2;
        } else if (opt == QLatin1String("--custom")) {
            if (!need(3)) return QStringLiteral("--custom needs three dates.");
            a->cycleStart = parseDate(args.at(i + 1));
            a->begin = parseDate(args.at(i + 2));
            a->end = parseDate(args.at(i + 3));
            if (!a->cycleStart.isValid() || !a->begin.isValid() || !a->end.isValid())
                return QStringLiteral("Dates are written mm/dd/yyyy.");
            a->custom = true;
            i += 3;
        } else if (opt == QLatin1String("--year") || opt == QLatin1String("--term")) {
            int v = 0;
            if (!need(1) || !parseInt(args.at(i + 1), &v)) return opt + QStringLiteral(" needs a number.");
            (opt == QLatin1String("--year") ? year : term) = v;
            (opt == QLatin1String("--year") ? hasYear : hasTerm) = true;
            ++i;
        } else if (opt == QLatin1String("--debug")) {
            a->debug = true;
        } else if (opt == QLatin1String("--name") || opt == QLatin1String("--description") ||
                   opt == QLatin1String("--user") || opt == QLatin1String("--password-file") ||
                   opt == QLatin1String("--url")) {
            if (!need(1)) return opt + QStringLiteral(" needs a value.");
            QString& target = opt == QLatin1String("--name")            ? a->name
                              : opt == QLatin1String("--description")   ? a->description
                              : opt == QLatin1String("--user")          ? a->user
                              : opt == QLatin1String("--password-file") ? a->passwordFile
                                                                        : a->url;
            target = args.at(i + 1);
            ++i;
        } else if (opt == QLatin1String("--password")) {
            return QStringLiteral("The password is not taken from the command line: put it in a file and give "
                                  "--password-file FILE, or --password-file - to read it from standard input.");
        } else {
            return QStringLiteral("Unknown option \"%1\".").arg(opt);
        }
    }
    if (period == a->custom) return QStringLiteral("Give either --period or --custom.");
    if (a->custom && a->name.trimmed().isEmpty()) return QStringLiteral("--custom needs --name.");
    if (a->custom && a->description.trimmed().isEmpty()) return QStringLiteral("Filing Period Description is required.");
    if (!a->custom && (!a->name.isNull() || !a->description.isNull()))
        return QStringLiteral("--name and --description go with --custom.");
    if (hasYear != hasTerm) return QStringLiteral("Give --year and --term together.");
    if (hasYear) {
        if (a->custom) return QStringLiteral("--year and --term go with --period.");
        if (year <= 0 || (term != 2 && term != 4 && term != 6))
            return QStringLiteral("--year is an election year and --term 2, 4 or 6.");
        a->yearAndTerm = YearAndTerm{year, term};
    }
    if (a->user.isEmpty()) return QStringLiteral("Give the user name for filing with --user.");
    if (a->passwordFile.isEmpty()) return QStringLiteral("Give the file holding the password with --password-file.");
    return QString();
}

// The first line of the file (or of standard input for "-"), without its line end.
std::optional<QString> readPassword(const QString& path, QString* error) {
    QFile file;
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *error = QStringLiteral("The password file %1 could not be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    return QString::fromUtf8(line);
}

}  // namespace

QString Cli::fileUsage() {
    return QStringLiteral(
        "  file FILERID (--period CYCLE PERIODID [--year Y --term T]\n"
        "               | --custom CYCLESTART BEGIN END --name TEXT --description TEXT)\n"
        "               --user NAME --password-file FILE [--url URL] [--debug]\n"
        "              files the report electronically with the filing web service (the\n"
        "              FilingURL preference unless --url is given) and prints the status\n"
        "              lines, then \"Receipt: R\"; status 0 only when the filing was\n"
        "              accepted. The password is the first line of FILE (- reads it from\n"
        "              standard input); --debug also shows the service's answers\n");
}

int Cli::file(const QStringList& args, QTextStream& out, Prompter& prompter) {
    FileArgs a;
    const QString wrong = parse(args, &a);
    if (!wrong.isEmpty()) {
        prompter.error(wrong + QLatin1Char('\n') + kUsage);
        return 1;
    }
    QString error;
    const std::optional<QString> password = readPassword(a.passwordFile, &error);
    if (!password) {
        prompter.error(error);
        return 1;
    }
    if (password->isEmpty()) {
        prompter.error(QStringLiteral("The password file %1 holds no password on its first line.").arg(a.passwordFile));
        return 1;
    }
    Tdm dm(prompter);
    if (!dm.open()) return 1;
    try {
        dm.readPreferences();
        if (a.debug) dm.setDebugMode(true);
        const std::optional<ReportCommittee> committee = ReadReportCommittee(dm, a.filerId);
        if (!committee) {
            prompter.error(QStringLiteral("There is no committee with filer ID \"%1\".").arg(a.filerId));
            return 1;
        }
        dm.setCurrentFilerId(committee->filerId);
        const bool independent = committee->isIndependentExpenditureFiler();
        ReportContextResult ctx;
        if (a.custom)
            ctx = ReportContextForCustom(a.cycleStart, a.begin, a.end, a.name, a.description);
        else if (independent)
            ctx = ReportContextForIndependentExpenditures(dm, a.cycle, Clock::today());
        else
            ctx = ReportContextForPeriod(dm, *committee, a.cycle, a.periodId, a.yearAndTerm);
        if (!ctx.ok()) {
            QString message = ctx.message;
            if (ctx.status == ReportContextResult::NeedsYearAndTerm)
                message += QStringLiteral(" Give them with --year and --term.");
            prompter.error(message);
            return 1;
        }
        TLedraReport report(dm, *committee, ctx.context);
        report.prepare();

        FilingRequest request;
        request.custom = ctx.context.custom;
        request.reportName = ctx.context.reportName;
        request.userName = a.user;
        request.password = *password;
        request.periodBegin = ctx.context.periodBegin;
        request.periodEnd = ctx.context.periodEnd;
        request.cycle = independent ? 0 : ctx.context.cycle;
        request.periodId = independent ? 0 : ctx.context.periodId;

        ElectronicFiling filing(dm);
        if (!a.url.isEmpty()) filing.setBaseUrl(a.url);
        QObject::connect(&filing, &ElectronicFiling::status, [&out](const QString& line) {
            out << line << "\n";
            out.flush();
        });
        const FilingOutcome outcome = filing.send(report, request);
        if (!outcome.accepted) return 1;
        if (!outcome.receipt.isEmpty()) out << "Receipt: " << outcome.receipt << "\n";
        return 0;
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The report could not be made: ") + e.message());
        return 1;
    }
}
