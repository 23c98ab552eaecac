#pragma once

#include <functional>

#include "core/committee/book.h"
#include "core/names/names_store.h"
#include "ui/names/names_list_model.h"
#include "ui/base/list_window.h"

class DbError;
class QLabel;
class QMenuBar;
class QPushButton;
class QTabBar;
class QTableView;
class ChildWindowHost;
class Tdm;

// "Names List": the open committee's names by type, a child window of the main window (one at
// a time). Names are added, changed and deleted from here; a change of the committee's names
// re-reads it, keeping the same name selected (on the first name when it is gone).
class TNamesListForm : public ListWindow {
    Q_OBJECT
public:
    // Reads the names of the first tab ("All Names"); a failing read throws DbError.
    explicit TNamesListForm(const Book& book, QWidget* parent = nullptr);

    // Brings the open names list of the frame to the front, or opens one. When the names cannot
    // be read the program ends after the error has been shown in the database error browser.
    static TNamesListForm* open(ChildWindowHost& frame, const Book& book);

    NamesListModel* model() const { return model_; }
    QTabBar* tabs() const { return tabs_; }
    QTableView* grid() const { return grid_; }
    QLabel* lblCount() const { return lblCount_; }
    QMenuBar* menuBar() const { return menuBar_; }
    QPushButton* btnAdd() const { return btnAdd_; }
    QPushButton* btnEdit() const { return btnEdit_; }
    QPushButton* btnDelete() const { return btnDelete_; }
    QPushButton* btnClose() const { return btnClose_; }
    QPushButton* btnHistory() const { return btnHistory_; }

    // The NAMEID of the selected name, or -1 when the list is empty.
    int currentNameId() const;
    // Selects the name; false when the list does not show it.
    bool selectNameId(int nameId);

    // Shows the names of tab `index` (0 "All Names" ... 6 "Other").
    void setTab(int index);
    // Switches the name order between ascending and descending and reads the list again.
    void nameTitleClick();

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnCloseClick();
    // The change history of the selected name.
    void btnHistoryClick();

    QSize sizeHint() const override;

protected:
    int currentKey() const override { return currentNameId(); }
    bool selectKey(int key) override { return selectNameId(key); }
    void readRows() override;
    // A failing read is reported as an application exception.
    void rereadFailed(const DbError& e) override;
    void rowsChanged() override { updateCount(); }

private:
    void updateCount();

    Book book_;
    Tdm& dm_;
    NamesListModel* model_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* lblCount_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QPushButton* btnAdd_ = nullptr;
    QPushButton* btnEdit_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    QPushButton* btnHistory_ = nullptr;
};

// Registers the names list with the frame (reopened from the saved child windows) and attaches
// it to Lists / "&Names".
void RegisterNamesWindows(ChildWindowHost& frame);
