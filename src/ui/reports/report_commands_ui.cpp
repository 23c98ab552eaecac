/*
 * Turns laid-out report pages into a preview, a print job or a PDF file, and wires up the report
 * menu commands. OutputReportPages asks for the destination through TReportSetupForm. File renders
 * straight to a PDF, Printer draws pages while they are being laid out, and Preview lays out every
 * page first, then shows them in a window that can print them. Long steps run under a modal
 * StatusWindow, whose Cancel button the work polls through ProgressSink. CommandHost supplies the
 * UI steps RunReportForFiling calls; when a ReportSeams function is set, it takes the place of
 * that step.
 */
#include "ui/reports/report_commands_ui.h"
#include "ui/reports/report_check_form.h"

#include "store/opt_data.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QUrl>

#include "ui/limits/checkup_results_form.h"
#include "platform/clock.h"
#include "platform/document_opener.h"
#include "platform/printer_list.h"
#include "platform/prompter.h"
#include "core/reports/report_output.h"
#include "core/reports/report_painter.h"
#include "core/reports/reconciliation_report.h"
#include "ui/reports/report_preview_form.h"
#include "ui/reports/report_selection_form.h"
#include "ui/base/file_dialogs.h"
#include "ui/base/status_form.h"
#include "store/db_error.h"
#include "store/tdm.h"

namespace {

// The "Report Status" window while pages are made: on top of everything, modal so that nothing
// else can be started (or the committee closed) under the running report. Each step is shown
// and lets events run, so that "Cancel" is heard.
class StatusWindow : public ProgressSink {
public:
    // The status form is a member, built with the caller's widget as its parent.
    explicit StatusWindow(QWidget* parent) : form_(parent) {
        form_.setWindowFlag(Qt::WindowStaysOnTopHint);
        form_.setWindowModality(Qt::ApplicationModal);
        // Cancel only sets the flag; the running work finds it through cancelRequested.
        form_.setCancelAction([this] { cancelled_ = true; });
        // Centres the status form over the parent's top-level window.
        if (parent) form_.move(parent->window()->frameGeometry().center() - form_.rect().center());
        form_.show();
        // Lets the window paint before the caller's work blocks the event loop.
        QCoreApplication::processEvents();
    }
    // The status form is hidden as soon as this object goes out of scope, which is why callers put
    // it in its own block.
    ~StatusWindow() override { form_.hide(); }

    void setStep(const QString& text) override {
        form_.setStatusText(text);
        // Processing events at each step is what lets a Cancel click be delivered while the work
        // runs.
        QCoreApplication::processEvents();
    }
    bool cancelRequested() override { return cancelled_; }

private:
    TStatusForm form_;
    bool cancelled_ = false;
};

QString fileNameFor(const QString& title) {
    QString name = title;
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral(" "));
    return name.simplified() + QStringLiteral(".pdf");
}

void setLetter(QPrinter& printer) {
    // Letter, portrait, with zero margins; full-page mode puts the painter's origin at the paper's
    // corner.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setFullPage(true);
}

}  // namespace

