#include "common/utils/atomic_file.h"

#include "tests/support/full_disk.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/utils/file_utils.h"

using namespace mirvo::utils;
using mirvo::test::readBytes;
using mirvo::test::TempDir;
using mirvo::test::writeBytes;

namespace {

size_t entries(const std::filesystem::path& dir) {
    return size_t(std::distance(std::filesystem::directory_iterator(dir), {}));
}

}  // namespace

TEST(AtomicFile, CreatesAndReplacesKeepingPermissions) {
    TempDir dir;
    auto file = dir / "a.ini";
    writeFileAtomic(file, "first");
    EXPECT_EQ(readBytes(file), "first");
    chmod(file.c_str(), 0640);
    writeFileAtomic(file, "second");
    EXPECT_EQ(readBytes(file), "second");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, UncommittedWriteLeavesTheOldFile) {
    TempDir dir;
    auto file = dir / "a.xml";
    writeBytes(file, "old");
    {
        TAtomicFile f(file);
        f.write("new content, never committed");
        EXPECT_TRUE(std::filesystem::exists(f.tempPath()));
        EXPECT_EQ(f.tempPath().parent_path(), file.parent_path());
    }
    EXPECT_EQ(readBytes(file), "old");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, WriteThatBreaksOffLeavesTheOldFile) {
    TempDir dir;
    auto file = dir / "a.xml";
    writeBytes(file, "old");
    try {
        mirvo::test::FileSizeLimit limit(100);
        writeFileAtomic(file, std::string(1000, 'x'));
        FAIL() << "the write should have failed";
    } catch (const EFileWriteError& e) {
        EXPECT_EQ(e.code(), EFBIG);
    }
    EXPECT_EQ(readBytes(file), "old");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, FailuresAreReported) {
    TempDir dir;
    EXPECT_THROW(writeFileAtomic(dir / "missing" / "a.xml", "x"), EFileWriteError);
    // A folder in the target's place cannot be replaced by a file.
    std::filesystem::create_directory(dir / "d");
    writeBytes(dir / "d" / "inner", "keep");
    EXPECT_THROW(writeFileAtomic(dir / "d", "x"), EFileWriteError);
    EXPECT_EQ(readBytes(dir / "d" / "inner"), "keep");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, AReadOnlyFileIsNotReplaced) {
    TempDir dir;
    auto file = dir / "sak.mvs";
    writeBytes(file, "old");
    chmod(file.c_str(), 0444);
    try {
        writeFileAtomic(file, "new");
        FAIL() << "a read-only file was replaced";
    } catch (const EFileWriteError& e) {
        EXPECT_EQ(e.code(), EACCES);
        EXPECT_NE(std::string(e.what()).find("skrivebeskyttet"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("sak.mvs"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readBytes(file), "old");
    EXPECT_EQ(entries(dir.path()), 1u);
}

// Anything but a case file: a link placed under the name (another user's,
// in a folder the program writes fixed names to) is replaced, and the file
// it names stays untouched; so does a link to a file that does not exist.
TEST(AtomicFile, ALinkUnderTheNameIsReplacedNotFollowed) {
    TempDir dir;
    writeBytes(dir / "offer.txt", "urørt");
    std::filesystem::create_symlink(dir / "offer.txt", dir / "mirvo_output.xml");
    std::filesystem::create_symlink(dir / "ny_offer.txt", dir / "report.rtf");
    for (const char* name : {"mirvo_output.xml", "report.rtf"}) {
        writeFileAtomic(dir / name, "svar");
        EXPECT_FALSE(std::filesystem::is_symlink(dir / name)) << name;
        EXPECT_EQ(readBytes(dir / name), "svar");
    }
    EXPECT_EQ(readBytes(dir / "offer.txt"), "urørt");
    EXPECT_FALSE(std::filesystem::exists(dir / "ny_offer.txt"));
}

TEST(AtomicFile, SymbolicLinksAreFollowedAndStayLinks) {
    TempDir dir;
    std::filesystem::create_directories(dir / "ekte");
    std::filesystem::create_directories(dir / "lenker");
    auto target = dir / "ekte" / "sak.mvs";
    writeBytes(target, "old");
    // A relative link, and a link to that link.
    std::filesystem::create_symlink("../ekte/sak.mvs", dir / "lenker" / "sak.mvs");
    std::filesystem::create_symlink("lenker/sak.mvs", dir / "kjede.mvs");
    writeFileAtomic(dir / "kjede.mvs", "new", TLinks::follow);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "kjede.mvs"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "lenker" / "sak.mvs"));
    EXPECT_EQ(readBytes(target), "new");
    EXPECT_EQ(entries(dir / "ekte"), 1u);
    EXPECT_EQ(entries(dir / "lenker"), 1u);
    // A link to a file that does not exist yet creates it.
    std::filesystem::create_symlink("ekte/ny.mvs", dir / "ny.mvs");
    writeFileAtomic(dir / "ny.mvs", "fresh", TLinks::follow);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "ny.mvs"));
    EXPECT_EQ(readBytes(dir / "ekte" / "ny.mvs"), "fresh");
    // A loop of links is an error, not a hang.
    std::filesystem::create_symlink("b", dir / "a");
    std::filesystem::create_symlink("a", dir / "b");
    EXPECT_THROW(writeFileAtomic(dir / "a", "x", TLinks::follow), EFileWriteError);
}

