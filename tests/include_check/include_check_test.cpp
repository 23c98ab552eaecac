/*
 * Tests the include checker against small source trees written to a temporary folder. Each test
 * builds a Tree and fills it through addSoundTree(), a layered tree that must produce no problems.
 * It then adds or overwrites one file to break a single rule and looks for part of the expected
 * message among the problems CheckIncludes() returns. In layers.txt the folders run from lowest to
 * highest, and the expected messages show that a folder may use only the folders before it,
 * narrowed further by the library its line says it builds on. A last test runs the checker over
 * the program's real src folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "include_check.h"

namespace fs = std::filesystem;

namespace {

// A small source tree in a folder of its own, removed at the end.
class Tree {
public:
    Tree() {
        // The folder name carries the run's random seed and the current test's name, so neither
        // tests nor runs share a tree.
        root_ = fs::temp_directory_path() /
                ("ledra-include-check-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears a tree left behind by an earlier run that did not reach the destructor.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    // Removes the whole tree, so a test leaves nothing behind even when one of its expectations
    // fails.
    ~Tree() { fs::remove_all(root_); }
    // Creates any missing parent folders, then writes through a temporary stream that closes at
    // the end of the statement; an existing file is replaced, which is how a case overwrites a
    // file of the sound tree.
    void add(const std::string& file, const std::string& text) {
        const fs::path p = root_ / file;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

// One line per folder: its path, its library and, after on=, the library it builds on. Later
// folders are higher layers and may use earlier ones, as the expected messages show; cli comes
// last yet, building only on ledra_core, may not use ui/base.
const char* const kLayers =
    "# folder library builds-on\n"
    "platform        ledra_platform\n"
    "store           ledra_store\n"
    "core/names      ledra_core\n"
    "core/ledger     ledra_core\n"
    "core/shell      ledra_core\n"
    "ui/base         ledra_ui_base\n"
    "ui/names        ledra_ui\n"
    "ui/ledger       ledra_ui\n"
    "ui/shell        ledra_ui\n"
    "app             ledra_app\n"
    "cli             ledra-cli   on=ledra_core\n";

// A tree that keeps its layers: each file includes only what lies below it.
void addSoundTree(Tree& t) {
    // Uses each include form the checker must resolve: a path from the source root, a bare name
    // beside the file, angle brackets and ../ paths. store/tdm.h names platform/version.h, which
    // the tree lacks, and the tree still passes.
    t.add("layers.txt", kLayers);
    t.add("platform/clock.h", "#pragma once\n#include <QDateTime>\n");
    t.add("store/tdm.h", "#pragma once\n#include \"platform/clock.h\"\n#include \"platform/version.h\"\n");
    t.add("store/statement.h", "#pragma once\n#include \"tdm.h\"\n");
    t.add("core/names/names_store.cpp",
          "#include \"core/names/names_store.h\"\n#include \"store/tdm.h\"\n#include \"names_store.h\"\n");
    t.add("core/names/names_store.h", "#pragma once\n");
    // QSqlQuery in a core file is allowed, since only window files are barred from the database.
    t.add("core/ledger/posting.cpp",
          "#include \"core/names/names_store.h\"\n#include <QSqlQuery>\n#include <store/statement.h>\n"
          "#include \"../names/names_store.h\"\nQSqlQuery q;\n");
    t.add("core/ledger/posting.h", "#pragma once\n");
    t.add("core/shell/frame_logic.h", "#pragma once\n#include \"core/ledger/posting.h\"\n");
    t.add("ui/base/question_form.cpp", "#include \"store/tdm.h\"\n#include \"core/ledger/posting.h\"\n");
    t.add("ui/base/question_form.h", "#pragma once\n");
    t.add("ui/shell/main_form.h", "#pragma once\n#include \"ui/base/question_form.h\"\n");
    // The comment naming QSqlQuery and the string holding execSql must not count as reaching the
    // database, because this tree is expected to pass.
    t.add("ui/names/names_list_form.cpp",
          "#include \"core/shell/frame_logic.h\"\n#include \"core/ledger/posting.h\"\n"
          "#include \"ui/base/question_form.h\"\n#include \"names_list_form.h\"\n"
          "// reads through NamesList, never a QSqlQuery of its own\n"
          "const char* text = \"Statement of Organization: execSql\";\n");
    t.add("ui/names/names_list_form.h", "#pragma once\n");
    t.add("app/main.cpp", "#include \"ui/shell/main_form.h\"\n#include \"ui/names/names_list_form.h\"\n");
    t.add("cli/main.cpp", "#include \"core/ledger/posting.h\"\n#include \"store/statement.h\"\n");
}

// Joins with newlines so that no problems give the empty string and one find() searches every
// problem at once.
std::string joined(const std::vector<std::string>& problems) {
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    return all;
}

}  // namespace

TEST(IncludeCheck, SoundTreePasses) {
    Tree t;
    addSoundTree(t);
    // Comparing with the empty string prints every problem found if the sound tree fails.
    EXPECT_EQ(joined(CheckIncludes(t.root())), "");
}

TEST(IncludeCheck, WrongIncludesAreNamedWithTheirFiles) {
    struct Case {
        const char* file;
        const char* text;
        const char* expected;  // a part of a problem reported
    };
    // Reported paths begin with src/ even though the tree's files lie at its root.
    const Case cases[] = {
        // the store reaching up into a domain folder
        {"store/tdm.cpp", "#include \"core/names/names_store.h\"\n",
         "src/store/tdm.cpp includes core/names/names_store.h: store may not use core/names (a higher layer)"},
        // an earlier domain folder using a later one
        {"core/names/names_store.cpp", "#include \"core/ledger/posting.h\"\n",
         "src/core/names/names_store.cpp includes core/ledger/posting.h: core/names may not use core/ledger"},
        // logic reaching a window of its own subsystem
        {"core/names/names_store.cpp", "#include \"ui/names/names_list_form.h\"\n",
         "core/names may not use ui/names"},
        // a window reaching the shell's windows
        {"ui/ledger/mtype_transaction_form.cpp", "#include \"ui/shell/main_form.h\"\n",
         "includes ui/shell/main_form.h: ui/ledger may not use ui/shell (a higher layer)"},
        // the window pieces reaching a feature window
        {"ui/base/question_form.cpp", "#include \"ui/names/names_list_form.h\"\n", "ui/base may not use ui/names"},
        // the platform reaching the window pieces
        {"platform/prompter.cpp", "#include \"ui/base/question_form.h\"\n", "platform may not use ui/base"},
        // the command-line program reaching a window, though windows come before it in the list
        {"cli/main.cpp", "#include \"ui/base/question_form.h\"\n",
         "cli may not use ui/base (ledra-cli does not build on ledra_ui_base)"},
        // a header of the program's own folders written in angle brackets
        {"core/names/names_store.cpp", "#include <core/ledger/posting.h>\n", "core/names may not use core/ledger"},
        // a relative path up and across
        {"core/names/names_store.cpp", "#include \"../ledger/posting.h\"\n",
         "includes ../ledger/posting.h: core/names may not use core/ledger"},
        {"core/names/names_store.cpp", "#include \"../../../secret.h\"\n", "which lies outside src/"},
        // a bare name that is not beside the file (it was, when logic and windows shared a folder)
        {"ui/names/names_list_form.cpp", "#include \"names_store.h\"\n",
         "includes \"names_store.h\", which is not beside it"},
        {"core/names/names_store.cpp", "#include \"names_list_form.h\"\n",
         "includes \"names_list_form.h\", which is not beside it"},
        // a window file reaching the database, each way
        {"ui/names/limits_form.cpp", "QSqlQuery q(db);\n",
         "src/ui/names/limits_form.cpp is a window file and reaches the database (QSqlQuery)"},
        {"ui/names/limits_form.cpp", "#include <QSqlQuery>\n", "is a window file and includes <QSqlQuery>"},
        {"ui/names/limits_form.cpp", "#include <QtSql/QSqlRecord>\n", "includes <QtSql/QSqlRecord>"},
        {"ui/names/limits_form.cpp", "UnitOfWork w(dm_.db());\nQSqlDatabase& db = dm_.db();\n",
         "reaches the database (QSqlDatabase)"},
        {"ui/names/limits_form.cpp", "auto m = new QSqlQueryModel(this);\n", "reaches the database (QSqlQueryModel)"},
        {"ui/names/limits_form.cpp", "NativeStatement st(tx, sql);\n", "reaches the database (NativeStatement)"},
        {"ui/names/limits_form.cpp", "auto m = new QSqlTableModel(this);\n", "reaches the database (QSqlTableModel)"},
        {"ui/names/limits_form.cpp", "dm_.execSql(\"DELETE FROM LIMITS\");\n", "reaches the database (execSql)"},
        {"ui/names/limits_form.cpp", "n = dm_.queryValue(sql).toInt();\n", "reaches the database (queryValue)"},
        {"ui/names/limits_form.cpp", "Statement st(dm_, sql);\n", "reaches the database (Statement)"},
        {"ui/base/question_form.cpp", "#include \"store/statement.h\"\n", "includes the statement helper"},
        {"ui/base/question_form.cpp", "#include <store/statement.h>\n", "includes the statement helper"},
        {"ui/base/question_form.cpp", "#include \"../../store/statement.h\"\n", "includes the statement helper"},
        // a folder outside the layers
        {"misc/thing.cpp", "#include \"store/tdm.h\"\n", "src/misc/ belongs to no layer"},
        {"core/misc/thing.cpp", "#include \"store/tdm.h\"\n", "src/core/misc/ belongs to no layer"},
    };
    // Each case gets a fresh sound tree, so only its own file can cause the problem looked for;
    // where the case names a file the sound tree already has, its text replaces the sound text.
    for (const Case& c : cases) {
        // Labels any failure below with the case's file and text.
        SCOPED_TRACE(c.file + std::string(": ") + c.text);
        Tree t;
        addSoundTree(t);
        t.add(c.file, c.text);
        const std::string all = joined(CheckIncludes(t.root()));
        // The expected text is only part of one problem, and the whole list is printed when it is
        // missing.
        EXPECT_NE(all.find(c.expected), std::string::npos) << all;
    }
}

TEST(IncludeCheck, CycleBetweenFoldersIsReportedWithTheFilesThatCloseIt) {
    Tree t;
    addSoundTree(t);
    // The sound core/names/names_store.cpp already includes store/tdm.h, so this include from the
    // store back up closes a two-folder cycle, and each of its two edges must be named with the
    // file that makes it.
    t.add("store/tdm.cpp", "#include \"core/names/names_store.h\"\n");
    const std::string all = joined(CheckIncludes(t.root()));
    EXPECT_NE(all.find("include cycle: "), std::string::npos) << all;
    EXPECT_NE(all.find("core/names -> store (src/core/names/names_store.cpp includes store/tdm.h)"), std::string::npos) << all;
    EXPECT_NE(all.find("store -> core/names (src/store/tdm.cpp includes core/names/names_store.h)"), std::string::npos) << all;
}

TEST(IncludeCheck, TreeWithoutItsListOfLayersFails) {
    Tree t;
    addSoundTree(t);
    // Without layers.txt the checker cannot order the folders and must say so rather than pass.
    std::filesystem::remove(t.root() / "layers.txt");
    EXPECT_NE(joined(CheckIncludes(t.root())).find("no list of layers"), std::string::npos);
}

TEST(IncludeCheck, RealSourceTreeKeepsItsLayers) {
    // LEDRA_SOURCE_DIR is supplied at build time, so this checks the program's actual src folder.
    EXPECT_EQ(joined(CheckIncludes(LEDRA_SOURCE_DIR "/src")), "");
}
