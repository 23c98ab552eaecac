#pragma once

#include <QDate>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/committee/book.h"
#include "core/dashboard/dashboard_figures.h"

class QLabel;
class QListWidget;

// "Dashboard": the committee at a glance, drawn from DashboardFigures (core/dashboard): cash on
// hand by day with the period ends, receipts and disbursements per period, the ten largest
// contributors with what their cap leaves, those near or over the cap, the next filing deadline
// and the outstanding bills. A thin view: it reads the figures through the one routine and draws
// them in the desktop's palette and font.
class TDashboardForm : public QWidget {
    Q_OBJECT
public:
    static inline const QString kClassName = QStringLiteral("TDashboardForm");

    // Reads the Book's figures for `cycle` as of today, and again whenever the committee's
    // transactions or names, or the calendar, change.
    TDashboardForm(const Book& book, int cycle, QWidget* parent = nullptr);
    // Shows figures read elsewhere (the command line's picture); nothing is re-read.
    explicit TDashboardForm(const DashboardFigures& figures, QWidget* parent = nullptr);
    ~TDashboardForm() override;

    // Reads and draws the figures again; a store error is shown and the old figures stay.
    void reread();
    const DashboardFigures& figures() const { return figures_; }

    // What a click on the charts asks for: the report preview of a period (a bar of the
    // receipts and disbursements) or the name of a contributor (a bar or a line of the lists).
    std::function<void(int cycle, int periodId)> onPeriodChosen;
    std::function<void(int nameId, int nameType)> onContributorChosen;

    // The same as the clicks, for the tests and the keyboard.
    void choosePeriod(int index);
    void chooseContributor(int nameId);

    // Texts the window shows, for the tests.
    QString deadlineText() const;
    bool deadlineShownUrgent() const;
    QString billsText() const;
    QString cashText() const;
    QStringList capLines() const;
    QStringList chartTitles() const;
    // The tooltip of a receipts (0) or disbursements (1) bar, of a contributor's bar, of a cash day.
    QString periodTooltip(int index, int set) const;
    QString contributorTooltip(int index) const;
    QString cashTooltip(const QDate& day) const;

private:
    struct Charts;
    void build();
    void draw(const DashboardFigures& figures);
    void applyPalette();
    void changeEvent(QEvent* event) override;

    std::optional<Book> book_;
    int cycle_ = 0;
    DashboardFigures figures_;
    std::unique_ptr<Charts> charts_;
    QLabel* deadline_ = nullptr;
    QLabel* cash_ = nullptr;
    QLabel* bills_ = nullptr;
    QListWidget* capList_ = nullptr;
    bool deadlineUrgent_ = false;
};

// Draws the figures as the window shows them, `size` pixels, into a PNG file; false with `error`
// set when the file cannot be written.
bool RenderDashboardPng(const DashboardFigures& figures, const QString& file, const QSize& size, QString* error);
