#include <iostream>

#include "include_check.h"

// Usage: ledra_include_check <source folder>. Prints each problem and exits 1 when there is any.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ledra_include_check <source folder>\n";
        return 2;
    }
    const std::vector<std::string> problems = CheckIncludes(argv[1]);
    for (const std::string& p : problems) std::cerr << p << '\n';
    if (problems.empty()) std::cout << "The includes keep the layers.\n";
    return problems.empty() ? 0 : 1;
}
