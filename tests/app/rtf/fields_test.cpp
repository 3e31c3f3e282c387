/*
 * Tests the field evaluator TKVFieldComputer and its helpers: evaluateFieldExpression for
 * formulas, the fieldfmt number, date and case functions, and full field evaluation through
 * computeFieldLL with merge data, included files and whole-document merging with flettRTFFelt. The
 * Fields fixture fixes the clock and collects log lines so every output is exact; FieldFiles adds
 * a per-process temporary directory that relative include paths resolve against. Instructions are
 * RTF text, so a doubled backslash pair in a C++ literal such as "\\\\#" reaches the parser as an
 * escaped backslash followed by the switch letter.
 */
#include "app/rtf/fieldcomputer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/rtf/fieldexpr.h"
#include "app/rtf/fieldformat.h"
#include "common/text/encoding.h"

namespace mirvo::rtf {
namespace {

using mirvo::text::fromUtf8;

// 5 March 2024 14:07:09: 45356 days after 30 December 1899.
constexpr double FixedNow = 45356 + (14 * 3600 + 7 * 60 + 9) / 86400.0;

// Pins Now to FixedNow so DATE and TIME always give 5 March 2024 14:07, and appends each log line
// for the tests that inspect them.
class Fields : public ::testing::Test {
protected:
    Fields() {
        c.Now = [] { return FixedNow; };
        c.OnLog = [this](std::string_view l) { logLines.emplace_back(l); };
    }

    // The new result of a field with this instruction (RTF), nothing when it fails.
    std::optional<std::string> eval(const std::string& inst, int fmtnum = 1) {
        TRtfFieldParser f;
        f.fldinst = "{\\*\\fldinst " + inst + "}";
        f.fldrslt = "{\\fldrslt old}";
        // A failing evaluation must leave the old result untouched; this is checked for every
        // failing case.
        if (!c.computeFieldLL(reader, f, fmtnum)) {
            EXPECT_EQ(f.fldrslt, "{\\fldrslt old}");
            return std::nullopt;
        }
        // Returns only the content of the new result group, so expectations need no group markup.
        return groupContent(f.fldrslt);
    }
    // Attaches the merge data only for this call and detaches it after, so a plain eval always
    // runs without merge data.
    std::optional<std::string> evalWith(const std::string& inst) {
        c.FData = &data;
        auto r = eval(inst);
        c.FData = nullptr;
        return r;
    }
    // Stores a merge value, converting both UTF-8 arguments with fromUtf8.
    void set(const char* name, const char* value) { data.setValue(fromUtf8(name), fromUtf8(value)); }

    TKVFieldComputer c;
    TRtfFileSettings settings;
    // The reader works on settings, so fonts and colours taken over from included RTF files land
    // there for the tests to inspect.
    TRtfFileParser reader{settings};
    TMergeValueMap data;
    std::vector<std::string> logLines;
};

// The cases expect the comma to separate arguments in SUM(1,2,3) yet to mark the decimal in "1,5"
// and in SUM(1,5;2), where the semicolon separates. ROUND takes a half to the even neighbour (2,5
// to 2, 3,5 to 4), letters trailing a number are ignored, and SIGN(0), unknown names and division
// by zero give no value.
TEST(FieldExpression, ValuesAndSeparators) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1,5", 1.5},           {"1.5", 1.5},           {"SUM(1,2,3)", 6},   {"SUM(1,5;2)", 3.5},
        {"2=2", 1},             {"2=3", 0},             {"2 + 3 * 4", 14},   {"-(2+3)", -5},
        {"10abc", 10},          {"ROUND(2,5;0)", 2},    {"ROUND(3,5;0)", 4}, {"ROUND(1234;-2)", 1200},
        {"MOD(7;3)", 1},        {"max(1;9;3)", 9},      {"AVERAGE(2;4)", 3}, {"IF(0;1;2)", 2},
        {"AND(1;0)", 0},        {"OR(0;2)", 1},         {"ABS(-3)", 3},      {"INT(-2,7)", -2},
        {"SIGN(-4)", -1},       {"SIGN(0)", std::nullopt}, {"COUNT(1;2;3;4)", 4}, {"TRUE", 1},
        {"abc", std::nullopt},  {"", std::nullopt},     {"1/0", std::nullopt}, {"SUMX(1)", std::nullopt},
    };
    for (const auto& cs : cases) {
        auto v = evaluateFieldExpression(cs.text);
        // Presence is checked before value, so a case expecting failure fails if any value comes
        // back.
        ASSERT_EQ(v.has_value(), cs.value.has_value()) << cs.text;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *cs.value) << cs.text;
        }
    }
}

