#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "core/committee/book.h"
#include "core/names/names_store.h"

// The names of one type range as the names list shows them: columns "Name" and "Type".
class NamesListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName, ColType, ColumnCount };

    explicit NamesListModel(const Book& book, QObject* parent = nullptr);

    // Chooses what the next reload reads.
    void setTypeRange(int lowType, int highType);
    void setDescending(bool descending) { descending_ = descending; }
    bool descending() const { return descending_; }
    int lowType() const { return lowType_; }
    int highType() const { return highType_; }

    // Reads the rows again; on failure throws DbError and keeps the rows it had.
    void reload();

    const NamesList::Row& rowAt(int row) const { return rows_.at(row); }
    // The row showing this NAMEID, or -1.
    int rowOfNameId(int nameId) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    Book book_;
    QList<NamesList::Row> rows_;
    int lowType_ = 1;
    int highType_ = 99;
    bool descending_ = false;
};
