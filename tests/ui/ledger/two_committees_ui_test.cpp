#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QStringList>

#include "core/committee/book.h"
#include "core/ledger/account_register.h"
#include "core/ledger/entry_fixture.h"
#include "core/ledger/posting.h"
#include "core/limits/limits.h"
#include "core/names/names_store.h"
#include "platform/document_opener.h"
#include "platform/printer_list.h"
#include "store/ini_file.h"
#include "ui/ledger/register_form.h"
#include "ui/names/names_list_form.h"
#include "ui/shell/main_form.h"

namespace {

class NoOpener : public DocumentOpener {
public:
    int open(const QString&) override { return kOpened; }
};

// Two committees in one database whose names and transactions carry the same numbers. The frame
// has A (kFiler) open; the routines and windows are given B's Book (kOtherFiler). Whatever they
// read must be B's, whatever they write must land in B's rows, and A's rows and the frame's
// open committee must stay as they were.
class TwoCommitteesTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        dm->settings().writeString(QStringLiteral("General"), QStringLiteral("ShowSplash"), QStringLiteral("0"));
        dm->settings().writeString(QStringLiteral("General"), QStringLiteral("RestoreWindows"), QStringLiteral("0"));
        dm->settings().writeString(QStringLiteral("General"), QStringLiteral("LastOrg"), kFiler);
        // A: name 1 gave $6,700 of the $6,750 cap; row 3 is an unpaid $500 bill.
        addName(1, 1, QStringLiteral("SMITH, JOHN"), QStringLiteral("IND"));
        addName(2, 4, QStringLiteral("ACME PRINTING"));
        addRow(1, 1, 210, 100, QStringLiteral("6000"));
        addRow(2, 1, 210, 100, QStringLiteral("700"));
        addRow(3, 2, 400, 700, QStringLiteral("500"));
        // B: the same numbers, other people and other amounts; row 2 is an unpaid $80 bill.
        addName(1, 1, QStringLiteral("DOE, JANE"), QStringLiteral("IND"), kOtherFiler);
        addName(2, 4, QStringLiteral("B VENDOR"), QString(), kOtherFiler);
        addRow(1, 1, 210, 100, QStringLiteral("100"), kInPeriod, kOtherFiler);
        addRow(2, 2, 400, 700, QStringLiteral("80"), kInPeriod, kOtherFiler);
        frame = std::make_unique<TMainForm>(*dm, printers, opener);
        ASSERT_EQ(frame->openBook().filerId(), kFiler);
    }
    void TearDown() override {
        frame.reset();
        EntryTest::TearDown();
    }

    // The committee's rows as "TRANSID AMOUNT PAID".
    QStringList rowsOf(const QString& filer) {
        QStringList rows;
        for (int id = 1; id <= rowCount(filer) + 1; ++id) {
            const QVariant amount = column(id, QStringLiteral("AMOUNT"), filer);
            if (amount.isNull()) continue;
            rows << QStringLiteral("%1 %2 %3").arg(id).arg(amount.toDouble()).arg(
                        column(id, QStringLiteral("PAID"), filer).toString().trimmed());
        }
        return rows;
    }

    FixedPrinterList printers{{QStringLiteral("PDF")}};
    NoOpener opener;
    std::unique_ptr<TMainForm> frame;
};

TEST_F(TwoCommitteesTest, RoutinesGivenTheOtherBookReadOnlyItsRows) {
    const Book a = frame->openBook();
    const Book b(*dm, QStringLiteral("  ") + kOtherFiler + QStringLiteral(" "));
    ASSERT_EQ(b.filerId(), kOtherFiler);

    // The same transaction number is a different row in each book.
    const struct {
        const Book* book;
        int transId;
        const char* amount;
        int nameId;
        int from;
    } reads[] = {
        {&a, 1, "6000", 1, 210}, {&b, 1, "100", 1, 210}, {&a, 2, "700", 1, 210}, {&b, 2, "80", 2, 400},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.book->filerId().toStdString() + " " + std::to_string(r.transId));
        const std::optional<TransactionRow> row = ReadTransaction(*r.book, r.transId);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->filerId, r.book->filerId());
        EXPECT_EQ(row->amount, money(r.amount));
        EXPECT_EQ(row->nameId, r.nameId);
        EXPECT_EQ(row->debitAccountId, r.from);
    }
    EXPECT_FALSE(ReadTransaction(b, 3).has_value()) << "row 3 is A's only";

    // The cash register and the names list of B.
    const AccountRegister cash = ReadAccountRegister(b, 100);
    ASSERT_EQ(cash.rows.size(), 1);
    EXPECT_EQ(cash.rows.first().name, QStringLiteral("DOE, JANE"));
    EXPECT_EQ(cash.endingBalance, money("100"));
    QStringList names;
    for (const NamesList::Row& n : NamesList::read(b, 1, 99, false)) names << n.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("B VENDOR"), QStringLiteral("DOE, JANE")}));

    // The limit check counts what name 1 gave to the book asked about: $100 to B, $6,700 to A.
    Currency excess;
    EXPECT_TRUE(CheckIndividualLimit(b, 1, money("6650"), &excess));
    EXPECT_FALSE(CheckIndividualLimit(b, 1, money("6650.01"), &excess));
    EXPECT_EQ(excess, money("0.01"));
    EXPECT_FALSE(CheckIndividualLimit(a, 1, money("50.01"), &excess));
    EXPECT_EQ(excess, money("0.01"));
    EXPECT_EQ(ContributorStanding(b, ContributorClass::Individual, 1).given, money("100"));

    // Bills: B's row 2 is the bill, A's row 2 is a contribution.
    EXPECT_EQ(BillBalance(b, 2), money("80"));
    EXPECT_EQ(BillBalance(a, 2), Currency());
    EXPECT_EQ(SumTransactions(b, 210, 100, QDate(2025, 1, 1), QDate(2025, 12, 31)), money("100"));

    // A register window given B's Book shows B's rows while the frame has A open.
    TRegisterForm window(b, 100);
    ASSERT_EQ(window.model()->accountRegister().rows.size(), 1);
    EXPECT_EQ(window.model()->accountRegister().rows.first().name, QStringLiteral("DOE, JANE"));
    EXPECT_EQ(frame->openBook().filerId(), kFiler);
}

