/*
 * Tests CheckReport, which looks over a committee's book for one report period and returns
 * findings. Each finding has a code, a severity, a reference to a name (N:), a row (T:) or nothing
 * (-), and a message. A fixture sets up one candidate committee and name 1, and helpers add names
 * and rows through TestEnv and direct SQL. Each test runs a fresh check after changing the data
 * and compares the findings of one code as short text lines. Table-driven tests delete each case's
 * rows before the next case, so cases do not see one another's data.
 */
#include <gtest/gtest.h>

#include "core/committee/book.h"
#include "core/ledger/posting.h"
#include "core/reports/filed_reports.h"
#include "core/reports/report_check.h"
#include "platform/clock.h"
#include "store/ini_file.h"
#include "store/tdm.h"
#include "support/test_env.h"

// Readable failures: the findings as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// gtest uses these overloads to print failed comparisons; a list prints as [a|b], e.g. [CAP error
// N:2|CAP error N:3].
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QLatin1String("|")).toStdString() << ']'; }

namespace {

// A candidate committee (type 1, no office: the local caps) reporting on the second quarter of
// 2024 (cycle 2024, period 7), checked on 07/10/2024. Name 1 is an individual with a whole
// record; every test adds what its check needs.
class ReportCheckTest : public ::testing::Test {
protected:
    static inline const QString kFiler = QStringLiteral("300-0003");
    static inline const QDate kBegin{2024, 4, 1};
    static inline const QDate kEnd{2024, 6, 30};
    // The checking date passed to CheckReport, ten days after the report's end; the PERIOD test
    // treats any date after it as still to come.
    static inline const QDate kToday{2024, 7, 10};

    void SetUp() override {
        // Committee type 1 is the kind whose contributions the CAP test finds capped; the
        // committee and name 1 are written before openTdm is called.
        env.addCommittee(kFiler, QStringLiteral("SMITH FOR COUNCIL"), 1);
        person(1, QStringLiteral("DOE, JANE"), QStringLiteral("TEACHER"), QStringLiteral("TUSD"));
        env.openTdm();
    }
    void TearDown() override { Clock::setFixed(QDateTime()); }

    void person(int id, const QString& name, const QString& occupation, const QString& employer, int type = 1,
                const QString& zip = QStringLiteral("85701")) {
        // Type 1 gets the IND kind; every other type, vendors included, gets PAC.
        env.addName(kFiler, id, type, name, type == 1 ? QStringLiteral("IND") : QStringLiteral("PAC"));
        // A null occupation or employer becomes SQL NULL, and anything else, even empty text,
        // becomes a quoted literal. The first arg fills %1 to %4, and the trailing arg(id) fills
        // the %5 left over.
        env.exec(QStringLiteral("UPDATE NAMELIST SET OCCUPATION = %1, EMPLOYER = %2, ZIP = '%3' WHERE FILERID = '%4' "
                                "AND NAMEID = %5")
                     .arg(occupation.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + occupation + QLatin1Char('\''),
                          employer.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + employer + QLatin1Char('\''),
                          zip, kFiler)
                     .arg(id));
    }
    void row(int id, int nameId, int from, int to, const char* amount, const QDate& date, int master = 0) {
        // master is the id of the bill row that a payment or credit settles, as in
        // BillUnpaidNinetyDays; rows that settle nothing keep the default 0.
        env.addTransaction(kFiler, id, nameId, from, to, QString::fromLatin1(amount), date, master);
    }

    ReportContext quarter(int periodId = 7, const QDate& begin = kBegin, const QDate& end = kEnd) const {
        ReportContext c;
        // The cycle begins 01/01/2023, so 2023 rows count toward cycle sums such as the cap and
        // the itemization total, while only kBegin to kEnd is the report.
        c.cycleStart = QDate(2023, 1, 1);
        c.periodBegin = begin;
        c.periodEnd = end;
        c.cycle = 2024;
        c.periodId = periodId;
        c.reportName = QStringLiteral("2024 2nd Quarter Report");
        return c;
    }

    QList<ReportFinding> check(const ReportContext& context) {
        const std::optional<ReportCommittee> committee = ReadReportCommittee(env.dm(), kFiler);
        // EXPECT rather than ASSERT: a missing committee records a failure, yet the check still
        // runs with a default ReportCommittee.
        EXPECT_TRUE(committee.has_value());
        return CheckReport(Book(env.dm(), kFiler), committee.value_or(ReportCommittee{}), context, kToday);
    }
    QList<ReportFinding> check() { return check(quarter()); }

