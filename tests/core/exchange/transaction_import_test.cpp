/*
 * Tests the transaction import end to end: the delimited reader's quoting and delimiter guessing,
 * date and amount parsing, the import map's text format, and whole-file imports into a test book.
 * The fixture's import helper writes the bytes to one file, parses a map, and calls Import with a
 * progress sink. Each test then checks the Result's outcome, report lines and refusals, and
 * queries TRANSACT and NAMELIST to see what was written. Refused, dry-run, cancelled and failed
 * imports are each shown to leave no rows or names behind. A completed import is shown to announce
 * exactly one change set.
 */
#include "core/exchange/transaction_import.h"

#include <QObject>

#include "core/exchange/delimited_reader.h"
#include "exchange_fixture.h"
#include "store/change_set.h"
#include "store/data_events.h"

using namespace TransactionImport;

// GoogleTest uses this overload when a failed expectation prints a QStringList, so report
// comparisons show one element per line instead of raw bytes.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QLatin1Char('\n')).toStdString(); }

namespace {

// Stops the import once it has been asked `stopAt` times (0: never).
struct StoppingSink : ProgressSink {
    // Zero keeps the sink from ever cancelling, which is what the fixture's default sink relies
    // on.
    int stopAt = 0;
    // Counts only the calls made while stopAt is positive, because the short-circuit skips the
    // increment otherwise.
    int asked = 0;
    // With stopAt 4, calls one to three return false and the fourth returns true; later calls also
    // return true, since asked keeps rising past stopAt.
    bool cancelRequested() override { return stopAt > 0 && ++asked >= stopAt; }
};

// Every line, the last included, ends in CR LF, so each file ends with a line break; an empty
// entry becomes a blank line.
QByteArray crlf(const QList<QByteArray>& lines) {
    QByteArray out;
    for (const QByteArray& l : lines) out += l + "\r\n";
    return out;
}

// A parse failure is only a non-fatal expectation carrying the parser's message, so the test goes
// on with whatever Parse left in the map.
ImportMap::Map parseMap(const QByteArray& text) {
    ImportMap::Map map;
    QString error;
    EXPECT_TRUE(ImportMap::Parse(text, &map, &error)) << error.toStdString();
    return map;
}

// The map of the files below.
const QByteArray kMap =
    "[file]\n"
    "delimiter=,                ; , ; or tab\n"
    "encoding=auto\n"
    "date-format=mm/dd/yyyy\n"
    "[columns]                  ; field=heading\n"
    "date=Date\n"
    "amount=Amount\n"
    "type=Type\n"
    "last=Last Name\n"
    "first=First Name\n"
    "organization=Organization\n"
    "address1=Address\n"
    "city=City\n"
    "state=State\n"
    "zip=Zip\n"
    "employer=Employer\n"
    "memo=Memo\n"
    "check=Check No\n"
    "nametype=Name Type\n"
    "[kinds]\n"
    "Individual=0\n"
    "PAC=3\n"
    "Small=2\n"
    "Expense=27\n"
    "Other=26\n"
    "Transfer=24\n"
    "Bill Payment=22\n";

// Fourteen headings, one per [columns] entry; the refusal test depends on this count when a line
// carries fifteen values.
const QByteArray kHeading = "Date,Amount,Type,Last Name,First Name,Organization,Address,City,State,Zip,Employer,Memo,Check No,Name Type";

class TransactionImportTest : public ExchangeTest {
protected:
    // Every call overwrites the same rows.csv. Without a sink, a local StoppingSink with stopAt 0
    // is passed, so the import is never cancelled. The map is parsed on each call, which lets a
    // test append a second [file] section to override settings.
    Result import(const QByteArray& lines, bool dryRun = false, ProgressSink* sink = nullptr,
                  const QByteArray& map = kMap) {
        const QString path = file(QStringLiteral("rows.csv"));
        WriteBytes(path, lines);
        StoppingSink none;
        return Import(*book, path, parseMap(map), dryRun, sink ? *sink : none);
    }
    // Counts the rows of the test committee only; tests use zero here as proof that a refused or
    // cancelled import wrote nothing.
    int rows() { return env.value(QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE FILERID = '100-0001'")).toInt(); }
};

TEST(DelimitedReaderTest, ReadsQuotesDoubledQuotesAndLineBreaksInsideQuotes) {
    QTemporaryDir dir;
    struct Case {
        QByteArray bytes;
        QChar delimiter;  // null: guessed
        QList<QStringList> records;
        QChar guessed;
    };
    // The cases cover, in order: a quoted comma, doubled quotes, CR LF inside quotes and an empty
    // field; tab guessed, with " 2 " trimmed to "2"; semicolon chosen although a comma appears in
    // the data; and an unclosed quote that swallows the rest of the file into one field.
    const Case cases[] = {
        {"a,b,c\r\n\"x, y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n1,,3", QChar(),
         {{"a", "b", "c"}, {"x, y", "say \"hi\"", "two\r\nlines"}, {"1", "", "3"}}, QLatin1Char(',')},
        {"a\tb\n\"tab\there\"\t 2 \n", QChar(), {{"a", "b"}, {"tab\there", "2"}}, QLatin1Char('\t')},
        {"a;b\n1,5;2\n", QChar(), {{"a", "b"}, {"1,5", "2"}}, QLatin1Char(';')},
        {"a,b\n\"open,2\n3,4\n", QLatin1Char(','), {{"a", "b"}, {"open,2\n3,4\n"}}, QLatin1Char(',')},
    };
    for (const Case& c : cases) {
        // The same path is reused for every case; WriteBytes replaces the previous case's bytes.
        const QString path = dir.filePath(QStringLiteral("f.csv"));
        WriteBytes(path, c.bytes);
        // A null delimiter asks the reader to guess it, and delimiter() then reports the guess;
        // the fourth case passes a comma explicitly.
        Delimited::Reader reader(path, Delimited::Encoding::Utf8, c.delimiter);
        QString error;
        ASSERT_TRUE(reader.open(&error));
        EXPECT_EQ(reader.delimiter(), c.guessed) << c.bytes.constData();
        QList<QStringList> got;
        QStringList fields;
        int line = 0;
        bool unclosed = false;
        bool anyUnclosed = false;
        // next fills the fields, the line number and an unclosed-quote flag. The flag is OR-ed
        // over all records, and only the case whose bytes contain "open" should ever raise it.
        while (reader.next(&fields, &line, &unclosed)) {
            got << fields;
            anyUnclosed = anyUnclosed || unclosed;
        }
        EXPECT_EQ(got, c.records) << c.bytes.constData();
        EXPECT_EQ(anyUnclosed, c.bytes.contains("open")) << c.bytes.constData();
    }
}

TEST(TransactionImportRulesTest, ReadsEachDateFormatAndRefusesDatesThatAreNone) {
    // A fixed today makes the refusal of future dates deterministic: exactly one year ahead is
    // accepted and one day beyond that is refused.
    const QDate today(2025, 8, 5);
    struct Case {
        const char* text;
        const char* format;
        QDate expected;  // invalid: refused
    };
    // Trailing time parts are dropped, both after a space and after ISO 'T'. Two-digit years map
    // 24 to 2024 and 98 to 1998. Impossible days, a string in another format, a year before 1900
    // and an empty string are refused.
    const Case cases[] = {
        {"03/07/2024", "mm/dd/yyyy", QDate(2024, 3, 7)},
        {"3/7/2024 12:00:00 AM", "mm/dd/yyyy", QDate(2024, 3, 7)},
        {"2024-03-07", "yyyy-mm-dd", QDate(2024, 3, 7)},
        {"2024-03-07T00:00:00", "yyyy-mm-dd", QDate(2024, 3, 7)},
        {"20240307", "yyyymmdd", QDate(2024, 3, 7)},
        {"3/7/2024", "m/d/yyyy", QDate(2024, 3, 7)},
        {"3/7/24", "m/d/yy", QDate(2024, 3, 7)},
        {"3/7/98", "m/d/yy", QDate(1998, 3, 7)},
        {"02/30/2024", "mm/dd/yyyy", QDate()},
        {"2024-03-07", "mm/dd/yyyy", QDate()},
        {"12/31/1899", "mm/dd/yyyy", QDate()},
        {"08/06/2026", "mm/dd/yyyy", QDate()},
        {"08/05/2026", "mm/dd/yyyy", QDate(2026, 8, 5)},
        {"", "mm/dd/yyyy", QDate()},
    };
    for (const Case& c : cases) {
        QString reason;
        const std::optional<QDate> d =
            ParseDate(QString::fromLatin1(c.text), QString::fromLatin1(c.format), today, &reason);
        EXPECT_EQ(d.value_or(QDate()), c.expected) << c.text << " " << c.format;
        // A reason is expected exactly when no date is returned, so every refusal must explain
        // itself and every success must leave reason empty.
        EXPECT_EQ(reason.isEmpty(), c.expected.isValid()) << c.text;
    }
}

TEST(TransactionImportRulesTest, ReadsAmountsWithDollarSignsAndCommasAndRefusesNegativeOnes) {
    struct Case {
        const char* text;
        std::int64_t cents;  // 0: refused
        const char* reason;
    };
    // Dollar signs, spaces and thousands separators are stripped, and trailing zero decimals are
    // accepted, so "25.0000" gives 2500 cents. A third non-zero decimal is refused as a fraction
    // of a cent. Parentheses mean negative, a misplaced separator as in "1,23.00" is not an
    // amount, and a fourteen-digit value is too large.
    const Case cases[] = {
        {"1234.5", 123450, ""},       {"1,234.50", 123450, ""},   {"$1,234.50", 123450, ""},
        {" $ 12 ", 1200, ""},         {"0.10", 10, ""},           {"25.0000", 2500, ""},
        {"-12.00", 0, "negative"},    {"(12.00)", 0, "negative"}, {"$-5", 0, "negative"},
        {"0.00", 0, "is 0"},          {"12.345", 0, "cent"},      {"1,23.00", 0, "not an amount"},
        {"12 dollars", 0, "not an amount"}, {"", 0, "missing"},   {"99999999999999", 0, "too large"},
    };
    for (const Case& c : cases) {
        QString reason;
        const std::optional<Currency> a = ParseAmount(QString::fromLatin1(c.text), &reason);
        if (c.cents > 0) {
            EXPECT_EQ(a.value_or(Currency()), Currency::fromCents(c.cents)) << c.text;
        } else {
            EXPECT_FALSE(a) << c.text;
            // Reasons are matched as substrings, so the wording around the key phrase can change
            // without breaking the test.
            EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << c.text << ": " << reason.toStdString();
        }
    }
}

TEST(TransactionImportRulesTest, MapReadsCommentsAndRefusesWhatItDoesNotKnow) {
    const ImportMap::Map map = parseMap(kMap);
    EXPECT_EQ(map.delimiter, QLatin1Char(','));
    EXPECT_EQ(map.heading(QStringLiteral("check")), QStringLiteral("Check No"));
    // Kind names are looked up after trimming and without regard to case: " individual " finds
    // Individual=0.
    EXPECT_EQ(map.kindOf(QStringLiteral(" individual ")), 0);
    ImportMap::Map again;
    QString error;
    // Text must write a map back in a form Parse accepts, and a second round trip must give
    // identical text.
    ASSERT_TRUE(ImportMap::Parse(ImportMap::Text(map), &again, &error));
    EXPECT_EQ(ImportMap::Text(again), ImportMap::Text(map));
    // A map holding only a [file] section still parses, and a delimiter of ';' is taken as
    // written.
    ASSERT_TRUE(ImportMap::Parse("[file]\ndelimiter=;\n", &again, &error));
    EXPECT_EQ(again.delimiter, QLatin1Char(';'));
    // The five texts are refused as an unknown field, a non-numeric kind, an unknown section, an
    // unknown encoding and a key outside any section. Each error starts with "Line " so the person
    // can find it.
    for (const char* bad : {"[columns]\nbirthday=Born\n", "[kinds]\nIndividual=zero\n", "[nonsense]\n",
                            "[file]\nencoding=ebcdic\n", "date=Date\n"}) {
        EXPECT_FALSE(ImportMap::Parse(bad, &again, &error)) << bad;
        EXPECT_TRUE(error.startsWith(QStringLiteral("Line "))) << error.toStdString();
    }
}

TEST_F(TransactionImportTest, WritesEachRowAsAPostingWithNamesMatchedByCaseAndZip) {
    // Name 7 is stored with two spaces after its comma and a ZIP+4, so matching has to ignore case
    // and spacing and compare only the first five ZIP digits.
    addName(7, 1, QStringLiteral("DOE,  JANE"), QStringLiteral("ZIP = '85701-0001'"));
    addName(8, 4, QStringLiteral("ACME PRINTING"), QStringLiteral("ZIP = '85201'"));
    // An existing row numbered 12 makes the new rows start at 13.
    env.addTransaction(kFiler, 12, 7, 210, 100, QStringLiteral("5"), QDate(2024, 1, 1));
    // Rows one and two match name 7, row three's different ZIP creates name 9, and row four
    // matches that new name through its ZIP+4. The expense matches 8, and the Small row has no
    // name. The blank line is not counted, hence 9 lines read. Only the existing names 7 and 8
    // count as matched, and 9 to 12 are added. Amount in is 1000+50+60+70+15+20+30+40 = 1285.00;
    // amount out is the single 80.50 expense.
    const Result r = import(crlf({
        kHeading,
        "01/05/2025,\"$1,000.00\",Individual,Doe,Jane,,9 Oak,Tucson,AZ,85701,Acme,first,101,",   // matches 7
        "01/06/2025,50,individual,DOE,JANE,,,,,,,,,",                                              // no ZIP: 7
        "01/07/2025,60,Individual,Doe,Jane,,2 Pine,Phoenix,AZ,85001,,,,",                          // another Jane
        "01/08/2025,70,Individual,doe,jane,,,,,85001-2222,,,,",                                    // that one again
        "01/09/2025,80.5,Expense,,,Acme Printing,,,,,,paper,,",                                     // matches 8
        "01/10/2025,15,Small,,,,,,,,,,,",                                                           // no name
        "",
        "01/11/2025,20,Other,,,Bank Of Tucson,1 Bank St,Tucson,AZ,85701,,,,3",                      // several types
        "01/12/2025,30,Other,,,Rent Co,1 Rent St,Tucson,AZ,85701,,,,",                              // default vendor
        "01/13/2025,40,Transfer,,,Some PAC,1 PAC St,Tucson,AZ,85701,,,,",                           // first allowed
    }));
    ASSERT_EQ(r.outcome, Result::Outcome::Imported) << r.report().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.report().mid(0, 6),
              QStringList({QStringLiteral("Lines read: 9"), QStringLiteral("Transactions imported: 9"),
                           QStringLiteral("Names matched: 2"), QStringLiteral("Names added: 4"),
                           QStringLiteral("Amount in: 1285.00"), QStringLiteral("Amount out: 80.50")}));

    // Numbered after the committee's last row, each its own master, stamped as a posting is.
    const QString sql = QStringLiteral(
        "SELECT LIST(TRANSID || ':' || MASTERTRANSID || ':' || NAMEID || ':' || DEBITACCOUNTID || '>' || "
        "CREDITACCOUNTID, ' ') FROM (SELECT * FROM TRANSACT WHERE FILERID = '100-0001' AND TRANSID > 12 ORDER BY TRANSID)");
    // Each row is its own master, and the account pair follows the kind: Individual 210>100,
    // Expense 100>700, Small 200>100, Other 240>100, Transfer 610>100. The Small row carries name
    // 0.
    EXPECT_EQ(env.value(sql).toString(),
              QStringLiteral("13:13:7:210>100 14:14:7:210>100 15:15:9:210>100 16:16:9:210>100 17:17:8:100>700 "
                             "18:18:0:200>100 19:19:10:240>100 20:20:11:240>100 21:21:12:610>100"));
    // All nine rows get the same user, are not deleted, share one fixed timestamp, and have a
    // MODIFIED_DATE equal to TRANSTS.
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE FILERID = '100-0001' AND TRANSID > 12 "
                                       "AND MODIFIED_USER = 'USER' AND DELETED = 'F' AND TRANSTS = '08/05/2025 14:05:09' "
                                       "AND MODIFIED_DATE = TRANSTS"))
                  .toInt(),
              9);
    // The Check No column lands in REFNO and the Memo column in TRANSMEMO.
    EXPECT_EQ(env.value(QStringLiteral("SELECT REFNO || '/' || TRANSMEMO FROM TRANSACT WHERE FILERID = '100-0001' AND TRANSID = 13")),
              QStringLiteral("101/first"));
    // New names: as typed, with the address of their line; one per person; the types chosen.
    const QString names = QStringLiteral(
        "SELECT LIST(NAMEID || ':' || NAMETYPEID || ':' || NAME || ':' || ZIP || ':' || COALESCE(USER4, '-'), ' | ') "
        "FROM (SELECT * FROM NAMELIST WHERE FILERID = '100-0001' AND NAMEID > 8 ORDER BY NAMEID)");
    // Name 9 keeps the spelling of the line that created it, not the all-caps spelling of the
    // later match. The Other row with Name Type 3 gets type 3, the Other row without one gets type
    // 4, and the Transfer gets type 2 with USER4 PAC.
    EXPECT_EQ(env.value(names).toString(),
              QStringLiteral("9:1:Doe, Jane:85001:IND | 10:3:Bank Of Tucson:85701:- | 11:4:Rent Co:85701:- | "
                             "12:2:Some PAC:85701:PAC"));
}

