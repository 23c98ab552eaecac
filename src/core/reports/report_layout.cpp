/*
 * Lays out a campaign finance report and its companion documents as pages of placed text, frame
 * and rule items. ReportLayouter draws the summary or cover pages and then each schedule;
 * DocumentLayouter draws the statement of organization or registration and the account, register
 * and reconciliation lists. Both place every item through a Builder. A flow with a ready callback
 * receives each page as it is finished; without one, all pages stay in the PageModel. A callback
 * that asks to stop throws LayoutStopped, which the public Layout functions catch and report as
 * model.cancelled. StreamPages lays a document out twice so that each streamed footer can show
 * "Page n/m" with the final count.
 */
#include "core/reports/report_layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <optional>

#include "core/reports/ledra_report.h"
#include "store/ini_file.h"

namespace {

// Every size below is in points times U. For example, kMargin is a 36-point margin on all four
// sides and kPad is 3 points.
constexpr double U = kUnitsPerPoint;  // page units per point
constexpr double kMargin = 36 * U;
constexpr double kPad = 3 * U;        // inside a framed cell
constexpr double kGap = 6 * U;

// The fonts in use, each given by its point size and whether it is bold; metrics() keys its cache
// on these two values.
const PageFont kSmall{7, false};
const PageFont kBody{9, false};
const PageFont kBodyBold{9, true};
const PageFont kLabel{8, false};
const PageFont kLabelBold{8, true};
const PageFont kHeading{12, true};
const PageFont kLarge{14, true};
const PageFont kTitle{18, true};

// Measuring is the one expensive step: keep the metrics of each font.
const QFontMetricsF& metrics(const PageFont& f) {
    // The cache lives for the whole program and has one entry per size and weight, built on first
    // use.
    static QHash<int, QFontMetricsF*> cache;
    // Doubling the size leaves the low bit free for boldness, so different fonts get different
    // keys: 9 regular gives 18 and 9 bold gives 19.
    const int key = f.points * 2 + (f.bold ? 1 : 0);
    auto it = cache.find(key);
    // Measures a font the first time it is asked for; later calls reuse the stored metrics.
    if (it == cache.end()) it = cache.insert(key, new QFontMetricsF(ReportFont(f)));
    return **it;
}

double lineHeight(const PageFont& f) { return metrics(f).lineSpacing(); }
double textWidth(const QString& s, const PageFont& f) { return metrics(f).horizontalAdvance(s); }

// Breaks one paragraph into lines no wider than `width`: between words, and inside a word only
// when the word alone is wider. A paragraph that fits is one line, known from one measurement
// (`measured`, when the caller has it already): the greedy breaking below would keep every word
// on the first line too. Otherwise each candidate line is measured once.
void wrapParagraph(const QString& paragraph, const PageFont& f, double width, QStringList& out,
                   std::optional<double> measured = std::nullopt) {
    // A paragraph that fits, including an empty one (width 0), comes out as a single line without
    // being split into words.
    if ((measured ? *measured : textWidth(paragraph, f)) <= width) {
        out << paragraph;
        return;
    }
    // Splits on single spaces only, so a run of spaces produces empty words that are joined back
    // with one space each.
    const QStringList words = paragraph.split(QLatin1Char(' '));
    QString line;
    double lineWidth = 0;
    for (const QString& word : words) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        const double candidateWidth = textWidth(candidate, f);
        // A word is added to the current line if the line still fits, or if the line is empty. A
        // first word that is too wide is therefore taken whole here and cut up by the loop below.
        if (candidateWidth <= width || line.isEmpty()) {
            line = candidate;
            lineWidth = candidateWidth;
        } else {
            // The word does not fit, so the current line is emitted and the word starts the next
            // line.
            out << line;
            line = word;
            lineWidth = textWidth(line, f);
        }
        // Cuts an over-wide line into pieces by characters. Each pass keeps the longest prefix
        // that fits, but never less than one character, so every pass makes progress. For example,
        // with room for three characters, "ABCDEFGH" gives "ABC" and "DEF", and "GH" stays as the
        // line so the next word may join it.
        while (lineWidth > width && line.size() > 1) {
            qsizetype n = line.size() - 1;
            while (n > 1 && textWidth(line.left(n), f) > width) --n;
            out << line.left(n);
            line = line.mid(n);
            lineWidth = textWidth(line, f);
        }
    }
    // The last line is always emitted, so every paragraph yields at least one line.
    out << line;
}

// Breaks the text into lines no wider than `width`: at the given line breaks, then as above.
QStringList wrap(const QString& text, const PageFont& f, double width) {
    QStringList out;
    // Splits at each '\n' first. An empty text still yields one empty line, so text() and
    // textHeight() never return a height below one line.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) wrapParagraph(paragraph, f, width, out);
    return out;
}

// Month/day/four-digit year, with leading zeros, so every date has the same number of characters.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

// Thrown out of the layout when the page callback asks to stop.
struct LayoutStopped {};

// The footer of every page: the left text, the jurisdiction notice in the middle and the time
// printed with "Page n/m" at the right. The texts that are the same on every page are wrapped once.
class Footer {
public:
    // Works out everything that is the same on every page once: the printed-at stamp, the vertical
    // position, the column width and the wrapped left and notice lines. Only the page number
    // changes from one call of add() to the next.
    Footer(const QSizeF& pageSize, const QString& leftText, const QString& notice, const QDateTime& printedAt) {
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        // Time in English 12-hour form with AM/PM. The trailing space separates the stamp from the
        // "Page n/m" that add() appends.
        stamp_ = dateText(printedAt.date()) + QLatin1Char(' ') + en.toString(printedAt.time(), QStringLiteral("h:mm AP")) +
                 QLatin1Char(' ');
        // Top of a single footer line whose bottom sits on the bottom margin. Items with more
        // lines are extended upwards from this line.
        y_ = pageSize.height() - kMargin - lineHeight(kLabel);
        // The width between the margins, split into three equal columns: left text, notice and
        // stamp.
        third_ = (pageSize.width() - 2 * kMargin) / 3;
        leftLines_ = wrap(leftText, kLabel, third_);
        noticeLines_ = wrap(notice, kLabel, third_);
    }

    // Needs the page number and the total, so it is called only once the page count is known: at
    // finish() when pages are kept, or at handOver() during the second pass of StreamPages.
    void add(Page& p, int number, int count) const {
        const auto add = [&](double x, const QStringList& lines, Qt::Alignment a) {
            // A long left text (the list reports') wraps upwards rather than into the next column.
            const double h = lines.size() * lineHeight(kLabel);
            PageItem item;
            // The item's bottom stays fixed at y_ + one line. With 3 lines, the top is two line
            // heights above y_.
            item.rect = QRectF(x, y_ + lineHeight(kLabel) - h, third_, h);
            item.text = lines.join(QLatin1Char('\n'));
            item.font = kLabel;
            item.align = a | Qt::AlignTop;
            p.items.append(item);
        };
        add(kMargin, leftLines_, Qt::AlignLeft);
        add(kMargin + third_, noticeLines_, Qt::AlignHCenter);
        // The stamp column is wrapped again on each call because the page number inside it
        // changes.
        add(kMargin + 2 * third_, wrap(stamp_ + QStringLiteral("Page %1/%2").arg(number).arg(count), kLabel, third_),
            Qt::AlignRight);
    }

private:
    QString stamp_;
    double y_ = 0;
    double third_ = 0;
    QStringList leftLines_;
    QStringList noticeLines_;
};

// Collects the items of one layout. Without a ready callback in the flow, each page is appended to
// model_.pages and the footers are added in finish(). With one, only the page in progress lives in
// current_, and it is handed over when the next page starts or at finish(). started_ counts the
// pages begun and serves as the page number.
class Builder {
public:
    Builder(PageModel& model, const PageFlow& flow) : model_(model), flow_(flow) {}

