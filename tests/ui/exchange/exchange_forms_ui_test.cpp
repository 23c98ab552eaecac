/*
 * These tests drive the import-names window, the filter/sort window and the export commands
 * through their widgets. File dialogs are answered in advance through FileDialogs, and message
 * boxes through the fixture's prompter. Each test queues the dialog names and prompter answers
 * before the click that consumes them. It then checks three things: the texts the prompter
 * recorded, what the window shows, and what the store or the written file ends up holding. The
 * fixture's TearDown clears the queued file names, so a name a test left unused cannot answer a
 * dialog in the next test.
 */
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "ui/exchange/exchange_commands_ui.h"
#include "ui/exchange/filtered_export_form.h"
#include "ui/exchange/import_names_form.h"
#include "core/exchange/exchange_fixture.h"
#include "ui/base/file_dialogs.h"

namespace {

class ExchangeFormsTest : public ExchangeTest {
protected:
    // Clearing the queued names before the base teardown keeps a name that was never consumed from
    // being handed to a dialog in a later test.
    void TearDown() override {
        FileDialogs::clearNextFileNames();
        ExchangeTest::TearDown();
    }
};

TEST_F(ExchangeFormsTest, ImportWindowOffersTheBackupThenShowsTheLogAndStatus) {
    const QString path = file(QStringLiteral("in.txt"));
    WriteBytes(path, "TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\r\nV\tACME\t1 ST\tMESA\tAZ\t85201\r\n");
    int backups = 0;
    // Starting at 0, ++backups > 0 is always true, so the backup callback reports success and also
    // counts how often it ran.
    TImportNamesForm form(*book, [&backups] { return ++backups > 0; });
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Import Tab Delimited Names File"));
    EXPECT_FALSE(form.cancelButton()->isEnabled());

    // The first click names a file that does not exist, so only that message is shown and neither
    // the backup question nor the import runs.
    form.fileEdit()->setText(file(QStringLiteral("missing.txt")));
    QTest::mouseClick(form.importButton(), Qt::LeftButton);
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("File doesn't exist.")});

    FileDialogs::setNextFileName(path);
    form.btnBrowseClick();
    // The field may hold native separators, so it is compared after fromNativeSeparators against
    // the queued path.
    EXPECT_EQ(QDir::fromNativeSeparators(form.fileEdit()->text()), path);
    env.prompter().clear();
    // This Yes answers the backup question. The callback then runs once and the import continues,
    // which is why at least two prompter texts are expected.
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
    // Once the import has finished, Import and Close are enabled again and Cancel is disabled.
    EXPECT_TRUE(form.importButton()->isEnabled());
    EXPECT_TRUE(form.closeButton()->isEnabled());
    EXPECT_FALSE(form.cancelButton()->isEnabled());
    EXPECT_EQ(nameCount(), 1);
}

