#include "common/utils/private_temp.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace mirvo::utils;
using mirvo::test::TempDir;

namespace {

mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
}

}  // namespace

TEST(PrivateTemp, TmpdirIsUsedAndCreated) {
    TempDir dir;
    std::filesystem::path chosen = dir / "egen" / "tmp";
    EXPECT_EQ(privateTempDir(chosen.c_str(), dir.path()), chosen);
    EXPECT_TRUE(std::filesystem::is_directory(chosen));
}

TEST(PrivateTemp, SharedBaseGetsAPrivateFolderPerUser) {
    TempDir base;
    for (const char* env : {static_cast<const char*>(nullptr), ""}) {
        std::filesystem::path dir = privateTempDir(env, base.path());
        EXPECT_EQ(dir, base / ("mirvo-" + std::to_string(::geteuid())));
        EXPECT_EQ(modeOf(dir), 0700u);
    }
}

TEST(PrivateTemp, RefusesALinkAFileAndAnOpenFolder) {
    const std::string name = "mirvo-" + std::to_string(::geteuid());
    {
        TempDir base;
        std::filesystem::create_directory(base / "elsewhere");
        std::filesystem::create_directory_symlink(base / "elsewhere", base / name);
        EXPECT_THROW(privateTempDir(nullptr, base.path()), EPrivateTemp);
    }
    {
        TempDir base;
        mirvo::test::writeBytes(base / name, "x");
        EXPECT_THROW(privateTempDir(nullptr, base.path()), EPrivateTemp);
    }
    {
        TempDir base;
        std::filesystem::create_directory(base / name);
        ::chmod((base / name).c_str(), 0777);
        try {
            privateTempDir(nullptr, base.path());
            FAIL();
        } catch (const EPrivateTemp& e) {
            EXPECT_NE(std::string(e.what()).find("andre brukere"), std::string::npos);
        }
    }
}