    double left() const { return kMargin; }
    double right() const { return model_.size.width() - kMargin; }
    double width() const { return right() - left(); }
    // Content stops above the footer.
    double bottom() const { return model_.size.height() - kMargin - lineHeight(kLabel) - kGap; }

    // Must be called before finish() or handOver() add footers, because both use footer_ without
    // checking that it is set.
    void setFooter(const QString& leftText, const QString& notice, const QDateTime& printedAt) {
        footer_.emplace(model_.size, leftText, notice, printedAt);
    }

    Page& newPage(const QString& templateName, const QString& schedule = QString()) {
        Page p;
        p.templateName = templateName;
        p.schedule = schedule;
        // In streaming mode the previous page is handed over before the new one replaces it. The
        // started_ > 0 check skips this for the very first page.
        if (flow_.ready) {
            if (started_ > 0) handOver();
            current_ = std::move(p);
        } else {
            model_.pages.append(std::move(p));
        }
        ++started_;
        // The started callback sees the number of the page just begun. When it returns false, the
        // layout stops by throwing; when pages are kept, that page is already in the model.
        if (flow_.started && !flow_.started(started_)) throw LayoutStopped{};
        return page();
    }
    // The page being drawn on. Every drawing method below adds its item here.
    Page& page() { return flow_.ready ? current_ : model_.pages.last(); }

    // The end of the layout: the footers of the pages kept, or the last page handed over.
    void finish() {
        // Hands over the last page in streaming mode. When no page was started, there is nothing
        // to hand over.
        if (flow_.ready) {
            if (started_ > 0) handOver();
            return;
        }
        // Numbers the kept pages 1 to n, each "of n", now that n is final.
        for (int i = 0; i < model_.pages.size(); ++i) footer_->add(model_.pages[i], i + 1, int(model_.pages.size()));
    }

    // A text wrapped to the width; returns its height.
    double text(double x, double y, double w, const QString& s, const PageFont& f,
                Qt::Alignment align = Qt::AlignLeft) {
        // Wraps the text, then places it through lines(). The height returned is the number of
        // lines times the line height.
        return lines(x, y, w, wrap(s, f, w), f, align);
    }
    // A text wrapped already (by wrap() to the width `w`), placed as text() would place it.
    double lines(double x, double y, double w, const QStringList& lines, const PageFont& f,
                 Qt::Alignment align = Qt::AlignLeft) {
        // Height of a block of lines. For example, 3 lines in a 9-point font take 3 ×
        // lineHeight(kBody).
        const double h = lines.size() * lineHeight(f);
        PageItem i;
        i.kind = PageItem::Text;
        i.rect = QRectF(x, y, w, h);
        i.text = lines.join(QLatin1Char('\n'));
        i.font = f;
        i.align = align | Qt::AlignTop;
        page().items.append(i);
        return h;
    }
    // Measures a text without placing it. Callers use this to size a row, then decide whether a
    // new page is needed before drawing anything.
    double textHeight(const QString& s, const PageFont& f, double w) const {
        return wrap(s, f, w).size() * lineHeight(f);
    }
    void frame(const QRectF& r) {
        PageItem i;
        i.kind = PageItem::Frame;
        i.rect = r;
        page().items.append(i);
    }
    void rule(double x1, double y, double x2) {
        PageItem i;
        i.kind = PageItem::Rule;
        // A rule is a rectangle of zero height running from x1 to x2 at height y.
        i.rect = QRectF(QPointF(x1, y), QPointF(x2, y));
        page().items.append(i);
    }

    // The framed "ID#" box at the top right; returns its rectangle.
    QRectF idBox(const QString& filerId, double y) {
        // At least 120 points wide, or wider if the filer id set in the large font, plus padding
        // on both sides, needs more.
        const double w = std::max(120 * U, textWidth(filerId, kLarge) + 2 * kPad);
        // One label line for "ID#", one large line for the id, and padding above and below.
        const double h = lineHeight(kLabel) + lineHeight(kLarge) + 2 * kPad;
        const QRectF r(right() - w, y, w, h);
        frame(r);
        text(r.left() + kPad, y + kPad, w - 2 * kPad, QStringLiteral("ID#"), kLabel);
        text(r.left() + kPad, y + kPad + lineHeight(kLabel), w - 2 * kPad, filerId, kLarge, Qt::AlignHCenter);
        return r;
    }

private:
    // The page laid out goes to the flow, with its footer once the count is known.
    void handOver() {
        // A footer is added only when the page count is known. During the counting pass of
        // StreamPages, pageCount is 0 and pages are handed over without one.
        if (flow_.pageCount > 0) footer_->add(current_, started_, flow_.pageCount);
        const bool go_on = flow_.ready(current_, started_, flow_.pageCount);
        // The page is cleared whether or not the flow goes on, so no page is handed over twice.
        current_ = Page();
        // The page has already been handed over when the stop is thrown, so the flow has seen
        // every page up to this one.
        if (!go_on) throw LayoutStopped{};
    }

    PageModel& model_;
    const PageFlow& flow_;
    std::optional<Footer> footer_;
    Page current_;
    int started_ = 0;
};

// Widths of the amount columns: wide enough for the heading, the widest value (`valueWidths`, the
// values measured) and the total.
double columnWidthOf(const QString& heading, const QList<double>& valueWidths, const QStringList& totals = {}) {
    // Every amount column is at least 70 points wide. Headings are measured in bold label type and
    // totals in bold body type. For example, if the widest value is 85 points, the column is 85 +
    // 2 × 3 = 91 points.
    double w = std::max(70 * U, textWidth(heading, kLabelBold));
    for (double v : valueWidths) w = std::max(w, v);
    for (const QString& v : totals) w = std::max(w, textWidth(v, kBodyBold));
    return w + 2 * kPad;
}
// Measures each value in font f, then sizes the column as columnWidthOf() does.
double columnWidth(const QString& heading, const QStringList& values, const PageFont& f,
                   const QStringList& totals = {}) {
    QList<double> widths;
    widths.reserve(values.size());
    for (const QString& v : values) widths << textWidth(v, f);
    return columnWidthOf(heading, widths, totals);
}

// Lays out the campaign finance report. A report with a summary gets two summary pages; one
// without gets a single cover page. Each prepared schedule follows, starting on a page of its own
// and running on over as many pages as its rows need.
class ReportLayouter {
public:
    ReportLayouter(const TLedraReport& report, const ReportLayoutOptions& options, PageModel& model,
                   const PageFlow& flow)
        : r_(report), o_(options), b_(model, flow) {}

    void run() {
        // The footer is set first because finish() and handOver() rely on it.
        b_.setFooter(ReportVersionLine(o_.version), JurisdictionNotice(o_.jurisdictionName), o_.printedAt);
        if (r_.hasSummary()) {
            summaryPage1();
            summaryPage2();
        } else {
            coverPage();
        }
        for (const PreparedSchedule& s : r_.schedules()) schedule(s);
        b_.finish();
    }

private:
    const ReportCommittee& c() const { return r_.committee(); }

    // Title lines centred left of the ID# box (and right of a box at the left, if any).
    double centred(double y, double reservedRight, const QString& s, const PageFont& f, double reservedLeft = 0) {
        // Returns the height of the wrapped title. The caller adds it to y to stack the titles.
        return b_.text(b_.left() + reservedLeft, y, b_.width() - reservedLeft - reservedRight, s, f, Qt::AlignHCenter);
    }

