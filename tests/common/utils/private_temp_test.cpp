/*
 * Checks how privateTempDir picks a private temporary folder from a $TMPDIR value and a base
 * directory. A usable $TMPDIR is returned as is, created if missing and set to mode 0700. A null
 * or empty one, or one that others could write to, that is a link or a file, or that belongs to
 * another user, falls back to base/mirvo-<euid>, also 0700. When that per-user folder is itself a
 * link, a file or open to others, the call throws EPrivateTemp instead of using it.
 */
#include "common/utils/private_temp.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace mirvo::utils;
using mirvo::test::TempDir;

namespace {

// lstat reports a link's own mode rather than its target's, and the mask keeps the permission,
// setuid, setgid and sticky bits. If lstat fails, the test fails and st stays zeroed, so the mode
// returned is 0.
mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
}

}  // namespace

TEST(PrivateTemp, TmpdirIsUsedAndCreated) {
    TempDir dir;
    std::filesystem::path chosen = dir / "egen" / "tmp";
    // Neither egen nor tmp exists yet, so the call must create the nested path and hand back
    // exactly the path it was given.
    EXPECT_EQ(privateTempDir(chosen.c_str(), dir.path()), chosen);
    EXPECT_TRUE(std::filesystem::is_directory(chosen));
    EXPECT_EQ(modeOf(chosen), 0700u);
}

// A $TMPDIR that others could place files or links in, or that is not the
// user's own, is passed over for the private folder; nothing is made in it.
TEST(PrivateTemp, AnUnsafeTmpdirIsPassedOver) {
    TempDir dir;
    // The fallback every unsafe candidate below must lead to.
    const std::filesystem::path own = dir / "base" / ("mirvo-" + std::to_string(::geteuid()));
    std::filesystem::create_directories(dir / "base");
    std::filesystem::create_directories(dir / "delt");
    ::chmod((dir / "delt").c_str(), 01777);
    std::filesystem::create_directories(dir / "gruppe");
    ::chmod((dir / "gruppe").c_str(), 0770);
    std::filesystem::create_directories(dir / "ekte");
    ::chmod((dir / "ekte").c_str(), 0700);
    // The link's target is a 0700 folder that would pass on its own, so only being a link gets it
    // refused.
    std::filesystem::create_directory_symlink(dir / "ekte", dir / "lenke");
    mirvo::test::writeBytes(dir / "fil", "x");
    std::vector<std::filesystem::path> unsafe{dir / "delt", dir / "gruppe", dir / "lenke", dir / "fil"};
    // A folder of another user: the system's own, or one given away.
    if (::geteuid() == 0) {
        // Only root can give a folder to another uid, so this case runs only as root.
        std::filesystem::create_directories(dir / "annen");
        ::chmod((dir / "annen").c_str(), 0700);
        EXPECT_EQ(::chown((dir / "annen").c_str(), 65534, 65534), 0);
        unsafe.push_back(dir / "annen");
    } else {
        unsafe.push_back("/usr/share");
    }
    for (const auto& bad : unsafe) {
        // Every candidate is tried against the same base, so later calls find the per-user folder
        // already made and must still leave it at 0700.
        EXPECT_EQ(privateTempDir(bad.c_str(), dir / "base"), own) << bad;
        EXPECT_EQ(modeOf(own), 0700u);
    }
    // Nothing may be written into the shared folder, nor through the link into its target.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "delt"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "ekte"));
}

TEST(PrivateTemp, SharedBaseGetsAPrivateFolderPerUser) {
    TempDir base;
    // A null pointer and an empty string must both be treated as no $TMPDIR at all.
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
        // The link points at a real folder, yet the per-user path is still refused rather than
        // followed.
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