    // "CODE severity reference" of every finding of one code.
    QStringList found(const QString& code, const QList<ReportFinding>& findings) {
        QStringList out;
        for (const ReportFinding& f : findings)
            if (f.code == code) out << f.code + QLatin1Char(' ') + f.severityText() + QLatin1Char(' ') + f.referenceText();
        return out;
    }
    // Each call runs a new check, so it sees every row added since the previous one.
    QStringList found(const QString& code) { return found(code, check()); }
    // The message of the finding of that code and id.
    static QString message(const char* code, int id, const QList<ReportFinding>& findings) {
        for (const ReportFinding& f : findings)
            if (f.code == QLatin1String(code) && f.id == id) return f.message;
        // Returns a readable placeholder rather than empty text, so a missing finding shows up in
        // the failure output.
        return QStringLiteral("(no %1 finding for %2)").arg(QLatin1String(code)).arg(id);
    }

    TestEnv env;
};

TEST_F(ReportCheckTest, ACleanCommitteeHasNoFindings) {
    person(2, QStringLiteral("OFFICE DEPOT"), QString(), QString(), 4);
    row(1, 1, 210, 100, "500", QDate(2024, 4, 2));
    row(2, 2, 100, 700, "120.50", QDate(2024, 4, 3));
    row(3, 2, 400, 700, "80", QDate(2024, 5, 1));  // a bill, paid in time
    row(4, 2, 100, 400, "80", QDate(2024, 5, 20), 3);
    const QList<ReportFinding> findings = check();
    QStringList lines;
    for (const ReportFinding& f : findings) lines << f.line();
    // On failure, the line of every finding is printed.
    EXPECT_TRUE(findings.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FindingsTotalLine(findings), QStringLiteral("Errors: 0, warnings: 0"));
}

TEST_F(ReportCheckTest, OccupationIsAskedAboveTheItemizationThreshold) {
    struct Case {
        const char* what;
        QStringList amounts;  // the first in the report, the others earlier in the cycle
        QString occupation, employer;
        QString threshold;  // the setting; null: not set
        bool expected;
    };
    // With no setting the threshold is 50. 30 + 20 = 50 stays at it, 30 + 20.01 = 50.01 passes it,
    // and 60 - 10 = 50 is back at it, so a refund lowers the sum. The <missing value> text counts
    // as no occupation.
    const QList<Case> cases = {
        {"exactly at the threshold", {"30", "20"}, QString(), QString(), QString(), false},
        {"a cent above it", {"30", "20.01"}, QString(), QString(), QString(), true},
        {"above it, refund brings it down", {"60", "-10"}, QString(), QString(), QString(), false},
        {"no employer", {"75"}, QStringLiteral("NURSE"), QString(), QString(), true},
        {"no occupation", {"75"}, QString(), QStringLiteral("TMC"), QString(), true},
        {"restored marker", {"75"}, QStringLiteral("<missing value>"), QStringLiteral("TMC"), QString(), true},
        {"both given", {"75"}, QStringLiteral("NURSE"), QStringLiteral("TMC"), QString(), false},
        {"threshold set higher", {"75"}, QString(), QString(), QStringLiteral("100"), false},
        {"threshold set lower", {"30"}, QString(), QString(), QStringLiteral("25"), true},
        {"unreadable setting keeps 50", {"51"}, QString(), QString(), QStringLiteral("lots"), true},
    };
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new name id, starting at 11.
        const int nameId = ++id;
        person(nameId, QStringLiteral("GIVER %1").arg(nameId), c.occupation, c.employer);
        QDate date(2024, 5, 1);
        for (int i = 0; i < c.amounts.size(); ++i) {
            // A leading minus marks a refund: the sign is dropped, and the from and to arguments
            // are swapped.
            const bool refund = c.amounts.at(i).startsWith(QLatin1Char('-'));
            const QByteArray amount = c.amounts.at(i).mid(refund ? 1 : 0).toLatin1();
            // The first row lies in the report; the others before it, in the cycle.
            const QDate when = i == 0 ? date : QDate(2023, 6, i);
            row(nameId * 10 + i, nameId, refund ? 100 : 210, refund ? 210 : 100, amount.constData(), when);
        }
        // A null threshold removes the key, so the previous case's value does not carry over.
        if (c.threshold.isNull())
            env.dm().settings().deleteKey(QStringLiteral("General"), QStringLiteral("ItemizeThreshold"));
        else
            env.dm().settings().writeString(QStringLiteral("General"), QStringLiteral("ItemizeThreshold"), c.threshold);
        QStringList expected;
        if (c.expected) expected << QStringLiteral("OCCUPATION warning N:%1").arg(nameId);
        EXPECT_EQ(found(QStringLiteral("OCCUPATION")), expected);
        // Only the rows are removed; the name stays, but with no rows in the report it produces no
        // finding in later cases.
        env.exec(QStringLiteral("DELETE FROM TRANSACT WHERE NAMEID = %1").arg(nameId));
    }
}

