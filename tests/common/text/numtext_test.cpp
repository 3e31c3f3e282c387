/*
 * Checks the number-to-text helpers. fixedText rounds a double to a given count of decimals,
 * halves go to the even digit, and it uses the separator the caller passes. intText writes
 * integers with optional zero padding. groupedIntChars writes digits into a caller's buffer with a
 * separator between groups of three.
 */
#include <gtest/gtest.h>

#include "common/text/numtext.h"

#include <climits>
#include <string>

using mirvo::text::fixedText;
using mirvo::text::intText;

TEST(NumText, FixedPointRoundsHalfToEvenAndDropsTheSignOfZero) {
    struct Case {
        double v;
        int des;
        std::u16string_view ut;
    } cases[] = {
        {2.5, 0, u"2"},          {3.5, 0, u"4"},       {-2.5, 0, u"-2"},    {-0.4, 0, u"0"},
        {1234567.5, 0, u"1234568"}, {1e16, 0, u"10000000000000000"},      {0.125, 2, u"0,12"},
        {2.675, 2, u"2,67"},     {-0.001, 2, u"0,00"}, {1234.5, 2, u"1234,50"}, {4.5, 3, u"4,500"},
    };
    // The double nearest 2.675 lies just below it, so it gives 2,67 and not 2,68. 0.125 is exact,
    // so it halves to the even 0,12. -0.001 and -0.4 round to zero and lose their minus sign.
    for (const auto& c : cases) EXPECT_EQ(fixedText(c.v, c.des, u','), c.ut) << c.v;
    EXPECT_EQ(intText(-42), u"-42");
    EXPECT_EQ(intText(7, 3), u"007");
    // The most negative long long has no positive counterpart in long long, yet its full digits
    // must still come out.
    EXPECT_EQ(intText(-9223372036854775807LL - 1), u"-9223372036854775808");
}

TEST(NumText, GroupedDigits) {
    struct Tilfelle {
        long long n;
        const char16_t* tekst;
    };
    const Tilfelle tilfeller[] = {{0, u"0"},
                                  {7, u"7"},
                                  {999, u"999"},
                                  {1000, u"1 000"},
                                  {-1000, u"-1 000"},
                                  {-999, u"-999"},
                                  {1234567, u"1 234 567"},
                                  {100000, u"100 000"},
                                  {LLONG_MIN, u"-9 223 372 036 854 775 808"}};
    for (const auto& t : tilfeller) {
        char16_t buf[32];
        char16_t* end = buf + 32;
        // The characters are written backwards from end, and the first one written is returned, so
        // the text is [p, end). LLONG_MIN needs 26 of the 32 places: 19 digits, 6 separators and
        // the sign.
        const char16_t* p = mirvo::text::groupedIntChars(t.n, u' ', end);
        EXPECT_EQ(std::u16string(p, size_t(end - p)), std::u16string(t.tekst)) << t.n;
    }
}
