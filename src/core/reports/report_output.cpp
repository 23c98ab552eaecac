#include "core/reports/report_output.h"

#include <QFile>
#include <exception>

#include "platform/clock.h"
#include "platform/prompter.h"
#include "core/reports/ledra_report.h"
#include "core/reports/report_painter.h"
#include "store/db_error.h"
#include "store/tdm.h"
#include "store/version_info.h"

QString GeneratingPageText(int page) { return QStringLiteral("Generating page %1").arg(page); }
QString PrintingPageText(int page) { return QStringLiteral("Printing page %1").arg(page); }

ReportLayoutOptions CurrentLayoutOptions(Tdm& dm) {
    return {ShortVersion(), JurisdictionName(dm.settings()), Clock::now()};
}

PageStarted GeneratingProgress(ProgressSink* progress) {
    if (!progress) return {};
    return [progress](int page) { return progress->step(GeneratingPageText(page)); };
}

bool RenderPagesToFile(const ReportLayoutFunction& layout,
                       const ReportLayoutOptions& options, const QString& path, Prompter& prompter,
                       ProgressSink* progress) {
    QString reason;
    try {
        const PageModel pages = layout(options, GeneratingProgress(progress));
        const PagePrinted printed = [&](int page) { return !progress || progress->step(PrintingPageText(page)); };
        if (WriteReportPdf(pages, path, &reason, printed)) return true;
    } catch (const DbError& e) {
        reason = e.message();
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    // The file is only renamed into place when complete; a name left by an earlier failed
    // attempt must not pass for this report either.
    QFile::remove(path);
    prompter.error(QStringLiteral("Excection generating report. ") + reason);
    return false;
}

bool RenderReportToFile(Tdm& dm, const TLedraReport& report, const QString& path, Prompter& prompter,
                        ProgressSink* progress) {
    return RenderPagesToFile(
        [&](const ReportLayoutOptions& o, const PageStarted& p) { return LayoutReport(report, o, p); },
        CurrentLayoutOptions(dm), path, prompter, progress);
}
