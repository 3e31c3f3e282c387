/*
 * Tests TRtfReport end to end: rows and cells are built in code, rtfText() renders them, and the
 * tests check exact RTF fragments, the borders each cell gets, text escaping and line lengths. The
 * output is also read back through TRtfDocumentParser and laid out by TPageFormatter on a
 * FixedSurface. Further tests cover merging two reports and autoSize. The style set from
 * reportStyles() is shared by every report, so the Report fixture sets known colours before each
 * test and puts the saved copy back afterwards; the char-width table in fontHelper() is shared the
 * same way and is reset at the end of MergeAndAutoSize.
 */
#include "app/rtf/rtfreport.h"

#include <gtest/gtest.h>

#include "app/rtf/pageformatter.h"
#include "app/rtf/paragraph.h"
#include "app/rtf/rtfdocparser.h"
#include "app/rtf/table.h"
#include "fixedsurface.h"

namespace mirvo::rtf {
namespace {

// The application's start values for the shared styles; restored after each test.
class Report : public ::testing::Test {
protected:
    // saved copies the shared styles before the body changes them, and the destructor writes that
    // copy back, so style changes never carry into the next test. The colours set here are the
    // ones the expected RTF fragments below rely on.
    Report() : saved(reportStyles()) {
        TReportStyles& s = reportStyles();
        s.defaultBrush.Color = rgb(250, 250, 250);
        s.titleFont.Color = clBlack;
        s.titleBrush.Color = clWhite;
        s.headerFont.Color = clWhite;
        s.headerFont.Italic = false;
        s.headerBrush.Color = rgb(128, 128, 128);
    }
    ~Report() override { reportStyles() = saved; }

    // Drops every CR and LF so that fragment searches do not depend on where rtfText chose to
    // break its lines.
    static std::string oneLine(std::string s) {
        std::string out;
        for (char c : s)
            if (c != '\r' && c != '\n') out += c;
        return out;
    }
    TReportStyles saved;
    TRtfReport r;
};

TEST_F(Report, EmptyReport) {
    // In RTF twips, 11906 by 16838 is a 21 by 29.7 cm sheet and 1417 is about 2.5 cm. With no
    // rows, the font table is empty and the colour table holds only its leading empty entry.
    EXPECT_EQ(r.rtfText(),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl}{\\colortbl;}"
              "\\paperw11906\\paperh16838\\margl1417\\margr1417\\margt1417\\margb1417\\deftab708\r\n"
              "\\pard\\par }");
    // Even an empty report must come out as RTF the parser accepts.
    EXPECT_NO_THROW(TRtfDocumentParser::loadRTFDocument(r.rtfText()));
}

// Two identical rows must still give one font entry and two colours: cf1 is the black text and
// clcbpat2 is the 250 grey of defaultBrush. Each 2.54 cm cell is 1440 twips, and cellx is
// cumulative, so the cells end at 1440 and 2880. fs16 is 8 points in half-points, taRightJustify
// gives qr and vaBottom gives clvertalb.
TEST_F(Report, DefaultRowsShareOneFontAndTwoColours) {
    for (int i = 0; i < 2; ++i) {
        TReportRow& row = r.addAndGetRow();
        TReportCell& a = row.addAndGetCell();
        a.Text = "Lån";
        a.Width = 2.54;
        TReportCell& b = row.addAndGetCell();
        b.Text = "1 000,00";
        b.Width = 2.54;
        b.Alignment = TAlignment::taRightJustify;
        b.VertAlignment = TVertAlignment::vaBottom;
    }
    std::string rtf = oneLine(r.rtfText());
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil\\fcharset1 Arial;}}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\colortbl;\\red0\\green0\\blue0;\\red250\\green250\\blue250;}"), std::string::npos);
    EXPECT_NE(rtf.find("{\\trowd\\trgaph70\\trleft-70\\clvertalt\\clcbpat2\\cellx1440\\clvertalb\\clcbpat2\\cellx2880"
                       "\\intbl\\ql\\f0\\fs16\\cf1 Lån\\cell\\intbl\\qr\\f0\\fs16\\cf1 1 000,00\\cell\\row}\\ql"),
              std::string::npos)
        << rtf;
}

