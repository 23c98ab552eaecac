#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "core/ledger/account_register.h"

// The accounts list as a table: "#", "Account", "Type", "Balance".
class AccountsListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColNumber, ColAccount, ColType, ColBalance, ColumnCount };

    explicit AccountsListModel(QObject* parent = nullptr);

    // Takes the rows as read and puts them in the current order.
    void setRows(QList<AccountListRow> rows);
    // Orders the rows; the column of the order is "#", "Account" or "Type".
    void setOrder(AccountsOrder order, bool descending);
    AccountsOrder order() const { return order_; }
    bool descending() const { return descending_; }
    static Column columnOf(AccountsOrder order);

    const QList<AccountListRow>& rows() const { return rows_; }
    const AccountListRow& rowAt(int row) const { return rows_.at(row); }
    // The row of this account, or -1.
    int rowOfAccount(int accountId) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<AccountListRow> rows_;
    AccountsOrder order_ = AccountsOrder::ByNumber;
    bool descending_ = false;
};

// An account's register as a table of two-line rows, read once: line 1 holds the date, the
// name, the in-amount, the out-amount and the running balance, line 2 the check number, the
// counter-account and the memo. The name filter only hides rows.
class RegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColDate, ColName, ColMemo, ColIn, ColOut, ColBalance, ColumnCount };

    explicit RegisterModel(QObject* parent = nullptr);

    void setRegister(AccountRegister reg);
    const AccountRegister& accountRegister() const { return reg_; }
    // Shows only the rows whose name matches (all rows for an empty filter).
    void setFilter(const QString& filter);
    const QString& filter() const { return filter_; }

    // The rows as shown, in order.
    const QList<RegisterRow>& shownRows() const { return shown_; }
    const RegisterRow& rowAt(int row) const { return shown_.at(row); }
    // The shown row of this TRANSID, or -1.
    int rowOfTransId(int transId) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    AccountRegister reg_;
    QString filter_;
    QList<RegisterRow> shown_;
};