    void captioned(double& y, const QString& caption, const QString& value) {
        // Adds the caption, the value and a gap to y, which is passed by reference.
        y += b_.text(b_.left(), y, b_.width(), caption, kLabel, Qt::AlignHCenter);
        y += b_.text(b_.left(), y, b_.width(), value, kLarge, Qt::AlignHCenter) + kGap;
    }

    // A label with the two amount cells of a summary line; returns the row's height.
    double amountRow(double y, const QString& label, const QString& a, const QString& bText, double colW,
                     const PageFont& labelFont) {
        // The label takes the width left over by the two amount columns and a gap. The amount
        // cells sit flush against the right margin.
        const double labelW = b_.width() - 2 * colW - kGap;
        // The row is at least one body line tall, so a short label still gives the amounts their
        // full line.
        const double h = std::max(b_.textHeight(label, labelFont, labelW - kPad), lineHeight(kBody)) + 2 * kPad;
        b_.text(b_.left(), y + kPad, labelW - kPad, label, labelFont);
        const double xa = b_.right() - 2 * colW;
        for (int col = 0; col < 2; ++col) {
            const QRectF cell(xa + col * colW, y, colW, h);
            b_.frame(cell);
            const QString& v = col == 0 ? a : bText;
            // An empty value leaves its cell framed but blank; this is how the unprinted summary
            // cells look.
            if (!v.isEmpty()) b_.text(cell.left() + kPad, y + kPad, colW - 2 * kPad, v, kBody, Qt::AlignRight);
        }
        return h;
    }

    double columnHeadings(double y, double colW, const QString& title) {
        const double h = lineHeight(kLabelBold) + 2 * kPad;
        b_.text(b_.left(), y + kPad, b_.width() - 2 * colW, title, kHeading);
        const double xa = b_.right() - 2 * colW;
        b_.text(xa, y + kPad, colW, QStringLiteral("This Period"), kLabelBold, Qt::AlignHCenter);
        b_.text(xa + colW, y + kPad, colW, QStringLiteral("To Date"), kLabelBold, Qt::AlignHCenter);
        // Returns whichever is taller: the bold column headings or the larger title. This keeps
        // the first row from overlapping the title.
        return std::max(h, lineHeight(kHeading) + kPad);
    }

    void summaryPage1() {
        b_.newPage(QStringLiteral("SummaryPage1"));
        const SummaryRecord& s = r_.summary();
        double y = kMargin;
        const QRectF box = b_.idBox(c().filerId, y);
        const double reserved = box.width() + kGap;
        y += centred(y, reserved, o_.jurisdictionName, kTitle);
        y += centred(y, reserved, QStringLiteral("POLITICAL COMMITTEE"), kLarge);
        y += centred(y, reserved, QStringLiteral("CAMPAIGN FINANCE REPORT"), kLarge);
        // Content goes on below whichever is lower, the stacked titles or the ID box.
        y = std::max(y, box.bottom()) + kGap;
        y += b_.text(b_.left(), y, b_.width(), c().name, kHeading);
        if (!c().addressML.isEmpty()) y += b_.text(b_.left(), y, b_.width(), c().addressML, kBody);
        y += kGap;
        const double labelW = 90 * U;
        const auto labelled = [&](const QString& label, const QString& value) {
            b_.text(b_.left(), y, labelW, label, kBodyBold);
            // Each labelled line takes at least one bold line, even when its value is empty.
            y += std::max(lineHeight(kBodyBold), b_.text(b_.left() + labelW, y, b_.width() - labelW, value, kBody));
        };
        labelled(QStringLiteral("Candidate Name:"), c().candName);
        labelled(QStringLiteral("Office Sought:"), c().candOfficeName);
        y += 2 * kGap;
        captioned(y, QStringLiteral("Report Name"), s.reportName);
        captioned(y, QStringLiteral("Reporting Period"), s.reportingPeriod);
        captioned(y, QStringLiteral("Filing Period"), s.filingPeriod);
        y += kGap;

        QStringList values;
        // The column width comes from every equity line, but only the first seven are printed
        // below. The loop therefore needs s.equity to hold at least seven lines.
        for (const SummaryLine& l : s.equity) values << l.a.formatted() << l.b.formatted();
        const double colW = columnWidth(QStringLiteral("This Period"), values, kBody);
        y += columnHeadings(y, colW, QStringLiteral("SUMMARY"));
        for (int i = 0; i < 7; ++i) {
            const SummaryLine& l = s.equity[i];
            // equityPrintsA/B take the 1-based line number and decide which of a line's two cells
            // shows its amount.
            y += amountRow(y, l.label, SummaryRecord::equityPrintsA(i + 1) ? l.a.formatted() : QString(),
                           SummaryRecord::equityPrintsB(i + 1) ? l.b.formatted() : QString(), colW, kBody);
        }
        y += 3 * kGap;
        b_.rule(b_.left(), y, b_.right());
        y += kGap;
        y += b_.text(b_.left(), y, b_.width(),
                     QStringLiteral("I certify, under penalty of perjury, that I have examined the contents of this "
                                    "campaign finance report and to the best of my knowledge and belief it is true "
                                    "and complete."),
                     kBody);
        for (const QString& caption :
             {QStringLiteral("Print Name of Treasurer (or Candidate)"),
              QStringLiteral("Signature of Treasurer or Candidate (if candidate campaign committee and treasurer "
                             "unavailable)")}) {
            // Five gaps (30 points) of blank space for handwriting, then a rule, with the caption
            // under it.
            y += 5 * kGap;
            b_.rule(b_.left(), y, b_.right());
            y += kPad;
            y += b_.text(b_.left(), y, b_.width(), caption, kLabel);
        }
    }

    void summaryPage2() {
        b_.newPage(QStringLiteral("SummaryPage2"));
        const SummaryRecord& s = r_.summary();
        double y = kMargin;
        const QRectF box = b_.idBox(c().filerId, y);
        const double reserved = box.width() + kGap;
        y += centred(y, reserved, QStringLiteral("DETAILED SUMMARY PAGE"), kLarge);
        y += centred(y, reserved, c().name, kHeading);
        y += centred(y, reserved, s.reportName, kBody);
        y += centred(y, reserved, s.reportingPeriod, kBody);
        y = std::max(y, box.bottom()) + kGap;
        b_.rule(b_.left(), y, b_.right());
        y += kGap;

        QStringList values;
        for (const SummaryLine& l : s.receipts) values << l.a.formatted() << l.b.formatted();
        for (const SummaryLine& l : s.disbursements) values << l.a.formatted() << l.b.formatted();
        // Receipts and disbursements share one column width, so the two tables line up.
        const double colW = columnWidth(QStringLiteral("This Period"), values, kBody);
        y += columnHeadings(y, colW, QStringLiteral("RECEIPTS"));
        // These labels use the smaller label font, unlike the equity rows on the first page.
        for (const SummaryLine& l : s.receipts) y += amountRow(y, l.label, l.a.formatted(), l.b.formatted(), colW, kLabel);
        y += 2 * kGap;
        y += columnHeadings(y, colW, QStringLiteral("DISBURSEMENTS"));
        for (const SummaryLine& l : s.disbursements)
            y += amountRow(y, l.label, l.a.formatted(), l.b.formatted(), colW, kLabel);
    }

    void coverPage() {
        // Used when the report has no summary. Its texts come from the report context instead of
        // the summary record.
        b_.newPage(QStringLiteral("InfoPage1"));
        const ReportContext& ctx = r_.context();
        double y = kMargin;
        const QRectF box = b_.idBox(c().filerId, y);
        const double reserved = box.width() + kGap;
        y += centred(y, reserved, o_.jurisdictionName, kTitle);
        y += centred(y, reserved, QStringLiteral("CORPORATION OR LABOR ORGANIZATION"), kLarge);
        y += centred(y, reserved, QStringLiteral("CAMPAIGN FINANCE REPORT"), kLarge);
        y = std::max(y, box.bottom()) + kGap;
        y += b_.text(b_.left(), y, b_.width(), c().name, kHeading);
        if (!c().addressML.isEmpty()) y += b_.text(b_.left(), y, b_.width(), c().addressML, kBody);
        y += 3 * kGap;
        captioned(y, QStringLiteral("Report Name"), ctx.reportName);
        captioned(y, QStringLiteral("Reporting Period"), ctx.reportingPeriod);
        captioned(y, QStringLiteral("Filing Date"), ctx.filingPeriod);
    }

