// The CSV export: lines, separators, amounts a spreadsheet reads as
// numbers, quoting, the code page, and the proposed file names.
#include "app/report/csv_export.h"

#include <gtest/gtest.h>

#include "app/report/output_files.h"
#include "common/text/encoding.h"
#include "tests/support/temp_dir.h"

using namespace mirvo::report;
namespace fs = std::filesystem;

namespace {

// The expected text shows the rules: cells are joined by ";" and each row ends in "\r\n". Thousand
// separators, blank or ".", are removed from amounts, so "12 345,50" becomes "12345,50" and
// "1.234.567" becomes "1234567", while the date "15.02.2025" keeps its dots. A cell holding ";" or
// a quote is quoted, with inner quotes doubled. "å" comes out as the single byte 0xE5, so the text
// is in a one-byte code page, not UTF-8.
TEST(CsvExport, WritesTheGridAsASpreadsheetReadsIt) {
    std::vector<TCsvRow> rows = {
        {u"Beskr.", u"Dato", u"Innbet. ord.", u"Saldo"},
        {u"Innbetaling", u"15.02.2025", u"12 345,50", u"1.234.567"},
        {u"Årssum", u"31.12.2025", u"1 000", u"0"},
        {u"Endring", u"01.03.2025", u"5,5", u"1 000,25"},
        {u"Totalsum", u"31.12.2025", u"1 000", u"0"},
        {u"Merknad; A", u"Sa \"hei\"", u"25 år", u"-1 000"},
        {u"50", u"250 000", u"+2 271", u"6,640"},
    };
    const std::string csv = csvText(rows);
    // Sum rows ("Årssum", "Totalsum") are left out.
    EXPECT_EQ(csv,
              "Beskr.;Dato;Innbet. ord.;Saldo\r\n"
              "Innbetaling;15.02.2025;12345,50;1234567\r\n"
              "Endring;01.03.2025;5,5;1000,25\r\n"
              "\"Merknad; A\";\"Sa \"\"hei\"\"\";25 \xE5r;-1000\r\n"
              "50;250000;+2271;6,640\r\n");
}

// Texts that a spreadsheet would run as formulas are written as text (a
// leading "'"); amounts with a sign stay numbers.
TEST(CsvExport, TextsThatLookLikeFormulasAreWrittenAsText) {
    // Quoting still applies after the "'" is added, so a cell with a quote, tab or carriage return
    // is both prefixed and quoted. A sign followed by digits and blanks, as in "-1 234,50", counts
    // as an amount and only loses its blanks, while "-2+3" is not an amount and gets the prefix.
    struct {
        const char16_t* cell;
        const char* written;
    } cases[] = {
        {u"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {u"+SUM(A1:A9)", "'+SUM(A1:A9)"},
        {u"-2+3", "'-2+3"},
        {u"@SUM(A1)", "'@SUM(A1)"},
        {u"\t=1", "\"'\t=1\""},
        {u"\r=1", "\"'\r=1\""},
        {u"-1 234,50", "-1234,50"},
        {u"+2 271", "+2271"},
        {u"-5", "-5"},
        {u"Lån = gjeld", "L\xE5n = gjeld"},
    };
    // The case cell always sits in the third column of a data row under a caption row, and the
    // UTF-8 text after "<<" names the case that failed.
    for (const auto& c : cases) {
        const std::string csv = csvText({{u"Beskr.", u"Dato", u"Saldo"}, {u"x", u"y", c.cell}});
        EXPECT_EQ(csv, std::string("Beskr.;Dato;Saldo\r\nx;y;") + c.written + "\r\n") << mirvo::text::toUtf8(c.cell);
    }
    // In the captions and the first columns as well.
    EXPECT_EQ(csvText({{u"=1+1"}, {u"@x", u"-y"}}), "'=1+1\r\n'@x;'-y\r\n");
}

// The second target lies under the regular file "fil", so its folder cannot exist and writeCsv
// must throw EUtdata. The count of two covers just a.csv and fil.
TEST(CsvExport, WritesAtomicallyAndReportsAnUnwritableFile) {
    mirvo::test::TempDir dir;
    writeCsv(dir / "a.csv", {{u"a", u"b"}});
    EXPECT_EQ(mirvo::test::readBytes(dir / "a.csv"), "a;b\r\n");
    mirvo::test::writeBytes(dir / "fil", "x");
    EXPECT_THROW(writeCsv(dir / "fil" / "b.csv", {{u"a"}}), EUtdata);
    // Nothing half-written is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// Proposing a CSV name creates the nested folder. CSV names count from 1 and take the lowest
// unused number, so with 1 and 3 present the answer is 2, not 4. PDF names start without a number
// and go on with " 2", " 3", so with the plain name and " 2" taken the answer is " 3".
TEST(OutputNames, ProposalsTakeTheFirstFreeName) {
    mirvo::test::TempDir dir;
    const fs::path folder = dir / "Kavelin" / "Mirvo";
    EXPECT_EQ(proposeCsvName(folder), folder / "FilEksport1.csv");
    EXPECT_TRUE(fs::is_directory(folder));
    mirvo::test::writeBytes(folder / "FilEksport1.csv", "");
    mirvo::test::writeBytes(folder / "FilEksport3.csv", "");
    EXPECT_EQ(proposeCsvName(folder), folder / "FilEksport2.csv");

    EXPECT_EQ(proposePdfName(folder), folder / fs::u8path("Låneberegning.pdf"));
    mirvo::test::writeBytes(folder / fs::u8path("Låneberegning.pdf"), "");
    mirvo::test::writeBytes(folder / fs::u8path("Låneberegning 2.pdf"), "");
    EXPECT_EQ(proposePdfName(folder), folder / fs::u8path("Låneberegning 3.pdf"));
}

// outputFolder reads the documents folder from user-dirs.dirs under XDG_CONFIG_HOME. Pointing that
// variable at the temp dir gives "Dok" plus the two subfolders, and unsetting it afterwards keeps
// later tests on the real configuration.
TEST(OutputNames, FolderIsInTheUsersDocuments) {
    mirvo::test::TempDir dir;
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    mirvo::test::writeBytes(dir / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + (dir / "Dok").string() + "\"\n");
    EXPECT_EQ(outputFolder(), dir / "Dok" / "Kavelin" / "Mirvo");
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
