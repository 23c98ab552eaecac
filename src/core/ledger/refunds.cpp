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

const QList<RefundCommand>& RefundCommands() {
    static const QList<RefundCommand> commands = [] {
        const struct {
            const char* id;
            const char* caption;
            const char* title;
            int from;
            int to;
            const char* empty;
        } table[] = {
            {"contributionsFrom.individual", "Refund Contribution from an Individual", "Individual Contribution Totals",
             kIndividualContributions, kCash, "There are no outstanding individual contributions."},
            {"contributionsFrom.candidateFamily", "Refund Contribution from Candidate/Family",
             "Candidate/Family Contribution Totals", kCandidateFamilyContributions, kCash,
             "There are no outstanding individual contributions."},
            {"contributionsFrom.candidateCommittee", "Refund Contributions from CandidateCommittee",
             "CandidateCommittee Contributions Totals", kCandidateCommitteeContributions, kCash,
             "There are no outstanding CandidateCommittee contributions."},
            {"contributionsFrom.pac", "Refund Contributions from a Committee", "Committee Contributions Totals",
             kPACContributions, kCash, "There are no outstanding committee Contributionss."},
            {"contributionsFrom.party", "Refund Contributions from Party", "Party Contributions Totals",
             kPartyContributions, kCash, "There are no outstanding Party contributions."},
            {"contributionsFrom.partnership", "Refund Contributions from Partnership",
             "Partnership Contributions Totals", kPartnershipContributions, kCash,
             "There are no outstanding Partnership contributions."},
            {"contributionsFrom.corporation", "Refund Contributions from Corporation/LLC",
             "Corporation/LLC Contributions Totals", kCorporationContributions, kCash,
             "There are no outstanding Corporation/LLC contributions."},
            {"contributionsFrom.labor", "Refund Contributions from a Labor Organization",
             "Labor Organization Contributions Totals", kLaborOrganizationContributions, kCash,
             "There are no outstanding labor organization contributions."},
            {"contributionsTo.candidateCommittee", "Refund of Contribution to a Candidate Committee",
             "Candidate Committee Contribution Totals", kCash, kToCandidateCommittees,
             "There are no outstanding candidate committee contributions."},
            {"contributionsTo.pac", "Refund of Contribution to a PAC", "PAC Contribution Totals", kCash, kToPACs,
             "There are no outstanding PAC contributions."},
            {"contributionsTo.party", "Refund Contribution to a Party", "Party Contribution Totals", kCash, kToParties,
             "There are no outstanding party contributions."},
        };
        QList<RefundCommand> out;
        for (const auto& t : table)
            out.append({QStringLiteral("transactions.") + QString::fromLatin1(t.id) + QStringLiteral(".refund"),
                        QString::fromLatin1(t.caption), QString::fromLatin1(t.title), t.from, t.to,
                        QString::fromLatin1(t.empty)});
        return out;
    }();
    return commands;
}

RefundSettlement::RefundSettlement(Tdm& dm, const RefundCommand& command) : Settlement(dm), command_(command) {
    layout_.caption = command.caption;
    layout_.title = command.title;
    layout_.columns = {QStringLiteral("Name"), QStringLiteral("Contribs"), QStringLiteral("Balance")};
    layout_.moneyColumns = {1, 2};
    layout_.emptyMessage = command.emptyMessage;
    layout_.closingMessage = QStringLiteral("There are contributions with positive balance. Closing.");
    layout_.nextDateIsToday = true;
}

