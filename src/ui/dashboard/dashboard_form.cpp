/*
 * Shows a committee's dashboard: three charts (cash on hand by day, receipts and disbursements per
 * period, the top ten contributors) beside a panel with the next deadline, cash now, unpaid bills
 * and contributors near their cap. A form built from a `Book` reads its figures itself and reads
 * them again whenever a data change touches that filer's transactions, names or committee, or the
 * calendar. A form built from ready figures draws them once; `RenderDashboardPng` uses this to
 * write a picture. `draw()` keeps the figures in `figures_`, rebuilds every chart's series and
 * axes, fills the panel and then restyles everything with `applyPalette()`. Tooltips, clicks and
 * the text helpers all read back from `figures_`, and clicks leave the form through the
 * `onPeriodChosen` and `onContributorChosen` callbacks when those are set.
 */
#include "ui/dashboard/dashboard_form.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <cmath>

#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/tdm.h"

namespace {

// Used for below-zero cash, over-cap bars and list items, and an urgent deadline;
// `deadlineShownUrgent` compares the label colour against it.
const QColor kRed(0xc0, 0x10, 0x10);

QString longDate(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

// "$12,000": a tick of a money axis, whole dollars.
QString moneyTick(double dollars) {
    // Rounds to whole dollars first, so a formatted value ending in ".00" loses those three
    // characters; any other ending is left as it is.
    QString text = Currency::fromDollars(static_cast<std::int64_t>(std::llround(dollars))).formatted();
    if (text.endsWith(QLatin1String(".00"))) text.chop(3);
    return text;
}

// A money axis from `low` to `high` (0 always inside) with about `steps` round steps, labelled in
// dollars with thousands separators.
QCategoryAxis* moneyAxis(double low, double high, const QString& title, int steps = 5) {
    // Widens the range so that 0 always lies inside it, even when every value is positive or every
    // value is negative.
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    // Nothing to show (no rows yet): a short axis whose few labels fit a small chart.
    if (high - low < 1) {
        high = low + 100;
        steps = 2;
    }
    // Picks the smallest of 1, 2, 2.5, 5 or 10 times a power of ten that is at least the raw step.
    // For example low 0, high 12,300 and 5 steps give raw 2,460 and magnitude 1,000; 2.5 × 1,000 =
    // 2,500 is the first multiple that reaches 2,460, so the ticks run from 0 to ceil(4.92) ×
    // 2,500 = 12,500.
    const double raw = (high - low) / steps;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    const double first = std::floor(low / step) * step;
    const double last = std::ceil(high / step) * step;
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(first);
    // The half-step slack keeps floating-point drift from dropping the last tick.
    for (double v = first; v <= last + step / 2; v += step) axis->append(moneyTick(v), v);
    axis->setRange(first, last);
    axis->setTitleText(title);
    return axis;
}

// Local midnight in milliseconds since the epoch, which is the x unit of the cash chart; the hover
// tooltip converts it back to a date.
qint64 msecs(const QDate& d) { return QDateTime(d, QTime(0, 0)).toMSecsSinceEpoch(); }

// A short name for a bar's category: the name cut to `width` characters.
QString shortName(const QString& name, int width) {
    // A name longer than `width` keeps `width` − 1 characters plus an ellipsis, so a 30-character
    // name at width 22 becomes 21 characters and "…".
    return name.size() <= width ? name : name.left(width - 1) + QChar(0x2026);
}

// Month/day, then a literal "<br>", then an apostrophe (the doubled quote in the format) followed
// by the two-digit year.
QString periodLabel(const PeriodRow& p) { return p.endDate.toString(QStringLiteral("M/d'<br>'''yy")); }

}  // namespace

struct TDashboardForm::Charts {
    QChartView* cash = nullptr;
    QChartView* periods = nullptr;
    QChartView* contributors = nullptr;
    // The fixed order cash, periods, contributors is the order `chartTitles` reports them in.
    QList<QChartView*> all() const { return {cash, periods, contributors}; }
};

TDashboardForm::TDashboardForm(const Book& book, int cycle, QWidget* parent)
    : QWidget(parent), book_(book), cycle_(cycle) {
    build();
    // The filer ID is captured by value when the form is built, and events for other filers are
    // ignored.
    const QString filerId = book.filerId();
    // `this` is the connection's context, so the connection ends when the form is destroyed.
    connect(&book.dm().events(), &DataEvents::changed, this, [this, filerId](const ChangeSet& c) {
        if (c.touchesTransactionsOf(filerId) || c.touchesNamesOf(filerId) || c.touchesCalendar() ||
            c.touchesCommittee(filerId))
            reread();
    });
    reread();
}

// This form has no book, so `reread` does nothing and the figures never change after this `draw`.
TDashboardForm::TDashboardForm(const DashboardFigures& figures, QWidget* parent) : QWidget(parent) {
    build();
    cycle_ = figures.cycle;
    draw(figures);
}

TDashboardForm::~TDashboardForm() = default;

void TDashboardForm::build() {
    setObjectName(kClassName);
    setWindowTitle(QStringLiteral("Dashboard"));
    // Created here, so `changeEvent` redraws only once `charts_` exists.
    charts_ = std::make_unique<Charts>();
    auto* grid = new QGridLayout(this);
    const auto view = [this](const QString& name) {
        // Each view owns a fresh chart; `draw` empties it and fills it again on every redraw.
        auto* v = new QChartView(new QChart, this);
        v->setObjectName(name);
        v->setRenderHint(QPainter::Antialiasing);
        v->setMinimumSize(320, 220);
        return v;
    };
    charts_->cash = view(QStringLiteral("cashChart"));
    charts_->periods = view(QStringLiteral("periodsChart"));
    charts_->contributors = view(QStringLiteral("contributorsChart"));

    auto* panel = new QWidget(this);
    auto* side = new QVBoxLayout(panel);
    const auto heading = [panel, side](const QString& text) {
        auto* l = new QLabel(text, panel);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        side->addWidget(l);
    };
    heading(QStringLiteral("Next Filing Deadline"));
    deadline_ = new QLabel(panel);
    deadline_->setObjectName(QStringLiteral("deadline"));
    deadline_->setWordWrap(true);
    side->addWidget(deadline_);
    heading(QStringLiteral("Cash on Hand"));
    cash_ = new QLabel(panel);
    cash_->setObjectName(QStringLiteral("cashNow"));
    side->addWidget(cash_);
    heading(QStringLiteral("Outstanding Bills"));
    bills_ = new QLabel(panel);
    bills_->setObjectName(QStringLiteral("bills"));
    bills_->setWordWrap(true);
    side->addWidget(bills_);
    heading(QStringLiteral("Near or Over the Cap"));
    capList_ = new QListWidget(panel);
    capList_->setObjectName(QStringLiteral("capList"));
    side->addWidget(capList_, 1);
    // Items carry the contributor's name ID in `Qt::UserRole`. Both activation (Enter or double
    // click) and a single click open the name.
    connect(capList_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { chooseContributor(item->data(Qt::UserRole).toInt()); });
    connect(capList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { chooseContributor(item->data(Qt::UserRole).toInt()); });

    grid->addWidget(charts_->cash, 0, 0);
    grid->addWidget(charts_->periods, 0, 1);
    grid->addWidget(charts_->contributors, 1, 0);
    grid->addWidget(panel, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    resize(1100, 760);
}

void TDashboardForm::reread() {
    // A form built only from figures has no book and keeps what it was drawn with.
    if (!book_) return;
    Tdm& dm = book_->dm();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Declared inside the `try`, so the cursor is restored both on normal exit and when a
        // `DbError` leaves the block, before the handler shows its message.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        const QDate today = Clock::today();
        const int cycle = DashboardCycle(dm, cycle_, today);
        draw(ReadDashboardFigures(*book_, cycle, today));
    } catch (const DbError& e) {
        // On failure the figures drawn last stay on screen.
        dm.prompter().error(QStringLiteral("The dashboard could not be read: ") + e.message());
    }
}

void TDashboardForm::draw(const DashboardFigures& f) {
    // Stored first, because the tooltips, clicks and panel texts drawn below all read from
    // `figures_`.
    figures_ = f;
    const QPalette pal = palette();
    const QColor money = pal.color(QPalette::Highlight);
    const QColor spent = pal.color(QPalette::Dark);

    // Cash on hand by day, the period ends marked on the line.
    {
        QChart* chart = charts_->cash->chart();
        // `removeAllSeries` deletes the old series, and removed axes are deleted by hand, so
        // repeated redraws do not pile up axes.
        chart->removeAllSeries();
        for (QAbstractAxis* a : chart->axes()) {
            chart->removeAxis(a);
            delete a;
        }
        chart->setTitle(QStringLiteral("Cash on Hand, Cycle %1").arg(f.cycle));
        auto* line = new QLineSeries;
        line->setName(QStringLiteral("Cash"));
        line->setPen(QPen(money, 2));
        auto* ends = new QScatterSeries;
        ends->setName(QStringLiteral("Period end"));
        ends->setMarkerSize(9);
        ends->setColor(pal.color(QPalette::Text));
        ends->setBorderColor(pal.color(QPalette::Base));
        auto* negative = new QScatterSeries;
        negative->setName(QStringLiteral("Below zero"));
        negative->setMarkerSize(5);
        negative->setColor(kRed);
        negative->setBorderColor(kRed);
        double low = 0;
        double high = 0;
        // Maps each day to its balance, so each period-end marker sits on the line; a period end
        // with no cash row gets no marker.
        QHash<QDate, Currency> byDay;
        for (const CashDay& d : f.cash) {
            const double v = d.balance.toDouble();
            line->append(msecs(d.day), v);
            // A below-zero day gets a red dot on top of the line point.
            if (d.balance < Currency()) negative->append(msecs(d.day), v);
            low = std::min(low, v);
            high = std::max(high, v);
            byDay.insert(d.day, d.balance);
        }
        for (const PeriodFigures& p : f.periods)
            if (byDay.contains(p.period.endDate)) ends->append(msecs(p.period.endDate), byDay.value(p.period.endDate).toDouble());
        chart->addSeries(line);
        chart->addSeries(negative);
        chart->addSeries(ends);
        // A marker in the legend only for what the line shows.
        if (negative->count() == 0) chart->legend()->markers(negative).first()->setVisible(false);
        if (ends->count() == 0) chart->legend()->markers(ends).first()->setVisible(false);
        auto* x = new QDateTimeAxis;
        x->setFormat(QStringLiteral("MM/yy"));
        x->setTitleText(QStringLiteral("Date"));
        x->setTickCount(5);
        // With no cash rows, the axis spans one day from today, so it still has a valid range.
        if (f.cash.isEmpty()) x->setRange(QDateTime(f.today, QTime(0, 0)), QDateTime(f.today.addDays(1), QTime(0, 0)));
        else x->setRange(QDateTime(f.cash.first().day, QTime(0, 0)), QDateTime(f.cash.last().day, QTime(0, 0)));
        chart->addAxis(x, Qt::AlignBottom);
        QCategoryAxis* y = moneyAxis(low, high, QStringLiteral("Cash"));
        chart->addAxis(y, Qt::AlignLeft);
        for (QAbstractSeries* s : chart->series()) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
        // Turns the hovered x value back into a date and looks up that exact day in `figures_`;
        // leaving the point hides the tip.
        const auto tip = [this](const QPointF& point, bool state) {
            if (!state) return QToolTip::hideText();
            const QDate day = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(point.x()))).date();
            QToolTip::showText(QCursor::pos(), cashTooltip(day), this);
        };
        connect(line, &QLineSeries::hovered, this, tip);
        connect(ends, &QScatterSeries::hovered, this, tip);
        connect(negative, &QScatterSeries::hovered, this, tip);
    }

    // Receipts and disbursements of each period, side by side; a bar opens the period's report.
    {
        QChart* chart = charts_->periods->chart();
        chart->removeAllSeries();
        for (QAbstractAxis* a : chart->axes()) {
            chart->removeAxis(a);
            delete a;
        }
        chart->setTitle(QStringLiteral("Receipts and Disbursements"));
        auto* receipts = new QBarSet(QStringLiteral("Receipts"));
        auto* disbursements = new QBarSet(QStringLiteral("Disbursements"));
        receipts->setColor(money);
        receipts->setBorderColor(money);
        disbursements->setColor(spent);
        disbursements->setBorderColor(spent);
        QStringList categories;
        double high = 0;
        double low = 0;
        // One category per period, in the order of `f.periods`, so a bar's index is the period's
        // index for `choosePeriod` and `periodTooltip`.
        for (const PeriodFigures& p : f.periods) {
            receipts->append(p.receipts.toDouble());
            disbursements->append(p.disbursements.toDouble());
            categories << periodLabel(p.period);
            high = std::max({high, p.receipts.toDouble(), p.disbursements.toDouble()});
            // Tracking the low end as well lets a negative period total show below zero.
            low = std::min({low, p.receipts.toDouble(), p.disbursements.toDouble()});
        }
        auto* series = new QBarSeries;
        series->append(receipts);
        series->append(disbursements);
        chart->addSeries(series);
        auto* x = new QBarCategoryAxis;
        x->append(categories);
        x->setTitleText(QStringLiteral("Period ending"));
        chart->addAxis(x, Qt::AlignBottom);
        QCategoryAxis* y = moneyAxis(low, high, QStringLiteral("Amount"));
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
        connect(series, &QBarSeries::clicked, this, [this](int index, QBarSet*) { choosePeriod(index); });
        connect(series, &QBarSeries::hovered, this, [this, receipts](bool state, int index, QBarSet* set) {
            if (!state) return QToolTip::hideText();
            // Set 0 means receipts and 1 means disbursements, as `periodTooltip` expects.
            QToolTip::showText(QCursor::pos(), periodTooltip(index, set == receipts ? 0 : 1), this);
        });
    }

    // The ten largest contributors: what they gave and what their cap still allows; red over it.
    {
        QChart* chart = charts_->contributors->chart();
        chart->removeAllSeries();
        for (QAbstractAxis* a : chart->axes()) {
            chart->removeAxis(a);
            delete a;
        }
        chart->setTitle(QStringLiteral("Top Ten Contributors"));
        auto* given = new QBarSet(QStringLiteral("Given"));
        given->setColor(money);
        given->setBorderColor(money);
        given->setSelectedColor(kRed);
        auto* left = new QBarSet(QStringLiteral("Cap left"));
        left->setColor(pal.color(QPalette::Midlight));
        left->setBorderColor(pal.color(QPalette::Mid));
        QStringList categories;
        double high = 0;
        // The largest at the top: a horizontal chart draws its first category at the bottom.
        for (int i = f.topContributors.size() - 1; i >= 0; --i) {
            const ContributorFigures& c = f.topContributors.at(i);
            given->append(c.total.toDouble());
            // Cap room is never negative, and a contributor without a cap gets 0. `high` covers
            // given plus room, so every stacked bar fits the axis.
            const double room = c.capLeft() ? std::max(0.0, c.capLeft()->toDouble()) : 0.0;
            left->append(room);
            high = std::max(high, c.total.toDouble() + room);
            categories << QStringLiteral("%1. %2").arg(i + 1).arg(shortName(c.name, 22));
        }
        for (int i = 0; i < f.topContributors.size(); ++i)
            if (f.topContributors.at(i).overCap()) given->selectBar(f.topContributors.size() - 1 - i);
        auto* series = new QHorizontalStackedBarSeries;
        series->append(given);
        // When caps do not apply, the "Cap left" set is never added to the series, so it is
        // deleted here.
        if (f.capsApply) series->append(left);
        else delete left;
        chart->addSeries(series);
        auto* y = new QBarCategoryAxis;
        y->append(categories);
        chart->addAxis(y, Qt::AlignLeft);
        bool anyOver = false;
        for (const ContributorFigures& c : f.topContributors) anyOver = anyOver || c.overCap();
        // Three steps keep the labels of the shorter horizontal axis apart.
        QCategoryAxis* x = moneyAxis(0, high,
                                     anyOver ? QStringLiteral("Given in the limit window (red: over the cap)")
                                             : QStringLiteral("Given in the limit window"),
                                     3);
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        series->attachAxis(y);
        // The count is captured at draw time to map bar indices back; the click also bounds-checks
        // the index against the current `figures_`.
        const int count = static_cast<int>(f.topContributors.size());
        connect(series, &QHorizontalStackedBarSeries::clicked, this, [this, count](int index, QBarSet*) {
            const int i = count - 1 - index;
            if (i >= 0 && i < figures_.topContributors.size()) chooseContributor(figures_.topContributors.at(i).nameId);
        });
        connect(series, &QHorizontalStackedBarSeries::hovered, this, [this, count](bool state, int index, QBarSet*) {
            if (!state) return QToolTip::hideText();
            QToolTip::showText(QCursor::pos(), contributorTooltip(count - 1 - index), this);
        });
    }

    // The panel: deadline, cash, bills, contributors near or over the cap.
    deadlineUrgent_ = f.deadline.urgent();
    deadline_->setText(deadlineText());
    cash_->setText(cashText());
    bills_->setText(billsText());
    capList_->clear();
    for (const ContributorFigures& c : f.nearOrOverCap) {
        // An over-cap contributor shows how far over the cap they are; anyone else shows the room
        // left.
        auto* item = new QListWidgetItem(
            QStringLiteral("%1: %2 %3")
                .arg(c.name, c.overCap() ? (c.total - *c.cap).formatted() : c.capLeft()->formatted(),
                     c.overCap() ? QStringLiteral("over the cap") : QStringLiteral("left")),
            capList_);
        item->setData(Qt::UserRole, c.nameId);
        item->setToolTip(QStringLiteral("Given: %1\nCap: %2\nClick to open the name")
                             .arg(c.total.formatted(), c.cap->formatted()));
        if (c.overCap()) item->setForeground(kRed);
    }
    // With nobody listed, a placeholder explains why. Its empty flags keep it from being selected
    // or clicked.
    if (f.nearOrOverCap.isEmpty()) {
        auto* item = new QListWidgetItem(f.capsApply ? QStringLiteral("Nobody is within 10 % of the cap.")
                                                     : QStringLiteral("The caps apply to candidate committees only."),
                                         capList_);
        item->setFlags(Qt::NoItemFlags);
    }
    // Runs last, because the axes created above are new on every draw and need styling each time.
    applyPalette();
}

