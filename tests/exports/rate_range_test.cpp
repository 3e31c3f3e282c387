// Interest rates outside the calculator's range fail with the range error
// instead of giving a figure.
#include <gtest/gtest.h>

#include <string>

#include "mirvo32.h"

namespace {

TEST(RateRange, NegativeRatesAreRefused) {
    struct Case {
        const char16_t* input;
        uint32_t code;
    } cases[] = {
        {u"LBELOP=100000;LOPETID=10;UTBDTO=15.01.2025;RNTSATS=-50", 102},
        {u"LBELOP=100000;LOPETID=10;UTBDTO=15.01.2025;RNTSATS=-0,01", 102},
        {u"LBELOP=100000;LOPETID=10;UTBDTO=15.01.2025;RNTSATS=4;ENDRDTO=15.01.2027;RNTSATS=-3", 102},
        // The bounds themselves still calculate.
        {u"LBELOP=100000;LOPETID=10;UTBDTO=15.01.2025;RNTSATS=0", 0},
        {u"LBELOP=100000;LOPETID=10;UTBDTO=15.01.2025;RNTSATS=50", 0},
    };
    for (const auto& c : cases) {
        void* loan = MVinitialize();
        ASSERT_EQ(MVinput_w(loan, c.input), 0u);
        char16_t out[64] = u"x";
        EXPECT_EQ(MVgetresult_w(loan, u"TERMBELOP", 0, out, 64), c.code)
            << std::string(c.input, c.input + std::char_traits<char16_t>::length(c.input));
        if (c.code != 0) {
            EXPECT_EQ(std::u16string(out), u"");
            EXPECT_EQ(MVgetresult_w(loan, u"EFFRNT", 0, out, 64), c.code);
        }
        MVterminate(loan);
    }
    // Interest-free: 100 000 over 120 monthly terms is 833,33 a term, the
    // rest in the last (the solved amount is rounded up to whole kroner).
    void* loan = MVinitialize();
    ASSERT_EQ(MVinput_w(loan, u"LBELOP=100000;LOPETID=10;UTBDTO=15.01.2025;RNTSATS=0"), 0u);
    char16_t out[64];
    ASSERT_EQ(MVgetresult_w(loan, u"TERMBELOP", 0, out, 64), 0u);
    EXPECT_EQ(std::u16string(out), u"834");
    MVterminate(loan);
}

}  // namespace
