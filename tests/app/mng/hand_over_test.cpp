// The hand-over from another program: a loan read from "parametere" and the
// answer written from a fresh calculation, on a small configuration with
// the fields a bank's own system sends (term amount and term as
// alternatives of one place, a period field) and on the shipped one.
#include "app/mng/data_mng.h"
#include "app/mng/hand_over.h"
#include "app/ui/xml/xml_doc.h"
#include "common/text/encoding.h"
#include "tests/support/qt_app.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/annuity.h"
#include "tests/support/configuration_file.h"
#include "tests/support/full_disk.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <regex>

using namespace mirvo::mng;
using mirvo::text::fromUtf8;
using mirvo::text::toUtf8;
using mirvo::test::readBytes;
using mirvo::test::TempDir;
using mirvo::test::writeBytes;
namespace fs = std::filesystem;
namespace op = mirvo::ui::config;

namespace {

std::string alt(const char* id, const char* kind, const char* fmt, const char* def, const char* script = "") {
    return std::string("<Alt ID=\"") + id + "\"><Kind>" + kind + "</Kind><State>input</State><LabelText>" + id +
           "</LabelText><IsDLLCalcField>True</IsDLLCalcField><InputFmt>" + fmt + "</InputFmt><DefaultValue>" + def +
           "</DefaultValue><EventScript><![CDATA[" + script + "]]></EventScript></Alt>";
}
std::string place(const std::string& alts) { return "<Item Type=\"Input\">" + alts + "</Item>"; }

std::string product(int id, const char* name, int group, const std::string& initial) {
    return "<Produkt ID=\"" + std::to_string(id) + "\"><Beskrivelse>" + name + "</Beskrivelse><Produktgruppe>" +
           std::to_string(group) + "</Produktgruppe><InputOppsettListe><Oppsett ID=\"Initial\" Type=\"Std\">" +
           initial + "</Oppsett><Oppsett ID=\"Changes\" Type=\"ChangesArr\">" +
           place(alt("RNTSATS", "num", "N2", "5")) + "</Oppsett></InputOppsettListe></Produkt>";
}

// Annuity and serial loans as a bank's own system knows them, and a
// framework product that answers to a loan type too.
std::string handOverConfig() {
    const std::string common = place(alt("LBELOP", "num", "T0", "1000000")) + place(alt("RNTSATS", "num", "N2", "4")) +
                               place(alt("UTBDTO", "datetime", "DD.MM.YYYY", "")) +
                               place(alt("FORFDTO", "datetime", "DD.MM.YYYY", "",
                                         "if (event == 'init' && f.isNull && !Initial.UTBDTO.isNull) {"
                                         " f.value = Initial.UTBDTO.value; f.addMonths(1); }")) +
                               place(alt("AVDRFRIHET", "period", "__ år  __ mnd", ""));
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Oppsett>" +
           product(1, "Annuitet", 1,
                   place(alt("LNTYPE", "text", "A", "ANNUITET")) + common +
                       place(alt("TERMBELOP", "num", "T0", "") + alt("LOPETID", "period", "__ år  __ mnd", "25"))) +
           product(2, "Serie", 1,
                   place(alt("LNTYPE", "text", "A", "SERIE")) + common +
                       place(alt("AVDRAG", "num", "T0", "") + alt("LOPETID", "period", "__ år  __ mnd", "25"))) +
           product(3, "Ramme", 2, place(alt("LNTYPE", "text", "A", "RAMME")) + place(alt("ORDBEVILGNING", "num", "T0", "1"))) +
           "</Oppsett>";
}

std::string handOverFile(const std::string& parametere) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mirvo>\n  <context><refid>REF-7</refid></context>\n"
           "  <parametere>" + parametere + "</parametere>\n</mirvo>\n";
}

// The text up to and with the first `end`, as a file cut short there.
std::string cutAfter(const std::string& text, const std::string& end) {
    return text.substr(0, text.find(end) + end.size());
}

