/*
 * Tests the tab-separated backup file and its restore. The file's lines end in CR LF: a header
 * pair, then for each table a "!TABLE" column line followed by "TABLE" rows, then optionally a
 * history section and a "!END" line of counts. It covers the helpers that format, parse and encode
 * values, whole backups written from and restored into TestEnv databases through a Tdm, and the
 * many ways a restore refuses a file while keeping the previous rows. Each test builds data or a
 * file, calls WriteBackupFile or RestoreBackupFile, then checks the prompter's messages and the
 * stored rows. The CLI tests repeat backup and restore through the command-line program when
 * LEDRA_CLI is set.
 */
#include "core/exchange/backup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QRandomGenerator>

#include "platform/clock.h"
#include "store/opt_data.h"
#include "store/sql_text.h"
#include "store/version_info.h"
#include "support/cli_runner.h"
#include "support/test_env.h"

using namespace BackupFormat;

namespace {

const QString kRestoredAt = QStringLiteral("06/01/2024 10:20:30");
// A fixed clock for restores that fill empty timestamps or dates, so the filled values can be
// compared exactly.
const QDateTime kNow(QDate(2024, 6, 1), QTime(10, 20, 30));

// An unreadable file yields an empty array, so a missing file compares unequal to any expected
// content instead of stopping the test here.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The file's lines, decoded; fails the test when a line does not end with CR LF.
QStringList readLines(const QString& path) {
    const QByteArray bytes = readBytes(path);
    // Splitting on LF leaves an empty piece after the final CR LF; that piece and blank lines are
    // skipped. Every kept line must end in CR, which is chopped before decoding from the file's
    // single-byte encoding.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList lines;
    for (const QByteArray& raw : bytes.split('\n')) {
        if (raw.isEmpty()) continue;
        EXPECT_TRUE(raw.endsWith('\r')) << raw.toStdString();
        lines << Decode(raw.chopped(1));
    }
    return lines;
}

void writeLines(const QString& path, const QStringList& lines) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Every line, the last included, gets CR LF, the same layout the writer produces; Encode turns
    // the text into the file's bytes.
    f.write(Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

QString tabs(const QStringList& fields) {
    return fields.join(QLatin1Char('\t'));
}

// The value of `column` in the row line of `table` whose first column is `key`.
QString field(const QStringList& lines, const QString& table, const QString& key,
              const QString& column, const QString& secondKey = QString()) {
    QStringList columns;
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // The most recent "!table" line gives the column positions, so a row is read by column
        // name even though each table has different columns. An unknown column gives index -1, and
        // QStringList::value then returns an empty string.
        if (f.first() == QLatin1Char('!') + table) columns = f;
        // secondKey tells apart rows that share a committee id, such as two NAMELIST rows of one
        // committee with different NAMEIDs.
        if (f.first() == table && f.value(1) == key &&
            (secondKey.isEmpty() || f.value(2) == secondKey))
            return f.value(columns.indexOf(column));
    }
    ADD_FAILURE() << "no row " << key.toStdString() << " in " << table.toStdString();
    return {};
}

// A valid header pair with the current product and version unless a case passes others. DATE packs
// year, month, day and time with no separators before the hour, as the writer does.
QStringList header(const QString& prod = kProduct,
                   const QString& ver = QString::number(VersionNumber())) {
    return {tabs({QStringLiteral("!HDR"), QStringLiteral("PROD"), QStringLiteral("VER"),
                  QStringLiteral("NAME"), QStringLiteral("DATE")}),
            tabs({QStringLiteral("HDR"), prod, ver, kName, QStringLiteral("2024060110:20:30")})};
}

// Column lines that name only some of each table's columns, in the order that orgRow, nameRow and
// smallBody's transaction fill them. Restores of these files show that a section may list fewer
// columns than the table has.
const QString kOrgsColumns = QStringLiteral(
    "!ORGS\tFILERID\tCOMMITTEETYPEID\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\tCHNAME\tTRNAME\tMODIFIED_"
    "DATE\tMODIFIED_USER");
const QString kNamesColumns = QStringLiteral(
    "!NAMELIST\tFILERID\tNAMEID\tNAMETS\tNAMETYPEID\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\tMODIFIED_"
    "DATE\tMODIFIED_USER");
const QString kTransColumns = QStringLiteral(
    "!TRANSACT\tFILERID\tTRANSID\tTRANSTS\tMASTERTRANSID\tTRANSDATE\tAMOUNT\tNAMEID\tCREDITACCOUNTI"
    "D\t"
    "DEBITACCOUNTID\tMODIFIED_DATE\tMODIFIED_USER");

// One ORGS row in kOrgsColumns order: committee type 1 and fixed address, officer and modified
// fields. Only the id and the name vary.
QString orgRow(const QString& filerId, const QString& name) {
    return tabs({QStringLiteral("ORGS"), filerId, QStringLiteral("1"), name,
                 QStringLiteral("1 MAIN ST"), QStringLiteral("TUCSON"), QStringLiteral("AZ"),
                 QStringLiteral("85701"), QStringLiteral("CHAIR"), QStringLiteral("TREASURER"),
                 QStringLiteral("03/01/2024"), QStringLiteral("USER")});
}
// One NAMELIST row in kNamesColumns order, with type 4 and a fixed timestamp, address and modified
// fields.
QString nameRow(const QString& filerId, const QString& id, const QString& name) {
    return tabs({QStringLiteral("NAMELIST"), filerId, id, QStringLiteral("03/01/2024 9:00:00 AM"),
                 QStringLiteral("4"), name, QStringLiteral("1 ELM ST"), QStringLiteral("TUCSON"),
                 QStringLiteral("AZ"), QStringLiteral("85701"), QStringLiteral("03/01/2024"),
                 QStringLiteral("USER")});
}

// A small valid file: one committee with one name and one transaction.
QStringList smallBody() {
    return {
        kOrgsColumns,
        orgRow(QStringLiteral("900-0001"), QStringLiteral("FROM FILE")),
        kNamesColumns,
        nameRow(QStringLiteral("900-0001"), QStringLiteral("1"), QStringLiteral("ACME")),
        kTransColumns,
        QStringLiteral(
            "TRANSACT\t900-0001\t1\t03/01/2024\t1\t03/01/2024\t25\t1\t700\t400\t03/01/2024\tUSER")};
}

// The data a restore must not disturb when it fails.
void addPreviousData(TestEnv& env) {
    // Rows under a committee that no test file contains. Their survival shows that a refused
    // restore changed nothing, and their absence shows that a good restore replaced everything.
    env.addCommittee(QStringLiteral("111-1111"), QStringLiteral("PREVIOUS COMMITTEE"));
    for (int id : {1, 2})
        env.exec(
            QStringLiteral(
                "INSERT INTO NAMELIST (FILERID, NAMEID, NAMETS, NAMETYPEID, NAME, ADDRESS1, CITY, "
                "STATE, ZIP, MODIFIED_DATE, MODIFIED_USER, DELETED) VALUES ('111-1111', %1, "
                "'01/02/2024', 4, 'VENDOR %1', '1 ST', 'TUCSON', 'AZ', '85701', '01/02/2024', "
                "'USER', 'F')")
                .arg(id));
    env.exec(QStringLiteral(
        "INSERT INTO TRANSACT (FILERID, TRANSID, TRANSTS, MASTERTRANSID, TRANSDATE, AMOUNT, "
        "NAMEID, CREDITACCOUNTID, DEBITACCOUNTID, MODIFIED_DATE, MODIFIED_USER, DELETED) VALUES "
        "('111-1111', 1, '01/02/2024', 1, '01/02/2024', 75.25, 1, 700, 400, '01/02/2024', "
        "'USER', 'F')"));
}

void expectPreviousData(TestEnv& env) {
    // Counts over whole tables, not just 111-1111, so a refused restore that left even one stray
    // row fails the check.
    EXPECT_EQ(env.value(QStringLiteral("select count(*) from ORGS")).toInt(), 1);
    EXPECT_EQ(env.value(QStringLiteral("select trim(NAME) from ORGS where FILERID = '111-1111'"))
                  .toString(),
              QStringLiteral("PREVIOUS COMMITTEE"));
    EXPECT_EQ(env.value(QStringLiteral("select count(*) from NAMELIST where FILERID = '111-1111'"))
                  .toInt(),
              2);
    EXPECT_EQ(env.value(QStringLiteral("select count(*) from NAMELIST")).toInt(), 2);
    EXPECT_EQ(env.value(QStringLiteral("select AMOUNT from TRANSACT where FILERID = '111-1111'"))
                  .toDouble(),
              75.25);
    EXPECT_EQ(env.value(QStringLiteral("select count(*) from TRANSACT")).toInt(), 1);
}

// Keeps every progress call in order, so tests can check the caption, the step names, the last
// position and that finish was called.
struct RecordingSink : ProgressSink {
    QStringList captions, steps;
    QList<int> positions;
    bool finished = false;
    void setCaption(const QString& c) override { captions << c; }
    void setStep(const QString& s) override { steps << s; }
    void setPosition(int p) override { positions << p; }
    void finish() override { finished = true; }
};

// Two committees with names and transactions of many kinds.
void addRichData(TestEnv& env) {
    // Values that test the format: characters the single-byte encoding holds (Ñ, É), apostrophes
    // and double quotes, a tab and a CR LF inside values, NULLs in optional columns, negative and
    // fractional amounts, and times at midnight, noon and one second before midnight.
    env.addCommittee(QStringLiteral("001-0001"), QStringLiteral("FRIENDS OF PEÑA"));
    env.addCommittee(QStringLiteral("002-0002"), QStringLiteral("CITIZENS FOR CAFÉ"), 14);
    env.exec(QStringLiteral(
        "UPDATE ORGS SET CANDNAME = 'O''BRIEN, PAT', CANDYEAR = 2024, REG_DATE = '01/15/2023', "
        "GENREPORTFLAG = 'Y', GENREPORTDATE = '07/15/2024', OUTOFSTATE = 'F', CANDOFFICEID = 1001, "
        "EMAIL = 'josé@example.org', MODIFIED_DATE = '02/01/2024 08:07:06' WHERE FILERID = "
        "'001-0001'"));
    env.exec(QStringLiteral(
        "UPDATE ORGS SET MODIFIED_DATE = '02/01/2024 23:59:59' WHERE FILERID = '002-0002'"));
    // Placeholders %5 to %9 take SQL that is already quoted or the word NULL, which is why the
    // Name fields below carry their own quotes.
    const QString names = QStringLiteral(
        "INSERT INTO NAMELIST (FILERID, NAMEID, NAMETS, NAMETYPEID, NAME, ADDRESS1, CITY, STATE, "
        "ZIP, USER4, "
        "PACID, EMPLOYER, MODIFIED_DATE, MODIFIED_USER, DELETED) VALUES ('%1', %2, '%3', %4, %5, "
        "%6, 'TUCSON', "
        "'AZ', '85701-1234', %7, %8, %9, '03/01/2024 09:15:00', 'USER', 'F')");
    struct Name {
        const char* filer;
        int id;
        const char* ts;
        int type;
        QString name, address, user4, pacid, employer;
    };
    const QList<Name> rows = {
        {"001-0001", 1, "03/01/2024 09:15:00", 1, SqlQuote(QStringLiteral("PEÑA, JOSÉ")),
         SqlQuote(QStringLiteral("12 CALLE DE LA PEÑA")), QStringLiteral("'IND'"),
         QStringLiteral("NULL"), QStringLiteral("'CAFÉ \"LA ROSA\"'")},
        {"001-0001", 2, "03/02/2024", 4, SqlQuote(QStringLiteral("O'BRIEN PRINTING")),
         QStringLiteral("'5 MAIN'"), QStringLiteral("NULL"), QStringLiteral("NULL"),
         QStringLiteral("NULL")},
        {"001-0001", 3, "03/02/2024 12:00:00", 2, QStringLiteral("'ARIZONA PAC'"),
         QStringLiteral("'9 PAC WAY'"), QStringLiteral("'PAC'"), QStringLiteral("'123-4567'"),
         QStringLiteral("NULL")},
        {"002-0002", 1, "03/03/2024 00:00:01", 1, QStringLiteral("'SMITH, JOHN'"),
         QStringLiteral("'1 ELM'"), QStringLiteral("'FAM'"), QStringLiteral("NULL"),
         QStringLiteral("'SCHOOL' || ASCII_CHAR(9) || 'DISTRICT'")},
    };
    // QString::arg fills the lowest-numbered placeholder left. The single-value calls fill %1 to
    // %4, and the five-string call fills %5 to %9.
    for (const Name& n : rows)
        env.exec(names.arg(QLatin1String(n.filer))
                     .arg(n.id)
                     .arg(QLatin1String(n.ts))
                     .arg(n.type)
                     .arg(n.name, n.address, n.user4, n.pacid, n.employer));

    // %3 appears twice, so TRANSTS and MODIFIED_DATE get the same text.
    const QString trans = QStringLiteral(
        "INSERT INTO TRANSACT (FILERID, TRANSID, TRANSTS, MASTERTRANSID, TRANSDATE, AMOUNT, "
        "NAMEID, "
        "CREDITACCOUNTID, DEBITACCOUNTID, REFNO, RECEIPTNO, PAID, EVENTCODE, EVENTDATE, TRANSMEMO, "
        "DEPOSITBATCH, "
        "MODIFIED_DATE, MODIFIED_USER, CLEARED, DELETED, CANDIDATEID, STARTDATE, ENDDATE, "
        "MEDIATYPE) VALUES "
        "('%1', %2, '%3', %4, '%5', %6, %7, %8, %9, %10, %11, %12, %13, %14, %15, %16, '%3', "
        "'USER', 'F', 'F', "
        "%17, %18, %19, %20)");
    const QString null = QStringLiteral("NULL");
    auto add = [&](const char* filer, int id, const char* ts, int master, const char* date,
                   const char* amount, int name, int credit, int debit, const QStringList& rest) {
        QString sql = trans.arg(QLatin1String(filer))
                          .arg(id)
                          .arg(QLatin1String(ts))
                          .arg(master)
                          .arg(QLatin1String(date), QLatin1String(amount))
                          .arg(name)
                          .arg(credit)
                          .arg(debit);
        // rest supplies the eleven values for %10 to %20, one arg call each, filled in order.
        // Every call below passes eleven, from REFNO through MEDIATYPE.
        for (const QString& r : rest) sql = sql.arg(r);
        env.exec(sql);
    };
    // Contribution from an individual with an event.
    add("001-0001", 1, "03/15/2024 14:05:09", 1, "03/15/2024", "0.1", 1, 100, 210,
        {QStringLiteral("'1001'"), QStringLiteral("'R-7'"), null, QStringLiteral("'GALA'"),
         QStringLiteral("'03/10/2024'"), SqlQuote(QStringLiteral("DINNER AT CAFÉ")),
         QStringLiteral("'B1'"), null, null, null, null});
    // Contribution from a PAC.
    add("001-0001", 2, "03/16/2024 09:00:00", 2, "03/16/2024", "1234567.89", 3, 100, 220,
        {null, null, null, null, null, SqlQuote(QStringLiteral("O'BRIEN \"BIG\" CHECK")), null,
         null, null, null, null});
    // A bill and its payment (follow-up row).
    add("001-0001", 3, "03/17/2024 00:00:00", 3, "03/17/2024", "150", 2, 700, 400,
        {null, null, QStringLiteral("'T'"), null, null,
         QStringLiteral("'PRINTING' || ASCII_CHAR(13) || "
                        "ASCII_CHAR(10) || 'SIGNS'"),
         null, null, null, null, null});
    // The payment follow-up: MASTERTRANSID 3 ties it to the bill above.
    add("001-0001", 4, "03/18/2024 16:30:00", 3, "03/18/2024", "12.5", 2, 100, 700,
        {QStringLiteral("'2002'"), null, null, null, null, null, null, null, null, null, null});
    // In-kind contribution and its expenditure.
    add("001-0001", 5, "03/19/2024 10:00:00", 5, "03/19/2024", "300.75", 1, 500, 210,
        {null, null, null, null, null, QStringLiteral("'FOOD'"), null, null, null, null, null});
    // The expenditure half of the in-kind pair, tied to the contribution by MASTERTRANSID 5.
    add("001-0001", 6, "03/19/2024 10:01:00", 5, "03/19/2024", "300.75", 1, 510, 500,
        {null, null, null, null, null, null, null, null, null, null, null});
    // Loan received, interest and repayment.
    add("001-0001", 7, "03/20/2024 08:00:00", 7, "03/20/2024", "5000", 3, 100, 300,
        {null, null, null, null, null, null, null, null, null, null, null});
    // Interest a month later, tied to the loan by MASTERTRANSID 7.
    add("001-0001", 8, "04/20/2024 08:00:00", 7, "04/20/2024", "41.67", 3, 420, 100,
        {null, null, null, null, null, null, null, null, null, null, null});
    // The second committee's first transaction fills the trailing columns: CANDIDATEID 1, a start
    // and end date and a media type.
    add("002-0002", 1, "03/21/2024 11:11:11", 1, "03/21/2024", "1000000", 1, 410, 100,
        {null, null, null, null, null, QStringLiteral("'TV AD'"), null, QStringLiteral("1"),
         QStringLiteral("'04/01/2024'"), QStringLiteral("'04/30/2024'"),
         QStringLiteral("'TELEVISION'")});
    // Aggregate small contributions: no name.
    add("002-0002", 2, "03/22/2024 11:11:11", 2, "03/22/2024", "-25.5", 0, 100, 200,
        {null, null, null, null, null, null, null, null, null, null, null});
    // A report the filing service accepted, with a few of its summary amounts.
    env.exec(QStringLiteral(
        "INSERT INTO FILINGS (FILERID, FILINGID, FILEDAT, CYCLE, PERIODID, CUSTOM, CYCLESTART, BEGINDATE, "
        "ENDDATE, REPORTNAME, RECEIPT, SUMMARYDATA2A, SUMMARYDATA7A, SUMMARYDATA7B, SUMMARYP2_D14B) VALUES "
        "('001-0001', 1, '04/10/2024 09:15:30', 2024, 6, 'N', '01/01/2021', '01/01/2024', '03/31/2024', "
        "'2024 1st Quarter Report', 'R-2024-0042', 0, 5123.45, 5123.45, 150)"));
}

}  // namespace

