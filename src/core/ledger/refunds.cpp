/*
 * Supplies the refund commands and the logic of three windows whose rows depend on earlier ones.
 * RefundSettlement lists, per name, what a contribution pair received in the current limit window
 * against the reverse pair's refunds over the same dates, and writes a refund as that reverse
 * pair. InKindExpenditure lists in-kind contributions not yet wholly expended and writes exactly
 * their remainder. PreviousSurplus keeps a template row with the surplus accounts and writes a
 * copy of it per save.
 */
#include "core/ledger/refunds.h"

#include <QHash>
#include <QVariant>

#include "core/ledger/kinds.h"
#include "core/limits/limits.h"
#include "platform/clock.h"
#include "store/db_error.h"
#include "store/opt_data.h"
#include "store/periods.h"
#include "store/statement.h"
#include "store/tdm.h"

using namespace Account;

// Built once on first call; later calls return the same list, in table order.
const QList<RefundCommand>& RefundCommands() {
    static const QList<RefundCommand> commands = [] {
        const struct {
            const char* id;
            int from;
            int to;
        } table[] = {
            {"contributionsFrom.individual", kIndividualContributions, kCash},
            {"contributionsFrom.candidateFamily", kCandidateFamilyContributions, kCash},
            {"contributionsFrom.candidateCommittee", kCandidateCommitteeContributions, kCash},
            {"contributionsFrom.pac", kPACContributions, kCash},
            {"contributionsFrom.party", kPartyContributions, kCash},
            {"contributionsFrom.partnership", kPartnershipContributions, kCash},
            {"contributionsFrom.corporation", kCorporationContributions, kCash},
            {"contributionsFrom.labor", kLaborOrganizationContributions, kCash},
            {"contributionsTo.candidateCommittee", kCash, kToCandidateCommittees},
            {"contributionsTo.pac", kCash, kToPACs},
            {"contributionsTo.party", kCash, kToParties},
        };
        QList<RefundCommand> out;
        // "contributionsFrom.pac" becomes "transactions.contributionsFrom.pac.refund"; the pair is
        // the contributions' direction, and refunds run the reverse.
        for (const auto& t : table)
            out.append({QStringLiteral("transactions.") + QString::fromLatin1(t.id) + QStringLiteral(".refund"), t.from,
                        t.to});
        return out;
    }();
    return commands;
}

RefundSettlement::RefundSettlement(const Book& book, const RefundCommand& command)
    : Settlement(book), command_(command) {}

namespace {

struct NameSum {
    int nameId = 0;
    QString name;
    Currency sum;
};

// Per name, the committee's rows of the pair dated from `start` (no lower bound when invalid)
// to `end` inclusive, sums of 0 left out; ordered by name.
QList<NameSum> sumsByName(const Book& book, int from, int to, const QDate& start, const QDate& end) {
    // Bounding by the midnight after `end` keeps rows stamped during the end day; the LEFT JOIN
    // keeps rows with no NAMELIST entry, giving them an empty name.
    QString sql =
        QStringLiteral(
            "SELECT T.NAMEID, N.NAME, SUM(%1) FROM TRANSACT T LEFT JOIN NAMELIST N ON "
            "N.FILERID = T.FILERID AND N.NAMEID = T.NAMEID WHERE T.FILERID = :FILERID AND "
            "T.DEBITACCOUNTID = :FROMACCOUNT AND T.CREDITACCOUNTID = :TOACCOUNT AND "
            "T.TRANSDATE < :DAYAFTEREND")
            .arg(ExactAmountSql(QStringLiteral("T.AMOUNT")));
    if (start.isValid()) sql += QStringLiteral(" AND T.TRANSDATE >= :STARTDATE");
    // A name whose rows cancel out, such as 100 and -100, gets no line.
    sql +=
        QStringLiteral(" GROUP BY T.NAMEID, N.NAME HAVING SUM(%1) <> 0 ORDER BY N.NAME, T.NAMEID")
            .arg(ExactAmountSql(QStringLiteral("T.AMOUNT")));
    Statement q(book.dm(), sql);
    q.bind(QStringLiteral(":FILERID"), book.filerId());
    q.bind(QStringLiteral(":FROMACCOUNT"), from);
    q.bind(QStringLiteral(":TOACCOUNT"), to);
    q.bind(QStringLiteral(":DAYAFTEREND"), QDateTime(end.addDays(1), QTime(0, 0)));
    if (start.isValid()) q.bind(QStringLiteral(":STARTDATE"), QDateTime(start, QTime(0, 0)));
    q.run();
    QList<NameSum> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString().trimmed(), q.exactAmount(2)});
    return out;
}

}  // namespace

