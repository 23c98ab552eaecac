#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Reads the #include "..." lines of a source tree laid out by layer (src/<folder>/<file>) and
// returns one text per problem: an include that points to a higher layer, a cycle of includes
// between folders, a folder that belongs to no layer, a window file that runs SQL. Empty when
// the tree keeps its layers.
std::vector<std::string> CheckIncludes(const std::filesystem::path& sourceRoot);
