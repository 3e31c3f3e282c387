/*
 * Checks how TAttributedText lays out one paragraph, using FixedSurface's fixed metrics so that
 * every expected position can be worked out by hand. Each test fills a paragraph through textOut
 * and the special-character calls, then runs Laid::layout: setWidth, then format, then draw. It
 * then compares three things: the byte ranges of the built lines, the line heights, and the texts,
 * positions and character states that the surface recorded.
 */
#include "app/rtf/paragraph.h"

#include <gtest/gtest.h>

#include "fixedsurface.h"

namespace mirvo::rtf {
namespace {

using test::FixedSurface;

// Default font: 240 twips high, so 120 wide per character, ascent 180, descent 60.
struct Laid {
    // Used to measure during format and to record each drawn run during draw.
    FixedSurface s;
    TAttributedText p;
    // The width must be set before format breaks lines, and draw reads the lines that format
    // built. Drawing at the origin makes the recorded x and y relative to the paragraph's top
    // left.
    void layout(int width) {
        p.setWidth(width);
        p.format(s, 0);
        p.draw(s, {0, 0});
    }
    std::vector<TTextLine*> lines() const { return p.lines(); }
    // at throws when fewer runs were drawn, so tests check the size with ASSERT first.
    std::string text(size_t i) const { return s.texts.at(i).text; }
};

TEST(ParagraphLayout, BreaksAfterTheSpaceWhichStaysOnTheFirstLine) {
    Laid l;
    l.p.textOut("a b");
    // "a " is 240 wide, but "a b" is 360, which exceeds 300.
    l.layout(300);  // "a" fits, "a b" does not
    auto lines = l.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->LineBgnInx, 0u);
    // End indexes are exclusive: 2 means the first line ends just after the space at index 1.
    EXPECT_EQ(lines[0]->LineEndInx, 2u);
    EXPECT_EQ(lines[1]->LineBgnInx, 2u);
    ASSERT_EQ(l.s.texts.size(), 2u);
    EXPECT_EQ(l.text(0), "a");
    // The baseline sits at the font ascent below the line top.
    EXPECT_EQ(l.s.texts[0].y, 180);
    EXPECT_EQ(l.text(1), "b");
    EXPECT_EQ(l.s.texts[1].x, 0);
    // First line height 240 plus the second line's ascent 180.
    EXPECT_EQ(l.s.texts[1].y, 240 + 180);
    EXPECT_EQ(l.p.getHeight(), 480);
}

TEST(ParagraphLayout, SplitsAWordWiderThanTheLineWithHyphens) {
    struct Case {
        int width;
        std::vector<std::string> drawn;
    };
    // 120 per character and 120 for "-": 500 holds three characters and "-".
    for (const Case& c : {Case{500, {"abc", "-", "def", "-", "gh"}},
                          Case{100, {"a", "-", "b", "-", "c"}}}) {
        Laid l;
        // At 100 no single character fits, yet each line still takes one character and its hyphen.
        l.p.textOut(c.width == 500 ? "abcdefgh" : "abc");
        l.layout(c.width);
        std::vector<std::string> drawn;
        for (const auto& t : l.s.texts) drawn.push_back(t.text);
        EXPECT_EQ(drawn, c.drawn) << c.width;
        // Each line consumes at least one byte, so layout always makes progress.
        for (TTextLine* line : l.lines()) EXPECT_GT(line->LineEndInx, line->LineBgnInx);
    }
}

TEST(ParagraphLayout, LineSpacingExactOrAtLeast) {
    struct Case {
        int lineSpace, fontHeight, lineHeight;
    };
    // A negative LineSpace is an exact height, even below the font height (480 becomes 300). A
    // positive one is a minimum (240 becomes 300, 480 stays). Zero uses the font height.
    for (const Case& c : {Case{-300, 240, 300}, Case{-300, 480, 300}, Case{300, 240, 300}, Case{300, 480, 480},
                          Case{0, 240, 240}}) {
        Laid l;
        l.p.FStartStatus.FHeight = c.fontHeight;
        l.p.LineSpace = c.lineSpace;
        l.p.textOut("aa aa aa aa");
        l.layout(800);
        auto lines = l.lines();
        ASSERT_GE(lines.size(), 2u);
        for (TTextLine* line : lines) EXPECT_EQ(line->getHeight(), c.lineHeight) << c.lineSpace << " " << c.fontHeight;
    }
}

TEST(ParagraphLayout, JustifiedParagraphWidensAllButTheLastLine) {
    Laid l;
    l.p.FAlign = TTextAlign::taJustify;
    l.p.textOut("aa bb cc dd");
    // "aa bb cc" is 960 wide; 40 twips are shared over its two spaces.
    l.layout(1000);
    ASSERT_EQ(l.s.texts.size(), 4u);
    EXPECT_EQ(l.s.texts[0].x, 0);
    // "aa" is 240 wide, the space is 120, and the space gets its 20-twip share.
    EXPECT_EQ(l.s.texts[1].x, 240 + 120 + 20);
    // 380 is where "bb" starts; add "bb" 240, a space 120, and 20 more.
    EXPECT_EQ(l.s.texts[2].x, 380 + 240 + 120 + 20);
    EXPECT_EQ(l.text(3), "dd");
    // The last line keeps its natural spacing and starts at the left.
    EXPECT_EQ(l.s.texts[3].x, 0);
}

TEST(ParagraphLayout, AlignmentAndIndents) {
    struct Case {
        TTextAlign align;
        int li, ri, fi;
        int x;
    };
    // "abc" is 360 wide in a paragraph 2000 wide.
    for (const Case& c : {Case{TTextAlign::taLeft, 300, 0, 200, 500}, Case{TTextAlign::taRight, 0, 400, 0, 1240},
                          Case{TTextAlign::taCentered, 0, 0, 0, 820}}) {
        Laid l;
        l.p.FAlign = c.align;
        l.p.Borders.FIndent = {c.li, c.ri};
        l.p.FFirstLineIndent = c.fi;
        l.p.textOut("abc");
        l.layout(2000);
        ASSERT_EQ(l.s.texts.size(), 1u);
        EXPECT_EQ(l.s.texts[0].x, c.x);
    }
}

TEST(ParagraphLayout, TabStops) {
    struct Case {
        TTextAlign align;
        int x;  // where "123" (360 wide) starts after a stop at 5000
    };
    // A right stop ends the text at 5000 (5000 - 360). A centred stop centres it there (5000 -
    // 180).
    for (const Case& c : {Case{TTextAlign::taRight, 4640}, Case{TTextAlign::taLeft, 5000},
                          Case{TTextAlign::taCentered, 4820}}) {
        Laid l;
        l.p.FTabs.add({5000, c.align, TTabLeader::tlNone});
        l.p.textOut("a");
        l.p.tabulator();
        l.p.textOut("123");
        l.layout(9000);
        ASSERT_EQ(l.s.texts.size(), 2u);
        EXPECT_EQ(l.text(1), "123");
        EXPECT_EQ(l.s.texts[1].x, c.x);
    }
    // Without stops the default distance applies.
    Laid l;
    // "a" ends at 120, so the tab jumps to 720. "b" ends at 840, so the next tab jumps to 1440,
    // the next multiple.
    l.p.FTabs.FDefaultTab = 720;
    l.p.textOut("a");
    l.p.tabulator();
    l.p.textOut("b");
    l.p.tabulator();
    l.p.textOut("c");
    l.layout(9000);
    ASSERT_EQ(l.s.texts.size(), 3u);
    EXPECT_EQ(l.s.texts[1].x, 720);
    EXPECT_EQ(l.s.texts[2].x, 1440);
}

TEST(ParagraphLayout, FormatCommandsChangeMeasuringAndAreNotText) {
    Laid l;
    l.p.textOut("ab");
    // Font and attribute changes are stored as commands in the buffer, which splits the text into
    // three drawn runs.
    l.p.changeFontHeight(480);
    l.p.setAttribute(mirvo::rtf::attr::bold, true);
    l.p.textOut("cd");
    l.p.setAttribute(mirvo::rtf::attr::bold, false);
    l.p.textOut("e");
    l.layout(9000);
    ASSERT_EQ(l.s.texts.size(), 3u);
    // "ab" is 2 × 120 at the default height.
    EXPECT_EQ(l.s.texts[1].x, 240);
    EXPECT_TRUE(l.s.texts[1].state.has(mirvo::rtf::attr::bold));
    // At height 480 a character is 240 wide, so "cd" adds 480.
    EXPECT_EQ(l.s.texts[2].x, 240 + 480);
    EXPECT_FALSE(l.s.texts[2].state.has(mirvo::rtf::attr::bold));
    // The tallest font decides the line: ascent 360, descent 120.
    EXPECT_EQ(l.lines()[0]->getHeight(), 480);
    EXPECT_EQ(l.s.texts[0].y, 360);
}

TEST(ParagraphLayout, TheSameLettersInTwoSizesKeepTheirOwnWidths) {
    Laid l;
    l.p.textOut("aa");
    l.p.changeFontHeight(480);
    l.p.textOut("aa");
    l.p.changeFontHeight(240);
    l.p.textOut("a a");
    l.layout(9000);
    ASSERT_EQ(l.s.texts.size(), 4u);
    // Each run is measured in its own font, even though the letters are the same.
    EXPECT_EQ(l.s.texts[1].x, 240);
    EXPECT_EQ(l.s.texts[2].x, 240 + 480);
    EXPECT_EQ(l.s.texts[3].x, 240 + 480 + 240);
    // "a a" at 240 is 360 wide, which is added to the first two runs.
    EXPECT_EQ(l.lines()[0]->getWidth(), 240 + 480 + 360);
}

TEST(ParagraphLayout, HyphensBreakAndSpecialCharacters) {
    Laid l;
    l.p.textOut("ab-cd");
    // The break comes after the hyphen, and the hyphen stays on the first line.
    l.layout(500);  // "ab-" fits, the whole word does not
    ASSERT_EQ(l.lines().size(), 2u);
    EXPECT_EQ(l.text(0), "ab-");

    Laid soft;
    soft.p.textOut("abc");
    soft.p.optionalHyphen();
    soft.p.textOut("def");
    // "abc" plus a drawn "-" is 480, within 600, but "abcdef" is 720. The optional hyphen is drawn
    // as its own run only at the break.
    soft.layout(600);
    std::vector<std::string> drawn;
    for (const auto& t : soft.s.texts) drawn.push_back(t.text);
    EXPECT_EQ(drawn, (std::vector<std::string>{"abc", "-", "def"}));

    Laid nb;
    nb.p.textOut("a");
    nb.p.nonBreakingSpace();
    nb.p.textOut("b");
    nb.p.nonBreakingHyphen();
    nb.p.textOut("c");
    // "a b-c" is 600 wide, over 400. The non-breaking space is drawn as an ordinary space.
    nb.layout(400);  // no break opportunity: the word is split instead
    EXPECT_EQ(nb.text(0), "a ");
}

TEST(ParagraphLayout, BordersSpacingAndPageBreaks) {
    Laid l;
    l.p.FSpaceBefore = 100;
    l.p.FSpaceAfter = 50;
    l.p.Borders.modify(biBox, [](TBorderSide& s) { s.LineWidth = 20; });
    l.p.textOut("a");
    l.layout(1000);
    // top border 20 + space before 100 + line 240 + bottom border 20 + space after 50
    EXPECT_EQ(l.p.getHeight(), 430);
    EXPECT_EQ(l.p.itemCount(), 5);

    Laid pb;
    pb.p.textOut("a");
    pb.p.pageBreak();
    pb.p.textOut("b");
    pb.layout(1000);
    auto lines = pb.lines();
    ASSERT_EQ(lines.size(), 2u);
    // The flag marks the line that follows the break.
    EXPECT_FALSE(lines[0]->PageBreak);
    EXPECT_TRUE(lines[1]->PageBreak);

    Laid trailing;
    trailing.p.textOut("a");
    trailing.p.pageBreak();
    trailing.layout(1000);
    ASSERT_EQ(trailing.lines().size(), 2u);
    EXPECT_TRUE(trailing.lines()[1]->PageBreak);
    // A break at the end still opens a line, and that line has no height.
    EXPECT_EQ(trailing.lines()[1]->getHeight(), 0);

    Laid empty;
    empty.layout(1000);
    // A paragraph with no text still has one line in the default font.
    EXPECT_EQ(empty.p.getHeight(), 240);
}

TEST(ParagraphLayout, ControlBytesInTextAreDropped) {
    TAttributedText p;
    // Byte 9 is dropped too; tabs enter only through tabulator().
    p.textOut(std::string_view("a\x05\x06\x09z", 5));
    EXPECT_EQ(p.Buff, "az");
}

}  // namespace
}  // namespace mirvo::rtf
