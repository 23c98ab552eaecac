#include <gtest/gtest.h>

#include <QStringList>

#include "app/frame_wiring.h"
#include "ui/shell/frame_fixture.h"
#include "core/shell/menu_catalogue.h"

namespace {

using MenuWalk = FrameTest;

// Every command a person can see in the menus, wired as the program wires them, does something:
// an entry without work would be a menu item that silently does nothing.
TEST_F(MenuWalk, EveryVisibleCommandHasItsWork) {
    quietStart();
    auto form = makeForm();
    WireFrame(*form, dm());
    QStringList idle;
    int commands = 0;
    for (const MenuEntry& entry : MenuCatalogue::entries()) {
        if (entry.hidden || MenuCatalogue::hasChildren(entry.id)) continue;
        ++commands;
        if (!form->hasCommandHandler(entry.id)) idle << entry.id + QStringLiteral(" (") + entry.caption + QLatin1Char(')');
    }
    EXPECT_GT(commands, 0);
    EXPECT_TRUE(idle.isEmpty()) << "entries without work: " << idle.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
