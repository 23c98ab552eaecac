/*
 * Binds four menu command ids of the main window to the name exports, the filtered export and the
 * name import. Each handler does nothing unless a committee is open. The two plain exports ask for
 * a file through one shared save dialog and run with a progress window that lives only for the
 * call.
 */
#include "exchange/exchange_commands_ui.h"

#include "exchange/filtered_export_form.h"
#include "exchange/import_names_form.h"
#include "exchange/name_export.h"
#include "exchange/progress_window_ui.h"
#include "shell/file_dialogs.h"
#include "shell/main_form.h"
#include "shell/opt_data.h"
#include "store/tdm.h"

namespace {

// The file of an export, asked for with the dialog both exports share; empty when cancelled.
// An existing file is replaced without a question.
QString exportFile(TMainForm& form, Tdm& dm, const QString& defaultName) {
    // The last export file in the options wins over the export's own default name.
    const QString start = dm.opt().ExportFile.isEmpty() ? defaultName : dm.opt().ExportFile;
    return FileDialogs::getSaveFileName(&form, NameExport::kDialogTitle, start, NameExport::kFileFilter);
}

}  // namespace

void RegisterExchangeCommands(TMainForm& form, Tdm& dm) {
    // The handlers keep these pointers, so the form and the data module have to outlive the
    // handlers stored in the form.
    TMainForm* f = &form;
    Tdm* d = &dm;
    form.setCommandHandler(QStringLiteral("file.actions.export.names"), [f, d] {
        if (!f->committeeOpen()) return;
        const QString path = exportFile(*f, *d, NameExport::kDefaultNamesFile);
        // An empty path means the dialog was cancelled, and nothing is exported.
        if (path.isEmpty()) return;
        ExportProgressWindow progress(f);
        NameExport::ExportNames(*d, path, &progress);
    });
    form.setCommandHandler(QStringLiteral("file.actions.export.contributorsWithTotals"), [f, d] {
        if (!f->committeeOpen()) return;
        const QString path = exportFile(*f, *d, NameExport::kDefaultContributorsFile);
        if (path.isEmpty()) return;
        ExportProgressWindow progress(f);
        NameExport::ExportContributors(*d, path, &progress);
    });
    form.setCommandHandler(QStringLiteral("file.actions.export.filtered"), [f, d] {
        if (f->committeeOpen()) TFilteredExportForm::run(*d, f);
    });
    form.setCommandHandler(QStringLiteral("file.actions.import.names"), [f, d] {
        // The import gets a callback that runs the main window's backup.
        if (f->committeeOpen()) TImportNamesForm::run(*d, [f] { return f->runBackup(); }, f);
    });
}
