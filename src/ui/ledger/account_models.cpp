/*
 * Provides two read-only table models for the ledger windows. AccountsListModel keeps the account
 * rows sorted by its current order. A new set of rows is sorted inside a model reset, while a
 * change of order rearranges the rows under a layout change, so persistent indexes such as the
 * view's selection stay on their account. RegisterModel keeps the whole register plus a filtered
 * copy of its rows. Each new register or filter recomputes that copy inside a reset, and every row
 * count, lookup and display value goes through the copy.
 */
#include "ui/ledger/account_models.h"

#include <QBrush>
#include <QColor>

namespace {
const QString kDateFormat = QStringLiteral("MM/dd/yyyy");
}  // namespace

// --- Accounts list ------------------------------------------------------------------------------

AccountsListModel::AccountsListModel(QObject* parent) : QAbstractTableModel(parent) {}

void AccountsListModel::setRows(QList<AccountListRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // Sorting happens inside the reset, so views never see the rows unsorted.
    SortAccountsList(rows_, order_, descending_);
    endResetModel();
}

void AccountsListModel::setOrder(AccountsOrder order, bool descending) {
    order_ = order;
    descending_ = descending;
    // A layout change is used rather than a reset because the persistent indexes are remapped
    // below, keeping the current row and selection on the same accounts.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<int> ids;
    // The account id behind each persistent index is recorded before sorting, so each index can be
    // found again afterwards.
    for (const QModelIndex& i : before) ids.append(rows_.at(i.row()).accountId);
    SortAccountsList(rows_, order_, descending_);
    QModelIndexList after;
    // Sorting keeps every row, so each recorded id is found again; the index moves to that
    // account's new row in the same column.
    for (int k = 0; k < before.size(); ++k) after.append(index(rowOfAccount(ids.at(k)), before.at(k).column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// ByNumber, and any order not listed, maps to the "#" column.
AccountsListModel::Column AccountsListModel::columnOf(AccountsOrder order) {
    switch (order) {
    case AccountsOrder::ByName: return ColAccount;
    case AccountsOrder::ByType: return ColType;
    case AccountsOrder::ByNumber: break;
    }
    return ColNumber;
}

// A linear search over the rows in their current order; returns -1 when the account is absent.
int AccountsListModel::rowOfAccount(int accountId) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_.at(i).accountId == accountId) return i;
    return -1;
}

// A flat table: only the invalid root index has rows.
int AccountsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int AccountsListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant AccountsListModel::data(const QModelIndex& index, int role) const {
    // An index past the last row yields an empty value instead of an out-of-range access.
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const AccountListRow& r = rows_.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColNumber: return AccountNumberText(r.accountId);
        case ColAccount: return r.accountName;
        case ColType: return r.accountType;
        // The cell is left empty when the row has no balance to show.
        case ColBalance: return r.shownBalance() ? r.shownBalance()->formatted() : QString();
        default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == ColBalance)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant AccountsListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and roles other than display fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColNumber: return QStringLiteral("#");
    case ColAccount: return QStringLiteral("Account");
    case ColType: return QStringLiteral("Type");
    case ColBalance: return QStringLiteral("Balance");
    default: return {};
    }
}

// --- Register -----------------------------------------------------------------------------------

RegisterModel::RegisterModel(QObject* parent) : QAbstractTableModel(parent) {}

void RegisterModel::setRegister(AccountRegister reg) {
    beginResetModel();
    reg_ = std::move(reg);
    // The current filter is reapplied, so a new register stays filtered the same way.
    shown_ = FilteredRegisterRows(reg_, filter_);
    endResetModel();
    // The In and Out captions come from the register itself, so those two headers are re-announced
    // after each new register.
    emit headerDataChanged(Qt::Horizontal, ColIn, ColOut);
}

void RegisterModel::setFilter(const QString& filter) {
    beginResetModel();
    filter_ = filter;
    shown_ = FilteredRegisterRows(reg_, filter_);
    endResetModel();
}

// Only shown rows are searched, so a transaction hidden by the filter gives -1.
int RegisterModel::rowOfTransId(int transId) const {
    for (int i = 0; i < shown_.size(); ++i)
        if (shown_.at(i).transId == transId) return i;
    return -1;
}

int RegisterModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

int RegisterModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant RegisterModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shown_.size()) return {};
    const RegisterRow& r = shown_.at(index.row());
    const auto amount = [](const std::optional<Currency>& c) { return c ? c->formatted() : QString(); };
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColDate: return r.transDate.toString(kDateFormat) + QLatin1Char('\n') + r.refNo;
        case ColName: return r.name + QLatin1Char('\n') + r.counterAccountName;
        case ColMemo: return (r.depositBatch.isEmpty() ? QString() : QStringLiteral("Deposit ") + r.depositBatch) + QLatin1Char('\n') + r.memo;
        case ColIn: return amount(r.inAmount());
        case ColOut: return amount(r.outAmount());
        case ColBalance: return r.runningBalance.formatted();
        default: return {};
        }
    case Qt::TextAlignmentRole:
        // ColIn, ColOut and ColBalance are right-aligned. All cells are top-aligned so that both
        // lines match up across the columns.
        if (index.column() >= ColIn) return QVariant::fromValue(Qt::AlignRight | Qt::AlignTop);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop);
    case Qt::ForegroundRole:
        // Only a running balance below a default-constructed Currency is drawn in red.
        if (index.column() == ColBalance && r.runningBalance < Currency()) return QBrush(QColor(Qt::red));
        return {};
    default: return {};
    }
}

QVariant RegisterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColDate: return QStringLiteral("Date\nRef/Chk");
    case ColName: return QStringLiteral("Name\nAccount");
    case ColMemo: return QStringLiteral("Deposit\nMemo");
    case ColIn: return reg_.captions.in;
    case ColOut: return reg_.captions.out;
    case ColBalance: return QStringLiteral("Balance");
    default: return {};
    }
}
