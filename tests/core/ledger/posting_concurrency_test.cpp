#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <latch>
#include <mutex>
#include <thread>

#include "core/ledger/posting.h"
#include "platform/recording_prompter.h"
#include "store/currency.h"
#include "store/opt_data.h"
#include "store/tdm.h"
#include "support/test_env.h"

namespace {

const QString kFiler = QStringLiteral("100-0001");
constexpr int kRowsEach = 300;

// One workstation: its own data module and connection on the shared database, posting
// contributions to the committee, every other one through the entry window's save and the
// rest through the insert routine.
struct Workstation {
    QString tag;
    QStringList failures;
    QList<int> ids;

    void post(std::latch& ready, std::mutex& opening) {
        RecordingPrompter prompter;
        std::unique_ptr<Tdm> dm;
        {
            std::lock_guard lock(opening);
            dm = std::make_unique<Tdm>(prompter);
            if (!dm->open()) failures << QStringLiteral("open: ") + prompter.texts().join(QLatin1Char('|'));
        }
        ready.arrive_and_wait();
        if (!failures.isEmpty()) return;
        const Book book(*dm, kFiler);
        dm->opt().Sounds = false;
        for (int i = 0; i < kRowsEach; ++i) {
            const QString memo = tag + QLatin1Char('-') + QString::number(i);
            const Currency amount = Currency::fromRaw(10000LL * (i + 1));
            if (i % 2 == 0) {
                const InsertResult r =
                    InsertTransaction(book, 1, 210, 100, QString(), memo, 0, amount, QDate(2025, 3, 1));
                if (r.code == kInsertWritten) ids << r.transId;
            } else {
                TransactionRow row = TransactionRow::newRow();
                row.nameId = 1;
                row.transDate = QDate(2025, 3, 1);
                row.amount = amount;
                row.transMemo = memo;
                const SaveResult r = SaveTransaction(book, row, 210, 100);
                if (r.saved) ids << r.transId;
            }
        }
        failures << prompter.texts();
        failures << prompter.engineErrors();
    }
};

}  // namespace

// Two workstations posting to one committee at the same moment take the same "highest plus one";
// the one that loses the race must go on with the next number, not lose the row.
TEST(PostingConcurrency, TwoWorkstationsPostingToOneCommitteeKeepEveryRow) {
    TestEnv env;
    env.addCommittee(kFiler, QStringLiteral("Smith for Mayor"));
    env.addName(kFiler, 1, 1, QStringLiteral("DOE, JANE"));

    Workstation a{QStringLiteral("A"), {}, {}};
    Workstation b{QStringLiteral("B"), {}, {}};
    std::latch ready(2);
    std::mutex opening;
    std::thread ta([&] { a.post(ready, opening); });
    std::thread tb([&] { b.post(ready, opening); });
    ta.join();
    tb.join();

    EXPECT_TRUE(a.failures.isEmpty()) << a.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(b.failures.isEmpty()) << b.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(a.ids.size(), kRowsEach);
    EXPECT_EQ(b.ids.size(), kRowsEach);

    // Every row is stored once, under the number its workstation was told, numbered 1..600
    // without gaps, each its own master.
    const int total = 2 * kRowsEach;
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE FILERID = '100-0001'")).toInt(), total);
    EXPECT_EQ(env.value(QStringLiteral("SELECT MIN(TRANSID) FROM TRANSACT WHERE FILERID = '100-0001'")).toInt(), 1);
    EXPECT_EQ(env.value(QStringLiteral("SELECT MAX(TRANSID) FROM TRANSACT WHERE FILERID = '100-0001'")).toInt(), total);
    EXPECT_EQ(env.value(QStringLiteral("SELECT COUNT(*) FROM TRANSACT WHERE FILERID = '100-0001' AND "
                                       "MASTERTRANSID <> TRANSID")).toInt(), 0);
    QSet<int> told;
    for (int id : a.ids + b.ids) told.insert(id);
    EXPECT_EQ(told.size(), total);
    Tdm& dm = env.openTdm();
    QHash<int, QString> memos;
    QSqlQuery q(dm.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT TRANSID, TRANSMEMO FROM TRANSACT WHERE FILERID = '100-0001'")));
    while (q.next()) memos.insert(q.value(0).toInt(), q.value(1).toString());
    for (const Workstation* w : {&a, &b})
        for (int i = 0; i < w->ids.size(); ++i)
            EXPECT_EQ(memos.value(w->ids[i]), w->tag + QLatin1Char('-') + QString::number(i)) << w->ids[i];
    // The amounts of both are all there: 2 x (1 + 2 + ... + 300) dollars.
    EXPECT_EQ(env.value(QStringLiteral("SELECT CAST(SUM(AMOUNT) AS BIGINT) FROM TRANSACT WHERE FILERID = '100-0001'"))
                  .toLongLong(), 2LL * kRowsEach * (kRowsEach + 1) / 2);
}