// Every cell gets the row's top and bottom, but only the first cell gets its left and only the
// last gets its right. The cell borders are worked out inside rtfText, so it must run before the
// checks.
TEST_F(Report, RowBordersGoToTheCellsThatDoNotOverride) {
    TReportRow& row = r.addAndGetRow();
    row.Borders = brdTop | brdLeft | brdRight | brdBtm;
    for (int i = 0; i < 3; ++i) row.addAndGetCell().Width = 1;
    r.rtfText();
    EXPECT_EQ(row.getCells(0).borders(), brdTop | brdLeft | brdBtm);
    EXPECT_EQ(row.getCells(1).borders(), brdTop | brdBtm);
    EXPECT_EQ(row.getCells(2).borders(), brdTop | brdBtm | brdRight);
    EXPECT_FALSE(row.getCells(0).overrideRowBorders());

    TReportRow& own = r.addAndGetRow();
    own.Borders = brdTop;
    // A cell with its own borders keeps exactly those and ignores the row's.
    own.addAndGetCell().setBorders(brdLeft);
    own.addCell();
    own.setStyle(TRowStyle::rsSum);
    r.rtfText();
    EXPECT_EQ(own.getCells(0).borders(), brdLeft);
    EXPECT_EQ(own.getCells(1).borders(), brdTop);  // the last of two: without left
}

// 0.5 cm is 283 twips, and the minus in trrh-283 marks an exact row height. The hidden cell leaves
// out its text and its width, so the visible 2.54 cm cell ends at cellx1440. A white background
// writes no clcbpat. CR LF becomes par, a tab becomes tab and braces are escaped.
TEST_F(Report, RowAndCellSettings) {
    TReportRow& row = r.addAndGetRow();
    row.Height = 0.5;
    TReportCell& hidden = row.addAndGetCell();
    hidden.Width = 3;
    hidden.Visible = false;
    hidden.Text = "usynlig";
    TReportCell& c = row.addAndGetCell();
    c.Width = 2.54;
    c.Text = "A\r\nB\tC{x}";
    c.setBackGround({clWhite});
    // The page break goes on the next row added, which is row 1, and not on row 2.
    r.addPageBreak();
    r.addRow();
    r.addRow();
    // Width above height turns the page to landscape.
    r.PaperWidth = 29.7;
    r.PaperHeight = 21.001;
    std::string rtf = oneLine(r.rtfText());
    EXPECT_NE(rtf.find("\\trrh-283"), std::string::npos);
    EXPECT_EQ(rtf.find("usynlig"), std::string::npos);
    EXPECT_NE(rtf.find("\\clvertalt\\cellx1440\\intbl"), std::string::npos) << rtf;  // no \clcbpat for white
    EXPECT_NE(rtf.find("A\\par B\\tab C\\{x\\}\\cell"), std::string::npos);
    EXPECT_NE(rtf.find("\\margb1417\\deftab708\\landscape"), std::string::npos);
    EXPECT_TRUE(r.getReportRows(1).PageBreakBefore);
    EXPECT_FALSE(r.getReportRows(2).PageBreakBefore);
    // Only rows 0 to 2 exist, and a negative cell index throws as well.
    EXPECT_THROW(r.getReportRows(3), std::out_of_range);
    EXPECT_THROW(row.getCells(-1), std::out_of_range);
}

// Forty rows of four cells make output long enough to need breaks. Each CRLF-separated line stays
// within 120 characters and never starts with a space, so a break never lands inside text where a
// leading space would become content.
TEST_F(Report, LinesBreakOnlyBetweenPieces) {
    for (int i = 0; i < 40; ++i) {
        TReportRow& row = r.addAndGetRow();
        for (int k = 0; k < 4; ++k) {
            TReportCell& c = row.addAndGetCell();
            c.Width = 2;
            c.Text = "Tekst " + std::to_string(i * 4 + k);
        }
    }
    std::string rtf = r.rtfText();
    size_t start = 0;
    while (start < rtf.size()) {
        size_t end = rtf.find("\r\n", start);
        if (end == std::string::npos) end = rtf.size();
        EXPECT_LE(end - start, 80u + 40u);
        std::string line = rtf.substr(start, end - start);
        EXPECT_NE(line.front(), ' ');
        // Skips the CR LF. On the last piece end is the string size, so start moves past it and
        // the loop ends.
        start = end + 2;
    }
}

