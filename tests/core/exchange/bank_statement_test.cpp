/*
 * Tests that bank statements are read from OFX bytes, both the SGML form with unclosed elements
 * and the XML form, and from CSV files, either through a column map or by their headings. The
 * tests also check that any bad record refuses the whole statement with an exact message and no
 * lines. Summary flattens the parsed lines into one string, so a single comparison checks every
 * field of every line and their order.
 */
#include <gtest/gtest.h>

#include "core/exchange/bank_statement.h"
#include "core/exchange/exchange_fixture.h"

namespace {

using Reconciliation::StatementLine;

// Each line becomes "date amount [check] description fitId", and the lines are joined with '|'. An
// empty check number shows as "[]", and an empty fitId leaves a trailing space, which the CSV
// expectations below rely on.
QString Summary(const QList<StatementLine>& lines) {
    QStringList out;
    for (const auto& l : lines)
        out << QStringLiteral("%1 %2 [%3] %4 %5")
                   .arg(l.date.toString(QStringLiteral("MM/dd/yyyy")), l.amount.toPlainString(), l.checkNumber,
                        l.description, l.fitId);
    return out.join(QLatin1Char('|'));
}

// An SGML OFX 1 file as banks send it, STMTTRN records left unclosed and one without CHECKNUM;
// the XML form of OFX 2 with closed elements and an entity in a name.
TEST(BankStatementTest, ReadsOfxRecordsWithAndWithoutCheckNumbers) {
    const QByteArray sgml =
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nCHARSET:1252\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
        "<BANKTRANLIST><DTSTART>20250301\r\n"
        "<STMTTRN>\r\n<TRNTYPE>CHECK\r\n<DTPOSTED>20250316120000.000[-7:MST]\r\n<TRNAMT>-300.00\r\n"
        "<FITID>A1\r\n<CHECKNUM>1002\r\n<NAME>CHECK 1002\r\n"
        "<STMTTRN>\r\n<TRNTYPE>DEP\r\n<DTPOSTED>20250312\r\n<TRNAMT>400.5\r\n<FITID>A2\r\n<NAME>DEPOSIT\r\n"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>1100.50</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
    const auto a = BankStatement::ParseOfx(sgml);
    ASSERT_TRUE(a.ok()) << a.error.toStdString();
    // Lines keep file order, not date order. A DTPOSTED with a time and zone yields only its date.
    // The SGML record without CHECKNUM ends at the next STMTTRN and gets an empty check number.
    // The amount 400.5 comes back as 400.50.
    EXPECT_EQ(Summary(a.lines), QStringLiteral("03/16/2025 -300.00 [1002] CHECK 1002 A1|03/12/2025 400.50 [] DEPOSIT A2"));

    const QByteArray xml =
        "<?xml version=\"1.0\"?><?OFX OFXHEADER=\"200\"?><OFX><BANKTRANLIST>"
        "<STMTTRN><TRNTYPE>FEE</TRNTYPE><DTPOSTED>20250331</DTPOSTED><TRNAMT>-12.00</TRNAMT>"
        "<FITID>B1</FITID><NAME>FEE &amp; CHARGES</NAME></STMTTRN></BANKTRANLIST></OFX>";
    const auto b = BankStatement::ParseOfx(xml);
    ASSERT_TRUE(b.ok()) << b.error.toStdString();
    // The entity "&amp;" in NAME is decoded to a plain '&'.
    EXPECT_EQ(Summary(b.lines), QStringLiteral("03/31/2025 -12.00 [] FEE & CHARGES B1"));
}

TEST(BankStatementTest, RefusesOfxThatIsNoStatement) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Transactions are numbered from 1 in messages. A seven-digit date fails as "not an OFX date"
    // before its month is checked. A well-formed date with month 13 fails as "no date". Three
    // decimals fail as fractions of a cent.
    const Case cases[] = {
        {"<OFX><BANKTRANLIST></BANKTRANLIST></OFX>", "The file holds no statement transactions (STMTTRN)."},
        {"<OFX><STMTTRN><DTPOSTED>2025031<TRNAMT>5</STMTTRN></OFX>",
         "Transaction 1 of the statement: the date \"2025031\" is not an OFX date"},
        {"<OFX><STMTTRN><DTPOSTED>20251301<TRNAMT>5</STMTTRN></OFX>",
         "Transaction 1 of the statement: the date \"20251301\" is no date"},
        {"<OFX><STMTTRN><DTPOSTED>20250301<TRNAMT>5.001</STMTTRN></OFX>",
         "Transaction 1 of the statement: the amount \"5.001\" has fractions of a cent"},
        {"<OFX><STMTTRN><DTPOSTED>20250301<TRNAMT>five</STMTTRN></OFX>",
         "Transaction 1 of the statement: \"five\" is not an amount"},
    };
    for (const Case& c : cases) {
        const auto r = BankStatement::ParseOfx(QByteArray(c.text));
        EXPECT_EQ(r.error, QString::fromLatin1(c.error)) << c.text;
        // A refused statement hands back no lines at all, not the records read before the bad one.
        EXPECT_TRUE(r.lines.isEmpty()) << c.text;
    }
}

