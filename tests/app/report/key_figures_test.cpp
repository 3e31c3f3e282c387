// The key-figure table: two parts filled independently, the column widths
// and the gap, and percentages.
#include "app/report/key_figures.h"

#include <gtest/gtest.h>

#include "app/rtf/rtfreport.h"
#include "common/text/encoding.h"

using namespace mirvo::report;
namespace rtf = mirvo::rtf;

namespace {

// Converts to UTF-8 so that gtest can compare with narrow literals and print the values.
std::string u8(std::u16string_view s) { return mirvo::text::toUtf8(s); }

// Entries go to the active part, which is part 0 until setActivePart(1). Each part fills rows from
// the top, so "Beregning" lands in row 0 beside "Forutsetninger". A later title in a part gets a
// blank row first ("Endringer" in row 3 after blank row 2), and the shorter part is padded with
// blanks. The maxima 11 and 5 are the lengths of "Terminbeløp" and of "1 000"/"7 191".
TEST(KeyFigures, PartsGrowOnTheirOwnAndTitlesAreSetApart) {
    TRowsNokkeltall rows;
    rows.addTitle(u"Forutsetninger");
    rows.addData(u"Lånebeløp", u"1 000");
    rows.addTitle(u"Endringer");
    rows.setActivePart(1);
    rows.addTitle(u"Beregning");
    rows.addData(u"Terminbeløp", u"7 191");
    ASSERT_EQ(rows.rows().size(), 4u);
    const auto& r = rows.rows();
    EXPECT_EQ(r[2].parts[0].kind, TPartKind::pkBlank);  // the blank line before the second title
    EXPECT_EQ(u8(r[3].parts[0].caption), "Endringer");
    EXPECT_EQ(u8(r[1].parts[1].value), "7 191");
    EXPECT_EQ(r[2].parts[1].kind, TPartKind::pkBlank);
    EXPECT_EQ(rows.maxCapLen(), 11);
    EXPECT_EQ(rows.maxValLen(), 5);
}

// gap G, part P = (21 - 2·2 - G) / 2, caption C = P · max(0,5, cap / (cap + val)).
struct WidthCase {
    // Lengths of the single caption and value put in, and the expected gap and caption widths in
    // cm.
    int captionLength, valueLength;
    double gap, caption;
};
// Lets gtest name each case "caption+value" rather than dumping raw bytes.
void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.captionLength << "+" << c.valueLength; }
class KeyFigureWidths : public ::testing::TestWithParam<WidthCase> {};

// Worked numbers: 24 and 10 give gap 1,5, part (17 − 1,5)/2 = 7,75 and caption 7,75·24/34 ≈ 5,47.
// At 25 characters the gap drops to 1,0, so the part is 8,0 and the caption 8·25/35 ≈ 5,71. For 5
// and 20 the ratio 0,2 is below half, so the caption gets 7,75·0,5. Cells 0–1 are the left part, 2
// the gap, and 3–4 the empty right part.
TEST_P(KeyFigureWidths, FollowTheLongestCaptionAndValue) {
    const WidthCase& c = GetParam();
    TRowsNokkeltall rows;
    rows.addData(std::u16string(size_t(c.captionLength), u'x'), std::u16string(size_t(c.valueLength), u'9'));
    rtf::TRtfReport report;
    report.PaperWidth = 21.0;
    report.LeftMargin = report.RightMargin = 2.0;
    rows.output(report);
    ASSERT_EQ(report.rowCount(), 1);
    rtf::TReportRow& row = report.getReportRows(0);
    ASSERT_EQ(row.cellCount(), 5);
    EXPECT_DOUBLE_EQ(row.Height, 0.6);
    EXPECT_NEAR(row.getCells(2).Width, c.gap, 1e-9);
    EXPECT_NEAR(row.getCells(0).Width, c.caption, 1e-9);
    EXPECT_NEAR(row.getCells(0).Width + row.getCells(1).Width, (17.0 - c.gap) / 2, 1e-9);
    EXPECT_NEAR(row.width(), 17.0, 1e-9);
    // The empty right part is white.
    EXPECT_EQ(row.getCells(3).backGround().Color, rtf::clWhite);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyFigureWidths,
                         ::testing::Values(WidthCase{24, 10, 1.5, 7.75 * 24 / 34},  // 24 characters: 1,5 cm
                                           WidthCase{25, 10, 1.0, 8.0 * 25 / 35},   // 25: 1,0 cm
                                           WidthCase{5, 20, 1.5, 7.75 * 0.5}));     // never below half

struct PercentCase {
    const char16_t* value;
    const char* text;
};
void PrintTo(const PercentCase& c, std::ostream* os) { *os << u8(c.value); }
class Percent : public ::testing::TestWithParam<PercentCase> {};
// prosentTekst drops a trailing "%" with its blank and rounds to five decimals ("0,1234567" →
// "0,12346"). It trims trailing zeros but keeps one ("12,00000" → "12,0", "5" → "5,0") and returns
// text that is not a number unchanged.
TEST_P(Percent, KeepsUpToFiveDecimalsAndAtLeastOne) { EXPECT_EQ(u8(prosentTekst(GetParam().value)), GetParam().text); }
INSTANTIATE_TEST_SUITE_P(Cases, Percent,
                         ::testing::Values(PercentCase{u"5", "5,0"}, PercentCase{u"5,125", "5,125"},
                                           PercentCase{u"4,50 %", "4,5"}, PercentCase{u"0,1234567", "0,12346"},
                                           PercentCase{u"12,00000", "12,0"}, PercentCase{u"ukjent", "ukjent"}));

}  // namespace
