#include "ui/exchange/exchange_commands_ui.h"

#include "ui/exchange/filtered_export_form.h"
#include "ui/exchange/import_names_form.h"
#include "core/exchange/name_export.h"
#include "ui/base/progress_window.h"
#include "ui/base/file_dialogs.h"
#include "store/opt_data.h"
#include "store/tdm.h"
#include "ui/base/child_window_host.h"

namespace {

// The file of an export, asked for with the dialog both exports share; empty when cancelled.
// An existing file is replaced without a question.
QString exportFile(QWidget* parent, Tdm& dm, const QString& defaultName) {
    const QString start = dm.opt().ExportFile.isEmpty() ? defaultName : dm.opt().ExportFile;
    return FileDialogs::getSaveFileName(parent, NameExport::kDialogTitle, start, NameExport::kFileFilter);
}

}  // namespace

void RegisterExchangeCommands(ChildWindowHost& host, Tdm& dm, std::function<bool()> runBackup) {
    QWidget* f = host.frameWidget();
    Tdm* d = &dm;
    // The commands act on the open committee only.
    auto committeeOpen = [d] { return !d->currentFilerId().isEmpty(); };
    host.setCommandHandler(QStringLiteral("file.actions.export.names"), [f, d, committeeOpen] {
        if (!committeeOpen()) return;
        const QString path = exportFile(f, *d, NameExport::kDefaultNamesFile);
        if (path.isEmpty()) return;
        ProgressWindow progress(f);
        NameExport::ExportNames(*d, path, &progress);
    });
    host.setCommandHandler(QStringLiteral("file.actions.export.contributorsWithTotals"), [f, d, committeeOpen] {
        if (!committeeOpen()) return;
        const QString path = exportFile(f, *d, NameExport::kDefaultContributorsFile);
        if (path.isEmpty()) return;
        ProgressWindow progress(f);
        NameExport::ExportContributors(*d, path, &progress);
    });
    host.setCommandHandler(QStringLiteral("file.actions.export.filtered"), [f, d, committeeOpen] {
        if (committeeOpen()) TFilteredExportForm::run(*d, f);
    });
    host.setCommandHandler(QStringLiteral("file.actions.import.names"), [f, d, committeeOpen, runBackup] {
        if (committeeOpen()) TImportNamesForm::run(*d, runBackup, f);
    });
}
