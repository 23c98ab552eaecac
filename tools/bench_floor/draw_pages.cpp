// The drawing half of the report's floor for the benchmarks: a PDF of as many letter pages as
// the report has, each holding about as many lines of text (DejaVu Sans 9 pt, each line placed
// by itself) and framed cells as a schedule page of the report, written with QPdfWriter and
// QPainter the shortest way: no layout, no wrapping, one font.
//
//   draw_pages FILE PAGES LINES_PER_PAGE FRAMES_PER_PAGE
//
// Built by scripts/bench: g++ -O2 -fPIC draw_pages.cpp $(pkg-config --cflags --libs Qt6Gui)
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: draw_pages FILE PAGES LINES_PER_PAGE FRAMES_PER_PAGE\n");
        return 2;
    }
    // Fonts and a PDF need no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int pages = std::atoi(argv[2]);
    const int lines = std::atoi(argv[3]);
    const int frames = std::atoi(argv[4]);
    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setResolution(600);
    QPainter painter;
    if (!painter.begin(&writer)) return 1;
    // Page units of a tenth of a point, as the report's pages.
    const double scale = writer.width() / 6120.0;
    painter.scale(scale, scale);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(90);
    font.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(font);
    QPen pen(Qt::black);
    pen.setWidthF(7.5);
    painter.setPen(pen);
    const double lineHeight = 105;
    const int perColumn = std::max(1, int((7920 - 720) / lineHeight));
    int n = 0;
    for (int p = 0; p < pages; ++p) {
        if (p > 0) writer.newPage();
        for (int f = 0; f < frames; ++f) {
            const int row = f / 4, col = f % 4;
            painter.drawRect(QRectF(360 + col * 1350, 360 + row * 300, 1350, 300));
        }
        for (int l = 0; l < lines; ++l, ++n) {
            // Names, addresses, days and amounts that differ from line to line, as a report's do.
            QString text;
            switch (n % 4) {
            case 0: text = QStringLiteral("CONTRIBUTOR %1 OF THE SAMPLE COMMITTEE").arg(n); break;
            case 1: text = QStringLiteral("%1 N MAIN ST APT %2").arg(n % 9973).arg(n % 97); break;
            case 2: text = QStringLiteral("TUCSON, AZ  857%1").arg(n % 100, 2, 10, QLatin1Char('0')); break;
            default: text = QStringLiteral("%1/%2/2024  $%3.%4").arg(1 + n % 12).arg(1 + n % 28).arg(n % 5000).arg(n % 100, 2, 10, QLatin1Char('0'));
            }
            const int column = l / perColumn;
            painter.drawText(QPointF(360 + column * 2000, 360 + lineHeight * (1 + l % perColumn)), text);
        }
    }
    return painter.end() ? 0 : 1;
}
