/*
 * Tests TKalkulator as an editor: keys, buttons and digits change the expression text, and after
 * each change resultText and resultState show the live value. result() is empty when the text does
 * not evaluate. The fixture's type() feeds each character through keyPress. formatResult and
 * kalkulatorCaption are checked on their own.
 */
#include "app/ui/calculator/kalkulator.h"

#include <gtest/gtest.h>

#include "common/text/encoding.h"

namespace mirvo::ui::calculator {
namespace {

std::string u8(std::u16string_view s) { return mirvo::text::toUtf8(s); }

struct KalkulatorTest : ::testing::Test {
    TKalkulator k;
    void type(std::u16string_view keys) {
        for (char16_t c : keys) k.keyPress(c);
    }
};

TEST(KalkulatorFormat, ResultTexts) {
    // Results use a decimal comma and a space between thousands, and are rounded to at most four
    // decimals. A value that rounds to zero loses its minus sign, and 1e15 is too wide to show.
    const std::pair<double, const char*> cases[] = {
        {7, "7"},           {2.5, "2,5"},          {1.0 / 3, "0,3333"},
        {-2.00004, "-2"},   {-0.00001, "0"},       {9999.5, "9999,5"},
        {12345.6, "12 345,6"}, {-1234567.891, "-1 234 567,891"},
        {1e14, "100 000 000 000 000"}, {1e15, "OVERFLOW"},  // 21 characters
    };
    for (auto [v, text] : cases) EXPECT_EQ(u8(formatResult(v)), text) << v;
    EXPECT_EQ(u8(kalkulatorCaption(u"Mirvo")), "Mirvo  -  Kalkulator");
}

TEST_F(KalkulatorTest, LiveResultAndItsColour) {
    // "*" is shown as "•". A missing ")" still gives a value but with Warning. A surplus ")" is
    // Error, and then result() is empty.
    type(u"1+2*3");
    EXPECT_EQ(u8(k.expression()), "1+2•3");
    EXPECT_EQ(u8(k.resultText()), "7");
    EXPECT_EQ(k.resultState(), TResultState::Normal);
    k.press(TKnapp::BlankUt);
    type(u"(1+2");
    EXPECT_EQ(u8(k.resultText()), "3");
    EXPECT_EQ(k.resultState(), TResultState::Warning);
    type(u")");
    EXPECT_EQ(k.resultState(), TResultState::Normal);
    k.press(TKnapp::BlankUt);
    type(u"1+2)");
    EXPECT_EQ(u8(k.resultText()), "ERROR");
    EXPECT_EQ(k.resultState(), TResultState::Error);
    EXPECT_FALSE(k.result());
    k.press(TKnapp::BlankUt);
    type(u"1+2");
    EXPECT_EQ(u8(k.resultText()), "3");
    EXPECT_EQ(k.resultState(), TResultState::Normal);
    // A trailing operator is left out of the value and gives Warning.
    type(u"+");
    EXPECT_EQ(u8(k.resultText()), "3");  // completed: the trailing "+" is left out
    EXPECT_EQ(k.resultState(), TResultState::Warning);
    type(u"/0");
    EXPECT_EQ(u8(k.resultText()), "ERROR");
}

TEST_F(KalkulatorTest, TypingRules) {
    // A leading "," gets a 0 before it. An operator typed straight after another replaces it, and
    // "." is entered as ",".
    type(u",5+x");
    EXPECT_EQ(u8(k.expression()), "0,5•");  // "+" replaced by "x" entered as "•"
    EXPECT_EQ(k.resultState(), TResultState::Warning);
    type(u"4.");
    EXPECT_EQ(u8(k.expression()), "0,5•4,");
    EXPECT_EQ(u8(k.resultText()), "2");
    // Keys that are not part of an expression return false and leave the text unchanged.
    EXPECT_FALSE(k.keyPress(u'a'));
    EXPECT_FALSE(k.keyPress(u'='));
    EXPECT_EQ(u8(k.expression()), "0,5•4,");
    type(u"\b\b");
    EXPECT_EQ(u8(k.expression()), "0,5•");
    // The selection 0..3 covers "0,5", so typing replaces it and leaves the caret at 1. Slett then
    // removes the "•" after the caret.
    k.setSelection(0, 3);
    type(u"7");
    EXPECT_EQ(u8(k.expression()), "7•");
    k.press(TKnapp::Slett);
    EXPECT_EQ(u8(k.expression()), "7");
    EXPECT_EQ(k.caret(), 1);
}

TEST_F(KalkulatorTest, PercentStep) {
    // The percent step takes the last number as a percent of the one before it: 10% of 200 is 20,
    // and 1,5% of 50000 is 750. It is refused when the caret is not at the end, when the text ends
    // in an operator, after ^, and on an empty text.
    type(u"200+10");
    EXPECT_TRUE(k.prosentEnabled());
    EXPECT_TRUE(k.keyPress(u'%'));
    EXPECT_EQ(u8(k.expression()), "200+20");
    EXPECT_EQ(u8(k.resultText()), "220");
    k.setSelection(2, 0);
    EXPECT_FALSE(k.press(TKnapp::Prsnt));  // caret not at the end
    k.setSelection(6, 0);
    type(u"+");
    EXPECT_FALSE(k.press(TKnapp::Prsnt));  // ends with an operator
    k.press(TKnapp::BlankUt);
    type(u"2^3");
    EXPECT_FALSE(k.press(TKnapp::Prsnt));
    k.press(TKnapp::BlankUt);
    EXPECT_FALSE(k.press(TKnapp::Prsnt));
    type(u"50000+1,5");
    EXPECT_TRUE(k.press(TKnapp::Prsnt));
    EXPECT_EQ(u8(k.expression()), "50000+750");
}

TEST_F(KalkulatorTest, EqualsAndHandBack) {
    // ErLik puts the result in place of the expression, without thousands spaces, and moves the
    // caret to its end at 10 characters. On an error it returns false and keeps the text.
    type(u"12345,6789+1");
    EXPECT_EQ(u8(k.resultText()), "12 346,6789");
    EXPECT_TRUE(k.press(TKnapp::ErLik));
    EXPECT_EQ(u8(k.expression()), "12346,6789");
    EXPECT_EQ(k.caret(), 10);
    EXPECT_DOUBLE_EQ(*k.result(), 12346.6789);
    k.press(TKnapp::BlankUt);
    type(u"1/0");
    EXPECT_FALSE(k.press(TKnapp::ErLik));
    EXPECT_EQ(u8(k.expression()), "1/0");
}

TEST_F(KalkulatorTest, StartsWithTheFieldsValueAndOperator) {
    // start writes the value followed by the operator. A value of 0 leaves the expression empty.
    k.start(1234.5, u"*");
    EXPECT_EQ(u8(k.expression()), "1234,5•");
    EXPECT_EQ(u8(k.resultText()), "1234,5");
    type(u"2");
    EXPECT_DOUBLE_EQ(*k.result(), 2469);
    k.start(0, u"+");
    EXPECT_EQ(u8(k.expression()), "");
    EXPECT_EQ(u8(k.resultText()), "0");
}

TEST_F(KalkulatorTest, ButtonsAndHugeInput) {
    k.pressDigit(4);
    k.press(TKnapp::Mult);
    k.press(TKnapp::PrntsStart);
    k.pressDigit(1);
    k.press(TKnapp::Pkt);
    k.pressDigit(5);
    k.press(TKnapp::Sub);
    k.pressDigit(1);
    k.press(TKnapp::PrntsStopp);
    k.press(TKnapp::Div);
    k.pressDigit(2);
    EXPECT_EQ(u8(k.expression()), "4•(1,5-1)/2");
    EXPECT_EQ(u8(k.resultText()), "1");
    k.setEditText(std::u16string(400, u'9'), 400);
    EXPECT_EQ(k.resultState(), TResultState::Error);
    k.setEditText(std::u16string(5000, u'(') + u"1", 5001);
    EXPECT_EQ(u8(k.resultText()), "ERROR");
    // 99999999 squared is about 1e16, beyond the 1e15 limit, so the text is OVERFLOW and result()
    // is empty.
    k.setEditText(u"99999999*99999999", 17);
    EXPECT_EQ(u8(k.resultText()), "OVERFLOW");
    EXPECT_FALSE(k.result());
}

}  // namespace
}  // namespace mirvo::ui::calculator