TEST(BackupFormatTest, ValuesAreWrittenAndReadAsTheFileExpects) {
    // Amounts are written with no trailing zeros and no exponent: 150 stays "150", 1000000 stays
    // "1000000", and 0.1 prints as "0.1".
    EXPECT_EQ(FormatFloat(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(FormatFloat(150), QStringLiteral("150"));
    EXPECT_EQ(FormatFloat(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(FormatFloat(1234567.89), QStringLiteral("1234567.89"));
    EXPECT_EQ(FormatFloat(1000000), QStringLiteral("1000000"));
    EXPECT_EQ(FormatFloat(-25.5), QStringLiteral("-25.5"));
    EXPECT_EQ(FormatFloat(0), QStringLiteral("0"));

    const QDate d(2024, 3, 5);
    // A time of exactly midnight drops the time part. Other times use a 12-hour clock with an
    // unpadded hour and AM or PM, so 14:05:09 becomes 2:05:09 PM and 00:30 becomes 12:30:00 AM.
    EXPECT_EQ(FormatDateTime(QDateTime(d, QTime(0, 0))), QStringLiteral("03/05/2024"));
    EXPECT_EQ(FormatDateTime(QDateTime(d, QTime(14, 5, 9))),
              QStringLiteral("03/05/2024 2:05:09 PM"));
    EXPECT_EQ(FormatDateTime(QDateTime(d, QTime(0, 30, 0))),
              QStringLiteral("03/05/2024 12:30:00 AM"));
    EXPECT_EQ(FormatDateTime(QDateTime(d, QTime(12, 0, 1))),
              QStringLiteral("03/05/2024 12:00:01 PM"));
    // Milliseconds are not written, and 400 ms past midnight is still written as the date alone.
    EXPECT_EQ(FormatDateTime(QDateTime(d, QTime(0, 0, 0, 400))), QStringLiteral("03/05/2024"));

    // Text stays on one line: the tab, the CR and the LF each become one space, which is why two
    // spaces stand between B and C.
    EXPECT_EQ(FormatValue(QStringLiteral("A\tB\r\nC"), ColumnKind::Text), QStringLiteral("A B  C"));
    // FixedText drops the padding the database keeps after short values.
    EXPECT_EQ(FormatValue(QStringLiteral("001-0001            "), ColumnKind::FixedText),
              QStringLiteral("001-0001"));
    // A NULL integer is written as an empty field.
    EXPECT_EQ(FormatValue(QVariant(QMetaType::fromType<int>()), ColumnKind::Integer), QString());

    // Old or differently cased column names in older files map to the current ones, including
    // CANDINCUMBANT spelled as the table spells it.
    EXPECT_EQ(MapColumnName(QStringLiteral("memo")), QStringLiteral("TRANSMEMO"));
    EXPECT_EQ(MapColumnName(QStringLiteral("Fax")), QStringLiteral("FAXPHONE"));
    EXPECT_EQ(MapColumnName(QStringLiteral("CandIncumbent")), QStringLiteral("CANDINCUMBANT"));
    EXPECT_EQ(MapColumnName(QStringLiteral("entered_date")), QStringLiteral("TRANSTS"));
    EXPECT_EQ(MapColumnName(QStringLiteral("CANDOFFICE")), QStringLiteral("CANDOFFICEID"));
    EXPECT_EQ(MapColumnName(QStringLiteral("CANDCOUNTY")), QStringLiteral("CANDCOUNTYID"));
    EXPECT_EQ(MapColumnName(QStringLiteral("name")), QStringLiteral("NAME"));

    // Characters the single-byte encoding holds take one byte each, and Ж, which it lacks, becomes
    // "?". Decode maps the bytes back to the same characters.
    const QByteArray bytes = Encode(QStringLiteral("PEÑA é € Ж"));
    EXPECT_EQ(bytes, QByteArray("PE\xD1"
                                "A \xE9 \x80 ?"));
    EXPECT_EQ(Decode(QByteArray("PE\xD1"
                                "A \x80")),
              QStringLiteral("PEÑA €"));
}

TEST(BackupFormatTest, ParsingConvertsOrExplains) {
    // Column takes a name, a kind and whether a value is required, then an integer range and a
    // text width. 40000 is refused for the range 2 and 3000000000 for the range 4, and the width 2
    // cuts the missing-value marker to "<m".
    const Column text{QStringLiteral("NAME"), ColumnKind::Text, true};
    const Column optionalText{QStringLiteral("ADDRESS2"), ColumnKind::Text, false};
    const Column integer{QStringLiteral("NAMEID"), ColumnKind::Integer, true, 4};
    const Column small{QStringLiteral("CANDYEAR"), ColumnKind::Integer, false, 2};
    const Column amount{QStringLiteral("AMOUNT"), ColumnKind::Float, true};
    const Column date{QStringLiteral("EVENTDATE"), ColumnKind::DateTime, false};
    const Column narrow{QStringLiteral("STATE"), ColumnKind::Text, true, 0, 2};
    struct Case {
        Column column;
        QString text;
        QVariant expected;  // invalid QVariant: NULL
        QString error;      // empty: converts
    };
    // Empty required text becomes kMissingValue, while empty optional text and an empty integer
    // become NULL. Dates accept single-digit parts and 24-hour times, 12/30/1899 and 00/00/0000
    // read as NULL, and an impossible day or an ISO date is an error.
    const QList<Case> cases = {
        {text, QString(), kMissingValue, {}},
        {narrow, QString(), QStringLiteral("<m"), {}},  // the marker must fit, or the row is refused
        {optionalText, QString(), {}, {}},
        {text, QStringLiteral("O'BRIEN"), QStringLiteral("O'BRIEN"), {}},
        {integer, QStringLiteral("-42"), qlonglong(-42), {}},
        {integer, QString(), {}, {}},
        {integer, QStringLiteral("4x"), {}, QStringLiteral("'4x' is not a valid integer value")},
        {integer,
         QStringLiteral("3000000000"),
         {},
         QStringLiteral("'3000000000' is not a valid integer value")},
        {small,
         QStringLiteral("40000"),
         {},
         QStringLiteral("'40000' is not a valid integer value")},
        {amount, QStringLiteral("1234567.89"), 1234567.89, {}},
        {amount, QStringLiteral("1e+06"), 1000000.0, {}},
        {amount,
         QStringLiteral("12,50"),
         {},
         QStringLiteral("'12,50' is not a valid floating point value")},
        {date, QStringLiteral("03/05/2024"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)), {}},
        {date,
         QStringLiteral("3/5/2024 2:05:09 PM"),
         QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9)),
         {}},
        {date,
         QStringLiteral("03/05/2024 12:10:00 AM"),
         QDateTime(QDate(2024, 3, 5), QTime(0, 10)),
         {}},
        {date,
         QStringLiteral("03/05/2024 17:45:00"),
         QDateTime(QDate(2024, 3, 5), QTime(17, 45)),
         {}},
        {date, QStringLiteral("12/30/1899"), {}, {}},
        {date, QStringLiteral("00/00/0000"), {}, {}},
        {date,
         QStringLiteral("02/30/2024"),
         {},
         QStringLiteral("'02/30/2024' is not a valid date and time")},
        {date,
         QStringLiteral("2024-03-05"),
         {},
         QStringLiteral("'2024-03-05' is not a valid date and time")},
    };
    // The result must be true exactly when no error is expected, with the error text matched
    // exactly. On success the value is compared, and an invalid expected value means NULL.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column.name.toStdString() + " <" + c.text.toStdString() + ">");
        QVariant value;
        QString error;
        const bool ok = ParseValue(c.text, c.column, &value, &error);
        EXPECT_EQ(ok, c.error.isEmpty());
        EXPECT_EQ(error, c.error);
        if (!ok) continue;
        if (!c.expected.isValid())
            EXPECT_TRUE(value.isNull());
        else
            EXPECT_EQ(value, c.expected);
    }
}