TEST(FieldExpression, MalformedInputFailsQuietly) {
    // Very deep parentheses and long chains of unary minus must fail rather than produce a value.
    EXPECT_FALSE(evaluateFieldExpression(std::string(100000, '(') + "1"));
    EXPECT_FALSE(evaluateFieldExpression(std::string(100000, '-') + "1"));
    std::string many = "SUM(";
    for (int i = 0; i < 200; ++i) many += "1;";
    many += "1)";
    EXPECT_DOUBLE_EQ(*evaluateFieldExpression(many), 50);  // room for 50 arguments, the rest dropped
    EXPECT_FALSE(evaluateFieldExpression(std::string(400, '9')));  // no finite value
}

// Patterns use a space to group thousands and a comma for decimals; a second section formats
// negatives and a third formats zero, as "null" shows.
TEST(FieldFormat, NumberPatterns) {
    struct Case {
        double v;
        const char* pattern;
        const char* out;
    } cases[] = {
        {1234.5, "#,##0.00", "1 234,50"}, {0.5, "#.##", ",5"},       {-2.26, "0.0;(0.0)", "(2,3)"},
        {0, "0.0;-0.0;\"null\"", "null"}, {-7, "0", "-7"},           {1234567, "#,##0", "1 234 567"},
        {3, "\"kr \"0.00", "kr 3,00"},    {12.345, "0.0#", "12,35"}, {12.3, "0.0#", "12,3"},
    };
    for (const auto& cs : cases) EXPECT_EQ(mirvo::rtf::fieldfmt::formatNumber(cs.v, cs.pattern).value_or("<none>"), cs.out) << cs.pattern;
    EXPECT_FALSE(mirvo::rtf::fieldfmt::formatNumber(1, "abc"));
    // A pattern with no number placeholders, or a value as large as 1e300 under "0", gives no
    // result.
    EXPECT_FALSE(mirvo::rtf::fieldfmt::formatNumber(1e300, "0"));
    // readNumber accepts a comma decimal and surrounding spaces but refuses a dot decimal and an
    // overlong digit string.
    EXPECT_EQ(*mirvo::rtf::fieldfmt::readNumber(" -12,5 "), -12.5);
    EXPECT_FALSE(mirvo::rtf::fieldfmt::readNumber("12.5"));
    EXPECT_FALSE(mirvo::rtf::fieldfmt::readNumber(std::string(500, '9')));
}

