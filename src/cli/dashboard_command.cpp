/*
 * Parses the dashboard command's arguments, reads one committee's figures from the store and
 * either prints them as text or draws them into a PNG. Every option is checked before the database
 * is opened, so a wrong call costs no store access. Inside one try block the preferences are read,
 * the filer ID is checked, the cycle is settled by DashboardCycle and the figures are read, and a
 * DbError anywhere there becomes status 1. drawsPicture lets the caller learn, before run, whether
 * the call needs the widgets of a GUI application. Status is 2 for a wrong call, 1 for a failure
 * and 0 on success.
 */
#include "cli/dashboard_command.h"

#include <QDate>
#include <QSize>

#include "core/committee/book.h"
#include "core/dashboard/dashboard_figures.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/opt_data.h"
#include "store/tdm.h"
#include "ui/dashboard/dashboard_form.h"

namespace {

const QString kUsage = QStringLiteral(
    "Usage: ledra-cli dashboard FILERID [--cycle CYCLE] [--date MM/DD/YYYY] [--png FILE [--width W] [--height H]]");

// The largest picture drawn: enough for any screen, small enough to keep the memory in bounds.
constexpr int kMaxSide = 8000;
// Smallest side accepted for --width and --height. Both bounds are inclusive: 200 and 8000 pass,
// while 199 and 8001 are refused.
constexpr int kMinSide = 200;

}  // namespace

namespace DashboardCommand {

QString usage() {
    return QStringLiteral(
        "  dashboard FILERID [--cycle CYCLE] [--date MM/DD/YYYY] [--png FILE [--width W] [--height H]]\n"
        "              the committee at a glance as of today (or --date) for the current cycle\n"
        "              of the preferences (or --cycle): cash now, the current period's receipts\n"
        "              and disbursements, the next filing deadline and the days left, the\n"
        "              outstanding bills, then one line per period and per top contributor;\n"
        "              with --png the dashboard window drawn into FILE (1200 x 800 unless given)\n");
}

bool drawsPicture(const QStringList& args) {
    // value(0) gives an empty string on an empty list, so there is no out-of-range access.
    // contains matches "--png" at any position after the command.
    return args.value(0) == QLatin1String("dashboard") && args.contains(QStringLiteral("--png"));
}

int run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    // Every argument problem goes through here: the problem, the usage line, and status 2.
    const auto wrong = [&prompter](const QString& problem) {
        prompter.error(problem + QLatin1Char('\n') + kUsage);
        return 2;
    };
    // The filer ID must come second and must not look like an option, so "dashboard --cycle 2024"
    // is refused.
    if (args.size() < 2 || args.at(1).startsWith(QLatin1String("--"))) return wrong(QStringLiteral("Give the filer ID."));
    const QString filerId = args.at(1).trimmed();
    // 0 means no --cycle was given. The preferences' current cycle is then used once they are
    // read.
    int cycle = 0;
    QDate today = Clock::today();
    QString png;
    int width = 1200;
    int height = 800;
    bool sizeGiven = false;
    // Options come as option/value pairs after the filer ID, so the loop steps by two. An option
    // left without a value is caught on the next line.
    for (int i = 2; i < args.size(); i += 2) {
        const QString option = args.at(i);
        if (i + 1 >= args.size()) return wrong(QStringLiteral("%1 needs a value.").arg(option));
        const QString value = args.at(i + 1);
        bool ok = false;
        if (option == QLatin1String("--cycle")) {
            cycle = value.toInt(&ok);
            if (!ok || cycle <= 0) return wrong(QStringLiteral("--cycle takes the year of a cycle."));
        } else if (option == QLatin1String("--date")) {
            today = QDate::fromString(value, QStringLiteral("MM/dd/yyyy"));
            // A string that does not parse as a date, or an impossible date such as 02/30/2024,
            // gives an invalid QDate and is refused.
            if (!today.isValid()) return wrong(QStringLiteral("--date takes a date as MM/DD/YYYY."));
        } else if (option == QLatin1String("--png")) {
            png = value;
            if (png.isEmpty()) return wrong(QStringLiteral("--png takes the name of the file to write."));
        } else if (option == QLatin1String("--width") || option == QLatin1String("--height")) {
            const int n = value.toInt(&ok);
            if (!ok || n < kMinSide || n > kMaxSide)
                return wrong(QStringLiteral("%1 takes a number of pixels from %2 to %3.").arg(option).arg(kMinSide).arg(kMaxSide));
            (option == QLatin1String("--width") ? width : height) = n;
            sizeGiven = true;
        } else {
            return wrong(QStringLiteral("Unknown option \"%1\".").arg(option));
        }
    }
    // Checked after the loop because the options may come in any order.
    if (sizeGiven && png.isEmpty()) return wrong(QStringLiteral("--width and --height go with --png."));

    Tdm dm(prompter);
    // Status 1 with nothing printed here.
    if (!dm.open()) return 1;
    // Declared outside the try so the figures are still available for output after it.
    DashboardFigures figures;
    try {
        dm.readPreferences();
        if (!FilerIDExists(dm, filerId)) {
            prompter.error(QStringLiteral("There is no committee with filer ID \"%1\".").arg(filerId));
            return 1;
        }
        // The cycle asked for is passed in, but DashboardCycle may return a different one. An
        // explicit --cycle must come back unchanged or it is refused. Without --cycle, whatever
        // cycle is returned is shown.
        const int shown = DashboardCycle(dm, cycle > 0 ? cycle : dm.opt().CurrentCycle, today);
        if (cycle > 0 && shown != cycle) {
            prompter.error(QStringLiteral("The cycle %1 has no reporting periods.").arg(cycle));
            return 1;
        }
        // The figures are read as of the --date, or today by default, for the cycle settled above.
        figures = ReadDashboardFigures(Book(dm, filerId), shown, today);
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The dashboard could not be read: ") + e.message());
        return 1;
    }
    if (!png.isEmpty()) {
        QString error;
        // RenderDashboardPng fills `error` when it fails, and that text is the only message shown.
        if (!RenderDashboardPng(figures, png, QSize(width, height), &error)) {
            prompter.error(error);
            return 1;
        }
        // With --png only the written path is printed, not the figures.
        out << "png: " << png << "\n";
        return 0;
    }
    out << DashboardFiguresText(figures);
    return 0;
}

}  // namespace DashboardCommand