// A file of many names: the list keeps the newest lines and says how many earlier ones only the
// log file holds; those are exactly the lines before the first one shown.
TEST_F(ExchangeFormsTest, ImportWindowKeepsTheNewestLogLinesAndCountsTheRest) {
    const QString path = file(QStringLiteral("many.txt"));
    QByteArray bytes = "TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\r\n";
    // A third more names than the list keeps, so the list must overflow and hide its earliest
    // lines.
    const int names = TImportNamesForm::kShownLogLines + TImportNamesForm::kShownLogLines / 3;
    for (int i = 1; i <= names; ++i) bytes += "V\tVENDOR " + QByteArray::number(i) + "\t1 ST\tMESA\tAZ\t85201\r\n";
    WriteBytes(path, bytes);
    // The backup callback is never called here, because the queued No declines the backup question
    // and the import still goes ahead.
    TImportNamesForm form(*book, [] { return false; });
    form.fileEdit()->setText(path);
    env.prompter().queueAnswer(Prompter::Answer::No);
    QTest::mouseClick(form.importButton(), Qt::LeftButton);
    EXPECT_EQ(form.statusText(), QStringLiteral("Import Complete."));
    EXPECT_EQ(nameCount(), names);

    QListWidget& list = *form.logList();
    ASSERT_GT(list.count(), 1);
    // The list holds at most kShownLogLines log lines plus the notice in row 0.
    EXPECT_LE(list.count(), TImportNamesForm::kShownLogLines + 1);
    // The notice is row 0, and its first capture is the number of log lines the list left out.
    const QRegularExpressionMatch notice =
        QRegularExpression(QStringLiteral("^\\((\\d+) earlier lines are not shown here; the log file holds every line\\.\\)$"))
            .match(list.item(0)->text());
    ASSERT_TRUE(notice.hasMatch()) << list.item(0)->text().toStdString();
    EXPECT_EQ(list.item(list.count() - 1)->text(), QStringLiteral("Errors:0"));
    QStringList shown;
    // Starting at 1 skips the notice, so shown holds only real log lines.
    for (int i = 1; i < list.count(); ++i) shown << list.item(i)->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("Added name VENDOR %1").arg(names)));
    EXPECT_FALSE(shown.contains(QStringLiteral("Added name VENDOR 1")));

    // Import.log is written beside the imported file. Its lines end in CRLF, so splitting on
    // "\r\n" gives one entry per line.
    QStringList logged = QString::fromLatin1(ReadBytes(QFileInfo(path).dir().filePath(QStringLiteral("Import.log"))))
                             .split(QStringLiteral("\r\n"));
    const int hidden = notice.captured(1).toInt();
    ASSERT_LT(hidden, logged.size());
    // Using the hidden count as an index proves the notice is exact. The shown lines must equal
    // the log's lines starting just after the hidden ones.
    EXPECT_EQ(logged.mid(hidden, shown.size()), shown);
}

TEST_F(ExchangeFormsTest, FilterWindowLocksLaterSortFieldsAndCountsTheContributors) {
    addName(1, 1, QStringLiteral("DOE, JANE"));
    // Both names get a 210 to 100 transaction below, so both count as contributors. Only the
    // second is in PHOENIX.
    addName(2, 1, QStringLiteral("ROE, RICK"), QStringLiteral("CITY = 'PHOENIX'"));
    env.addTransaction(kFiler, 1, 1, 210, 100, QStringLiteral("150"), QDate(2025, 3, 1));
    env.addTransaction(kFiler, 2, 2, 210, 100, QStringLiteral("20"), QDate(2025, 3, 1));
    TFilteredExportForm form(*book);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Filter/Sort"));
    EXPECT_EQ(form.countText(), QStringLiteral("Contributors matching: 2"));

    // A later sort field stays disabled until the one before it has a field chosen.
    EXPECT_FALSE(form.sortField(1)->isEnabled());
    form.sortField(0)->setCurrentText(QStringLiteral("CITY"));
    EXPECT_TRUE(form.sortField(1)->isEnabled());
    form.sortField(1)->setCurrentText(QStringLiteral("NAME"));
    EXPECT_TRUE(form.sortField(2)->isEnabled());
    EXPECT_EQ(form.criteria().sort, (QStringList{QStringLiteral("CITY"), QStringLiteral("NAME")}));
    // Changing field 1 starts field 2 over; none locks what follows.
    form.sortField(0)->setCurrentText(QStringLiteral("ZIP"));
    // Choosing a new field 0 puts field 1 back to its blank entry at index 0, so field 2 is
    // disabled again.
    EXPECT_EQ(form.sortField(1)->currentIndex(), 0);
    EXPECT_FALSE(form.sortField(2)->isEnabled());
    // Index 0 is the blank entry: with field 0 blank, no sort order is left in the criteria.
    form.sortField(0)->setCurrentIndex(0);
    EXPECT_FALSE(form.sortField(1)->isEnabled());
    EXPECT_TRUE(form.criteria().sort.isEmpty());

    QTest::keyClicks(form.field(QStringLiteral("City")), QStringLiteral("pho%"));
    // Typed text is upper-cased in the field, and % stays in it as part of the pattern.
    EXPECT_EQ(form.field(QStringLiteral("City"))->text(), QStringLiteral("PHO%"));
    // The count is recomputed here through refreshCount; after it, only the PHOENIX name matches.
    form.refreshCount();
    EXPECT_EQ(form.countText(), QStringLiteral("Contributors matching: 1"));

    const QString path = file(QStringLiteral("filtered.txt"));
    FileDialogs::setNextFileName(path);
    QTest::mouseClick(form.exportButton(), Qt::LeftButton);
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Data exported successfully.")});
    // The export honours the filter: ROE, RICK is in the file and the line count stays at two.
    EXPECT_EQ(ReadBytes(path).count('\n'), 2);
    EXPECT_TRUE(ReadBytes(path).contains("ROE, RICK"));
}

