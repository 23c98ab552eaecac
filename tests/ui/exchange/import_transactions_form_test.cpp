/*
 * These tests take one semicolon-separated bank file through the import-transactions window:
 * preview, field and kind mapping, checking, map save and load, and import. Choices are made on
 * the item data of the combo boxes, and the activated signal is emitted by hand. The check step
 * reports refusals in the result list without writing any rows. The import step offers a backup
 * first and then writes every line. The test rewrites the file between steps, which shows that
 * check and import read the file again each time.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/exchange/exchange_fixture.h"
#include "ui/base/file_dialogs.h"
#include "ui/exchange/import_transactions_form.h"

namespace {

class ImportTransactionsFormTest : public ExchangeTest {
protected:
    void TearDown() override {
        FileDialogs::clearNextFileNames();
        ExchangeTest::TearDown();
    }
    // This counts the rows stored for the test committee, so the check step can be shown to write
    // nothing.
    int rows() { return env.value(QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE FILERID = '100-0001'")).toInt(); }
    static void choose(QComboBox* box, const QVariant& data) {
        ASSERT_NE(box, nullptr);
        const int i = box->findData(data);
        ASSERT_GE(i, 0) << data.toString().toStdString();
        box->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, since Qt emits that only on user
        // selection. The form reacts to activated, so it is emitted here.
        emit box->activated(i);
    }
    QStringList results(const TImportTransactionsForm& form) {
        QStringList out;
        for (int i = 0; i < form.resultList()->count(); ++i) out << form.resultList()->item(i)->text();
        return out;
    }
};

TEST_F(ImportTransactionsFormTest, ShowsTheFileMapsItChecksItAndImportsIt) {
    QByteArray csv = "Date;Amount;Kind;Payee;Street;Town;St;Zip\r\n";
    for (int i = 0; i < 30; ++i)
        csv += QStringLiteral("03/%1/2025;%2,00;%3;Vendor %1;1 Main;Tucson;AZ;85701\r\n")
                   .arg(i + 1 > 28 ? 28 : i + 1)
                   .arg(i + 1)
                   .arg(i % 2 ? QStringLiteral("Gift") : QStringLiteral("Spend"))
                   .toLatin1();
    csv.replace(";3,00;", ";-3,00;");  // line 4 is refused
    const QString path = file(QStringLiteral("bank.csv"));
    WriteBytes(path, csv);

    int backups = 0;
    TImportTransactionsForm form(*book, [&backups] { return ++backups > 0; });
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Import Transactions"));
    FileDialogs::setNextFileName(path);
    form.btnBrowseClick();
    // The semicolon is guessed; the first 20 rows under the headings, below the field choosers.
    ASSERT_EQ(form.grid()->columnCount(), 8);
    // Row 0 of the grid holds the field choosers, so the preview adds one row and the first data
    // row is row 1.
    EXPECT_EQ(form.grid()->rowCount(), TImportTransactionsForm::kPreviewRows + 1);
    EXPECT_EQ(form.grid()->horizontalHeaderItem(3)->text(), QStringLiteral("Payee"));
    EXPECT_EQ(form.grid()->item(1, 1)->text(), QStringLiteral("1,00"));

    const QStringList fields = {"date", "amount", "type", "organization", "address1", "city", "state", "zip"};
    for (int c = 0; c < fields.size(); ++c) choose(form.fieldChooser(c), fields.at(c));
    // The type column's values, each with a kind to choose.
    ASSERT_EQ(form.kindsTable()->rowCount(), 2);
    // The kinds table lists each distinct value of the mapped type column, with Spend first as it
    // comes first in the file.
    EXPECT_EQ(form.kindsTable()->item(0, 0)->text(), QStringLiteral("Spend"));
    choose(qobject_cast<QComboBox*>(form.kindsTable()->cellWidget(0, 1)), 27);
    choose(qobject_cast<QComboBox*>(form.kindsTable()->cellWidget(1, 1)), 26);

    // "1,00" is no amount in a file whose amounts are written 1.00: every line is refused.
    QTest::mouseClick(form.checkButton(), Qt::LeftButton);
    // With comma decimals every amount is refused. Nothing is written, and the check step never
    // offers the backup.
    EXPECT_TRUE(results(form).contains(QStringLiteral("Transactions to import: 0")));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(backups, 0);

    csv.replace(",00;", ".00;");
    WriteBytes(path, csv);
    QTest::mouseClick(form.checkButton(), Qt::LeftButton);
    const QStringList checked = results(form);
    EXPECT_TRUE(checked.contains(QStringLiteral("Transactions to import: 29"))) << checked.join('\n').toStdString();
    ASSERT_TRUE(checked.contains(QStringLiteral(
        "Line 4: the amount -3.00 is negative; the map sends refunds and returned checks to kinds of their own, with "
        "the amount written as a positive number")));
    EXPECT_EQ(rows(), 0);
    // Double-clicking the refusal shows the line under its headings.
    env.prompter().clear();
    // showLine is called directly with the item that a double-click would pass.
    form.showLine(form.resultList()->findItems(QStringLiteral("Line 4:"), Qt::MatchStartsWith).first());
    ASSERT_EQ(env.prompter().texts().size(), 1);
    EXPECT_TRUE(env.prompter().texts().first().contains(QStringLiteral("Amount: -3.00\nKind: Spend\nPayee: Vendor 3")))
        << env.prompter().texts().first().toStdString();

    // The map saved and loaded again gives the same choices.
    const QString mapPath = file(QStringLiteral("bank.ini"));
    FileDialogs::setNextFileName(mapPath);
    form.btnSaveMapClick();
    const QByteArray saved = ReadBytes(mapPath);
    // The saved map names each field by its column heading and each kind by its value in the file.
    EXPECT_TRUE(saved.contains("organization=Payee\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("Gift=26\n"));
    // Saving over it asks first; No keeps the file as it was.
    choose(qobject_cast<QComboBox*>(form.kindsTable()->cellWidget(1, 1)), 24);
    env.prompter().clear();
    env.prompter().queueAnswer(Prompter::Answer::No);
    FileDialogs::setNextFileName(mapPath);
    form.btnSaveMapClick();
    EXPECT_EQ(env.prompter().texts().size(), 1);
    EXPECT_EQ(ReadBytes(mapPath), saved);
    // Gift is set back to 26 so the form's map matches the saved file again before the second form
    // loads it.
    choose(qobject_cast<QComboBox*>(form.kindsTable()->cellWidget(1, 1)), 26);
    TImportTransactionsForm second(*book, [] { return true; });
    FileDialogs::setNextFileName(path);
    second.btnBrowseClick();
    FileDialogs::setNextFileName(mapPath);
    // The map is loaded after the file has been read, since its field choices name that file's
    // column headings.
    second.btnLoadMapClick();
    EXPECT_EQ(ImportMap::Text(second.currentMap()).toStdString(), ImportMap::Text(form.currentMap()).toStdString());

    csv.replace(";-3.00;", ";3.00;");
    WriteBytes(path, csv);
    env.prompter().clear();
    env.prompter().queueAnswer(Prompter::Answer::Yes);
    QTest::mouseClick(form.importButton(), Qt::LeftButton);
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(env.prompter().texts().first(),
              QStringLiteral("Before importing data we recomend that you backup your data.  Would you like to backup "
                             "your data now?"));
    EXPECT_EQ(form.statusText(), QStringLiteral("Import Complete."));
    EXPECT_EQ(form.progress(), 100);
    EXPECT_TRUE(results(form).contains(QStringLiteral("Transactions imported: 30")));
    EXPECT_EQ(rows(), 30);
    EXPECT_TRUE(form.importButton()->isEnabled());
    EXPECT_FALSE(form.cancelButton()->isEnabled());
}

}  // namespace