    // --- schedules ---

    struct Column {
        // Set when the columns are built; schedule() fills in width and, for column 0, the
        // alignment.
        QString heading;
        double width = 0;
        // Amounts are aligned right unless a column says otherwise.
        Qt::Alignment align = Qt::AlignRight;
    };

    double scheduleHeader(const PreparedSchedule& s) {
        // Begins a new page on every call. schedule() calls it for the first page and for each
        // page a schedule runs on to. It returns the y where the column headings go.
        b_.newPage(s.isF3() ? QStringLiteral("ScheduleF3Page") : QStringLiteral("SchedulePage"), s.entry.name);
        double y = kMargin;
        // "SCHEDULE" over a box with the schedule's name at the right, the "ID#" box under them.
        const double idWidth = std::max(120 * U, textWidth(c().filerId, kLarge) + 2 * kPad);
        // The schedule box is at least as wide as the ID box, so the two boxes below each other
        // share a right edge.
        const double sw = std::max(idWidth, textWidth(s.entry.name, kTitle) + 2 * kPad);
        const double sx = b_.right() - sw;
        b_.text(sx, y, sw, QStringLiteral("SCHEDULE"), kLabelBold, Qt::AlignHCenter);
        const QRectF box(sx, y + lineHeight(kLabelBold), sw, lineHeight(kTitle) + 2 * kPad);
        b_.frame(box);
        b_.text(box.left() + kPad, box.top() + kPad, sw - 2 * kPad, s.entry.name, kTitle, Qt::AlignHCenter);
        const QRectF id = b_.idBox(c().filerId, box.bottom() + kGap);
        // The same space is kept free on both sides, so the titles are centred on the page while
        // clearing the boxes on the right.
        const double reserved = std::max(sw, id.width()) + kGap;
        y += centred(y, reserved, s.entry.description, kHeading, reserved);
        y += centred(y, reserved, c().name, kBodyBold, reserved);
        y += centred(y, reserved, r_.context().reportName, kBody, reserved);
        y += centred(y, reserved, r_.context().filingPeriod, kBody, reserved);
        // Content begins below whichever is lowest: the titles, the schedule box or the ID box.
        return std::max({y, box.bottom(), id.bottom()}) + kGap;
    }

    double columnHeader(double y, const QList<Column>& cols) {
        double h = 0;
        // All heading cells take the height of the tallest wrapped heading, so their frames line
        // up.
        for (const Column& col : cols) h = std::max(h, b_.textHeight(col.heading, kLabelBold, col.width - 2 * kPad));
        h += 2 * kPad;
        double x = b_.left();
        for (const Column& col : cols) {
            b_.frame(QRectF(x, y, col.width, h));
            b_.text(x + kPad, y + kPad, col.width - 2 * kPad, col.heading, kLabelBold, Qt::AlignHCenter);
            x += col.width;
        }
        return h;
    }

    // One framed row, its cells wrapped to their columns; the description cell grows with its lines.
    struct WrappedRow {
        // One list of wrapped lines per column, in column order.
        QList<QStringList> cells;
        // Height of the tallest cell plus padding above and below, so every frame in the row has
        // the same height.
        double height = 0;
    };
    // `widths` holds the values of the amount and date columns as measured for the columns'
    // widths: a cell is measured once, for its column and for its lines.
    static WrappedRow wrapRow(const QList<Column>& cols, const QStringList& cells, const QList<double>& widths) {
        // Column 0 and any cell containing a line break are wrapped in full. Other cells go
        // through wrapParagraph with their pre-measured width, so a value that fits costs no
        // second measurement.
        WrappedRow out;
        double h = 0;
        for (int i = 0; i < cols.size(); ++i) {
            QStringList lines;
            const double w = cols.at(i).width - 2 * kPad;
            // The stored width is that of the whole cell text. For a cell with several paragraphs
            // it does not stand for one paragraph, so such cells are wrapped normally.
            if (i == 0 || cells.at(i).contains(QLatin1Char('\n')))
                lines = wrap(cells.at(i), kBody, w);
            else
                wrapParagraph(cells.at(i), kBody, w, lines, widths.at(i));
            h = std::max(h, lines.size() * lineHeight(kBody));
            out.cells.append(lines);
        }
        out.height = h + 2 * kPad;
        return out;
    }
    // Frames every cell, including empty ones, so the grid stays unbroken. Text is placed only
    // where the cell has some.
    void row(double y, const QList<Column>& cols, const QStringList& cells, const WrappedRow& wrapped) {
        double x = b_.left();
        for (int i = 0; i < cols.size(); ++i) {
            b_.frame(QRectF(x, y, cols.at(i).width, wrapped.height));
            if (!cells.at(i).isEmpty())
                b_.lines(x + kPad, y + kPad, cols.at(i).width - 2 * kPad, wrapped.cells.at(i), kBody, cols.at(i).align);
            x += cols.at(i).width;
        }
    }

