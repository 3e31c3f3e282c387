/*
 * Tests the file helpers. Open and read retry while another handle holds the file, text is decoded
 * by its byte-order mark, a writability probe leaves existing files alone, and the first unused
 * numbered file name is found. The sharing test shows that readers share a file, while a writer
 * keeps out readers and other writers alike. The last argument of the open and read calls bounds
 * the wait: 0 fails at once.
 */
#include "common/utils/file_utils.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

using namespace mirvo::utils;
using mirvo::test::TempDir;
using mirvo::test::writeBytes;

TEST(FileUtils, OpenWithRetryReadsAndReportsMissingFiles) {
    TempDir dir;
    writeBytes(dir / "f.txt", "abc");
    EXPECT_EQ(readFileWithRetry(dir / "f.txt"), "abc");
    try {
        // Not a busy file: fails at once, without waiting.
        openFileWithRetry(dir / "none.txt", TFileMode::fmOpenRead, 600000);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.code(), ENOENT);
        EXPECT_NE(std::string(e.what()).find("none.txt"), std::string::npos);
    }
}

// Without a mark each byte gives one character, as the first expectation shows. A UTF-8 mark, or
// either UTF-16 byte-order mark, chooses the decoding and is itself dropped.
TEST(FileUtils, DecodeTextFileByMark) {
    EXPECT_EQ(decodeTextFile("a\xE6\x80"), u"aæ€");
    EXPECT_EQ(decodeTextFile("\xEF\xBB\xBF\xC3\xA6"), u"æ");
    EXPECT_EQ(decodeTextFile(std::string("\xFF\xFE\xE6\x00\xAC\x20", 6)), u"æ€");
    EXPECT_EQ(decodeTextFile(std::string("\xFE\xFF\x00\xE6\x20\xAC", 6)), u"æ€");
}

TEST(FileUtils, DirWritable) {
    TempDir dir;
    EXPECT_TRUE(isDirWritable(dir.path()));
    EXPECT_FALSE(std::filesystem::exists(dir / "TESTXXXX.TMP"));
    EXPECT_FALSE(isDirWritable(dir / "missing"));
    EXPECT_FALSE(isDirWritable(""));
}

// The probe uses a name of its own, so a user's TESTXXXX.TMP is neither overwritten nor removed,
// and no probe file is left behind.
TEST(FileUtils, WritabilityProbeLeavesAUsersFileOfTheOldProbeNameAlone) {
    TempDir dir;
    writeBytes(dir / "TESTXXXX.TMP", "brukerens data");
    EXPECT_TRUE(isDirWritable(dir.path()));
    EXPECT_EQ(mirvo::test::readBytes(dir / "TESTXXXX.TMP"), "brukerens data");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FileUtils, ReadersShareAFileAndWaitForAWriter) {
    TempDir dir;
    const auto file = dir / "sak.mvs";
    writeBytes(file, "innhold");
    {
        // Two readers at once.
        TFileHandle a = openFileWithRetry(file, TFileMode::fmOpenRead, 0);
        TFileHandle b = openFileWithRetry(file, TFileMode::fmOpenRead, 0);
        EXPECT_EQ(b.readAll(), "innhold");
        // A writer does not get in while they read, and is told which file.
        try {
            openFileWithRetry(file, TFileMode::fmOpenWrite, 0);
            FAIL() << "opened for writing while read";
        } catch (const EFOpenError& e) {
            EXPECT_NE(std::string(e.what()).find("sak.mvs\" er i bruk"), std::string::npos) << e.what();
        }
    }
    // A writer holding the file keeps readers out until it lets go.
    std::optional<TFileHandle> writer = openFileWithRetry(file, TFileMode::fmOpenReadWrite, 0);
    EXPECT_THROW(readFileWithRetry(file, 0), EFOpenError);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        writer.reset();
    });
    EXPECT_EQ(readFileWithRetry(file, 5000), "innhold");
    release.join();
}

// The folder is created if missing, and the lowest free number from 1 is returned, gaps included:
// with only Sak2 left, Sak1 is free again.
TEST(FileUtils, NextFreeFileName) {
    TempDir dir;
    auto cases = dir / "Kavelin" / "Mirvo";
    EXPECT_EQ(nextFreeFileName(cases, u"Sak", u".mvs"), cases / "Sak1.mvs");
    EXPECT_TRUE(std::filesystem::is_directory(cases));
    for (int i = 1; i <= 4; ++i) writeBytes(cases / ("Sak" + std::to_string(i) + ".mvs"), "");
    EXPECT_EQ(nextFreeFileName(cases, u"Sak", u".mvs"), cases / "Sak5.mvs");
    for (int i : {1, 3, 4}) std::filesystem::remove(cases / ("Sak" + std::to_string(i) + ".mvs"));
    EXPECT_EQ(nextFreeFileName(cases, u"Sak", u".mvs"), cases / "Sak1.mvs");
    EXPECT_EQ(nextFreeFileName(cases, u"FilEksport", u".csv"), cases / "FilEksport1.csv");
}

// Repeated trailing slashes collapse to one, and the root stays a single slash.
TEST(FileUtils, TrailingSeparator) {
    EXPECT_EQ(withTrailingSeparator("/a/b"), u"/a/b/");
    EXPECT_EQ(withTrailingSeparator("/a/b//"), u"/a/b/");
    EXPECT_EQ(withTrailingSeparator("/"), u"/");
}
