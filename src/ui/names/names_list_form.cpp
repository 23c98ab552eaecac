/*
 * Builds the Names List child window: a tab bar of name-type ranges above a Name/Type grid, with
 * Add, Edit, Delete, History and Close. The tabs and the Name header set the type range and the
 * order on NamesListModel and then ask ListWindow to reread. The ListWindow hooks overridden here
 * reload the model, map the selected row to a NAMEID and back, and refresh the count label. The
 * constructor reads the first rows itself, so a DbError there reaches open(), which shows it and
 * ends the program. Later rereads, started by data events on this filer's names, report failures
 * through rereadFailed.
 */
#include "ui/names/names_list_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/names/find_duplicates_form.h"
#include "ui/names/add_name_from_list_ui.h"
#include "ui/names/name_entry_form.h"
#include "platform/prompter.h"
#include "ui/committee/change_history_form.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/tdm.h"
#include "ui/base/child_window_host.h"


TNamesListForm::TNamesListForm(const Book& book, QWidget* parent)
    : ListWindow(parent), book_(book), dm_(book.dm()) {
    Tdm& dm = book.dm();
    setObjectName(QStringLiteral("NamesListForm"));
    setWindowTitle(QStringLiteral("Names List"));

    // The model must exist before makeRowGrid, which attaches the grid to it.
    model_ = new NamesListModel(book, this);

    menuBar_ = new QMenuBar(this);
    QMenu* edit = menuBar_->addMenu(QStringLiteral("&Edit"));
    connect(edit->addAction(QStringLiteral("&New")), &QAction::triggered, this,
            &TNamesListForm::btnAddClick);
    connect(edit->addAction(QStringLiteral("&Properties")), &QAction::triggered, this,
            &TNamesListForm::btnEditClick);
    connect(edit->addAction(QStringLiteral("&Delete")), &QAction::triggered, this,
            &TNamesListForm::btnDeleteClick);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tabNameTypes"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    // One tab per NamesList::tabs() entry, in the same order, so a tab index is also an index into
    // tabs(); setTab relies on this.
    for (const NamesList::Tab& t : NamesList::tabs()) tabs_->addTab(t.caption);

    // With WhenRowGone::FirstRow, a reread that no longer contains the selected name selects the
    // first row instead.
    grid_ = makeRowGrid(QStringLiteral("grdNames"), model_, WhenRowGone::FirstRow);
    QHeaderView* header = grid_->horizontalHeader();
    header->setSectionResizeMode(NamesListModel::ColName, QHeaderView::Stretch);
    header->setSectionResizeMode(NamesListModel::ColType, QHeaderView::Interactive);
    // The type column holds captions of up to 25 characters.
    header->resizeSection(NamesListModel::ColType,
                          grid_->fontMetrics().horizontalAdvance(QString(25, QLatin1Char('n'))));
    // The header only draws the sort indicator; the grid does not sort, because the model returns
    // rows already ordered by NamesList::read.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(NamesListModel::ColName, Qt::AscendingOrder);
    // The grid's two key actions call the same handlers as the Edit and Delete buttons.
    handleGridKeys([this] { btnEditClick(); }, [this] { btnDeleteClick(); });

    auto* caption = new QLabel(QStringLiteral("Names"), this);
    lblCount_ = new QLabel(this);
    lblCount_->setObjectName(QStringLiteral("lblCount"));
    // The label is at least as wide as six digits, so changing counts do not shift the layout.
    lblCount_->setMinimumWidth(
        lblCount_->fontMetrics().horizontalAdvance(QStringLiteral("000000")));

    btnAdd_ = new QPushButton(QStringLiteral("&Add"), this);
    btnEdit_ = new QPushButton(QStringLiteral("&Edit"), this);
    btnDelete_ = new QPushButton(QStringLiteral("&Delete"), this);
    btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
    btnHistory_ = new QPushButton(QStringLiteral("&History"), this);
    btnHistory_->setObjectName(QStringLiteral("btnHistory"));
    btnEdit_->setDefault(true);
    // Edit is the only default button; with autoDefault off, a focused Add or Close button does
    // not take Enter away from Edit.
    for (QPushButton* b : {btnAdd_, btnEdit_, btnDelete_, btnClose_, btnHistory_}) b->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(caption);
    bottom->addSpacing(6);
    bottom->addWidget(lblCount_);
    bottom->addStretch(1);
    bottom->addWidget(btnAdd_);
    bottom->addWidget(btnEdit_);
    bottom->addWidget(btnDelete_);
    bottom->addWidget(btnHistory_);
    bottom->addSpacing(12);
    bottom->addWidget(btnClose_);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar_);
    layout->addWidget(tabs_);
    layout->setSpacing(0);
    layout->addWidget(grid_, 1);
    layout->addSpacing(6);
    layout->addLayout(bottom);

    // At this point the model still has its default range of 1 to 99, ascending; setTypeRange is
    // not called for the first tab here.
    readRows();
    // A row is selected only when there are rows; updateCount then sets the label and enables or
    // disables Edit and Delete.
    if (model_->rowCount() > 0) grid_->selectRow(0);
    updateCount();

    // This is connected after the tabs were added, so building the tab bar does not call setTab or
    // trigger a reread during construction.
    connect(tabs_, &QTabBar::currentChanged, this, &TNamesListForm::setTab);
    // A clickable header with an indicator shown moves the indicator to whichever section is
    // clicked, so clicks on Type put it back on Name with the model's current order.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == NamesListModel::ColName)
            nameTitleClick();
        else
            grid_->horizontalHeader()->setSortIndicator(
                NamesListModel::ColName,
                model_->descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    connect(grid_, &QTableView::doubleClicked, this, &TNamesListForm::btnEditClick);
    connect(btnAdd_, &QPushButton::clicked, this, &TNamesListForm::btnAddClick);
    connect(btnEdit_, &QPushButton::clicked, this, &TNamesListForm::btnEditClick);
    connect(btnDelete_, &QPushButton::clicked, this, &TNamesListForm::btnDeleteClick);
    connect(btnClose_, &QPushButton::clicked, this, &TNamesListForm::btnCloseClick);
    connect(btnHistory_, &QPushButton::clicked, this, &TNamesListForm::btnHistoryClick);

    // Only change sets that touch this book filer's names cause a reread.
    rereadOn(dm.events(), [this](const ChangeSet& c) { return c.touchesNamesOf(book_.filerId()); });
}