    void schedule(const PreparedSchedule& s) {
        QList<Column> cols;
        QList<QStringList> cells;
        // numColumns of 4 adds a "New Balance" column after Amount; any other value gives three
        // columns.
        const int n = s.entry.numColumns;
        if (s.isF3()) {
            for (const F3Row& r : s.f3Rows)
                cells.append({r.addressML.join(QLatin1Char('\n')), r.priorBalance.formatted(),
                              r.thisPeriod.formatted(), r.payments.formatted(), r.balance.formatted()});
            cols = {{s.entry.columnADesc}, {QStringLiteral("Prior Bal")}, {QStringLiteral("This Period")},
                    {QStringLiteral("Pay/Credit")}, {QStringLiteral("Balance")}};
        } else {
            for (const ScheduleRow& r : s.rows) {
                QStringList line{r.addressML.join(QLatin1Char('\n')), dateText(r.transDate), r.amount.formatted()};
                // A row without a balance gets an empty cell, so every row keeps the same number
                // of cells.
                if (n == 4) line << (r.balance ? r.balance->formatted() : QString());
                cells.append(line);
            }
            // The date column is centred in four-column schedules and aligned right otherwise.
            cols = {{s.entry.columnADesc}, {QStringLiteral("Date"), 0, n == 4 ? Qt::AlignHCenter : Qt::AlignRight},
                    {QStringLiteral("Amount")}};
            if (n == 4) cols.append({QStringLiteral("New Balance")});
        }
        // Totals sit in the amount columns too, so they count for the widths.
        QList<QStringList> totals;
        if (s.isF3()) {
            // Each total line has one cell per column: "Total" under Pay/Credit and the amount
            // under Balance.
            totals.append({QString(), QString(), QString(), QStringLiteral("Total"), s.total.formatted()});
        } else if (s.isInKind()) {
            // In-kind schedules have two total lines, each labelled in the description column with
            // its amount under Amount.
            totals.append({QStringLiteral("Total In-Kind Contributions"), QString(), s.contributionsTotal.formatted()});
            totals.append({QStringLiteral("Total In-Kind Expenditures"), QString(), s.expendituresTotal.formatted()});
        } else {
            totals.append({QString(), QStringLiteral("Total"), s.total.formatted()});
        }
        // Pads total lines to the column count, so that a four-column schedule's totals can be
        // read at every index.
        for (QStringList& t : totals)
            while (t.size() < cols.size()) t << QString();

        // The values of the amount and date columns, measured once; column 0 is wrapped instead.
        QList<QList<double>> measured(cells.size(), QList<double>(cols.size(), 0.0));
        double numeric = 0;
        // Only columns 1 and up are sized from their content. The row values and the total values
        // both count, so a long total widens its column.
        for (int i = 1; i < cols.size(); ++i) {
            QList<double> widths;
            QStringList totalValues;
            widths.reserve(cells.size());
            for (int r = 0; r < cells.size(); ++r) {
                measured[r][i] = textWidth(cells.at(r).at(i), kBody);
                widths << measured.at(r).at(i);
            }
            for (const QStringList& line : totals) totalValues << line.at(i);
            cols[i].width = columnWidthOf(cols.at(i).heading, widths, totalValues);
            numeric += cols.at(i).width;
        }
        // The description column takes whatever width the amount and date columns leave.
        cols[0].width = b_.width() - numeric;
        cols[0].align = Qt::AlignLeft;

        double y = scheduleHeader(s);
        y += columnHeader(y, cols);
        // Starts a new page with the schedule header and the column headings when h does not fit
        // above the content bottom.
        const auto ensure = [&](double h) {
            if (y + h <= b_.bottom()) return;
            y = scheduleHeader(s);
            y += columnHeader(y, cols);
        };
        const double totalRowHeight = lineHeight(kBodyBold) + 2 * kPad;
        for (int i = 0; i < cells.size(); ++i) {
            const QStringList& line = cells.at(i);
            const WrappedRow wrapped = wrapRow(cols, line, measured.at(i));
            const double h = wrapped.height;
            // The last row goes with the totals, so no page holds the totals alone.
            ensure(i + 1 < cells.size() ? h : h + totals.size() * totalRowHeight);
            row(y, cols, line, wrapped);
            y += h;
        }
        for (const QStringList& t : totals) {
            const double h = totalRowHeight;
            // A total that still does not fit starts a new page with the headers, even when it
            // follows the last row.
            ensure(h);
            double x = b_.left();
            for (int i = 0; i < cols.size(); ++i) {
                if (!t.at(i).isEmpty()) {
                    b_.text(x + kPad, y + kPad, cols.at(i).width - 2 * kPad, t.at(i), kBodyBold, Qt::AlignRight);
                    // Only value cells are framed: the last column and the amount column, which is
                    // 4 for F3 and 2 otherwise. Label cells such as "Total" stay unframed, and
                    // empty cells get neither text nor a frame.
                    if (i == cols.size() - 1 || (s.isF3() ? i == 4 : i == 2)) b_.frame(QRectF(x, y, cols.at(i).width, h));
                }
                x += cols.at(i).width;
            }
            y += h;
        }
    }

    const TLedraReport& r_;
    const ReportLayoutOptions& o_;
    Builder b_;
};

// The statement of organization, the registration and the list reports: pages of framed,
// captioned cells and of plain lines.
class DocumentLayouter {
public:
    // One layouter draws one document. Each document method sets the footer, the page template and
    // the filer id, which ensure() reuses for continuation pages.
    DocumentLayouter(const ReportLayoutOptions& options, PageModel& model, const PageFlow& flow)
        : o_(options), b_(model, flow) {}

    void statement(const ReportCommittee& c) {
        // Independent-expenditure filers get the registration form; all other committees get the
        // statement of organization.
        const bool registration = c.isIndependentExpenditureFiler();
        template_ = registration ? QStringLiteral("RegPage1") : QStringLiteral("SOOPage1");
        b_.setFooter(ReportVersionLine(o_.version), JurisdictionNotice(o_.jurisdictionName), o_.printedAt);
        filerId_ = c.filerId;
        b_.newPage(template_);
        double y = kMargin;
        const QRectF box = b_.idBox(c.filerId, y);
        const double reserved = box.width() + kGap;
        const double titleW = b_.width() - reserved;
        y += b_.text(b_.left(), y, titleW, o_.jurisdictionName, kTitle, Qt::AlignHCenter);
        y += b_.text(b_.left(), y, titleW,
                     registration ? QStringLiteral("Corporation, Limited Liability Company or Labor Organization")
                                  : QStringLiteral("POLITICAL COMMITTEE"),
                     registration ? kBodyBold : kLarge, Qt::AlignHCenter);
        y += b_.text(b_.left(), y, titleW,
                     registration ? QStringLiteral("REGISTRATION") : QStringLiteral("STATEMENT OF ORGANIZATION"),
                     kLarge, Qt::AlignHCenter);
        y = std::max(y, box.bottom()) + kGap;
        // Left for the filer to tick by hand.
        const double third = b_.width() / 3;
        const double square = lineHeight(kBody) - 2 * U;
        const QStringList boxes{QStringLiteral("Initial Registration"), QStringLiteral("Out of State"),
                                QStringLiteral("Amended Statement")};
        for (int i = 0; i < boxes.size(); ++i) {
            const double x = b_.left() + i * third;
            b_.frame(QRectF(x, y + U, square, square));
            b_.text(x + square + kPad, y, third - square - kPad, boxes.at(i), kBody);
        }
        // From here on the member y_ carries the position, because cells() and the other helpers
        // move it.
        y_ = y + lineHeight(kBody) + kGap;

        cells({{QStringLiteral("NAME OF POLITICAL COMMITTEE (For ballot measure committee, name shall include "
                               "official petition serial number)"),
                c.name}});
        cells({{QStringLiteral("ADDRESS"), c.address}});
        cells({{QStringLiteral("MAILING ADDRESS"), c.mailAddress}});
        cells({{QStringLiteral("COMMITTEE TELEPHONE"), c.phone},
               {QStringLiteral("COMMITTEE FAX"), c.faxPhone},
               {QStringLiteral("COMMITTEE EMAIL"), c.email}});
        cells({{QStringLiteral("COMMITTEE TYPE"), c.committeeTypeDescription}});
        // The registration stops after the authorizing person. The statement goes on with sponsor,
        // chairman, treasurer, institutions, candidate and signature blocks.
        if (registration) {
            blockHeading(QStringLiteral("AUTHORIZING PERSON INFORMATION"));
            cells({{QStringLiteral("NAME"), c.chName}, {QStringLiteral("PHONE"), c.chPhone}});
            cells({{QStringLiteral("EMAIL ADDRESS"), c.chEmail}, {QStringLiteral("TITLE"), c.chOccupation}});
        } else {
            cells({{QStringLiteral("NAME OF SPONSORING ORGANIZATION"), c.sponsor}});
            cells({{QStringLiteral("RELATIONSHIP TO POLITICAL COMMITTEE"), c.sponsorRelationship}});
            blockHeading(QStringLiteral("COMMITTEE CHAIRMAN INFO"));
            cells({{QStringLiteral("NAME"), c.chName}, {QStringLiteral("PHONE"), c.chPhone},
                   {QStringLiteral("FAX"), c.chFaxPhone}});
            cells({{QStringLiteral("ADDRESS"), c.chAddress}});
            cells({{QStringLiteral("OCCUPATION"), c.chOccupation}, {QStringLiteral("EMPLOYER"), c.chEmployer}});
            blockHeading(QStringLiteral("TREASURER INFO"));
            cells({{QStringLiteral("NAME"), c.trName}, {QStringLiteral("PHONE"), c.trPhone},
                   {QStringLiteral("FAX"), c.trFaxPhone}});
            cells({{QStringLiteral("ADDRESS"), c.trAddress}});
            cells({{QStringLiteral("OCCUPATION"), c.trOccupation}, {QStringLiteral("EMPLOYER"), c.trEmployer}});
            institutions(c.financialInstitutions);
            blockHeading(QStringLiteral("CANDIDATE INFO"));
            cells({{QStringLiteral("NAME"), c.candName}, {QStringLiteral("OFFICE SOUGHT"), c.candOfficeName}});
            cells({{QStringLiteral("COUNTY"), c.countyName},
                   {QStringLiteral("PARTY"), c.candParty},
                   {QStringLiteral("YEAR"), c.candYear ? QString::number(*c.candYear) : QString()}});
            cells({{QStringLiteral("ADDRESS"), c.candAddress}});
            y_ += kGap;
            statementBlock(QStringLiteral("DESIGNATING INDIVIDUAL OR CANDIDATE'S STATEMENT:  I authorize the above "
                                          "named political committee as my political committee to receive "
                                          "contributions and make expenditures on my behalf. And we, the undersigned, "
                                          "have read all applicable laws relating to campaign finance and reporting."),
                           {QStringLiteral("D/I's or Candidate's Signature : ")});
            statementBlock(QStringLiteral("CHAIRMAN'S AND TREASURER'S STATEMENT:  We, the undersigned, have examined "
                                          "the information contained in this statement of organization and, to the "
                                          "best of our knowledge and belief, it is true, correct and complete. And we, "
                                          "the undersigned, have read all applicable laws relating to campaign "
                                          "finance and reporting."),
                           {QStringLiteral("Chairman's Signature : "), QStringLiteral("Treasurer's Signature : ")});
        }
        b_.finish();
    }

