#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Reads the includes of a source tree laid out by layer (src/<folder>/<file>, the folders and
// their order listed in src/layers.txt) and returns one text per problem: an include of a folder
// above the file's own or of a library its library does not build on, an include that names no
// folder and is not beside the file, a cycle of includes between folders, a folder that belongs
// to no layer, database access in a window file. Empty when the tree keeps its layers.
std::vector<std::string> CheckIncludes(const std::filesystem::path& sourceRoot);