TNamesListForm* TNamesListForm::open(ChildWindowHost& frame, const Book& book) {
    Tdm& dm = book.dm();
    // There is only one names list per frame: an existing one is brought forward and returned.
    if (QMdiSubWindow* w = frame.findChildWindow(ChildWindowHost::kNamesListForm)) {
        frame.activateChildWindow(w);
        // qobject_cast yields nullptr if the window's widget is not a TNamesListForm.
        return qobject_cast<TNamesListForm*>(w->widget());
    }
    TNamesListForm* form = nullptr;
    try {
        // The form is created without a parent; addChildWindow places it in the frame.
        form = new TNamesListForm(book);
    } catch (const DbError& e) {
        // The names list cannot work without its names: the engine's error is shown, then the
        // program ends.
        dm.prompter().engineError(e.message(), e.nativeCode());
        frame.requestProgramEnd();
        return nullptr;
    }
    frame.addChildWindow(form, -1, ChildWindowHost::kNamesListForm);
    // Focus goes to the grid so the keyboard works at once.
    form->grid()->setFocus();
    return form;
}

QSize TNamesListForm::sizeHint() const {
    // Wide enough for every tab without scroll arrows.
    const int tabsWidth = tabs_->tabRect(tabs_->count() - 1).right() + 32;
    return {std::max(520, tabsWidth), 440};
}

int TNamesListForm::currentNameId() const {
    const int row = currentRow();
    // Returns -1 when nothing is selected. This is also the key ListWindow restores after a
    // reread, through currentKey.
    return row < 0 ? -1 : model_->rowAt(row).nameId;
}

// rowOfNameId returns -1 for a name this tab does not show; showRow then reports false.
bool TNamesListForm::selectNameId(int nameId) { return showRow(model_->rowOfNameId(nameId)); }

