/*
 * Exercises TXMLDoc and TXMLElement. Elements are looked up by paths separated by backslashes, and
 * a lookup creates whatever is missing. Text is read by a forgiving scanner and written back with
 * escapes, comments, CDATA and a chosen encoding. The tests also cover read-only mode, TXMLList
 * views over same-named children, and saving and loading files. Most documents are built with
 * setText and checked through text() or save(). Failures arrive as exceptions whose what() text is
 * compared word for word, so any change to those messages breaks the tests.
 */
#include "app/ui/xml/xml_doc.h"

#include "common/text/encoding.h"
#include "common/utils/file_utils.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace mirvo::ui::xml;
using mirvo::text::fromUtf8;
using mirvo::text::toUtf8;
using mirvo::test::TempDir;

namespace {

// The error text of a call that must fail (syntax errors are not EXML).
template <class F>
std::string errorOf(F&& f) {
    // If f returns normally, the sentinel "no error" is returned instead, so that an EXPECT_EQ
    // against the expected message still fails and prints something readable.
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// A fresh document is used for each text; any parse exception from setText propagates to the
// caller.
std::unique_ptr<TXMLDoc> parsed(std::u16string_view text) {
    auto doc = std::make_unique<TXMLDoc>();
    doc->setText(text);
    return doc;
}

}  // namespace

TEST(XmlPaths, LookupCreatesTheWholePathOnAnEmptyDocument) {
    TXMLDoc doc;
    // exists only looks; it does not create the path, which the next lookup then does in a single
    // call.
    EXPECT_FALSE(doc.exists(u"root\\a\\b"));
    TXMLElement& b = doc.getElement(u"root\\a\\b");
    EXPECT_EQ(b.name(), u"b");
    EXPECT_EQ(b.parent()->name(), u"a");
    EXPECT_TRUE(doc.exists(u"root\\a\\b"));
    // A leaf with no value and no children counts as having no data; "a" counts as having data
    // only because "b" now hangs under it.
    EXPECT_FALSE(doc.existsAndHasData(u"root\\a\\b"));
    EXPECT_TRUE(doc.existsAndHasData(u"root\\a"));
    // A second lookup finds the same element instead of appending another.
    EXPECT_EQ(&doc.getElement(u"root\\a\\b"), &b);
    // The root still has exactly one child, so the repeated lookup did not append a second "a".
    EXPECT_EQ(doc.root()->childCount(), 1u);
}

TEST(XmlPaths, WrongRootAndEmptyPathAreRefused) {
    TXMLDoc doc;
    doc.getElement(u"root");
    // Once the root "r" exists, a path that starts with any other name throws EXMLRoot rather than
    // starting a second root.
    try {
        doc.getElement(u"other\\x");
        FAIL();
    } catch (const EXMLRoot& e) {
        EXPECT_STREQ(e.what(), "Finner ikke rotelementet \"other\"");
    }
    // An empty path throws on lookup, but exists just returns false, both for it and for the wrong
    // root.
    EXPECT_EQ(errorOf([&] { doc.getElement(u""); }), "Ingen path angitt for xml-element!");
    EXPECT_FALSE(doc.exists(u"other"));
    EXPECT_FALSE(doc.exists(u""));
}

// Two children share the name "a". The lookup returns the first one, and childCount stays 2, so
// nothing is added.
TEST(XmlPaths, ChildLookupTakesTheFirstOfTheName) {
    auto doc = parsed(u"<r><a>1</a><a>2</a></r>");
    EXPECT_EQ(doc->getElement(u"r\\a").valueText(), u"1");
    EXPECT_EQ(doc->root()->childCount(), 2u);
}

TEST(XmlNames, InvalidNamesAreRefused) {
    TXMLDoc doc;
    TXMLElement& r = doc.getElement(u"r");
    // Each name is refused both as a child name and as an attribute name, with the same message.
    // The refused names start with a digit, contain a blank, a tab, a quote, an ampersand or an
    // angle bracket, or are empty.
    for (std::u16string_view bad : {u"1abc", u"a b", u"a\"b", u"a&b", u"a'b", u"a<b", u"a>b", u"a\tb", u""}) {
        std::string expected = "Ikke gyldig XML elementnavn (" + toUtf8(bad) + ")";
        EXPECT_EQ(errorOf([&] { r.getChild(bad); }), expected);
        EXPECT_EQ(errorOf([&] { r.setAttrib(bad, u"v"); }), expected);
    }
    // Digits after the first character, dots, dashes, underscores, colons and non-ASCII letters
    // are all accepted.
    EXPECT_NO_THROW(r.getChild(u"a1.b-c_d:æ"));
    // The parser applies the same name check to tag names it reads.
    EXPECT_EQ(errorOf([] { parsed(u"<1a/>"); }), "Ikke gyldig XML elementnavn (1a)");
}

// "  x  " becomes "x  ". Text made only of blanks gives no value at all, rather than an empty
// string.
TEST(XmlScanner, TextLosesLeadingButKeepsTrailingWhiteSpace) {
    auto doc = parsed(u"<a>  x  </a>");
    EXPECT_EQ(doc->root()->valueText(), u"x  ");
    auto blank = parsed(u"<a>   </a>");
    EXPECT_FALSE(blank->root()->value().has_value());
}

TEST(XmlScanner, ForgivingCases) {
    // Any closing tag closes the current element.
    auto doc = parsed(u"<r><a><b>v</x></y><c/></r>");
    EXPECT_TRUE(doc->exists(u"r\\a\\b"));
    EXPECT_TRUE(doc->exists(u"r\\c"));
    // Line breaks and tabs between tokens are passed over; attributes may be
    // spread over lines; blanks around "=" are tolerated.
    doc = parsed(u"\r\n\t<r  a = \"1\"\r\n b=\"2\" >\r\n\t<c/>\r\n</r>\r\n");
    EXPECT_EQ(doc->root()->getAttrib(u"a"), u"1");
    EXPECT_EQ(doc->root()->getAttrib(u"b"), u"2");
    EXPECT_EQ(doc->root()->childCount(), 1u);
    // Self-closing with and without a blank.
    doc = parsed(u"<r><a x=\"1\"/><b /></r>");
    EXPECT_EQ(doc->root()->childCount(), 2u);
    EXPECT_EQ(doc->getElement(u"r\\a").getAttrib(u"x"), u"1");
}

// Most failures give a fixed prefix plus an excerpt of the text, starting where scanning stopped.
// That covers a stray '>', a single-quoted or valueless attribute, an unterminated quote, text
// outside the root, a second root, a closing tag after the root and an unclosed CDATA section. An
// unclosed comment and an unclosed tag have messages of their own.
TEST(XmlScanner, SyntaxErrors) {
    const std::string syntax = "Ikke gyldig xml syntax: \r---> ";
    struct Case {
        std::u16string_view text;
        std::string error;
    } cases[] = {
        {u"<r>a > b</r>", syntax + "> b</r>"},
        {u"<r a='1'/>", syntax + "a='1'"},
        {u"<r a/>", syntax + "a"},
        {u"<r a=\"1/>", syntax + "a=\"1"},
        {u"<r><!-- open </r>", "Kommentar i xml er ikke avsluttet"},
        {u"<r><a", "Tag i xml er ikke avsluttet"},
        {u"text", syntax + "text"},
        {u"<r/>tail", syntax + "tail"},
        {u"<r/><s/>", syntax + "<s/>"},
        {u"<r/></r>", syntax + "</r>"},
        {u"<r><![CDATA[never ends</r>", syntax + "![CDATA[never ends</r>"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { parsed(c.text); }), c.error) << toUtf8(c.text);
    // The excerpt is at most 30 characters.
    std::u16string longText = u"<r>>" + std::u16string(100, u'x') + u"</r>";
    // The excerpt starting at the stray '>' runs over 100 x's, so it is cut: the message length is
    // the prefix plus exactly 30.
    EXPECT_EQ(errorOf([&] { parsed(longText); }).size(), syntax.size() + 30);
}

// The single-quoted attribute on b fails only after r, a and b have been created. Those elements
// stay in the tree, and the loading flag is cleared even though setText threw.
TEST(XmlScanner, FailedParseKeepsWhatWasReadAndEndsLoading) {
    TXMLDoc doc;
    EXPECT_ANY_THROW(doc.setText(u"<r><a>1</a><b x='2'/></r>"));
    EXPECT_FALSE(doc.loading());
    ASSERT_NE(doc.root(), nullptr);
    EXPECT_EQ(doc.getElement(u"r\\a").valueText(), u"1");
    EXPECT_TRUE(doc.exists(u"r\\b"));
}

TEST(XmlNesting, DepthIsLimitedFarAboveRealFiles) {
    auto nested = [](int depth, std::u16string_view inner = u"") {
        std::u16string text;
        for (int i = 0; i < depth; ++i) text += u"<e>";
        text += inner;
        for (int i = 0; i < depth; ++i) text += u"</e>";
        return text;
    };
    // 1000 levels are accepted. The loop steps 999 times from the root, so it ends on the
    // innermost e, which holds the text.
    auto doc = parsed(nested(1000, u"bunn"));
    const TXMLElement* e = doc->root();
    for (int i = 1; i < 1000 && e; ++i) e = e->findChild(u"e");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->valueText(), u"bunn");
    // Self-closing elements add no depth.
    EXPECT_NO_THROW(parsed(nested(999, u"<leaf/><leaf/>")));