// Round trip: the report is parsed back, then the parsed document is laid out on one page.
TEST_F(Report, ReadBackAndLaidOut) {
    // Page numbering is what makes the section's footer and the drawn texts checked below.
    r.PageNumberEnabled = true;
    TReportRow& title = r.addAndGetRow();
    title.setStyle(TRowStyle::rsDocTitle);
    title.addAndGetCell().Text = "Nedbetalingsplan";
    title.getCells(0).Width = 10;
    TReportRow& head = r.addAndGetRow();
    head.setStyle(TRowStyle::rsHeader);
    // newTable starts a second table at the header, which is why two table paragraphs are expected
    // below.
    head.newTable = true;
    for (const char* t : {"Termin", "Bel\xF8p"}) {
        TReportCell& c = head.addAndGetCell();
        c.Text = t;
        c.Width = 5;
    }
    for (int i = 1; i <= 3; ++i) {
        TReportRow& row = r.addAndGetRow();
        TReportCell& a = row.addAndGetCell();
        a.Text = std::to_string(i);
        a.Width = 5;
        TReportCell& b = row.addAndGetCell();
        b.Text = std::to_string(i * 100) + ",00";
        b.Width = 5;
        b.Alignment = TAlignment::taRightJustify;
    }
    auto doc = TRtfDocumentParser::loadRTFDocument(r.rtfText());
    EXPECT_EQ(doc->papersize, (TSize{11906, 16838}));
    EXPECT_EQ(doc->marg.left, 1417);
    TTextSequence& body = doc->sectionList()[0]->IList;
    // The title table, an empty paragraph that starts a new table, the table of four rows.
    std::vector<TTableParagraph*> tables;
    for (auto& item : body.FTextItems)
        if (auto* t = dynamic_cast<TTableParagraph*>(item.get())) tables.push_back(t);
    ASSERT_EQ(tables.size(), 2u);
    ASSERT_EQ(tables[1]->itemCount(), 4);
    auto* header = static_cast<TTableRow*>(tables[1]->item(0));
    EXPECT_TRUE(header->def().IsHeader);
    EXPECT_EQ(header->def().FCellDefs.size(), 2u);
    // The first cell spans from trleft -70 to cellx 2835 (5 cm), so its width is 70 + 2835.
    EXPECT_EQ(header->def().FCellDefs[0].Width, 70 + 2835);  // from -70 to 5 cm
    // The header fill is the 128 grey that the fixture puts in headerBrush.
    EXPECT_EQ(header->def().FCellDefs[0].backgrColor, rgb(128, 128, 128));
    ASSERT_NE(doc->sectionList()[0]->footer(), nullptr);

    test::FixedSurface s;
    TPageFormatter f(s);
    f.printDocument(*doc);
    EXPECT_EQ(s.pages, 1);
    std::vector<std::string> shown;
    for (const auto& t : s.texts) shown.push_back(t.text);
    for (const char* t : {"Nedbetalingsplan", "Termin", "Beløp", "300,00", "Side", "1"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), t), shown.end()) << t;
    // The amounts are right-aligned at the same right edge.
    int right100 = 0, right300 = 0;
    for (const auto& t : s.texts) {
        // The test takes each character as half the font height wide, so x + w is the right edge
        // of the drawn text.
        int w = static_cast<int>(t.text.size()) * t.state.FHeight / 2;
        if (t.text == "100,00") right100 = t.x + w;
        if (t.text == "300,00") right300 = t.x + w;
    }
    EXPECT_GT(right100, 0);
    EXPECT_EQ(right100, right300);
}

// r starts with one row holding a 4 cm cell, and other has three rows with one cell each and no
// Width set. 4.7 is the 4 cm of r's cell plus the 0.7 found on other's first cell.
TEST_F(Report, MergeAndAutoSize) {
    TRtfReport other;
    for (int i = 0; i < 3; ++i) other.addAndGetRow().addAndGetCell().Text = "o" + std::to_string(i);
    r.addAndGetRow().addAndGetCell().Width = 4;
    r.merge(other);
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_EQ(r.getReportRows(0).cellCount(), 3);
    EXPECT_DOUBLE_EQ(r.getReportRows(0).getCells(1).Width, 0.7);
    EXPECT_DOUBLE_EQ(r.getReportRows(1).getCells(0).Width, 4.7);
    EXPECT_EQ(r.getReportRows(2).getCells(1).Text, "o2");

    // Fixed widths: every character is 60 units and a space is 30. They replace the measured
    // widths in the shared fontHelper until the setFontName call at the end.
    std::array<int, 256> widths{};
    widths.fill(60);
    widths[' '] = 30;
    fontHelper().setCharWidths(widths);
    TRtfReport a;
    a.addAndGetRow().addAndGetCell().Text = "ab";
    a.addAndGetRow().addAndGetCell().Text = "abcd\r\nx";
    // Row 0 holds only "ab" but gets the same 0.762 as row 1, so autoSize gives the column the
    // width of its widest line. The CR LF splits "abcd" from "x", and only the longer line counts.
    a.autoSize();
    // 8 points x (4 x 60 + 30) x 2.54 / 7200 = 0.762 cm.
    EXPECT_DOUBLE_EQ(a.getReportRows(0).getCells(0).Width, 0.762);
    EXPECT_DOUBLE_EQ(a.getReportRows(1).getCells(0).Width, 0.762);
    // The expected value is 2.1167 rounded to three decimals.
    EXPECT_DOUBLE_EQ(fontHelper().getTextWidth('a', 10, 10), 2.117);  // 10 x 10 x 60 x 2.54 / 7200 = 2.1167
    fontHelper().setFontName("Other");  // back to measured widths
}

}  // namespace
}  // namespace mirvo::rtf
