/*
 * Checks a tree whose folders are ranked and grouped into libraries: it reads the layer list, then
 * reads every .h, .cpp and .hpp file line by line and turns what it finds into problem texts.
 * readLayers must succeed first, since each folder's rank and library and each library's allowed
 * set come from it. Each include is resolved to a folder and checked against those ranks and sets,
 * and the first include between each pair of folders goes into a graph that a depth-first walk
 * then searches for cycles. A file under ui/ also gets at most one database problem.
 */
#include "include_check.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// rank counts folder lines in layers.txt from 0, so a later line is a higher layer.
struct Layer {
    std::string folder;
    std::string library;
    int rank = 0;
};

// The folders of src/layers.txt in their order, and for each library the libraries it may use
// (itself and those it builds on).
struct Layers {
    std::map<std::string, Layer> byFolder;
    std::map<std::string, std::set<std::string>> uses;
    std::set<std::string> tops;  // the first part of every folder: platform, core, ui ...

    // Null when the folder has no line in layers.txt; the caller reports such folders instead of
    // checking them.
    const Layer* find(const std::string& folder) const {
        const auto it = byFolder.find(folder);
        return it == byFolder.end() ? nullptr : &it->second;
    }
};

// Each line is "folder library [on=base]". The first time a library appears, its base is the on=
// value or else the library of the line before. Its allowed set is the library plus its chain of
// bases. Example: "platform/os plat", "core/model core", "ui/main ui on=plat" gives core {core,
// plat} and ui {ui, plat}, so ui may not use core.
std::optional<Layers> readLayers(const fs::path& file, std::vector<std::string>& problems) {
    std::ifstream in(file);
    if (!in) {
        problems.push_back("no list of layers " + file.string());
        return std::nullopt;
    }
    Layers layers;
    std::map<std::string, std::string> base;
    std::string line, previous;
    int rank = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string folder, library, on;
        // Blank lines and lines whose first word starts with # are skipped, and they do not count
        // as the previous line.
        if (!(words >> folder) || folder[0] == '#') continue;
        if (!(words >> library)) {
            problems.push_back("layers.txt: no library for " + folder);
            continue;
        }
        words >> on;
        // Only a library's first line sets its base; an on= on a later folder of the same library
        // is ignored.
        if (!layers.uses.count(library)) {
            base[library] = on.rfind("on=", 0) == 0 ? on.substr(3) : previous;
            std::set<std::string> uses = {library};
            // The walk ends where a base was never listed as a library: base[b] then yields an
            // empty string.
            for (std::string b = base[library]; !b.empty(); b = base[b]) uses.insert(b);
            layers.uses[library] = uses;
        }
        previous = library;
        // A folder listed twice keeps its last line's library and rank.
        layers.byFolder[folder] = Layer{folder, library, rank++};
        // The first part of each folder lets an angled include such as <core/x.h> count as in the
        // tree even when the header does not exist.
        layers.tops.insert(folder.substr(0, folder.find('/')));
    }
    return layers;
}

bool isSource(const fs::path& file) {
    const std::string ext = file.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".hpp";
}

// The line without a // comment and without the text of string literals, so that neither a
// comment nor a message that mentions a class counts as using it.
std::string codeOf(const std::string& line) {
    std::string out;
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            // Example: log("a\"QSqlQuery") // x becomes log("").
            if (c == '\\') ++i;
            else if (c == '"') inString = false, out += c;
            continue;
        }
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
        if (c == '"') inString = true;
        out += c;
    }
    return out;
}

// Ways to reach the database: the store's statement helper and connection calls, Qt SQL's
// queries and models. A window asks a routine of its subsystem instead.
const std::regex& databaseAccess() {
    // The word boundaries keep longer names out. Example: StatementList does not match.
    static const std::regex re(
        R"(\b(QSqlDatabase|QSqlQuery|QSqlQueryModel|QSqlTableModel|QSqlRelationalTableModel|Statement|NativeStatement|NativeTransaction|execSql|queryValue)\b)");
    return re;
}

struct Edge {
    std::string file;     // the first file that makes the edge, relative to the root's parent
    std::string include;  // what it includes
};

std::string generic(const fs::path& p) { return p.lexically_normal().generic_string(); }

}  // namespace