TEST_F(TransactionImportTest, OneBadLineRefusesTheWholeFileWithItsLineNumber) {
    env.exec(QStringLiteral("UPDATE LIMITS SET LOCALLIMIT = 500 WHERE CYCLE = 2026 AND CONTRIBUTIONTYPE = 1"));
    const QByteArray good = "01/05/2025,10,Individual,Doe,Jane,,9 Oak,Tucson,AZ,85701,,,,";
    const QByteArray lines = crlf({
        kHeading,
        good,
        "01/05/2025,-10.00,Individual,Doe,Jane,,9 Oak,Tucson,AZ,85701,,,,",
        "01/05/2025,10,Bill Payment,,,Acme,1 St,Tucson,AZ,85701,,,,",
        "02/31/2025,10,Individual,Doe,Jane,,,,,,,,,",
        "01/05/2025,10,Gift,Doe,Jane,,,,,,,,,",
        "01/05/2025,10,Individual,,,,,,,,,,,",
        "01/05/2025,10,Individual,Roe,Rick,,,,,,,,,",
        "01/05/2025,10,Transfer,,,Party X,1 St,Tucson,AZ,85701,,,,4",
        "01/05/2025,10,Expense,,,Acme,1 St,Tucson,AZ,85701,,\"" + QByteArray(71, 'm') + "\",,",
        "01/05/2025,10,Expense,,,Acme \xe2\x98\x83,1 St,Tucson,AZ,85701,,,,",
        "01/05/2025,10,Expense,,,Acme,1 St,Tucson,AZ,85701,,,,,extra",
    });
    // A dry run must refuse the same file with the same refusals, and the real run must write
    // nothing at all, not even the rows that passed.
    for (bool dryRun : {false, true}) {
        const Result r = import(lines, dryRun);
        EXPECT_EQ(r.outcome, Result::Outcome::Refused);
        QStringList got;
        // The text before the first ':' of each refusal is its "Line N" prefix.
        for (const Refusal& x : r.refusals) got << x.text().section(QLatin1Char(':'), 0, 0);
        EXPECT_EQ(got, QStringList({"Line 3", "Line 4", "Line 5", "Line 6", "Line 7", "Line 8", "Line 9", "Line 10",
                                    "Line 11", "Line 12"}))
            << r.report().join(QLatin1Char('\n')).toStdString();
        const QString all = r.report().join(QLatin1Char('\n'));
        // The reasons, in line order: a negative amount; a kind that settles another row; a date
        // that does not exist; a type not in the map; no name at all; a new person without an
        // address; a transfer naming a vendor; a memo of 71 characters; a character the books
        // cannot store; and one value too many.
        for (const char* reason : {"negative", "kind 22 (Update Bill Payment) settles another row", "does not exist",
                                   "\"Gift\" is not in the map", "needs a name", "Roe, Rick has no address, city, state, ZIP",
                                   "does not take names of type 4 (Vendor)", "has 71 characters; the books hold 70",
                                   "\"\xe2\x98\x83\", which the books cannot hold", "the line has 15 values, the heading 14"})
            EXPECT_TRUE(all.contains(QString::fromUtf8(reason))) << reason << "\n" << all.toStdString();
        EXPECT_EQ(rows(), 0);
        EXPECT_EQ(nameCount(), 0);
    }
    // Even a refused real import reports how many transactions were imported, here 0.
    const Result refused = import(lines);
    EXPECT_TRUE(refused.report().contains(QStringLiteral("Transactions imported: 0")));
}

