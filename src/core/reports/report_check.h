#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "core/reports/ledra_report.h"

class Book;

// The check of a report before it is filed: what filing offices write to committees about,
// found while it can still be put right. Read-only; every finding names the row or the name it
// concerns and says what to do.

enum class FindingSeverity { Error, Warning };

struct ReportFinding {
    enum class Reference { None, Transaction, Name };

    QString code;  // BEGIN, CAP, OCCUPATION, ADDRESS, PERIOD, CASH, BILL, DUPLICATE
    FindingSeverity severity = FindingSeverity::Warning;
    Reference reference = Reference::None;
    int id = 0;  // TRANSID or NAMEID
    QString message;

    bool isError() const { return severity == FindingSeverity::Error; }
    // "error" or "warning".
    QString severityText() const;
    // "T:12", "N:3" or "-".
    QString referenceText() const;
    // CODE<TAB>error|warning<TAB>reference<TAB>message
    QString line() const;
};

// Errors first, then warnings; within each by code, then by reference.
void SortFindings(QList<ReportFinding>& findings);
int CountErrors(const QList<ReportFinding>& findings);
// "Errors: N, warnings: M"
QString FindingsTotalLine(const QList<ReportFinding>& findings);

// The setting "ItemizeThreshold" of section General (default $50.00): above it an individual's
// cycle total needs occupation and employer.
Currency ItemizeThreshold(Tdm& dm);

// Runs every check on the report of `context` for the Book's committee, sorted. `today` dates
// the rows that lie in the future. Throws DbError.
QList<ReportFinding> CheckReport(const Book& book, const ReportCommittee& committee, const ReportContext& context,
                                 const QDate& today);
