/*
 * Builds and merges records of which committee rows and which shared tables a unit of work wrote,
 * then answers a window's questions about them. Each factory returns a set holding one fact, keyed
 * by the trimmed filer ID. operator+= folds sets together by OR-ing flags and uniting ID sets, so
 * notes add up in any order and a repeated note changes nothing. Every per-committee query goes
 * through rowsOf, which trims the same way, so " A1 " and "A1" reach the same entry.
 */
#include "store/change_set.h"

ChangeSet ChangeSet::transactions(const QString& filerId, const QList<int>& accountIds) {
    ChangeSet c;
    // operator[] on a fresh set inserts a default Rows with every flag false and both sets empty,
    // so only the flags set below become true.
    Rows& r = c.committees_[filerId.trimmed()];
    r.transactions = true;
    // An empty list still sets transactions, so touchesTransactionsOf answers true while
    // touchesAccount answers false for every account; duplicate IDs collapse into one.
    r.accounts = QSet<int>(accountIds.begin(), accountIds.end());
    return c;
}

ChangeSet ChangeSet::allTransactions(const QString& filerId) {
    ChangeSet c;
    Rows& r = c.committees_[filerId.trimmed()];
    r.transactions = true;
    // accounts stays empty here, so callers must read the flag rather than the set: touchesAccount
    // tests everyAccount first, and accounts() reports it through `every`.
    r.everyAccount = true;
    return c;
}

ChangeSet ChangeSet::names(const QString& filerId, const QList<int>& nameIds) {
    ChangeSet c;
    Rows& r = c.committees_[filerId.trimmed()];
    r.names = true;
    r.nameIds = QSet<int>(nameIds.begin(), nameIds.end());
    return c;
}

ChangeSet ChangeSet::allNames(const QString& filerId) {
    ChangeSet c;
    Rows& r = c.committees_[filerId.trimmed()];
    r.names = true;
    r.everyName = true;
    return c;
}

ChangeSet ChangeSet::committee(const QString& filerId) {
    ChangeSet c;
    // Only record is set, so this note alone leaves touchesNamesOf and touchesTransactionsOf false
    // for the committee.
    c.committees_[filerId.trimmed()].record = true;
    return c;
}

ChangeSet ChangeSet::periods() {
    ChangeSet c;
    // The shared tables live in bits of shared_, not in a committee entry, so this set has no
    // filer IDs yet isEmpty() is false.
    c.shared_ = Periods;
    return c;
}

ChangeSet ChangeSet::limits() {
    ChangeSet c;
    c.shared_ = Limits;
    return c;
}

// Flags only ever go from false to true. For example, merging transactions("A", {3}) with
// allTransactions("A") leaves accounts {3} with everyAccount true, which touchesAccount reads as
// every account.
ChangeSet& ChangeSet::operator+=(const ChangeSet& other) {
    for (auto i = other.committees_.cbegin(); i != other.committees_.cend(); ++i) {
        const Rows& from = i.value();
        Rows& to = committees_[i.key()];
        to.record = to.record || from.record;
        to.transactions = to.transactions || from.transactions;
        to.everyAccount = to.everyAccount || from.everyAccount;
        to.accounts.unite(from.accounts);
        to.names = to.names || from.names;
        to.everyName = to.everyName || from.everyName;
        to.nameIds.unite(from.nameIds);
    }
    // periods() + limits() gives Periods | Limits, 0x18.
    shared_ |= other.shared_;
    return *this;
}

const ChangeSet::Rows* ChangeSet::rowsOf(const QString& filerId) const {
    // Trims like the factories so lookups match however the caller spaced the ID; nullptr means
    // nothing was noted for that committee.
    const auto i = committees_.constFind(filerId.trimmed());
    return i == committees_.cend() ? nullptr : &i.value();
}

bool ChangeSet::touches(Table table) const {
    // Periods and Limits are answered only from shared_; the other tables are answered by scanning
    // every committee entry, and any other value finds no match and returns false.
    if (table == Periods || table == Limits) return (shared_ & table) != 0;
    for (const Rows& r : committees_) {
        if (table == Committees && r.record) return true;
        if (table == Names && r.names) return true;
        if (table == Transactions && r.transactions) return true;
    }
    return false;
}

bool ChangeSet::touchesCommittee(const QString& filerId) const {
    const Rows* r = rowsOf(filerId);
    return r && r->record;
}

bool ChangeSet::touchesTransactionsOf(const QString& filerId) const {
    const Rows* r = rowsOf(filerId);
    return r && r->transactions;
}

bool ChangeSet::touchesAccount(const QString& filerId, int accountId) const {
    const Rows* r = rowsOf(filerId);
    // The transactions flag must be set as well as an account match, so names("A", {5}) alone
    // leaves touchesAccount("A", 5) false.
    return r && r->transactions && (r->everyAccount || r->accounts.contains(accountId));
}

bool ChangeSet::touchesNamesOf(const QString& filerId) const {
    const Rows* r = rowsOf(filerId);
    return r && r->names;
}

bool ChangeSet::touchesName(const QString& filerId, int nameId) const {
    const Rows* r = rowsOf(filerId);
    return r && r->names && (r->everyName || r->nameIds.contains(nameId));
}

bool ChangeSet::touchesAnyName(const QString& filerId, const QSet<int>& nameIds) const {
    const Rows* r = rowsOf(filerId);
    // An empty `nameIds` argument answers false unless everyName is set.
    return r && r->names && (r->everyName || r->nameIds.intersects(nameIds));
}

QSet<int> ChangeSet::accounts(const QString& filerId, bool* every) const {
    const Rows* r = rowsOf(filerId);
    // `every` is written even when nothing was noted (as false), so callers need not preset it.
    if (every) *every = r && r->everyAccount;
    return r ? r->accounts : QSet<int>();
}

QSet<int> ChangeSet::nameIds(const QString& filerId, bool* every) const {
    const Rows* r = rowsOf(filerId);
    if (every) *every = r && r->everyName;
    return r ? r->nameIds : QSet<int>();
}
