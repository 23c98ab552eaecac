#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Pages as the layout step leaves them: positioned texts, frames and rules, in page units of a
// tenth of a point (a letter page is 6120 x 7920). The paint step draws them on any device, so
// preview, printer and PDF show the same pages; tests read which texts stand on which page.

inline constexpr double kUnitsPerPoint = 10.0;

// The report's typeface, named so that pages do not depend on the machine's default font.
inline const QString kReportFontFamily = QStringLiteral("DejaVu Sans");

struct PageFont {
    int points = 9;
    bool bold = false;
    bool operator==(const PageFont&) const = default;
};

// The font at its size in page units (pixel size), as the layout measures and the painter draws.
QFont ReportFont(const PageFont& font);

struct PageItem {
    enum Kind { Text, Frame, Rule };
    Kind kind = Text;
    QRectF rect;       // Rule: from the top left to the bottom right corner
    QString text;      // Text: lines separated by "\n"
    PageFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
};

struct Page {
    // "SummaryPage1", "SummaryPage2", "SchedulePage", "ScheduleF3Page", "InfoPage1", "SOOPage1",
    // "RegPage1", "Page1"
    QString templateName;
    QString schedule;      // the schedule's name on schedule pages
    QList<PageItem> items;

    // Every text of the page, in the order laid out.
    QStringList texts() const;
    bool hasText(const QString& text) const { return texts().contains(text); }
};

struct PageModel {
    QSizeF size{8.5 * 72 * kUnitsPerPoint, 11 * 72 * kUnitsPerPoint};
    QList<Page> pages;
    bool cancelled = false;  // the layout was stopped before its end: the pages are incomplete
};
