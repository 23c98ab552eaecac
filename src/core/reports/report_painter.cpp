/*
 * Paints laid-out page items onto any painter and writes them as PDF. PaintPage scales one page
 * into a target rectangle. PageDrawer keeps the painter and the whole-device target, and starts a
 * new page on paged devices between draws. WritePdf opens a SafeFile writer and sets up a Letter
 * QPdfWriter with no margins at 600 dpi. It lets a producer draw through a PageDrawer, then
 * commits the file only if drawing completed, the painter ended, the file has no error and the
 * file is not empty. WriteReportPdf and PaintPages drive this for a PageModel that already holds
 * its pages.
 */
#include "core/reports/report_painter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include "platform/safe_file.h"

void PaintPage(QPainter& painter, const Page& page, const QSizeF& pageSize, const QRectF& target) {
    // One uniform scale keeps the page's proportions. For example, a 100 by 200 page in a 50 by 50
    // target gives min(0.5, 0.25) = 0.25, so the height fills and the width leaves space on the
    // right.
    const double scale = std::min(target.width() / pageSize.width(), target.height() / pageSize.height());
    // Saving and restoring keeps the transform, pen, brush and font of the caller unchanged.
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    QPen pen(Qt::black);
    // The width is given in layout units, so the scale turns it into a 0.75-point line.
    pen.setWidthF(0.75 * kUnitsPerPoint);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Frame:
            painter.drawRect(item.rect);
            break;
        case PageItem::Rule:
            // A rule runs from corner to corner, so a rectangle of zero height gives a horizontal
            // line.
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case PageItem::Text:
            painter.setFont(ReportFont(item.font));
            // Never cut a value: the layout sized the rectangle, and no clipping keeps it whole.
            painter.drawText(item.rect, int(item.align) | Qt::TextDontClip, item.text);
            break;
        }
    }
    painter.restore();
}

PageDrawer::PageDrawer(QPainter& painter)
    : painter_(painter), target_(0, 0, painter.device()->width(), painter.device()->height()) {}

void PageDrawer::draw(const Page& page, const QSizeF& pageSize) {
    // A paged device already holds one open page, so only later pages start a new one. On other
    // devices, each page paints over the same surface.
    if (!first_)
        if (auto* paged = dynamic_cast<QPagedPaintDevice*>(painter_.device())) paged->newPage();
    first_ = false;
    PaintPage(painter_, page, pageSize, target_);
}

bool PaintPages(PageDrawer& drawer, const PageModel& model, const PagePrinted& pagePrinted) {
    for (int i = 0; i < model.pages.size(); ++i) {
        // Callbacks get 1-based numbers, and false stops before that page is drawn.
        if (pagePrinted && !pagePrinted(i + 1)) return false;
        drawer.draw(model.pages.at(i), model.size);
    }
    return true;
}

bool PaintPages(QPainter& painter, const PageModel& model, const PagePrinted& pagePrinted) {
    PageDrawer drawer(painter);
    return PaintPages(drawer, model, pagePrinted);
}

bool WritePdf(const QString& path, const PageProducer& produce, QString* error) {
    const auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    // Made under a new name beside the target and renamed over it: never written through a
    // link placed under the report's name.
    SafeFile::Writer safe(path);
    QString openError;
    if (!safe.open(&openError)) return fail(openError);
    QFile& file = safe.device();
    bool complete = false;
    bool ended = false;
    QString stopped;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(600);
        writer.setTitle(QStringLiteral("Ledra Report"));
        writer.setCreator(QStringLiteral("Ledra"));
        QPainter painter;
        if (!painter.begin(&writer)) return fail(QStringLiteral("The PDF could not be started."));
        PageDrawer drawer(painter);
        complete = produce(drawer, &stopped);
        // The painter is ended even when the producer stopped.
        ended = painter.end();
    }
    // A stop reason takes precedence over file errors.
    if (!complete) return fail(stopped);
    if (!ended || file.error() != QFileDevice::NoError)
        return fail(file.error() != QFileDevice::NoError ? file.errorString()
                                                         : QStringLiteral("The PDF could not be finished."));
    if (file.size() <= 0) return fail(QStringLiteral("The PDF came out empty."));
    QString commitError;
    if (!safe.commit(&commitError)) return fail(commitError);
    return true;
}

bool WriteReportPdf(const PageModel& model, const QString& path, QString* error, const PagePrinted& pagePrinted) {
    const auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    // These checks come before any file is opened.
    if (model.cancelled) return fail(QStringLiteral("The report was cancelled before all its pages were made."));
    if (model.pages.isEmpty()) return fail(QStringLiteral("The report has no pages."));
    return WritePdf(
        path,
        [&](PageDrawer& drawer, QString* reason) {
            if (PaintPages(drawer, model, pagePrinted)) return true;
            *reason = QStringLiteral("The report was cancelled before all its pages were written.");
            return false;
        },
        error);
}