TEST_F(TransactionImportTest, DryRunAndCancelWriteNothingAndAnnounceNothing) {
    QList<ChangeSet> announced;
    // Records every change set the data manager emits, so the test can prove that dry runs and
    // cancellations emit none.
    QObject::connect(&dm->events(), &DataEvents::changed, [&](const ChangeSet& c) { announced << c; });
    QList<QByteArray> lines = {kHeading};
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("01/05/2025,%1,Individual,Doe%2,Jane,,9 Oak,Tucson,AZ,85701,,,,").arg(i + 1).arg(i).toLatin1();
    const Result dry = import(crlf(lines), true);
    EXPECT_EQ(dry.outcome, Result::Outcome::Checked);
    EXPECT_EQ(dry.report().mid(1, 3), QStringList({QStringLiteral("Transactions to import: 200"),
                                                   QStringLiteral("Names matched: 0"), QStringLiteral("Names to add: 200")}));
    // The dry run still totals the amounts: 200*201/2 gives 20100 dollars.
    EXPECT_EQ(dry.amountIn, Currency::fromDollars(200 * 201 / 2));
    // The check asks three times in 200 lines; the fourth to sixth questions come while writing.
    for (int stopAt : {1, 4, 6}) {
        // A fresh sink per run restarts the count of cancellation questions at zero.
        StoppingSink sink;
        sink.stopAt = stopAt;
        const Result r = import(crlf(lines), false, &sink);
        EXPECT_EQ(r.outcome, Result::Outcome::Cancelled) << stopAt;
        EXPECT_TRUE(r.report().contains(QStringLiteral("Import cancelled: nothing was imported.")));
    }
    // Although cancellation at the fourth and sixth questions comes while writing, no rows or
    // names remain and nothing was announced, so partial writes must be undone.
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(nameCount(), 0);
    EXPECT_TRUE(announced.isEmpty());

    // The same lines with no cancelling sink must write all 200 rows and announce them in a single
    // change set.
    const Result r = import(crlf(lines));
    ASSERT_EQ(r.outcome, Result::Outcome::Imported);
    EXPECT_EQ(rows(), 200);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_TRUE(announced.first().touchesAccount(kFiler, 210));
    EXPECT_TRUE(announced.first().touchesName(kFiler, 200));
}

