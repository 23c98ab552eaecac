/*
 * Turns a report layout into a PDF file while reporting progress. RenderReportToFile wraps a
 * prepared report as a layout function and uses options from CurrentLayoutOptions.
 * RenderPagesToFile builds page callbacks from the progress sink and calls StreamReportPdf, which
 * runs DrawStreamedPages inside WritePdf. On any failure or exception, RenderPagesToFile deletes
 * the path and shows the reason through the prompter.
 */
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
    // Fields go in the order of ReportLayoutOptions, and the time is taken at this call.
    return {ShortVersion(), JurisdictionName(dm.settings()), Clock::now()};
}

PageStarted GeneratingProgress(ProgressSink* progress) {
    // Without a sink the result is an empty function, which callers must test before calling it.
    // With a sink, the sink's step result decides whether layout goes on.
    if (!progress) return {};
    return [progress](int page) { return progress->step(GeneratingPageText(page)); };
}

StreamedPages DrawStreamedPages(const ReportLayoutFunction& layout, const ReportLayoutOptions& options,
                                PageDrawer& drawer, const PageStarted& generating, const PageStarted& printing) {
    // Every page is drawn at the size of a default PageModel.
    const QSizeF size = PageModel().size;
    return StreamPages(layout, options, generating, [&](const Page& page, int number, int) {
        // Printing is asked before drawing, so a false return leaves that page undrawn.
        if (printing && !printing(number)) return false;
        drawer.draw(page, size);
        return true;
    });
}

bool StreamReportPdf(const ReportLayoutFunction& layout, const ReportLayoutOptions& options, const QString& path,
                     const PageStarted& generating, const PageStarted& printing, QString* error, int* pageCount) {
    return WritePdf(
        path,
        [&](PageDrawer& drawer, QString* reason) {
            const StreamedPages pages = DrawStreamedPages(layout, options, drawer, generating, printing);
            if (pageCount) *pageCount = pages.count;
            // A stop while counting is reported first. Any other incomplete result means drawing
            // stopped.
            if (pages.countStopped)
                *reason = QStringLiteral("The report was cancelled before all its pages were made.");
            else if (!pages.complete)
                *reason = QStringLiteral("The report was cancelled before all its pages were written.");
            return pages.complete;
        },
        error);
}

bool RenderPagesToFile(const ReportLayoutFunction& layout,
                       const ReportLayoutOptions& options, const QString& path, Prompter& prompter,
                       ProgressSink* progress) {
    QString reason;
    try {
        // Unlike the generating callback, this one always exists and answers true without a sink,
        // so drawing runs to the end.
        const PageStarted printed = [&](int page) { return !progress || progress->step(PrintingPageText(page)); };
        if (StreamReportPdf(layout, options, path, GeneratingProgress(progress), printed, &reason)) return true;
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
        [&](const ReportLayoutOptions& o, const PageFlow& p) { return LayoutReport(report, o, p); },
        CurrentLayoutOptions(dm), path, prompter, progress);
}
