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
        root_ = fs::temp_directory_path() /
                ("ledra-include-check-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~Tree() { fs::remove_all(root_); }
    void add(const std::string& file, const std::string& text) {
        const fs::path p = root_ / file;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

// A tree that keeps its layers: each file includes only what lies below it.
void addSoundTree(Tree& t) {
    t.add("platform/clock.h", "#pragma once\n#include <QDateTime>\n");
    t.add("store/tdm.h", "#pragma once\n#include \"platform/clock.h\"\n");
    t.add("names/names_store.cpp", "#include \"names/names_store.h\"\n#include \"store/tdm.h\"\n");
    t.add("names/names_store.h", "#pragma once\n");
    t.add("ledger/posting.cpp", "#include \"names/names_store.h\"\n#include <QSqlQuery>\nQSqlQuery q;\n");
    t.add("ui/question_form.cpp", "#include \"store/tdm.h\"\n");
    t.add("shell/main_form.h", "#pragma once\n#include \"ui/question_form.h\"\n");
    t.add("names/names_list_form.cpp",
          "#include \"shell/frame_logic.h\"\n#include \"ledger/posting.h\"\n#include \"ui/question_form.h\"\n"
          "// reads through NamesList, never a QSqlQuery of its own\n");
    t.add("shell/frame_logic.h", "#pragma once\n#include \"ledger/posting.h\"\n");
    t.add("app/main.cpp", "#include \"shell/main_form.h\"\n#include \"names/names_list_form.h\"\n");
}

std::string joined(const std::vector<std::string>& problems) {
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    return all;
}

}  // namespace

TEST(IncludeCheck, SoundTreePasses) {
    Tree t;
    addSoundTree(t);
    EXPECT_EQ(joined(CheckIncludes(t.root())), "");
}

TEST(IncludeCheck, WrongIncludesAreNamedWithTheirFiles) {
    struct Case {
        const char* file;
        const char* text;
        const char* expected;  // a part of a problem reported
    };
    const Case cases[] = {
        // the store reaching up into a domain folder
        {"store/tdm.cpp", "#include \"names/names_store.h\"\n",
         "src/store/tdm.cpp includes names/names_store.h: store may not use names (a higher layer)"},
        // an earlier domain folder using a later one
        {"names/names_store.cpp", "#include \"ledger/posting.h\"\n",
         "src/names/names_store.cpp includes ledger/posting.h: names may not use ledger"},
        // logic reaching a window of its own folder
        {"names/names_store.cpp", "#include \"names/names_list_form.h\"\n",
         "names may not use names windows"},
        // a window reaching the shell's windows
        {"ledger/mtype_transaction_form.cpp", "#include \"shell/main_form.h\"\n",
         "src/ledger/mtype_transaction_form.cpp includes shell/main_form.h: ledger windows may not use shell windows"},
        // the window pieces reaching a feature window
        {"ui/question_form.cpp", "#include \"names/names_list_form.h\"\n", "ui may not use names windows"},
        // the platform reaching the window pieces
        {"platform/prompter.cpp", "#include \"ui/question_form.h\"\n", "platform may not use ui"},
        // a window file running SQL
        {"limits/campaign_limits_form.cpp", "#include <QSqlQuery>\n",
         "src/limits/campaign_limits_form.cpp is a window file and uses QSqlQuery"},
        // a folder outside the layers
        {"misc/thing.cpp", "#include \"store/tdm.h\"\n", "src/misc/ belongs to no layer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::string(": ") + c.text);
        Tree t;
        addSoundTree(t);
        t.add(c.file, c.text);
        const std::string all = joined(CheckIncludes(t.root()));
        EXPECT_NE(all.find(c.expected), std::string::npos) << all;
    }
}

TEST(IncludeCheck, CycleBetweenFoldersIsReportedWithTheFilesThatCloseIt) {
    Tree t;
    addSoundTree(t);
    t.add("store/tdm.cpp", "#include \"names/names_store.h\"\n");
    const std::string all = joined(CheckIncludes(t.root()));
    EXPECT_NE(all.find("include cycle: "), std::string::npos) << all;
    EXPECT_NE(all.find("names -> store (src/names/names_store.cpp includes store/tdm.h)"), std::string::npos) << all;
    EXPECT_NE(all.find("store -> names (src/store/tdm.cpp includes names/names_store.h)"), std::string::npos) << all;
}

TEST(IncludeCheck, RealSourceTreeKeepsItsLayers) {
    EXPECT_EQ(joined(CheckIncludes(LEDRA_SOURCE_DIR "/src")), "");
}