TEST_F(TransactionImportTest, ReportsRowsThatTakeAContributorOverTheCapAndImportsThem) {
    // Sets the cap for the limit row this test exercises to 500.00.
    env.exec(QStringLiteral("UPDATE LIMITS SET LOCALLIMIT = 500 WHERE CYCLE = 2026 AND CONTRIBUTIONTYPE = 1"));
    addName(3, 1, QStringLiteral("ROE, RICK"), QStringLiteral("USER4 = 'IND'"));
    // Rick already has 450 on record before the import.
    env.addTransaction(kFiler, 1, 3, 210, 100, QStringLiteral("450"), QDate(2025, 2, 1));
    // Jane's two rows total 400+200.01 = 600.01, over 500. Rick reaches exactly 450+50 = 500,
    // which is not over. Lou stays low, and Olga's 900 falls outside the window.
    const Result r = import(crlf({
        kHeading,
        "03/01/2025,400,Individual,Doe,Jane,,9 Oak,Tucson,AZ,85701,,,,",
        "04/01/2025,200.01,Individual,Doe,Jane,,9 Oak,Tucson,AZ,85701,,,,",
        "04/01/2025,50,Individual,Roe,Rick,,,,,,,,,",
        "04/01/2025,49,Individual,Low,Lou,,1 St,Tucson,AZ,85701,,,,",
        "04/01/2024,900,Individual,Old,Olga,,1 St,Tucson,AZ,85701,,,,",  // before the limit window
    }));
    ASSERT_EQ(r.outcome, Result::Outcome::Imported);
    // Only one contributor is over the cap, and the row that passes it is still imported.
    EXPECT_EQ(r.overCap.size(), 1);
    const QStringList report = r.report();
    EXPECT_EQ(report.mid(6), QStringList({QStringLiteral("Over the cap: Doe, Jane total 600.01 cap 500.00")}));
    // Six rows: the one already there plus the five imported.
    EXPECT_EQ(rows(), 6);
    // Another 1.00 takes Rick, at exactly 500.00, over too.
    const Result more = import(crlf({kHeading, "05/01/2025,1,Individual,ROE,RICK,,,,,,,,,"}), true);
    EXPECT_EQ(more.report().mid(6), QStringList({QStringLiteral("Over the cap: ROE, RICK total 501.00 cap 500.00")}));
}

