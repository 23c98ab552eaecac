#include "core/reports/page_model.h"

QFont ReportFont(const PageFont& font) {
    QFont f(kReportFontFamily);
    f.setPixelSize(int(font.points * kUnitsPerPoint));
    f.setBold(font.bold);
    // Measured once and drawn at any scale: glyph advances must not snap to a device's pixels.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

QStringList Page::texts() const {
    QStringList out;
    for (const PageItem& i : items)
        if (i.kind == PageItem::Text) out << i.text;
    return out;
}
