// The framework-loan wrapper against the real library.
#include <gtest/gtest.h>

#include <cmath>

#include "app/mng/mirvo_dll.h"
#include "app/ui/fmt/numtext.h"
#include "common/buffer/bufferparser.h"

using mirvo::mng::EBeregning;
using mirvo::mng::TRammelaan;

namespace {
// A framework of 1 000 000 on the ordinary grant and 500 000 on the extra grant, at 6 %. Both
// tests that use it expect it to calculate without error.
const std::u16string kRamme = u"ORDBEVILGNING=1000000;ORDRENTESATS=6;TILLBEVILGNING=500000";
}

TEST(TRammelaan, UtilisationRowAddsUpByHand) {
    TRammelaan laan;
    laan.setInput(kRamme);
    // 50 % of 1 500 000 is 750 000, all drawn on the ordinary grant at 6 %:
    // 45 000 interest over the default 12 months, paid quarterly, so the
    // effective rate is 1.015^4 − 1.
    const std::u16string text = laan.getOutput(u"FORLOP", 50);
    // FORLOP at 50 gives one row of eight columns for 50 % utilisation. Column 0 holds the
    // percentage, 1 the amount drawn, 4 the interest and 7 the effective rate.
    mirvo::buffer::TBufferParser row(text.c_str());
    ASSERT_TRUE(row.readLn());
    ASSERT_EQ(row.colCount(), 8);
    EXPECT_EQ(row.getCol(0), u"50");
    EXPECT_EQ(row.getCol(1), u"750000");
    EXPECT_EQ(row.getCol(4), u"45000");
    // 6 % a year paid quarterly is 1.5 % a quarter, and 1.015^4 − 1 ≈ 6.136 %. Both the row and
    // EFFRNT must match within 0.0006 percentage points.
    const double rate = (std::pow(1.015, 4) - 1) * 100;
    EXPECT_NEAR(mirvo::ui::fmt::readNumber(row.getCol(7)), rate, 0.0006);
    EXPECT_NEAR(mirvo::ui::fmt::readNumber(laan.getOutputFmt(u"EFFRNT", 50)), rate, 0.0006);
    EXPECT_EQ(laan.errorMsg(), u"OK");
}

TEST(TRammelaan, RawResultsAreNotGrouped) {
    TRammelaan laan;
    laan.setInput(kRamme);
    // getOutput returns the library's text with a decimal comma and three decimals. getOutputFmt
    // groups thousands with blanks.
    EXPECT_EQ(laan.getOutput(u"BEVILGNINGNY", 0), u"1500000,000");
    EXPECT_EQ(laan.getOutputFmt(u"BEVILGNINGNY", 0), u"1 500 000,000");
}

TEST(TRammelaan, FailuresCarryTheFrameworkLoanTexts) {
    struct Case {
        const char16_t* input;
        uint16_t code;
        const char16_t* text;
    };
    // A missing ORDBEVILGNING gives 101 and an unknown input key gives 100. error() and errorMsg()
    // hold the code and text right after setInput, and the next request throws with the same
    // values.
    const Case cases[] = {
        {u"ORDRENTESATS=6", 101, u"Bevilgning er ikke angitt!"},
        {u"ORDBEVILGNING=1000000;FOO=1", 100, u"Ukjent inputfelt!"},
    };
    for (const Case& c : cases) {
        TRammelaan laan;
        laan.setInput(c.input);
        EXPECT_EQ(laan.error(), c.code);
        EXPECT_EQ(laan.errorMsg(), c.text);
        try {
            laan.getOutputFmt(u"EFFRNT", 50);
            ADD_FAILURE() << "no exception";
        } catch (const EBeregning& e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.message(), c.text);
        }
    }
    TRammelaan laan;
    laan.setInput(kRamme);
    // An unknown result ID throws, and its text is then left in errorMsg.
    EXPECT_THROW(laan.getOutput(u"UKJENT", 0), EBeregning);
    EXPECT_EQ(laan.errorMsg(), u"Ukjent funksjon!");
}