void TDashboardForm::applyPalette() {
    const QPalette pal = palette();
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(font().pointSizeF() * 1.15);
    for (QChartView* v : charts_->all()) {
        QChart* c = v->chart();
        // Setting the theme resets the chart's colours, so every palette colour below must be
        // applied after it.
        c->setTheme(QChart::ChartThemeLight);  // a neutral start; the palette's colours follow
        c->setMargins(QMargins(4, 4, 18, 4));
        c->setBackgroundRoundness(0);
        c->setBackgroundBrush(pal.brush(QPalette::Base));
        c->setBackgroundPen(QPen(pal.color(QPalette::Mid)));
        c->setTitleBrush(pal.brush(QPalette::Text));
        c->setTitleFont(titleFont);
        c->legend()->setLabelColor(pal.color(QPalette::Text));
        c->legend()->setFont(font());
        c->legend()->setAlignment(Qt::AlignBottom);
        for (QAbstractAxis* a : c->axes()) {
            a->setLabelsBrush(pal.brush(QPalette::Text));
            a->setLabelsFont(font());
            // The periods' dates stand in narrow columns: a smaller font for them.
            if (a->type() == QAbstractAxis::AxisTypeBarCategory && a->orientation() == Qt::Horizontal) {
                QFont small = font();
                small.setPointSizeF(font().pointSizeF() * 0.85);
                a->setLabelsFont(small);
            }
            a->setTitleBrush(pal.brush(QPalette::Text));
            a->setTitleFont(font());
            a->setGridLineColor(pal.color(QPalette::Midlight));
            a->setLinePenColor(pal.color(QPalette::Mid));
        }
        v->setBackgroundBrush(pal.brush(QPalette::Window));
    }
    QPalette deadlinePalette = deadline_->palette();
    // An urgent deadline is shown in red; otherwise the label takes the palette's normal text
    // colour.
    deadlinePalette.setColor(QPalette::WindowText, deadlineUrgent_ ? kRed : pal.color(QPalette::WindowText));
    deadline_->setPalette(deadlinePalette);
}

void TDashboardForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The theme of a chart sets its own colours: after a change of the desktop's palette or font
    // the figures are drawn again in the new ones.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) && charts_) draw(figures_);
}

void TDashboardForm::choosePeriod(int index) {
    // Out-of-range indices, or a missing callback, do nothing.
    if (index < 0 || index >= figures_.periods.size() || !onPeriodChosen) return;
    const PeriodRow& p = figures_.periods.at(index).period;
    onPeriodChosen(p.cycle, p.periodId);
}

void TDashboardForm::chooseContributor(int nameId) {
    // Name IDs of 0 or below, as well as a missing callback, are ignored. The top-ten list is
    // searched before the near-cap list, and the first match wins.
    if (nameId <= 0 || !onContributorChosen) return;
    // Individuals are names of type 1, committees of type 2.
    for (const QList<ContributorFigures>* list : {&figures_.topContributors, &figures_.nearOrOverCap})
        for (const ContributorFigures& c : *list)
            if (c.nameId == nameId) {
                // Every class other than Individual is passed as type 2.
                onContributorChosen(nameId, c.contributorClass == ContributorClass::Individual ? 1 : 2);
                return;
            }
}

QString TDashboardForm::deadlineText() const {
    const FilingDeadline& d = figures_.deadline;
    if (!d.found) return QStringLiteral("No filing window is open or coming in the reporting calendar.");
    QString days;
    // For example 0 days gives "file today", 1 gives "1 day left" and 5 gives "5 days left".
    if (d.daysLeft == 0) days = QStringLiteral("file today");
    else if (d.daysLeft == 1) days = QStringLiteral("1 day left");
    else days = QStringLiteral("%1 days left").arg(d.daysLeft);
    QString text = QStringLiteral("%1: file by %2, %3").arg(d.period.name, longDate(d.lastFilingDay), days);
    // The opening date is added only while filing is not yet open and the calendar gives a begin
    // date.
    if (!d.filingOpen && d.period.beginFilingDate.isValid())
        text += QStringLiteral(" (filing opens %1)").arg(longDate(d.period.beginFilingDate));
    return text;
}