    // Lists accounts in unframed columns: id, name, type and balance. The title and ID box are
    // repeated on every page.
    void accounts(const QString& filerId, const QList<AccountsReportRow>& rows) {
        template_ = QStringLiteral("Page1");
        b_.setFooter(listVersionLine(), JurisdictionNotice(o_.jurisdictionName), o_.printedAt);
        filerId_ = filerId;
        const auto heading = [&] {
            b_.newPage(template_);
            const QRectF box = b_.idBox(filerId_, kMargin);
            const double reserved = box.width() + kGap;
            // The title's width leaves the ID box's space free on both sides, so the title is
            // centred on the page.
            const double h = b_.text(b_.left() + reserved, kMargin, b_.width() - 2 * reserved,
                                     QStringLiteral("Account List Report"), kLarge, Qt::AlignHCenter);
            y_ = std::max(kMargin + h, box.bottom()) + kGap;
        };
        heading();
        QStringList ids, balances;
        for (const AccountsReportRow& r : rows) {
            ids << r.accountId;
            // A missing balance is measured as an empty string and nothing is drawn for it.
            balances << (r.balance ? r.balance->formatted() : QString());
        }
        // The id column is at least 40 points wide and sized so every id fits on one line, which
        // is why ids do not count toward a row's height.
        double idW = 40 * U;
        for (const QString& id : ids) idW = std::max(idW, textWidth(id, kBody));
        idW += 2 * kPad;
        const double balW = columnWidth(QString(), balances, kBody);
        const double typeW = 110 * U;
        // The name column takes the width the other three leave.
        const double nameW = b_.width() - idW - typeW - balW;
        for (const AccountsReportRow& r : rows) {
            // The row's height comes from the two columns that may wrap: name and type.
            const double h = std::max(b_.textHeight(r.accountName, kBody, nameW - 2 * kPad),
                                      b_.textHeight(r.accountType, kBody, typeW - 2 * kPad));
            if (y_ + h > b_.bottom()) heading();
            double x = b_.left();
            b_.text(x, y_, idW - kPad, r.accountId, kBody);
            x += idW;
            b_.text(x, y_, nameW - 2 * kPad, r.accountName, kBody);
            x += nameW;
            b_.text(x, y_, typeW - 2 * kPad, r.accountType, kBody);
            x += typeW;
            if (r.balance) b_.text(x, y_, balW, r.balance->formatted(), kBody, Qt::AlignRight);
            y_ += h;
        }
        b_.finish();
    }

    // Each register row takes two text lines: the date above the ref no. in the first column, and
    // the name above the account name in the second. The memo sits beside them, and credit, debit
    // and balance are aligned right.
    void register_(const QString& filerId, const QString& title, const QList<RegisterReportRow>& rows) {
        template_ = QStringLiteral("Page1");
        b_.setFooter(listVersionLine(), JurisdictionNotice(o_.jurisdictionName), o_.printedAt);
        filerId_ = filerId;
        // Widths: the dates and amounts as wide as their widest value, the rest shared.
        QStringList dates, credits, debits, balances;
        for (const RegisterReportRow& r : rows) {
            // Reference numbers share the date column, so a long ref no. widens it too.
            dates << dateText(r.transDate) << r.refNo;
            credits << (r.credit ? r.credit->formatted() : QString());
            debits << (r.debit ? r.debit->formatted() : QString());
            balances << (r.balance ? r.balance->formatted() : QString());
        }
        // The column is at least as wide as a date, since every date has the same form.
        const double dateW = std::max(textWidth(QStringLiteral("00/00/0000"), kBody), [&] {
            double w = 0;
            for (const QString& d : dates) w = std::max(w, textWidth(d, kBody));
            return w;
        }()) + 2 * kPad;
        const double creditW = columnWidth(QStringLiteral("Credit"), credits, kBody);
        const double debitW = columnWidth(QStringLiteral("Debit"), debits, kBody);
        const double balanceW = columnWidth(QStringLiteral("Balance"), balances, kBody);
        const double rest = b_.width() - dateW - creditW - debitW - balanceW;
        // The room left after the date and amount columns is split 55/45 between name and memo.
        // For example, 200 points give 110 and 90.
        const double nameW = rest * 0.55;
        const double memoW = rest - nameW;
        // Left edge of each column: date, name, memo, credit, debit, balance.
        const double xs[] = {b_.left(), b_.left() + dateW, b_.left() + dateW + nameW,
                             b_.left() + dateW + nameW + memoW, b_.left() + dateW + nameW + memoW + creditW,
                             b_.left() + dateW + nameW + memoW + creditW + debitW};
        const double ws[] = {dateW, nameW, memoW, creditW, debitW, balanceW};

        const auto header = [&] {
            b_.newPage(template_);
            const QRectF box = b_.idBox(filerId_, kMargin);
            const double reserved = box.width() + kGap;
            const double h = b_.text(b_.left() + reserved, kMargin, b_.width() - 2 * reserved, title, kLarge,
                                     Qt::AlignHCenter);
            double y = std::max(kMargin + h, box.bottom()) + kGap;
            const QStringList top{QStringLiteral("Date"), QStringLiteral("Name"), QStringLiteral("Memo"),
                                  QStringLiteral("Credit"), QStringLiteral("Debit"), QStringLiteral("Balance")};
            // The three amount headings (index 3 and up) are aligned right over their values.
            for (int i = 0; i < 6; ++i)
                b_.text(xs[i], y, ws[i] - kPad, top.at(i), kLabelBold, i >= 3 ? Qt::AlignRight : Qt::AlignLeft);
            y += lineHeight(kLabelBold);
            b_.text(xs[0], y, ws[0] - kPad, QStringLiteral("RefNo"), kLabelBold);
            b_.text(xs[1], y, ws[1] - kPad, QStringLiteral("Account Name"), kLabelBold);
            y += lineHeight(kLabelBold) + U;
            b_.rule(b_.left(), y, b_.right());
            y_ = y + kPad;
        };
        header();
        for (const RegisterReportRow& r : rows) {
            // Each text wrapped once, for the row's height and for its lines.
            const QStringList name = wrap(r.name, kBody, ws[1] - kPad);
            const QStringList account = wrap(r.accountName, kBody, ws[1] - kPad);
            const QStringList memo = wrap(r.transMemo, kBody, ws[2] - kPad);
            const double memoH = memo.size() * lineHeight(kBody);
            const double first = std::max({lineHeight(kBody), name.size() * lineHeight(kBody), memoH});
            const double second = std::max(lineHeight(kBody), account.size() * lineHeight(kBody));
            // The ref no. and account name start below the taller of the name and the memo. For
            // example, a 2-line name, a 3-line memo and a 1-line account take 4 lines plus
            // padding.
            const double h = std::max(first + second, memoH) + kPad;
            if (y_ + h > b_.bottom()) header();
            b_.text(xs[0], y_, ws[0] - kPad, dateText(r.transDate), kBody);
            if (!r.refNo.isEmpty()) b_.text(xs[0], y_ + first, ws[0] - kPad, r.refNo, kBody);
            if (!r.name.isEmpty()) b_.lines(xs[1], y_, ws[1] - kPad, name, kBody);
            if (!r.accountName.isEmpty()) b_.lines(xs[1], y_ + first, ws[1] - kPad, account, kBody);
            if (!r.transMemo.isEmpty()) b_.lines(xs[2], y_, ws[2] - kPad, memo, kBody);
            const std::optional<Currency> amounts[] = {r.credit, r.debit, r.balance};
            for (int i = 0; i < 3; ++i)
                if (amounts[i]) b_.text(xs[3 + i], y_, ws[3 + i], amounts[i]->formatted(), kBody, Qt::AlignRight);
            y_ += h;
        }
        b_.finish();
    }