TEST(FieldFormat, DatesAndCase) {
    // Dates read as day.month.year with an optional time; 29 February is accepted in 2024 while 30
    // February and plain words are refused.
    auto t = mirvo::rtf::fieldfmt::readDateTime("29.02.2024 08:05");
    ASSERT_TRUE(t);
    EXPECT_EQ(mirvo::rtf::fieldfmt::formatDateTime(*t, "dddd d. mmmm yyyy hh:mm"), "torsdag 29. februar 2024 08:05");
    EXPECT_FALSE(mirvo::rtf::fieldfmt::readDateTime("30.02.2024"));
    EXPECT_FALSE(mirvo::rtf::fieldfmt::readDateTime("hello"));
    EXPECT_EQ(mirvo::rtf::fieldfmt::formatDateTime(*mirvo::rtf::fieldfmt::readDateTime("23:59:58"), "hh:nn:ss"), "23:59:58");

    using mirvo::rtf::fieldfmt::TCaseMode;
    // firstcap raises only the first letter of the whole text; caps raises the first letter of
    // each word.
    EXPECT_EQ(mirvo::rtf::fieldfmt::convertCase("ole hansen", TCaseMode::firstcap), "Ole hansen");
    EXPECT_EQ(mirvo::rtf::fieldfmt::convertCase("ole hansen", TCaseMode::caps), "Ole Hansen");
    EXPECT_EQ(mirvo::rtf::fieldfmt::convertCase("ole hansen", TCaseMode::upper), "OLE HANSEN");
    EXPECT_EQ(mirvo::rtf::fieldfmt::convertCase("OLE 2B", TCaseMode::lower), "ole 2b");
    EXPECT_EQ(mirvo::rtf::fieldfmt::convertCase("{\\b ole} \\'e6re", TCaseMode::upper), "{\\b OLE} \\'e6re");  // a control symbol runs on over letters
    EXPECT_EQ(mirvo::rtf::fieldfmt::convertCase("\xe6re", TCaseMode::upper), "\xe6RE");  // first letter: a to z only
}

// Each case expects no new result: unknown and lower-case command names, FILLIN, "=" formulas, and
// TITLE when the document has no information group.
TEST_F(Fields, UnknownOrLowerCaseCommandsKeepTheOldResult) {
    EXPECT_FALSE(eval("NOSUCH 1"));
    EXPECT_FALSE(eval("mergefield x"));
    EXPECT_FALSE(eval("FILLIN \"q\""));
    EXPECT_FALSE(eval("= 1+2"));
    EXPECT_FALSE(eval("TITLE"));  // no information group
}

// Numbers compare by value, so 10 > 9, negatives order correctly and "1,50" equals "1.5"; other
// words compare as written, two empty quoted texts are equal, and the unknown operator ~ yields
// the false text B.
TEST_F(Fields, ConditionsCompareKeysNotTexts) {
    struct Case {
        const char* inst;
        const char* out;
    } cases[] = {
        {"IF 5 > 3 A B", "A"},         {"COMPARE 2 <= 1", "0"},       {"IF 1 ~ 1 A B", "B"},
        {"IF 10 > 9 ja nei", "ja"},    {"IF -1 > -2 ja nei", "ja"},   {"IF -3 < 2 ja nei", "ja"},
        {"IF abc = abc ja nei", "ja"}, {"IF abc = abd ja nei", "nei"}, {"COMPARE 1,50 = 1.5", "1"},
        {"IF \"\" = \"\" tom ikke", "tom"},
    };
    for (const auto& cs : cases) EXPECT_EQ(eval(cs.inst).value_or("<fail>"), cs.out) << cs.inst;
    // The comparison is logged with its keys and outcome.
    logLines.clear();
    // The log was cleared first, so its first line belongs to this comparison and must name the =
    // operator and end in the outcome " ja".
    eval("COMPARE 2 = 2");
    ASSERT_FALSE(logLines.empty());
    EXPECT_NE(logLines.front().find(" = "), std::string::npos);
    EXPECT_EQ(logLines.front().substr(logLines.front().size() - 3), " ja");
}

TEST_F(Fields, IfKeepsTheFormattingOfItsTexts) {
    EXPECT_EQ(*eval("IF 1 = 1 {\\b \"fet tekst\"} nei"), "{\\b fet tekst}");  // the open group is closed
    // The MERGEFORMAT switch is dropped and the chosen text loses its quotes.
    EXPECT_EQ(*eval("IF 1 = 1 \"fet tekst\" nei \\\\* MERGEFORMAT"), "fet tekst");
}

