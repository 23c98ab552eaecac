/*
 * Tests NameExport's ExportNames and ExportContributors. Expected files are built with line and
 * fileOf and compared with the written bytes exactly. Progress calls are captured by
 * RecordingProgress, and user messages are read back from env.prompter(). The tests cover name
 * order and case, spreadsheet-formula escaping, contribution totals within the limit window,
 * failed and stopped exports that keep the previous file, a round trip through NameImport into the
 * other committee, and the count of characters replaced with "?".
 */
#include "core/exchange/name_export.h"

#include <QDir>

#include "core/exchange/name_import.h"
#include "core/exchange/text_file.h"
#include "exchange_fixture.h"
#include "core/limits/limits.h"

using namespace NameExport;

namespace {

QString line(const QStringList& fields) {
    return fields.join(QLatin1Char('\t'));
}

// The bytes a file of these lines has.
QByteArray fileOf(const QStringList& lines) {
    // Every line, the last one included, ends with CRLF, and the text goes through
    // TextFile::Encode, the exporter's own encoding. For example, {"A","B"} gives the encoded
    // "A\r\nB\r\n".
    return TextFile::Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Keeps every call in order, so a test can check the single caption, the steps and the final
// position.
struct RecordingProgress : ProgressSink {
    QStringList captions, steps;
    QList<int> positions;
    void setCaption(const QString& c) override { captions << c; }
    void setStep(const QString& s) override { steps << s; }
    void setPosition(int p) override { positions << p; }
};

class NameExportTest : public ExchangeTest {};

// The names come out sorted by name, and the other committee's name is left out. Types 2, 12 and 1
// are written as P, U and I.
TEST_F(NameExportTest, NamesFileHoldsEveryNameInNameOrder) {
    addName(1, 1, QStringLiteral("PE\u00d1A, JOS\u00c9"),
            QStringLiteral("ADDRESS2 = 'APT 2', PHONE = '(520)555-1234', OCCUPATION = 'TEACHER', "
                           "EMPLOYER = 'TUSD' || ASCII_CHAR(9) || 'NORTH', EMAIL = 'jose@x.org', USER1 = 'a', "
                           "USER4 = 'IND', AFFILIATION = 'DEMOCRAT'"));
    addName(2, 12, QStringLiteral("MCDONALD PRINTING"));
    addName(3, 2, QStringLiteral("ARIZONA PAC"), QStringLiteral("PACID = '00123'"));
    addName(1, 4, QStringLiteral("OTHER VENDOR"), QString(), kOtherFiler);

    const QString path = file(QStringLiteral("names.txt"));
    RecordingProgress progress;
    ASSERT_TRUE(ExportNames(*book, path, &progress));
    // An empty string, standing for a blank field.
    const QString e;
    EXPECT_EQ(ReadBytes(path),
              fileOf({QStringLiteral("Type\tName\tAddress1\tAddress2\tCity\tState\tZip\tPhone\tOccupation\tEmployer\t"
                                     "PACID\tFaxPhone\tEmail\tUser1\tUser2\tUser3\tUser4\tAffiliation"),
                      line({QStringLiteral("P"), QStringLiteral("Arizona Pac"), QStringLiteral("1 ELM ST"), e,
                            QStringLiteral("TUCSON"), QStringLiteral("AZ"), QStringLiteral("85701"), e, e, e,
                            QStringLiteral("00123"), e, e, e, e, e, e, e}),
                      line({QStringLiteral("U"), QStringLiteral("McDonald Printing"), QStringLiteral("1 ELM ST"), e,
                            QStringLiteral("TUCSON"), QStringLiteral("AZ"), QStringLiteral("85701"), e, e, e, e, e, e,
                            e, e, e, e, e}),
                      // A stored tab is written as a blank; the name and affiliation in name case.
                      line({QStringLiteral("I"), QStringLiteral("Pe\u00f1a, Jos\u00e9"), QStringLiteral("1 ELM ST"),
                            QStringLiteral("APT 2"), QStringLiteral("TUCSON"), QStringLiteral("AZ"),
                            QStringLiteral("85701"), QStringLiteral("(520)555-1234"), QStringLiteral("TEACHER"),
                            QStringLiteral("TUSD NORTH"), e, e, QStringLiteral("jose@x.org"), QStringLiteral("a"), e,
                            e, QStringLiteral("IND"), QStringLiteral("Democrat")})}));
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Data exported successfully.")});
    EXPECT_EQ(progress.captions, QStringList{QStringLiteral("Exporting Campaign Finance Data")});
    EXPECT_EQ(progress.steps, QStringList{QStringLiteral("Writing Name Data")});
    // A finished export ends with its position at 100.
    EXPECT_EQ(progress.positions.last(), 100);
    // The chosen path is remembered in the options as the export file.
    EXPECT_EQ(dm->opt().ExportFile, path);

    // A committee without names: the column line alone.
    env.addCommittee(QStringLiteral("300-0003"), QStringLiteral("EMPTY"));
    // An empty committee still gets the header line.
    ASSERT_TRUE(ExportNames(Book(*dm, QStringLiteral("300-0003")), path));
    EXPECT_EQ(ReadBytes(path), fileOf({line(NamesColumns())}));
}

TEST_F(NameExportTest, AValueASpreadsheetWouldRunAsAFormulaIsWrittenAsText) {
    addName(1, 1, QStringLiteral("=HYPERLINK(1)"),
            QStringLiteral("ADDRESS1 = '+1 ELM', ADDRESS2 = '@SUM(A1)', CITY = '-TUCSON', USER1 = 'A=B', USER2 = ' =X'"));
    // The name is also name-cased after escaping, hence "'=Hyperlink(1)" below. A value starting
    // with =, + or @ gets a leading apostrophe.
    const QString path = file(QStringLiteral("names.txt"));
    ASSERT_TRUE(ExportNames(*book, path));
    const QStringList lines = TextFile::Decode(ReadBytes(path)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2);
    const QStringList fields = lines.at(1).split(QLatin1Char('\t'));
    const int name = int(NamesColumns().indexOf(QStringLiteral("Name")));
    const struct {
        const char* column;
        const char* written;
    } cases[] = {
        {"Name", "'=Hyperlink(1)"}, {"Address1", "'+1 ELM"}, {"Address2", "'@SUM(A1)"},
        // A minus leads a negative amount and stays; only a value's first character counts.
        {"City", "-TUCSON"}, {"User1", "A=B"},
    };
    ASSERT_GE(name, 0);
    for (const auto& c : cases) {
        const qsizetype at = NamesColumns().indexOf(QString::fromLatin1(c.column));
        ASSERT_GE(at, 0) << c.column;
        // QStringList::value gives an empty string past the end, so a short line fails the
        // comparison instead of crashing.
        EXPECT_EQ(fields.value(at), QString::fromLatin1(c.written)) << c.column;
    }
}

TEST_F(NameExportTest, ContributorsFileNetsRefundsWithinTheLimitWindow) {
    // The window runs from its start date up to, but not including, its end date; the row dated on
    // the end date is left out below.
    ASSERT_EQ(LimitWindowStart(*book, 2026), QDate(2025, 1, 1));
    ASSERT_EQ(LimitWindowEnd(*dm, 2026), QDate(2026, 1, 1));
    addName(1, 1, QStringLiteral("DOE, JANE"), QStringLiteral("EMPLOYER = 'A' || ASCII_CHAR(9) || 'B'"));
    addName(2, 1, QStringLiteral("ROE, RICHARD Q, JR"), QStringLiteral("PACID = '123-4567'"));
    addName(3, 4, QStringLiteral("ACME"));
    addName(4, 1, QStringLiteral("OLD, TIMER"));
    addName(5, 1, QStringLiteral("NEVER, GAVE"));
    int id = 0;
    // Transaction IDs run 1, 2, 3 … in call order, so the ninth call below gets ID 9.
    const auto add = [&](int nameId, int from, int to, const QString& amount, const QDate& date) {
        env.addTransaction(kFiler, ++id, nameId, from, to, amount, date);
    };
    add(1, 210, 100, QStringLiteral("500"), QDate(2025, 3, 1));
    add(1, 220, 100, QStringLiteral("0.1"), QDate(2025, 4, 15));
    add(1, 100, 210, QStringLiteral("100"), QDate(2025, 6, 1));        // refunded
    add(1, 210, 100, QStringLiteral("1000"), QDate(2024, 12, 31));     // before the window
    add(2, 100, 210, QStringLiteral("25"), QDate(2025, 2, 2));         // a refund only
    add(3, 500, 100, QStringLiteral("75"), QDate(2025, 5, 5));         // in kind: not a contribution here
    add(4, 210, 100, QStringLiteral("40"), QDate(2026, 1, 1));         // after the window
    add(5, 700, 100, QStringLiteral("40"), QDate(2025, 5, 5));         // another kind of receipt
    add(1, 210, 100, QStringLiteral("9"), QDate(2025, 3, 1));
    // This moves the ninth row, the 9 given by Doe, to the other committee, so it must not count
    // here.
    env.exec(QStringLiteral("UPDATE TRANSACT SET FILERID = '200-0002' WHERE TRANSID = 9"));  // another committee's

    const QString path = file(QStringLiteral("contributors.txt"));
    RecordingProgress progress;
    ASSERT_TRUE(ExportContributors(*book, path, &progress));
    const QString e;
    // Doe nets 500 + 0.1 − 100 = 400.10; the 1000 falls before the window. LASTDATE is the 04/15
    // receipt, not the later refund. Roe has only a refund, so the total is −25.00 and the date
    // falls back to 12/30/1899. Names with no counted row are left out. The full name is also
    // split into last, first, suffix and middle.
    EXPECT_EQ(ReadBytes(path),
              fileOf({QStringLiteral("Type\tName\tAddress1\tAddress2\tCity\tState\tZip\tPhone\tOccupation\tEmployer\t"
                                     "FaxPhone\tEmail\tUser1\tUser2\tUser3\tUser4\tAFFILIATION\tlastname\tfirstname\t"
                                     "suffix\tmiddlename\tPACID\tCONTRIBUTION\tLASTDATE"),
                      line({QStringLiteral("I"), QStringLiteral("Doe, Jane"), QStringLiteral("1 ELM ST"), e,
                            QStringLiteral("TUCSON"), QStringLiteral("AZ"), QStringLiteral("85701"), e, e,
                            QStringLiteral("A B"), e, e, e, e, e, e, e, QStringLiteral("Doe"), QStringLiteral("Jane"),
                            e, e, e, QStringLiteral("400.10"), QStringLiteral("04/15/2025")}),
                      line({QStringLiteral("I"), QStringLiteral("Roe, Richard Q, Jr"), QStringLiteral("1 ELM ST"), e,
                            QStringLiteral("TUCSON"), QStringLiteral("AZ"), QStringLiteral("85701"), e, e, e, e, e, e,
                            e, e, e, e, QStringLiteral("Roe"), QStringLiteral("Richard"), QStringLiteral("Jr"),
                            QStringLiteral("Q"), QStringLiteral("123-4567"), QStringLiteral("-25.00"),
                            QStringLiteral("12/30/1899")})}));
    EXPECT_EQ(progress.steps, QStringList{QStringLiteral("Writing Combined Data")});
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Data exported successfully.")});
}

TEST_F(NameExportTest, AFailedExportKeepsThePreviousFile) {
    addName(1, 1, QStringLiteral("DOE, JANE"));
    const QString path = file(QStringLiteral("keep.txt"));
    // This content must survive every failing export below.
    WriteBytes(path, "previous export\r\n");
    // A column the engine cannot compute makes reading every column of the names fail, and one
    // the names file writes gone makes its statement fail.
    // (The change log's trigger names every column: it goes first, so the column can be renamed.)
    env.exec(QStringLiteral("ALTER TABLE NAMELIST ADD BROKEN COMPUTED BY (NAMEID / 0)"));
    env.exec(QStringLiteral("DROP TRIGGER LEDRA_LOG_NAMELIST"));
    env.exec(QStringLiteral("ALTER TABLE NAMELIST ALTER COLUMN AFFILIATION TO AFFILIATION_GONE"));

    // The export fails, but ExportFile is still set to the chosen path.
    EXPECT_FALSE(ExportNames(*book, path));
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Error writing name data to export file!")});
    EXPECT_EQ(ReadBytes(path), QByteArray("previous export\r\n"));
    EXPECT_EQ(dm->opt().ExportFile, path);

    env.addTransaction(kFiler, 1, 1, 210, 100, QStringLiteral("5"), QDate(2025, 3, 1));
    env.prompter().clear();
    EXPECT_FALSE(ExportContributors(*book, path));
    ASSERT_EQ(env.prompter().texts().size(), 1);
    EXPECT_TRUE(env.prompter().texts().first().startsWith(QStringLiteral("Error writing combined data to export file! ")));
    // The combined-data message must carry detail beyond the fixed kCombinedFailed text.
    EXPECT_GT(env.prompter().texts().first().size(), kCombinedFailed.size());
    EXPECT_EQ(ReadBytes(path), QByteArray("previous export\r\n"));

    // A folder that does not exist: nothing is left behind and the message says so.
    env.exec(QStringLiteral("ALTER TABLE NAMELIST DROP BROKEN"));
    env.exec(QStringLiteral("ALTER TABLE NAMELIST ALTER COLUMN AFFILIATION_GONE TO AFFILIATION"));
    env.prompter().clear();
    const QString nowhere = file(QStringLiteral("no/such/folder/x.txt"));
    EXPECT_FALSE(ExportNames(*book, nowhere));
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Error writing name data to export file!")});
    EXPECT_FALSE(QFile::exists(nowhere));
}

// An export asked to stop (INT or TERM in ledra-cli) at its rows or just before the file is put in
// place leaves the previous file as it was and says so.
TEST_F(NameExportTest, AStoppedExportKeepsThePreviousFile) {
    addName(1, 1, QStringLiteral("DOE, JANE"));
    addName(2, 1, QStringLiteral("ROE, RICHARD"));
    const QString path = file(QStringLiteral("keep.txt"));
    struct StopAt : ProgressSink {
        int at, asked = 0;
        explicit StopAt(int n) : at(n) {}
        // Returns true from the at-th question onward.
        bool cancelRequested() override { return ++asked >= at; }
    };
    // Asked once per row and once before the rename: the count of a whole export is the rename's turn.
    StopAt counting(1 << 30);
    ASSERT_TRUE(ExportNames(*book, file(QStringLiteral("whole.txt")), &counting));
    ASSERT_GT(counting.asked, 1);
    // Stopping at the first question interrupts the rows; stopping at the last interrupts just
    // before the file is moved into place.
    for (int stopAt : {1, counting.asked}) {
        SCOPED_TRACE(stopAt);
        WriteBytes(path, "previous export\r\n");
        StopAt sink(stopAt);
        env.prompter().clear();
        EXPECT_FALSE(ExportNames(*book, path, &sink));
        // The export stops at the first true answer and asks no more.
        EXPECT_EQ(sink.asked, stopAt);
        EXPECT_EQ(env.prompter().texts(),
                  QStringList{QStringLiteral("Export interrupted: nothing was written; %1 was left as it was.").arg(path)});
        EXPECT_EQ(ReadBytes(path), QByteArray("previous export\r\n"));
    }
}

TEST_F(NameExportTest, ImportingTheNamesExportIntoAnotherCommitteeGivesTheSameNames) {
    addName(1, 1, QStringLiteral("PE\u00d1A, JOS\u00c9 M, JR"),
            QStringLiteral("ADDRESS2 = 'APT 2', PHONE = '(520)555-1234', OCCUPATION = 'TEACHER', EMPLOYER = 'TUSD', "
                           "FAXPHONE = '(520)555-9999', EMAIL = 'JOSE@X.ORG', USER1 = 'U1', USER2 = 'U2', "
                           "USER3 = 'U3', USER4 = 'IND', AFFILIATION = 'DEMOCRAT'"));
    addName(2, 2, QStringLiteral("ARIZONA PAC"), QStringLiteral("PACID = '00123', USER4 = 'PAC'"));
    addName(3, 10, QStringLiteral("ACME LLC"), QStringLiteral("PACID = '123-4567'"));
    addName(4, 11, QStringLiteral("MCDONALD'S WORKERS UNION"));
    const QString path = file(QStringLiteral("names.txt"));
    ASSERT_TRUE(ExportNames(*book, path));

    ProgressSink sink;
    // The import goes into the other committee, which starts with no names.
    const NameImport::Result r = NameImport::Import(Book(*dm, kOtherFiler), path, sink);
    EXPECT_EQ(r.added, 4);
    EXPECT_EQ(r.errors, 0);
    const QString columns = QStringLiteral(
        "NAMETYPEID, NAME, ADDRESS1, ADDRESS2, CITY, STATE, ZIP, PHONE, OCCUPATION, EMPLOYER, PACID, FAXPHONE, "
        "EMAIL, USER1, USER2, USER3, USER4, AFFILIATION");
    const auto rows = [&](const QString& filer) {
        QStringList out;
        // Both committees are read by NAMEID 1 to 4, so the imported names must receive those IDs.
        for (int id = 1; id <= 4; ++id) {
            QStringList values;
            for (const QString& c : columns.split(QStringLiteral(", ")))
                values << env.value(QStringLiteral("SELECT %1 FROM NAMELIST WHERE FILERID = %2 AND NAMEID = %3")
                                        .arg(c, SqlQuote(filer))
                                        .arg(id))
                              .toString();
            out << values.join(QLatin1Char('|'));
        }
        // Sorting makes the comparison independent of which NAMEID each imported name got.
        out.sort();
        return out;
    };
    EXPECT_EQ(rows(kOtherFiler), rows(kFiler));
}

}  // namespace

namespace {

// A stored value the file cannot hold (from before the entry check) is written with "?", and the
// export says how many and where instead of reporting success alone.
TEST_F(NameExportTest, ValuesWrittenWithAReplacedCharacterAreCountedAndPlaced) {
    addName(1, 1, QStringLiteral("ADAMS, LINDA"));
    addName(2, 1, QStringLiteral("\u0141UKASZ, ADAM"), QStringLiteral("CITY = 'K\u0141ODZKO'"));
    const QString path = file(QStringLiteral("names.txt"));
    ASSERT_TRUE(NameExport::ExportNames(*book, path));
    // The warning comes as a second message after the success message.
    ASSERT_EQ(env.prompter().texts().size(), 2);
    EXPECT_EQ(env.prompter().texts().at(0), QStringLiteral("Data exported successfully."));
    EXPECT_EQ(env.prompter().texts().at(1),
              QStringLiteral("2 value(s) held characters that Windows-1252 lacks; they were written with \"?\" in "
                             "their place: line 3 Name, line 3 City."));
    EXPECT_TRUE(ReadBytes(path).contains("\t?ukasz, Adam\t1 ELM ST\t\tK?ODZKO\t")) << ReadBytes(path).toStdString();
}

}  // namespace
