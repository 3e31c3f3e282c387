/*
 * Drives TEditFilter through FakeEdit, an in-memory TEditOwner that keeps text, selection,
 * clipboard and width in plain fields. It checks typing over a selection, Shift+Delete, Tab
 * between fill-out fields, the width limit and the Ctrl-key calculator hook. keyDown takes the
 * key, Shift, Ctrl and, for other keys, a key code.
 */
#include "app/ui/fmt/editfilter.h"

#include <gtest/gtest.h>

#include "common/text/encoding.h"

namespace mirvo::ui::fmt {
namespace {

std::string u8(std::u16string_view s) { return mirvo::text::toUtf8(s); }

// `width` stays 0 unless a test sets it; the first test shows that typing is then not limited.
struct FakeEdit : TEditOwner {
    std::u16string t;
    int start = 0, length = 0;
    std::u16string clipboard;
    int width = 0;
    std::u16string text() const override { return t; }
    void setText(const std::u16string& s) override { t = s; }
    int selStart() const override { return start; }
    int selLength() const override { return length; }
    void setSelection(int s, int l) override { start = s, length = l; }
    void copyToClipboard(const std::u16string& s) override { clipboard = s; }
    int widthInChars() const override { return width; }
};

struct EditFilterTest : ::testing::Test {
    FakeEdit edit;
    TEditFilter filter{&edit};
    // installCalculator sets shared state, so it is cleared after each test to keep one test's
    // calculator from reaching the next.
    void TearDown() override { installCalculator(nullptr); }
    // Feeds each character through keyPress as if typed, ignoring whether it was taken.
    void type(std::u16string_view keys) {
        for (char16_t c : keys) filter.keyPress(c);
    }
};

TEST_F(EditFilterTest, NewFilterTakesAnyTextWithoutLimit) {
    EXPECT_EQ(u8(filter.mask()), "A");
    EXPECT_TRUE(filter.enabled());
    EXPECT_EQ(filter.maxLength(), 0);
    type(u"Lån 1");
    EXPECT_EQ(u8(edit.t), "Lån 1");
    filter.setEnabled(false);
    EXPECT_FALSE(filter.keyPress(u'x'));
}

TEST_F(EditFilterTest, TypingReplacesTheSelection) {
    // "T0" groups thousands with blanks: "1234" shows as "1 234".
    filter.setMask(u"T0");
    type(u"1234");
    EXPECT_EQ(u8(edit.t), "1 234");
    // The whole shown text is selected, so the typed digit replaces it and the caret lands after
    // it at 1.
    edit.setSelection(0, 5);
    type(u"9");
    EXPECT_EQ(u8(edit.t), "9");
    EXPECT_EQ(edit.start, 1);
    EXPECT_EQ(u8(filter.str()), "9");
}

TEST_F(EditFilterTest, ShiftDeleteCopiesTheSelection) {
    filter.setMask(u"T0");
    filter.setValue(u"1234567");
    EXPECT_EQ(u8(edit.t), "1 234 567");
    // Positions 2 to 4 of "1 234 567" hold "234". That text goes to the clipboard, and the
    // remaining digits regroup as "1 567".
    edit.setSelection(2, 3);
    EXPECT_TRUE(filter.keyDown(TEditKey::Delete, true, false));
    EXPECT_EQ(u8(edit.clipboard), "234");
    EXPECT_EQ(u8(edit.t), "1 567");
}

TEST_F(EditFilterTest, TabWalksTheNumberFieldsOfAPeriod) {
    filter.setMask(u"__ år  __ mnd");
    type(u"5");
    EXPECT_EQ(u8(edit.t), "5 år  _ mnd");
    EXPECT_TRUE(filter.keyDown(TEditKey::Tab, false, false));
    // Tab selects the next number field: start 6 with length 1 covers its "_" placeholder.
    EXPECT_EQ(edit.start, 6);
    EXPECT_EQ(edit.length, 1);
    type(u"3");
    EXPECT_EQ(u8(edit.t), "5 år  3 mnd");
    // Tab from the last field returns false so focus can move on, while Shift+Tab goes back to the
    // first field at 0.
    EXPECT_FALSE(filter.keyDown(TEditKey::Tab, false, false));  // leaves the control
    EXPECT_TRUE(filter.keyDown(TEditKey::Tab, true, false));
    EXPECT_EQ(edit.start, 0);
    filter.killFocus();
    EXPECT_EQ(u8(edit.t), "5 år  3 mnd");
    // A fresh filter has mask "A" with no fields, so Tab is not consumed.
    EXPECT_FALSE(TEditFilter(&edit).keyDown(TEditKey::Tab, false, false));
}

TEST_F(EditFilterTest, NarrowControlLimitsTypingButNeverCutsAValue) {
    // Three characters wide: setValue still writes all six digits, but typing may not add a
    // seventh.
    edit.width = 3;
    filter.setMask(u"N0");
    filter.setValue(u"123456");
    EXPECT_EQ(u8(edit.t), "123456");
    edit.setSelection(6, 0);
    type(u"7");
    EXPECT_EQ(u8(edit.t), "123456");
}

TEST_F(EditFilterTest, CtrlKeyOpensTheCalculatorWithTheShownNumber) {
    filter.setMask(u"T2;100;%");
    filter.setValue(u"0,05");
    EXPECT_EQ(u8(edit.t), "5,00 %");
    // With no calculator installed, the key is not consumed.
    EXPECT_FALSE(filter.keyDown(TEditKey::Other, false, true, 107));  // none installed
    double seen = 0;
    std::u16string op;
    // The hook gets the shown number (5, not 0,05) and the operator for the key. Setting v to 7.5
    // and returning true shows "7,50 %" and stores 7.5 / 100 = 0,075.
    installCalculator([&](double& v, std::u16string_view o) {
        seen = v;
        op = o;
        v = 7.5;
        return true;
    });
    EXPECT_TRUE(filter.keyDown(TEditKey::Other, false, true, 107));
    EXPECT_DOUBLE_EQ(seen, 5);
    EXPECT_EQ(u8(op), "+");
    EXPECT_EQ(u8(edit.t), "7,50 %");
    EXPECT_EQ(u8(filter.str()), "0,075");
    EXPECT_FALSE(filter.keyDown(TEditKey::Other, false, true, 65));  // Ctrl+A is no operator
    // A hook returning false leaves the field as it was, though the key is still consumed.
    installCalculator([](double& v, std::u16string_view) { v = 99; return false; });
    EXPECT_TRUE(filter.keyDown(TEditKey::Other, false, true, 123));
    EXPECT_EQ(u8(edit.t), "7,50 %");  // cancelled: unchanged
}

TEST(CalculatorKeys, VirtualKeysToOperators) {
    // Several codes map to the same operator. Code 123 yields an empty operator, which still opens
    // the calculator above, while code 65 yields no value at all.
    const std::pair<int, const char*> cases[] = {{47, "/"},  {55, "/"},  {111, "/"}, {106, "*"},
                                                 {191, "*"}, {107, "+"}, {187, "+"}, {109, "-"},
                                                 {189, "-"}, {123, ""}};
    for (auto [vk, op] : cases) EXPECT_EQ(u8(calculatorOperatorForKey(vk).value()), op) << vk;
    EXPECT_FALSE(calculatorOperatorForKey(65));
}

}  // namespace
}  // namespace mirvo::ui::fmt
