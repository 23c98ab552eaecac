/*
 * Wires the exchange menu commands to the frame. Each handler fetches the frame's open Book when
 * the command fires and does nothing when its filer id is empty. The two plain exports ask for a
 * save file through exportFile, then run the export under a ProgressWindow that lives only for the
 * call. The filtered export and the two imports open their own modal forms, and only the imports
 * receive runBackup.
 */
#include "ui/exchange/exchange_commands_ui.h"

#include "ui/exchange/filtered_export_form.h"
#include "ui/exchange/import_names_form.h"
#include "ui/exchange/import_transactions_form.h"
#include "core/exchange/name_export.h"
#include "ui/base/progress_window.h"
#include "ui/base/file_dialogs.h"
#include "store/opt_data.h"
#include "store/tdm.h"
#include "ui/base/child_window_host.h"

namespace {

// The file of an export, asked for with the dialog the exports share; empty when cancelled.
QString exportFile(QWidget* parent, Tdm& dm, const QString& ownName, const QString& defaultSuffix = QString()) {
    // The starting name comes from the stored ExportFile option and the command's own default
    // name. The default suffix is empty unless a caller passes one, and neither export here does.
    return FileDialogs::getSaveFileNameAskingToReplace(parent, dm.prompter(), NameExport::kDialogTitle,
                                                       FileDialogs::exportStartName(dm.opt().ExportFile, ownName),
                                                       NameExport::kFileFilter, defaultSuffix);
}

}  // namespace

void ExportNamesCommand(const Book& book, QWidget* parent) {
    // An empty filer id means no committee is open, so neither the dialog nor the export runs.
    if (book.filerId().isEmpty()) return;
    const QString path = exportFile(parent, book.dm(), NameExport::kDefaultNamesFile);
    if (path.isEmpty()) return;
    // The progress window is a local, so it is destroyed as soon as the export returns.
    ProgressWindow progress(parent);
    NameExport::ExportNames(book, path, &progress);
}

void ExportContributorsCommand(const Book& book, QWidget* parent) {
    if (book.filerId().isEmpty()) return;
    const QString path = exportFile(parent, book.dm(), NameExport::kDefaultContributorsFile);
    if (path.isEmpty()) return;
    ProgressWindow progress(parent);
    NameExport::ExportContributors(book, path, &progress);
}

void RegisterExchangeCommands(ChildWindowHost& host, std::function<bool()> runBackup) {
    QWidget* f = host.frameWidget();
    // Only the frame widget and the host's address are captured, so the host must outlive the
    // handlers. The open Book is fetched anew at each command, not at registration.
    ChildWindowHost* h = &host;
    // The commands act on the open committee only: none without one.
    host.setCommandHandler(QStringLiteral("file.actions.export.names"), [f, h] { ExportNamesCommand(h->openBook(), f); });
    host.setCommandHandler(QStringLiteral("file.actions.export.contributorsWithTotals"),
                           [f, h] { ExportContributorsCommand(h->openBook(), f); });
    host.setCommandHandler(QStringLiteral("file.actions.export.filtered"), [f, h] {
        // Taken by value when the command fires, so whichever committee is open at that moment is
        // the one used.
        const Book book = h->openBook();
        if (!book.filerId().isEmpty()) TFilteredExportForm::run(book, f);
    });
    host.setCommandHandler(QStringLiteral("file.actions.import.names"), [f, h, runBackup] {
        const Book book = h->openBook();
        if (!book.filerId().isEmpty()) TImportNamesForm::run(book, runBackup, f);
    });
    host.setCommandHandler(QStringLiteral("file.actions.import.transactions"), [f, h, runBackup] {
        const Book book = h->openBook();
        if (!book.filerId().isEmpty()) TImportTransactionsForm::run(book, runBackup, f);
    });
}