// Writes rich data, restores the file into a database holding other data, writes that again and
// expects the same lines apart from the header time. Every value must therefore survive a write
// and a read unchanged.
TEST(BackupRestoreTest, RoundTripThroughAnEmptyDatabaseGivesTheSameFile) {
    QTemporaryDir files;
    const QString first = files.filePath(QStringLiteral("first.lbk"));
    const QString second = files.filePath(QStringLiteral("second.lbk"));
    {
        TestEnv env;
        addRichData(env);
        Tdm& dm = env.openTdm();
        // This clock is the time the header's DATE field carries, packed as 2024050607:08:09
        // below.
        Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        RecordingSink sink;
        // The tables alone: the change history of the two databases differs by the restore.
        ASSERT_TRUE(WriteBackupFile(dm, first, &sink, false));
        // A good write shows exactly one message, the success notice.
        EXPECT_EQ(env.prompter().texts(),
                  QStringList{QStringLiteral(
                      "Data backed up successfully. This file is for your security and is "
                      "not intended to be used for electronic filing.")});
        // A successful write records its path in the options.
        EXPECT_EQ(dm.opt().BackupFile, first);
        EXPECT_EQ(sink.captions, QStringList{QStringLiteral("Backing up Campaign Finance Data")});
        EXPECT_EQ(sink.steps, (QStringList{QStringLiteral("Writing Organization Data"),
                                           QStringLiteral("Writing Names Data"),
                                           QStringLiteral("Writing Transactions Data"),
                                           QStringLiteral("Writing Filings Data")}));
        // Progress ends at 100, and finish is called.
        EXPECT_EQ(sink.positions.last(), 100);
        EXPECT_TRUE(sink.finished);
    }

    const QStringList lines = readLines(first);
    // 2 header lines, 4 column lines, 2 + 4 + 10 + 1 rows, the end mark: no value broke a line.
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(lines.last(), QStringLiteral("!END\t2\t4\t10"));
    EXPECT_EQ(lines[0], QStringLiteral("!HDR\tPROD\tVER\tNAME\tDATE"));
    EXPECT_EQ(lines[1], QStringLiteral("HDR\tLEDRA BOOKS 7\t%1\tDATA BACKUP\t2024050607:08:09")
                            .arg(VersionNumber()));
    // The column line includes columns the inserts never set, such as ADDRESS2, so every table
    // column is written whether or not it holds a value.
    EXPECT_TRUE(lines[2].startsWith(
        QStringLiteral("!ORGS\tFILERID\tCOMMITTEETYPEID\tNAME\tADDRESS1\tADDRESS2\t")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\tTERM_DATE\tCHEMAIL\tTREMAIL")));
    EXPECT_EQ(
        lines[5],
        QStringLiteral(
            "!NAMELIST\tFILERID\tNAMEID\tNAMETS\tNAMETYPEID\tNAME\tADDRESS1\tADDRESS2\tCITY\tSTATE"
            "\t"
            "ZIP\tPHONE\tOCCUPATION\tEMPLOYER\tPACID\tFAXPHONE\tEMAIL\tUSER1\tUSER2\tUSER3\tUSER4\t"
            "OFFICEID\tAFFILIATION\tCOUNTYID\tMODIFIED_DATE\tMODIFIED_USER\tDELETED\tCANDYEAR"));
    // Every column in table order, the values as the column types say.
    EXPECT_EQ(
        lines[11],
        QStringLiteral("TRANSACT\t001-0001\t1\t03/15/2024 2:05:09 PM\t1\t03/15/2024\t0.1\t1\t100\t"
                       "210\t\t1001\tR-7\t\tGALA\t03/10/2024\tDINNER AT CAFÉ\t\tB1\t"
                       "03/15/2024 2:05:09 PM\tUSER\tF\tF\t\t\t\t\t"));
    EXPECT_EQ(field(lines, QStringLiteral("ORGS"), QStringLiteral("001-0001"),
                    QStringLiteral("REG_DATE")),
              QStringLiteral("01/15/2023"));
    // 23:59:59 is written as 11:59:59 PM.
    EXPECT_EQ(field(lines, QStringLiteral("ORGS"), QStringLiteral("002-0002"),
                    QStringLiteral("MODIFIED_DATE")),
              QStringLiteral("02/01/2024 11:59:59 PM"));
    // The tab inside EMPLOYER comes out as a single space.
    EXPECT_EQ(field(lines, QStringLiteral("NAMELIST"), QStringLiteral("002-0002"),
                    QStringLiteral("EMPLOYER"), QStringLiteral("1")),
              QStringLiteral("SCHOOL DISTRICT"));
    // The CR LF inside the memo comes out as two spaces.
    EXPECT_EQ(field(lines, QStringLiteral("TRANSACT"), QStringLiteral("001-0001"),
                    QStringLiteral("TRANSMEMO"), QStringLiteral("3")),
              QStringLiteral("PRINTING  SIGNS"));
    // A million is written in full, with no exponent.
    EXPECT_EQ(field(lines, QStringLiteral("TRANSACT"), QStringLiteral("002-0002"),
                    QStringLiteral("AMOUNT"), QStringLiteral("1")),
              QStringLiteral("1000000"));
    EXPECT_TRUE(lines[21].startsWith(QStringLiteral(
        "!FILINGS\tFILERID\tFILINGID\tFILEDAT\tCYCLE\tPERIODID\tCUSTOM\tCYCLESTART\tBEGINDATE\tENDDATE\t"
        "REPORTNAME\tRECEIPT\tSUMMARYDATA1A\tSUMMARYDATA1B\t")));
    // SUMMARYDATA2A was stored as 0 and is written as "0", while the NULL SUMMARYDATA columns
    // before it are written empty.
    EXPECT_TRUE(lines[22].startsWith(QStringLiteral(
        "FILINGS\t001-0001\t1\t04/10/2024 9:15:30 AM\t2024\t6\tN\t01/01/2021\t01/01/2024\t03/31/2024\t"
        "2024 1st Quarter Report\tR-2024-0042\t\t\t0\t\t")))
        << lines[22].toStdString();
    EXPECT_EQ(field(lines, QStringLiteral("FILINGS"), QStringLiteral("001-0001"), QStringLiteral("SUMMARYDATA7A")),
              QStringLiteral("5123.45"));
    // The name is stored in the file as single-byte characters, not as UTF-8.
    EXPECT_TRUE(
        readBytes(first).contains("PE\xD1"
                                  "A, JOS\xC9"));

    {
        TestEnv env;
        // A committee the file does not contain; it must be gone after the restore, which shows
        // the tables were emptied first.
        env.addCommittee(QStringLiteral("999-9999"), QStringLiteral("REPLACED"));
        Tdm& dm = env.openTdm();
        // The cutoff is set far ahead so the restore's reset of it to the start of 1960 is
        // visible.
        dm.setChangeCutoff(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
        RecordingSink sink;
        bool cleared = false;
        // The callback marks that the restore cleared the old data. The refused restores in later
        // tests expect it not to run.
        ASSERT_TRUE(RestoreBackupFile(dm, first, &sink, [&] { cleared = true; }))
            << env.prompter().texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(cleared);
        EXPECT_TRUE(env.prompter().messages().isEmpty())
            << env.prompter().texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dm.opt().BackupFile, first);
        // A restore sets the change cutoff to a fixed early value, whatever it was before.
        EXPECT_EQ(dm.changeCutoff(), QDateTime(QDate(1960, 1, 1), QTime(0, 0)));
        // The indexes count the restored rows, not the empty tables they were made on.
        EXPECT_GT(dm.queryValue(QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES "
                                               "WHERE RDB$INDEX_NAME = 'IX_TRANSACT_NAME'"))
                      .toDouble(),
                  0.0);
        EXPECT_EQ(sink.captions, QStringList{QStringLiteral("Restoring data")});
        EXPECT_EQ(sink.steps, QStringList{QStringLiteral("File Processing Progress")});
        EXPECT_EQ(sink.positions.last(), 100);

        EXPECT_EQ(env.value(QStringLiteral("select count(*) from ORGS where FILERID = '999-9999'"))
                      .toInt(),
                  0);
        EXPECT_EQ(
            env.value(QStringLiteral(
                          "select NAME from NAMELIST where FILERID = '001-0001' and NAMEID = 1"))
                .toString(),
            QStringLiteral("PEÑA, JOSÉ"));
        // The 12-hour time read from the file is stored as 14:05:09.
        EXPECT_EQ(
            env
                .value(QStringLiteral(
                    "select TRANSTS from TRANSACT where FILERID = '001-0001' and TRANSID = 1"))
                .toDateTime(),
            QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9)));
        EXPECT_EQ(
            env.value(QStringLiteral(
                          "select AMOUNT from TRANSACT where FILERID = '001-0001' and TRANSID = 2"))
                .toDouble(),
            1234567.89);
        EXPECT_EQ(env.value(QStringLiteral(
                                "select MASTERTRANSID from TRANSACT where FILERID = '001-0001' and "
                                "TRANSID = 4"))
                      .toInt(),
                  3);
        // Transaction 2 had no event date and is stored as NULL, not as some default date.
        EXPECT_TRUE(env.value(QStringLiteral(
                                  "select EVENTDATE from TRANSACT where FILERID = '001-0001' and "
                                  "TRANSID = 2"))
                        .isNull());

        // A new clock, so the header line is the only difference expected between the two files.
        Clock::setFixed(QDateTime(QDate(2024, 12, 31), QTime(23, 0, 0)));
        ASSERT_TRUE(WriteBackupFile(dm, second, nullptr, false));
    }

    QStringList again = readLines(second);
    ASSERT_EQ(again.size(), lines.size());
    EXPECT_EQ(again[1], QStringLiteral("HDR\tLEDRA BOOKS 7\t%1\tDATA BACKUP\t2024123123:00:00")
                            .arg(VersionNumber()));
    // The header line is copied over, so the loop compares data lines alone and names the first
    // one that differs.
    again[1] = lines[1];
    for (int i = 0; i < lines.size(); ++i) EXPECT_EQ(again[i], lines[i]) << "line " << i + 1;
}

