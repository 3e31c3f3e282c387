// Whether the program runs from a CMake build tree rather than from an
// installation. An installed program is registered with the desktop by its
// package (the .desktop file, the MIME type of case files and the icon under
// share/); a program run from a build tree registers itself for the user.
#pragma once

#include <filesystem>

namespace mirvo::main {

// The program folder is the bin/ folder of a build tree: its parent holds
// CMakeCache.txt.
bool runsFromBuildTree(const std::filesystem::path& programDir);

}  // namespace mirvo::main