    // Both one level past the limit and a far deeper text fail, with a message that names the
    // limit of 1000.
    for (int depth : {1001, 200000}) {
        const std::string error = errorOf([&] { parsed(nested(depth)); });
        EXPECT_NE(error.find("1000"), std::string::npos) << error;
        EXPECT_NE(error.find("nestet dypere"), std::string::npos) << error;
    }
    // Parsing into an element counts from that element.
    TXMLDoc into;
    // "r" already counts as one level, so 1001 more levels under it go past the limit.
    TXMLElement& deep = into.getElement(u"r");
    EXPECT_ANY_THROW(deep.add(nested(1001)));
}

// The test passes if destroying a tree 300000 levels deep returns at all.
TEST(XmlNesting, DeepTreesAreFreedWithoutRecursion) {
    // Built by hand past the parse limit: deep enough that one stack frame
    // per level would overflow the stack.
    auto doc = std::make_unique<TXMLDoc>();
    TXMLElement* e = &doc->getElement(u"r");
    // getList(u"e").add() appends a new child each time, so the depth grows without going through
    // the parser and its limit.
    for (int i = 0; i < 300000; ++i) e = &e->getList(u"e").add();
    e->setValue(u"bunn");
    doc.reset();
    SUCCEED();
}

// The five named entities and both decimal and hexadecimal references are decoded; 128512 lies
// above 0xFFFF and comes out as a surrogate pair. An unknown entity, a bare '&', an empty
// reference and a bad hexadecimal reference all stay as literal text.
TEST(XmlEntities, DecodedInTextAndAttributes) {
    auto doc = parsed(u"<r a=\"&lt;&amp;&gt;&quot;&apos;\">&#65;&#x42;&#128512;&foo; & &#;&#xZ;</r>");
    EXPECT_EQ(doc->root()->getAttrib(u"a"), u"<&>\"'");
    EXPECT_EQ(doc->root()->valueText(), u"AB\U0001F600&foo; & &#;&#xZ;");
}