TEST(BackupRestoreTest, EmptyTablesKeepTheirColumnLines) {
    TestEnv env;
    env.addCommittee(QStringLiteral("001-0001"), QStringLiteral("ONLY"));
    Tdm& dm = env.openTdm();
    const QString path = env.path(QStringLiteral("empty.lbk"));
    // The default call also writes the change history, unlike the round trip's calls that pass
    // false.
    ASSERT_TRUE(WriteBackupFile(dm, path));
    const QStringList lines = readLines(path);
    // The 10 lines are 2 header lines, the ORGS column line and row, three column lines of empty
    // sections, the history column line with its one row, and the end mark.
    ASSERT_EQ(lines.size(), 10);
    // The counts are committees, names and transactions, so 1, 0 and 0 here.
    EXPECT_EQ(lines[9], QStringLiteral("!END\t1\t0\t0"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("!ORGS\t")));
    EXPECT_TRUE(
        lines[3].startsWith(QStringLiteral("ORGS\t001-0001\t1\tONLY\t1 MAIN ST\t\tTUCSON\t")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("!NAMELIST\tFILERID\t")));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("!TRANSACT\tFILERID\t")));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("!FILINGS\tFILERID\t")));
    // The change history follows: the committee's row was added.
    EXPECT_EQ(lines[7], QStringLiteral("!HISTORY\tCHANGEID\tUNITID\tCHANGED_AT\tOSUSER\tWORKSTATION\tCOMMANDNAME\t"
                                       "TABLENAME\tCHANGEKIND\tFILERID\tROWKEY\tCHANGES"));
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("HISTORY\t"))) << lines[8].toStdString();
    EXPECT_TRUE(lines[8].contains(QStringLiteral("\tORGS\tI\t001-0001\t\t"))) << lines[8].toStdString();

    env.prompter().clear();
    // A file that carries a history section restores as well.
    EXPECT_TRUE(RestoreBackupFile(dm, path));
    EXPECT_TRUE(env.prompter().messages().isEmpty());
    EXPECT_EQ(env.value(QStringLiteral("select count(*) from ORGS")).toInt(), 1);
}

TEST(BackupRestoreTest, FilesOfOlderProgramsLackTheFilings) {
    TestEnv env;
    addRichData(env);
    Tdm& dm = env.openTdm();
    const QString path = env.path(QStringLiteral("with.lbk"));
    ASSERT_TRUE(WriteBackupFile(dm, path));
    QStringList lines = readLines(path);
    qsizetype filings = 0;
    while (filings < lines.size() && !lines.at(filings).startsWith(QStringLiteral("!FILINGS\t"))) ++filings;
    ASSERT_LT(filings, lines.size());

    // The same file as a program before the filings wrote it (nor the history and the end mark
    // after them): the database's filings go with the committees it held, none come back.
    const QString older = env.path(QStringLiteral("older.lbk"));
    writeLines(older, lines.mid(0, filings));
    env.prompter().clear();
    ASSERT_TRUE(RestoreBackupFile(dm, older)) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(env.prompter().messages().isEmpty());
    EXPECT_EQ(env.value(QStringLiteral("select count(*) from TRANSACT")).toInt(), 10);
    // The filings are emptied along with the rest, although the file held none.
    EXPECT_EQ(env.value(QStringLiteral("select count(*) from FILINGS")).toInt(), 0);

    // And the whole file brings the filing back.
    ASSERT_TRUE(RestoreBackupFile(dm, path));
    EXPECT_EQ(env.value(QStringLiteral("select RECEIPT from FILINGS where FILERID = '001-0001' and FILINGID = 1"))
                  .toString(),
              QStringLiteral("R-2024-0042"));
}

