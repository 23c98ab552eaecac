/*
 * Tests the main form's menus against MenuCatalogue. It covers which entries are enabled with and
 * without an open committee, visibility, text and shortcuts, handlers attached by id, and several
 * commands run through runCommand. The fixture adds one committee and calls quietStart before each
 * test, and each test then builds its own form with makeForm. The helpers read state from both
 * sides: enabled() asks the form for an action, and descendants() walks the catalogue's parent
 * links.
 */
#include <QAction>
#include <QMenu>

#include "frame_fixture.h"
#include "core/committee/committee_record.h"
#include "core/shell/menu_catalogue.h"
#include "store/opt_data.h"

namespace {
// The filer id of the one committee the fixture adds; tests open it by this id or store it as
// LastOrg.
const QString kFilerId = QStringLiteral("123-4567");

// Records a nonfatal failure naming the id when the form has no action for it, then reports false,
// so a missing entry is never mistaken for an existing disabled one.
bool enabled(const TMainForm& form, const QString& id) {
    QAction* a = form.menuAction(id);
    EXPECT_NE(a, nullptr) << id.toStdString();
    return a && a->isEnabled();
}

// Every catalogue entry below `id`, at any depth.
QStringList descendants(const QString& id) {
    // Walks each entry's chain of parents up to one with an empty parentId, adding the entry once
    // at the first ancestor equal to id. The walk starts at the parent, so id itself is never
    // added.
    QStringList out;
    for (const MenuEntry& e : MenuCatalogue::entries())
        for (const MenuEntry* p = &e; !p->parentId.isEmpty(); p = MenuCatalogue::find(p->parentId))
            if (p->parentId == id) {
                out << e.id;
                break;
            }
    return out;
}

// Menus the tests expect off with no committee open and on once one is opened.
const QStringList kCommitteeOnly = {QStringLiteral("lists"), QStringLiteral("transactions"), QStringLiteral("reports"),
                                    MenuId::kCommitteeProperties, MenuId::kCommitteeActions};
// Entries the tests expect on in both states, the top-level file menu among them.
const QStringList kAlwaysAvailable = {
    MenuId::kNewCommittee, MenuId::kOpenCommittee, MenuId::kDeleteCommittee, MenuId::kSetCurrentPeriod,
    MenuId::kPreferences,  MenuId::kDatabase,      MenuId::kExit,            MenuId::kWindow,
    MenuId::kOnline,       MenuId::kHelp,          QStringLiteral("file")};
}  // namespace

class MenuTest : public FrameTest {
protected:
    // Runs before each test, so the committee exists in the store before any test calls makeForm.
    void SetUp() override {
        env.addCommittee(kFilerId, QStringLiteral("FRIENDS OF PAT"));
        quietStart();
    }
};

TEST_F(MenuTest, WithoutCommitteeOnlyCommitteeMenusAreDisabled) {
    auto form = makeForm();
    // Guards the premise: with a committee open, the disabled checks below would not test the
    // no-committee state.
    ASSERT_FALSE(form->committeeOpen());
    for (const QString& id : kCommitteeOnly) EXPECT_FALSE(enabled(*form, id)) << id.toStdString();
    for (const QString& id : kAlwaysAvailable) EXPECT_TRUE(enabled(*form, id)) << id.toStdString();
}

TEST_F(MenuTest, OpeningACommitteeEnablesCommitteeActionsExceptTheConversion) {
    auto form = makeForm();
    ASSERT_TRUE(form->openCommitteeByFilerId(kFilerId));
    for (const QString& id : kCommitteeOnly) EXPECT_TRUE(enabled(*form, id)) << id.toStdString();
    for (const QString& id : kAlwaysAvailable) EXPECT_TRUE(enabled(*form, id)) << id.toStdString();
    const QStringList below = descendants(MenuId::kCommitteeActions);
    // More than ten entries must be found, so an empty subtree cannot let the loop below pass by
    // checking nothing.
    ASSERT_GT(below.size(), 10);
    // Hidden entries can never be reached, so Qt keeps them disabled; the visible ones are all on.
    for (const QString& id : below) {
        if (MenuCatalogue::find(id)->hidden) continue;
        EXPECT_TRUE(enabled(*form, id)) << id.toStdString();
    }
    // Checked in the catalogue rather than on the action. The CommitteeOpened rule must give an
    // explicit false for the conversion; an empty optional, meaning no rule, would not satisfy it.
    EXPECT_EQ(MenuCatalogue::availability(*MenuCatalogue::find(MenuId::kConvertExploratory), MenuRule::CommitteeOpened),
              std::optional<bool>(false));
}