TEST_F(TwoCommitteesTest, RoutinesGivenTheOtherBookWriteOnlyItsRows) {
    const Book b(*dm, kOtherFiler);
    const QStringList aBefore = rowsOf(kFiler);
    ASSERT_EQ(aBefore.size(), 3);

    // A new row takes B's next number (3), which A already uses.
    TransactionRow row = TransactionRow::newRow();
    row.transDate = kInPeriod;
    row.amount = money("25");
    row.nameId = 1;
    const SaveResult saved = SaveTransaction(b, row, 210, 100);
    ASSERT_TRUE(saved.saved);
    EXPECT_EQ(saved.transId, 3);
    EXPECT_EQ(column(3, QStringLiteral("AMOUNT"), kOtherFiler).toDouble(), 25.0);
    EXPECT_EQ(column(3, QStringLiteral("FILERID"), kOtherFiler).toString().trimmed(), kOtherFiler);

    // Changing it finds B's row 3, not A's bill 3.
    row.amount = money("30");
    ASSERT_TRUE(PostTransaction(b, row));
    EXPECT_EQ(column(3, QStringLiteral("AMOUNT"), kOtherFiler).toDouble(), 30.0);

    // Paying B's bill 2 marks it paid; A's row 2 is not a bill and keeps its PAID.
    const InsertResult paid = InsertBillPayment(b, 2, 2, QStringLiteral("101"), QString(), money("80"), kInPeriod);
    ASSERT_EQ(paid.code, kInsertWritten);
    EXPECT_EQ(paid.transId, 4);
    EXPECT_EQ(column(2, QStringLiteral("PAID"), kOtherFiler).toString().trimmed(), QStringLiteral("T"));
    EXPECT_EQ(BillBalance(b, 2), Currency());

    // Deleting B's row 1 leaves A's row 1.
    ASSERT_TRUE(DeleteTransaction(b, 1));
    EXPECT_TRUE(column(1, QStringLiteral("AMOUNT"), kOtherFiler).isNull());

    // A name written through B's Book gets B's next name number.
    NameRecord name = NameRecord::create(1);
    name.setValue(QStringLiteral("NAME"), QStringLiteral("ROE, RICHARD"));
    name.setValue(QStringLiteral("ADDRESS1"), QStringLiteral("2 OAK ST"));
    name.setValue(QStringLiteral("CITY"), QStringLiteral("TUCSON"));
    name.setValue(QStringLiteral("ZIP"), QStringLiteral("85701"));
    const NameSaveOutcome storedName = SaveName(b, name);
    ASSERT_EQ(storedName.status, NameSaveOutcome::Status::Saved) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedName.nameId, 3);
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM NAMELIST WHERE FILERID = '100-0001'")).toInt(), 2);

    // A is untouched, and still the frame's open committee.
    EXPECT_EQ(rowsOf(kFiler), aBefore);
    EXPECT_EQ(frame->openBook().filerId(), kFiler);
    EXPECT_EQ(dm->opt().LastOrg, kFiler);
}

TEST_F(TwoCommitteesTest, WindowsTheFrameOpensGetTheOpenCommitteesBook) {
    RegisterNamesWindows(*frame);
    frame->resize(1000, 700);
    frame->show();
    frame->runCommand(QStringLiteral("lists.names"));
    ASSERT_EQ(frame->childWindows().size(), 1);
    auto* list = qobject_cast<TNamesListForm*>(frame->childWindows().first()->widget());
    ASSERT_NE(list, nullptr);
    QStringList names;
    for (int i = 0; i < list->model()->rowCount(); ++i) names << list->model()->rowAt(i).name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("ACME PRINTING"), QStringLiteral("SMITH, JOHN")}));

    // The committee closed, then another opened: the next window gets that committee's Book.
    frame->enterNoCommitteeState();
    EXPECT_EQ(frame->openBook().filerId(), QString());
    ASSERT_TRUE(frame->openCommitteeByFilerId(kOtherFiler));
    frame->runCommand(QStringLiteral("lists.names"));
    ASSERT_EQ(frame->childWindows().size(), 1);
    list = qobject_cast<TNamesListForm*>(frame->childWindows().first()->widget());
    ASSERT_NE(list, nullptr);
    names.clear();
    for (int i = 0; i < list->model()->rowCount(); ++i) names << list->model()->rowAt(i).name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("B VENDOR"), QStringLiteral("DOE, JANE")}));
}

}  // namespace