TEST(BackupRestoreTest, HeaderIsCheckedBeforeAnythingChanges) {
    struct Case {
        const char* what;
        QStringList head;
        QString message;  // empty: the restore goes ahead
    };
    // One above the program's version must be refused as newer.
    const QString upVersion = QString::number(VersionNumber() + 1);
    // The product must match exactly, letter case included. A version too large for an integer
    // counts as newer, while one that does not read as a number, or an older one, lets the restore
    // go ahead.
    const QList<Case> cases = {
        {"first line is not !HDR",
         {QStringLiteral("HDR\tPROD\tVER\tNAME\tDATE"), header()[1]},
         QStringLiteral("Error: invalid backup file")},
        {"empty file", {}, QStringLiteral("Error: invalid backup file")},
        {"newer version", header(kProduct, upVersion),
         QStringLiteral("Backup file is up version.  Cannot restore.\nUpgrade your software.")},
        {"product differs in case", header(QStringLiteral("Ledra Books 7")),
         QStringLiteral("Backup file is different product (Ledra Books 7).  Cannot "
                        "restore.\nContact provider for "
                        "more information.")},
        {"other product", header(QStringLiteral("OTHER BOOKS")),
         QStringLiteral("Backup file is different product (OTHER BOOKS).  Cannot restore.\nContact "
                        "provider for "
                        "more information.")},
        {"version too large for an integer", header(kProduct, QStringLiteral("99999999999")),
         QStringLiteral("Backup file is up version.  Cannot restore.\nUpgrade your software.")},
        {"version that is not a number", header(kProduct, QStringLiteral("7.2 beta")), QString()},
        {"older version", header(kProduct, QStringLiteral("6000000")), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        addPreviousData(env);
        Tdm& dm = env.openTdm();
        const QString path = env.path(QStringLiteral("h.lbk"));
        // Opening for writing creates a zero-byte file, the empty-file case.
        if (c.head.isEmpty()) {
            QFile empty(path);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        } else {
            writeLines(path, c.head + smallBody());
        }
        const QDateTime cutoff = dm.changeCutoff();
        bool cleared = false;
        // For a refused header the clearing callback must not run, showing nothing was deleted
        // before the check.
        const bool ok = RestoreBackupFile(dm, path, nullptr, [&] { cleared = true; });
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(cleared);
            EXPECT_TRUE(env.prompter().messages().isEmpty());
            EXPECT_EQ(env.value(QStringLiteral("select trim(FILERID) from ORGS")).toString(),
                      QStringLiteral("900-0001"));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(cleared);
            EXPECT_EQ(env.prompter().texts(), QStringList{c.message});
            // A refused restore leaves the change cutoff as it was.
            EXPECT_EQ(dm.changeCutoff(), cutoff);
            expectPreviousData(env);
        }
    }
}

TEST(BackupRestoreTest, FileErrorWhenTheFileCannotBeOpened) {
    TestEnv env;
    addPreviousData(env);
    Tdm& dm = env.openTdm();
    EXPECT_FALSE(RestoreBackupFile(dm, env.path(QStringLiteral("missing.lbk"))));
    ASSERT_EQ(env.prompter().texts().size(), 1);
    // The message starts with "File error: " and goes on with the reason the file could not be
    // opened.
    EXPECT_TRUE(env.prompter().texts()[0].startsWith(QStringLiteral("File error: ")));
    expectPreviousData(env);
}

TEST(BackupRestoreTest, OldAndIncompleteRowsAreReadAndFixed) {
    TestEnv env;
    addPreviousData(env);
    Tdm& dm = env.openTdm();
    // Empty timestamps and dates in this file are filled from this clock.
    Clock::setFixed(kNow);
    const QString path = env.path(QStringLiteral("old.lbk"));
    writeLines(
        path,
        header() +
            QStringList{
                // Old column names in any case; a long row (extra fields) and a short one (missing
                // last columns).
                kOrgsColumns + QStringLiteral("\tGENREPORTFLAG\tGENREPORTDATE\tTRIGGERLEVELPRIMARY"
                                              "\tCandIncumbent\tEMAIL"),
                orgRow(QStringLiteral("  001-0001 "), QStringLiteral(" FRIENDS  ")) +
                    QStringLiteral("\tY\t\t5000\tT\tfriends@example.org\tEXTRA\t12"),
                orgRow(QStringLiteral("002-0002"), QStringLiteral("SECOND")) +
                    QStringLiteral("\tY\t07/15/2024"),
                orgRow(QStringLiteral("003-0003"), QStringLiteral("THIRD")) +
                    QStringLiteral("\tY\t12/30/1899"),
                kNamesColumns + QStringLiteral("\tUSER4\tfax"),
                tabs({QStringLiteral("NAMELIST"), QStringLiteral("001-0001"), QStringLiteral("1"),
                      QString(), QStringLiteral("1"), QStringLiteral("  PEÑA, JOSÉ "), QString(),
                      QStringLiteral("TUCSON"), QStringLiteral("AZ"), QStringLiteral("85701"),
                      QStringLiteral("03/01/2024"), QStringLiteral("USER"), QString(),
                      QStringLiteral("(520)555-1212")}),
                QString(),  // a blank line is skipped
                tabs({QStringLiteral("NAMELIST"), QStringLiteral("001-0001"), QStringLiteral("2"),
                      QStringLiteral("03/01/2024 2:00:00 PM"), QStringLiteral("2"),
                      QStringLiteral("AZ PAC"), QStringLiteral("1 ST"), QStringLiteral("TUCSON"),
                      QStringLiteral("AZ"), QStringLiteral("85701"), QStringLiteral("03/01/2024"),
                      QStringLiteral("USER")}),
                QStringLiteral("!TRANSACT\tFILERID\tTRANSID\tENTERED_"
                               "DATE\tMASTERTRANSID\tTRANSDATE\tAMOUNT\tNAMEID\t"
                               "CREDITACCOUNTID\tDEBITACCOUNTID\tEVENTDATE\tMEMO\tMODIFIED_"
                               "DATE\tMODIFIED_USER"),
                tabs({QStringLiteral("TRANSACT"), QStringLiteral("001-0001"), QStringLiteral("1"),
                      QString(), QString(), QStringLiteral("03/15/2024"), QStringLiteral("150"),
                      QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("210"),
                      QStringLiteral("12/30/1899"), QStringLiteral(" DINNER "),
                      QStringLiteral("03/15/2024"), QStringLiteral("USER")}),
                tabs({QStringLiteral("TRANSACT"), QStringLiteral("001-0001"), QStringLiteral("2"),
                      QStringLiteral("03/16/2024 9:30:00 AM"), QStringLiteral("0"), QString(),
                      QStringLiteral("12.5"), QStringLiteral("2"), QStringLiteral("100"),
                      QStringLiteral("220"), QStringLiteral("00/00/0000"), QString(),
                      QStringLiteral("03/16/2024"), QStringLiteral("USER")}),
                tabs({QStringLiteral("TRANSACT"), QStringLiteral("001-0001"), QStringLiteral("3"),
                      QStringLiteral("03/17/2024"), QStringLiteral("1"),
                      QStringLiteral("03/17/2024"), QStringLiteral("20"), QStringLiteral("1"),
                      QStringLiteral("700"), QStringLiteral("100"), QString(), QString(),
                      QStringLiteral("03/17/2024"), QStringLiteral("USER")}),
            });

    ASSERT_TRUE(RestoreBackupFile(dm, path))
        << env.prompter().texts().join(QLatin1Char('|')).toStdString();
    // Only the empty TRANSDATE of transaction 2 warns. The empty NAMETS and TRANSTS values are
    // filled from the clock without a message.
    EXPECT_EQ(
        env.prompter().texts(),
        QStringList{QStringLiteral("Warning: null date for TRANSDATE. Setting to current date")});
    EXPECT_EQ(env.prompter().messages().value(0).kind, Prompter::Kind::Warning);

    auto value = [&](const QString& sql) { return env.value(sql); };
    // The previous committee is gone, because a restore replaces all data.
    EXPECT_EQ(value(QStringLiteral("select count(*) from ORGS where FILERID = '111-1111'")).toInt(),
              0);
    // Trimmed; the extra fields are ignored; old column name; the trigger level is cleared.
    EXPECT_EQ(value(QStringLiteral("select NAME from ORGS where FILERID = '001-0001'")).toString(),
              QStringLiteral("FRIENDS"));
    // The old column name CandIncumbent in the file lands in CANDINCUMBANT.
    EXPECT_EQ(value(QStringLiteral("select CANDINCUMBANT from ORGS where FILERID = '001-0001'"))
                  .toString(),
              QStringLiteral("T"));
    EXPECT_EQ(value(QStringLiteral("select EMAIL from ORGS where FILERID = '001-0001'")).toString(),
              QStringLiteral("friends@example.org"));
    // The file gave 5000 for the trigger level, yet the stored value is NULL.
    EXPECT_TRUE(
        value(QStringLiteral("select TRIGGERLEVELPRIMARY from ORGS where FILERID = '001-0001'"))
            .isNull());
    // The report flag needs its date.
    EXPECT_EQ(value(QStringLiteral("select GENREPORTFLAG from ORGS where FILERID = '001-0001'"))
                  .toString(),
              QStringLiteral("N"));
    // The report flag needs its date. 002-0002 has one, so its Y stays, while 001-0001's date is
    // empty and 003-0003's is 12/30/1899, which reads as no date, so both become N.
    EXPECT_EQ(value(QStringLiteral("select GENREPORTFLAG from ORGS where FILERID = '002-0002'"))
                  .toString(),
              QStringLiteral("Y"));
    EXPECT_EQ(value(QStringLiteral("select GENREPORTFLAG from ORGS where FILERID = '003-0003'"))
                  .toString(),
              QStringLiteral("N"));
    // The short row leaves its last columns unset.
    EXPECT_TRUE(value(QStringLiteral("select CANDINCUMBANT from ORGS where FILERID = '002-0002'"))
                    .isNull());
    EXPECT_TRUE(
        value(QStringLiteral("select EMAIL from ORGS where FILERID = '002-0002'")).isNull());

    // Spaces around the name are trimmed on restore.
    EXPECT_EQ(value(QStringLiteral("select NAME from NAMELIST where NAMEID = 1")).toString(),
              QStringLiteral("PEÑA, JOSÉ"));
    // The required ADDRESS1 was empty and gets the missing-value marker.
    EXPECT_EQ(value(QStringLiteral("select ADDRESS1 from NAMELIST where NAMEID = 1")).toString(),
              QStringLiteral("<missing value>"));
    // An empty NAMETS gets the full clock time, not just today's date.
    EXPECT_EQ(value(QStringLiteral("select NAMETS from NAMELIST where NAMEID = 1")).toDateTime(),
              kNow);
    // The old fax column maps to FAXPHONE.
    EXPECT_EQ(value(QStringLiteral("select FAXPHONE from NAMELIST where NAMEID = 1")).toString(),
              QStringLiteral("(520)555-1212"));
    // USER4 is empty for name 1 (type 1) and absent from the short row of name 2 (type 2). The
    // stored values are IND and PAC.
    EXPECT_EQ(value(QStringLiteral("select USER4 from NAMELIST where NAMEID = 1")).toString(),
              QStringLiteral("IND"));
    EXPECT_EQ(value(QStringLiteral("select USER4 from NAMELIST where NAMEID = 2")).toString(),
              QStringLiteral("PAC"));

    // An empty TRANSTS gets the full clock time, like NAMETS above.
    EXPECT_EQ(value(QStringLiteral("select TRANSTS from TRANSACT where TRANSID = 1")).toDateTime(),
              kNow);
    // An empty MASTERTRANSID becomes the transaction's own id, 1. For transaction 2, a 0 becomes
    // its id 2, and transaction 3's explicit 1 is kept.
    EXPECT_EQ(value(QStringLiteral("select MASTERTRANSID from TRANSACT where TRANSID = 1")).toInt(),
              1);
    // The old memo column maps to TRANSMEMO, trimmed of its spaces.
    EXPECT_EQ(value(QStringLiteral("select TRANSMEMO from TRANSACT where TRANSID = 1")).toString(),
              QStringLiteral("DINNER"));
    // 12/30/1899 in EVENTDATE is stored as NULL, and so is 00/00/0000 for transaction 2 below.
    EXPECT_TRUE(value(QStringLiteral("select EVENTDATE from TRANSACT where TRANSID = 1")).isNull());
    EXPECT_EQ(value(QStringLiteral("select TRANSTS from TRANSACT where TRANSID = 2")).toDateTime(),
              QDateTime(QDate(2024, 3, 16), QTime(9, 30)));
    EXPECT_EQ(value(QStringLiteral("select MASTERTRANSID from TRANSACT where TRANSID = 2")).toInt(),
              2);
    // An empty TRANSDATE becomes today's date at midnight, not the full clock time, and is the one
    // that warned.
    EXPECT_EQ(
        value(QStringLiteral("select TRANSDATE from TRANSACT where TRANSID = 2")).toDateTime(),
        QDateTime(kNow.date(), QTime(0, 0)));
    EXPECT_TRUE(value(QStringLiteral("select EVENTDATE from TRANSACT where TRANSID = 2")).isNull());
    EXPECT_EQ(value(QStringLiteral("select MASTERTRANSID from TRANSACT where TRANSID = 3")).toInt(),
              1);
}

