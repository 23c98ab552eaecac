#pragma once

#include <QRectF>
#include <QString>

#include "reports/page_model.h"

class QPainter;

// Draws one page of the model so that it fills `target` (in the painter's coordinates), keeping
// its proportions. Preview, printer and PDF all draw through here.
void PaintPage(QPainter& painter, const Page& page, const QSizeF& pageSize, const QRectF& target);

// Draws every page on the painter's device (a QPdfWriter, a QPrinter ...), one device page each,
// filling the device's page.
void PaintPages(QPainter& painter, const PageModel& model);

// Writes the pages as a PDF file (letter, portrait). The file is written under a temporary name
// and renamed when complete, so `path` never holds half a report. False with the reason in
// `error` when it cannot be written.
bool WriteReportPdf(const PageModel& model, const QString& path, QString* error = nullptr);