TEST(XmlEntities, SpecialCharactersRoundTrip) {
    TXMLDoc doc;
    TXMLElement& a = doc.getElement(u"r\\a");
    a.setValue(u"1 & 2 < 3 > \"x\" 'y'\r\nnext\rlast");
    a.setAttrib(u"t", u"a&b<\"'>");
    doc.setHeaderEnabled(false);
    // All five special characters are escaped in both the value and the attribute. Both CR LF and
    // a lone CR are written as LF.
    EXPECT_EQ(doc.text(),
              u"<r><a t=\"a&amp;b&lt;&quot;&apos;&gt;\">1 &amp; 2 &lt; 3 &gt; &quot;x&quot; &apos;y&apos;\nnext\nlast</a></r>");
    auto back = parsed(doc.text());
    // The round trip gives the original characters back, except that the line ends are now LF.
    EXPECT_EQ(back->getElement(u"r\\a").valueText(), u"1 & 2 < 3 > \"x\" 'y'\nnext\nlast");
    EXPECT_EQ(back->getElement(u"r\\a").getAttrib(u"t"), u"a&b<\"'>");
}

TEST(XmlWriter, UnformattedIsOneLineFormattedHasOneTagPerLine) {
    TXMLDoc doc;
    doc.getElement(u"r\\a").setValue(u"1");
    doc.getElement(u"r\\b").setAttrib(u"x", u"y");
    // The default output has a header naming ISO-8859-1 and no line breaks at all. An element that
    // has an attribute but no content is written self-closing.
    EXPECT_EQ(doc.text(), u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a>1</a><b x=\"y\"/></r>");
    doc.setFormattedOutput(true);
    // Formatted output puts CR LF after the header and after each tag, with no indentation.
    EXPECT_EQ(doc.text(),
              u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r>\r\n<a>1</a>\r\n<b x=\"y\"/>\r\n</r>\r\n");
}