TEST_F(ReportCheckTest, OccupationOnlyForContributorsOfTheReport) {
    person(2, QStringLiteral("EARLY, GIVER"), QString(), QString());
    row(1, 2, 210, 100, "400", QDate(2024, 2, 1));  // the cycle, but not this report
    EXPECT_TRUE(found(QStringLiteral("OCCUPATION")).isEmpty());
    row(2, 2, 210, 100, "5", QDate(2024, 6, 30));  // the report's last day
    // The cycle sum is now 405, above the threshold, and the name has a row in the report, so only
    // now is it asked for.
    EXPECT_EQ(found(QStringLiteral("OCCUPATION")), QStringList{QStringLiteral("OCCUPATION warning N:2")});
}

TEST_F(ReportCheckTest, CapIsTheLimitOfTheReportsCycle) {
    // The local cap of cycle 2024 is $6,650.00.
    person(2, QStringLiteral("BIG, GIVER"), QStringLiteral("CEO"), QStringLiteral("ACME"));
    person(3, QStringLiteral("PAC OF ARIZONA"), QString(), QString(), 2);
    // Dated in 2023 but inside the cycle that starts 01/01/2023, so it counts: 6000 + 650 = 6650,
    // exactly the cap.
    row(1, 2, 210, 100, "6000", QDate(2023, 3, 1));
    row(2, 2, 210, 100, "650", QDate(2024, 4, 5));
    // A PAC (type 2), also exactly at the cap.
    row(3, 3, 220, 100, "6650", QDate(2024, 4, 6));
    EXPECT_TRUE(found(QStringLiteral("CAP")).isEmpty()) << "exactly at the cap passes";

    // Each row crosses the cap: name 2 reaches 6650.01 and name 3 reaches 6660.00.
    row(4, 2, 210, 100, "0.01", QDate(2024, 4, 7));
    row(5, 3, 220, 100, "10", QDate(2024, 4, 7));
    const QList<ReportFinding> findings = check();
    EXPECT_EQ(found(QStringLiteral("CAP"), findings),
              (QStringList{QStringLiteral("CAP error N:2"), QStringLiteral("CAP error N:3")}));
    // The message gives the excess: 6650.01 - 6650.00.
    EXPECT_TRUE(message("CAP", 2, findings).contains(QLatin1String("by $0.01"))) << message("CAP", 2, findings).toStdString();

    // A refund brings the contributor back within the cap.
    row(6, 2, 100, 210, "0.01", QDate(2024, 4, 8));
    // 6650.01 - 0.01 = 6650.00, back at the cap; name 3 stays over.
    EXPECT_EQ(found(QStringLiteral("CAP")), QStringList{QStringLiteral("CAP error N:3")});

    // Contributions to other kinds of committees are not capped.
    env.exec(QStringLiteral("UPDATE ORGS SET COMMITTEETYPEID = 2 WHERE FILERID = '300-0003'"));
    // The same rows under a type 2 committee give no CAP finding.
    EXPECT_TRUE(found(QStringLiteral("CAP")).isEmpty());
}

