#pragma once

#include <QRectF>
#include <QString>
#include <functional>

#include "core/reports/page_model.h"

class QPainter;

// Draws one page of the model so that it fills `target` (in the painter's coordinates), keeping
// its proportions. Preview, printer and PDF all draw through here.
void PaintPage(QPainter& painter, const Page& page, const QSizeF& pageSize, const QRectF& target);

// Called before each page is drawn (1-based); returning false stops the drawing.
using PagePrinted = std::function<bool(int page)>;

// Draws every page on the painter's device (a QPdfWriter, a QPrinter ...), one device page each,
// filling the device's page. False when `pagePrinted` stopped it.
bool PaintPages(QPainter& painter, const PageModel& model, const PagePrinted& pagePrinted = {});

// Draws pages one after another on the painter's device, one device page each, filling it.
class PageDrawer {
public:
    explicit PageDrawer(QPainter& painter);
    void draw(const Page& page, const QSizeF& pageSize);

private:
    QPainter& painter_;
    QRectF target_;
    bool first_ = true;
};

// Writes as a PDF file (letter, portrait) the pages `produce` draws, one at a time, through the
// drawer it is given; `produce` returns false with the reason when it stopped before its end.
// The file is written under a temporary name and renamed only when every page was drawn, the
// painter ended cleanly and the file is not empty, so `path` never holds half a report. False
// with the reason in `error` otherwise.
// The same through a drawer that may have drawn pages already.
bool PaintPages(PageDrawer& drawer, const PageModel& model, const PagePrinted& pagePrinted = {});

using PageProducer = std::function<bool(PageDrawer& drawer, QString* reason)>;
bool WritePdf(const QString& path, const PageProducer& produce, QString* error = nullptr);

// Writes the pages as a PDF file (letter, portrait). The file is written under a temporary name
// and renamed only when every page was drawn, the painter ended cleanly and the file is not
// empty, so `path` never holds half a report. False with the reason in `error` otherwise (also
// for pages whose layout was cancelled, and when `pagePrinted` stops the drawing).
bool WriteReportPdf(const PageModel& model, const QString& path, QString* error = nullptr,
                    const PagePrinted& pagePrinted = {});
