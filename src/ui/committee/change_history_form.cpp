/*
 * A dialog listing a book's change history, filtered by the fixed rows_ filter plus optional
 * from/to dates and a user chosen in the combo. Every filter change, and every committed change
 * touching the book's committee, transactions or names, calls refresh. refresh reads the entries
 * again and rebuilds the tree: one top item per change and one child per changed column, with its
 * before and after values. open creates a modeless form that deletes itself on close.
 */
#include "ui/committee/change_history_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/prompter.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/tdm.h"
#include "ui/base/date_field.h"

TChangeHistoryForm::TChangeHistoryForm(const Book& book, const HistoryFilter& rows, const QString& title,
                                       QWidget* parent)
    : QDialog(parent), book_(book), rows_(rows) {
    setObjectName(QStringLiteral("ChangeHistoryForm"));
    setWindowTitle(title);
    resize(1040, 480);

    chkSince_ = new QCheckBox(QStringLiteral("&From"), this);
    // The default range is one month back to today. Both editors stay disabled until their
    // checkbox is ticked.
    edtSince_ = new DateField(QDate::currentDate().addMonths(-1), this);
    chkUntil_ = new QCheckBox(QStringLiteral("&To"), this);
    edtUntil_ = new DateField(QDate::currentDate(), this);
    for (DateField* e : {edtSince_, edtUntil_}) e->setEnabled(false);
    cboUser_ = new QComboBox(this);
    cboUser_->setObjectName(QStringLiteral("cboUser"));
    // Index 0 means no user filter; refresh only filters when currentIndex is above 0.
    cboUser_->addItem(QStringLiteral("(all users)"));
    try {
        // If the users cannot be read, only "(all users)" remains in the combo.
        cboUser_->addItems(HistoryUsers(book_));
    } catch (const DbError&) {
        // The list shows the error when it reads.
    }

    auto* filters = new QHBoxLayout;
    filters->addWidget(chkSince_);
    filters->addWidget(edtSince_);
    filters->addWidget(chkUntil_);
    filters->addWidget(edtUntil_);
    filters->addSpacing(12);
    auto* userCaption = new QLabel(QStringLiteral("&User:"), this);
    userCaption->setBuddy(cboUser_);
    filters->addWidget(userCaption);
    filters->addWidget(cboUser_);
    filters->addStretch(1);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("treHistory"));
    tree_->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("User"), QStringLiteral("Workstation"),
                            QStringLiteral("Command"), QStringLiteral("Row"), QStringLiteral("Column"),
                            QStringLiteral("Before"), QStringLiteral("After")});
    tree_->setRootIsDecorated(true);
    tree_->setAlternatingRowColors(true);
    tree_->header()->setSectionResizeMode(QHeaderView::Interactive);
    tree_->header()->setStretchLastSection(true);
    // Widths are counted in digit widths for the first seven columns; the eighth, After,
    // stretches.
    const int chars = tree_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int widths[] = {19, 9, 10, 24, 20, 15, 16};
    for (int i = 0; i < 7; ++i) tree_->setColumnWidth(i, widths[i] * chars);

    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(tree_, 1);
    layout->addLayout(bottom);

    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(chkSince_, &QCheckBox::toggled, edtSince_, &QWidget::setEnabled);
    connect(chkUntil_, &QCheckBox::toggled, edtUntil_, &QWidget::setEnabled);
    // Ticking a box enables its editor through the connection above and also re-reads.
    for (QCheckBox* c : {chkSince_, chkUntil_}) connect(c, &QCheckBox::toggled, this, &TChangeHistoryForm::refresh);
    // Read again once a whole date is typed, not at every digit.
    for (DateField* e : {edtSince_, edtUntil_})
        connect(e, &QLineEdit::textChanged, this, [this, e] {
            // A re-read happens only on a valid date or a blank field, not on a half-typed one.
            if (e->date().isValid() || e->isBlank()) refresh();
        });
    connect(cboUser_, &QComboBox::currentIndexChanged, this, &TChangeHistoryForm::refresh);
    // The filer id is captured by value once, when the form is built.
    const QString filerId = book_.filerId();
    connect(&book_.dm().events(), &DataEvents::changed, this, [this, filerId](const ChangeSet& c) {
        if (c.touchesCommittee(filerId) || c.touchesTransactionsOf(filerId) || c.touchesNamesOf(filerId)) refresh();
    });
    // The first read fills the tree before the form is shown.
    refresh();
}

TChangeHistoryForm* TChangeHistoryForm::open(const Book& book, const HistoryFilter& rows, const QString& title,
                                             QWidget* parent) {
    auto* form = new TChangeHistoryForm(book, rows, title, parent);
    // Close deletes the form, so the returned pointer is valid only until the form is closed.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return form;
}

void TChangeHistoryForm::refresh() {
    // rows_ is copied on each call, so date and user choices never build up in the fixed filter.
    HistoryFilter filter = rows_;
    // A date not (yet) typed whole leaves that end open.
    if (chkSince_->isChecked()) filter.since = edtSince_->date();
    if (chkUntil_->isChecked()) filter.until = edtUntil_->date();
    if (cboUser_->currentIndex() > 0) filter.user = cboUser_->currentText();
    QList<HistoryEntry> entries;
    try {
        entries = ReadHistory(book_, filter);
    } catch (const DbError& e) {
        // After a failed read, the error is shown and the tree is cleared, leaving it empty.
        book_.dm().prompter().error(QStringLiteral("The change history could not be read: ") + e.message());
    }
    tree_->clear();
    for (const HistoryEntry& e : entries) {
        auto* item = new QTreeWidgetItem(tree_);
        item->setText(0, HistoryTimeText(e.at));
        item->setText(1, e.user);
        item->setText(2, e.workstation);
        item->setText(3, e.command);
        // The Row column joins the row's text and the kind of change with a space.
        item->setText(4, HistoryRowText(e) + QLatin1Char(' ') + HistoryKindText(e.kind));
        // Child items fill only columns 5 to 7; the parent holds the rest.
        for (const auto& c : e.columns) {
            auto* child = new QTreeWidgetItem(item);
            child->setText(5, c.column);
            child->setText(6, HistoryValueText(e.table, c.column, c.before));
            child->setText(7, HistoryValueText(e.table, c.column, c.after));
        }
        // A change of a few columns shows them; an added or deleted row is opened on request.
        item->setExpanded(e.kind == ChangeLog::kUpdate || e.kind == ChangeLog::kDelete);
    }
}
