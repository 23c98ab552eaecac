#pragma once

#include <QString>
#include <functional>

#include "core/reports/report_for_filing.h"
#include "core/reports/report_layout.h"
#include "core/reports/report_output.h"
#include "ui/base/child_window_host.h"
#include "ui/ledger/accounts_list_form.h"

class DocumentOpener;
class PrinterList;
class QWidget;
class Tdm;

// The report commands of the main window and the output of every printed document: "Report
// Setup", the "Report Status" window while pages are made, the preview, the printer and PDF.

// Services of other parts of the program the report command hands over to. Empty members: no
// update is offered, the limit check is the checkup window, the report check is the "Report
// Check" window, and without `fileElectronically`
// "&File Electronically" stays disabled.
struct ReportSeams {
    std::function<bool()> updatesAvailable;
    std::function<void()> startUpdater;
    std::function<void()> runCheckup;
    std::function<bool(QString* userName, QString* password)> askFilingCredentials;
    std::function<void(TLedraReport& report, const FilingRequest& request)> fileElectronically;
    // "Check Report": where the "Report Check" window goes (the frame's child windows); empty:
    // a window of its own.
    std::function<void(const Book& book, const ReportCommittee& committee, const ReportContext& context)>
        showReportCheck;
};

// "Report Setup", then the pages `layout` makes go to the preview, the printer or a PDF file.
// `fileName` is what the file dialog suggests.
void OutputReportPages(QWidget* parent, Tdm& dm, const PrinterList& printers, const ReportLayoutFunction& layout,
                       const QString& fileName);

// The PDF branch of the above: the save dialog (asking before replacing a file), the file, then
// "Report saved to FILE." with a button that opens it through `opener`.
void SaveReportPagesToFile(QWidget* parent, Tdm& dm, const ReportLayoutFunction& layout, const QString& fileName,
                           DocumentOpener& opener);

// Prints the pages on a printer the person picks, the job titled "Ledra Report". Without an
// installed printer it says so instead.
void PrintReportPages(QWidget* parent, Tdm& dm, const PrinterList& printers, const PageModel& pages);

// The same for pages laid out by `layout`, each drawn as soon as it is laid out, so the pages are
// never held all at once: the printer dialog first, then "Generating page %p" while they are
// counted and "Printing page %p" while they are drawn.
void PrintReportStream(QWidget* parent, Tdm& dm, const PrinterList& printers, const ReportLayoutFunction& layout);

// Whether a real printer is installed (the PDF stand-in does not count).
bool PrinterInstalled(const PrinterList& printers);

// Lays the pages out while the "Report Status" window shows "Generating page %p" with "Cancel";
// the returned pages have `cancelled` set when the person stopped it.
PageModel GenerateReportPages(QWidget* parent, Tdm& dm, const ReportLayoutFunction& layout);

// The print button of the accounts list: the rows as the list holds them, in its order.
// The list's committee is the Book's.
void PrintAccountsReport(QWidget* parent, const Book& book, const PrinterList& printers,
                         const QList<AccountsReportRow>& rows);
// The print button of a register: its rows as shown (filter applied), under the window's caption.
void PrintRegisterReport(QWidget* parent, const Book& book, const PrinterList& printers, const QString& caption,
                         const QList<RegisterReportRow>& rows);

// "&Statement of Organization" for the Book's committee: the registration for an
// independent-expenditure filer.
void PrintStatementOfOrganization(QWidget* parent, const Book& book, const PrinterList& printers);

// The report of a reporting period of the Book's committee, straight into the preview (the
// dashboard's bars open it); a report that cannot be made says why.
void PreviewPeriodReport(QWidget* parent, const Book& book, const PrinterList& printers, int cycle, int periodId);

// "&Report for Filing" for the Book's committee.
void RunReportForFilingCommand(QWidget* parent, const Book& book, const PrinterList& printers,
                               const ReportSeams& seams);

// Attaches both report commands to their menu entries (the frame's setCommandHandler); they work
// on the Book `openBook` gives when they run (the frame's open committee).
void RegisterReportCommands(QWidget& frame, BookSource openBook, const PrinterList& printers,
                            const std::function<void(const QString& menuId, std::function<void()> command)>& attach,
                            ReportSeams seams = {});

// The "&Print" buttons of the accounts list and the registers, printed as the windows show them.
AccountPrinting AccountPrintingThroughReports(const PrinterList& printers);