TEST_F(Fields, NumberAndDateSwitches) {
    set("belop", "1234,5");
    set("tekst", "hei");
    set("dato", "05.03.2024");
    EXPECT_EQ(*evalWith("MERGEFIELD belop \\\\# \"#,##0.00\""), "1 234,50");
    // With the decimal switch set to "." the expected output uses a dot instead of the comma.
    EXPECT_EQ(*evalWith("MERGEFIELD belop \\\\# \"0.0\" \\\\d ."), "1234.5");
    // A missing field formats as zero under a number pattern, text that is not a number stays as
    // it is, and the same text under a date pattern becomes empty.
    EXPECT_EQ(*evalWith("MERGEFIELD mangler \\\\# \"0.00\""), "0,00");
    EXPECT_EQ(*evalWith("MERGEFIELD tekst \\\\# \"0.00\""), "hei");
    EXPECT_EQ(*evalWith("MERGEFIELD tekst \\\\@ \"dd.mm.yyyy\""), "");
    EXPECT_EQ(*evalWith("MERGEFIELD dato \\\\@ \"d. mmmm yyyy\""), "5. mars 2024");
    // Typographic quotes in a pattern are literal marks.
    EXPECT_EQ(*evalWith("MERGEFIELD belop \\\\# \\ldblquote 0\\lquote  kr\\rquote \\rdblquote"), "1235 kr");
}

// The calls depend on order: FMTS sets default number and date patterns that hold for later fields
// until a bare FMTS clears them, so COMPARE's 1 shows as 1,00 and DATE as 5.3.24 in between.
TEST_F(Fields, ClockAndDefaultFormats) {
    EXPECT_EQ(*eval("TIME"), "14:07");
    EXPECT_EQ(*eval("DATE"), "05.03.2024");
    EXPECT_EQ(*eval("DATE \\\\@ \"yyyy-mm-dd hh:mm\""), "2024-03-05 14:07");
    ASSERT_TRUE(eval("PRIVATE $$SC FMTS \\\\# \"0.00\" \\\\@ \"d.m.yy\""));
    EXPECT_EQ(*eval("COMPARE 1 = 1"), "1,00");
    EXPECT_EQ(*eval("DATE"), "5.3.24");
    EXPECT_EQ(*eval("TIME"), "14:07");  // the default date format is not for TIME
    ASSERT_TRUE(eval("PRIVATE $$SC FMTS"));
    EXPECT_EQ(*eval("COMPARE 1 = 1"), "1");
}

TEST_F(Fields, QuoteCharactersAndNesting) {
    // Each number is a character code: 72 and 105 give "Hi", while 13 comes back as an RTF hex
    // escape.
    EXPECT_EQ(*eval("QUOTE 72 105"), "Hi");
    EXPECT_EQ(*eval("QUOTE 13"), "\\'0d");
    // With fmtnum 0 the quotes stay in the result.
    EXPECT_EQ(*eval("QUOTE \"a b\"", 0), "\"a b\"");
    // The nested field is evaluated first and its result "a b" is compared.
    EXPECT_EQ(*eval("IF {\\field{\\*\\fldinst QUOTE \"a b\"}{\\fldrslt x}} = \"a b\" ja nei"), "ja");
    // A nested field that fails gives its old result.
    EXPECT_EQ(*eval("IF {\\field{\\*\\fldinst NOSUCH}{\\fldrslt 7}} = 7 ja nei"), "ja");
}

TEST_F(Fields, MergeFieldValues) {
    set("navn", "ole hansen");
    set("alias", "@navn");
    set("rik", "\\rtf1 {\\b fet}");
    set("sti", "c:\\mappe");
    set("linjer", "a\r\nb\nc");
    set("skjev", "a}");
    EXPECT_EQ(*evalWith("MERGEFIELD navn \\\\* FIRSTCAP"), "Ole hansen");
    EXPECT_EQ(*evalWith("MERGEFIELD navn \\\\*CAPS"), "Ole Hansen");
    // A value starting with @ refers to another field, so alias gives the text of navn, here in
    // upper case.
    EXPECT_EQ(*evalWith("MERGEFIELD alias \\\\* UPPER"), "OLE HANSEN");
    // A value starting with \rtf1 is inserted as RTF without that prefix; other values are
    // escaped: backslashes doubled, each line break preceded by a backslash, and an unbalanced
    // brace balanced by wrapping the value in a group.
    EXPECT_EQ(*evalWith("MERGEFIELD rik"), "{\\b fet}");
    EXPECT_EQ(*evalWith("MERGEFIELD sti"), "c:\\\\mappe");
    EXPECT_EQ(*evalWith("MERGEFIELD linjer"), "a\\\r\nb\\\nc");
    EXPECT_EQ(*evalWith("MERGEFIELD skjev"), "{a}");
    // An unknown field gives an empty result rather than failing.
    EXPECT_EQ(*evalWith("MERGEFIELD ukjent"), "");
    EXPECT_EQ(*evalWith("IF @navn = \"ole hansen\" ja nei"), "ja");
    // With VisFeltNamn set, a field shows its name instead of its value, and a FORMTEXT field its
    // form field name.
    c.VisFeltNamn = true;
    EXPECT_EQ(*evalWith("MERGEFIELD navn"), "navn");
    EXPECT_EQ(*evalWith("FORMTEXT {\\*\\formfield{\\*\\ffname felt1}}"), "felt1");
}

