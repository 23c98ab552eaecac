#include "ui/filing/filing_commands_ui.h"

#include "ui/filing/electronic_filing_form.h"
#include "ui/filing/filing_credentials_form.h"
#include "store/opt_data.h"
#include "store/tdm.h"

void AttachFilingWindows(ReportSeams& seams, QWidget* parent, Tdm& dm) {
    seams.askFilingCredentials = [parent, &dm](QString* userName, QString* password) {
        return TFilingCredentialsForm::ask(parent, dm.opt().FilingUserid, userName, password);
    };
    seams.fileElectronically = [parent, &dm](TLedraReport& report, const FilingRequest& request) {
        TElectronicFilingForm::run(dm, report, request, parent);
    };
}
