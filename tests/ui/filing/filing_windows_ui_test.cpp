/*
 * These tests cover the credentials window, the electronic filing window and the path that asks
 * for credentials. Filing goes to a fake HTTP server queued with replies, or to a refused port to
 * force failure. The filing window runs the whole filing on Send and blocks closing until it ends.
 * After that, only Done closes it and accepts the dialog. The fixture's flag() reads "N" after an
 * accepted filing and "Y" after a failed one.
 */
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <QLabel>

#include "support/modal_windows.h"
#include "ui/filing/electronic_filing_form.h"
#include "ui/filing/filing_commands_ui.h"
#include "ui/reports/report_commands_ui.h"
#include "ui/filing/filing_credentials_form.h"
#include "core/filing/filing_fixture.h"
#include "store/opt_data.h"

namespace {

using Reply = FakeHttpServer::Reply;

TEST(FilingCredentialsFormTest, OkOnlyWithBothFields) {
    TFilingCredentialsForm form(QStringLiteral("treasurer"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Filing Credentials"));
    EXPECT_EQ(form.edtUserName()->text(), QStringLiteral("treasurer"));
    EXPECT_EQ(form.edtPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.btnOk()->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(form.btnCancel()->text(), QStringLiteral("&Cancel"));
    // Ok starts disabled with only the user name filled, and is enabled only while both fields
    // hold text.
    EXPECT_FALSE(form.btnOk()->isEnabled());
    QTest::keyClicks(form.edtPassword(), QStringLiteral("pw"));
    EXPECT_TRUE(form.btnOk()->isEnabled());
    form.edtUserName()->clear();
    EXPECT_FALSE(form.btnOk()->isEnabled());
    QTest::keyClicks(form.edtUserName(), QStringLiteral("u"));
    EXPECT_TRUE(form.btnOk()->isEnabled());
}

class ElectronicFilingFormTest : public FilingFixture {};

TEST_F(ElectronicFilingFormTest, FilingShowsTheReceiptAndClosesOnlyWithDone) {
    env.dm().opt().FilingURL = server.url(QStringLiteral("/filing"));
    // The two replies are served in order; only the second carries the receipt shown at the end.
    server.enqueue(Reply::ok("status=ok\r\n"));
    server.enqueue(Reply::ok("status=ok\r\nReceipt=R-77\r\n"));
    const TLedraReport r = report();
    TElectronicFilingForm form(env.dm(), r, request());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Electronic Filing"));
    EXPECT_TRUE(form.btnSend()->isDefault());
    // Attempts to close the window while the filing runs are refused.
    int attempts = 0;
    // On the first status signal both close() and Escape are tried. The counter stops a repeat on
    // later signals, and the window must stay visible through them.
    QObject::connect(&form.filing(), &ElectronicFiling::status, &form, [&form, &attempts] {
        if (attempts++ > 0) return;
        form.close();
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    // The checks after the click rely on the filing having finished by the time the click returns.
    QTest::mouseClick(form.btnSend(), Qt::LeftButton);
    EXPECT_GT(attempts, 0);
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(form.btnDone()->isVisible());
    ASSERT_GT(form.lstStatus()->count(), 0);
    QStringList shown;
    for (int i = 0; i < form.lstStatus()->count(); ++i) shown << form.lstStatus()->item(i)->text();
    EXPECT_EQ(shown.last(), QStringLiteral("Your filing was accepted. Receipt: R-77")) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(form.lblVerdict()->isVisible());
    EXPECT_EQ(form.lblVerdict()->text(), QStringLiteral("Your filing was accepted. Receipt: R-77"));
    EXPECT_TRUE(form.lstStatus()->font().bold());
    EXPECT_EQ(form.progress()->value(), 100);
    EXPECT_EQ(flag(), QStringLiteral("N"));
    QTest::mouseClick(form.btnDone(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(ElectronicFilingFormTest, FailureEndsWithDoneToo) {
    // Nothing listens on refusedPort, so the connection fails and the window ends in its failure
    // state.
    env.dm().opt().FilingURL = QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::refusedPort());
    const TLedraReport r = report();
    TElectronicFilingForm form(env.dm(), r, request());
    form.show();
    QTest::mouseClick(form.btnSend(), Qt::LeftButton);
    EXPECT_TRUE(form.btnDone()->isVisible());
    EXPECT_EQ(form.lstStatus()->item(form.lstStatus()->count() - 1)->text(),
              QStringLiteral("Please verify your connection to the internet."));
    EXPECT_EQ(form.lblVerdict()->text(), QStringLiteral("Your filing was NOT accepted."));
    EXPECT_EQ(flag(), QStringLiteral("Y"));
}

// A plain http:// address of another machine: the window says so, and going on is asked once in
// a run, No being the default; a loopback address asks nothing.
TEST_F(ElectronicFilingFormTest, UnencryptedAddressIsSaidAndAskedOnce) {
    ReportSeams seams;
    // AttachFilingWindows gives the seams an askFilingCredentials that shows
    // TFilingCredentialsForm, which WhenShown fills and confirms.
    AttachFilingWindows(seams, nullptr, env.dm());
    const auto askOnce = [&](bool expectLabel) {
        WhenShown<TFilingCredentialsForm> fill([expectLabel](TFilingCredentialsForm* form) {
            // lblUnencrypted exists only when the address is plain http to a machine other than
            // this one.
            EXPECT_EQ(form->lblUnencrypted() != nullptr, expectLabel);
            if (form->lblUnencrypted()) {
                EXPECT_EQ(form->lblUnencrypted()->text(), QStringLiteral("This connection is not encrypted."));
            }
            form->edtUserName()->setText(QStringLiteral("treasurer"));
            form->edtPassword()->setText(QStringLiteral("pw"));
            QTest::mouseClick(form->btnOk(), Qt::LeftButton);
        });
        QString user, password;
        return seams.askFilingCredentials(&user, &password);
    };
    RecordingPrompter& prompter = env.prompter();
    env.dm().opt().FilingURL = QStringLiteral("http://filing.example.org/svc");
    // No to the warning makes askFilingCredentials return false, and the warning's default button
    // is the negative one.
    prompter.queueAnswer(Prompter::Answer::No);
    EXPECT_FALSE(askOnce(true));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].text.startsWith(QStringLiteral("This connection is not encrypted.")));
    EXPECT_EQ(prompter.messages()[0].defaultButton, Prompter::DefaultButton::Negative);
    // After one Yes, later calls in the run ask nothing, so the message count stays at 2.
    prompter.queueAnswer(Prompter::Answer::Yes);
    EXPECT_TRUE(askOnce(true));
    EXPECT_TRUE(askOnce(true));
    EXPECT_EQ(prompter.messages().size(), 2);
    // The fake server is on loopback, so there is neither a label nor a question.
    env.dm().opt().FilingURL = server.url(QStringLiteral("/filing"));
    EXPECT_TRUE(askOnce(false));
    EXPECT_EQ(prompter.messages().size(), 2);
}

}  // namespace
