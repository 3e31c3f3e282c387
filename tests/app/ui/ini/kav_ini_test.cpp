/*
 * Exercises TKavIni against real files in a temporary folder: section and key lookup without
 * regard to case, writing back with bare \r line ends, file encodings, and state shared between
 * handles. Handles on the same path share one copy registered in TIniFileList. That copy is
 * written on flush or when the last handle closes, and only if something changed. imOpen fails on
 * a missing file and imOpenCreate makes the file at once, so most tests write the file first
 * through the fixture.
 */
#include "app/ui/ini/kav_ini.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace mirvo::ui::ini;
using mirvo::test::readBytes;
using mirvo::test::TempDir;
using mirvo::test::writeBytes;

namespace {

// Each test gets an empty temporary folder. file() always writes the same name, so a second call
// replaces the first file.
class KavIniTest : public ::testing::Test {
protected:
    std::filesystem::path file(std::string_view bytes) {
        auto p = FDir / "Mirvo.ini";
        writeBytes(p, bytes);
        return p;
    }
    TempDir FDir;
};

}  // namespace

TEST_F(KavIniTest, KeyLookup) {
    // When a key repeats, the last one wins, and blanks around the key are ignored. For a missing
    // key, seekInt leaves the out value alone and the get calls return empty, 0 or false. A failed
    // seekSection keeps the current section, reported with the spelling from the file.
    TKavIni ini(file("[S]\r\n  Key=1\r\nKey = 2\r\nother=3\r\n"), TIniOpenMode::imOpen);
    ASSERT_TRUE(ini.seekSection(u"s"));
    EXPECT_EQ(ini.getInt(u"KEY"), 2);
    EXPECT_EQ(ini.getStr(u"Other"), u"3");
    int v = 99;
    EXPECT_FALSE(ini.seekInt(u"missing", v));
    EXPECT_EQ(v, 99);
    EXPECT_EQ(ini.getStr(u"missing"), u"");
    EXPECT_EQ(ini.getFloat(u"missing"), 0.0);
    EXPECT_FALSE(ini.getBool(u"missing"));
    EXPECT_FALSE(ini.seekSection(u"none"));
    EXPECT_EQ(ini.section(), u"S");
}

TEST_F(KavIniTest, SectionHeaders) {
    // Lines before the first header belong to the unnamed section. Blanks inside brackets are
    // kept, so " Config " is its own section, and seek finds the first of the headers that differ
    // only in case. Text after ']' is dropped, and a header missing ']' still opens a section.
    auto p = file("top=0\n[Config]\nID=1\n[ Config ]\nID=2\n[CONFIG]\nID=3\n[Other] trailing\nk=v\n[Open\nk=w\n");
    TKavIni ini(p, TIniOpenMode::imOpen);
    EXPECT_EQ(ini.getInt(u"top"), 0);
    EXPECT_EQ(ini.getStr(u"top"), u"0");
    ASSERT_TRUE(ini.seekSection(u"config"));
    EXPECT_EQ(ini.getInt(u"ID"), 1);
    ASSERT_TRUE(ini.seekSection(u" Config "));
    EXPECT_EQ(ini.getInt(u"ID"), 2);
    ASSERT_TRUE(ini.seekSection(u"Other"));
    EXPECT_EQ(ini.getStr(u"k"), u"v");
    ASSERT_TRUE(ini.seekSection(u"Open"));
    EXPECT_EQ(ini.getStr(u"k"), u"w");
    // Writes go to the first of the repeated sections.
    ini.setSection(u"Config");
    ini.setInt(u"ID", 7);
    ini.flush();
    // The whole file is rewritten with bare \r line ends and a blank line after each section. The
    // two malformed headers are written in normal form even though only one value changed.
    EXPECT_EQ(readBytes(p),
              "top=0\r\r[Config]\rID=7\r\r[ Config ]\rID=2\r\r[CONFIG]\rID=3\r\r[Other]\rk=v\r\r[Open]\rk=w\r\r");
}