// The DOCTYPE text loses the blanks around it and is written back with one blank on each side. The
// parsed header is replaced by the writer's own header, which adds the encoding.
TEST(XmlWriter, DocTypeAndHeader) {
    auto doc = parsed(u"<?xml version=\"1.0\"?><!DOCTYPE  r SYSTEM \"r.dtd\" ><r/>");
    EXPECT_EQ(doc->docTypeInfo(), u"r SYSTEM \"r.dtd\"");
    EXPECT_EQ(doc->text(),
              u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE r SYSTEM \"r.dtd\" ><r/>");
    doc->setHeaderEnabled(false);
    EXPECT_EQ(doc->text(), u"<r/>");
}

TEST(XmlWriter, ValueBesideChildrenIsStableOverRoundTrips) {
    TXMLDoc doc;
    doc.setFormattedOutput(true);
    doc.getElement(u"r").setValue(u"v");
    doc.getElement(u"r\\a");
    std::u16string first = doc.text();
    // A value beside children is written after them, on its own line, indented by two blanks.
    EXPECT_EQ(first, u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r>\r\n<a/>\r\n  v</r>\r\n");
    TXMLDoc again;
    again.setFormattedOutput(true);
    // Reading back drops the leading blanks, so the value is "v" again and the text comes out
    // identical.
    again.setText(first);
    EXPECT_EQ(again.root()->valueText(), u"v");
    EXPECT_EQ(again.text(), first);
}

// A comment is attached to the element that follows it, so "top", which stands before the root,
// belongs to r. The comment text is trimmed of its blanks, and formatted output reproduces the
// input exactly.
TEST(XmlComments, KeptBeforeTheirElementAndRewrittenUnchanged) {
    const std::u16string text =
        u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<!-- top -->\r\n<r>\r\n<!-- first -->\r\n"
        u"<!-- second -->\r\n<a>1</a>\r\n</r>\r\n";
    TXMLDoc doc;
    doc.setFormattedOutput(true);
    doc.setText(text);
    EXPECT_EQ(doc.root()->comments(), std::vector<std::u16string>{u"top"});
    EXPECT_EQ(doc.getElement(u"r\\a").comments(), (std::vector<std::u16string>{u"first", u"second"}));
    EXPECT_EQ(doc.text(), text);

    TXMLDoc ignoring;
    // With comments ignored, parsed comments are dropped. Comments added to an element by hand are
    // also not written.
    ignoring.setIgnoreComments(true);
    ignoring.setText(text);
    EXPECT_TRUE(ignoring.getElement(u"r\\a").comments().empty());
    ignoring.getElement(u"r").comments().push_back(u"not written");
    EXPECT_EQ(ignoring.text().find(u"<!--"), std::u16string::npos);
}

TEST(XmlCData, WrittenBackAsCData) {
    // The CDATA content keeps its leading blanks and the literal "&amp;", and sets the cData flag.
    // The text of t is decoded to "]]>" and its '>' is escaped again on output.
    auto doc = parsed(u"<r><c><![CDATA[  <b>&amp; ]]></c><t>]]&gt;</t></r>");
    TXMLElement& c = doc->getElement(u"r\\c");
    EXPECT_TRUE(c.cData());
    EXPECT_EQ(c.valueText(), u"  <b>&amp; ");
    doc->setHeaderEnabled(false);
    EXPECT_EQ(doc->text(), u"<r><c><![CDATA[  <b>&amp; ]]></c><t>]]&gt;</t></r>");
}

TEST(XmlAttributes, RepeatsFromAFileAreKeptAndSetChangesTheFirst) {
    // Duplicate attributes from a file are kept in order. setAttrib changes only the first match
    // and appends a name that is not there. getAttrib of an absent name gives an empty optional.
    auto doc = parsed(u"<r a=\"1\" a=\"2\"/>");
    TXMLElement& r = *doc->root();
    ASSERT_EQ(r.attribCount(), 2u);
    r.setAttrib(u"a", u"3");
    EXPECT_EQ(r.getAttribByIndex(0).second, u"3");
    EXPECT_EQ(r.getAttribByIndex(1).second, u"2");
    r.setAttrib(u"b", u"4");
    EXPECT_EQ(r.attribCount(), 3u);
    EXPECT_FALSE(r.getAttrib(u"missing").has_value());
    EXPECT_EQ(r.getAttrib(u"b"), u"4");
}

TEST(XmlEncoding, DeclarationChoosesTheEncodingOfTheNextWrite) {
    struct Case {
        std::u16string_view decl;
        TXMLEncoding expected;
    } cases[] = {
        {u"<?xml version=\"1.0\" encoding=\"utf-8\"?>", TXMLEncoding::encUTF8},
        {u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", TXMLEncoding::encISO8859},
        {u"", TXMLEncoding::encISO8859},
    };
    // A declaration overrides the encoding set before setText: "utf-8" gives UTF-8 whatever its
    // case. In the empty case ISO-8859-1 is set explicitly, so that row checks a text with no
    // declaration. ISO output writes ø as the byte 0xF8, and UTF-8 output writes it as C3 B8, with
    // the name spelled "UTF-8".
    for (const auto& c : cases) {
        TXMLDoc doc;
        doc.setEncoding(TXMLEncoding::encUTF8);
        if (c.decl.empty()) doc.setEncoding(TXMLEncoding::encISO8859);
        doc.setText(std::u16string(c.decl) + u"<r>ø</r>");
        EXPECT_EQ(doc.encoding(), c.expected);
        std::ostringstream out;
        doc.save(out);
        std::string expected = c.expected == TXMLEncoding::encUTF8
                                   ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xC3\xB8</r>"
                                   : "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xF8</r>";
        EXPECT_EQ(out.str(), expected);
    }
}

// Characters that ISO-8859-1 cannot hold are written as decimal references: € becomes &#8364;, and
// the emoji becomes one reference for the whole code point, 128512, rather than two surrogates.
// U+0085 is also written as a reference, although it is below 0x100. Loading decodes all of them
// back.
TEST(XmlEncoding, CharactersOutsideLatin1SurviveAnIsoFile) {
    TXMLDoc doc;
    doc.getElement(u"r").setValue(u"€ ő \U0001F600 \u0085");
    doc.getElement(u"r").setAttrib(u"a", u"ő");
    std::ostringstream out;
    doc.save(out);
    EXPECT_EQ(out.str(),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"&#337;\">&#8364; &#337; &#128512; &#133;</r>");
    std::istringstream in(out.str());
    TXMLDoc back;
    back.load(in);
    EXPECT_EQ(back.root()->valueText(), u"€ ő \U0001F600 \u0085");
    EXPECT_EQ(back.root()->getAttrib(u"a"), u"ő");
}

// A byte order mark selects UTF-8 or UTF-16 in either byte order. Without a mark or a declaration
// the bytes are read as Windows-1252, so 0x80 becomes €. When UTF-8 is declared but the bytes are
// not valid UTF-8, they are read as single bytes instead.
TEST(XmlEncoding, FileDecoding) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string value;
    } cases[] = {
        {"no mark, no declaration: Windows-1252", "<r>\xE6\xF8\xE5\x80</r>", u"æøå€"},
        {"UTF-8 mark", "\xEF\xBB\xBF<r>\xC3\xA6</r>", u"æ"},
        {"UTF-16 LE mark", std::string("\xFF\xFE<\0r\0>\0\xE6\0<\0/\0r\0>\0", 18), u"æ"},
        {"UTF-16 BE mark", std::string("\xFE\xFF\0<\0r\0>\0\xE6\0<\0/\0r\0>", 18), u"æ"},
        {"UTF-8 declared, no mark", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xC3\xA6</r>", u"æ"},
        {"UTF-8 declared but not UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xE6</r>", u"æ"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.bytes);
        TXMLDoc doc;
        doc.load(in);
        EXPECT_EQ(doc.root()->valueText(), c.value) << c.name;
    }
}

TEST(XmlFiles, SaveAndLoadRoundTripThroughAFile) {
    TempDir dir;
    auto file = dir / "Configurations.xml";
    TXMLDoc doc;
    doc.setEncoding(TXMLEncoding::encUTF8);
    doc.setFormattedOutput(true);
    doc.getElement(u"cfg\\produkt").setAttrib(u"navn", u"Lån æøå");
    doc.getElement(u"cfg\\produkt\\id").setValue(42);
    doc.save(file);
    doc.getElement(u"cfg\\produkt\\id").setValue(43);
    // After the second save the directory holds exactly one file, so the save left no other file
    // behind.
    doc.save(file);  // replaces the file

    TXMLDoc back;
    back.load(file);
    EXPECT_EQ(back.encoding(), TXMLEncoding::encUTF8);
    EXPECT_EQ(back.getElement(u"cfg\\produkt").getAttrib(u"navn"), u"Lån æøå");
    EXPECT_EQ(back.getElement(u"cfg\\produkt\\id").valueText(), u"43");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Saving without a root throws and creates no file. Loading a missing file throws EFOpenError from
// the file utilities.
TEST(XmlFiles, SavingWithoutRootAndLoadingAMissingFileFail) {
    TempDir dir;
    TXMLDoc doc;
    EXPECT_EQ(errorOf([&] { doc.save(dir / "x.xml"); }), "Kan ikke lagre XML uten rotelement");
    EXPECT_FALSE(std::filesystem::exists(dir / "x.xml"));
    EXPECT_THROW(doc.load(dir / "missing.xml"), mirvo::utils::EFOpenError);
}

TEST(XmlFiles, FailedSaveLeavesTheOldFile) {
    TempDir dir;
    auto file = dir / "Defaults.xml";
    TXMLDoc doc;
    doc.getElement(u"old");
    doc.save(file);
    std::string before = mirvo::test::readBytes(file);
    TXMLDoc other;
    other.getElement(u"new").setValue(std::u16string(4096, u'x'));
    {
        // The disk "fills up" half-way through the new content.
        mirvo::test::FileSizeLimit limit(1024);
        EXPECT_ANY_THROW(other.save(file));
    }
    // The old bytes are unchanged and no partial file remains, so the failed save did not write
    // into the target in place.
    EXPECT_EQ(mirvo::test::readBytes(file), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// In read-only mode a lookup that would create a path throws, while setText still loads. Looking
// up a path that already exists is allowed. Every change throws EXMLReadOnly: setting a value or
// attribute, adding a child, a list item or text, and setting CDATA.
TEST(XmlReadOnly, ChangesAreRefusedButLoadingWorks) {
    TXMLDoc doc;
    doc.setReadOnly(true);
    EXPECT_THROW(doc.getElement(u"r"), EXMLReadOnly);
    doc.setText(u"<r a=\"1\"><b>2</b></r>");
    TXMLElement& r = *doc.root();
    EXPECT_EQ(doc.getElement(u"r\\b").valueText(), u"2");  // existing path: no change
    EXPECT_THROW(r.setAttrib(u"a", u"2"), EXMLReadOnly);
    EXPECT_THROW(r.getChild(u"c"), EXMLReadOnly);
    EXPECT_THROW(r.getList(u"b").add(), EXMLReadOnly);
    EXPECT_THROW(doc.getElement(u"r\\b").setValue(u"3"), EXMLReadOnly);
    EXPECT_THROW(r.setCData(true), EXMLReadOnly);
    EXPECT_THROW(r.add(u"<c/>"), EXMLReadOnly);
    try {
        r.setValue(u"x");
    } catch (const EXML& e) {
        EXPECT_STREQ(e.what(), "XML-dokument er i readonly modus");
    }
    // The written text shows that none of the refused changes reached the tree.
    EXPECT_EQ(doc.text(), u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"1\"><b>2</b></r>");
}

TEST(XmlList, CountItemsAndAdd) {
    auto doc = parsed(u"<r><p>1</p><q/><p>2</p></r>");
    // getList returns the same object on every call. It counts only the children named "p",
    // skipping "q", and getItem indexes among those; an index past the end throws
    // std::out_of_range.
    TXMLList& list = doc->root()->getList(u"p");
    EXPECT_EQ(&doc->root()->getList(u"p"), &list);
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(list.getItem(1).valueText(), u"2");
    EXPECT_THROW(list.getItem(2), std::out_of_range);
    list.add().setValue(u"3");
    EXPECT_EQ(list.count(), 3u);
    // The added item is appended after all the children, so among p, q, p and the new p it sits at
    // index 3.
    EXPECT_EQ(doc->root()->getChildByIndex(3).valueText(), u"3");
    // Clearing the element keeps the view usable.
    doc->root()->clear();
    EXPECT_EQ(list.count(), 0u);
}

// With seekListAttribute the name is either an attribute of the item or a child path, a blank,
// then an attribute ("sub k"). With seekListChild it is a path to a child whose value is compared.
// Values are compared without regard to case, including Å, and indexOf gives -1 when nothing
// matches.
TEST(XmlList, Searches) {
    auto doc = parsed(
        u"<r><p id=\"A\"><navn>Lån</navn><sub k=\"x\"/></p>"
        u"<p id=\"b\"><navn>Rammelån</navn><sub k=\"Y\"/><deep><v>Z</v></deep></p></r>");
    TXMLList& list = doc->root()->getList(u"p");
    using K = TListSeekKind;
    struct Case {
        std::u16string_view name, value;
        K kind;
        int index;
    } cases[] = {
        {u"id", u"B", K::seekListAttribute, 1},
        {u"id", u"a", K::seekListAttribute, 0},
        {u"id", u"c", K::seekListAttribute, -1},
        {u"sub k", u"y", K::seekListAttribute, 1},
        {u"sub k", u"z", K::seekListAttribute, -1},
        {u"navn", u"RAMMELÅN", K::seekListChild, 1},
        {u"deep\\v", u"z", K::seekListChild, 1},
        {u"deep\\v", u"q", K::seekListChild, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(list.indexOf(c.name, c.value, c.kind), c.index) << toUtf8(c.name);
    // A child search returns the matched child itself (v), while an attribute search through "sub
    // k" returns the list item, not the sub element.
    EXPECT_EQ(list.seekElement(u"deep\\v", u"z", K::seekListChild)->name(), u"v");
    EXPECT_EQ(list.seekElement(u"sub k", u"x", K::seekListAttribute), &list.getItem(0));
    EXPECT_EQ(list.seekElement(u"id", u"none", K::seekListAttribute), nullptr);
    // Searching never creates anything.
    EXPECT_EQ(doc->root()->getList(u"p").getItem(0).childCount(), 2u);
}

// add parses the text and appends the elements it finds after the existing child a, so b lands at
// index 1.
TEST(XmlElement, AddTextAppendsChildren) {
    TXMLDoc doc;
    TXMLElement& r = doc.getElement(u"r");
    r.getChild(u"a");
    r.add(u"<b x=\"1\">2</b><c/>");
    EXPECT_EQ(r.childCount(), 3u);
    EXPECT_EQ(r.getChildByIndex(1).getAttrib(u"x"), u"1");
    // A closing tag may not climb out of the element being loaded into.
    EXPECT_ANY_THROW(doc.getElement(u"r\\a").add(u"</a><evil/>"));
    EXPECT_FALSE(doc.exists(u"r\\evil"));
    // setText replaces all the children of r, leaving one.
    r.setText(u"<only/>");
    EXPECT_EQ(r.childCount(), 1u);
    doc.setHeaderEnabled(false);
    // An element's text() writes that element alone; there is no header because it is switched
    // off.
    EXPECT_EQ(r.text(), u"<r><only/></r>");
}

// The copy outlives the source document. The value and the attributes are copied, but the CDATA
// flag and the comments are not.
TEST(XmlElement, AddDocumentCopiesTheRootDeeply) {
    auto other = parsed(u"<!-- c --><sak nr=\"1\"><![CDATA[v]]><lan><id>7</id></lan></sak>");
    TXMLDoc doc;
    TXMLElement& r = doc.getElement(u"r");
    TXMLElement* copy = r.add(*other);
    ASSERT_NE(copy, nullptr);
    other.reset();
    EXPECT_EQ(copy->parent(), &r);
    EXPECT_EQ(copy->getAttrib(u"nr"), u"1");
    EXPECT_EQ(copy->valueText(), u"v");
    EXPECT_FALSE(copy->cData());
    EXPECT_TRUE(copy->comments().empty());
    EXPECT_EQ(doc.getElement(u"r\\sak\\lan\\id").valueText(), u"7");
    // A document copied into itself is copied as it was before the copy.
    r.add(doc);
    EXPECT_EQ(doc.getElement(u"r\\r\\sak\\lan\\id").valueText(), u"7");
    EXPECT_FALSE(doc.exists(u"r\\r\\r"));
    TXMLDoc empty;
    // A document without a root copies nothing and returns nullptr.
    EXPECT_EQ(r.add(empty), nullptr);
}

TEST(XmlElement, ElementSaveAndLoadUseTheDocumentEncoding) {
    TempDir dir;
    TXMLDoc doc;
    doc.setEncoding(TXMLEncoding::encUTF8);
    doc.getElement(u"r\\sak").setValue(u"æ");
    // Saving an element writes it as the root of a new file, with the header and encoding of its
    // document.
    doc.getElement(u"r\\sak").save(dir / "sak.xml");
    EXPECT_EQ(mirvo::test::readBytes(dir / "sak.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sak>\xC3\xA6</sak>");
    TXMLDoc target;
    target.setEncoding(TXMLEncoding::encUTF8);
    // Loading into x parses the file and adds its root as a child of x, which gives the path
    // x\sak.
    target.getElement(u"x").load(dir / "sak.xml");
    EXPECT_EQ(target.getElement(u"x\\sak").valueText(), u"æ");
}