class HandOver : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mirvo::test::ensureCoreApp(); }

    // Writes the small configuration into the test's own folder before useConfig reads it, so each
    // test starts from that file and not from the shipped one.
    void SetUp() override {
        writeBytes(dir / "Configurations.xml", handOverConfig());
        useConfig(dir / "Configurations.xml");
    }
    // Rebuilds the data manager over the given configuration file, with its defaults file and case
    // folder inside the temporary folder, and reports through the callback collected into errors
    // as "caption | text".
    void useConfig(const fs::path& file) {
        // The old manager is destroyed before the configuration it was built from is replaced.
        mng.reset();
        cfg = std::make_unique<op::TProduktOppsettListe>(mirvo::test::readOnlyConfiguration(file));
        mng = std::make_unique<TDataMng>(*cfg, dir / "Defaults.xml", dir / "Saker",
                                         [this](const std::u16string& caption, const std::u16string& text) {
                                             errors.push_back(toUtf8(caption) + " | " + toUtf8(text));
                                         });
        // A new manager has a new current case, so the hand-over files must be set again each time
        // the configuration changes, which is why this step lives here and not in SetUp.
        sak().setHandOver(files);
    }
    TPortfolioData& sak() { return mng->current(); }
    // Writes the input file and reads it into the case.
    TProductData& take(const std::string& parametere) {
        // Overwrites the input file on every call, so a loop of cases reads each case's own
        // parametere.
        writeBytes(files.input, handOverFile(parametere));
        sak().load(files.input);
        // The loaded loan is always item 0; the tests assert that a load leaves exactly one loan
        // in the case.
        return sak().getItem(0);
    }
    static TDataItem& item(TProductData& loan, std::u16string_view id) {
        // Throws rather than returning null so that a missing field stops the test with the
        // field's name instead of dereferencing null.
        TDataItem* i = loan.getSection(u"Initial")->getData(id);
        if (!i) throw std::runtime_error("no item " + toUtf8(id));
        return *i;
    }
    // The answer's "parametere" as name=value lines.
    std::string answerValues() const {
        // Reads the answer file fresh on every call, so it reflects the latest save.
        mirvo::ui::xml::TXMLDoc doc;
        doc.load(files.output);
        std::string lines;
        const auto* p = doc.root()->findChild(u"parametere");
        // Children are listed in file order, one name=value line each; a missing parametere
        // element gives an empty string.
        for (size_t i = 0; p && i < p->childCount(); ++i)
            lines += toUtf8(p->getChildByIndex(i).name()) + "=" + toUtf8(p->getChildByIndex(i).valueText()) + "\n";
        return lines;
    }
    std::string answerValue(const char16_t* name) const {
        mirvo::ui::xml::TXMLDoc doc;
        doc.load(files.output);
        // The path uses a backslash between element names; a missing element gives "<mangler>",
        // which no expected value equals.
        const auto* e = doc.root()->findChild(std::u16string(u"parametere\\") + name);
        return e ? toUtf8(e->valueText()) : "<mangler>";
    }

    // Declared before files, whose paths are built from dir; members are initialised in
    // declaration order.
    TempDir dir;
    THandOverFiles files{dir / "mirvo_input.xml", dir / "mirvo_output.xml"};
    // Declared before mng, so the manager is destroyed before the configuration.
    std::unique_ptr<op::TProduktOppsettListe> cfg;
    std::unique_ptr<TDataMng> mng;
    std::vector<std::string> errors;
};