TEST_F(Fields, PrivateCommandsWriteMergeData) {
    // Without merge data SET fails and keeps the old result.
    EXPECT_FALSE(eval("PRIVATE $$SC SET navn \"x\""));  // no merge data
    ASSERT_TRUE(evalWith("PRIVATE $$SC SET navn 72 105 \" der\""));
    // The quoted text and character codes are joined, and the value set as "navn" is found as
    // "NAVN", so names match regardless of case.
    EXPECT_EQ(*data.getValue(u"NAVN"), u"Hi der");
    ASSERT_TRUE(evalWith("PRIVATE $$SC IFBLANK navn \"ny\""));
    // IFBLANK writes only when the value is missing or empty: navn keeps its text while tom gets
    // "ny".
    EXPECT_EQ(*data.getValue(u"navn"), u"Hi der");
    ASSERT_TRUE(evalWith("PRIVATE $$SC IFBLANK tom \"ny\""));
    EXPECT_EQ(*data.getValue(u"tom"), u"ny");
    ASSERT_TRUE(evalWith("PRIVATE $$SC VARTEXT omtale {\\b fet} tekst"));
    // VARTEXT stores the rest of the instruction as RTF, marked with the \rtf1 prefix that
    // MERGEFIELD strips again.
    EXPECT_EQ(mirvo::text::toUtf8(*data.getValue(u"omtale")), "\\rtf1 {\\b fet} tekst");
    EXPECT_EQ(*evalWith("MERGEFIELD omtale"), "{\\b fet} tekst");
    EXPECT_EQ(*eval("PRIVATE $$SC USEPAGESIZE"), "\\uselogicalpagesize1 ");
    EXPECT_EQ(*eval("PRIVATE $$SC REM hva som helst"), "");
    EXPECT_FALSE(eval("PRIVATE $$SC SCRIPT x"));
}

