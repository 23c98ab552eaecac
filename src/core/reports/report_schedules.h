#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "store/currency.h"

// The schedules of the report for filing: which rows each lists and how its pages look.

// One account pair of a schedule; 0 leaves that side unrestricted.
struct TReportSetupTransItem {
    int SourceAccount = 0;  // From (DEBITACCOUNTID)
    int TargetAccount = 0;  // To (CREDITACCOUNTID)
};

// One schedule definition.
struct TReportSetupItem {
    QString Name;         // "A-2", printed in the SCHEDULE box
    QString Title;        // page heading
    QString ColumnADesc;  // heading of the description column
    int NumColumns = 3;   // 3, 4 or 5
    QList<TReportSetupTransItem> Trans;
    QStringList Fields;   // parts of the line block: NAME ADDRESS OCCUPATION EMPLOYER TRANSMEMO CANDIDATE
    bool TotalLine = false;  // whether the "New Balance" is computed
};

// The 29 definitions; the index is the schedule's definition number.
const QList<TReportSetupItem>& ReportSetup();
int ReportSetupIndex(const QString& name);  // -1 when there is no such schedule

// One entry of the schedule list, in print order.
struct ScheduleListEntry {
    QString name;
    QString description;
    int def = 0;
    int numColumns = 3;
    QString columnADesc;
    bool totalLine = false;
};

// Every schedule in print order: ascending by name (A-1 ... F-2, F-3, F-4).
QList<ScheduleListEntry> ScheduleList();

// One listed transaction of a schedule other than F-3.
struct ScheduleRow {
    int transId = 0;
    QDate transDate;
    std::optional<int> nameId;
    int debitAccountId = 0;
    int creditAccountId = 0;
    Currency amount;
    std::optional<Currency> balance;  // "New Balance", only for schedules that have it
    QStringList addressML;            // the line block, one entry per printed line
};

// One bill unpaid at the period's end (schedule F-3).
struct F3Row {
    int transId = 0;
    QDate transDate;
    std::optional<int> nameId;
    Currency amount;
    Currency priorBalance;
    Currency thisPeriod;
    Currency payments;  // payments and vendor credits inside the period
    Currency balance;
    QStringList addressML;
};
