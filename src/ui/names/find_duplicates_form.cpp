/*
 * Builds and drives the duplicate-name window. FormCreate reads the groups from FindDuplicateNames
 * and ReadDuplicateMoney into groups_ and redraws the tree: one bold, unselectable heading per
 * group, with a row for each of its names beneath it. Every tree item carries its group's index
 * into groups_ and its NAMEID (-1 on headings) as item data, and currentGroup, currentChanged and
 * the two button handlers read these to find the picked name and the rest of its group.
 * currentChanged refreshes the buttons and the PreviewMerge summary each time the current item
 * changes. Merge and Not the same change the store and then call FormCreate again, which keeps
 * groups_ and the tree in step.
 */
#include "ui/names/find_duplicates_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

#include "core/ledger/name_merge.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/tdm.h"

namespace {

// Item data roles hold the NAMEID of a name row (-1 for a heading) and the index of the item's
// group in groups_. The index only holds until the next FormCreate rebuilds both.
constexpr int kNameIdRole = Qt::UserRole;
constexpr int kGroupRole = Qt::UserRole + 1;

// Exactly one row takes the singular, so 1 gives "1 transaction moves to it". Any other count,
// zero included, takes the plural, so 3 gives "3 transactions move to it".
QString movesText(int rows) {
    return rows == 1 ? QStringLiteral("1 transaction moves to it")
                     : QStringLiteral("%1 transactions move to it").arg(rows);
}

}  // namespace

TFindDuplicatesForm::TFindDuplicatesForm(const Book& book, QWidget* parent)
    : QDialog(parent), book_(book), dm_(book.dm()) {
    setWindowTitle(QStringLiteral("Find Duplicate Names"));
    auto* layout = new QVBoxLayout(this);
    auto* intro =
        new QLabel(QStringLiteral("Names that are likely one person or body entered more than "
                                  "once. Pick the name to keep and "
                                  "press Merge to move the transactions of the rest of its group "
                                  "to it; press Not the same to "
                                  "keep the picked name apart from the rest of its group."));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    trvGroups_ = new QTreeWidget;
    trvGroups_->setObjectName(QStringLiteral("trvGroups"));
    trvGroups_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Address"),
                                 QStringLiteral("Zip"), QStringLiteral("Rows"),
                                 QStringLiteral("Cycle Total")});
    trvGroups_->setRootIsDecorated(false);
    trvGroups_->setUniformRowHeights(true);
    trvGroups_->setColumnWidth(0, 260);
    trvGroups_->setColumnWidth(1, 200);
    trvGroups_->setColumnWidth(2, 90);
    trvGroups_->setColumnWidth(3, 60);
    trvGroups_->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    trvGroups_->headerItem()->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(trvGroups_, 1);

    lblMerged_ = new QLabel;
    lblMerged_->setObjectName(QStringLiteral("lblMerged"));
    lblMerged_->setWordWrap(true);
    lblMerged_->setMinimumHeight(lblMerged_->fontMetrics().height() * 3);
    layout->addWidget(lblMerged_);

    auto* buttons = new QHBoxLayout;
    btnMerge_ = new QPushButton(QStringLiteral("&Merge"));
    btnNotSame_ = new QPushButton(QStringLiteral("&Not the same"));
    auto* btnClose = new QPushButton(QStringLiteral("&Close"));
    buttons->addWidget(btnMerge_);
    buttons->addWidget(btnNotSame_);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    // Close is the default button, so Enter in the tree closes the window rather than starting a
    // merge.
    btnClose->setDefault(true);

    connect(btnMerge_, &QPushButton::clicked, this, &TFindDuplicatesForm::btnMergeClick);
    connect(btnNotSame_, &QPushButton::clicked, this, &TFindDuplicatesForm::btnNotSameClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The lambda drops the signal's item arguments; currentChanged reads the current item itself.
    connect(trvGroups_, &QTreeWidget::currentItemChanged, this, [this] { currentChanged(); });
    resize(760, 480);
}

// FormCreate runs before exec, so a failure to read the groups is reported and the function
// returns without showing the window. Any other std::exception is reported the same way, with its
// text read as local 8-bit.
void TFindDuplicatesForm::run(const Book& book, QWidget* parent) {
    TFindDuplicatesForm form(book, parent);
    try {
        form.FormCreate();
    } catch (const DbError& e) {
        book.dm().reportAppException(e.message());
        return;
    } catch (const std::exception& e) {
        book.dm().reportAppException(QString::fromLocal8Bit(e.what()));
        return;
    }
    form.exec();
}