bool TDashboardForm::deadlineShownUrgent() const {
    // Reads the colour back from the label, so it reports what `applyPalette` actually set.
    return deadline_->palette().color(QPalette::WindowText) == kRed;
}

QString TDashboardForm::billsText() const {
    const BillsFigures& b = figures_.bills;
    QString text = QStringLiteral("%1 owed").arg(b.outstanding.formatted());
    // Without an oldest bill, only the total owed is shown. With one, "bill" is singular for a
    // count of 1, and an empty name shows as "(no name)".
    if (b.hasOldest)
        text += QStringLiteral(" on %1 %2; oldest: %3, %4, %5 left")
                    .arg(b.unpaidCount)
                    .arg(b.unpaidCount == 1 ? QStringLiteral("bill") : QStringLiteral("bills"),
                         b.oldestName.isEmpty() ? QStringLiteral("(no name)") : b.oldestName, longDate(b.oldestDate),
                         b.oldestBalance.formatted());
    return text;
}

QString TDashboardForm::cashText() const {
    return QStringLiteral("%1 on %2").arg(figures_.cashNow.formatted(), longDate(figures_.today));
}

QStringList TDashboardForm::capLines() const {
    QStringList lines;
    // Reads the list widget itself, placeholder line included, so it reflects what is on screen.
    for (int i = 0; i < capList_->count(); ++i) lines << capList_->item(i)->text();
    return lines;
}

