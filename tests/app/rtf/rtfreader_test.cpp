/*
 * Checks TRtfDocumentParser on RTF strings. Depending on the test, it inspects the parsed document
 * directly or the texts a TPageFormatter draws on a FixedSurface. The helpers walk a paragraph's
 * Buff, which mixes text bytes with fixed-length command records. Tests that need the character
 * state at a point replay those commands from FStartStatus with applyCommand. The tests cover
 * rejection messages, font and colour tables, character and paragraph formatting, Unicode escapes,
 * tables, sections, fields, pictures and frames. A last group feeds malformed and randomly damaged
 * input, which may only raise ERtfError or lay out.
 */
#include "app/rtf/rtfdocparser.h"

#include <gtest/gtest.h>

#include <random>

#include "app/rtf/pageformatter.h"
#include "fixedsurface.h"

namespace mirvo::rtf {
namespace {

std::unique_ptr<TDocument> load(const std::string& rtf) { return TRtfDocumentParser::loadRTFDocument(rtf); }

// at throws if the section does not exist.
TTextSequence& body(TDocument& d, size_t section = 0) { return d.sectionList().at(section)->IList; }

// The printable bytes of a paragraph, commands left out.
std::string textOf(const TAttributedText& p) {
    std::string out;
    for (size_t i = 0; i < p.Buff.size();) {
        auto c = static_cast<unsigned char>(p.Buff[i]);
        size_t len = c == mirvo::rtf::cmd::format ? 4 : c == mirvo::rtf::cmd::color ? 5 : (c == mirvo::rtf::cmd::tab || c == mirvo::rtf::cmd::graphic) ? 3 : 1;
        if (c == mirvo::rtf::cmd::tab) out += "<tab>";
        else if (c == mirvo::rtf::cmd::graphic) out += "<g>";
        else if (c >= 32 || c == mirvo::rtf::cmd::nbSpace || c == mirvo::rtf::cmd::nbHyphen || c == mirvo::rtf::cmd::optHyphen) out += static_cast<char>(c);
        i += len;
    }
    return out;
}

TAttributedText& para(TDocument& d, int index, size_t section = 0) {
    // Tables and frames are not paragraphs, so the cast gives null and the helper throws instead
    // of dereferencing it.
    auto* p = dynamic_cast<TAttributedText*>(body(d, section).at(index));
    if (!p) throw std::runtime_error("not a paragraph");
    return *p;
}

std::vector<std::string> texts(TDocument& d, size_t section = 0) {
    std::vector<std::string> out;
    auto& b = body(d, section);
    for (int i = 0; i < b.itemCount(); ++i)
        if (auto* p = dynamic_cast<TAttributedText*>(b.at(i))) out.push_back(textOf(*p));
        else out.push_back("<item>");
    return out;
}

TEST(RtfReader, RejectsWhatIsNotRtf) {
    // Empty input, plain text, a wrong keyword, a lone brace and a missing opening brace all give
    // the same message.
    for (const char* s : {"", "hello", "{\\rtx1 a}", "{", "\\rtf1"}) {
        try {
            load(s);
            FAIL() << s;
        } catch (const ERtfError& e) {
            EXPECT_STREQ(e.what(), "No RTF.");
        }
    }
}

TEST(RtfReader, FontTableKeepsFileOrderAndFindsEveryNumber) {
    TFontList fonts;
    // Each name comes from 'a' plus n % 26: 3 gives "Fd", and 100000 % 26 = 4 gives "Fe".
    for (int n : {7, 3, 100000, 0}) fonts.getDef(n).Name = u"F" + std::u16string(1, char16_t(u'a' + n % 26));
    // getDef on a number already present returns that entry rather than adding a new one.
    fonts.getDef(3).AltName = u"alt";  // the same entry again
    // The indexes keep the order of first use, not numeric order.
    EXPECT_EQ(fonts.fontTableIndexes(), (std::vector<int>{7, 3, 100000, 0}));
    ASSERT_NE(fonts.find(3), nullptr);
    EXPECT_EQ(fonts.find(3)->Name, u"Fd");
    EXPECT_EQ(fonts.find(3)->AltName, u"alt");
    EXPECT_EQ(fonts.find(4), nullptr);

    // A document with many fonts finds the one it names.
    std::string rtf = "{\\rtf1\\ansi\\deff19998{\\fonttbl";
    // 20000 entries are built so that \deff must find a number far into the table.
    for (int i = 0; i < 20000; ++i) rtf += "{\\f" + std::to_string(i) + "\\fswiss Font" + std::to_string(i) + ";}";
    rtf += "}x\\par}";
    auto d = load(rtf);
    EXPECT_EQ(para(*d, 0).FStartStatus.FName, u"Font19998");
}

TEST(RtfReader, ParagraphsFontsAndSpecialCharacters) {
    auto d = load("{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}}"
                  "\\fs20 Hello\\par W\\'e6rld\\tab x\\\r\nnext\tz\\par{\\rtf1 again}\\par"
                  "\\bullet\\{\\}\\\\\\~\\_\\-\\par}");
    EXPECT_EQ(texts(*d), (std::vector<std::string>{"Hello", "W\xe6rld<tab>x", "next<tab>z", "again",
                                                   "\x95{}\\\x18\x19\x1c"}));
    TAttributedText& first = para(*d, 0);
    // The default font applies from the start; "fs20" is 10 pt.
    EXPECT_EQ(first.FStartStatus.FName, u"Arial");
    test::FixedSurface s;
    first.setWidth(5000);
    first.format(s, 0);
    first.draw(s, {0, 0});
    ASSERT_EQ(s.texts.size(), 1u);
    // \fs counts half points, and a height is ten times that: 20 gives 200.
    EXPECT_EQ(s.texts[0].state.FHeight, 200);
}

TEST(RtfReader, UnknownGroups) {
    // A \* group with an unknown word is dropped along with its nested groups, while an unknown
    // word without \* keeps its text.
    auto d = load("{\\rtf1 a{\\*\\unknownword hidden {nested}}b{\\unknownword shown}c\\par}");
    EXPECT_EQ(texts(*d), (std::vector<std::string>{"abshownc"}));
}

TEST(RtfReader, GroupsRestoreTheCharacterState) {
    auto d = load("{\\rtf1 {\\b\\fs40 big}small\\par}");
    test::FixedSurface s;
    TPageFormatter f(s);
    f.printDocument(*d);
    ASSERT_EQ(s.texts.size(), 2u);
    EXPECT_EQ(s.texts[0].text, "big");
    EXPECT_TRUE(s.texts[0].state.has(mirvo::rtf::attr::bold));
    EXPECT_EQ(s.texts[1].text, "small");
    EXPECT_FALSE(s.texts[1].state.has(mirvo::rtf::attr::bold));
    EXPECT_EQ(s.texts[1].state.FHeight, 240);
    // At \fs40 the height is 400, and FixedSurface gives 200 per character, so "big" is 600 wide.
    EXPECT_EQ(s.texts[1].x - s.texts[0].x, 3 * 200);
}

TEST(RtfReader, FontSizeAndColourRepeatedInEveryCellOrParagraph) {
    // As a report writes them: every cell and paragraph names its font,
    // size and colour again, also after groups and paragraphs that changed them.
    auto d = load("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                  "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                  "\\f0\\fs20\\cf1 a{\\f1\\fs40\\cf2 b}\\f0\\fs20\\cf1 c\\par"
                  "\\f1\\fs40\\cf2 d\\par\\f1\\fs40\\cf2 e\\f0\\fs20\\cf1 f\\par}");
    test::FixedSurface s;
    TPageFormatter f(s);
    f.printDocument(*d);
    struct Expected {
        const char* text;
        std::u16string font;
        int height;
        TColor color;
    };
    const Expected expected[] = {{"a", u"Arial", 200, rgb(255, 0, 0)},       {"b", u"Courier New", 400, rgb(0, 0, 255)},
                                 {"c", u"Arial", 200, rgb(255, 0, 0)},       {"d", u"Courier New", 400, rgb(0, 0, 255)},
                                 {"e", u"Courier New", 400, rgb(0, 0, 255)}, {"f", u"Arial", 200, rgb(255, 0, 0)}};
    ASSERT_EQ(s.texts.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(s.texts[i].text, expected[i].text);
        EXPECT_EQ(s.texts[i].state.FName, expected[i].font) << expected[i].text;
        EXPECT_EQ(s.texts[i].state.FHeight, expected[i].height) << expected[i].text;
        EXPECT_EQ(s.texts[i].state.FColor, expected[i].color) << expected[i].text;
    }
}

TEST(RtfReader, CharacterStateValues) {
    struct Case {
        const char* rtf;
        int height;
        TCharAttributes attrs;
    };
    for (const Case& c : {Case{"\\fs", 240, 0}, Case{"\\fs30", 300, 0}, Case{"\\b", 240, mirvo::rtf::attr::bold},
                          Case{"\\b\\b0", 240, 0}, Case{"\\b\\i\\plain", 240, 0},
                          Case{"\\ul\\uldb", 240, mirvo::rtf::attr::underline}, Case{"\\super\\sub", 240, mirvo::rtf::attr::subscript},
                          Case{"{\\b}", 240, 0}, Case{"\\fs99999999999999", 32760, 0}, Case{"\\v", 240, mirvo::rtf::attr::hidden},
                          Case{"\\caps\\scaps0", 240, mirvo::rtf::attr::caps}}) {
        auto d = load(std::string("{\\rtf1 ") + c.rtf + " x\\par}");
        TAttributedText& p = para(*d, 0);
        TCharStatus st = p.FStartStatus;
        for (size_t i = 0; i < p.Buff.size();) {
            auto b = static_cast<unsigned char>(p.Buff[i]);
            // applyCommand returns how many bytes it consumed, so replaying every command from
            // FStartStatus gives the state at the end of the paragraph.
            if (b == mirvo::rtf::cmd::format || b == mirvo::rtf::cmd::color) i += p.applyCommand(i, st);
            else ++i;
        }
        EXPECT_EQ(st.FHeight, c.height) << c.rtf;
        EXPECT_EQ(st.FAttributes, c.attrs) << c.rtf;
    }
}

TEST(RtfReader, ParagraphFormatting) {
    auto d = load("{\\rtf1 \\li100\\ri200\\fi-50\\qc\\sb10\\sa20\\sl1000\\keepn\\widctlpar a\\par"
                  "\\pard\\sl-300\\qj\\tqr\\tx5000\\tx6000 b\\par"
                  "\\pard\\box\\brdrw10\\brdrs c\\par"
                  "\\pard\\brdrt\\brdrw300 d\\par}");
    TAttributedText& a = para(*d, 0);
    EXPECT_EQ(a.leftIndent(), 100);
    EXPECT_EQ(a.rightIndent(), 200);
    EXPECT_EQ(a.FFirstLineIndent, -50);
    EXPECT_EQ(a.FAlign, TTextAlign::taCentered);
    EXPECT_EQ(a.FSpaceBefore, 10);
    EXPECT_EQ(a.FSpaceAfter, 20);
    EXPECT_EQ(a.LineSpace, 0);
    EXPECT_TRUE(a.FKeepWithNext);
    EXPECT_TRUE(a.FWidCtrl);
    TAttributedText& b = para(*d, 1);
    EXPECT_EQ(b.LineSpace, -300);
    EXPECT_EQ(b.FAlign, TTextAlign::taJustify);
    // \pard resets the previous paragraph's indents.
    EXPECT_EQ(b.leftIndent(), 0);
    ASSERT_EQ(b.FTabs.TabCount, 2);
    EXPECT_EQ(b.FTabs.pos[0].pos, 5000);
    // \tqr applies only to the next \tx, so the second stop stays left-aligned.
    EXPECT_EQ(b.FTabs.pos[0].align, TTextAlign::taRight);
    EXPECT_EQ(b.FTabs.pos[1].align, TTextAlign::taLeft);
    TAttributedText& c = para(*d, 2);
    // \box sets all four sides from the one \brdrw.
    for (TBorderIndex i : {biTop, biBottom, biLeft, biRight}) EXPECT_EQ(c.Borders.side(i).LineWidth, 10);
    // A width of 300 is clamped to 255.
    EXPECT_EQ(para(*d, 3).Borders.side(biTop).LineWidth, 255);
    EXPECT_EQ(para(*d, 3).Borders.side(biBottom).LineWidth, 0);
}

TEST(RtfReader, ColoursAndShading) {
    auto d = load("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}"
                  "\\cf1 r\\cf9 w\\par\\pard\\cbpat2\\cfpat1\\shading5000 s\\par}");
    TAttributedText& p = para(*d, 0);
    TCharStatus st = p.FStartStatus;
    std::vector<TColor> seen;
    for (size_t i = 0; i < p.Buff.size();) {
        // A colour record is 5 bytes long. \cf9 names no table entry and gives white.
        if (static_cast<unsigned char>(p.Buff[i]) == mirvo::rtf::cmd::color) {
            p.applyCommand(i, st);
            seen.push_back(st.FColor);
            i += 5;
        } else {
            ++i;
        }
    }
    EXPECT_EQ(seen, (std::vector<TColor>{rgb(255, 0, 0), clWhite}));
    // Half of (0,0,128) and half of (255,0,0).
    EXPECT_EQ(para(*d, 1).color, rgb(128, 0, 64));
}

TEST(RtfReader, UnicodeEscapes) {
    auto d = load("{\\rtf1 \\uc1\\u8364?a\\u20013?b\\uc2\\u-3xyc\\uc1\\u\\u65\\'3fd\\par}");
    TAttributedText& p = para(*d, 0);
    // The euro sign is in code page 1252; the others become symbol graphics.
    EXPECT_EQ(textOf(p), "\x80" "a<g>b<g>cAd");
    ASSERT_EQ(p.FGraphicList.size(), 2u);
    EXPECT_EQ(static_cast<TUniCodeSymbolGraphic&>(*p.FGraphicList[0]).uc, 20013u);
    EXPECT_EQ(static_cast<TUniCodeSymbolGraphic&>(*p.FGraphicList[1]).uc, 65533u);

    // Two escapes forming a surrogate pair become one symbol.
    auto pair = load("{\\rtf1 \\u55357?\\u56832?\\par}");
    ASSERT_EQ(para(*pair, 0).FGraphicList.size(), 1u);
    EXPECT_EQ(static_cast<TUniCodeSymbolGraphic&>(*para(*pair, 0).FGraphicList[0]).uc, 0x1F600u);
}

TEST(RtfReader, Tables) {
    auto d = load("{\\rtf1 \\trowd\\trgaph70\\trleft-70\\trrh-500\\trhdr\\trbrdrh\\brdrw10"
                  "\\clcbpat1\\clvertalc\\cellx2000\\clvmgf\\cellx4000"
                  "\\pard\\intbl A\\cell B\\cell\\row"
                  "\\trowd\\trgaph70\\trleft-70\\cellx2000\\clvmrg\\cellx4000\\pard\\intbl C\\cell\\cell\\row"
                  "\\pard after\\par}");
    // The two rows form one table item, followed by the paragraph.
    ASSERT_EQ(body(*d).itemCount(), 2);
    auto* t = dynamic_cast<TTableParagraph*>(body(*d).at(0));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->itemCount(), 2);
    const TTableRow& r0 = *t->FRows[0];
    const TRowDef& d0 = r0.def();
    // A negative \trrh is kept as given.
    EXPECT_EQ(d0.WantHeight, -500);
    EXPECT_TRUE(d0.IsHeader);
    EXPECT_EQ(d0.getCellGaphL(), 70);
    EXPECT_EQ(d0.FBorders.side(biTop).LineWidth, 10);
    EXPECT_EQ(d0.FBorders.side(biBottom).LineWidth, 10);
    // \trbrdrh sets the top and bottom of the row but not its sides.
    EXPECT_EQ(d0.FBorders.side(biLeft).LineWidth, 0);
    ASSERT_EQ(d0.FCellDefs.size(), 2u);
    // The first cell runs from \trleft -70 to 2000, so it is 2070 wide; the second is 4000 - 2000.
    EXPECT_EQ(d0.FCellDefs[0].Width, 2070);
    EXPECT_EQ(d0.FCellDefs[1].Width, 2000);
    EXPECT_EQ(d0.FCellDefs[0].VertAlign, TCellVertAlign::caCenter);
    EXPECT_EQ(d0.FCellDefs[1].Mode, TCellMode::cmMerged);
    EXPECT_EQ(r0.cellCount(), 2);
    // The text after the first \cell goes to the second cell.
    EXPECT_EQ(textOf(dynamic_cast<TAttributedText&>(*r0.FCellsContent[1]->at(0))), "B");
    // \clvmrg marks a cell as continuing the merge that \clvmgf started in the row above.
    EXPECT_EQ(t->FRows[1]->def().FCellDefs[1].Mode, TCellMode::cmHidden);
    EXPECT_EQ(texts(*d)[1], "after");
}

TEST(RtfReader, SectionsHeadersAndFields) {
    auto d = load("{\\rtf1\\paperw11906\\paperh16838\\margl1000\\margr1000"
                  "{\\info{\\title Rapport}{\\author Kari}{\\creatim\\yr2024\\mo3\\dy1\\hr12\\min0}}"
                  "{\\footer\\pard\\qc Side \\chpgn\\par}"
                  "{\\field{\\*\\fldinst PAGE}{\\fldrslt {\\b 7}}}x\\par"
                  "\\sect\\sectd\\sbkodd\\pgnrestart\\pgnstarts3\\cols2\\colsx500 two\\par}");
    EXPECT_EQ(d->papersize, (TSize{11906, 16838}));
    EXPECT_EQ(d->marg.left, 1000);
    EXPECT_EQ(d->info.title, u"Rapport");
    EXPECT_EQ(d->info.author, u"Kari");
    // The creation time is a day number, and noon adds 0.5.
    EXPECT_DOUBLE_EQ(d->info.creatim, 45352.5);  // 1 March 2024, noon
    ASSERT_EQ(d->sectionList().size(), 2u);
    TTextSequence* footer = d->sectionList()[0]->footer();
    ASSERT_TRUE(footer);
    // \chpgn becomes a graphic in the footer text.
    EXPECT_EQ(textOf(dynamic_cast<TAttributedText&>(*footer->at(0))), "Side <g>");
    // Only the field result is kept, and it shares a paragraph with the text that follows.
    EXPECT_EQ(texts(*d), (std::vector<std::string>{"7x"}));
    const TTextSection& two = *d->sectionList()[1];
    EXPECT_EQ(two.Break, 4);
    EXPECT_TRUE(two.PgnRestart);
    EXPECT_EQ(two.PgnStarts, 3);
    EXPECT_EQ(two.NumCols, 2);
    EXPECT_EQ(two.colspace, 500);
    // The second section inherits the document margins.
    EXPECT_EQ(two.marg.left, 1000);
    EXPECT_EQ(texts(*d, 1), (std::vector<std::string>{"two"}));
}

TEST(RtfReader, MetaOnlyStopsAtTheFirstText) {
    // The second argument stops reading at the first body text, so information and document
    // settings are read but no paragraphs are.
    auto d = TRtfDocumentParser::loadRTFDocument("{\\rtf1{\\info{\\title T}}\\margl500 body\\par}", true);
    EXPECT_EQ(d->info.title, u"T");
    EXPECT_EQ(d->marg.left, 500);
    EXPECT_EQ(body(*d).itemCount(), 0);
}

TEST(RtfReader, UserPropertiesAreRejected) {
    try {
        // A user-properties group makes loading throw, not skip.
        load("{\\rtf1{\\*\\userprops {\\propname a}}x\\par}");
        FAIL();
    } catch (const ERtfError& e) {
        EXPECT_STREQ(e.what(), "Ikke implementert!");
    }
}

TEST(RtfReader, PicturesAndFrames) {
    auto d = load("{\\rtf1 a{\\pict\\pngblip\\picw10\\pich10\\picwgoal200\\pichgoal100 89504E47\r\n0d0a}"
                  "{\\pict\\macpict 00}b\\par"
                  "\\pard\\posx100\\posy200\\absw1000 f1\\par f2\\par\\pard n\\par}");
    TAttributedText& p = para(*d, 0);
    // The \macpict group adds no graphic, so only the PNG appears.
    EXPECT_EQ(textOf(p), "a<g>b");
    auto& pic = dynamic_cast<TPrintablePicture&>(*p.FGraphicList.at(0));
    // The hex digits are read across the CR LF, and case does not matter.
    EXPECT_EQ(pic.fgraphic, (std::vector<unsigned char>{0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a}));
    // The size comes from \picwgoal and \pichgoal, not \picw and \pich.
    EXPECT_EQ(pic.displaySize(), (TSize{200, 100}));
    ASSERT_EQ(body(*d).itemCount(), 3);
    auto* frame = dynamic_cast<TTextFrame*>(body(*d).at(1));
    ASSERT_TRUE(frame);
    // Paragraphs with the same position share one frame until a \pard without position.
    EXPECT_EQ(frame->Innhald.itemCount(), 2);
    EXPECT_EQ(frame->getRelPos(), (TPoint{100, 200}));
    EXPECT_EQ(texts(*d)[2], "n");
}

TEST(RtfReader, EndToEndOnPages) {
    // 1400 minus 200 of margins leaves room for five 240-high lines, so seven lines need two
    // pages.
    std::string rtf = "{\\rtf1\\paperw3000\\paperh1400\\margl100\\margr100\\margt100\\margb100 ";
    for (int i = 0; i < 7; ++i) rtf += "line\\par ";
    rtf += "}";
    auto d = load(rtf);
    test::FixedSurface s;
    TPageFormatter f(s);
    f.printDocument(*d);
    EXPECT_EQ(s.pages, 2);
    EXPECT_EQ(s.onPage(2).size(), 2u);
}

// Malformed input must never crash the reader or the layout.
void survives(const std::string& rtf) {
    std::unique_ptr<TDocument> d;
    try {
        d = load(rtf);
    } catch (const ERtfError&) {
        return;
    }
    test::FixedSurface s;
    TPageFormatter f(s);
    f.printDocument(*d);
}

TEST(RtfReader, MalformedInputDoesNotCrash) {
    std::string deep = "{\\rtf1 ";
    // 100000 unclosed groups test nesting depth.
    for (int i = 0; i < 100000; ++i) deep += "{\\b ";
    deep += "x";
    std::string deepFields = "{\\rtf1 ";
    for (int i = 0; i < 3000; ++i) deepFields += "{\\field{\\fldrslt ";
    std::string deepHeaders = "{\\rtf1 ";
    for (int i = 0; i < 3000; ++i) deepHeaders += "{\\header ";
    for (const std::string& s :
         {std::string("{\\rtf1 {{{ text"), std::string("{\\rtf1 a}}}}}}} b"), std::string("{\\rtf1 \\u"),
          std::string("{\\rtf1 \\u-"), std::string("{\\rtf1 \\'4"), std::string("{\\rtf1 \\"),
          std::string("{\\rtf1 \\bin99999999 abc"), std::string("{\\rtf1 \\bin-5 abc}"),
          std::string("{\\rtf1 \\fs-99999999999 \\li99999999999 \\sl-2147483648 x\\par}"),
          std::string("{\\rtf1 \\cellx5\\cell\\row\\row\\cell\\intbl\\clvmrg\\cellx-99999 a\\cell\\par}"),
          std::string("{\\rtf1 \\trowd\\trrh-99999999\\cellx99999999 \\intbl x\\cell\\row\\par}"),
          std::string("{\\rtf1 \\cols0\\colsx-5 \\paperw0\\paperh0 x\\par}"),
          std::string("{\\rtf1 \\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100"
                      "\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100"
                      "\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100\\tx100 a\\tab b\\par}"),
          std::string("{\\rtf1 {\\pict\\wbitmap0 zz"), std::string("{\\rtf1 {\\*}{\\*\\}"),
          std::string("{\\rtf1 \\page\\page\\sect\\sbkodd\\sect\\sbkeven}"), deep, deepFields, deepHeaders})
        survives(s);

    // Random damage to a document that uses most features.
    const std::string base =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
        "{\\header\\pard\\qr \\chpgn/\\numpages\\par}\\widowctrl"
        "\\trowd\\trgaph70\\trhdr\\clbrdrt\\brdrw10\\clvmgf\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
        "\\pard\\keepn\\tqr\\tx3000 x\\tab y\\u8364?\\par{\\field{\\*\\fldinst P}{\\fldrslt 1}}"
        "{\\pict\\dibitmap0 0102}\\pard\\posx10\\absw500 f\\par\\sect\\cols2 z\\par}";
    // A fixed seed repeats the same damage on every run.
    std::mt19937 rng(12345);
    for (int i = 0; i < 400; ++i) {
        std::string s = base;
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % s.size();
            switch (rng() % 3) {
            case 0: s.erase(at, 1 + rng() % 10); break;
            // Inserts one of the 14 characters in the literal.
            case 1: s.insert(at, 1, "{}\\0123456789-"[rng() % 14]); break;
            default: s[at] = static_cast<char>(rng() % 256);
            }
            // Keeps the string non-empty, so rng() % s.size() never divides by zero.
            if (s.empty()) s = "{";
        }
        survives(s);
    }
}

}  // namespace
}  // namespace mirvo::rtf