void TNamesListForm::readRows() {
    model_->reload();
}

void TNamesListForm::rereadFailed(const DbError& e) { dm_.reportAppException(e.message()); }

void TNamesListForm::updateCount() {
    lblCount_->setText(QString::number(model_->rowCount()));
    const bool any = model_->rowCount() > 0;
    btnEdit_->setEnabled(any);
    btnDelete_->setEnabled(any);
}

void TNamesListForm::setTab(int index) {
    // Indexes outside the tab list are ignored.
    if (index < 0 || index >= NamesList::tabs().size()) return;
    // When the call does not come from the tab bar, the bar is moved first. Its currentChanged
    // signal calls setTab again with a matching index, and that call does the read, so returning
    // here avoids reading twice.
    if (tabs_->currentIndex() != index) {
        // The tab bar's signal comes back here.
        tabs_->setCurrentIndex(index);
        return;
    }
    const NamesList::Tab& t = NamesList::tabs().at(index);
    // Only the type range changes; the ascending or descending order is kept.
    model_->setTypeRange(t.lowType, t.highType);
    reread();
}

void TNamesListForm::nameTitleClick() {
    // Flips the order, moves the indicator to match, and rereads, keeping the selected name where
    // it is still shown.
    model_->setDescending(!model_->descending());
    grid_->horizontalHeader()->setSortIndicator(
        NamesListModel::ColName, model_->descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    reread();
}

void TNamesListForm::btnAddClick() {
    const int nameId = AddNameFromList(book_, QString(), -1, this);
    // A negative result means no name was added. A new name outside the current tab's range is not
    // shown, and selectNameId then leaves the selection as it is.
    if (nameId >= 0) selectNameId(nameId);
    grid_->setFocus();
}

void TNamesListForm::btnEditClick() {
    const QModelIndex i = grid_->currentIndex();
    // With no current cell, nothing happens.
    if (!i.isValid()) return;
    // The row is copied, so it stays valid if the edit causes a reread that replaces the model's
    // rows.
    const NamesList::Row row = model_->rowAt(i.row());
    TNameEntryForm::edit(book_, row.nameTypeId, row.nameId, QString(), this);
    grid_->setFocus();
}

void TNamesListForm::btnDeleteClick() {
    const QModelIndex i = grid_->currentIndex();
    if (!i.isValid()) return;
    // The row is copied for the same reason as in btnEditClick. The list itself is updated by the
    // data-change reread, not here.
    const NamesList::Row row = model_->rowAt(i.row());
    NamesList::deleteName(book_, row.nameId, row.name);
    grid_->setFocus();
}

void TNamesListForm::btnCloseClick() {
    // Closing the frame's window records its placement.
    if (auto* w = qobject_cast<QMdiSubWindow*>(parentWidget()))
        w->close();
    else
        close();
}


// Registers the names list for restoring under kNamesListForm, plus two menu commands. The lambdas
// capture the frame by reference, so the frame must outlive them; each call uses the book open at
// that moment.
void RegisterNamesWindows(ChildWindowHost& frame) {
    // The integer argument from the child-window registry is not used.
    frame.registerChildWindow(ChildWindowHost::kNamesListForm,
                              [&frame](int) { TNamesListForm::open(frame, frame.openBook()); });
    frame.setCommandHandler(QStringLiteral("lists.names"),
                            [&frame] { TNamesListForm::open(frame, frame.openBook()); });
    frame.setCommandHandler(QStringLiteral("lists.findDuplicateNames"),
                            [&frame] { TFindDuplicatesForm::run(frame.openBook(), frame.frameWidget()); });
}

void TNamesListForm::btnHistoryClick() {
    const int nameId = currentNameId();
    // With no selected name, nothing happens.
    if (nameId < 0) return;
    HistoryFilter rows;
    rows.nameId = nameId;
    // The history is filtered to this NAMEID; for example, NAMEID 42 gives the title "History of
    // Name 42".
    TChangeHistoryForm::open(book_, rows, QStringLiteral("History of Name %1").arg(nameId), this);
}