TEST_F(ReportCheckTest, AddressIsNeededForNamesOnTheSchedules) {
    struct Case {
        const char* what;
        const char* column;
        const char* value;
        QDate date;
        bool expected;
    };
    // Rows dated 04/09 and 06/30 fall inside the report, while 03/31 and 07/01 lie just outside,
    // so those names are not flagged. Blanks and the marker text count as empty; ADDRESS2 alone
    // may be empty.
    const QList<Case> cases = {
        {"no city", "CITY", "", QDate(2024, 4, 9), true},
        {"blank state", "STATE", "  ", QDate(2024, 4, 9), true},
        {"restored without city", "CITY", "<missing value>", QDate(2024, 4, 9), true},
        {"no street", "ADDRESS1", "", QDate(2024, 6, 30), true},
        {"row before the report", "CITY", "", QDate(2024, 3, 31), false},
        {"row after the report", "CITY", "", QDate(2024, 7, 1), false},
        {"address whole", "ADDRESS2", "", QDate(2024, 4, 9), false},
    };
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int nameId = ++id;
        person(nameId, QStringLiteral("GIVER %1").arg(nameId), QStringLiteral("X"), QStringLiteral("Y"));
        // The case's column and value go straight into the statement text.
        env.exec(QStringLiteral("UPDATE NAMELIST SET %1 = '%2' WHERE NAMEID = %3")
                     .arg(QLatin1String(c.column), QLatin1String(c.value))
                     .arg(nameId));
        row(nameId, nameId, 210, 100, "20", c.date);
        QStringList expected;
        if (c.expected) expected << QStringLiteral("ADDRESS error N:%1").arg(nameId);
        EXPECT_EQ(found(QStringLiteral("ADDRESS")), expected);
        env.exec(QStringLiteral("DELETE FROM TRANSACT WHERE NAMEID = %1").arg(nameId));
    }
}

TEST_F(ReportCheckTest, AddressOfAVendorOfAnUnpaidBill) {
    person(2, QStringLiteral("PRINT SHOP"), QString(), QString(), 4);
    env.exec(QStringLiteral("UPDATE NAMELIST SET CITY = '' WHERE NAMEID = 2"));
    row(1, 2, 400, 700, "300", QDate(2024, 3, 1));  // before the report, still owed: schedule F-3
    const QList<ReportFinding> findings = check();
    EXPECT_EQ(found(QStringLiteral("ADDRESS"), findings), QStringList{QStringLiteral("ADDRESS error N:2")});
    // The message names the schedule and the part of the address that is missing.
    EXPECT_EQ(message("ADDRESS", 2, findings), QStringLiteral("PRINT SHOP is listed on schedule F-3 without city. Enter the whole "
                                                "address in the name window."));
}

TEST_F(ReportCheckTest, PeriodFindsDatesThatCannotBeRight) {
    struct Case {
        const char* what;
        QDate date;
        QDateTime entered;
        bool expected;
    };
    // A row dated past the end is flagged only when it was entered on or before the end day, 06/30
    // at 23:00 included. A date after kToday is flagged whenever it was entered.
    const QList<Case> cases = {
        {"after the end, entered before it", QDate(2024, 7, 5), QDateTime(QDate(2024, 6, 15), QTime(9, 0)), true},
        {"after the end, entered on its last day", QDate(2024, 7, 5), QDateTime(QDate(2024, 6, 30), QTime(23, 0)), true},
        {"after the end, entered after it", QDate(2024, 7, 5), QDateTime(QDate(2024, 7, 1), QTime(8, 0)), false},
        {"today", kToday, QDateTime(QDate(2024, 7, 10), QTime(8, 0)), false},
        {"tomorrow", kToday.addDays(1), QDateTime(QDate(2024, 7, 10), QTime(8, 0)), true},
        {"in the report", QDate(2024, 6, 1), QDateTime(QDate(2024, 5, 1), QTime(8, 0)), false},
    };
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        row(id, 1, 210, 100, "5", c.date);
        // TRANSTS holds the entry time as MM/dd/yyyy HH:mm:ss text.
        env.exec(QStringLiteral("UPDATE TRANSACT SET TRANSTS = '%1' WHERE TRANSID = %2")
                     .arg(c.entered.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")))
                     .arg(id));
        QStringList expected;
        if (c.expected) expected << QStringLiteral("PERIOD warning T:%1").arg(id);
        EXPECT_EQ(found(QStringLiteral("PERIOD")), expected);
        env.exec(QStringLiteral("DELETE FROM TRANSACT WHERE TRANSID = %1").arg(id));
    }
}

