/*
 * Exercises the change log and undo over a test database with two committees. SetUp adds names,
 * opens the data module and fixes the clock. The helpers save and edit transactions inside named
 * UnitOfWork scopes, so every logged change carries a command name. The tests cover the text
 * encoding of column changes, what each kind of change logs, how units are numbered and vanish on
 * rollback, undo and its refusals, restores and large imports, and the history and undo commands
 * of the command-line program.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "core/committee/book.h"
#include "core/committee/change_history.h"
#include "core/exchange/backup.h"
#include "core/ledger/posting.h"
#include "platform/clock.h"
#include "store/db_error.h"
#include "store/sql_text.h"
#include "store/statement.h"
#include "store/unit_of_work.h"
#include "support/cli_runner.h"
#include "support/test_env.h"

namespace {

const QString kFiler = QStringLiteral("100-0001");

Currency money(const char* text) {
    Currency c;
    // A parse failure is reported as a test failure but still returns a default Currency, so the
    // test carries on.
    EXPECT_TRUE(Currency::parse(QString::fromLatin1(text), &c)) << text;
    return c;
}

class ChangeHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.addCommittee(kFiler, QStringLiteral("Smith for Mayor"));
        env.addCommittee(QStringLiteral("200-0002"), QStringLiteral("Jones for Council"));
        env.addName(kFiler, 1, 1, QStringLiteral("DOE, JANE"));
        env.addName(kFiler, 2, 1, QStringLiteral("DOE, JANE M"));
        env.addName(kFiler, 7, 4, QStringLiteral("ACME PRINTING"));
        dm = &env.openTdm();
        book.emplace(*dm, kFiler);
        // A fixed clock keeps the logged times the same on every run.
        Clock::setFixed(QDateTime(QDate(2025, 5, 6), QTime(14, 5, 9)));
    }

    // A contribution entered as the entry window saves it.
    int receive(const char* amount, int nameId = 1) {
        TransactionRow row = TransactionRow::newRow();
        row.transDate = QDate(2025, 3, 1);
        row.amount = money(amount);
        row.nameId = nameId;
        UnitOfWork work(*dm, QStringLiteral("Receive Individual Contribution"));
        const SaveResult r = SaveTransaction(*book, row, 210, 100);
        // commit ends the unit so its log rows are written; a scope left without commit rolls
        // back, as OneUnitOneNumber shows.
        work.commit();
        EXPECT_TRUE(r.saved);
        return r.transId;
    }
    void edit(int transId, const char* amount) {
        // Reading the stored row back means only the amount differs, so the edit logs just that
        // column.
        std::optional<TransactionRow> row = ReadTransaction(*book, transId);
        ASSERT_TRUE(row);
        row->amount = money(amount);
        UnitOfWork work(*dm, QStringLiteral("Edit Transaction"));
        // The row keeps its own accounts; only the amount is new.
        ASSERT_TRUE(SaveTransaction(*book, *row, row->debitAccountId, row->creditAccountId).saved);
        work.commit();
    }
    QVariant column(int transId, const char* name) {
        return env.value(QStringLiteral("SELECT %1 FROM TRANSACT WHERE FILERID = %2 AND TRANSID = %3")
                             .arg(QString::fromLatin1(name), SqlQuote(kFiler), QString::number(transId)));
    }
    int count(const QString& sql) { return env.value(sql).toInt(); }
    // What the committee's rows are, to compare before and after.
    QString snapshot() {
        // Transaction rows and then names, each in ID order; two snapshots are equal only when
        // undo restored every selected column, and columns outside these SELECTs are not compared.
        QString out;
        Statement q(*dm, QStringLiteral("SELECT TRANSID, AMOUNT, NAMEID, PAID, MASTERTRANSID FROM TRANSACT WHERE "
                                        "FILERID = :F ORDER BY TRANSID"));
        q.bind(QStringLiteral(":F"), kFiler).run();
        while (q.next())
            out += QStringLiteral("T%1 %2 n%3 %4 m%5;").arg(q.text(0), q.text(1), q.text(2), q.text(3), q.text(4));
        Statement n(*dm, QStringLiteral("SELECT NAMEID, NAME FROM NAMELIST WHERE FILERID = :F ORDER BY NAMEID"));
        n.bind(QStringLiteral(":F"), kFiler).run();
        while (n.next()) out += QStringLiteral("N%1 %2;").arg(n.text(0), n.text(1));
        return out;
    }
    // Plans for this workstation, which is the one the helpers log under.
    UndoPlan plan() { return PlanUndo(*book, ChangeLog::workstation()); }

    TestEnv env;
    Tdm* dm = nullptr;
    std::optional<Book> book;
};

// Null when the entry logged no change to that column.
const ChangeLog::ColumnChange* find(const HistoryEntry& e, const char* column) {
    for (const auto& c : e.columns)
        if (c.column == QLatin1String(column)) return &c;
    return nullptr;
}

TEST(ChangeLogText, EncodesAndDecodesAnyValue) {
    const QList<ChangeLog::ColumnChange> changes = {
        {QStringLiteral("TRANSMEMO"), QStringLiteral("a=b#3\nline\t\u00e9\U0001F600"), std::nullopt},
        {QStringLiteral("AMOUNT"), std::nullopt, QStringLiteral("12.5")},
        {QStringLiteral("REFNO"), QString(""), QStringLiteral("-")},
    };
    QList<ChangeLog::ColumnChange> back;
    // The round trip must keep null apart from empty and keep newlines, tabs, accented letters and
    // characters outside the BMP.
    ASSERT_TRUE(ChangeLog::DecodeChanges(ChangeLog::EncodeChanges(changes), &back));
    EXPECT_EQ(back, changes);
    // Each of these strings is malformed, and decoding must refuse it.
    for (const char* bad : {"AMOUNT=", "AMOUNT=5#12-\n", "AMOUNT=-9#1\n", "=--\n", "AMOUNT=--"}) {
        EXPECT_FALSE(ChangeLog::DecodeChanges(QString::fromLatin1(bad), &back)) << bad;
    }
}

TEST_F(ChangeHistoryTest, EachKindOfChangeIsLoggedWithItsOldAndNewValues) {
    const int id = receive("150.00");
    edit(id, "175.25");
    {
        UnitOfWork work(*dm, QStringLiteral("Edit Name"));
        Statement(*dm, QStringLiteral("UPDATE NAMELIST SET CITY = 'MESA' WHERE FILERID = '100-0001' AND NAMEID = 1")).run();
        Statement(*dm, QStringLiteral("UPDATE ORGS SET NAME = 'Smith 2026' WHERE FILERID = '100-0001'")).run();
        work.commit();
    }
    ASSERT_TRUE(DeleteTransaction(*book, id));

    // ReadHistory lists entries newest first, which the index in each case relies on.
    const QList<HistoryEntry> all = ReadHistory(*book);
    ASSERT_GE(all.size(), 5);
    const struct {
        int index;  // newest first
        const char* table;
        char kind;
        const char* command;
        const char* column;
        std::optional<QString> before, after;
    } cases[] = {
        {0, "TRANSACT", 'D', "Delete Transaction", "AMOUNT", QStringLiteral("$175.25"), QStringLiteral("(blank)")},
        {1, "ORGS", 'U', "Edit Name", "NAME", QStringLiteral("Smith for Mayor"), QStringLiteral("Smith 2026")},
        {2, "NAMELIST", 'U', "Edit Name", "CITY", QStringLiteral("TUCSON"), QStringLiteral("MESA")},
        {3, "TRANSACT", 'U', "Edit Transaction", "AMOUNT", QStringLiteral("$150.00"), QStringLiteral("$175.25")},
        {4, "TRANSACT", 'I', "Receive Individual Contribution", "AMOUNT", QStringLiteral("(blank)"),
         QStringLiteral("$150.00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const HistoryEntry& e = all.at(c.index);
        EXPECT_EQ(e.table, QLatin1String(c.table));
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.command, QLatin1String(c.command));
        EXPECT_EQ(e.user, ChangeLog::osUser());
        EXPECT_EQ(e.workstation, ChangeLog::workstation());
        const ChangeLog::ColumnChange* col = find(e, c.column);
        ASSERT_TRUE(col);
        // HistoryValueText shows AMOUNT as money and a missing value as "(blank)".
        EXPECT_EQ(HistoryValueText(e.table, col->column, col->before), c.before);
        EXPECT_EQ(HistoryValueText(e.table, col->column, col->after), c.after);
    }
    // An edit logs only what changed; the insert and the delete every value the row has.
    EXPECT_FALSE(find(all.at(3), "NAMEID"));
    EXPECT_TRUE(find(all.at(4), "NAMEID"));
    EXPECT_TRUE(find(all.at(0), "TRANSDATE"));
    // The other committee's log stays its own.
    const Book other(*dm, QStringLiteral("200-0002"));
    EXPECT_TRUE(ReadHistory(other).isEmpty() || ReadHistory(other).first().table == QLatin1String("ORGS"));

    HistoryFilter onlyRow;
    onlyRow.transId = id;
    // The transaction's insert, edit and delete give three entries; the name and ORGS changes are
    // filtered out.
    EXPECT_EQ(ReadHistory(*book, onlyRow).size(), 3);
    HistoryFilter later;
    // Nothing is logged after today, so a filter starting tomorrow finds nothing.
    later.since = QDate::currentDate().addDays(1);
    EXPECT_TRUE(ReadHistory(*book, later).isEmpty());
}

TEST_F(ChangeHistoryTest, OneUnitOneNumberAndARolledBackUnitLeavesNothing) {
    env.addTransaction(kFiler, 1, 7, 400, 700, QStringLiteral("100.00"), QDate(2025, 3, 1));  // a bill
    // The payment inserts a row and marks the bill paid, both inside one unit named "Pay Bill".
    const InsertResult paid =
        InsertBillPayment(*book, 1, 7, QStringLiteral("1001"), QString(), money("100.00"), QDate(2025, 3, 5));
    ASSERT_EQ(paid.code, kInsertWritten);
    const QList<HistoryEntry> all = ReadHistory(*book);
    ASSERT_GE(all.size(), 3);
    // The payment and the bill's paid mark: one unit, named for the command; the bill's own insert
    // came in another.
    EXPECT_EQ(all.at(0).unitId, all.at(1).unitId);
    EXPECT_NE(all.at(1).unitId, all.at(2).unitId);
    EXPECT_EQ(all.at(0).command, QStringLiteral("Pay Bill"));
    EXPECT_EQ(all.at(1).command, QStringLiteral("Pay Bill"));

    const int before = count(QStringLiteral("SELECT COUNT(*) FROM CHANGELOG"));
    {
        UnitOfWork work(*dm, QStringLiteral("Receive Individual Contribution"));
        TransactionRow row = TransactionRow::newRow();
        row.transDate = QDate(2025, 3, 1);
        row.amount = money("20.00");
        row.nameId = 1;
        ASSERT_TRUE(SaveTransaction(*book, row, 210, 100).saved);
        // Inside the still-open unit nothing new is visible; leaving the block without commit
        // rolls back, so the count stays the same afterwards too.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CHANGELOG")), before);  // not yet committed
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CHANGELOG")), before);

    // A unit that restarts for its batches keeps its number.
    {
        UnitOfWork work(*dm, QStringLiteral("Import names"));
        Statement(*dm, QStringLiteral("UPDATE NAMELIST SET CITY = 'A' WHERE FILERID = '100-0001' AND NAMEID = 1")).run();
        work.restart();
        Statement(*dm, QStringLiteral("UPDATE NAMELIST SET CITY = 'B' WHERE FILERID = '100-0001' AND NAMEID = 2")).run();
        work.commit();
    }
    const QList<HistoryEntry> imported = ReadHistory(*book);
    EXPECT_EQ(imported.at(0).unitId, imported.at(1).unitId);
    EXPECT_EQ(imported.at(0).command, QStringLiteral("Import names"));
}

TEST_F(ChangeHistoryTest, UndoPutsBackWhatEachKindOfUnitChanged) {
    const struct {
        const char* what;
        std::function<void()> before;  // rows the unit finds
        std::function<void()> unit;    // the unit undone
        const char* command;
    } cases[] = {
        {"entry", [] {}, [this] { receive("150.00"); }, "Receive Individual Contribution"},
        {"edit", [this] { receive("150.00"); }, [this] { edit(1, "99.99"); }, "Edit Transaction"},
        {"delete", [this] { receive("150.00"); }, [this] { ASSERT_TRUE(DeleteTransaction(*book, 1)); },
         "Delete Transaction"},
        {"bill payment",
         [this] { env.addTransaction(kFiler, 1, 7, 400, 700, QStringLiteral("100.00"), QDate(2025, 3, 1)); },
         [this] {
             ASSERT_EQ(InsertBillPayment(*book, 1, 7, QString(), QString(), money("100.00"), QDate(2025, 3, 5)).code,
                       kInsertWritten);
             ASSERT_EQ(column(1, "PAID").toString(), QStringLiteral("T"));
         },
         "Pay Bill"},
        {"name merge",
         [this] {
             receive("150.00", 1);
             receive("25.00", 2);
         },
         [this] {
             // Name 2 merged into name 1: its transactions moved, the name deleted, in one unit.
             UnitOfWork work(*dm, QStringLiteral("Merge names"));
             Statement(*dm, QStringLiteral("UPDATE TRANSACT SET NAMEID = 1 WHERE FILERID = '100-0001' AND NAMEID = 2")).run();
             Statement(*dm, QStringLiteral("DELETE FROM NAMELIST WHERE FILERID = '100-0001' AND NAMEID = 2")).run();
             work.commit();
         },
         "Merge names"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With the table emptied, the first receive in a case gets TRANSID 1, which the edit,
        // delete and bill cases address.
        env.exec(QStringLiteral("DELETE FROM TRANSACT"));
        env.exec(QStringLiteral("UPDATE NAMELIST SET CITY = CITY"));
        // The merge case deletes name 2, so it is put back before the next case.
        if (count(QStringLiteral("SELECT COUNT(*) FROM NAMELIST WHERE NAMEID = 2")) == 0)
            env.addName(kFiler, 2, 1, QStringLiteral("DOE, JANE M"));
        env.exec(QStringLiteral("DELETE FROM CHANGELOG"));
        c.before();
        const QString was = snapshot();
        c.unit();
        ASSERT_NE(snapshot(), was);
        const UndoPlan p = plan();
        ASSERT_TRUE(p.possible()) << p.refusal.toStdString();
        EXPECT_EQ(p.command, QLatin1String(c.command));
        EXPECT_EQ(p.label(), QStringLiteral("Undo ") + QLatin1String(c.command));
        EXPECT_TRUE(p.question().startsWith(QStringLiteral("Undo \"") + QLatin1String(c.command)));
        UndoUnit(*book, p);
        EXPECT_EQ(snapshot(), was);
        EXPECT_EQ(ReadHistory(*book).first().command, QStringLiteral("Undo ") + QLatin1String(c.command));
    }
}

TEST_F(ChangeHistoryTest, UndoIsRefusedAfterALaterChangeToTheSameRow) {
    const int id = receive("150.00");
    const int other = receive("10.00");
    edit(id, "175.00");
    // Someone on another workstation changes the same row afterwards.
    edit(id, "180.00");
    // The latest unit, the edit to 180.00, now looks as if pat made it on FRONT-DESK, so this
    // workstation's last unit is the edit to 175.00, which is refused because that later unit
    // changed the same row.
    env.exec(QStringLiteral("UPDATE CHANGELOG SET WORKSTATION = 'FRONT-DESK', OSUSER = 'pat' WHERE UNITID = "
                            "(SELECT MAX(UNITID) FROM CHANGELOG)"));
    UndoPlan p = plan();
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.command, QStringLiteral("Edit Transaction"));
    EXPECT_FALSE(p.possible());
    EXPECT_TRUE(p.refusal.contains(QStringLiteral("transaction %1 was changed afterwards").arg(id)))
        << p.refusal.toStdString();
    EXPECT_TRUE(p.refusal.contains(QStringLiteral("pat on FRONT-DESK")));
    // A refused plan throws when run anyway and leaves the amount at 180.
    EXPECT_THROW(UndoUnit(*book, p), DbError);
    EXPECT_EQ(column(id, "AMOUNT").toDouble(), 180.0);
    // A later change to another row does not stand in the way.
    env.exec(QStringLiteral("DELETE FROM CHANGELOG WHERE WORKSTATION = 'FRONT-DESK'"));
    env.exec(QStringLiteral("UPDATE TRANSACT SET AMOUNT = 175 WHERE TRANSID = %1").arg(id));
    env.exec(QStringLiteral("DELETE FROM CHANGELOG WHERE WORKSTATION IS NULL AND ROWKEY = %1").arg(id));
    // This edit touches the other transaction and is then moved to FRONT-DESK, so it must not
    // block undoing the earlier edit.
    edit(other, "11.00");
    env.exec(QStringLiteral("UPDATE CHANGELOG SET WORKSTATION = 'FRONT-DESK' WHERE UNITID = "
                            "(SELECT MAX(UNITID) FROM CHANGELOG)"));
    p = plan();
    EXPECT_TRUE(p.possible()) << p.refusal.toStdString();
}

TEST_F(ChangeHistoryTest, AnUndoIsLoggedAndCanBeUndone) {
    const int id = receive("150.00");
    edit(id, "175.00");
    UndoUnit(*book, plan());
    EXPECT_EQ(column(id, "AMOUNT").toDouble(), 150.0);
    UndoPlan again = plan();
    ASSERT_TRUE(again.possible()) << again.refusal.toStdString();
    // Undoing an undo is offered as "Undo Undo ..." and is logged as "Redo Edit Transaction",
    // putting 175 back.
    EXPECT_EQ(again.label(), QStringLiteral("Undo Undo Edit Transaction"));
    UndoUnit(*book, again);
    EXPECT_EQ(column(id, "AMOUNT").toDouble(), 175.0);
    EXPECT_EQ(ReadHistory(*book).first().command, QStringLiteral("Redo Edit Transaction"));
}

TEST_F(ChangeHistoryTest, RestoresAndLargeImportsAreNotUndoneOneByOne) {
    receive("150.00");
    const QString file = env.path(QStringLiteral("before.lbk"));
    ASSERT_TRUE(WriteBackupFile(*dm, file));
    ASSERT_TRUE(RestoreBackupFile(*dm, file));
    const QList<HistoryEntry> all = ReadHistory(*book);
    // The restore: one entry for the committee, and the history the file kept.
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.first().kind, ChangeLog::kRestore);
    EXPECT_EQ(all.first().command, QStringLiteral("Restore from ") + QDir::toNativeSeparators(file));
    EXPECT_EQ(all.at(1).command, QStringLiteral("Receive Individual Contribution"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CHANGELOG WHERE CHANGEKIND = 'R'")), 2);
    UndoPlan p = plan();
    EXPECT_FALSE(p.possible());
    EXPECT_TRUE(p.refusal.contains(QStringLiteral("restore the backup"))) << p.refusal.toStdString();

    // An earlier unit behind a restore cannot be undone either.
    {
        UnitOfWork work(*dm, QStringLiteral("Import names"));
        Statement add(*dm, QStringLiteral("INSERT INTO NAMELIST (FILERID, NAMEID, NAMETS, NAMETYPEID, NAME, "
                                          "ADDRESS1, CITY, STATE, ZIP, MODIFIED_DATE, MODIFIED_USER) VALUES "
                                          "('100-0001', ?, CURRENT_TIMESTAMP, 1, 'X', '1 ELM ST', 'TUCSON', 'AZ', "
                                          "'85701', CURRENT_TIMESTAMP, 'USER')"));
        // The loop inserts kLargestUndoableImport + 1 rows, one more than the largest import undo
        // accepts, and the refusal reports that count as 1001.
        for (int i = 0; i <= kLargestUndoableImport; ++i) add.bind(0, 100 + i).run();
        work.commit();
    }
    p = plan();
    EXPECT_FALSE(p.possible());
    EXPECT_TRUE(p.refusal.contains(QStringLiteral("changed 1001 rows"))) << p.refusal.toStdString();
}

TEST_F(ChangeHistoryTest, TheCommandLineShowsTheHistoryAsMoneyAndUndoes) {
    if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
    const int id = receive("150.00");
    edit(id, "1175.50");
    // The data module is closed before the database file is copied for the command-line program.
    env.closeTdm();
    QTemporaryDir home;
    const QString app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
    QDir().mkpath(app);
    ASSERT_TRUE(QFile::copy(env.databasePath(), app + QStringLiteral("/ledradb.gdb")));

    const CliRun shown = runCli({QStringLiteral("history"), kFiler, QStringLiteral("--transid"), QString::number(id)},
                                home.path());
    ASSERT_EQ(shown.status, 0) << shown.err.toStdString();
    // Blocks are separated by blank lines, newest unit first: the edit, then the insert.
    const QStringList blocks = shown.out.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(blocks.size(), 2) << shown.out.toStdString();
    EXPECT_TRUE(blocks.at(0).contains(QStringLiteral("Edit Transaction\n  TRANSACT Transaction 1 changed\n")));
    // Adding a newline lets the last line of a block match with its trailing newline, which the
    // split removed; amounts of a thousand or more print with a comma, as in $1,175.50.
    EXPECT_TRUE((blocks.at(0) + QLatin1Char('\n')).contains(QStringLiteral("    AMOUNT: $150.00 -> $1,175.50\n")))
        << shown.out.toStdString();
    EXPECT_TRUE((blocks.at(1) + QLatin1Char('\n')).contains(QStringLiteral("    AMOUNT: (blank) -> $150.00\n")));

    for (const QStringList& bad : {QStringList{QStringLiteral("history"), kFiler, QStringLiteral("--since"), QStringLiteral("13/45/2025")},
                                   QStringList{QStringLiteral("history"), kFiler, QStringLiteral("--transid"), QStringLiteral("x")}}) {
        const CliRun refused = runCli(bad, home.path());
        // An impossible date and a non-numeric TRANSID are argument errors, with exit status 2.
        EXPECT_EQ(refused.status, 2) << bad.join(' ').toStdString();
    }

    const CliRun asked = runCli({QStringLiteral("undo"), kFiler}, home.path());
    // Without --yes nothing is undone and the status is 1.
    EXPECT_EQ(asked.status, 1);
    const CliRun undone = runCli({QStringLiteral("undo"), kFiler, QStringLiteral("--yes")}, home.path());
    ASSERT_EQ(undone.status, 0) << undone.err.toStdString();
    EXPECT_EQ(undone.out, QStringLiteral("undone: Edit Transaction\n"));
    const CliRun after = runCli({QStringLiteral("history"), kFiler, QStringLiteral("--transid"), QString::number(id)},
                                home.path());
    EXPECT_TRUE(after.out.contains(QStringLiteral("Undo Edit Transaction\n  TRANSACT Transaction 1 changed\n    AMOUNT: $1,175.50 -> $150.00\n")))
        << after.out.toStdString();
}

}  // namespace
