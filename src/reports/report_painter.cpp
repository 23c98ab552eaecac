/*
 * Renders the page model through QPainter: PaintPage scales one page's frames, rules and texts
 * into a rectangle, PaintPages walks every page onto the painter's device, and WriteReportPdf
 * paints through a QPdfWriter into a QSaveFile that is committed only after painting ends.
 */
#include "reports/report_painter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

void PaintPage(QPainter& painter, const Page& page, const QSizeF& pageSize, const QRectF& target) {
    // Page 612 x 792 into 600 x 800 gives min(0.980, 1.010) = 0.980: the page fills the width and
    // leaves space at the bottom.
    const double scale = std::min(target.width() / pageSize.width(), target.height() / pageSize.height());
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    QPen pen(Qt::black);
    // 0.75 pt in the model's units, so the line scales with the page.
    pen.setWidthF(0.75 * kUnitsPerPoint);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Frame:
            painter.drawRect(item.rect);
            break;
        case PageItem::Rule:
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

void PaintPages(QPainter& painter, const PageModel& model) {
    QPaintDevice* device = painter.device();
    auto* paged = dynamic_cast<QPagedPaintDevice*>(device);
    const QRectF target(0, 0, device->width(), device->height());
    for (int i = 0; i < model.pages.size(); ++i) {
        // A device that is not paged gets every page in the same rectangle.
        if (i > 0 && paged) paged->newPage();
        PaintPage(painter, model.pages.at(i), model.size, target);
    }
}

bool WriteReportPdf(const PageModel& model, const QString& path, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // At 600 dpi a letter page is 5100 x 6600 device pixels, the target PaintPages fills.
        writer.setResolution(600);
        writer.setTitle(QStringLiteral("Ledra Report"));
        writer.setCreator(QStringLiteral("Ledra"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            // Discards the temporary file, leaving `path` as it was.
            file.cancelWriting();
            if (error) *error = QStringLiteral("The PDF could not be started.");
            return false;
        }
        PaintPages(painter, model);
        painter.end();
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}
