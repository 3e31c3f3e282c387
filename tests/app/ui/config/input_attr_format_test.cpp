/*
 * Tests the text forms behind an input element's format settings: numeric formats, masks, periods,
 * choice lines and element IDs. For the numeric and mask forms each struct is composed to text and
 * read back, so the two directions must stay inverse for text the editor writes. Text written by
 * hand still reads without error and falls back to defaults. nextFreeID is checked to skip IDs
 * already in use, compared without case.
 */
#include "app/ui/config/input_attr_format.h"

#include <gtest/gtest.h>

using namespace mirvo::ui::config;

TEST(InputAttrFormat, NumericFormatsComposeAndReadBack) {
    struct Case {
        TNumFormat f;
        std::u16string text;
    };
    // Fields go by position. From the pairs: the first picks "T" over "N", the second is the
    // decimal digit, the third appends "-", and a true fourth leaves out the trailing "h". So
    // {false, 2, true, false} gives "N", "2", "-", "h", which is "N2-h".
    const Case cases[] = {
        {{true, 0, false, true}, u"T0"},
        {{false, 2, true, false}, u"N2-h"},
        {{true, 2, true, false}, u"T2-h"},
        {{false, 4, false, false}, u"N4h"},
        {{true, 1, true, true}, u"T1-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(composeNumFmt(c.f), c.text);
        // Reading must rebuild the exact struct. The texts are ASCII, so copying each char16_t
        // into a std::string prints them readably on failure.
        EXPECT_EQ(readNumFmt(c.text), c.f) << std::string(c.text.begin(), c.text.end());
    }
    // Texts not written by the editor read by the same rules: a second
    // character that is no digit gives no decimals; only "N" first means no
    // separator.
    EXPECT_EQ(readNumFmt(u"Tx"), (TNumFormat{true, 0, false, true}));
    // Empty text gives the same struct as "T0", which is the all-default result.
    EXPECT_EQ(readNumFmt(u""), (TNumFormat{true, 0, false, true}));
    // "N" alone clears only the first field; the other fields keep their defaults.
    EXPECT_EQ(readNumFmt(u"N"), (TNumFormat{false, 0, false, true}));
}

TEST(InputAttrFormat, MaskFormatsSplitAtTheFirstBraces) {
    // The mask comes before the braces and the legal characters sit inside them.
    EXPECT_EQ(readMaskFmt(u"##########{0123456789}"), (TMaskFormat{u"##########", u"0123456789"}));
    EXPECT_EQ(composeMaskFmt({u"##########", u"0123456789"}), u"##########{0123456789}");
    // No legal characters given: the digits.
    EXPECT_EQ(composeMaskFmt({u"AA-##", u""}), u"AA-##{0123456789}");
    // Without braces the legal set reads empty, not as digits. Composing that struct again yields
    // "####{0123456789}" by the rule above.
    EXPECT_EQ(readMaskFmt(u"####"), (TMaskFormat{u"####", u""}));
    // A missing closing brace takes the rest of the text as the legal set.
    EXPECT_EQ(readMaskFmt(u"##{ab"), (TMaskFormat{u"##", u"ab"}));
    // Only the first pair of braces counts; "{cd}" is dropped.
    EXPECT_EQ(readMaskFmt(u"##{ab}{cd}"), (TMaskFormat{u"##", u"ab"}));
}

TEST(InputAttrFormat, PeriodFormatsJoinTheCheckedParts) {
    // The three flags map, in order, to "__ år", "__ mnd" and "__ dg", joined by single spaces.
    EXPECT_EQ(composePeriodFmt({true, false, true}), u"__ år __ dg");
    EXPECT_EQ(composePeriodFmt({true, true, false}), u"__ år __ mnd");
    EXPECT_EQ(composePeriodFmt({false, true, false}), u"__ mnd");
    // With no part checked the text is empty.
    EXPECT_EQ(composePeriodFmt({false, false, false}), u"");
    // The shipped default with two blanks reads as years and months.
    EXPECT_EQ(readPeriodFmt(u"__ år  __ mnd"), (TPeriodFormat{true, true, false}));
    EXPECT_EQ(readPeriodFmt(u"__ dg"), (TPeriodFormat{false, false, true}));
}

TEST(InputAttrFormat, ChoiceLinesAndRows) {
    const std::vector<std::u16string> lines = {u"1=Ja", u"A=A", u"B", u"x=y=z"};
    const std::vector<TChoiceRow> rows = {{u"1", u"Ja"}, {u"A", u""}, {u"B", u""}, {u"x", u"y=z"}};
    // Each line splits at its first "=", so "x=y=z" keeps "y=z" as its text. "A=A", whose text
    // equals its value, and a bare "B" both read with an empty text.
    EXPECT_EQ(choiceRows(lines), rows);
    // A row without mapping stands for itself; rows without a value go.
    EXPECT_EQ(choiceLines({{u"1", u"Ja"}, {u"A", u""}, {u"", u"lost"}, {u"x", u"y=z"}}),
              (std::vector<std::u16string>{u"1=Ja", u"A=A", u"x=y=z"}));
}

TEST(InputAttrFormat, ElementIDsMustBeNames) {
    // Valid IDs start with a letter or "_" and may go on with digits, "-" and ".". The non-ASCII
    // letter "Å" is accepted.
    for (const char16_t* ok : {u"LBELOP", u"_x", u"Felt-1.a", u"ÅRSAK", u"felt_2"}) EXPECT_TRUE(isValidElementID(ok));
    // The size is streamed because a u16string cannot go to the failure stream directly. "×" fails
    // although it is not ASCII either.
    for (const char16_t* bad : {u"", u"1FELT", u"-a", u"FELT 1", u"A/B", u"A\\B", u"A<B", u"A&B", u"A\"B", u"A;B", u"A×B"})
        EXPECT_FALSE(isValidElementID(bad)) << std::u16string(bad).size();
}

TEST(InputAttrFormat, NextFreeIDSkipsUsedOnesWhateverTheirCase) {
    // Numbering starts at 1.
    EXPECT_EQ(nextFreeID(u"FELT", {}), u"FELT1");
    // "felt1" blocks FELT1 despite its case, and FELT2 is used, so 3 is the first free number.
    // SKILLE3 has another prefix and has no effect.
    EXPECT_EQ(nextFreeID(u"FELT", {u"felt1", u"FELT2", u"SKILLE3"}), u"FELT3");
    // An empty entry in the used list is ignored.
    EXPECT_EQ(nextFreeID(u"SKILLE", {u"SKILLE1", u""}), u"SKILLE2");
}
