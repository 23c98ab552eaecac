#pragma once

#include <QDialog>
#include <QList>

#include "core/committee/book.h"
#include "core/names/duplicate_names.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class Tdm;

// "Find Duplicate Names" (Lists): the committee's groups of names that are likely one person or
// body, each name with its transactions and what it gave in the cycle, and what the name picked
// to keep would stand at against the cap once the group is merged into it. "Merge" merges the
// picked name's group into it after a question; "Not the same" keeps the picked name apart from
// the rest of its group for good.
class TFindDuplicatesForm : public QDialog {
    Q_OBJECT
public:
    explicit TFindDuplicatesForm(const Book& book, QWidget* parent = nullptr);

    // Finds the groups and shows the window modally; a database error is reported and nothing
    // is shown.
    static void run(const Book& book, QWidget* parent = nullptr);

    // Reads the groups again, staying on the same name when it is still shown; throws DbError.
    void FormCreate();

    QTreeWidget* trvGroups() const { return trvGroups_; }
    QLabel* lblMerged() const { return lblMerged_; }
    QPushButton* btnMerge() const { return btnMerge_; }
    QPushButton* btnNotSame() const { return btnNotSame_; }
    const QList<DuplicateGroup>& groups() const { return groups_; }

    // Makes the name current (the name a merge keeps); false when it is not shown.
    bool selectName(int nameId);
    // The NAMEID of the current name, or -1 when a group's heading or nothing is current.
    int currentNameId() const;

    void btnMergeClick();
    void btnNotSameClick();

private:
    // The group of the current name, or -1.
    int currentGroup() const;
    void currentChanged();
    // Shows a store error; the window stays.
    void showError(const QString& what, const QString& message);

    Book book_;
    Tdm& dm_;
    QList<DuplicateGroup> groups_;
    QTreeWidget* trvGroups_ = nullptr;
    QLabel* lblMerged_ = nullptr;
    QPushButton* btnMerge_ = nullptr;
    QPushButton* btnNotSame_ = nullptr;
};