// Gives each test process its own temporary directory, makes it the base for relative include
// paths through filepath, and removes it with all its files when the test ends.
class FieldFiles : public Fields {
protected:
    FieldFiles() {
        dir = std::filesystem::temp_directory_path() / ("mirvo_fields_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        c.filepath = dir / "main.rtf";
    }
    ~FieldFiles() override { std::filesystem::remove_all(dir); }
    // Writes the bytes in binary mode so line endings in test files stay exactly as given.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::filesystem::path dir;
};

TEST_F(FieldFiles, IncludeTextByKind) {
    write("notat.txt", "a\tb\r\nc\nd");
    write("x.doc", "?");
    write("del.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Courier;}}{\\colortbl;\\red0\\green0\\blue255;}"
                     "{\\header skip me}\\pard\\plain\\f0\\cf1 Inkludert\\par}");
    // Tabs become \tab and both CRLF and LF become \line.
    EXPECT_EQ(*eval("INCLUDETEXT notat.txt"), "a\\tab b\\line c\\line d");
    // An unknown extension puts an error text in the result and logs the same reason.
    EXPECT_EQ(*eval("INCLUDETEXT x.doc"), "ERROR!!! Ukjent filtype");
    EXPECT_EQ(logLines.back(), "RTF INCLUDETEXT ERR Ukjent filtype");
    EXPECT_EQ(eval("INCLUDETEXT mangler.txt")->rfind("ERROR!!! ", 0), 0u);
    // Without an extension the RTF file is found; its font and colour join the including document.
    settings.fontList.getDef(0).Name = u"Arial";
    settings.colorTable.colors = {clBlack, rgb(255, 0, 0)};
    std::string r = *eval("INCLUDETEXT del");
    EXPECT_EQ(r, "{\\pard\\f1 \\plain\\f1 \\f1 \\cf2 Inkludert\\par}");
    EXPECT_EQ(settings.fontList.find(1)->Name, u"Courier");
    EXPECT_EQ(settings.colorTable.getColor(2), rgb(0, 0, 255));
}

TEST_F(FieldFiles, IncludedDocumentIsReadAndLoopsEnd) {
    write("del.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Inne\\par}");
    write("loop.rtf", "{\\rtf1\\ansi\\pard x{\\field{\\*\\fldinst INCLUDETEXT loop.rtf}{\\fldrslt }}\\par}");
    auto doc = c.readRTFStream("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Ute "
                               "{\\field{\\*\\fldinst INCLUDETEXT del}{\\fldrslt gammel}}\\par}");
    ASSERT_GE(doc->sectionList()[0]->IList.itemCount(), 1);
    // loop.rtf includes itself; the item count bounded by MaxFieldDepth + 2 shows the repetition
    // stops.
    auto loopDoc = c.readRTFStream("{\\rtf1\\ansi\\pard {\\field{\\*\\fldinst INCLUDETEXT loop.rtf}{\\fldrslt }}\\par}");
    int items = loopDoc->sectionList()[0]->IList.itemCount();
    EXPECT_GT(items, 0);
    EXPECT_LE(items, MaxFieldDepth + 2);
}

TEST_F(FieldFiles, AnEndlessIncludedFileIsRefused) {
    // /dev/zero never ends, so reading the include has to stop at the size limit, which shows up
    // in the field's error text.
    std::filesystem::create_symlink("/dev/zero", dir / "null.txt");
    // As for any include that fails, the field shows the error.
    const std::string shown = eval("INCLUDETEXT " + (dir / "null.txt").string()).value_or("(ingen)");
    EXPECT_NE(shown.find("er for stor (mer enn 128 MB)"), std::string::npos) << shown;
    // readWholeFile throws EFileTooLarge once a file exceeds the given limit; a file of exactly
    // the limit is read whole.
    EXPECT_THROW(readWholeFile(dir / "null.txt", 1 << 20), EFileTooLarge);
    write("liten.txt", std::string(100, 'x'));
    EXPECT_EQ(readWholeFile(dir / "liten.txt", 100).size(), 100u);
    EXPECT_THROW(readWholeFile(dir / "liten.txt", 99), EFileTooLarge);
}

TEST_F(FieldFiles, IncludePicture) {
    write("bilde.png", std::string("\x89PNG", 4));
    // The PNG bytes appear as hex digits inside a \pngblip picture group.
    EXPECT_EQ(*eval("INCLUDEPICTURE bilde.png"), "{\\pict\\pngblip 89504E47}");
    EXPECT_FALSE(eval("INCLUDEPICTURE borte.png"));
    // With DoIncludePictures off the field is kept as a literal field with a \d switch and an
    // empty result.
    c.DoIncludePictures = false;
    EXPECT_EQ(*eval("INCLUDEPICTURE bilde.png"),
              "{\\literal\\field{\\*\\fldinst INCLUDEPICTURE bilde.png \\\\d }{\\fldrslt }}");
}

// Defaults set by FMTS in med.rtf must not carry into the next merged document, whether it is
// merged by the same TKVFieldComputer or by a new one.
TEST_F(FieldFiles, DefaultFormatsHoldOnlyForTheDocumentThatSetsThem) {
    write("med.rtf", "{\\rtf1\\ansi\\pard {\\field{\\*\\fldinst PRIVATE $$SC FMTS \\\\# \"0.00\"}{\\fldrslt }}"
                     "{\\field{\\*\\fldinst COMPARE 1 = 1}{\\fldrslt x}}\\par}");
    write("uten.rtf", "{\\rtf1\\ansi\\pard {\\field{\\*\\fldinst COMPARE 1 = 1}{\\fldrslt x}}\\par}");
    c.flettRTFFelt(dir / "med.rtf", dir / "med_ut.rtf", &data);
    EXPECT_NE(readWholeFile(dir / "med_ut.rtf").find("{1,00}"), std::string::npos) << readWholeFile(dir / "med_ut.rtf");
    // The next document, by the same reader or another, starts without them.
    c.flettRTFFelt(dir / "uten.rtf", dir / "uten_ut.rtf", &data);
    EXPECT_NE(readWholeFile(dir / "uten_ut.rtf").find("{1}"), std::string::npos) << readWholeFile(dir / "uten_ut.rtf");
    // Setting the defaults again just before shows that a second TKVFieldComputer does not see
    // them.
    c.flettRTFFelt(dir / "med.rtf", dir / "med_ut.rtf", &data);
    TKVFieldComputer other;
    other.flettRTFFelt(dir / "uten.rtf", dir / "annen_ut.rtf", &data);
    EXPECT_NE(readWholeFile(dir / "annen_ut.rtf").find("{1}"), std::string::npos) << readWholeFile(dir / "annen_ut.rtf");
}

TEST_F(FieldFiles, MergeModeWritesACopyWithoutFields) {
    write("brev.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\info{\\title Brev}}\\paperw11906 \\pard Kj\\'e6re "
                      "{\\field{\\*\\fldinst MERGEFIELD navn}{\\fldrslt \\'abnavn\\'bb}}!\\par}");
    set("navn", "Ola");
    // flettRTFFelt returns the document title and writes a copy where each field is replaced by
    // its result in a group, other control words such as \paperw are kept, and FData is reset
    // afterwards.
    auto title = c.flettRTFFelt(dir / "brev.rtf", dir / "ut.rtf", &data);
    EXPECT_EQ(title, u"Brev");
    std::string out = readWholeFile(dir / "ut.rtf");
    EXPECT_EQ(out.find("fldinst"), std::string::npos);
    EXPECT_EQ(out.find("\\field"), std::string::npos);
    EXPECT_NE(out.find("Kj\\'e6re {Ola}!"), std::string::npos) << out;
    EXPECT_NE(out.find("\\paperw11906"), std::string::npos);
    EXPECT_EQ(c.FData, nullptr);
    // The copy reads as a document with the merged text.
    auto doc = c.readRTFStream(out);
    EXPECT_EQ(doc->sectionList()[0]->IList.itemCount(), 1);

    write("props.rtf", "{\\rtf1{\\*\\userprops x}\\pard a\\par}");
    EXPECT_THROW(c.flettRTFFelt(dir / "props.rtf", dir / "p.rtf", &data), EFieldNotSupported);
    EXPECT_FALSE(std::filesystem::exists(dir / "p.rtf"));
}

// Passes when evaluation returns for 3000 nested fields, overlong numbers and patterns,
// out-of-range character codes and lone backslashes or quotes.
TEST_F(Fields, MalformedFieldsDoNotCrash) {
    std::string deep;
    for (int i = 0; i < 3000; ++i) deep += "{\\field{\\*\\fldinst IF ";
    deep += "1";
    for (int i = 0; i < 3000; ++i) deep += "}}";
    eval(deep);
    eval("IF " + std::string(5000, '9') + " > 1 a b");
    eval("MERGEFIELD x \\\\# \"" + std::string(3000, '0') + "\"");
    eval("QUOTE 99999999999999999999 -5 256");
    eval("\\\\");
    eval("\"");
    auto doc = c.readRTFStream("{\\rtf1 " + deep + " tail}");
    SUCCEED();
}

}  // namespace
}  // namespace mirvo::rtf