TEST_F(HandOver, ParametereFillTheInitialWindowOfTheProductOfTheLoanType) {
    struct Case {
        const char* name;
        std::string parametere;
        int32_t product;
        // A null pointer means the field must be inactive or absent from the product.
        const char16_t* termbelop;  // value, or null when inactive
        const char16_t* lopetid;
        const char16_t* avdrag;
    } cases[] = {
        // A term amount beside a term is dropped: the term decides, and of
        // the two alternatives the one that comes last stays active.
        {"annuity with both", "<lntype>annuitet</lntype><termbelop>5000</termbelop><lopetid>20</lopetid>", 1, nullptr,
         u"20 år", nullptr},
        {"annuity with a term amount", "<lntype>ANNUITET</lntype><termbelop>5000</termbelop>", 1, u"5000", nullptr,
         nullptr},
        {"period in the answer's form", "<lntype>ANNUITET</lntype><lopetid>25aar 6mnd</lopetid>", 1, nullptr,
         u"25 år  6 mnd", nullptr},
        // A serial loan takes the (emptied) term amount as its repayment.
        {"serial with both", "<lntype>SERIE</lntype><termbelop>5000</termbelop><lopetid>20 år</lopetid>", 2, nullptr,
         u"20 år", nullptr},
        {"serial with a term amount", "<lntype>SERIE</lntype><termbelop>7000</termbelop>", 2, nullptr, nullptr, u"7000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TProductData& loan = take(c.parametere);
        // Five loads into the same case still leave a single loan, so each load replaces the
        // previous one.
        ASSERT_EQ(sak().count(), 1u);
        EXPECT_EQ(loan.productID(), c.product);
        // Reading a hand-over never creates the Changes section, although the product configures
        // one.
        EXPECT_EQ(loan.getSection(u"Changes"), nullptr);
        // A freshly read hand-over does not count as an unsaved change.
        EXPECT_FALSE(sak().changed());
        // An absent field passes only when null was expected; a present one must be active exactly
        // when a value is expected, and its text is compared only then.
        auto check = [&](const char16_t* id, const char16_t* expected) {
            TDataItem* i = loan.getSection(u"Initial")->getData(id);
            if (!i) {
                EXPECT_EQ(expected, nullptr) << toUtf8(id);
                return;
            }
            EXPECT_EQ(i->active(), expected != nullptr) << toUtf8(id);
            if (expected) {
                EXPECT_EQ(i->valueText(), expected) << toUtf8(id);
            }
        };
        check(u"TERMBELOP", c.termbelop);
        check(u"LOPETID", c.lopetid);
        check(u"AVDRAG", c.avdrag);
    }
}

TEST_F(HandOver, ValuesHandedOverComeBeforeTheInitScriptsSuggestions) {
    // LBELOP 1500000 must replace the configured default 1000000.
    TProductData& loan = take("<lntype>ANNUITET</lntype><utbdto>15.01.2025</utbdto><lbelop>1500000</lbelop><lopetid>25</lopetid>");
    EXPECT_EQ(item(loan, u"LBELOP").valueText(), u"1500000");
    // The first due date is suggested from the disbursement date handed over.
    EXPECT_EQ(item(loan, u"FORFDTO").valueText(), u"15.02.2025");
    EXPECT_TRUE(errors.empty()) << errors.front();
    // A repayment-free period is answered in the answer's period form.
    item(loan, u"AVDRFRIHET").setValue(mirvo::ui::script::TOleVariant::fromText(u"1 år  6 mnd"));
    sak().save();
    EXPECT_EQ(answerValue(u"avdrfrihet"), "1aar 6mnd");
}

TEST_F(HandOver, FilesThatCannotBeTakenOverAreRefusedNamingFileAndReason) {
    // The loan is added with no hand-over set, so adding it touches no hand-over file; the
    // hand-over is set again before the refusals.
    sak().setHandOver(std::nullopt);
    sak().add(1);
    sak().setHandOver(files);
    enum TKind { file, folder, fifo };
    struct Case {
        const char* name;
        std::string bytes;  // none: the file is missing
        std::string reason;
        TKind kind = file;
    } cases[] = {
        {"missing", "", "filen kan ikke åpnes"},
        {"a folder", "", "er en mappe, ikke en fil", folder},
        {"a FIFO nobody writes", "", "er ikke en vanlig fil", fifo},
        {"larger than any hand-over", handOverFile("<lntype>ANNUITET</lntype><notat>" +
                                                   std::string(size_t(17) << 20, 'x') + "</notat>"),
         "filen er for stor (mer enn 16 MB)"},
        // A number with text after it is not that number.
        {"term with trailing text", handOverFile("<lntype>ANNUITET</lntype><lopetid>20 x</lopetid>"),
         "lopetid: \"20 x\" er ikke en periode"},
        {"term with another field after it", handOverFile("<lntype>ANNUITET</lntype><lopetid>20;AVDRFRIHETY=10</lopetid>"),
         "lopetid: \"20;AVDRFRIHETY=10\""},
        {"date with another field after it", handOverFile("<lntype>ANNUITET</lntype><utbdto>15.01.2025;LBELOP=1</utbdto>"),
         "utbdto: \"15.01.2025;LBELOP=1\" inneholder \";\""},
        {"NUL in a value", handOverFile("<lntype>ANNUITET</lntype><lbelop>1000" + std::string(1, '\0') + "9</lbelop>"),
         "lbelop: verdien inneholder et NUL-tegn"},
        {"NUL as a reference", handOverFile("<lntype>ANNUITET</lntype><rntsats>4&#0;</rntsats>"), "rntsats"},
        // Bytes that are not what the file says it is.
        {"not UTF-8", handOverFile("<lntype>ANNUITET</lntype><notat>L\xE5n</notat>"),
         "ikke er gyldig i tegnsettet UTF-8"},
        {"not XML", "lntype=ANNUITET", "filen er ikke lesbar XML"},
        {"no parametere", "<mirvo><context/></mirvo>", "elementet \"parametere\" mangler"},
        {"unknown loan type", handOverFile("<lntype>BOLIG</lntype>"), "Ingen produkt passer til lånetypen \"BOLIG\""},
        {"no loan type", handOverFile("<lbelop>1</lbelop>"), "Ingen produkt passer til lånetypen (\"lntype\" mangler)"},
        {"framework loan", handOverFile("<lntype>RAMME</lntype>"),
         "VEV import/eksport kan kun utføres for nedbetalingslån!"},
        {"amount that is not a number", handOverFile("<lntype>ANNUITET</lntype><lbelop>1 500 000</lbelop>"),
         "lbelop: \"1 500 000\" er ikke et tall"},
        {"period without a number", handOverFile("<lntype>ANNUITET</lntype><lopetid>lenge</lopetid>"),
         "lopetid: \"lenge\" er ikke en periode"},
        // Written only up to the amount: the rest of the loan would be defaults.
        {"cut short", cutAfter(handOverFile("<lntype>ANNUITET</lntype><lbelop>1500000</lbelop><rntsats>4,5</rntsats>"),
                               "</lbelop>"),
         "filen er tom eller ufullstendig"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left; the folder case leaves an empty folder, which remove
        // can delete.
        fs::remove(files.input);
        if (c.kind == folder) fs::create_directory(files.input);
        // Nobody opens the FIFO for writing, so a blocking read would hang the test; the load must
        // turn it down as not a regular file.
        if (c.kind == fifo) ASSERT_EQ(::mkfifo(files.input.c_str(), 0600), 0);
        // Empty bytes write nothing, leaving the path missing, a folder or a FIFO.
        if (!c.bytes.empty()) writeBytes(files.input, c.bytes);
        try {
            sak().load(files.input);
            // Reached only when load returned without throwing.
            ADD_FAILURE() << "read";
        } catch (const EData& e) {
            const std::string text = toUtf8(e.message());
            // rfind at position 0 returning 0 means the message starts with this text and the
            // input file's path.
            EXPECT_EQ(text.rfind("Kan ikke lese overleveringsfilen \"" + files.input.string() + "\": ", 0), 0u) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
        // The case is as it was, and nothing is answered.
        ASSERT_EQ(sak().count(), 1u);
        EXPECT_EQ(sak().getItem(0).productID(), 1);
        // No refusal may write an answer file.
        EXPECT_FALSE(fs::exists(files.output));
    }
    fs::remove(files.input);
}

// Two programs started for hand-overs at once: the second gets neither the
// files nor the answer of the first, until the first lets them go.
TEST_F(HandOver, TheHandOverFilesAreHeldByOneProgramAtATime) {
    // The lock is held for as long as first lives.
    auto first = THandOverLock::tryTake(files);
    ASSERT_TRUE(first);
    EXPECT_FALSE(THandOverLock::tryTake(files));
    // The refusal text must say the files are in use.
    EXPECT_NE(toUtf8(handOverInUseText(files)).find("er i bruk"), std::string::npos);
    // Another folder's hand-over is another's.
    fs::create_directory(dir / "annen");
    // A lock on files in another folder succeeds while first is held; the temporary lock is
    // released at the end of this statement.
    EXPECT_TRUE(THandOverLock::tryTake({dir / "annen/mirvo_input.xml", dir / "annen/mirvo_output.xml"}));
    // Dropping the first lock makes the same files available again.
    first.reset();
    EXPECT_TRUE(THandOverLock::tryTake(files));
}

TEST_F(HandOver, TheAnswerCarriesTheCalculatedTermAmountAndLeavesTheInputAsItWas) {
    // The unknown element ukjent must neither break the load nor appear in the answer.
    const std::string input = handOverFile(
        "<lntype>ANNUITET</lntype><lbelop>2000000</lbelop><rntsats>5,25</rntsats><lopetid>20</lopetid>"
        "<utbdto>15.01.2025</utbdto><ukjent>x</ukjent>");
    writeBytes(files.input, input);
    sak().load(files.input);
    sak().save();
    // Saving must leave the input file byte for byte as it was.
    EXPECT_EQ(readBytes(files.input), input);
    // The loan's active fields, then the calculated term and term amount.
    EXPECT_EQ(answerValues(), "lntype=ANNUITET\nlbelop=2000000\nrntsats=5,25\nutbdto=15.01.2025\nforfdto=15.02.2025\n"
                              "lopetid=20aar\ntermbelop=" + answerValue(u"termbelop") + "\n");
    // 2 000 000 at 5.25 % yearly over 240 monthly terms, within one unit of the reference annuity.
    EXPECT_NEAR(std::stod(answerValue(u"termbelop")), mirvo::test::monthlyAnnuity(2000000, 5.25, 240), 1.0);
    mirvo::ui::xml::TXMLDoc doc;
    doc.load(files.output);
    EXPECT_EQ(toUtf8(doc.root()->findChild(u"context\\refid")->valueText()), "REF-7");
    // The generated stamp is checked only for the form YYYY-MM-DDTHH:MM:SS, with no time zone.
    EXPECT_TRUE(std::regex_match(toUtf8(doc.root()->findChild(u"context\\generated")->valueText()),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));
    // A successful answer leaves the case unchanged.
    EXPECT_FALSE(sak().changed());
}

TEST_F(HandOver, AGivenTermAmountIsAnsweredWithTheTermItTakes) {
    take("<lntype>ANNUITET</lntype><lbelop>2000000</lbelop><rntsats>5,25</rntsats><termbelop>15000</termbelop>"
         "<utbdto>15.01.2025</utbdto>");
    sak().save();
    // The number of monthly terms of 15 000 that pay off the loan, the
    // last one a part term.
    const double r = 0.0525 / 12;
    // n = ceil(-ln(1 - P·r/A) / ln(1 + r)): with P = 2 000 000, r = 0.004375 and A = 15 000, P·r/A
    // ≈ 0.5833, so n ≈ 0.8755 / 0.0043655 ≈ 200.5, giving 201.
    const int months = int(std::ceil(-std::log(1 - 2000000 * r / 15000) / std::log(1 + r)));
    // The months part is added only when it is not zero: 201 months gives "16aar 9mnd".
    const std::string term = std::to_string(months / 12) + "aar" + (months % 12 ? " " + std::to_string(months % 12) + "mnd" : "");
    EXPECT_EQ(answerValue(u"lopetid"), term);
    EXPECT_EQ(answerValue(u"termbelop"), "15000");
}

TEST_F(HandOver, NoAnswerIsWrittenWhenItCannotBeMadeRight) {
    take("<lntype>ANNUITET</lntype><lopetid>20</lopetid><utbdto>15.01.2025</utbdto>");
    // Returns the error message of the save, or "saved" when it did not throw; each call tries a
    // full save again.
    auto failure = [&](const fs::path& name = {}) {
        try {
            sak().save(name);
        } catch (const EData& e) {
            return toUtf8(e.message());
        }
        return std::string("saved");
    };
    // A file name: the answer has its own place.
    EXPECT_EQ(failure(dir / "sak.mvs"), "Kan ikke angi lagringsfilnavn når VeV import/eksport er aktivert");
    // The refused save writes nothing at the given name.
    EXPECT_FALSE(fs::exists(dir / "sak.mvs"));
    // A loan the library refuses.
    item(sak().getItem(0), u"UTBDTO").setValue(mirvo::ui::script::TOleVariant::fromText(u""));
    EXPECT_NE(failure().find("lånet kan ikke beregnes: Utbetalingsdato mangler!"), std::string::npos) << failure();
    item(sak().getItem(0), u"UTBDTO").setValue(mirvo::ui::script::TOleVariant::fromText(u"15.01.2025"));
    // The input file gone before the answer.
    const std::string input = readBytes(files.input);
    // The answer needs the input file read again, so its removal must stop the save; the file is
    // written back after.
    fs::remove(files.input);
    EXPECT_NE(failure().find("kan ikke leses igjen"), std::string::npos) << failure();
    writeBytes(files.input, input);
    // The answer's folder gone.
    sak().setHandOver(THandOverFiles{files.input, dir / "borte" / "mirvo_output.xml"});
    // The refusal names the answer's path, and the missing folder is not created.
    EXPECT_EQ(failure().rfind("Kan ikke skrive svaret til \"" + (dir / "borte" / "mirvo_output.xml").string() + "\": ", 0), 0u)
        << failure();
    EXPECT_FALSE(fs::exists(dir / "borte"));
    // The answer over the input file.
    sak().setHandOver(THandOverFiles{files.input, files.input});
    EXPECT_NE(failure().find("svarfilen kan ikke være overleveringsfilen selv"), std::string::npos);
    EXPECT_EQ(readBytes(files.input), input);
    EXPECT_FALSE(fs::exists(files.output));
}

TEST_F(HandOver, TheShippedProductsTakeTheTermInYearsAndMonths) {
    // The shipped configuration has no hand-over set on the rebuilt manager until useConfig sets
    // it again.
    useConfig(mirvo::test::dataFile("Configurations.xml"));
    TProductData& loan = take("<lntype>SERIE</lntype><lbelop>1200000</lbelop><rntsats>4</rntsats><lopetidm>3</lopetidm>"
                              "<lopetid>10aar 6mnd</lopetid><utbdto>15.01.2025</utbdto>");
    EXPECT_EQ(loan.description(), u"Serielån");
    // The shipped serial loan keeps years and months in separate fields; lopetid "10aar 6mnd"
    // gives 10 and 6, so the lopetidm 3 given before it does not decide the months.
    EXPECT_EQ(item(loan, u"LOPETIDY").valueText(), u"10");
    EXPECT_EQ(item(loan, u"LOPETIDM").valueText(), u"6");
    sak().save();
    EXPECT_EQ(answerValue(u"lopetid"), "10aar 6mnd");
    // A serial loan repays the same every month: 1 200 000 over 126 terms.
    EXPECT_NEAR(std::stod(answerValue(u"termbelop")), 1200000.0 / 126, 1.0);
}

TEST(HandOverTexts, PeriodsInFillOutMasks) {
    struct Case {
        std::u16string_view text, mask, expected;
    } cases[] = {
        {u"20", u"__aar __mnd __dgr", u"20aar"},
        {u"16 år og 9 mnd", u"__aar __mnd __dgr", u"16aar 9mnd"},
        {u"2 år, 2 mnd og 5 dg", u"__aar __mnd __dgr", u"2aar 2mnd 5dgr"},
        {u"20år 0mdr 0dgr", u"__aar __mnd __dgr", u"20aar 0mnd 0dgr"},
        {u"25aar 6mnd", u"__ år  __ mnd", u"25 år  6 mnd"},
        {u"7 måneder", u"__ år  __ mnd", u"7 mnd"},
        {u"3 år 0dgr", u"__ år  __ mnd", u"3 år"},
    };
    // A bare number is read as years, and each part of the text lands in the mask's place for that
    // unit; a zero part is kept when the mask has its place ("0mnd 0dgr") and dropped when it has
    // none ("3 år 0dgr" gives "3 år").
    for (const auto& c : cases) EXPECT_EQ(periodeIMaske(c.text, c.mask), c.expected) << toUtf8(c.text);
    // A period the mask has no place for is refused, not cut short.
    EXPECT_THROW(periodeIMaske(u"1 år 10 dager", u"__ år  __ mnd"), EData);
    EXPECT_THROW(periodeIMaske(u"", u"__ år  __ mnd"), EData);
}

TEST(HandOverTexts, NumbersWithAtMostTwoDecimals) {
    struct Case {
        double value;
        std::u16string_view expected;
    } cases[] = {{13476, u"13476"}, {13476.5, u"13476,5"}, {13476.456, u"13476,46"},
                 {0.04, u"0,04"},   {-12.1, u"-12,1"},     {9.999, u"10"}};
    // Rounded to two decimals, comma as separator and trailing zeros dropped: 13476.456 gives
    // "13476,46", and 9.999 rounds up to the whole "10".
    for (const auto& c : cases) EXPECT_EQ(svarTall(c.value), c.expected) << c.value;
}

}  // namespace

// On a full disk neither the answer nor a case is half-written, and each
// failure names the file and the reason in Norwegian.
TEST_F(HandOver, AFullDiskNamesTheFileAndTheReason) {
    // onFullDisk runs the lambda with a full disk at dir/disk and returns the text it collected,
    // or nothing when it cannot be set up.
    const auto text = mirvo::test::onFullDisk(dir / "disk", [this](const fs::path& disk) {
        std::string seen;
        TProductData& loan = take("<lntype>ANNUITET</lntype><lbelop>2000000</lbelop>");
        writeBytes(disk / "fyll", std::string(size_t(1) << 20, 'x'));  // as much as the disk takes
        try {
            // Written directly with the answer on the full disk, so the failure comes from writing
            // and not from reading the input.
            writeHandOverAnswer(loan, {files.input, disk / "mirvo_output.xml"});
            seen += "svar skrevet\n";
        } catch (const EData& e) {
            seen += toUtf8(e.message()) + "\n";
        }
        // Without a hand-over a save to a file name is allowed; with one it is refused, as a saved
        // file name is.
        sak().setHandOver(std::nullopt);
        try {
            sak().save(disk / "sak.mvs");
            seen += "sak lagret\n";
        } catch (const EData& e) {
            seen += toUtf8(e.message()) + "\n";
        }
        // Records whether a partly written answer was left on the disk.
        seen += fs::exists(disk / "mirvo_output.xml") ? "svarfil\n" : "";
        return seen;
    });
    if (!text) GTEST_SKIP() << "no mount namespace here";
    const fs::path disk = dir / "disk";
    EXPECT_NE(text->find("Kan ikke skrive svaret til \"" + (disk / "mirvo_output.xml").string() + "\""),
              std::string::npos)
        << *text;
    EXPECT_NE(text->find("Kan ikke lagre filen \"" + (disk / "sak.mvs").string() + "\": disken er full."),
              std::string::npos)
        << *text;
    // The raw system error text must not reach the messages; only the Norwegian reason may.
    EXPECT_EQ(text->find("No space"), std::string::npos) << *text;
    EXPECT_EQ(text->find("svarfil"), std::string::npos) << *text;
}
