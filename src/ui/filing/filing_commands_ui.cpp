/*
 * Fills two report-command seams with callbacks: one asks for the filing user name and password,
 * and the other opens the electronic filing window for a prepared report. Both callbacks capture
 * dm by reference and parent as a pointer, so these must stay alive as long as the seams can call
 * them. The credentials callback adds a one-time confirmation for plain http filing addresses,
 * using a flag it shares across all of its calls.
 */
#include "ui/filing/filing_commands_ui.h"

#include "ui/filing/electronic_filing_form.h"
#include "ui/filing/filing_credentials_form.h"
#include <QLineEdit>
#include <memory>

#include "core/filing/filing_exchange.h"
#include "platform/prompter.h"
#include "store/opt_data.h"
#include "store/tdm.h"

void AttachFilingWindows(ReportSeams& seams, QWidget* parent, Tdm& dm) {
    // Going on over an unencrypted connection is asked once in a run of the program.
    auto agreedUnencrypted = std::make_shared<bool>(false);
    seams.askFilingCredentials = [parent, &dm, agreedUnencrypted](QString* userName, QString* password) {
        // Whether the address is unencrypted is decided anew on each call from the current
        // FilingURL option.
        const bool unencrypted = FilingUrlIsUnencrypted(dm.opt().FilingURL);
        TFilingCredentialsForm form(dm.opt().FilingUserid, parent, unencrypted);
        // On cancel, false is returned and neither output is written.
        if (form.exec() != QDialog::Accepted) return false;
        if (unencrypted && !*agreedUnencrypted) {
            // No is the default answer. Declining returns false without writing the outputs and
            // leaves the flag unset, so the question is asked again next time.
            if (!dm.prompter().confirmDefaultNo(
                    QStringLiteral("This connection is not encrypted. The filing web site %1 is reached over plain "
                                   "http://, where the password and the filing can be read on the way.\n\nSend the "
                                   "filing anyway?")
                        .arg(EscapeControlCharacters(FilingBaseUrl(dm.opt().FilingURL))),
                    Prompter::Buttons::YesNo, Prompter::Kind::Warning))
                return false;
            *agreedUnencrypted = true;
        }
        *userName = form.edtUserName()->text();
        *password = form.edtPassword()->text();
        return true;
    };
    seams.fileElectronically = [parent, &dm](TLedraReport& report, const FilingRequest& request) {
        TElectronicFilingForm::run(dm, report, request, parent);
    };
}