TEST_F(ExchangeFormsTest, EachExportProposesItsOwnFileAndAsksBeforeReplacingOne) {
    addName(1, 1, QStringLiteral("DOE, JANE"));
    env.addTransaction(kFiler, 1, 1, 210, 100, QStringLiteral("150"), QDate(2025, 3, 1));
    const QString names = file(QStringLiteral("names.txt"));
    const QString folder = QFileInfo(names).absolutePath();
    WriteBytes(names, "kept\r\n");

    // No to the question: the dialog comes again on that name; Cancel there leaves the file.
    FileDialogs::clearRequests();
    // Two answers are queued for the two dialogs: first the existing file, then an empty name,
    // which cancels the dialog that reopens.
    FileDialogs::setNextFileName(names);
    FileDialogs::setNextFileName(QString());
    env.prompter().queueAnswer(Prompter::Answer::No);
    // The queued No refuses the replace question. The dialog then reopens, starting on the same
    // name, and its cancel leaves "kept" untouched.
    ExportNamesCommand(*book, nullptr);
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("names.txt already exists.\nDo you want to replace it?")});
    ASSERT_EQ(FileDialogs::requests().size(), 2);
    EXPECT_EQ(FileDialogs::requests()[1].startName, names);
    EXPECT_EQ(ReadBytes(names), QByteArray("kept\r\n"));

    // Yes replaces it.
    env.prompter().clear();
    FileDialogs::setNextFileName(names);
    env.prompter().queueAnswer(Prompter::Answer::Yes);
    ExportNamesCommand(*book, nullptr);
    // The exported name appears in mixed case, not in the upper case it was stored in.
    EXPECT_TRUE(ReadBytes(names).contains("Doe, Jane"));

    // The next export of another kind proposes its own name in the same folder, not the names file.
    struct Case {
        std::function<void()> run;
        QString proposed;
    };
    // Each kind of export proposes its own file name in the folder the last export used, not the
    // name last chosen.
    const QList<Case> cases = {
        {[&] { ExportContributorsCommand(*book, nullptr); }, QDir(folder).filePath(QStringLiteral("ledraexport.txt"))},
        {[&] { ExportNamesCommand(*book, nullptr); }, QDir(folder).filePath(QStringLiteral("zazodavide.vov"))},
        {[&] {
             TFilteredExportForm form(*book);
             form.btnExportClick();
         },
         QDir(folder).filePath(QStringLiteral("ledrafiltered.txt"))},
    };
    for (const Case& c : cases) {
        FileDialogs::clearRequests();
        // An empty name cancels each dialog, so only the proposed start name is checked and
        // nothing is written.
        FileDialogs::setNextFileName(QString());
        c.run();
        ASSERT_EQ(FileDialogs::requests().size(), 1);
        EXPECT_EQ(FileDialogs::requests()[0].startName, c.proposed);
    }
}

}  // namespace
