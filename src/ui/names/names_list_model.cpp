/*
 * Holds the names of one type range in one order for the names list, read through NamesList::read
 * on each reload, and shows them as two read-only display columns.
 */
#include "ui/names/names_list_model.h"

NamesListModel::NamesListModel(const Book& book, QObject* parent) : QAbstractTableModel(parent), book_(book) {}

void NamesListModel::setTypeRange(int lowType, int highType) {
    // The values are only stored; they take effect on the next reload.
    lowType_ = lowType;
    highType_ = highType;
}

void NamesListModel::reload() {
    // The read happens before beginResetModel, so a DbError leaves the old rows and the attached
    // views untouched.
    QList<NamesList::Row> rows = NamesList::read(book_, lowType_, highType_, descending_);
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int NamesListModel::rowOfNameId(int nameId) const {
    // A linear search that returns the first row with this NAMEID.
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].nameId == nameId) return i;
    return -1;
}

int NamesListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int NamesListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NamesListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || role != Qt::DisplayRole) return {};
    const NamesList::Row& r = rows_[index.row()];
    // Every column other than ColName shows the name type.
    return index.column() == ColName ? r.name : r.nameType;
}

QVariant NamesListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == ColName ? QStringLiteral("Name") : QStringLiteral("Type");
}
