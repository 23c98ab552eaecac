#pragma once

#include <QDialog>

#include "core/committee/book.h"
#include "core/committee/change_history.h"

class QCheckBox;
class QComboBox;
class DateField;
class QTreeWidget;

// The change history of a committee, newest first: who changed what, when, with which command,
// and each changed column with its value before and after (rows deleted show what they were).
// Filtered by date and user; opened for the committee ("Lists > Change History"), for one
// transaction (the register's "History") or for one name (the names list's).
class TChangeHistoryForm : public QDialog {
    Q_OBJECT
public:
    TChangeHistoryForm(const Book& book, const HistoryFilter& rows, const QString& title, QWidget* parent = nullptr);

    // Opens the window, not modal; it closes itself when closed.
    static TChangeHistoryForm* open(const Book& book, const HistoryFilter& rows, const QString& title,
                                    QWidget* parent);

    QTreeWidget* tree() const { return tree_; }
    QCheckBox* chkSince() const { return chkSince_; }
    DateField* edtSince() const { return edtSince_; }
    QComboBox* cboUser() const { return cboUser_; }

    // Reads the history again with the filters as they stand.
    void refresh();

private:
    Book book_;
    HistoryFilter rows_;
    QTreeWidget* tree_ = nullptr;
    QCheckBox* chkSince_ = nullptr;
    DateField* edtSince_ = nullptr;
    QCheckBox* chkUntil_ = nullptr;
    DateField* edtUntil_ = nullptr;
    QComboBox* cboUser_ = nullptr;
};