TEST_F(MenuTest, LeavingTheCommitteeDisablesOnlyTheTopTwoLevels) {
    auto form = makeForm();
    ASSERT_TRUE(form->openCommitteeByFilerId(kFilerId));
    // The committee is opened first, so the test sees what leaving it turns off, starting from
    // everything on.
    form->enterNoCommitteeState();
    EXPECT_FALSE(enabled(*form, MenuId::kCommitteeActions));
    EXPECT_FALSE(enabled(*form, QStringLiteral("lists")));
    // Second level under the menu bar: tagged entries are disabled too.
    EXPECT_FALSE(enabled(*form, QStringLiteral("lists.names")));
    // Deeper entries keep their state; they cannot be reached through the disabled parent.
    EXPECT_TRUE(enabled(*form, QStringLiteral("file.actions.export.names")));
    EXPECT_TRUE(enabled(*form, QStringLiteral("file.actions.import.names")));
    // Untagged entries below a committee menu are never touched.
    EXPECT_TRUE(enabled(*form, QStringLiteral("lists.campaignLimits")));
}

TEST_F(MenuTest, MenusFollowTheCatalogue) {
    // Every catalogue entry needs an action here, since menuAction's result is used without a null
    // check.
    auto form = makeForm();
    // Hidden entries are never shown; the others are.
    for (const MenuEntry& e : MenuCatalogue::entries())
        EXPECT_EQ(form->menuAction(e.id)->isVisible(), !e.hidden) << e.id.toStdString();
    // Catalogue text and shortcut reach the action unchanged: in Qt menu text a single & marks the
    // mnemonic letter, and && shows one literal ampersand.
    EXPECT_EQ(form->menuAction(MenuId::kExit)->shortcut(), QKeySequence(QStringLiteral("Alt+F4")));
    EXPECT_EQ(form->menuAction(MenuId::kExit)->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(form->menuAction(QStringLiteral("file.actions.clearNamesAndTransactions"))->text(),
              QStringLiteral("Clear All Names && Transactions"));
    EXPECT_EQ(form->menuAction(QStringLiteral("file.actions.export.names"))->statusTip(),
              QStringLiteral("Export All Data from Database"));
    // The submenu entries sit in their parent's menu, in order.
    QMenu* individual = form->menu(QStringLiteral("transactions.contributionsFrom.individual"));
    ASSERT_NE(individual, nullptr);
    // Asserted rather than expected, since the next two lines index the first and second actions.
    ASSERT_EQ(individual->actions().size(), 2);
    EXPECT_EQ(individual->actions()[0]->text(), QStringLiteral("Receive"));
    EXPECT_EQ(individual->actions()[1]->text(), QStringLiteral("Refund"));
}

TEST_F(MenuTest, HandlersAreAttachedByIdentifier) {
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    auto form = makeForm();
    int runs = 0;
    // Unwired entries do nothing.
    form->menuAction(QStringLiteral("lists.names"))->trigger();
    form->runCommand(QStringLiteral("transactions.contributionsFrom.individual"));
    // No message proves that neither the triggered action nor runCommand on an unwired id did
    // anything visible.
    EXPECT_TRUE(env.prompter().messages().isEmpty());
    // Handlers attach by catalogue id after the form exists. The lambda counts by reference, so
    // one trigger must give exactly one run.
    form->setCommandHandler(QStringLiteral("lists.names"), [&] { ++runs; });
    form->menuAction(QStringLiteral("lists.names"))->trigger();
    EXPECT_EQ(runs, 1);
}

TEST_F(MenuTest, WebSiteFailuresShowTheMessageOfTheirCode) {
    auto form = makeForm();
    struct Case {
        int code;
        QString message;
    };
    // Each case sets what the fake opener returns: kOpened and code 12 give no message, while
    // codes 2, 31 and 0 each give their own text.
    const Case cases[] = {
        {DocumentOpener::kOpened, QString()},
        {2, QStringLiteral("The specified file was not found.")},
        {31, QStringLiteral("There is no application associated with the given filename extension.")},
        {0, QStringLiteral("The operating system is out of memory or resources.")},
        {12, QString()},  // a code without a message shows nothing
    };
    for (const Case& c : cases) {
        // Cleared per case, so texts() holds only this run's messages.
        env.prompter().clear();
        opener.result = c.code;
        form->runCommand(MenuId::kWebSite);
        const QStringList expected = c.message.isEmpty() ? QStringList() : QStringList{c.message};
        EXPECT_EQ(env.prompter().texts(), expected) << c.code;
    }
    // Only the last call is checked; every case opens the same address, prefixed with the http
    // scheme.
    EXPECT_EQ(opener.opened.last(), QStringLiteral("http://") + DefaultAddresses::kMakerWebAddress);
    // The handbook: silent when a browser took it, the address to open otherwise.
    for (const int code : {DocumentOpener::kOpened, DocumentOpener::kNoAssociation, 2}) {
        env.prompter().clear();
        opener.result = code;
        form->runCommand(MenuId::kHandbook);
        EXPECT_EQ(opener.opened.last(), DefaultAddresses::kManual);
        const QStringList expected =
            code > 32 ? QStringList()
                      : QStringList{"No web browser could be started to show the handbook. Open this address in a web "
                                    "browser:\r\n" + DefaultAddresses::kManual};
        EXPECT_EQ(env.prompter().texts(), expected) << code;
    }
}

TEST_F(MenuTest, TerminateIsNotImplemented) {
    auto form = makeForm();
    form->runCommand(MenuId::kTerminate);
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Not yet implemented")});
}

TEST_F(MenuTest, ConvertingAnExploratoryCommitteeMakesItACandidateCommittee) {
    // Every ORGS row is set to type 2 first, so the command has a committee to convert.
    env.exec(QStringLiteral("UPDATE ORGS SET COMMITTEETYPEID = 2"));
    setGeneral(QStringLiteral("LastOrg"), kFilerId);
    auto form = makeForm();
    // The queued No answers the first run's question, and the type stays 2. The second run has no
    // answer queued and goes through, to type 1.
    env.prompter().queueAnswer(Prompter::Answer::No);
    form->runCommand(MenuId::kConvertExploratory);
    EXPECT_EQ(env.value(QStringLiteral("SELECT COMMITTEETYPEID FROM ORGS")).toInt(), 2);
    form->runCommand(MenuId::kConvertExploratory);
    EXPECT_EQ(env.value(QStringLiteral("SELECT COMMITTEETYPEID FROM ORGS")).toInt(), 1);
    // The open committee's dataset must show the new type too, not only the table.
    EXPECT_EQ(form->committees().value(QStringLiteral("COMMITTEETYPEID")).toInt(), 1);
    EXPECT_TRUE(env.prompter().saw(QStringLiteral("Committee has been converted.  Please print and file a new "
                                                  "Statement of Organization with the Secretary of State's office")));
}

TEST_F(MenuTest, BackupCommandRestartsTheReminderCountOnlyWhenABackupWasMade) {
    setGeneral(QStringLiteral("BackupCount"), QStringLiteral("7"));
    auto form = makeForm();
    bool made = false;
    // The runner stands in for the backup and reports whether one was made. It reads made by
    // reference, so flipping made changes the next run's result.
    form->setBackupRunner([&] { return made; });
    form->runCommand(MenuId::kBackup);
    // No backup made, so the reminder count of 7 from the ini is left alone.
    EXPECT_EQ(dm().opt().BackupCount, 7);
    made = true;
    form->runCommand(MenuId::kBackup);
    EXPECT_EQ(dm().opt().BackupCount, 0);
    // The reset count is also written to the ini file on disk; it is read back with -1 as the
    // default, so a missing key cannot pass.
    EXPECT_EQ(iniOnDisk().readInteger(QStringLiteral("General"), QStringLiteral("BackupCount"), -1), 0);
}