QStringList TDashboardForm::chartTitles() const {
    QStringList titles;
    for (QChartView* v : charts_->all()) titles << v->chart()->title();
    return titles;
}

QString TDashboardForm::periodTooltip(int index, int set) const {
    // Any index outside the periods gives an empty tip.
    if (index < 0 || index >= figures_.periods.size()) return QString();
    const PeriodFigures& p = figures_.periods.at(index);
    return QStringLiteral("%1 (%2 to %3)\n%4: %5\nClick for the report")
        .arg(p.period.name, longDate(p.period.beginDate), longDate(p.period.endDate),
             set == 0 ? QStringLiteral("Receipts") : QStringLiteral("Disbursements"),
             (set == 0 ? p.receipts : p.disbursements).formatted());
}

QString TDashboardForm::contributorTooltip(int index) const {
    if (index < 0 || index >= figures_.topContributors.size()) return QString();
    const ContributorFigures& c = figures_.topContributors.at(index);
    QString text = QStringLiteral("%1\nGiven: %2").arg(c.name, c.total.formatted());
    // The cap lines appear only for contributors who have a cap.
    if (c.cap)
        text += QStringLiteral("\nCap: %1\n%2: %3")
                    .arg(c.cap->formatted(), c.overCap() ? QStringLiteral("Over the cap by") : QStringLiteral("Cap left"),
                         (c.overCap() ? c.total - *c.cap : *c.capLeft()).formatted());
    return text + QStringLiteral("\nClick to open the name");
}

QString TDashboardForm::cashTooltip(const QDate& day) const {
    // Only an exact match of the day gives text; otherwise the result is empty.
    for (const CashDay& d : figures_.cash)
        if (d.day == day) return QStringLiteral("%1: %2").arg(longDate(day), d.balance.formatted());
    return QString();
}

bool RenderDashboardPng(const DashboardFigures& figures, const QString& file, const QSize& size, QString* error) {
    // Uses the figures-only constructor, so nothing is read from a database and no change events
    // are followed.
    TDashboardForm form(figures);
    // With this attribute, `show()` lays the form out and paints it without a window appearing on
    // screen.
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.resize(size);
    form.show();
    // Lets the pending layout and chart painting happen before the form is grabbed.
    QApplication::processEvents();
    const QPixmap picture = form.grab();
    form.hide();
    // A failed grab or a failed save both return false; the message is written only when `error`
    // is not null.
    if (picture.isNull() || !picture.save(file, "PNG")) {
        if (error) *error = QStringLiteral("The picture could not be written to %1.").arg(file);
        return false;
    }
    return true;
}
