/*
 * Answers whether CMakeCache.txt is a regular file in the program folder's lexically resolved
 * parent; any file-system error answers false.
 */
#include "app/main/build_tree.h"

namespace mirvo::main {

bool runsFromBuildTree(const std::filesystem::path& programDir) {
    std::error_code ec;
    std::filesystem::path parent = (programDir / "..").lexically_normal();
    return std::filesystem::is_regular_file(parent / "CMakeCache.txt", ec);
}

}  // namespace mirvo::main