    // Shows the reconciliation figures, then the cleared and uncleared items. Each list has a
    // count in its title, column headings that are repeated on each new page, and a total.
    void reconciliation(const QString& filerId, const ReconciliationReport& r) {
        template_ = QStringLiteral("Page1");
        b_.setFooter(listVersionLine(), JurisdictionNotice(o_.jurisdictionName), o_.printedAt);
        filerId_ = filerId;
        // Fixed widths, apart from the date column, which fits one date. The text column takes the
        // rest.
        const double dateW = textWidth(QStringLiteral("00/00/0000"), kBody) + 2 * kPad;
        const double idW = 90 * U, refW = 70 * U, amountW = 110 * U;
        const double textW = b_.width() - dateW - idW - refW - amountW;
        const double xs[] = {b_.left(), b_.left() + dateW, b_.left() + dateW + idW, b_.left() + dateW + idW + refW,
                             b_.right() - amountW};
        const auto heading = [&] {
            b_.newPage(template_);
            const QRectF box = b_.idBox(filerId_, kMargin);
            const double reserved = box.width() + kGap;
            const double h = b_.text(b_.left() + reserved, kMargin, b_.width() - 2 * reserved,
                                     QStringLiteral("Bank Reconciliation"), kLarge, Qt::AlignHCenter);
            y_ = std::max(kMargin + h, box.bottom()) + kGap;
        };
        const auto room = [&](double h) {
            if (y_ + h > b_.bottom()) heading();
        };
        // Label in the left half, value aligned right in the right half. Each pair moves to a new
        // page if its line does not fit.
        const auto pair = [&](const QString& label, const QString& value, const PageFont& font) {
            room(lineHeight(font));
            b_.text(b_.left(), y_, b_.width() / 2, label, font);
            b_.text(b_.left() + b_.width() / 2, y_, b_.width() / 2, value, font, Qt::AlignRight);
            y_ += lineHeight(font);
        };
        heading();
        pair(QStringLiteral("Cash account, statement of %1").arg(dateText(r.statementDate)), QString(), kLabelBold);
        pair(QStringLiteral("Opening balance (last reconciliation)"), r.openingBalance.formatted(), kBody);
        pair(QStringLiteral("Statement ending balance"), r.statementBalance.formatted(), kBody);
        pair(QStringLiteral("Cleared balance"), r.clearedBalance.formatted(), kBody);
        pair(QStringLiteral("Difference"), r.difference().formatted(), kLabelBold);
        y_ += kGap;
        // The list title carries the number of items, for example "Cleared items: 4".
        const auto list = [&](const QString& title, const QList<ReconciliationReportItem>& items) {
            const auto columns = [&] {
                const QStringList top{QStringLiteral("Date"), QStringLiteral("Trans #"), QStringLiteral("Ref/Chk"),
                                      QStringLiteral("Name / Memo"), QStringLiteral("Amount")};
                const double ws[] = {dateW, idW, refW, textW, amountW};
                for (int i = 0; i < 5; ++i)
                    b_.text(xs[i], y_, ws[i] - kPad, top.at(i), kLabelBold, i == 4 ? Qt::AlignRight : Qt::AlignLeft);
                y_ += lineHeight(kLabelBold) + U;
                b_.rule(b_.left(), y_, b_.right());
                y_ += kPad;
            };
            // Keeps the list title, the column headings and about one row together on a page.
            room(3 * lineHeight(kLabelBold));
            b_.text(b_.left(), y_, b_.width(), QStringLiteral("%1: %2").arg(title).arg(items.size()), kLabelBold);
            y_ += lineHeight(kLabelBold);
            columns();
            // The total is summed from the listed items' amounts only.
            Currency total;
            for (const ReconciliationReportItem& it : items) {
                const double h = std::max({lineHeight(kBody), b_.textHeight(it.text, kBody, textW - kPad),
                                           b_.textHeight(it.transIds, kBody, idW - kPad)});
                // A continuation page repeats the column headings but not the list title.
                if (y_ + h > b_.bottom()) {
                    heading();
                    columns();
                }
                b_.text(xs[0], y_, dateW - kPad, dateText(it.date), kBody);
                b_.text(xs[1], y_, idW - kPad, it.transIds, kBody);
                b_.text(xs[2], y_, refW - kPad, it.refNo, kBody);
                b_.text(xs[3], y_, textW - kPad, it.text, kBody);
                b_.text(xs[4], y_, amountW, it.amount.formatted(), kBody, Qt::AlignRight);
                y_ += h;
                total += it.amount;
            }
            // The total line goes through pair(), so it can move to a new page on its own, without
            // column headings.
            pair(QStringLiteral("Total %1").arg(title.toLower()), total.formatted(), kLabelBold);
            y_ += kGap;
        };
        list(QStringLiteral("Cleared items"), r.cleared);
        list(QStringLiteral("Uncleared items"), r.uncleared);
        b_.finish();
    }

private:
    // The list reports name the jurisdiction in their version line as well.
    QString listVersionLine() const {
        return ReportVersionLine(o_.version) + QLatin1Char(' ') + JurisdictionNotice(o_.jurisdictionName);
    }

    // Goes on to a new page of the same form when `h` does not fit.
    void ensure(double h) {
        // A continuation page shows only the ID box, not the form's titles.
        if (y_ + h <= b_.bottom()) return;
        b_.newPage(template_);
        const QRectF box = b_.idBox(filerId_, kMargin);
        y_ = box.bottom() + kGap;
    }

    // One framed row of captioned cells of equal width.
    void cells(const QList<QPair<QString, QString>>& list) {
        // Every cell in the row gets the same width: the full width divided by the number of
        // cells.
        const double w = b_.width() / list.size();
        double h = 0;
        for (const auto& [caption, value] : list)
            h = std::max(h, b_.textHeight(caption, kSmall, w - 2 * kPad) +
                                std::max(lineHeight(kBody), b_.textHeight(value, kBody, w - 2 * kPad)));
        h += 2 * kPad;
        ensure(h);
        for (int i = 0; i < list.size(); ++i) {
            const double x = b_.left() + i * w;
            b_.frame(QRectF(x, y_, w, h));
            const double ch = b_.text(x + kPad, y_ + kPad, w - 2 * kPad, list.at(i).first, kSmall);
            if (!list.at(i).second.isEmpty()) b_.text(x + kPad, y_ + kPad + ch, w - 2 * kPad, list.at(i).second, kBody);
        }
        y_ += h;
    }