void SaveReportPagesToFile(QWidget* parent, Tdm& dm, const ReportLayoutFunction& layout, const QString& fileName,
                           DocumentOpener& opener) {
    // The filter uses pipe-separated pairs of description and pattern, and "pdf" is the default
    // suffix.
    const QString path = FileDialogs::getSaveFileName(parent, QStringLiteral("Save Report As"), fileName,
                                                      QStringLiteral("PDF Files|*.pdf|All Files (*.*)|*.*"),
                                                      QStringLiteral("pdf"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    // If the person declines to replace an existing file, nothing is rendered.
    if (QFileInfo::exists(path) &&
        !dm.prompter().confirm(
            QStringLiteral("The file %1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(path))))
        return;
    bool saved = false;
    {
        // The status window lives only while rendering, so it is gone before the saved message
        // appears.
        StatusWindow status(parent);
        // RenderPagesToFile receives the prompter for its own error messages; false means the file
        // was not saved.
        saved = RenderPagesToFile(layout, CurrentLayoutOptions(dm), path, dm.prompter(), &status);
    }
    if (!saved) return;
    const QString shown = QDir::toNativeSeparators(path);
    // Returns false unless the person chooses Open.
    if (!dm.prompter().informationWithAction(QStringLiteral("Report saved to %1.").arg(shown), QStringLiteral("&Open")))
        return;
    // An opener result of 32 or less counts as failure.
    if (opener.open(QUrl::fromLocalFile(path).toString()) <= 32)
        dm.prompter().warning(QStringLiteral("No program to show PDF files was found. Open %1 yourself.").arg(shown));
}

namespace {

// The pages in the preview window, which can send them to the printer.
void showPreview(QWidget* parent, Tdm& dm, const PrinterList& printers, const PageModel& pages) {
    TReportPreviewForm* shown = nullptr;
    // The print callback captures `shown` by reference. It is set right after construction, and
    // the callback runs only during exec, so prints from the preview use the preview as their
    // parent.
    TReportPreviewForm preview(pages, [&] { PrintReportPages(shown, dm, printers, pages); }, parent);
    shown = &preview;
    // The preview covers the parent's window; without a parent it gets a fixed 900 by 1000 size.
    if (parent) preview.setGeometry(parent->window()->geometry());
    else preview.resize(900, 1000);
    preview.exec();
}

class CommandHost : public ReportForFilingHost {
public:
    CommandHost(QWidget* parent, const Book& book, const PrinterList& printers, const ReportSeams& seams)
        : parent_(parent), book_(book), dm_(book.dm()), printers_(printers), seams_(seams) {}

    // Returns false when no seam is set.
    bool updatesAvailable() override { return seams_.updatesAvailable && seams_.updatesAvailable(); }
    void startUpdater() override {
        if (seams_.startUpdater) seams_.startUpdater();
    }
    std::optional<ReportSelection> selectReport(const ReportCommittee& committee) override {
        // Whether an electronic filing function exists tells the selection form if electronic
        // filing can be offered.
        return TReportSelectionForm::choose(dm_, committee, Clock::today(), bool(seams_.fileElectronically), parent_);
    }
    std::optional<YearAndTerm> askYearAndTerm(const QList<int>& years) override {
        return TYearAndTermForm::ask(years, parent_);
    }
    void runCheckup() override {
        if (seams_.runCheckup) seams_.runCheckup();
        else TCheckupResultsForm::run(book_, true, parent_);
    }
    bool checkBeforeFiling(const ReportCommittee& committee, const ReportContext& context) override {
        return ConfirmFilingAfterReportCheck(parent_, book_, committee, context);
    }
    void showReportCheck(const ReportCommittee& committee, const ReportContext& context) override {
        // A set seam replaces the modal report check form.
        if (seams_.showReportCheck) {
            seams_.showReportCheck(book_, committee, context);
            return;
        }
        TReportCheckForm form(book_, committee, context, parent_);
        form.exec();
    }
    bool askFilingCredentials(QString* userName, QString* password) override {
        // Without a seam, asking for credentials fails, so no filing goes ahead.
        return seams_.askFilingCredentials && seams_.askFilingCredentials(userName, password);
    }
    void prepare(TLedraReport& report) override {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor restores the cursor even when prepare throws.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        report.prepare();
    }
    void fileElectronically(TLedraReport& report, const FilingRequest& request) override {
        // Without a seam, electronic filing does nothing.
        if (seams_.fileElectronically) seams_.fileElectronically(report, request);
    }
    void output(TLedraReport& report) override {
        // The prepared report is laid out on demand by whichever destination is chosen; the PDF
        // name comes from the report's name.
        OutputReportPages(
            parent_, dm_, printers_, [&report](const ReportLayoutOptions& o, const PageFlow& p) { return LayoutReport(report, o, p); },
            fileNameFor(report.context().reportName));
    }

private:
    QWidget* parent_;
    Book book_;
    Tdm& dm_;
    const PrinterList& printers_;
    const ReportSeams& seams_;
};

}  // namespace

bool PrinterInstalled(const PrinterList& printers) {
    // The PDF printer does not count: any other installed printer makes this true.
    for (const QString& name : printers.installedPrinters())
        if (name != PrinterList::kPdfPrinterName) return true;
    return false;
}

PageModel GenerateReportPages(QWidget* parent, Tdm& dm, const ReportLayoutFunction& layout) {
    // The status window stays up while every page is laid out; GeneratingProgress passes its steps
    // and cancel state to the layout.
    StatusWindow status(parent);
    return layout(CurrentLayoutOptions(dm), GeneratingProgress(&status));
}

namespace {

// The printer the person picks, the job titled "Ledra Report", drawn by `paint` while the status
// window shows its steps; a print stopped there is withdrawn from the printer.
void printOn(QWidget* parent, Tdm& dm, const PrinterList& printers,
             const std::function<bool(QPainter&, StatusWindow&)>& paint) {
    // Checked before the print dialog, so without a real printer the person only gets a message.
    if (!PrinterInstalled(printers)) {
        dm.prompter().information(
            QStringLiteral("No Printers intalled.  Setup at least one printer in Windows and select a default."));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The document name becomes the print job's title.
    printer.setDocName(QStringLiteral("Ledra Report"));
    setLetter(printer);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return;
    // The status window appears only after the print dialog has been accepted.
    StatusWindow status(parent);
    QPainter painter;
    // If the painter cannot start on the printer, nothing is drawn and the printer is not aborted.
    if (!painter.begin(&printer)) {
        dm.prompter().error(QStringLiteral("The printer could not be started. Check the printer and print again."));
        return;
    }
    // A false result from paint (a stop or a failure) aborts the job; the painter is ended in both
    // cases.
    if (!paint(painter, status)) printer.abort();
    painter.end();
}

}  // namespace

void PrintReportPages(QWidget* parent, Tdm& dm, const PrinterList& printers, const PageModel& pages) {
    printOn(parent, dm, printers, [&](QPainter& painter, StatusWindow& status) {
        // The per-page callback's result tells PaintPages whether to go on with the next page.
        return PaintPages(painter, pages, [&](int page) { return status.step(PrintingPageText(page)); });
    });
}

void PrintReportStream(QWidget* parent, Tdm& dm, const PrinterList& printers, const ReportLayoutFunction& layout) {
    // The layout options are read once, before the print dialog.
    const ReportLayoutOptions options = CurrentLayoutOptions(dm);
    printOn(parent, dm, printers, [&](QPainter& painter, StatusWindow& status) {
        PageDrawer drawer(painter);
        // Pages are laid out and drawn one at a time, with no full page list; a result that is not
        // complete makes printOn abort the job.
        return DrawStreamedPages(layout, options, drawer, GeneratingProgress(&status),
                                 [&](int page) { return status.step(PrintingPageText(page)); })
            .complete;
    });
}

void OutputReportPages(QWidget* parent, Tdm& dm, const PrinterList& printers, const ReportLayoutFunction& layout,
                       const QString& fileName) {
    // Preview is the preselected destination; a false result from choose means the person
    // cancelled.
    TReportSetupForm::Destination destination = TReportSetupForm::Preview;
    if (!TReportSetupForm::choose(parent, &destination)) return;
    if (destination == TReportSetupForm::File) {
        SystemDocumentOpener opener;
        SaveReportPagesToFile(parent, dm, layout, fileName, opener);
        return;
    }
    if (destination == TReportSetupForm::Printer) {
        PrintReportStream(parent, dm, printers, layout);
        return;
    }
    // In the preview path, all pages are generated before the preview opens; a cancelled
    // generation shows nothing.
    const PageModel pages = GenerateReportPages(parent, dm, layout);
    if (pages.cancelled) return;
    showPreview(parent, dm, printers, pages);
}

void PreviewPeriodReport(QWidget* parent, const Book& book, const PrinterList& printers, int cycle, int periodId) {
    Tdm& dm = book.dm();
    try {
        const std::optional<ReportCommittee> committee = ReadReportCommittee(dm, book.filerId());
        // With no committee, the function returns without a message.
        if (!committee) return;
        ReportContextResult ctx = ReportContextForPeriod(dm, *committee, cycle, periodId);
        // When the period needs an election year and term, the person is asked, and the context is
        // built again with the answer; a cancelled question ends the preview.
        if (ctx.status == ReportContextResult::NeedsYearAndTerm) {
            const std::optional<YearAndTerm> yt = TYearAndTermForm::ask(CandidateElectionYears(dm), parent);
            if (!yt) return;
            ctx = ReportContextForPeriod(dm, *committee, cycle, periodId, yt);
        }
        // Any other failure to build the context shows its message.
        if (!ctx.ok()) {
            dm.prompter().error(ctx.message);
            return;
        }
        TLedraReport report(dm, *committee, ctx.context);
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            struct Restore {
                ~Restore() { QApplication::restoreOverrideCursor(); }
            } restore;
            report.prepare();
        }
        const PageModel pages = GenerateReportPages(
            parent, dm, [&report](const ReportLayoutOptions& o, const PageFlow& p) { return LayoutReport(report, o, p); });
        if (pages.cancelled) return;
        showPreview(parent, dm, printers, pages);
    } catch (const DbError& e) {
        dm.prompter().error(QStringLiteral("The report could not be made: ") + e.message());
    }
}

void PrintAccountsReport(QWidget* parent, const Book& book, const PrinterList& printers,
                         const QList<AccountsReportRow>& rows) {
    const QString filerId = book.filerId();
    // The layout lambda captures locals by reference and is used only inside this
    // OutputReportPages call.
    OutputReportPages(
        parent, book.dm(), printers,
        [&](const ReportLayoutOptions& o, const PageFlow& p) { return LayoutAccountsReport(filerId, rows, o, p); },
        QStringLiteral("Account List Report.pdf"));
}

void PrintRegisterReport(QWidget* parent, const Book& book, const PrinterList& printers, const QString& caption,
                         const QList<RegisterReportRow>& rows) {
    const QString filerId = book.filerId();
    OutputReportPages(
        parent, book.dm(), printers,
        [&](const ReportLayoutOptions& o, const PageFlow& p) {
            return LayoutRegisterReport(filerId, caption, rows, o, p);
        },
        fileNameFor(caption));
}

AccountPrinting AccountPrintingThroughReports(const PrinterList& printers) {
    AccountPrinting printing;
    printing.accountsList = [&printers](QWidget* parent, const Book& book, const QList<AccountListRow>& rows) {
        QList<AccountsReportRow> printed;
        printed.reserve(rows.size());
        for (const AccountListRow& r : rows)
            printed.append({AccountNumberText(r.accountId), r.accountName, r.accountType, r.shownBalance()});
        PrintAccountsReport(parent, book, printers, printed);
    };
    printing.accountRegister = [&printers](QWidget* parent, const Book& book, const QString& title,
                                           const AccountRegister&, const QList<RegisterRow>& shownRows) {
        // The running balance is printed when the register shows it.
        const bool balances = book.dm().opt().showBalancesInLedger();
        QList<RegisterReportRow> printed;
        printed.reserve(shownRows.size());
        for (const RegisterRow& r : shownRows)
            printed.append({r.transDate, r.refNo, r.name, r.counterAccountName, r.memo, r.inAmount(), r.outAmount(),
                            balances ? std::optional<Currency>(r.runningBalance) : std::nullopt});
        PrintRegisterReport(parent, book, printers, title, printed);
    };
    printing.reconciliation = [&printers](QWidget* parent, const Book& book,
                                          const Reconciliation::FinishRequest& request, Currency opening) {
        // The report is built once, before the destination is chosen.
        const ReconciliationReport report = MakeReconciliationReport(request, opening);
        const QString filerId = book.filerId();
        OutputReportPages(
            parent, book.dm(), printers,
            [&](const ReportLayoutOptions& o, const PageFlow& p) {
                return LayoutReconciliationReport(filerId, report, o, p);
            },
            QStringLiteral("Bank Reconciliation %1.pdf").arg(request.statementDate.toString(QStringLiteral("yyyy-MM-dd"))));
    };
    return printing;
}

void PrintStatementOfOrganization(QWidget* parent, const Book& book, const PrinterList& printers) {
    Tdm& dm = book.dm();
    std::optional<ReportCommittee> committee;
    try {
        // A read failure and a missing committee get different messages.
        committee = ReadReportCommittee(dm, book.filerId());
    } catch (const DbError& e) {
        dm.prompter().error(QStringLiteral("The committee could not be read: ") + e.message());
        return;
    }
    if (!committee) {
        dm.prompter().error(QStringLiteral("Open a committee first: the statement is printed for the open committee."));
        return;
    }
    OutputReportPages(
        parent, dm, printers,
        [&](const ReportLayoutOptions& o, const PageFlow& p) {
            return LayoutStatementOfOrganization(*committee, o, p);
        },
        committee->isIndependentExpenditureFiler() ? QStringLiteral("Registration.pdf")
                                                   : QStringLiteral("Statement of Organization.pdf"));
}

void RunReportForFilingCommand(QWidget* parent, const Book& book, const PrinterList& printers,
                               const ReportSeams& seams) {
    // The host lives for the whole filing run and keeps references to printers and seams, so those
    // must outlive it.
    CommandHost host(parent, book, printers, seams);
    RunReportForFiling(book, host, Clock::today());
}

void RegisterReportCommands(QWidget& frame, BookSource openBook, const PrinterList& printers,
                            const std::function<void(const QString& menuId, std::function<void()> command)>& attach,
                            ReportSeams seams) {
    QWidget* parent = &frame;
    // openBook is called each time the command runs, so each run uses the book open then; printers
    // are captured by reference, and the seams are moved into the filing command.
    attach(QStringLiteral("reports.statementOfOrganization"),
           [parent, openBook, &printers] { PrintStatementOfOrganization(parent, openBook(), printers); });
    attach(QStringLiteral("reports.reportForFiling"), [parent, openBook, &printers, seams = std::move(seams)] {
        RunReportForFilingCommand(parent, openBook(), printers, seams);
    });
}
