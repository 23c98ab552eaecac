#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/ledger/settlement.h"

// What one column of a settlement list shows of its item.
enum class SettlementCell { Date, Name, Amount, FirstSum, SecondSum, Balance, Memo };

// The third field of a settlement window, beside date and amount.
enum class SettlementExtra { None, Memo, CheckNumber };

// How a settlement window looks and behaves between writes.
struct SettlementLayout {
    QString caption;                // window title
    QString title;                  // above the list
    QStringList columns;            // list headings
    QList<SettlementCell> cells;    // what each column shows
    QList<int> moneyColumns;        // the columns shown right-aligned
    QString dateCaption = QStringLiteral("&Date");
    bool amountShown = true;
    SettlementExtra extra = SettlementExtra::Memo;
    QString processCaption = QStringLiteral("&Process");
    QString emptyMessage;     // shown instead of the window when nothing is listed
    QString closingMessage;   // shown before closing when "Next" leaves nothing listed; empty: stay open
    bool amountIsBalance = false;  // choosing a line puts its balance into the amount
    bool nextDateIsToday = false;  // after "Next" the date goes back to today, not the date just used
    bool statusWhileReading = false;  // "Please wait ..." while the list is re-read after "Next"
    bool beepAfterWrite = false;      // a payment written gives the beep (preference "Sounds")
};

// The layout of the settlement's list; a refund's follows its command.
const SettlementLayout& SettlementLayoutOf(const Settlement& settlement);

// The line of an item as the list shows it, one text per column: dates "MM/dd/yyyy", money
// "$1,234.56".
QStringList SettlementCells(const SettlementLayout& layout, const SettlementItem& item);

// The date format of the settlement and entry windows; empty for no date.
QString SettlementDateText(const QDate& date);