    void blockHeading(const QString& text) {
        const double h = lineHeight(kLabelBold) + 2 * kPad;
        // Asks for room for the heading plus two body lines, so a heading is not left alone at the
        // foot of a page.
        ensure(h + lineHeight(kBody) * 2);
        b_.frame(QRectF(b_.left(), y_, b_.width(), h));
        b_.text(b_.left() + kPad, y_ + kPad, b_.width() - 2 * kPad, text, kLabelBold);
        y_ += h;
    }

    void institutions(const QStringList& names) {
        const QString notice = QStringLiteral(
            "BEFORE A POLITICAL COMMITTEE ACCEPTS A CONTRIBUTION OR MAKES AN EXPENDITURE IT SHALL DESIGNATE AT LEAST "
            "ONE ACCOUNT AT A QUALIFIED FINANCIAL INSTITUTION, A.R.S. 16-902(C).   LIST THE NAMES OF ALL FINANCIAL "
            "INSTITUTIONS WITH WHICH THE COMMITTEE MAINTAINS ACCOUNTS OR SAFETY DEPOSIT BOXES.");
        const double noticeH = b_.textHeight(notice, kSmall, b_.width() - 2 * kPad);
        const double h = noticeH + lineHeight(kBody) + 3 * kPad;
        ensure(h);
        b_.frame(QRectF(b_.left(), y_, b_.width(), h));
        b_.text(b_.left() + kPad, y_ + kPad, b_.width() - 2 * kPad, notice, kSmall);
        const double w = b_.width() / 3;
        for (int i = 0; i < 3; ++i) {
            // Up to three names, one per third of the width. Missing ones come back empty from
            // value() and are left blank; names past the third are not shown.
            const QString name = names.value(i);
            if (!name.isEmpty()) b_.text(b_.left() + i * w + kPad, y_ + 2 * kPad + noticeH, w - 2 * kPad, name, kBody);
        }
        y_ += h;
    }

    // A statement, then a date line and a signature line for each signer.
    // As many underscores as fit on one line of `width`: a line that wrapped would run into the
    // text below it.
    static QString underlineFor(double width, const PageFont& f) {
        QString line;
        while (textWidth(line + QLatin1Char('_'), f) <= width) line += QLatin1Char('_');
        return line;
    }

    void statementBlock(const QString& text, const QStringList& signers) {
        const double textH = b_.textHeight(text, kSmall, b_.width());
        const double lineH = lineHeight(kBody) + kGap;
        // Asks for room for the whole block, the statement and every signer's line, so they stay
        // on one page.
        ensure(textH + kPad + signers.size() * lineH);
        y_ += b_.text(b_.left(), y_, b_.width(), text, kSmall) + kPad;
        const double half = b_.width() / 2;
        for (const QString& signer : signers) {
            const QString date = QStringLiteral("DATE: Date: ");
            const double dw = textWidth(date, kBody);
            b_.text(b_.left(), y_, dw, date, kBody);
            // The date label and its underline fill the left half, and the signer's label and
            // underline fill the right half.
            b_.text(b_.left() + dw, y_, half - dw - kGap, underlineFor(half - dw - kGap, kBody), kBody);
            const double sw = textWidth(signer, kBody);
            b_.text(b_.left() + half, y_, sw, signer, kBody);
            b_.text(b_.left() + half + sw, y_, half - sw, underlineFor(half - sw, kBody), kBody);
            y_ += lineH;
        }
    }

    const ReportLayoutOptions& o_;
    Builder b_;
    QString template_;
    QString filerId_;
    double y_ = 0;
};

}  // namespace

QString JurisdictionName(const IniFile& settings) {
    const QString name = settings.readString(QStringLiteral("General"), QStringLiteral("JurisdictionName"), QString());
    // A blank or whitespace-only setting falls back to a default name. Any other value is returned
    // untrimmed.
    return name.trimmed().isEmpty() ? QStringLiteral("Pima County") : name;
}

QString ReportVersionLine(const QString& version) {
    return QStringLiteral("Generated by Ledra (Ver ") + version + QLatin1Char(')');
}

QString JurisdictionNotice(const QString& jurisdictionName) {
    // The name is upper-cased, so the notice reads entirely in capitals.
    return QStringLiteral("ONLY VALID IF FILED WITH ") + jurisdictionName.toUpper();
}

PageModel LayoutReport(const TLedraReport& report, const ReportLayoutOptions& options,
                       const PageFlow& flow) {
    PageModel model;
    try {
        // When stopped, any pages already kept stay in the returned model, alongside the cancelled
        // flag.
        ReportLayouter(report, options, model, flow).run();
    } catch (const LayoutStopped&) {
        model.cancelled = true;
    }
    return model;
}

namespace {
template <class F>
PageModel layoutDocument(const ReportLayoutOptions& options, const PageFlow& flow, F&& body) {
    PageModel model;
    try {
        // A fresh layouter for each document, because the builder's page count and the layouter's
        // y_, template and filer id belong to one document.
        DocumentLayouter layouter(options, model, flow);
        body(layouter);
    } catch (const LayoutStopped&) {
        model.cancelled = true;
    }
    return model;
}
}  // namespace

PageModel LayoutStatementOfOrganization(const ReportCommittee& committee, const ReportLayoutOptions& options,
                                        const PageFlow& flow) {
    return layoutDocument(options, flow, [&](DocumentLayouter& l) { l.statement(committee); });
}

PageModel LayoutAccountsReport(const QString& filerId, const QList<AccountsReportRow>& rows,
                               const ReportLayoutOptions& options, const PageFlow& flow) {
    return layoutDocument(options, flow, [&](DocumentLayouter& l) { l.accounts(filerId, rows); });
}

PageModel LayoutReconciliationReport(const QString& filerId, const ReconciliationReport& report,
                                     const ReportLayoutOptions& options, const PageFlow& flow) {
    return layoutDocument(options, flow, [&](DocumentLayouter& l) { l.reconciliation(filerId, report); });
}

PageModel LayoutRegisterReport(const QString& filerId, const QString& title, const QList<RegisterReportRow>& rows,
                               const ReportLayoutOptions& options, const PageFlow& flow) {
    return layoutDocument(options, flow, [&](DocumentLayouter& l) { l.register_(filerId, title, rows); });
}

// Lays the document out twice with the same options. The first pass counts the pages: the counting
// callback may stop it, and the ready callback records the last page number. The second pass sets
// pageCount, so each page gets its "Page n/m" footer, and hands every page to ready.
StreamedPages StreamPages(const ReportLayoutFunction& layout, const ReportLayoutOptions& options,
                          const PageStarted& counting, const PageReady& ready) {
    StreamedPages result;
    PageFlow count;
    count.started = counting;
    count.ready = [&result](const Page&, int number, int) {
        result.count = number;
        return true;
    };
    // If the counting pass was stopped, no page is handed out and only countStopped is reported.
    if (layout(options, count).cancelled) {
        result.countStopped = true;
        return result;
    }
    // The second layout is the same report with the same options, so it makes the same pages.
    PageFlow out;
    out.pageCount = result.count;
    int handed = 0;
    out.ready = [&](const Page& page, int number, int total) {
        handed = number;
        return ready(page, number, total);
    };
    // Complete only when the second pass ran to the end, handed over as many pages as were
    // counted, and there was at least one page. For example, if 5 pages are counted and ready
    // refuses page 3, the result is not complete.
    result.complete = !layout(options, out).cancelled && handed == result.count && result.count > 0;
    return result;
}
