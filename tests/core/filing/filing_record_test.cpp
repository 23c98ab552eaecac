/*
 * Checks that an accepted electronic filing is stored as a filed-report record and that a row
 * entered later inside the filed period is named by the next period's report check. A refused
 * filing must leave no record. The fixture's helpers build on one another. period turns a 2024
 * period number into a report context for the committee read from the store. fileFirstQuarter
 * prepares the period-6 report, copies its name and dates into the request and sends it to the
 * fake server. beginFindings checks period 7 and keeps only its BEGIN findings. Each test queues
 * two replies on the fake server before filing, and the second reply carries the outcome the test
 * expects.
 */
#include "core/committee/book.h"
#include "core/filing/electronic_filing.h"
#include "core/ledger/posting.h"
#include "core/reports/filed_reports.h"
#include "core/reports/report_check.h"
#include "core/reports/report_dates.h"
#include "filing_fixture.h"
#include "platform/clock.h"
#include "store/tdm.h"

namespace {

using Reply = FakeHttpServer::Reply;

// The PAC of the fixture files its first quarter of 2024 (cycle 2024, period 6) with the fake
// service; its second quarter (period 7) is then checked against that filing.
class FilingRecordTest : public FilingFixture {
protected:
    // Puts the clock back with a null date-time so that the fixed time of one test does not carry
    // into the next.
    void TearDown() override { Clock::setFixed(QDateTime()); }

    // When the committee is missing, the expectation fails but a default ReportCommittee is still
    // passed on, so the test goes on and fails on its own assertions. The context is returned even
    // when r is not ok.
    ReportContext period(int periodId) {
        const std::optional<ReportCommittee> c = ReadReportCommittee(env.dm(), kFiler);
        EXPECT_TRUE(c.has_value());
        const ReportContextResult r = ReportContextForPeriod(env.dm(), c.value_or(ReportCommittee{}), 2024, periodId);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.context;
    }

    // filed, when given, receives the summary of the report exactly as it was sent. The test
    // compares the stored amounts against it.
    FilingOutcome fileFirstQuarter(SummaryRecord* filed = nullptr) {
        const std::optional<ReportCommittee> c = ReadReportCommittee(env.dm(), kFiler);
        TLedraReport r(env.dm(), c.value_or(ReportCommittee{}), period(6));
        // prepare runs before the request is built and before summary is read, so the summary
        // copied into filed is the prepared one that send used.
        r.prepare();
        FilingRequest q = request();
        q.reportName = r.context().reportName;
        q.periodBegin = r.context().periodBegin;
        q.periodEnd = r.context().periodEnd;
        q.periodId = 6;
        ElectronicFiling filing(env.dm());
        // Points the filing at the fake server, which answers from the replies each test queued.
        filing.setBaseUrl(server.url(QStringLiteral("/filing/")));
        const FilingOutcome outcome = filing.send(r, q);
        if (filed) *filed = r.summary();
        return outcome;
    }

    // Runs the check for period 7 with the date 2024-07-10 and formats each BEGIN finding as
    // severity, a space and the reference. For example, a finding for transaction 12 comes out as
    // "error T:12".
    QStringList beginFindings() {
        const std::optional<ReportCommittee> c = ReadReportCommittee(env.dm(), kFiler);
        QStringList out;
        for (const ReportFinding& f :
             CheckReport(Book(env.dm(), kFiler), c.value_or(ReportCommittee{}), period(7), QDate(2024, 7, 10)))
            if (f.code == QLatin1String("BEGIN")) out << f.severityText() + QLatin1Char(' ') + f.referenceText();
        return out;
    }
};

TEST_F(FilingRecordTest, AnAcceptedFilingIsRecordedAndARowAddedLaterIsNamed) {
    // One $300 contribution, account 210 to 100, dated 2024-02-01. It falls inside the first
    // quarter, so the filed ending equity is $300.00.
    env.addTransaction(kFiler, 3, 1, 210, 100, QStringLiteral("300"), QDate(2024, 2, 1));
    // A fixed clock makes filedAt predictable; the record must carry exactly this time.
    Clock::setFixed(QDateTime(QDate(2024, 4, 10), QTime(10, 0)));
    server.enqueue(Reply::ok("status=ok\r\n"));
    // The receipt field of this second reply is what the record stores as its receipt.
    server.enqueue(Reply::ok("status=ok\r\nReceipt=R-2024-0101\r\n"));
    SummaryRecord filed;
    const FilingOutcome outcome = fileFirstQuarter(&filed);
    ASSERT_TRUE(outcome.accepted);
    EXPECT_TRUE(outcome.filingRecorded);

    const QList<FiledReport> filings = ReadFilings(env.dm(), kFiler);
    ASSERT_EQ(filings.size(), 1);
    const FiledReport& f = filings.first();
    EXPECT_EQ(f.receipt, QStringLiteral("R-2024-0101"));
    EXPECT_EQ(f.filedAt, QDateTime(QDate(2024, 4, 10), QTime(10, 0)));
    EXPECT_EQ(f.cycle, 2024);
    EXPECT_EQ(f.periodId, 6);
    EXPECT_FALSE(f.custom);
    EXPECT_EQ(f.periodBegin, QDate(2024, 1, 1));
    EXPECT_EQ(f.periodEnd, QDate(2024, 3, 31));
    EXPECT_EQ(f.reportName, filed.reportName);
    // Every line, A and B, as it was sent.
    EXPECT_EQ(f.amounts, filed.amounts());
    EXPECT_EQ(f.endingEquity().formattedPlain(), QStringLiteral("$300.00"));
    // Right after filing, the second quarter opens on the filed ending, so there is nothing to
    // report.
    EXPECT_TRUE(beginFindings().isEmpty());

    // Months later a forgotten contribution of the first quarter is entered.
    Clock::setFixed(QDateTime(QDate(2024, 7, 8), QTime(9, 30)));
    // The new row is dated 2024-03-15, inside the already filed quarter. This changes the first
    // quarter after its filing, so the period-7 check names the row by its TRANSID.
    TransactionRow added = TransactionRow::newRow();
    added.transDate = QDate(2024, 3, 15);
    added.amount = Currency::fromDollars(40);
    added.nameId = 1;
    const SaveResult saved = SaveTransaction(Book(env.dm(), kFiler), added, 210, 100);
    ASSERT_TRUE(saved.saved);
    EXPECT_EQ(beginFindings(), QStringList{QStringLiteral("error T:%1").arg(saved.transId)});
}

// The second reply reports failure, so send returns not accepted and ReadFilings finds nothing for
// the committee.
TEST_F(FilingRecordTest, ARefusedFilingIsNotRecorded) {
    server.enqueue(Reply::ok("status=ok\r\n"));
    server.enqueue(Reply::ok("status=failed\r\n"));
    EXPECT_FALSE(fileFirstQuarter().accepted);
    EXPECT_TRUE(ReadFilings(env.dm(), kFiler).isEmpty());
}

}  // namespace