TEST(AtomicFile, LeftoversOfDeadSavesAreRemovedOnTheNextSave) {
    TempDir dir;
    // A process id that surely belongs to nobody now.
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string d = std::to_string(dead);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    auto leftover = [&](const std::string& name, bool aged) {
        writeBytes(dir / name, std::string(1000, 'x'));
        if (aged) std::filesystem::last_write_time(dir / name, old);
    };
    leftover(".sak.mvs.tmp" + d + "_0", true);       // dead and quiet: goes
    leftover(".annen.mvs.tmp" + d + "_12", true);    // another file's: goes too
    leftover(".sak.mvs.tmp1_0", true);               // its writer (init) lives
    leftover(".sak.mvs.tmp" + d + "_1", false);      // written to just now
    leftover("notater.tmp" + d + "_0", true);        // not a name of ours
    leftover(".sak.mvs.tmp" + d + "_x", true);       // not a name of ours
    writeFileAtomic(dir / "sak.mvs", "new");
    EXPECT_FALSE(std::filesystem::exists(dir / (".sak.mvs.tmp" + d + "_0")));
    EXPECT_FALSE(std::filesystem::exists(dir / (".annen.mvs.tmp" + d + "_12")));
    for (const std::string& kept : {std::string(".sak.mvs.tmp1_0"), ".sak.mvs.tmp" + d + "_1", "notater.tmp" + d + "_0",
                                     ".sak.mvs.tmp" + d + "_x"})
        EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
    EXPECT_EQ(readBytes(dir / "sak.mvs"), "new");
}

TEST(AtomicFile, ReadersWaitForTheReplacementAndSeeItWhole) {
    TempDir dir;
    auto file = dir / "sak.mvs";
    writeBytes(file, "old");
    std::string seen;
    {
        TAtomicFile f(file);
        f.write("new");
        // A reader that starts now gets in only after the commit, and then
        // reads the new file rather than the one it first found.
        std::thread reader([&] { seen = readFileWithRetry(file, 5000); });
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(seen, "");
        f.commit();
        reader.join();
    }
    EXPECT_EQ(seen, "new");
    // A reader that holds the file makes a writer wait, and past the wait
    // fail naming the file; the file stays whole.
    TFileHandle reading = openFileWithRetry(file, TFileMode::fmOpenRead, 0);
    try {
        writeFileAtomic(file, "newer");
        FAIL() << "replaced a file being read";
    } catch (const EFileWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("er i bruk"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readBytes(file), "new");
    EXPECT_EQ(entries(dir.path()), 1u);
}

// A write that fails names the file and the reason in Norwegian, without
// the system's English text, and leaves the old file as it was.
TEST(AtomicFile, AFullDiskNamesTheFileAndTheReason) {
    TempDir dir;
    const auto text = mirvo::test::onFullDisk(dir / "disk", [](const std::filesystem::path& disk) {
        writeBytes(disk / "sak.mvs", "gammel");
        try {
            writeFileAtomic(disk / "sak.mvs", std::string(size_t(1) << 20, 'x'));
            return std::string("skrevet");
        } catch (const EFileWriteError& e) {
            return std::string(e.what()) + "|" + std::to_string(e.code()) + "|" + readBytes(disk / "sak.mvs");
        }
    });
    if (!text) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(*text, "Kan ikke skrive filen «" + (dir / "disk/sak.mvs").string() + "»: disken er full.|" +
                         std::to_string(ENOSPC) + "|gammel");
}

TEST(OsErrorText, NorwegianForTheCodesAFileMeets) {
    struct {
        int code;
        const char* text;
    } cases[] = {{ENOSPC, "disken er full"}, {EACCES, "ingen tilgang (skrivebeskyttet)"}, {ENOENT, "filen eller mappen finnes ikke"},
                 {EROFS, "disken er skrivebeskyttet"}, {EDQUOT, "diskkvoten er brukt opp"}, {EIO, "lese- eller skrivefeil på disken"},
                 {EHOSTDOWN, "systemfeil nr. 112"}};
    for (const auto& c : cases) EXPECT_EQ(osErrorText(c.code), c.text) << c.code;
    EXPECT_EQ(fileErrorText("åpne filen", "/a/b.xml", ENOENT), "Kan ikke åpne filen «/a/b.xml»: filen eller mappen finnes ikke.");
}
