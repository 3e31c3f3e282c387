#include "app/rtf/table.h"

#include <gtest/gtest.h>

#include "app/rtf/paragraph.h"
#include "fixedsurface.h"

namespace mirvo::rtf {
namespace {

using test::FixedSurface;

std::unique_ptr<TAttributedText> para(const char* text) {
    auto p = std::make_unique<TAttributedText>();
    p->textOut(text);
    return p;
}

// A table of rows with the given cell texts, each cell 1000 wide.
struct Table {
    TTableParagraph t;
    TRowDef& def(int want, int cells) {
        TRowDef& d = t.newRowDef();
        d.WantHeight = want;
        for (int i = 0; i < cells; ++i) {
            TCellDef c;
            c.Width = 1000;
            d.addCellDef(c);
        }
        return d;
    }
    void row(const TRowDef& d, std::vector<const char*> cells) {
        auto r = std::make_unique<TTableRow>();
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i) r->endCell();
            r->addText(para(cells[i]));
        }
        r->addDef(&d);
        t.add(std::move(r));
    }
};

TEST(TableLayout, WantedRowHeightExactOrAtLeast) {
    struct Case {
        int want;
        int height;
    };
    // "aaaa aaaa aaaa" in a 1000-wide cell takes three lines of 240 = 720.
    for (const Case& c : {Case{-500, 500}, Case{500, 720}, Case{1000, 1000}, Case{0, 720}}) {
        FixedSurface s;
        Table tb;
        tb.row(tb.def(c.want, 1), {"aaaa aaaa aaaa"});
        tb.t.setWidth(5000);
        tb.t.format(s, 0);
        EXPECT_EQ(tb.t.FRows[0]->getHeight(), c.height) << c.want;
        EXPECT_EQ(tb.t.getHeight(), c.height);
    }
}

// A row of exact height clips a cell to its bounds only where the content
// would leave them: a clip that cuts nothing is left out.
TEST(TableDrawing, ExactHeightClipsOnlyContentThatLeavesTheCell) {
    struct Case {
        const char* what;
        int leftIndent;
        const char* text;
        bool clipped;
    };
    // One line of 240 fits the 500 of the row; three lines do not; text
    // moved left of the cell leaves it.
    for (const Case& c : {Case{"one line", 0, "aaaa", false}, Case{"three lines", 0, "aaaa aaaa aaaa", true},
                          Case{"word wider than the cell", 0, "aaaaaaaaaaaaaaaaaaaaaaaa", true},
                          Case{"outdented", -200, "aaaa", true}}) {
        FixedSurface s;
        Table tb;
        tb.row(tb.def(-500, 2), {"b", c.text});
        auto& content = *tb.t.FRows[0]->FCellsContent[1];
        static_cast<TAttributedText&>(*content.FTextItems[0]).Borders.FIndent.left = c.leftIndent;
        tb.t.setWidth(5000);
        tb.t.format(s, 0);
        tb.t.FRows[0]->draw(s, {0, 0});
        ASSERT_FALSE(s.texts.empty()) << c.what;
        if (c.clipped) {
            ASSERT_EQ(s.clips.size(), 1u) << c.what;
            EXPECT_EQ(s.clips[0], (TRect{1000, 0, 2000, 500})) << c.what;
        } else {
            EXPECT_TRUE(s.clips.empty()) << c.what;
        }
    }
}

// The fills of a row go first when nothing a cell draws reaches into the
// next cell; a right border between cells keeps each cell's fill, text and
// borders together, so that the next fill covers the border's far half as
// it always did.
TEST(TableDrawing, FillsOfARowGoFirstUnlessABorderReachesTheNextCell) {
    for (bool border : {false, true}) {
        FixedSurface s;
        Table tb;
        TRowDef& d = tb.def(0, 3);
        for (TCellDef& c : d.FCellDefs) c.backgrColor = rgb(200, 200, 200);
        if (border) d.FCellDefs[0].FBorders.modify(biRight, [](TBorderSide& b) { b.LineWidth = 20; });
        tb.row(d, {"a", "b", "c"});
        tb.t.setWidth(5000);
        tb.t.format(s, 0);
        tb.t.FRows[0]->draw(s, {0, 0});
        const std::vector<std::string> expected =
            border ? std::vector<std::string>{"fill", "text", "line", "fill", "text", "fill", "text"}
                   : std::vector<std::string>{"fill", "fill", "fill", "text", "text", "text"};
        EXPECT_EQ(s.ops, expected) << border;
        ASSERT_EQ(s.texts.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s.texts[size_t(i)].x, 1000 * i) << border;
    }
}

TEST(TableLayout, CellsUseTheirWidthLessTheGaps) {
    FixedSurface s;
    Table tb;
    TRowDef& d = tb.def(0, 2);
    d.CellGaph = 100;
    d.CellPaddL = 150;
    tb.row(d, {"aaaaaa", "b"});  // 720 wide: fits 1000 - 150 - 100 = 750
    tb.t.setWidth(5000);
    tb.t.format(s, 0);
    EXPECT_EQ(tb.t.getHeight(), 240);
    tb.t.draw(s, {0, 0});
    ASSERT_EQ(s.texts.size(), 2u);
    EXPECT_EQ(s.texts[0].x, 150);
    EXPECT_EQ(s.texts[1].x, 1150);
}

TEST(TableLayout, BordersAndVerticalMerge) {
    FixedSurface s;
    Table tb;
    TRowDef& first = tb.def(0, 2);
    first.FCellDefs[0].Mode = TCellMode::cmMerged;
    first.FBorders.modify(biHor, [](TBorderSide& b) { b.LineWidth = 20; });
    TRowDef& second = tb.def(0, 2);
    second.FCellDefs[0].Mode = TCellMode::cmHidden;
    // The merged cell holds four lines (960) spread over two rows of one line.
    tb.row(first, {"aaaaaaa aaaaaaa aaaaaaa aaaaaaa", "b"});
    tb.row(second, {"", "c"});
    tb.t.setWidth(5000);
    tb.t.format(s, 0);
    const TTableRow& r0 = *tb.t.FRows[0];
    const TTableRow& r1 = *tb.t.FRows[1];
    EXPECT_EQ(r0.MaxTopLW, 20);
    EXPECT_EQ(r0.getHeight(), 240 + 20);
    // Second row: its top border is the first row's bottom border (20); it
    // carries the merge: 960 + 20, and as last row its bottom border.
    EXPECT_EQ(r1.getHeight(), 960 + 20);
    EXPECT_EQ(tb.t.getHeight(), 260 + 980);
}

}  // namespace
}  // namespace mirvo::rtf
