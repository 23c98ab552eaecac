/*
 * Tests the bank reconciliation report from input to output. A fixture builds a finish request
 * from book items. MakeReconciliationReport splits the request into cleared and uncleared items
 * with balances, and LayoutReconciliationReport turns the result into pages. RenderPagesToFile
 * writes those pages to a PDF, whose text is read back when pdftotext is on the path.
 */
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/reports/reconciliation_report.h"
#include "core/reports/report_fixture.h"
#include "core/reports/report_output.h"
#include "platform/recording_prompter.h"

namespace {

const ReportLayoutOptions kOptions{QStringLiteral("7.1.0.1"), QStringLiteral("Pima County"),
                                   QDateTime(QDate(2025, 4, 2), QTime(9, 5))};

// Builds one book item: ids become transIds, and the amount text, which may carry a leading minus,
// goes through Currency::parse into it.amount.
Reconciliation::BookItem Item(QList<int> ids, QDate date, const char* amount, const QString& batch,
                              const QString& name) {
    Reconciliation::BookItem it;
    it.transIds = ids;
    it.date = date;
    Currency::parse(QString::fromLatin1(amount), &it.amount);
    it.batch = batch;
    it.name = name;
    return it;
}

// The window's state: a deposit and a check ticked, a payment left; 60 more uncleared rows run the
// list onto a second page, whose column heads repeat.
Reconciliation::FinishRequest March() {
    Reconciliation::FinishRequest r;
    r.statementDate = {2025, 3, 31};
    Currency::parse(QStringLiteral("100.50"), &r.statementBalance);
    r.items = {Item({1, 2}, {2025, 3, 10}, "400.50", QStringLiteral("D-1"), {}),
               Item({3}, {2025, 3, 12}, "-300", {}, QStringLiteral("ACME PRINTING")),
               Item({4}, {2025, 3, 14}, "-80", {}, QStringLiteral("POST OFFICE"))};
    // Each late row is -1.00 dated 03/20, so the uncleared total is -80 + 60 × -1 = -$140.00, the
    // figure checked on page two.
    for (int i = 0; i < 60; ++i) r.items << Item({10 + i}, {2025, 3, 20}, "-1", {}, QStringLiteral("LATE ROW"));
    // Ticks indexes 0 and 1, the deposit and the ACME check, so the cleared balance is 400.50 -
    // 300.00 = 100.50, equal to the statement balance.
    r.ticked = {0, 1};
    return r;
}

TEST(ReconciliationReportTest, ListsTheBalancesAndTheClearedAndUnclearedItems) {
    const ReconciliationReport report = MakeReconciliationReport(March(), Currency());
    EXPECT_EQ(report.cleared.size(), 2);
    // The one unticked payment plus the 60 late rows.
    EXPECT_EQ(report.uncleared.size(), 61);
    EXPECT_EQ(report.clearedBalance, Currency::fromCents(10050));
    // The cleared balance matches the statement balance of 100.50, so nothing is left over.
    EXPECT_TRUE(report.difference().isZero());

    const PageModel m = LayoutReconciliationReport(QStringLiteral("100-0001"), report, kOptions);
    ASSERT_EQ(m.pages.size(), 2);
    const Page& first = m.pages[0];
    // The deposit's two transIds print joined as "1,2", and negative amounts print with the minus
    // before the dollar sign.
    for (const char* t : {"Bank Reconciliation", "100-0001", "Cash account, statement of 03/31/2025",
                          "Statement ending balance", "$100.50", "Cleared items: 2", "Deposit D-1", "1,2", "$400.50",
                          "ACME PRINTING", "-$300.00", "Total cleared items", "Uncleared items: 61", "POST OFFICE",
                          "Difference", "$0.00"})
        EXPECT_TRUE(first.hasText(QString::fromUtf8(t))) << t;
    // Page two repeats the title and the column heads, and it carries the uncleared total.
    for (const char* t : {"Bank Reconciliation", "Name / Memo", "LATE ROW", "Total uncleared items", "-$140.00"})
        EXPECT_TRUE(m.pages[1].hasText(QString::fromUtf8(t))) << t;
}

TEST(ReconciliationReportTest, RendersToAPdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rec.pdf"));
    RecordingPrompter prompter;
    const ReconciliationReport report = MakeReconciliationReport(March(), Currency());
    ASSERT_TRUE(RenderPagesToFile(
        [&](const ReportLayoutOptions& o, const PageFlow& p) {
            return LayoutReconciliationReport(QStringLiteral("100-0001"), report, o, p);
        },
        kOptions, path, prompter));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the PDF signature is required; when pdftotext is not installed the text check below is
    // skipped and the test still passes.
    EXPECT_TRUE(f.read(5) == "%PDF-");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return;
    QProcess p;
    // The "-" argument sends the extracted text to standard output; the wait is capped at 60000
    // ms.
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Bank Reconciliation")));
    EXPECT_TRUE(text.contains(QStringLiteral("Deposit D-1")));
}

}  // namespace