namespace {

struct NameSum {
    int nameId = 0;
    QString name;
    Currency sum;
};

// Per name, the committee's rows of the pair dated from `start` (no lower bound when invalid)
// to `end` inclusive, sums of 0 left out; ordered by name.
QList<NameSum> sumsByName(Tdm& dm, int from, int to, const QDate& start, const QDate& end) {
    QString sql =
        QStringLiteral(
            "SELECT T.NAMEID, N.NAME, SUM(%1) FROM TRANSACT T LEFT JOIN NAMELIST N ON "
            "N.FILERID = T.FILERID AND N.NAMEID = T.NAMEID WHERE T.FILERID = :FILERID AND "
            "T.DEBITACCOUNTID = :FROMACCOUNT AND T.CREDITACCOUNTID = :TOACCOUNT AND "
            "T.TRANSDATE < :DAYAFTEREND")
            .arg(ExactAmountSql(QStringLiteral("T.AMOUNT")));
    if (start.isValid()) sql += QStringLiteral(" AND T.TRANSDATE >= :STARTDATE");
    sql +=
        QStringLiteral(" GROUP BY T.NAMEID, N.NAME HAVING SUM(%1) <> 0 ORDER BY N.NAME, T.NAMEID")
            .arg(ExactAmountSql(QStringLiteral("T.AMOUNT")));
    Statement q(dm, sql);
    q.bind(QStringLiteral(":FILERID"), dm.currentFilerId());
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
    const QDate start = LimitWindowStart(dm(), cycle);
    QHash<int, Currency> refunded;
    for (const NameSum& s : sumsByName(dm(), command_.listedTo, command_.listedFrom, start, end))
        refunded.insert(s.nameId, s.sum);
    QList<SettlementItem> items;
    for (const NameSum& s : sumsByName(dm(), command_.listedFrom, command_.listedTo, start, end)) {
        SettlementItem item;
        item.key = s.nameId;
        item.nameId = s.nameId;
        item.name = s.name;
        item.amount = s.sum;
        item.balance = s.sum - refunded.value(s.nameId);
        item.cells = {s.name, s.sum.formatted(), item.balance.formatted()};
        items << item;
    }
    return items;
}

SettlementOutcome RefundSettlement::process(const SettlementItem& item, const SettlementInput& input) {
    SettlementOutcome out;
    Currency amount;
    if (dateMissing(input, &out) || !positiveAmount(input, &amount, &out, Prompter::Kind::Error)) return out;
    const InsertResult r = InsertTransaction(dm(), item.nameId, command_.listedTo, command_.listedFrom, QString(),
                                             input.memo.trimmed().left(kMemoWidth), 0, amount, input.date);
    return inserted(r.code, r.transId);
}

const SettlementLayout& InKindExpenditure::layout() const {
    static const SettlementLayout l = [] {
        SettlementLayout s;
        s.caption = QStringLiteral("In-Kind Expenditure");
        s.title = QStringLiteral("In-Kind Contributions Not Expended Yet");
        s.columns = {QStringLiteral("Date"), QStringLiteral("Name"), QStringLiteral("Amount"),
                     QStringLiteral("Balance"), QStringLiteral("Memo")};
        s.moneyColumns = {2, 3};
        s.amountShown = false;
        s.processCaption = QStringLiteral("Expend");
        s.emptyMessage = QStringLiteral("There are no outstanding In-Kind contributions.");
        s.nextDateIsToday = true;
        return s;
    }();
    return l;
}

QList<SettlementItem> InKindExpenditure::readItems() {
    QList<SettlementItem> items;
    const QList<SettledRow> rows = ReadSettledRows(dm(), kInKindReceived, kCash, {{kCash, kInKindExpended}}, false);
    for (const SettledRow& r : rows) {
        SettlementItem item{r.transId, r.nameId, r.date, r.name, r.memo, r.amount, r.childSums, {}, {}};
        item.balance = r.amount - r.childSums[0];
        if (item.balance <= Currency()) continue;
        item.cells = {SettlementDateText(r.date), r.name, r.amount.formatted(), item.balance.formatted(), r.memo};
        items << item;
    }
    return items;
}

SettlementOutcome InKindExpenditure::process(const SettlementItem& item, const SettlementInput& input) {
    SettlementOutcome out;
    if (dateMissing(input, &out) ||
        dateBefore(input, item.date, QStringLiteral("Expenditure cannot come before original contribution date"),
                   &out))
        return out;
    // What is left: the part already expended is not expended twice.
    const InsertResult r = InsertTransaction(dm(), item.nameId, kCash, kInKindExpended, QString(),
                                             input.memo.trimmed().left(kMemoWidth), item.key, item.balance, input.date);
    return inserted(r.code, r.transId);
}

PreviousSurplus::PreviousSurplus(Tdm& dm) : dm_(dm), row_(TransactionRow::newRow()) {
    row_.debitAccountId = kPreviousSurplus;
    row_.creditAccountId = kCash;
    row_.transDate = defaultDate();
}

QDate PreviousSurplus::defaultDate() const { return dm_.statuteChangeDate(); }

PreviousSurplus::Outcome PreviousSurplus::save(const QString& amountText, const QDate& date) {
    Outcome out;
    Currency amount;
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
    row.nameId = 0;
    row.transMemo = QStringLiteral("Previous surplus");
    const SaveResult saved = SaveTransaction(dm_, row, kPreviousSurplus, kCash);
    if (!saved.saved) {
        out.status = Status::Failed;
        return out;
    }
    out.status = Status::Saved;
    out.transId = saved.transId;
    return out;
}
