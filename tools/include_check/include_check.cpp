#include "include_check.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

// The folders of the domain, bottom-up. Each is two units: its logic, then (above every logic
// unit and the window pieces) its windows.
const std::vector<std::string> kDomain = {"committee", "names", "limits",   "ledger", "reports",
                                          "filing",    "exchange", "update", "shell"};

// Every unit, bottom-up; a unit may include only itself and the units before it.
std::vector<std::string> unitOrder() {
    std::vector<std::string> order = {"platform", "store"};
    order.insert(order.end(), kDomain.begin(), kDomain.end());
    order.push_back("ui");
    for (const std::string& d : kDomain) order.push_back(d + " windows");
    order.push_back("app");
    order.push_back("cli");
    return order;
}

bool isWindowFile(const fs::path& file) {
    static const std::regex window(R"(.*_(form|ui|widget)\.(cpp|h)$)");
    return std::regex_match(file.filename().string(), window);
}

bool isDomainFolder(const std::string& folder) {
    return std::find(kDomain.begin(), kDomain.end(), folder) != kDomain.end();
}

// The unit of a file given as "folder/name"; empty for a folder that belongs to no layer.
std::optional<std::string> unitOf(const std::string& folder, const fs::path& file) {
    if (isDomainFolder(folder)) return isWindowFile(file) ? folder + " windows" : folder;
    const std::vector<std::string> order = unitOrder();
    if (std::find(order.begin(), order.end(), folder) != order.end()) return folder;
    return std::nullopt;
}

bool isSource(const fs::path& file) {
    const std::string ext = file.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".hpp";
}

std::string stripComment(const std::string& line) {
    const auto at = line.find("//");
    return at == std::string::npos ? line : line.substr(0, at);
}

struct Edge {
    std::string file;     // the first file that makes the edge, relative to the root
    std::string include;  // what it includes
};

}  // namespace

std::vector<std::string> CheckIncludes(const fs::path& sourceRoot) {
    std::vector<std::string> problems;
    if (!fs::is_directory(sourceRoot)) {
        problems.push_back("no source folder " + sourceRoot.string());
        return problems;
    }
    const std::vector<std::string> order = unitOrder();
    auto rank = [&order](const std::string& unit) {
        return int(std::find(order.begin(), order.end(), unit) - order.begin());
    };

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot))
        if (entry.is_regular_file() && isSource(entry.path())) files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    static const std::regex includeLine(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::map<std::string, std::map<std::string, Edge>> graph;  // unit -> unit -> first edge
    std::set<std::string> unknownFolders;

    for (const fs::path& path : files) {
        const fs::path relative = fs::relative(path, sourceRoot);
        if (std::distance(relative.begin(), relative.end()) < 2) continue;  // files at the top
        const std::string folder = relative.begin()->string();
        const std::optional<std::string> unit = unitOf(folder, relative);
        if (!unit) {
            if (unknownFolders.insert(folder).second)
                problems.push_back("src/" + folder + "/ belongs to no layer (" + relative.generic_string() + ")");
            continue;
        }
        const bool window = unit->ends_with(" windows") || *unit == "ui";
        std::ifstream in(path);
        std::string line;
        bool sqlReported = false;
        while (std::getline(in, line)) {
            const std::string code = stripComment(line);
            if (window && !sqlReported && code.find("QSqlQuery") != std::string::npos) {
                problems.push_back("src/" + relative.generic_string() +
                                   " is a window file and uses QSqlQuery: read rows through a routine of its folder");
                sqlReported = true;
            }
            std::smatch m;
            if (!std::regex_search(code, m, includeLine)) continue;
            const fs::path included(m[1].str());
            if (std::distance(included.begin(), included.end()) < 2) continue;  // same-folder or generated
            const std::string targetFolder = included.begin()->string();
            const std::optional<std::string> target = unitOf(targetFolder, included);
            if (!target) continue;  // not one of ours (a library's header)
            if (*target == *unit) continue;
            if (rank(*target) > rank(*unit))
                problems.push_back("src/" + relative.generic_string() + " includes " + included.generic_string() +
                                   ": " + *unit + " may not use " + *target + " (a higher layer)");
            graph[*unit].try_emplace(*target, Edge{"src/" + relative.generic_string(), included.generic_string()});
        }
    }

    // Cycles between units, each reported once by the files that close it.
    std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
    std::vector<std::string> path;
    std::set<std::set<std::string>> seen;
    std::function<void(const std::string&)> visit = [&](const std::string& unit) {
        state[unit] = 1;
        path.push_back(unit);
        for (const auto& [next, edge] : graph[unit]) {
            if (state[next] == 1) {
                const auto from = std::find(path.begin(), path.end(), next);
                std::vector<std::string> cycle(from, path.end());
                std::set<std::string> key(cycle.begin(), cycle.end());
                if (!seen.insert(key).second) continue;
                std::string text = "include cycle: ";
                for (size_t i = 0; i < cycle.size(); ++i) {
                    const std::string& a = cycle[i];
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
    for (const auto& [unit, edges] : graph)
        if (state[unit] == 0) visit(unit);
    return problems;
}