// The fixture supplies file() for paths in a scratch directory and WriteBytes to fill them.
class BankStatementFileTest : public ExchangeTest {};

TEST_F(BankStatementFileTest, ReadsCsvThroughAMapOrByItsHeadings) {
    // Debit and credit columns named by a map, dates written yyyy-mm-dd.
    WriteBytes(file(QStringLiteral("bank.csv")),
               "Posted,Details,Withdrawal,Deposit,Chk\n"
               "2025-03-16,\"CHECK, 1002\",300.00,,1002\n"
               "2025-03-12,DEPOSIT,,\"1,400.50\",\n"
               ",,,,\n");
    ImportMap::Map map;
    QString error;
    ASSERT_TRUE(ImportMap::Parse("[file]\ndate-format=yyyy-mm-dd\n[columns]\ndate=Posted\ndebit=Withdrawal\n"
                                 "credit=Deposit\ndescription=Details\ncheck=Chk\n",
                                 &map, &error, &BankStatement::Fields()))
        << error.toStdString();
    const auto r = BankStatement::Read(file(QStringLiteral("bank.csv")), &map);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // The withdrawal 300.00 becomes -300.00, and the quoted deposit "1,400.50" loses its thousands
    // separator. The all-empty last row adds no line, and CSV lines carry no fitId, hence the
    // trailing spaces.
    EXPECT_EQ(Summary(r.lines), QStringLiteral("03/16/2025 -300.00 [1002] CHECK, 1002 |03/12/2025 1400.50 [] DEPOSIT "));
    // The transaction import's own map knows no debit column.
    EXPECT_FALSE(ImportMap::Parse("[columns]\ndebit=Withdrawal\n", &map, &error));

    // Without a map: the usual headings and a signed amount.
    WriteBytes(file(QStringLiteral("plain.csv")), "Date,Description,Amount,Check Number\n03/31/2025,SERVICE FEE,-12.00,\n");
    // With no map, the headings Date, Description, Amount and Check Number are found by name, and
    // an empty check cell gives "[]".
    const auto p = BankStatement::Read(file(QStringLiteral("plain.csv")), nullptr);
    ASSERT_TRUE(p.ok()) << p.error.toStdString();
    EXPECT_EQ(Summary(p.lines), QStringLiteral("03/31/2025 -12.00 [] SERVICE FEE "));
}

TEST_F(BankStatementFileTest, ABadLineRefusesTheStatementWithItsLineNumber) {
    struct Case {
        const char* csv;
        const char* error;
    };
    const Case cases[] = {
        {"Date,Amount\n03/01/2025,5\n03/02/2025,abc\n", "Line 3: \"abc\" is not an amount"},
        {"Date,Amount\n13/45/2025,5\n", "Line 2: the date \"13/45/2025\" does not exist"},
        {"Date,Debit,Credit\n03/01/2025,5,6\n", "Line 2: give either a debit or a credit"},
        {"Description,Amount\nX,5\n",
         "The statement needs a date column and an amount column (or debit and credit columns)."},
        {"Date,Amount\n03/01/2025,\"5\n", "Line 2: a quoted value runs to the end of the file"},
    };
    for (const Case& c : cases) {
        WriteBytes(file(QStringLiteral("bad.csv")), c.csv);
        const auto r = BankStatement::Read(file(QStringLiteral("bad.csv")), nullptr);
        EXPECT_TRUE(r.lines.isEmpty()) << c.csv;
        // Only the start of each message is compared, so text after it may vary.
        EXPECT_TRUE(r.error.startsWith(QString::fromLatin1(c.error)))
            << c.csv << " gave " << r.error.toStdString();
    }
}

}  // namespace
