#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "ui/exchange/filtered_export_form.h"
#include "ui/exchange/import_names_form.h"
#include "core/exchange/exchange_fixture.h"
#include "ui/base/file_dialogs.h"

namespace {

class ExchangeFormsTest : public ExchangeTest {
protected:
    void TearDown() override {
        FileDialogs::clearNextFileNames();
        ExchangeTest::TearDown();
    }
};

TEST_F(ExchangeFormsTest, ImportWindowOffersTheBackupThenShowsTheLogAndStatus) {
    const QString path = file(QStringLiteral("in.txt"));
    WriteBytes(path, "TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\r\nV\tACME\t1 ST\tMESA\tAZ\t85201\r\n");
    int backups = 0;
    TImportNamesForm form(*book, [&backups] { return ++backups > 0; });
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Import Tab Delimited Names File"));
    EXPECT_FALSE(form.cancelButton()->isEnabled());

    form.fileEdit()->setText(file(QStringLiteral("missing.txt")));
    QTest::mouseClick(form.importButton(), Qt::LeftButton);
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("File doesn't exist.")});

    FileDialogs::setNextFileName(path);
    form.btnBrowseClick();
    EXPECT_EQ(QDir::fromNativeSeparators(form.fileEdit()->text()), path);
    env.prompter().clear();
    env.prompter().queueAnswer(Prompter::Answer::Yes);
    QTest::mouseClick(form.importButton(), Qt::LeftButton);
    EXPECT_EQ(backups, 1);
    ASSERT_GE(env.prompter().texts().size(), 2);
    EXPECT_EQ(env.prompter().texts().first(),
              QStringLiteral("Before importing data we recomend that you backup your data.  Would you like to backup "
                             "your data now?"));
    EXPECT_EQ(form.statusText(), QStringLiteral("Import Complete."));
    EXPECT_EQ(form.progress(), 100);
    QStringList shown;
    for (int i = 0; i < form.logList()->count(); ++i) shown << form.logList()->item(i)->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("Added name ACME")));
    EXPECT_EQ(shown.last(), QStringLiteral("Errors:0"));
    EXPECT_TRUE(form.importButton()->isEnabled());
    EXPECT_TRUE(form.closeButton()->isEnabled());
    EXPECT_FALSE(form.cancelButton()->isEnabled());
    EXPECT_EQ(nameCount(), 1);
}

TEST_F(ExchangeFormsTest, FilterWindowLocksLaterSortFieldsAndCountsTheContributors) {
    addName(1, 1, QStringLiteral("DOE, JANE"));
    addName(2, 1, QStringLiteral("ROE, RICK"), QStringLiteral("CITY = 'PHOENIX'"));
    env.addTransaction(kFiler, 1, 1, 210, 100, QStringLiteral("150"), QDate(2025, 3, 1));
    env.addTransaction(kFiler, 2, 2, 210, 100, QStringLiteral("20"), QDate(2025, 3, 1));
    TFilteredExportForm form(*book);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Filter/Sort"));
    EXPECT_EQ(form.countText(), QStringLiteral("Contributors matching: 2"));

    EXPECT_FALSE(form.sortField(1)->isEnabled());
    form.sortField(0)->setCurrentText(QStringLiteral("CITY"));
    EXPECT_TRUE(form.sortField(1)->isEnabled());
    form.sortField(1)->setCurrentText(QStringLiteral("NAME"));
    EXPECT_TRUE(form.sortField(2)->isEnabled());
    EXPECT_EQ(form.criteria().sort, (QStringList{QStringLiteral("CITY"), QStringLiteral("NAME")}));
    // Changing field 1 starts field 2 over; none locks what follows.
    form.sortField(0)->setCurrentText(QStringLiteral("ZIP"));
    EXPECT_EQ(form.sortField(1)->currentIndex(), 0);
    EXPECT_FALSE(form.sortField(2)->isEnabled());
    form.sortField(0)->setCurrentIndex(0);
    EXPECT_FALSE(form.sortField(1)->isEnabled());
    EXPECT_TRUE(form.criteria().sort.isEmpty());

    QTest::keyClicks(form.field(QStringLiteral("City")), QStringLiteral("pho%"));
    EXPECT_EQ(form.field(QStringLiteral("City"))->text(), QStringLiteral("PHO%"));
    form.refreshCount();
    EXPECT_EQ(form.countText(), QStringLiteral("Contributors matching: 1"));

    const QString path = file(QStringLiteral("filtered.txt"));
    FileDialogs::setNextFileName(path);
    QTest::mouseClick(form.exportButton(), Qt::LeftButton);
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Data exported successfully.")});
    EXPECT_EQ(ReadBytes(path).count('\n'), 2);
    EXPECT_TRUE(ReadBytes(path).contains("ROE, RICK"));
}

}  // namespace