TEST(BackupRestoreTest, AFailureInsideTheFileLeavesThePreviousData) {
    struct Case {
        const char* what;
        QStringList body;
        QStringList messages;  // a message ending in "..." is compared by its beginning
    };
    const QString org = orgRow(QStringLiteral("900-0001"), QStringLiteral("FROM FILE"));
    const QString name1 =
        nameRow(QStringLiteral("900-0001"), QStringLiteral("1"), QStringLiteral("ACME"));
    const QString trans = smallBody().last();
    // Line numbers in these messages count rows within their section: the "2x" row and the
    // duplicate of name1 are both the second NAMELIST row. A duplicate key, a name under an
    // unknown committee, a missing or misplaced section and an unknown column each refuse the
    // file.
    const QList<Case> cases = {
        {"integer that cannot be read",
         {kOrgsColumns, org, kNamesColumns, name1,
          nameRow(QStringLiteral("900-0001"), QStringLiteral("2x"), QStringLiteral("BROKEN")),
          kTransColumns, trans},
         {QStringLiteral(
              "Error parsing data: Line: 2 Field: NAMEID;'2x' is not a valid integer value"),
          QStringLiteral("Error reading backup file.\n'2x' is not a valid integer value")}},
        {"row the database refuses",
         {kOrgsColumns, org, kNamesColumns, name1, name1, kTransColumns, trans},
         {QStringLiteral("Error on line: 2"), QStringLiteral("Error reading backup file.\n...")}},
        {"name of a committee that is not in the file",
         {kOrgsColumns, org, kNamesColumns, name1,
          nameRow(QStringLiteral("555-5555"), QStringLiteral("1"), QStringLiteral("ORPHAN")),
          kTransColumns, trans},
         {QStringLiteral("Error on line: 2"), QStringLiteral("Error reading backup file.\n...")}},
        {"section header missing",
         {kOrgsColumns, org, kNamesColumns, name1},
         {QStringLiteral("Error: invalid backup file")}},
        {"sections out of order",
         {kOrgsColumns, org, kTransColumns, trans, kNamesColumns, name1},
         {QStringLiteral("Error: invalid backup file")}},
        {"unknown column",
         {kOrgsColumns, org, kNamesColumns + QStringLiteral("\tNICKNAME"), name1, kTransColumns,
          trans},
         {QStringLiteral(
             "Error reading backup file.\nUnknown column NICKNAME in the NAMELIST section")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        addPreviousData(env);
        Tdm& dm = env.openTdm();
        const QDateTime cutoff = dm.changeCutoff();
        const QString path = env.path(QStringLiteral("broken.lbk"));
        writeLines(path, header() + c.body);
        EXPECT_FALSE(RestoreBackupFile(dm, path));
        const QStringList texts = env.prompter().texts();
        // Exactly the listed messages, no more: one for a bad header or section layout, two for a
        // bad row.
        ASSERT_EQ(texts.size(), c.messages.size()) << texts.join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < texts.size(); ++i) {
            // Messages ending in "..." must begin with the given text and carry some detail after
            // it.
            if (c.messages[i].endsWith(QLatin1String("...")))
                EXPECT_TRUE(texts[i].startsWith(c.messages[i].chopped(3)) &&
                            texts[i].size() > c.messages[i].size())
                    << texts[i].toStdString();
            else
                EXPECT_EQ(texts[i], c.messages[i]);
        }
        // Every refusal leaves the change cutoff and the previous rows as they were.
        EXPECT_EQ(dm.changeCutoff(), cutoff);
        expectPreviousData(env);
        // The connection is usable again: nothing was left half done.
        EXPECT_EQ(dm.queryValue(QStringLiteral("select count(*) from NAMELIST")).toInt(), 2);
    }
}

TEST(BackupRestoreTest, AFailedBackupKeepsTheEarlierFile) {
    TestEnv env;
    addPreviousData(env);
    // A column the engine cannot compute makes the reading of TRANSACT fail after the other
    // sections.
    env.exec(QStringLiteral("ALTER TABLE TRANSACT ADD BROKEN COMPUTED BY (TRANSID / 0)"));
    Tdm& dm = env.openTdm();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("good.lbk"));
    // The earlier backup at the target path, whose bytes must survive the failed write.
    writeLines(path, header() + smallBody());
    const QByteArray good = readBytes(path);

    RecordingSink sink;
    // The write fails after the earlier sections were read, as the recorded steps show. The
    // earlier file's bytes stay unchanged, and no other file is left in the folder.
    EXPECT_FALSE(WriteBackupFile(dm, path, &sink));
    ASSERT_EQ(env.prompter().texts().size(), 1);
    EXPECT_TRUE(env.prompter().texts()[0].startsWith(
        QStringLiteral("Error writing backup file. Disk may be full.\n")));
    // Some detail follows the fixed "Disk may be full" text.
    EXPECT_GT(env.prompter().texts()[0].size(), 46);
    EXPECT_EQ(env.prompter().messages()[0].kind, Prompter::Kind::Error);
    EXPECT_TRUE(sink.steps.contains(QStringLiteral("Writing Transactions Data")));
    EXPECT_EQ(readBytes(path), good);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("good.lbk")});
    // The options take the new path even though the write failed.
    EXPECT_EQ(dm.opt().BackupFile, path);

    env.prompter().clear();
    const QString nowhere = folder.filePath(QStringLiteral("no/such/folder/x.lbk"));
    // A path under folders that do not exist fails with the same message and creates nothing.
    EXPECT_FALSE(WriteBackupFile(dm, nowhere));
    ASSERT_EQ(env.prompter().texts().size(), 1);
    EXPECT_TRUE(env.prompter().texts()[0].startsWith(
        QStringLiteral("Error writing backup file. Disk may be full.\n")));
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_EQ(dm.opt().BackupFile, nowhere);
}