TEST_F(ReportCheckTest, CashBelowZeroOnADay) {
    person(2, QStringLiteral("OFFICE DEPOT"), QString(), QString(), 4);
    row(1, 1, 210, 100, "100", QDate(2024, 3, 20));  // before the period
    row(2, 2, 100, 700, "60", QDate(2024, 4, 3));
    // 100 - 60 - 40 = 0, and zero is not below zero.
    row(3, 2, 100, 700, "40", QDate(2024, 4, 3));
    EXPECT_TRUE(found(QStringLiteral("CASH")).isEmpty()) << "cash exactly zero";

    // A payment the same day a receipt arrives: the day counts as a whole.
    row(4, 2, 100, 700, "10", QDate(2024, 4, 8));
    // Read row by row, the payment would dip to -10; taken as a day, the net is 0.
    row(5, 1, 210, 100, "10", QDate(2024, 4, 8));
    EXPECT_TRUE(found(QStringLiteral("CASH")).isEmpty());

    row(6, 2, 100, 700, "0.01", QDate(2024, 5, 2));
    // 0 - 0.01 - 25 = -25.01 at the close of 05/02; the finding names T:7 and that figure.
    row(7, 2, 100, 700, "25", QDate(2024, 5, 2));
    row(8, 2, 100, 700, "5", QDate(2024, 5, 3));  // still below: no new finding
    // Cash is back up to 69.99, so the next fall counts again.
    row(9, 1, 210, 100, "100", QDate(2024, 5, 10));
    // 69.99 - 200 = -130.01.
    row(10, 2, 100, 700, "200", QDate(2024, 6, 1));  // below again
    const QList<ReportFinding> findings = check();
    // One finding per fall below zero, not one per day spent below it.
    EXPECT_EQ(found(QStringLiteral("CASH"), findings),
              (QStringList{QStringLiteral("CASH warning T:7"), QStringLiteral("CASH warning T:10")}));
    EXPECT_EQ(message("CASH", 7, findings), QStringLiteral("Cash on hand falls to -$25.01 on 05/02/2024. A receipt is likely "
                                                "missing: enter the receipts dated on or before that day."));
}

TEST_F(ReportCheckTest, BillUnpaidNinetyDays) {
    person(2, QStringLiteral("PRINT SHOP"), QString(), QString(), 4);
    // The report's last day is 06/30/2024: 89 days after 04/02, 90 days after 04/01.
    row(1, 2, 400, 700, "100", QDate(2024, 4, 2));
    row(2, 2, 400, 700, "100", QDate(2024, 4, 1));
    // A 60 payment plus a 40 vendor credit settle the 100 bill.
    row(3, 2, 400, 700, "100", QDate(2024, 1, 15));  // paid in full in the report
    row(4, 2, 100, 400, "60", QDate(2024, 5, 1), 3);
    row(5, 2, 700, 400, "40", QDate(2024, 5, 2), 3);  // vendor credit
    row(6, 2, 400, 700, "100", QDate(2024, 1, 16));   // partly paid
    // 0.01 is still owed after the 99.99 payment.
    row(7, 2, 100, 400, "99.99", QDate(2024, 5, 1), 6);
    row(8, 2, 400, 700, "100", QDate(2024, 1, 17));   // paid after the report's end
    // Paid on 07/02, after the end, so all 100 is owed on 06/30.
    row(9, 2, 100, 400, "100", QDate(2024, 7, 2), 8);
    const QList<ReportFinding> findings = check();
    // Row 1 is 89 days old and is not flagged; rows 2, 6 and 8 are 90 or more days old with money
    // still owed.
    EXPECT_EQ(found(QStringLiteral("BILL"), findings),
              (QStringList{QStringLiteral("BILL warning T:2"), QStringLiteral("BILL warning T:6"),
                           QStringLiteral("BILL warning T:8")}));
    EXPECT_EQ(message("BILL", 2, findings), QStringLiteral("The bill of $100.00 from PRINT SHOP dated 04/01/2024 is unpaid 90 "
                                                "days after its date ($100.00 owed on 06/30/2024). Pay it, enter a "
                                                "vendor credit, or correct it."));
}

