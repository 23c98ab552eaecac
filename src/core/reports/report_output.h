#pragma once

#include <QString>
#include <functional>

#include "core/reports/page_model.h"
#include "core/reports/report_layout.h"
#include "platform/progress_sink.h"

class PageDrawer;
class Prompter;
class Tdm;
class TLedraReport;

// Output of prepared pages, without windows: the progress texts of the status window and the
// rendering of a report to a PDF file.

QString GeneratingPageText(int page);  // "Generating page %p"
QString PrintingPageText(int page);    // "Printing page %p"

// The footer values of this installation at this moment.
ReportLayoutOptions CurrentLayoutOptions(Tdm& dm);
// "Generating page %p" told to `progress` as the step for every page started; the layout stops
// once the person has cancelled. Nothing is told without `progress`.
PageStarted GeneratingProgress(ProgressSink* progress);

// Draws the pages of `layout` through `drawer` without holding them all: laid out once to count
// them (telling `generating` each page), then again, each page drawn as soon as it is laid out
// (telling `printing` each page first; false from either stops it).
StreamedPages DrawStreamedPages(const ReportLayoutFunction& layout, const ReportLayoutOptions& options,
                                PageDrawer& drawer, const PageStarted& generating, const PageStarted& printing);

// Writes the pages of `layout` as a PDF to `path` without holding them all: laid out once to count
// them (telling `generating` each page), then again, each page drawn as soon as it is laid out
// (telling `printing` each page first; false from either stops it). The file is put in place only
// whole. True when every page was written, with their number in `pageCount`; false with the reason
// in `error` otherwise.
bool StreamReportPdf(const ReportLayoutFunction& layout, const ReportLayoutOptions& options, const QString& path,
                     const PageStarted& generating, const PageStarted& printing, QString* error,
                     int* pageCount = nullptr);

// Lays out the pages through `layout` and writes them as a PDF to `path`, telling `progress`
// "Generating page %p" and "Printing page %p" as the steps: exactly the pages a
// print of the report has. True only when every page was generated and written, nothing was
// cancelled, and the file is complete and not empty; it is written under a temporary name and
// renamed at the end. Otherwise no file is left behind, "Excection generating report. " with the
// reason is shown through `prompter`, and the result is false.
bool RenderPagesToFile(const ReportLayoutFunction& layout,
                       const ReportLayoutOptions& options, const QString& path, Prompter& prompter,
                       ProgressSink* progress = nullptr);

// The same for a prepared report for filing; the electronic filing renders its file here.
bool RenderReportToFile(Tdm& dm, const TLedraReport& report, const QString& path, Prompter& prompter,
                        ProgressSink* progress = nullptr);