TEST(BackupRestoreTest, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    TestEnv env;
    Tdm& dm = env.openTdm();
    const QString path = env.path(QStringLiteral("bom.lbk"));
    writeLines(path, header() + smallBody());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray bytes = f.readAll();
    f.seek(0);
    // The three bytes of a UTF-8 byte order mark are put in front of the header.
    f.write(QByteArray("\xEF\xBB\xBF") + bytes);
    f.close();
    EXPECT_TRUE(RestoreBackupFile(dm, path)) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
    // The restore read the header past the mark and stored the file's committee.
    EXPECT_EQ(env.value(QStringLiteral("select trim(FILERID) from ORGS")).toString(), QStringLiteral("900-0001"));
}

// A value missing from a row: required text gets the marker and a required date today, with the
// warning; anything else required (an amount, an account, a number) refuses the whole file.
TEST(BackupRestoreTest, MissingRequiredValuesAreFilledByTheRulesOrRefuseTheFile) {
    const QString org = orgRow(QStringLiteral("900-0001"), QStringLiteral("FROM FILE"));
    const QString name1 = nameRow(QStringLiteral("900-0001"), QStringLiteral("1"), QStringLiteral("ACME"));
    // Field positions count the leading "TRANSACT", so index 6 is AMOUNT and 8 is CREDITACCOUNTID.
    const QString trans = smallBody().last();  // ... 25 (AMOUNT) 1 (NAMEID) 700 (CREDIT) 400 (DEBIT) ...
    auto withField = [&](int index, const QString& value) {
        QStringList f = trans.split(QLatin1Char('\t'));
        f[index] = value;
        return tabs(f);
    };
    // Keeps the table name plus the first `fields` values. cutAfter(trans, 4) ends after
    // MASTERTRANSID, and cutAfter(name1, 5) ends after NAME.
    auto cutAfter = [](const QString& line, int fields) {
        return tabs(line.split(QLatin1Char('\t')).mid(0, fields + 1));
    };
    struct Case {
        const char* what;
        QString nameLine, transLine;
        bool restored;
    };
    // Missing required amounts and accounts refuse the file, and so does an amount that parses but
    // is beyond what the program can hold. A name row missing only text fields and a date
    // restores.
    const QList<Case> cases = {
        {"transaction cut after MASTERTRANSID", name1, cutAfter(trans, 4), false},
        {"empty AMOUNT", name1, withField(6, QString()), false},
        {"empty CREDITACCOUNTID", name1, withField(8, QString()), false},
        {"amount beyond what the program can hold", name1, withField(6, QStringLiteral("1000000000000000")), false},
        {"name cut after NAME", cutAfter(name1, 5), trans, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        addPreviousData(env);
        Tdm& dm = env.openTdm();
        Clock::setFixed(kNow);
        const QString path = env.path(QStringLiteral("cut.lbk"));
        writeLines(path, header() + QStringList{kOrgsColumns, org, kNamesColumns, c.nameLine, kTransColumns,
                                                c.transLine});
        const bool ok = RestoreBackupFile(dm, path);
        Clock::setFixed(QDateTime());
        const QStringList texts = env.prompter().texts();
        if (!c.restored) {
            EXPECT_FALSE(ok);
            // Warnings about dates filled in may come first; the refusal ends the messages.
            ASSERT_GE(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(texts[texts.size() - 2], QStringLiteral("Error on line: 1"));
            EXPECT_TRUE(texts.last().startsWith(QStringLiteral("Error reading backup file.\n")));
            expectPreviousData(env);
            continue;
        }
        ASSERT_TRUE(ok) << texts.join(QLatin1Char('|')).toStdString();
        // The cut name row lost ADDRESS1 through MODIFIED_USER. Only MODIFIED_DATE warns, while
        // the text fields are filled silently.
        EXPECT_EQ(texts, QStringList{QStringLiteral("Warning: null date for MODIFIED_DATE. Setting to current date")});
        const QString where = QStringLiteral(" from NAMELIST where FILERID = '900-0001' and NAMEID = 1");
        // Each missing text gets the marker cut to its column's width, so STATE holds "<miss" and
        // ZIP "<missing v".
        EXPECT_EQ(env.value(QStringLiteral("select ADDRESS1 || '|' || CITY || '|' || STATE || '|' || ZIP || '|' || "
                                           "MODIFIED_USER") + where).toString(),
                  QStringLiteral("<missing value>|<missing value>|<miss|<missing v|<missing value>"));
        // The required date is filled with today's date at midnight.
        EXPECT_EQ(env.value(QStringLiteral("select MODIFIED_DATE") + where).toDateTime(),
                  QDateTime(kNow.date(), QTime(0, 0)));
    }
}

namespace {

// Every row as text, to tell whether a refused restore left the data exactly as it was.
QStringList allRows(Tdm& dm) {
    // Rows are sorted after reading, so a different row order alone never counts as a change,
    // while any changed value does.
    QStringList out;
    for (const QString& table : kTables) {
        QSqlQuery q(dm.db());
        EXPECT_TRUE(q.exec(QStringLiteral("select * from ") + table));
        while (q.next()) {
            QStringList fields{table};
            for (int i = 0; i < q.record().count(); ++i) fields << q.value(i).toString();
            out << fields.join(QLatin1Char('|'));
        }
    }
    out.sort();
    return out;
}

// The rules every stored row keeps, whatever file it came from.
QStringList brokenRows(TestEnv& env) {
    // Each query yields only its first match, and one offending key per table is enough to fail. A
    // zero type or account, a date before 1900, a zero amount or master id, or empty required text
    // all break the rules.
    const QStringList checks = {
        "select 'ORGS ' || FILERID from ORGS where COMMITTEETYPEID = 0 or MODIFIED_DATE < '01/01/1900' "
        "or NAME = '' or ADDRESS1 = '' or CITY = '' or ZIP = '' or MODIFIED_USER = ''",
        "select 'NAMELIST ' || NAMEID from NAMELIST where NAMETYPEID = 0 or NAMETS < '01/01/1900' "
        "or MODIFIED_DATE < '01/01/1900' or NAME = '' or ADDRESS1 = '' or CITY = '' or ZIP = '' "
        "or MODIFIED_USER = ''",
        "select 'TRANSACT ' || TRANSID from TRANSACT where TRANSDATE < '01/01/1900' or TRANSTS < '01/01/1900' "
        "or MODIFIED_DATE < '01/01/1900' or CREDITACCOUNTID = 0 or DEBITACCOUNTID = 0 or AMOUNT = 0 "
        "or MASTERTRANSID = 0 or MODIFIED_USER = ''",
    };
    QStringList out;
    for (const QString& sql : checks) {
        const QVariant v = env.value(sql);
        // NULL means the table had no offending row.
        if (!v.isNull()) out << v.toString();
    }
    return out;
}

}  // namespace

// A damaged file either restores rows that keep the column rules or is refused with the previous
// rows unchanged: the file cut at every line end and inside lines, and single bits flipped. The
// flipped bit (0x40) never turns a digit into another digit, so every value in the file is one the
// rules accept.
TEST(BackupRestoreTest, DamagedFilesRestoreSoundRowsOrNothing) {
    TestEnv env;
    Tdm& dm = env.openTdm();
    const QString goodPath = env.path(QStringLiteral("good.lbk"));
    QStringList body = smallBody();
    // Index 4 puts the second name after the first one and before the TRANSACT column line, so the
    // good file holds one committee, two names and two transactions.
    body.insert(4, nameRow(QStringLiteral("900-0001"), QStringLiteral("2"), QStringLiteral("BAKER")));
    body << QStringLiteral("TRANSACT\t900-0001\t2\t03/02/2024 1:02:03 PM\t1\t03/02/2024\t12.5\t2\t400\t100\t03/02/2024\tUSER");
    writeLines(goodPath, header() + body);
    QFile goodFile(goodPath);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray good = goodFile.readAll();
    goodFile.close();
    // The database starts from the good file's rows.
    ASSERT_TRUE(RestoreBackupFile(dm, goodPath));

    QList<QByteArray> damaged;
    for (qsizetype i = 0; i < good.size(); ++i) {
        // For an LF at i, left(i + 1) ends after the whole CR LF, while left(i - 1) ends just
        // before the CR, leaving the last line unterminated.
        if (good.at(i) == '\n') damaged << good.left(i + 1) << good.left(i - 1);  // after CR LF, before it
        // A few places inside each line: after each tab of the row lines.
        if (good.at(i) == '\t' && i % 3 == 0) damaged << good.left(i) << good.left(i + 2);
    }
    // The fixed seed makes the same positions flip on every run.
    QRandomGenerator random(17);
    for (int n = 0; n < 150; ++n) {
        QByteArray flipped = good;
        const auto at = random.bounded(flipped.size());
        flipped[at] = char(flipped.at(at) ^ 0x40);
        damaged << flipped;
    }

    const QString path = env.path(QStringLiteral("damaged.lbk"));
    int restored = 0;
    int refused = 0;
    for (qsizetype n = 0; n < damaged.size(); ++n) {
        SCOPED_TRACE(n);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged.at(n));
        f.close();
        // Snapshot of the rows before the attempt, to compare with after a refusal.
        const QStringList before = allRows(dm);
        env.prompter().clear();
        if (RestoreBackupFile(dm, path)) {
            ++restored;
            EXPECT_EQ(brokenRows(env), QStringList()) << damaged.at(n).toStdString();
        } else {
            ++refused;
            EXPECT_EQ(allRows(dm), before) << damaged.at(n).toStdString();
            // A refusal always tells the user something.
            EXPECT_FALSE(env.prompter().texts().isEmpty());
        }
        // Back to the full data now and then, so that later cases start from several rows.
        if (n % 10 == 9) {
            ASSERT_TRUE(RestoreBackupFile(dm, goodPath));
        }
    }
    // Both outcomes were exercised.
    EXPECT_GT(restored, 0);
    EXPECT_GT(refused, 0);
}

// The end mark: a complete file restores; a file cut inside a line, or whose counts are not the
// rows it holds, is refused by the number of its last line and changes nothing; a file of an older
// copy (no mark) restores, the question before it saying it may be incomplete.
TEST(BackupRestoreTest, TheEndMarkTellsACompleteFileFromACutOne) {
    TestEnv env;
    addPreviousData(env);
    Tdm& dm = env.openTdm();
    const QStringList body = smallBody();  // 1 committee, 1 name, 1 transaction
    const QString lastRow = body.last();
    struct Case {
        const char* name;
        QByteArray bytes;
        bool restored;
        QString lineError;  // "Error on line: N" shown, or empty
    };
    // Passing false leaves the last line without CR LF, as a cut file would have.
    const auto file = [](const QStringList& lines, bool lineEndAtEnd = true) {
        QByteArray out = Encode(lines.join(QStringLiteral("\r\n")));
        if (lineEndAtEnd) out += "\r\n";
        return out;
    };
    // The counts of 1, 1 and 1 match smallBody's single committee, name and transaction.
    const QStringList withEnd = header() + body + QStringList{QStringLiteral("!END\t1\t1\t1")};
    QStringList later = header() + body;
    // Sections a later program writes before the mark are passed over.
    later << QStringLiteral("!BUDGETS\tFILERID\tAMOUNT") << QStringLiteral("BUDGETS\t900-0001\t10.00")
          << QStringLiteral("!END\t1\t1\t1");
    QStringList cutRow = header() + body;
    cutRow.last() = lastRow.chopped(2);  // "USER" cut to "US": the row itself still reads
    // body.mid(0, 5) drops the transaction row but keeps its column line, so the mark's
    // transaction count of 1 no longer matches.
    QStringList missingRow = header() + body.mid(0, 5) + QStringList{QStringLiteral("!END\t1\t1\t1")};
    const Case cases[] = {
        {"complete", file(withEnd), true, {}},
        {"later sections before the mark", file(later), true, {}},
        {"blank lines after the mark", file(withEnd) + "\r\n\r\n", true, {}},
        {"older file without the mark", file(header() + body), true, {}},
        {"cut inside the last row", file(cutRow, false), false, QStringLiteral("Error on line: 8")},
        {"cut inside the mark", file(withEnd, false).chopped(2), false, QStringLiteral("Error on line: 9")},
        {"a row missing", file(missingRow), false, QStringLiteral("Error on line: 8")},
        {"counts of another file", file(header() + body + QStringList{QStringLiteral("!END\t1\t1\t1030")}), false,
         QStringLiteral("Error on line: 9")},
        {"a line after the mark", file(withEnd + QStringList{lastRow}), false, QStringLiteral("Error on line: 10")},
    };
    const QString path = env.path(QStringLiteral("case.lbk"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        // Start each case from the previous data.
        env.exec(QStringLiteral("DELETE FROM TRANSACT"));
        env.exec(QStringLiteral("DELETE FROM NAMELIST"));
        env.exec(QStringLiteral("DELETE FROM ORGS"));
        addPreviousData(env);
        const QStringList before = allRows(dm);
        env.prompter().clear();
        EXPECT_EQ(RestoreBackupFile(dm, path), c.restored) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
        if (c.restored) {
            EXPECT_EQ(env.value(QStringLiteral("select count(*) from TRANSACT where FILERID = '900-0001'")).toInt(), 1);
            EXPECT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
        } else {
            // A refused file leaves every row exactly as it was and shows two messages: the line
            // error, then the read error.
            EXPECT_EQ(allRows(dm), before);
            ASSERT_EQ(env.prompter().texts().size(), 2) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(env.prompter().texts().at(0), c.lineError);
            EXPECT_TRUE(env.prompter().texts().at(1).startsWith(QStringLiteral("Error reading backup file.\n")));
        }
        // The question names a file without the mark as possibly incomplete, first.
        env.prompter().clear();
        // A file counts as marked when its last non-blank line starts with !END. The blank-lines
        // case trims down to the mark, and the cut-mark case still starts with "!END".
        const bool marked = QByteArray(c.bytes).trimmed().split('\n').last().startsWith("!END");
        // Answers are used in order: Ok for the warning about a possibly incomplete file, then No
        // for the restore question.
        if (!marked) env.prompter().queueAnswer(Prompter::Answer::Ok);
        env.prompter().queueAnswer(Prompter::Answer::No);
        // Answering No to the question means ConfirmRestoreOf returns false.
        EXPECT_FALSE(ConfirmRestoreOf(env.prompter(), path));
        QStringList expected{kRestoreQuestion};
        if (!marked) expected.prepend(kNoEndMarkWarning);
        EXPECT_EQ(env.prompter().texts(), expected);
    }
}

TEST(BackupRestoreTest, AStoredValueTheFileCannotHoldRefusesTheBackupNamingIt) {
    TestEnv env;
    env.addCommittee(QStringLiteral("001-0001"), QStringLiteral("FIRST"));
    // A name holding Ł, which the backup encoding cannot hold.
    env.addName(QStringLiteral("001-0001"), 7, 1, QStringLiteral("\u0141UKASZ, ADAM"));
    Tdm& dm = env.openTdm();
    const QString path = env.path(QStringLiteral("kept.lbk"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an earlier backup");
    }
    EXPECT_FALSE(WriteBackupFile(dm, path));
    // The message names the committee, table, key, field and character, so the user can find and
    // correct the value.
    EXPECT_EQ(env.prompter().texts(),
              QStringList{QStringLiteral("The backup was not written: committee 001-0001, table NAMELIST, NAMEID 7, "
                                         "field NAME holds the character \"\u0141\", which a backup file "
                                         "(Windows-1252) cannot hold. Correct the value and back up again.")});
    EXPECT_EQ(readBytes(path), QByteArray("an earlier backup"));
    // No other file starting with kept.lbk is left behind, hidden ones included.
    EXPECT_EQ(QDir(env.path(QString())).entryList({QStringLiteral("kept.lbk*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("kept.lbk")});
}

TEST(BackupCliTest, RestoreOfABrokenFileFailsAndKeepsTheData) {
    if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
    QTemporaryDir home;
    const QString app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
    {
        TestEnv env;
        addPreviousData(env);
        QDir().mkpath(app);
        // Puts the test database where the CLI looks for it under the temporary home folder.
        ASSERT_TRUE(QFile::copy(env.databasePath(), app + QStringLiteral("/ledradb.gdb")));
    }
    const QString broken = home.filePath(QStringLiteral("broken.lbk"));
    // The NAMEID "one" cannot be read as an integer, and the TRANSACT section has a column line
    // but no rows.
    writeLines(broken,
               header() + QStringList{kOrgsColumns,
                                      orgRow(QStringLiteral("900-0001"), QStringLiteral("X")),
                                      kNamesColumns,
                                      nameRow(QStringLiteral("900-0001"), QStringLiteral("one"),
                                              QStringLiteral("BROKEN")),
                                      kTransColumns});
    const CliRun bad =
        runCli({QStringLiteral("restore"), broken, QStringLiteral("--yes")}, home.path());
    EXPECT_NE(bad.status, 0);
    // The bad row is the first NAMELIST row, so the line number is 1, and the message goes to
    // standard error.
    EXPECT_TRUE(bad.err.contains(QStringLiteral("Error parsing data: Line: 1 Field: NAMEID;")))
        << bad.err.toStdString();

    // Without --yes nothing happens, even with a good file.
    const QString good = home.filePath(QStringLiteral("good.lbk"));
    writeLines(good, header() + smallBody());
    // Without --yes the CLI prints the question and exits with a nonzero status, even for a good
    // file.
    const CliRun unconfirmed = runCli({QStringLiteral("restore"), good}, home.path());
    EXPECT_NE(unconfirmed.status, 0);
    EXPECT_TRUE(unconfirmed.err.contains(kRestoreQuestion));
    // A file of an older copy, without the end mark, is named possibly incomplete before the question.
    EXPECT_GE(unconfirmed.err.indexOf(kNoEndMarkWarning), 0) << unconfirmed.err.toStdString();
    EXPECT_LT(unconfirmed.err.indexOf(kNoEndMarkWarning), unconfirmed.err.indexOf(kRestoreQuestion));

    const QString saved = home.filePath(QStringLiteral("saved.lbk"));
    // A backup after the refused restore shows the previous committee, its names and its
    // transaction still stored.
    const CliRun backup = runCli({QStringLiteral("backup"), saved}, home.path());
    ASSERT_EQ(backup.status, 0) << backup.err.toStdString();
    const QStringList lines = readLines(saved);
    EXPECT_EQ(
        field(lines, QStringLiteral("ORGS"), QStringLiteral("111-1111"), QStringLiteral("NAME")),
        QStringLiteral("PREVIOUS COMMITTEE"));
    EXPECT_EQ(field(lines, QStringLiteral("NAMELIST"), QStringLiteral("111-1111"),
                    QStringLiteral("NAME"), QStringLiteral("2")),
              QStringLiteral("VENDOR 2"));
    EXPECT_EQ(field(lines, QStringLiteral("TRANSACT"), QStringLiteral("111-1111"),
                    QStringLiteral("AMOUNT"), QStringLiteral("1")),
              QStringLiteral("75.25"));

    const CliRun restored =
        runCli({QStringLiteral("restore"), good, QStringLiteral("--yes")}, home.path());
    EXPECT_EQ(restored.status, 0) << restored.err.toStdString();
    // A successful restore prints the number of committees it restored.
    EXPECT_EQ(restored.out, QStringLiteral("committees: 1\n"));
    // The backup command with no path fails.
    const CliRun missing = runCli({QStringLiteral("backup")}, home.path());
    EXPECT_NE(missing.status, 0);
}