std::vector<std::string> CheckIncludes(const fs::path& sourceRoot) {
    std::vector<std::string> problems;
    if (!fs::is_directory(sourceRoot)) {
        problems.push_back("no source folder " + sourceRoot.string());
        return problems;
    }
    const std::optional<Layers> layers = readLayers(sourceRoot / "layers.txt", problems);
    if (!layers) return problems;

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot))
        if (entry.is_regular_file() && isSource(entry.path())) files.push_back(entry.path());
    // Directory order is unspecified; sorting fixes the order of problems and which file is kept
    // as an edge's first.
    std::sort(files.begin(), files.end());

    // Group 1 is the opening quote or angle bracket, group 2 the written name.
    static const std::regex includeLine(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
    std::map<std::string, std::map<std::string, Edge>> graph;  // folder -> folder -> first edge
    std::set<std::string> unknownFolders;

    for (const fs::path& path : files) {
        const fs::path relative = fs::relative(path, sourceRoot);
        const std::string name = "src/" + relative.generic_string();
        // A file directly in the root has an empty folder, which is only valid if layers.txt lists
        // an empty folder.
        const std::string folder = relative.parent_path().generic_string();
        const Layer* layer = layers->find(folder);
        if (!layer) {
            // Reported once per folder, naming the first file found; every file in it is left
            // unchecked.
            if (unknownFolders.insert(folder).second)
                problems.push_back("src/" + (folder.empty() ? std::string() : folder + "/") +
                                   " belongs to no layer (" + name + ")");
            continue;
        }
        // Only folders below ui/ count as windows, not a folder named exactly ui.
        const bool window = folder.rfind("ui/", 0) == 0;
        std::ifstream in(path);
        std::string line;
        bool databaseReported = false;
        while (std::getline(in, line)) {
            std::smatch m;
            if (std::regex_search(line, m, includeLine)) {
                const bool quoted = m[1].str() == "\"";
                const std::string written = m[2].str();
                // Angled Qt SQL headers are reported even though they later resolve to nothing in
                // the tree.
                if (window && !databaseReported && !quoted &&
                    (written.rfind("QSql", 0) == 0 || written.rfind("QtSql", 0) == 0)) {
                    problems.push_back(name + " is a window file and includes <" + written +
                                       ">: read rows through a routine of its subsystem");
                    databaseReported = true;
                }
                // Resolved as the compiler does: a quoted name beside the file first, then from
                // the root; an angled one from the root only. An angled name outside the tree is a
                // library's header.
                fs::path target;
                const fs::path beside = relative.parent_path() / written;
                // The first part of the written name, compared with the tops of the layer folders.
                const std::string top = fs::path(written).begin()->string();
                const bool climbs = written.rfind("../", 0) == 0 || written.find("/../") != std::string::npos;
                // A quoted name that climbs with .. is taken beside the file without checking it
                // exists, so a climb out of the tree is caught below.
                if (quoted && (climbs || fs::exists(sourceRoot / beside))) {
                    target = beside.lexically_normal();
                } else if (fs::exists(sourceRoot / written) || layers->tops.count(top)) {
                    target = fs::path(written).lexically_normal();  // generated headers need not exist
                } else {
                    // Only a quoted bare name is reported; a quoted name with a folder that
                    // matches nothing is skipped like a library header.
                    if (quoted && written.find('/') == std::string::npos)
                        problems.push_back(name + " includes \"" + written +
                                           "\", which is not beside it: name the file with its folder");
                    continue;
                }
                const std::string targetFolder = target.parent_path().generic_string();
                // Includes inside the file's own folder are neither checked nor put in the graph.
                if (targetFolder == folder) continue;
                // A normalized target still starting with .. lies above the root.
                if (targetFolder.rfind("..", 0) == 0) {
                    problems.push_back(name + " includes " + written + ", which lies outside src/");
                    continue;
                }
                const Layer* to = layers->find(targetFolder);
                if (!to) {
                    problems.push_back(name + " includes " + written + ": src/" + targetFolder +
                                       "/ belongs to no layer");
                    continue;
                }
                // Rank is tested first: a lower folder of a library outside the allowed set is
                // reported with the library reason instead.
                if (to->rank > layer->rank)
                    problems.push_back(name + " includes " + written + ": " + folder + " may not use " +
                                       targetFolder + " (a higher layer)");
                else if (!layers->uses.at(layer->library).count(to->library))
                    problems.push_back(name + " includes " + written + ": " + folder + " may not use " +
                                       targetFolder + " (" + layer->library + " does not build on " +
                                       to->library + ")");
                // Recorded even when just reported, so a forbidden include can still close a
                // cycle. try_emplace keeps the first file in sorted order.
                graph[folder].try_emplace(targetFolder, Edge{name, generic(target)});
                // Matches only the folder named exactly store.
                if (window && !databaseReported && targetFolder == "store" &&
                    (target.filename() == "statement.h" || target.filename() == "native_statement.h")) {
                    problems.push_back(name + " is a window file and includes the statement helper: read rows through a routine of its subsystem");
                    databaseReported = true;
                }
                continue;
            }
            std::smatch use;
            const std::string code = codeOf(line);
            // Comments and string texts are stripped first, so only code can name a database type
            // or call.
            if (window && !databaseReported && std::regex_search(code, use, databaseAccess())) {
                problems.push_back(name + " is a window file and reaches the database (" + use[1].str() +
                                   "): read rows through a routine of its subsystem");
                databaseReported = true;
            }
        }
    }

    // Cycles between folders, each reported once by the files that close it.
    std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
    std::vector<std::string> path;
    std::set<std::set<std::string>> seen;
    // Depth-first walk over the folder graph. path holds the folders on the current route, in
    // order.
    std::function<void(const std::string&)> visit = [&](const std::string& unit) {
        state[unit] = 1;
        path.push_back(unit);
        for (const auto& [next, edge] : graph[unit]) {
            // An edge back to a folder still on the path closes a cycle made of the path from that
            // folder onward.
            if (state[next] == 1) {
                const auto from = std::find(path.begin(), path.end(), next);
                std::vector<std::string> cycle(from, path.end());
                std::set<std::string> key(cycle.begin(), cycle.end());
                // Keyed by the set of folders, so the same cycle reached from another start is
                // reported once. Another cycle through the same folders is also skipped.
                if (!seen.insert(key).second) continue;
                std::string text = "include cycle: ";
                for (size_t i = 0; i < cycle.size(); ++i) {
                    const std::string& a = cycle[i];
                    // The last step leads back to next, the edge that closes the cycle.
                    const std::string& b = i + 1 < cycle.size() ? cycle[i + 1] : next;
                    const Edge& e = graph[a].at(b);
                    text += a + " -> " + b + " (" + e.file + " includes " + e.include + ")";
                    if (i + 1 < cycle.size()) text += ", ";
                }
                problems.push_back(text);
            } else if (state[next] == 0) {
                visit(next);
            }
        }
        path.pop_back();
        state[unit] = 2;
    };
    // Every folder with outgoing includes is a starting point, so parts of the graph that cannot
    // reach each other are walked too.
    for (const auto& [unit, edges] : graph)
        if (state[unit] == 0) visit(unit);
    return problems;
}
