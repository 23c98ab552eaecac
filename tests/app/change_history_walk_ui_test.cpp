/*
 * Drives the frame's wiring from start to finish. A $150.00 contribution is edited to $175.25 in
 * its entry window, the register's History button shows the change history, and Edit > Undo is
 * first declined and then accepted. The fixture's prompter takes queued answers and records every
 * message, which the test reads back. Screenshots are saved only when LEDRA_SHOTS is set.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/frame_wiring.h"
#include "core/shell/menu_catalogue.h"
#include "store/opt_data.h"
#include "ui/committee/change_history_form.h"
#include "ui/ledger/mtype_transaction_form.h"
#include "ui/ledger/register_form.h"
#include "ui/shell/frame_fixture.h"

namespace {

const QString kFiler = QStringLiteral("100-0001");

// Saves a picture of the widget when LEDRA_SHOTS names a folder, to look at the walk.
void shot(QWidget* w, const char* name) {
    const QString folder = qEnvironmentVariable("LEDRA_SHOTS");
    // Saves folder/name.png of the whole top-level window holding w; an unset or empty variable
    // saves nothing.
    if (!folder.isEmpty()) w->window()->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

TChangeHistoryForm* historyWindow() {
    // Finds the change history window among the visible top-level windows; null when none shows,
    // which means the History button opened nothing.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TChangeHistoryForm*>(w); f && f->isVisible()) return f;
    return nullptr;
}

using ChangeHistoryWalk = FrameTest;

// A contribution edited in its entry window, its history shown from the register, and Edit > Undo
// putting the old amount back in the register.
TEST_F(ChangeHistoryWalk, AnEditedContributionShowsItsHistoryAndIsUndoneFromTheEditMenu) {
    quietStart();
    setGeneral(QStringLiteral("RestoreWindows"), QStringLiteral("0"));
    setGeneral(QStringLiteral("LastOrg"), kFiler);
    env.addCommittee(kFiler, QStringLiteral("Smith for Mayor"));
    env.addName(kFiler, 1, 1, QStringLiteral("SMITH, JOHN"), QStringLiteral("IND"));
    env.addTransaction(kFiler, 1, 1, 210, 100, QStringLiteral("150"), QDate(2025, 2, 14));
    auto form = makeForm();
    WireFrame(*form, dm());
    // The row lies in the current period: the entry asks nothing about periods.
    dm().opt().CurrentCycle = 2026;
    dm().opt().CurrentPeriod = 1;
    dm().opt().Sounds = false;
    ASSERT_EQ(form->openBook().filerId(), kFiler);

    TRegisterForm reg(form->openBook(), 100);
    reg.show();
    ASSERT_EQ(reg.model()->rowCount(), 1);
    EXPECT_EQ(reg.model()->rowAt(0).amount.formatted(), QStringLiteral("$150.00"));

    {
        // The entry form lives in this block, so it is destroyed before the register is read
        // again.
        TMTypeTransactionForm entry(form->openBook(), 0);
        ASSERT_TRUE(entry.startEdit(1));
        entry.show();
        // Selecting all makes the typed text replace the old amount instead of being added to it.
        entry.edtAmount()->selectAll();
        QTest::keyClicks(entry.edtAmount(), QStringLiteral("175.25"));
        entry.btnOk()->click();
        // Any recorded message here would mean the save stopped to ask or warn.
        ASSERT_TRUE(env.prompter().messages().isEmpty()) << env.prompter().texts().join('|').toStdString();
    }
    ASSERT_EQ(reg.model()->rowAt(0).amount.formatted(), QStringLiteral("$175.25"));

    reg.btnHistory()->click();
    TChangeHistoryForm* history = historyWindow();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->windowTitle(), QStringLiteral("History of Transaction 1"));
    // Item 0 is the newest unit. Its children are the column changes, and columns 5, 6 and 7 give
    // the column, the old value and the new value, which join to "AMOUNT $150.00 -> $175.25".
    QTreeWidgetItem* edit = history->tree()->topLevelItem(0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(3), QStringLiteral("Edit Transaction"));
    EXPECT_EQ(edit->text(4), QStringLiteral("Transaction 1 changed"));
    QStringList changed;
    for (int i = 0; i < edit->childCount(); ++i)
        changed << edit->child(i)->text(5) + QLatin1Char(' ') + edit->child(i)->text(6) + QStringLiteral(" -> ") +
                       edit->child(i)->text(7);
    EXPECT_TRUE(changed.contains(QStringLiteral("AMOUNT $150.00 -> $175.25"))) << changed.join('|').toStdString();
    shot(history, "history");
    history->close();

    QMenu* editMenu = form->menu(MenuId::kEdit);
    ASSERT_NE(editMenu, nullptr);
    // Emitting aboutToShow by hand runs the caption update that opening the menu would run.
    emit editMenu->aboutToShow();
    QAction* undo = form->menuAction(MenuId::kUndo);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Edit Transaction"));
    EXPECT_EQ(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));

    // Answered No: nothing changes; Yes: the old amount is back.
    env.prompter().queueAnswer(Prompter::Answer::No);
    // With No queued the question is still asked, so its text is the last recorded message while
    // the amount stays $175.25.
    undo->trigger();
    EXPECT_EQ(reg.model()->rowAt(0).amount.formatted(), QStringLiteral("$175.25"));
    ASSERT_FALSE(env.prompter().messages().isEmpty());
    EXPECT_TRUE(env.prompter().messages().last().text.contains(QStringLiteral("AMOUNT back to $150.00")))
        << env.prompter().texts().join('|').toStdString();
    env.prompter().queueAnswer(Prompter::Answer::Yes);
    undo->trigger();
    EXPECT_EQ(reg.model()->rowAt(0).amount.formatted(), QStringLiteral("$150.00"));
    shot(&reg, "register-after-undo");
    emit editMenu->aboutToShow();
    // The undo is itself logged as a unit named "Undo Edit Transaction", so the caption now offers
    // to undo that.
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Undo Edit Transaction"));
}

}  // namespace
