// A program folder is told apart from the bin/ folder of a build tree.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/main/build_tree.h"
#include "tests/support/temp_dir.h"

namespace mirvo::main {
namespace {

namespace fs = std::filesystem;

TEST(BuildTree, OnlyTheBinFolderOfABuildTreeCounts) {
    mirvo::test::TempDir dir;
    fs::create_directories(dir / "build/bin");
    fs::create_directories(dir / "usr/lib/mirvo");
    fs::create_directories(dir / "cache/CMakeCache.txt");  // a folder of that name is no build tree
    fs::create_directories(dir / "cache/bin");
    mirvo::test::writeBytes(dir / "build/CMakeCache.txt", "CMAKE_BUILD_TYPE:STRING=RelWithDebInfo\n");
    EXPECT_TRUE(runsFromBuildTree(dir / "build/bin/"));  // the folder manager's form, with a separator
    EXPECT_TRUE(runsFromBuildTree(dir / "build/bin"));
    EXPECT_FALSE(runsFromBuildTree(dir / "build"));
    EXPECT_FALSE(runsFromBuildTree(dir / "usr/lib/mirvo/"));
    EXPECT_FALSE(runsFromBuildTree(dir / "cache/bin/"));
}

TEST(BuildTree, TheBuiltProgramRunsFromItsBuildTree) {
    EXPECT_TRUE(runsFromBuildTree(fs::path(MIRVO_EXE).parent_path()));
}

}  // namespace
}  // namespace mirvo::main