TEST_F(TransactionImportTest, ReadsUtf8AndWindows1252Files) {
    const QByteArray utf8 = crlf({kHeading, "01/05/2025,10,Individual,Pe\xc3\xb1" "a,Jos\xc3\xa9,,1 St,Tucson,AZ,85701,,,,"});
    QByteArray cp1252 = utf8;
    // Each two-byte UTF-8 sequence is replaced by its single Windows-1252 byte, so the same text
    // exists in both encodings.
    cp1252.replace("\xc3\xb1", "\xf1").replace("\xc3\xa9", "\xe9");
    struct Case {
        QByteArray bytes;
        const char* encoding;
        const char* expected;  // the name stored, UTF-8
    };
    // Auto detection must handle a UTF-8 byte order mark, plain UTF-8 and Windows-1252. A forced
    // encoding is obeyed even when wrong: UTF-8 read as Windows-1252 turns each byte into its own
    // character and is stored that way.
    const Case cases[] = {
        {"\xEF\xBB\xBF" + utf8, "auto", "Pe\xc3\xb1" "a, Jos\xc3\xa9"},
        {utf8, "auto", "Pe\xc3\xb1" "a, Jos\xc3\xa9"},
        {cp1252, "auto", "Pe\xc3\xb1" "a, Jos\xc3\xa9"},
        {cp1252, "windows-1252", "Pe\xc3\xb1" "a, Jos\xc3\xa9"},
        {utf8, "windows-1252", "Pe\xc3\x83\xc2\xb1" "a, Jos\xc3\x83\xc2\xa9"},  // as the person asked
    };
    for (const Case& c : cases) {
        // Both tables are emptied so that the single-row SELECT NAME below reads only this case's
        // name.
        env.exec(QStringLiteral("DELETE FROM TRANSACT"));
        env.exec(QStringLiteral("DELETE FROM NAMELIST"));
        // The appended [file] section's encoding takes effect over kMap's encoding=auto, as the
        // differing results show.
        const Result r = import(c.bytes, false, nullptr, kMap + "[file]\nencoding=" + c.encoding + "\n");
        ASSERT_EQ(r.outcome, Result::Outcome::Imported) << r.report().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(env.value(QStringLiteral("SELECT NAME FROM NAMELIST")).toString(), QString::fromUtf8(c.expected))
            << c.encoding;
    }
}

TEST_F(TransactionImportTest, AMapThatDoesNotFitTheFileOrARunawayQuoteWritesNothing) {
    struct Case {
        QByteArray bytes;
        const char* error;
    };
    const Case cases[] = {
        {crlf({"When,How Much", "01/05/2025,10"}), "date=Date"},
        {crlf({kHeading, "01/05/2025,10,Small,,,,,,,,,\"never closed"}) + QByteArray(1100000, 'x'),
         "line 2 runs on for more than a million characters"},
    };
    for (const Case& c : cases) {
        const Result r = import(c.bytes);
        // Both are Failed rather than Refused, and neither writes anything.
        EXPECT_EQ(r.outcome, Result::Outcome::Failed);
        EXPECT_TRUE(r.error.contains(QLatin1String(c.error))) << r.error.toStdString();
        EXPECT_EQ(rows(), 0);
    }
}

}  // namespace