TEST_F(KavIniTest, RoundTripOfEveryType) {
    auto p = FDir / "new.ini";
    {
        // imOpenCreate creates the file in the constructor. The values are written only when the
        // handle leaves the block.
        TKavIni ini(p, TIniOpenMode::imOpenCreate);
        EXPECT_TRUE(std::filesystem::exists(p));  // created at once
        ini.setSection(u"LayoutSettings");
        ini.setBool(u"MainCalcMultiCol", false);
        ini.setBool(u"Other", true);
        ini.setSection(u"Tall");
        ini.setFloat(u"Rente", 2.5);
        ini.setFloat(u"Belop", 1000000);
        ini.setInt(u"ID", -12);
        ini.setStr(u"Tekst", u"linje 1\r\nlinje 2\n");
        ini.setStr(u"Navn", u"Lån æøå");
    }
    // Booleans become Ja/Nei, floats use a decimal comma, and line breaks become the marker.
    // Non-ASCII text is stored as single bytes when every character fits.
    EXPECT_EQ(readBytes(p),
              "[LayoutSettings]\rMainCalcMultiCol=Nei\rOther=Ja\r\r"
              "[Tall]\rRente=2,5\rBelop=1000000\rID=-12\rTekst=linje 1 \\n linje 2 \\n \rNavn=L\xE5n \xE6\xF8\xE5\r\r");
    TKavIni ini(p, TIniOpenMode::imOpen);
    ini.seekSection(u"LayoutSettings");
    bool b = true;
    EXPECT_TRUE(ini.seekBool(u"MainCalcMultiCol", b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(ini.getBool(u"Other"));
    ini.seekSection(u"Tall");
    EXPECT_EQ(ini.getFloat(u"Rente"), 2.5);
    EXPECT_EQ(ini.getFloat(u"Belop"), 1000000.0);
    EXPECT_EQ(ini.getInt(u"ID"), -12);
    EXPECT_EQ(ini.getStr(u"Tekst"), u"linje 1\r\nlinje 2");
    EXPECT_EQ(ini.getStr(u"Navn"), u"Lån æøå");
}

TEST_F(KavIniTest, ReplacingAValueKeepsTheLineInPlace) {
    // A replaced value keeps the key spelling and the blank before '=' found in the file. A new
    // key goes to the end of its section.
    auto p = file("[S]\r\na=1\r\nKey =old\r\nz=2\r\n");
    {
        TKavIni ini(p, TIniOpenMode::imOpen);
        ini.setSection(u"S");
        ini.setStr(u"KEY", u"new");
        ini.setStr(u"Added", u"x");
    }
    EXPECT_EQ(readBytes(p), "[S]\ra=1\rKey =new\rz=2\rAdded=x\r\r");
}

TEST_F(KavIniTest, AnyLineEndReadsTheSame) {
    // CRLF, LF and bare CR files give the same sections, with or without a final line end. The
    // blank line between sections is not returned by sectionToStrings.
    for (std::string_view bytes : {"[A]\r\nk=1\r\n\r\n[B]\r\nk=2", "[A]\nk=1\n\n[B]\nk=2\n", "[A]\rk=1\r\r[B]\rk=2\r"}) {
        TKavIni ini(file(bytes), TIniOpenMode::imOpen);
        ini.seekSection(u"A");
        EXPECT_EQ(ini.getInt(u"k"), 1);
        ini.seekSection(u"B");
        EXPECT_EQ(ini.getInt(u"k"), 2);
        std::vector<std::u16string> lines;
        ini.sectionToStrings(u"a", lines);
        EXPECT_EQ(lines, std::vector<std::u16string>{u"k=1"});
    }
}

TEST_F(KavIniTest, EncodingsOfTheFile) {
    {
        // Both a UTF-8 byte order mark and a UTF-16 little-endian one are recognised on read.
        TKavIni ini(file("\xEF\xBB\xBF[S]\nk=\xC5\x91\n"), TIniOpenMode::imOpen);
        ini.seekSection(u"S");
        EXPECT_EQ(ini.getStr(u"k"), u"ő");
    }
    {
        TKavIni ini(file(std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\xE6\0", 16)), TIniOpenMode::imOpen);
        ini.seekSection(u"S");
        EXPECT_EQ(ini.getStr(u"k"), u"æ");
    }
    // A value without a Windows-1252 byte is not lost: the file becomes UTF-8.
    auto p = file("");
    {
        TKavIni ini(p, TIniOpenMode::imOpen);
        ini.setSection(u"S");
        ini.setStr(u"k", u"ő€");
    }
    EXPECT_EQ(readBytes(p), "\xEF\xBB\xBF[S]\rk=\xC5\x91\xE2\x82\xAC\r\r");
    TKavIni ini(p, TIniOpenMode::imOpen);
    ini.seekSection(u"S");
    EXPECT_EQ(ini.getStr(u"k"), u"ő€");
}

TEST_F(KavIniTest, HandlesShareOneCopyAndTheLastCloseWrites) {
    // The "." path reaches the same shared copy, and opening it with create mode does not reset
    // that copy. a's change is seen by b at once. The file stays untouched until the last handle
    // is gone, after which the registry is empty.
    auto p = file("[S]\rk=1\r");
    auto a = std::make_unique<TKavIni>(p, TIniOpenMode::imOpen);
    auto b = std::make_unique<TKavIni>(FDir.path() / "." / "Mirvo.ini", TIniOpenMode::imOpenCreate);
    a->setSection(u"S");
    b->setSection(u"S");
    a->setInt(u"k", 2);
    EXPECT_EQ(b->getInt(u"k"), 2);
    a.reset();
    EXPECT_EQ(readBytes(p), "[S]\rk=1\r");
    b.reset();
    EXPECT_EQ(readBytes(p), "[S]\rk=2\r\r");
    EXPECT_EQ(TIniFileList::instance().openFileCount(), 0u);
}

TEST_F(KavIniTest, UnchangedFilesAreNotWritten) {
    // Reading and flushing without a change writes nothing, so the LF line ends stay.
    auto p = file("[S]\nk=1\n");
    {
        TKavIni ini(p, TIniOpenMode::imOpen);
        ini.seekSection(u"S");
        EXPECT_EQ(ini.getInt(u"k"), 1);
        ini.flush();
    }
    EXPECT_EQ(readBytes(p), "[S]\nk=1\n");
}

TEST_F(KavIniTest, DeleteSectionMovesOtherHandlesToTheUnnamedSection) {
    // deleteSection matches without regard to case and returns false for a missing or unnamed
    // section. Another handle positioned in the deleted section falls back to the unnamed one.
    // sectionToStrings clears its output even when the section is absent.
    auto p = file("top=t\r[A]\rk=a\r[B]\rk=b\r");
    TKavIni one(p, TIniOpenMode::imOpen);
    TKavIni two(p, TIniOpenMode::imOpen);
    two.seekSection(u"A");
    EXPECT_TRUE(one.deleteSection(u"a"));
    EXPECT_FALSE(one.deleteSection(u"a"));
    EXPECT_FALSE(one.deleteSection(u""));
    EXPECT_EQ(two.section(), u"");
    EXPECT_EQ(two.getStr(u"top"), u"t");
    one.flush();
    EXPECT_EQ(readBytes(p), "top=t\r\r[B]\rk=b\r\r");
    std::vector<std::u16string> lines{u"stale"};
    one.sectionToStrings(u"A", lines);
    EXPECT_TRUE(lines.empty());
}

TEST_F(KavIniTest, OpenFailures) {
    // Opening a missing file throws EIniOpenError carrying the path and the errno, and a missing
    // folder makes create throw. The openIni helpers report failure by return value instead; they
    // leave the pointer null and create nothing unless asked.
    auto missing = FDir / "missing.ini";
    try {
        TKavIni ini(missing, TIniOpenMode::imOpen);
        FAIL();
    } catch (const EIniOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing.string());
        EXPECT_EQ(e.code(), ENOENT);
    }
    EXPECT_THROW(TKavIni(FDir / "no" / "dir.ini", TIniOpenMode::imOpenCreate), EIniCreateError);
    std::unique_ptr<TKavIni> ini;
    EXPECT_FALSE(openIni(ini, missing));
    EXPECT_EQ(ini, nullptr);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_TRUE(openOrCreateIni(ini, missing));
    EXPECT_TRUE(std::filesystem::exists(missing));
}

TEST_F(KavIniTest, FailedWriteKeepsTheErrorAndTheOldFile) {
    // The write fails because of the 100-byte file size limit. The old file is kept and the errno
    // is recorded. The data stays marked as changed, so the next flush retries and clears the
    // error.
    auto p = file("[S]\rk=1\r");
    TKavIni ini(p, TIniOpenMode::imOpen);
    ini.setSection(u"S");
    ini.setStr(u"k", std::u16string(2000, u'x'));
    {
        mirvo::test::FileSizeLimit limit(100);
        ini.flush();
    }
    EXPECT_EQ(ini.error(), EFBIG);
    EXPECT_EQ(readBytes(p), "[S]\rk=1\r");
    ini.flush();  // still changed: written now
    EXPECT_EQ(ini.error(), 0);
    EXPECT_EQ(readBytes(p), "[S]\rk=" + std::string(2000, 'x') + "\r\r");
}

TEST_F(KavIniTest, SingleValueHelpers) {
    // The one-shot helpers open, read or write one key, and close. A missing file yields the
    // default, and a missing folder makes the write return false.
    auto p = FDir / "one.ini";
    EXPECT_EQ(readIniString(p, u"Path", u"LocalPath", u"def"), u"def");
    EXPECT_TRUE(writeIniString(p, u"Path", u"LocalPath", u"/srv/mirvo"));
    EXPECT_EQ(readIniString(p, u"path", u"localpath", u"def"), u"/srv/mirvo");
    EXPECT_EQ(readIniString(p, u"Path", u"Other", u"def"), u"def");
    EXPECT_FALSE(writeIniString(FDir / "no" / "x.ini", u"S", u"k", u"v"));
}