QList<SettlementItem> RefundSettlement::readItems() {
    const int cycle = dm().opt().CurrentCycle;
    const QDate end = CycleEndDate(dm(), cycle);
    if (!end.isValid()) return {};  // a cycle without periods has no dates to count in
    // The start may be invalid, and sumsByName then sets no lower bound.
    const QDate start = LimitWindowStart(book(), cycle);
    QHash<int, Currency> refunded;
    for (const NameSum& s : sumsByName(book(), command_.listedTo, command_.listedFrom, start, end))
        refunded.insert(s.nameId, s.sum);
    QList<SettlementItem> items;
    // Only names with a nonzero contribution sum get a line, so refunds to a name absent here are
    // not shown; the date stays invalid because the line sums several rows.
    for (const NameSum& s : sumsByName(book(), command_.listedFrom, command_.listedTo, start, end)) {
        SettlementItem item;
        item.key = s.nameId;
        item.nameId = s.nameId;
        item.name = s.name;
        item.amount = s.sum;
        // A name with no refunds counts 0: gave 500, refunded 200, balance 300.
        item.balance = s.sum - refunded.value(s.nameId);
        items << item;
    }
    return items;
}

SettlementOutcome RefundSettlement::process(const SettlementItem& item, const SettlementInput& input) {
    SettlementOutcome out;
    Currency amount;
    // Amount problems show as errors, and the amount is not held to the balance.
    if (dateMissing(input, &out) || !positiveAmount(input, &amount, &out, Prompter::Kind::Error)) return out;
    // Written as the reverse pair, memo trimmed and cut to the column width, with 0 where in-kind
    // expenditure passes the settled row's number.
    const InsertResult r = InsertTransaction(book(), item.nameId, command_.listedTo, command_.listedFrom, QString(),
                                             input.memo.trimmed().left(kMemoWidth), 0, amount, input.date);
    return inserted(r.code, r.transId);
}

SettlementKind InKindExpenditure::kind() const { return SettlementKind::InKindExpenditure; }

QList<SettlementItem> InKindExpenditure::readItems() {
    QList<SettlementItem> items;
    const QList<SettledRow> rows = ReadSettledRows(book(), kInKindReceived, kCash, {{kCash, kInKindExpended}}, false);
    for (const SettledRow& r : rows) {
        SettlementItem item{r.transId, r.nameId, r.date, r.name, r.memo, r.amount, r.childSums, {}};
        // childSums[0] is the one pair asked for: 300 received with 100 expended leaves 200; when
        // nothing is left, or less than nothing, the line is dropped.
        item.balance = r.amount - r.childSums[0];
        if (item.balance <= Currency()) continue;
        items << item;
    }
    return items;
}

SettlementOutcome InKindExpenditure::process(const SettlementItem& item, const SettlementInput& input) {
    SettlementOutcome out;
    // The same day as the contribution is allowed; the amount field is never read.
    if (dateMissing(input, &out) ||
        dateBefore(input, item.date, QStringLiteral("Expenditure cannot come before original contribution date"),
                   &out))
        return out;
    // What is left: the part already expended is not expended twice.
    const InsertResult r = InsertTransaction(book(), item.nameId, kCash, kInKindExpended, QString(),
                                             input.memo.trimmed().left(kMemoWidth), item.key, item.balance, input.date);
    return inserted(r.code, r.transId);
}

// save works on a copy, so this template keeps its accounts and offered date across saves.
PreviousSurplus::PreviousSurplus(const Book& book) : book_(book), dm_(book.dm()), row_(TransactionRow::newRow()) {
    row_.debitAccountId = kPreviousSurplus;
    row_.creditAccountId = kCash;
    row_.transDate = defaultDate();
}

QDate PreviousSurplus::defaultDate() const { return dm_.statuteChangeDate(); }

PreviousSurplus::Outcome PreviousSurplus::save(const QString& amountText, const QDate& date) {
    Outcome out;
    Currency amount;
    // Negative amounts pass; the amount is checked first, so with both fields empty only its
    // message shows.
    if (!Currency::parse(amountText, &amount) || amount.isZero()) {
        dm_.prompter().error(QStringLiteral("Amount must be entered"));
        out.focus = SettlementField::Amount;
        return out;
    }
    if (!date.isValid()) {
        dm_.prompter().error(QStringLiteral("Date must be specified"));
        out.focus = SettlementField::Date;
        return out;
    }
    TransactionRow row = row_;
    row.amount = amount;
    row.transDate = date;
    // Whatever was typed, the row has no name and a fixed memo.
    row.nameId = 0;
    row.transMemo = QStringLiteral("Previous surplus");
    const SaveResult saved = SaveTransaction(book_, row, kPreviousSurplus, kCash);
    if (!saved.saved) {
        out.status = Status::Failed;
        return out;
    }
    out.status = Status::Saved;
    out.transId = saved.transId;
    return out;
}