void TFindDuplicatesForm::FormCreate() {
    // The current name is taken before the tree is cleared, so the rebuilt tree can return to it
    // after a merge or a mark.
    const int keep = currentNameId();
    // The groups are read into a local first. groups_ and the tree are replaced only after both
    // calls return, so a DbError from either one leaves the previous groups and tree as they were.
    QList<DuplicateGroup> groups = FindDuplicateNames(book_);
    ReadDuplicateMoney(book_, groups);
    groups_ = groups;

    // Signals are blocked while the tree is rebuilt, so clearing and refilling it does not run
    // currentChanged for each passing item. It is called once at the end instead.
    const QSignalBlocker blocker(trvGroups_);
    trvGroups_->clear();
    for (int g = 0; g < groups_.size(); ++g) {
        const DuplicateGroup& group = groups_.at(g);
        int rows = 0;
        Currency total;
        bool contributors = false;
        for (const DuplicateName& d : group.names) {
            rows += d.rows;
            total += d.cycleTotal;
            contributors = contributors || d.contributor;
        }
        QString heading = QStringLiteral("%1: %2 names, %3 rows")
                              .arg(NameTypeName(group.nameTypeId))
                              .arg(group.names.size())
                              .arg(rows);
        // The combined cycle total appears in the heading only when at least one name of the group
        // is a contributor. Non-contributors still add to the sums, but their own total column
        // stays blank.
        if (contributors)
            heading += QStringLiteral(", together %1 in the cycle").arg(total.formatted());
        auto* head = new QTreeWidgetItem(trvGroups_, {heading});
        head->setFirstColumnSpanned(true);
        head->setData(0, kGroupRole, g);
        head->setData(0, kNameIdRole, -1);
        QFont bold = head->font(0);
        bold.setBold(true);
        head->setFont(0, bold);
        // Headings are enabled but not selectable. Their stored NAMEID of -1 also keeps
        // currentGroup at -1, which keeps the buttons off.
        head->setFlags(Qt::ItemIsEnabled);
        for (const DuplicateName& d : group.names) {
            auto* item =
                new QTreeWidgetItem(head, {d.name, d.address1, d.zip, QString::number(d.rows),
                                           d.contributor ? d.cycleTotal.formatted() : QString()});
            item->setData(0, kGroupRole, g);
            item->setData(0, kNameIdRole, d.nameId);
            item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    trvGroups_->expandAll();
    // Falls back to the first name of the first group when the kept name is no longer shown
    // (merged away or no longer a duplicate) or when nothing was current. With no groups, nothing
    // is selected.
    if (!selectName(keep) && !groups_.isEmpty()) selectName(groups_.first().names.first().nameId);
    // This call is needed because the blocker, still alive here, suppressed the signal during the
    // rebuild.
    currentChanged();
}

bool TFindDuplicatesForm::selectName(int nameId) {
    // -1, meaning a heading or nothing current, never matches. Only the name rows under the
    // headings are searched.
    if (nameId < 0) return false;
    for (int g = 0; g < trvGroups_->topLevelItemCount(); ++g) {
        QTreeWidgetItem* head = trvGroups_->topLevelItem(g);
        for (int i = 0; i < head->childCount(); ++i) {
            if (head->child(i)->data(0, kNameIdRole).toInt() == nameId) {
                trvGroups_->setCurrentItem(head->child(i));
                trvGroups_->scrollToItem(head->child(i));
                return true;
            }
        }
    }
    return false;
}

int TFindDuplicatesForm::currentNameId() const {
    const QTreeWidgetItem* item = trvGroups_->currentItem();
    return item ? item->data(0, kNameIdRole).toInt() : -1;
}

int TFindDuplicatesForm::currentGroup() const {
    const QTreeWidgetItem* item = trvGroups_->currentItem();
    // A positive NAMEID is required, so a heading (-1) gives -1.
    return item && currentNameId() > 0 ? item->data(0, kGroupRole).toInt() : -1;
}

void TFindDuplicatesForm::currentChanged() {
    const int g = currentGroup();
    btnMerge_->setEnabled(g >= 0);
    btnNotSame_->setEnabled(g >= 0);
    // An empty groups_ takes precedence over the pick message, so an empty tree says that there
    // are no duplicates.
    if (groups_.isEmpty()) {
        lblMerged_->setText(QStringLiteral("No names of this committee look like duplicates."));
        return;
    }
    if (g < 0) {
        lblMerged_->setText(QStringLiteral("Pick the name to keep."));
        return;
    }
    // Every other name of the group goes into others. For example, a group of NAMEIDs 4, 9 and 12
    // with 9 current gives keep 9 and others {4, 12}.
    const int keep = currentNameId();
    QList<int> others;
    QString keptName;
    for (const DuplicateName& d : groups_.at(g).names) {
        if (d.nameId == keep)
            keptName = d.name;
        else
            others << d.nameId;
    }
    try {
        const MergePreview p = PreviewMerge(book_, keep, others);
        // A non-empty problem from the preview replaces the whole summary. The merge handler
        // refuses with the same text.
        if (!p.problem.isEmpty()) {
            lblMerged_->setText(p.problem);
            return;
        }
        QString text = QStringLiteral("Keeping %1: %2.").arg(keptName, movesText(p.rowsToMove));
        if (!p.capApplies) {
            text += QStringLiteral(" No contribution cap applies to these names.");
        } else if (const auto over = p.overCap()) {
            text += QStringLiteral(" Merged total %1 against the cap of %2: %3 over the cap.")
                        .arg(p.mergedTotal.formatted(), p.cap.formatted(), over->formatted());
        } else {
            text += QStringLiteral(" Merged total %1 against the cap of %2: within the cap.")
                        .arg(p.mergedTotal.formatted(), p.cap.formatted());
        }
        lblMerged_->setText(text);
    } catch (const DbError& e) {
        // A read failure here only changes the label. The buttons keep the state set above.
        lblMerged_->setText(QStringLiteral("The merged total could not be read: ") + e.message());
    }
}

void TFindDuplicatesForm::showError(const QString& what, const QString& message) {
    dm_.prompter().error(what + QStringLiteral("\n") + message);
}

void TFindDuplicatesForm::btnMergeClick() {
    const int g = currentGroup();
    if (g < 0) return;
    const int keep = currentNameId();
    QList<int> others;
    QString keptName;
    for (const DuplicateName& d : groups_.at(g).names) {
        if (d.nameId == keep)
            keptName = d.name;
        else
            others << d.nameId;
    }
    try {
        // The preview is run again at click time rather than reused from the label, so the problem
        // check and the row count in the question reflect the store as it is now.
        const MergePreview p = PreviewMerge(book_, keep, others);
        if (!p.problem.isEmpty()) {
            dm_.prompter().warning(p.problem);
            return;
        }
        // The question defaults to No, so a reflex Enter does not merge.
        if (!dm_.prompter().confirmDefaultNo(
                MergeQuestion(keptName, int(others.size()), p.rowsToMove)))
            return;
        const MergeResult r = MergeNames(book_, keep, others);
        // A refused merge shows its problem. A merge that went through but left the kept name over
        // the cap still warns. In both cases the groups are read again.
        if (!r.merged()) {
            dm_.prompter().warning(r.problem);
        } else if (r.overCap) {
            dm_.prompter().warning(MergedOverCapMessage(*r.overCap));
        }
        FormCreate();
    } catch (const DbError& e) {
        showError(QStringLiteral("The names could not be merged; nothing was changed."),
                  e.message());
        // The error is shown before the reread. If the reread fails as well, that failure is
        // swallowed and the window stays open with its old tree.
        try {
            FormCreate();
        } catch (const DbError&) {
        }
    }
}

void TFindDuplicatesForm::btnNotSameClick() {
    const int g = currentGroup();
    if (g < 0) return;
    const int picked = currentNameId();
    QString pickedName;
    QStringList otherNames;
    QList<int> others;
    for (const DuplicateName& d : groups_.at(g).names) {
        if (d.nameId == picked) {
            pickedName = d.name;
        } else {
            others << d.nameId;
            otherNames << d.name;
        }
    }
    // Each other name is quoted, then the names are joined with "and" before the last: "A" alone,
    // "A" and "B", or "A", "B" and "C".
    for (QString& n : otherNames) n = QLatin1Char('"') + n + QLatin1Char('"');
    const QString othersText =
        otherNames.size() > 1
            ? otherNames.mid(0, otherNames.size() - 1).join(QStringLiteral(", ")) +
                  QStringLiteral(" and ") + otherNames.last()
            : otherNames.join(QString());
    // This is a plain confirm, unlike the merge question, which defaults to No.
    if (!dm_.prompter().confirm(
            QStringLiteral(
                "Keep \"%1\" apart from %2?\nThe finder will not offer them as one again.")
                .arg(pickedName, othersText)))
        return;
    try {
        // Each other name is marked against the picked one, pair by pair. If one mark throws, the
        // marks made before it are not undone here and the tree is not reread.
        for (int other : others) MarkNamesNotSame(book_, picked, other);
        FormCreate();
    } catch (const DbError& e) {
        showError(QStringLiteral("The names could not be marked."), e.message());
    }
}