TEST_F(ReportCheckTest, DuplicateNamesAsTheFinderGroupsThem) {
    // Letter case, the comma, the middle initial Q. and the ZIP+4 suffix do not stop it from
    // matching name 1.
    person(2, QStringLiteral("Doe, Jane Q."), QStringLiteral("TEACHER"), QStringLiteral("TUSD"), 1,
           QStringLiteral("85701-0001"));
    person(3, QStringLiteral("DOE JANE"), QString(), QString(), 4);  // a vendor: another type
    // Same surname but a different given name, so not grouped.
    person(4, QStringLiteral("DOE, JOHN"), QString(), QString());
    const QList<ReportFinding> findings = check();
    EXPECT_EQ(found(QStringLiteral("DUPLICATE"), findings), QStringList{QStringLiteral("DUPLICATE warning N:2")});
    // The finding is on N:2, and its message names N:2 first, then N:1.
    EXPECT_TRUE(message("DUPLICATE", 2, findings).startsWith(QLatin1String("Doe, Jane Q. (N:2) and DOE, JANE (N:1) are likely")));
}

TEST_F(ReportCheckTest, BeginningEquityAgainstTheLastFiling) {
    // 500 in the first quarter, so the filed ending equity is $500.00.
    row(1, 1, 210, 100, "500", QDate(2024, 2, 1));
    const std::optional<ReportCommittee> committee = ReadReportCommittee(env.dm(), kFiler);
    ASSERT_TRUE(committee.has_value());
    // The first quarter, filed on 04/10/2024.
    TLedraReport q1(env.dm(), *committee, quarter(6, QDate(2024, 1, 1), QDate(2024, 3, 31)));
    // The first-quarter report is prepared before it is recorded as filed with receipt R-77 on
    // 04/10.
    q1.prepare();
    RecordFiling(env.dm(), q1, QStringLiteral("R-77"), QDateTime(QDate(2024, 4, 10), QTime(10, 0)));
    // The second quarter's beginning equity matches that filing.
    EXPECT_TRUE(found(QStringLiteral("BEGIN")).isEmpty());

    // A row of the first quarter entered after it was filed.
    row(2, 1, 210, 100, "25", QDate(2024, 3, 15));
    // A MODIFIED_DATE after the filing time lets the check name T:2 as the cause of the 525 versus
    // 500 gap.
    env.exec(QStringLiteral("UPDATE TRANSACT SET MODIFIED_DATE = '04/20/2024 08:30:00' WHERE TRANSID = 2"));
    const QList<ReportFinding> findings = check();
    ASSERT_EQ(found(QStringLiteral("BEGIN"), findings), QStringList{QStringLiteral("BEGIN error T:2")});
    // The message must start with both equities, the filing date and the receipt.
    EXPECT_TRUE(findings.first().message.startsWith(
        QLatin1String("Beginning equity $525.00 differs from the ending equity $500.00 of the report filed on "
                      "04/10/2024 (receipt R-77). A row dated before 04/10/2024 was added, changed or deleted after "
                      "filing.")))
        << findings.first().message.toStdString();

    // Deleted instead: no row to name, the finding stays.
    env.exec(QStringLiteral("DELETE FROM TRANSACT WHERE TRANSID IN (1, 2)"));
    // With rows 1 and 2 gone, the beginning equity is 0, still not 500, and the reference is "-".
    EXPECT_EQ(found(QStringLiteral("BEGIN")), QStringList{QStringLiteral("BEGIN error -")});

    // A report of an earlier period is not held against a later filing.
    EXPECT_TRUE(found(QStringLiteral("BEGIN"), check(quarter(6, QDate(2024, 1, 1), QDate(2024, 3, 31)))).isEmpty());
}

TEST_F(ReportCheckTest, FindingsSortErrorsFirstThenByCode) {
    person(2, QStringLiteral("DOE JANE"), QString(), QString());  // DUPLICATE (warning), OCCUPATION
    env.exec(QStringLiteral("UPDATE NAMELIST SET CITY = '' WHERE NAMEID = 2"));  // ADDRESS (error)
    row(1, 2, 210, 100, "60", QDate(2024, 4, 2));
    // 60 in and 70 out leaves -10 on 04/03.
    row(2, 2, 100, 700, "70", QDate(2024, 4, 3));  // CASH
    QStringList codes;
    for (const ReportFinding& f : check()) codes << f.code + QLatin1Char(' ') + f.severityText();
    // ADDRESS, the only error, comes first; the warnings follow in code order.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("ADDRESS error"), QStringLiteral("CASH warning"),
                                  QStringLiteral("DUPLICATE warning"), QStringLiteral("OCCUPATION warning")}));
}

}  // namespace
