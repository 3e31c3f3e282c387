// Case files of an earlier version (settings files) opened as cases: the
// product found by its description, old key names, stepped rates and change
// lines, and the old file never written.
#include "app/mng/data_mng.h"
#include "app/mng/mirvo_dll.h"
#include "common/text/encoding.h"
#include "tests/support/qt_app.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/configuration_file.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mirvo::mng;
using mirvo::text::toUtf8;
using mirvo::test::readBytes;
using mirvo::test::TempDir;
using mirvo::test::writeBytes;
namespace fs = std::filesystem;
namespace op = mirvo::ui::config;

namespace {

// Builds one input field of a product setup: an Alt with the given ID and Kind (numeric unless
// told otherwise). The field is in input state, calculated by the library, with input format T0.
std::string alt(const char* id, const char* kind = "num") {
    return std::string("<Item Type=\"Input\"><Alt ID=\"") + id + "\"><Kind>" + kind +
           "</Kind><State>input</State><IsDLLCalcField>True</IsDLLCalcField><InputFmt>T0</InputFmt></Alt></Item>";
}

// Two installment products whose descriptions differ only in part, with the
// fields whose old keys differ.
std::string oldKeysConfig() {
    // Each product gets an Initial setup with the fields whose old keys differ, and a Changes
    // setup of type ChangesArr holding a rate field. Both products are in product group 1.
    auto product = [](int id, const char* name) {
        return "<Produkt ID=\"" + std::to_string(id) + "\"><Beskrivelse>" + name +
               "</Beskrivelse><Produktgruppe>1</Produktgruppe><InputOppsettListe><Oppsett ID=\"Initial\" "
               "Type=\"Std\">" + alt("LBELOP") + alt("DSKDTO", "datetime") + alt("RNTSATS") + alt("RNTSATS2") +
               alt("TRAPPERNT") + "</Oppsett><Oppsett ID=\"Changes\" Type=\"ChangesArr\">" + alt("RNTSATS") +
               "</Oppsett></InputOppsettListe></Produkt>";
    };
    // The descriptions "Flytende rente" and "Fastrente 5 år" are the two candidates the
    // closest-description test must choose between.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Oppsett>" + product(1, "Flytende rente") +
           product(2, "Fastrente 5 år") + "</Oppsett>";
}

// Settings files were written in Windows-1252.
std::string cp1252(const std::string& utf8) {
    // Only two-byte UTF-8 sequences with lead byte 0xC3 (U+00C0 to U+00FF) are converted: the
    // continuation byte plus 0x40 is the Windows-1252 byte. For example, å is C3 A5 and becomes A5
    // + 40 = E5. Every other byte is copied unchanged.
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = utf8[i];
        // The check i + 1 < size keeps a 0xC3 in the last position from reading past the end; such
        // a byte is copied as it is.
        if (c == 0xC3 && i + 1 < utf8.size()) out += char((unsigned char)utf8[++i] + 0x40);
        else out += char(c);
    }
    return out;
}

class OldCase : public ::testing::Test {
protected:
    // ensureCoreApp runs once for the whole suite, before any test builds a TDataMng.
    static void SetUpTestSuite() { mirvo::test::ensureCoreApp(); }
    // Every test starts from the data folder's Configurations.xml. A test that needs other
    // products calls useConfig again.
    void SetUp() override { useConfig(mirvo::test::dataFile("Configurations.xml")); }
    // mng is released before cfg is replaced, since the manager was constructed from *cfg.
    // Defaults and saved cases go into the temporary folder. The callback ignores both texts it is
    // given.
    void useConfig(const fs::path& file) {
        mng.reset();
        cfg = std::make_unique<op::TProduktOppsettListe>(mirvo::test::readOnlyConfiguration(file));
        mng = std::make_unique<TDataMng>(*cfg, dir / "Defaults.xml", dir / "Saker",
                                         [](const std::u16string&, const std::u16string&) {});
    }
    TPortfolioData& sak() { return mng->current(); }
    // Writes an old case and opens it.
    TProductData& open(const std::string& text, const char* name = "gammel.mvs") {
        writeBytes(dir / name, cp1252(text));
        sak().load(dir / name);
        return sak().getItem(0);
    }
    // An inactive item reads as "<inaktiv>", so it cannot pass for an empty value. A missing item
    // throws with its ID instead of being dereferenced as null.
    static std::u16string value(TProductData& loan, std::u16string_view section, std::u16string_view id) {
        TDataItem* i = loan.getSection(section)->getData(id);
        if (!i) throw std::runtime_error("no item " + toUtf8(id));
        return i->active() ? i->valueText() : u"<inaktiv>";
    }

    // Members are destroyed in reverse order: mng first, then cfg, then the temporary folder.
    TempDir dir;
    std::unique_ptr<op::TProduktOppsettListe> cfg;
    std::unique_ptr<TDataMng> mng;
};

// Old keys are matched regardless of letter case (lbelop, RntSats). A term of LOPETIDY=20 with an
// empty LOPETIDM is expected to give 240 monthly terms in the payment check below.
TEST_F(OldCase, AnInstallmentCaseOpensCalculatesAndIsSavedUnderANewName) {
    const std::string text =
        "[SaveID]\nProduct=Annuitetslån\n[Initvalues]\nKUNDENAVN=Kari Nordmann\nlbelop=1500000\nRntSats=4,5\n"
        "LOPETIDY=20\nLOPETIDM=\nUTBDTO=15.01.2025\nFORFDTO=15.02.2025\nOFFGB=700\n";
    TProductData& loan = open(text);
    ASSERT_EQ(sak().count(), 1u);
    EXPECT_EQ(loan.description(), u"Annuitetslån");
    EXPECT_EQ(value(loan, u"Initial", u"KUNDENAVN"), u"Kari Nordmann");
    EXPECT_EQ(value(loan, u"Initial", u"RNTSATS"), u"4,5");
    EXPECT_EQ(value(loan, u"Details", u"OFFGB"), u"700");
    // Fields the old file does not name keep the product's defaults.
    EXPECT_EQ(value(loan, u"Initial", u"TERMPRAAR"), u"12");
    // Opening and converting an old case does not by itself mark the case as changed.
    EXPECT_FALSE(sak().changed());

    mirvo::mng::TNedbetLaan beregning;
    beregning.setInput(loan.getCalcDataStr());
    ASSERT_EQ(beregning.error(), 0) << toUtf8(beregning.errorMsg());
    // 4.5 % a year is r = 0.00375 a month, and (1 + r)^240 ≈ 2.4555. So 1 500 000 · r / (1 −
    // 1/2.4555) = 5 625 / 0.59275 ≈ 9 490. The raw TERMBELOP is read with stod and must match
    // within 1.
    const double r = 0.045 / 12;
    EXPECT_NEAR(std::stod(toUtf8(beregning.getOutput(u"TERMBELOP", 0))), 1500000 * r / (1 - std::pow(1 + r, -240)), 1.0);

    // Saving never goes over the old file.
    EXPECT_EQ(sak().filename(), dir / "gammel-1.mvs");
    sak().save();
    // After saving, the old file still holds its original Windows-1252 bytes.
    EXPECT_EQ(readBytes(dir / "gammel.mvs"), cp1252(text));
    // A fresh configuration and manager reopen the new file, to show that the converted loan
    // amount was written.
    useConfig(mirvo::test::dataFile("Configurations.xml"));
    sak().load(dir / "gammel-1.mvs");
    EXPECT_EQ(value(sak().getItem(0), u"Initial", u"LBELOP"), u"1500000");
    // An old file with another extension is saved beside it as ".mvs".
    open(text, "eldre.sak");
    // An old file with another extension is suggested as the same stem with .mvs, without the -1.
    EXPECT_EQ(sak().filename(), dir / "eldre.mvs");
}

TEST_F(OldCase, TheSuggestedFirstDueDateFollowsTheOldDisbursementDate) {
    // Only the disbursement date is given. The first due date is suggested one month later
    // (15.01.2025 gives 15.02.2025), and that suggestion does not mark the case changed.
    TProductData& loan = open("[SaveID]\nProduct=Serielån\n[Initvalues]\nLBELOP=1000000\nUTBDTO=15.01.2025\n");
    EXPECT_EQ(value(loan, u"Initial", u"FORFDTO"), u"15.02.2025");
    EXPECT_FALSE(sak().changed());
}

TEST_F(OldCase, ChangeLinesAreDatedByTheLinesBeforeThem) {
    TProductData& loan = open(
        "[SaveID]\nProduct=Serielån\n[Initvalues]\nLBELOP=1000000\nUTBDTO=15.01.2025\n[Changes]\n"
        "ENDRDTO=01.01.2027\nRntSats#1=6\nXORDINB#2=50000\nENDRDTO=01.01.2028\nrntsats#3=5,5\nNOSUCH=1\n");
    EXPECT_EQ(loan.description(), u"Serielån");
    const std::u16string calc = loan.getCalcDataStr();
    EXPECT_NE(calc.find(u"ENDRDTO=01.01.2027;RNTSATS=6;ENDRDTO=01.01.2027;XORDINB=50000;"
                        u"ENDRDTO=01.01.2028;RNTSATS=5,5;"),
              std::u16string::npos)
        << toUtf8(calc);
    // NOSUCH matches no field and is dropped, leaving three change lines.
    EXPECT_EQ(loan.getSection(u"Changes")->count(), 3u);
}

TEST_F(OldCase, OldKeysAndSteppedRatesAndTheClosestDescription) {
    // Replaces the standard configuration with the two products built by oldKeysConfig.
    writeBytes(dir / "Configurations.xml", oldKeysConfig());
    useConfig(dir / "Configurations.xml");
    TProductData& loan =
        open("[SaveID]\nProduct=Fastrentelån 5 år\n[Initvalues]\nLBELOP=900000\nUTBDTO=01.03.2025\nRNTSATS2=4,1\n");
    // "Fastrentelån 5 år" equals neither description. Product 2, "Fastrente 5 år", is chosen as
    // the closer one.
    EXPECT_EQ(loan.productID(), 2);
    // UTBDTO is read as DSKDTO here. With only RNTSATS2 given, TRAPPERNT reads 1 and RNTSATS stays
    // empty.
    EXPECT_EQ(value(loan, u"Initial", u"DSKDTO"), u"01.03.2025");
    EXPECT_EQ(value(loan, u"Initial", u"RNTSATS2"), u"4,1");
    EXPECT_EQ(value(loan, u"Initial", u"TRAPPERNT"), u"1");
    EXPECT_EQ(value(loan, u"Initial", u"RNTSATS"), u"");
    // A key of the field's own name wins over its old name.
    TProductData& both = open("[SaveID]\nProduct=Flytende rente\n[Initvalues]\nDSKDTO=02.02.2025\nUTBDTO=01.03.2025\n");
    EXPECT_EQ(both.productID(), 1);
    EXPECT_EQ(value(both, u"Initial", u"DSKDTO"), u"02.02.2025");
}

TEST_F(OldCase, AFrameworkCaseTakesItsOldKeysForEveryCapitalisation) {
    // A framework case keeps its values in [Credit] and [CreditUtn]. The one PROVKAPITALISERING
    // value fills a field in each of Part1, Part2 and Part3, and STARTBEREGN fills
    // UTNYTTPROVISJONSTART in Part4.
    TProductData& loan = open(
        "[SaveID]\nProduct=Rammekreditt\n[Credit]\nORDBEVILGNING=800000\nORDRENTESATS=7,5\nPROVKAPITALISERING=6\n"
        "STARTBEREGN=5\n[CreditUtn]\nUTNGRAD0=10\n");
    EXPECT_EQ(loan.productGroup(), op::TProduktGruppe::pgRammelaan);
    EXPECT_EQ(value(loan, u"Part1", u"ORDBEVILGNING"), u"800000");
    EXPECT_EQ(value(loan, u"Part1", u"ORDPROVISJONKAP"), u"6");
    EXPECT_EQ(value(loan, u"Part2", u"TILLPROVISJONKAP"), u"6");
    EXPECT_EQ(value(loan, u"Part3", u"TILLPROVISJONKAP2"), u"6");
    EXPECT_EQ(value(loan, u"Part4", u"UTNYTTPROVISJONSTART"), u"5");
    EXPECT_EQ(value(loan, u"Part8", u"UTNGRAD0"), u"10");
}

// What cannot be opened says why, and the open case stays as it was: an
// old case of a product this configuration lacks names the product; a file
// that is no case at all gives the reading error.
TEST_F(OldCase, WhatCannotBeConvertedSaysWhyAndKeepsTheCase) {
    // One product is open before every attempt, so the count check can show that a failed load
    // left it in place.
    sak().add(1);
    const std::pair<const char*, const char*> cases[] = {
        {"[SaveID]\nProduct=Kassekonto\n[Initvalues]\nLBELOP=1\n",
         "saken er fra en eldre versjon av Mirvo og gjelder produktet «Kassekonto», som ikke finnes i produktoppsettet"},
        {"[SaveID]\nProduct=\n[Initvalues]\nLBELOP=1\n", "saken er fra en eldre versjon av Mirvo og oppgir ikke produktet"},
        {"[Initvalues]\nLBELOP=1\n", "filen er skadet"},
        {"bare tekst\n", "filen er skadet"},
    };
    // Each load must throw EData whose message starts with the quoted file path and contains the
    // reason. A product reason must not mention xml, and the file on disk must stay byte for byte
    // as written.
    for (const auto& [text, why] : cases) {
        SCOPED_TRACE(text);
        writeBytes(dir / "x.mvs", text);
        try {
            sak().load(dir / "x.mvs");
            ADD_FAILURE() << "opened";
        } catch (const EData& e) {
            const std::string message = toUtf8(e.message());
            // rfind(prefix, 0) == 0 is a starts-with test: it looks for the prefix only at
            // position 0.
            EXPECT_EQ(message.rfind("Kan ikke lese filen \"" + (dir / "x.mvs").string() + "\": ", 0), 0u) << message;
            EXPECT_NE(message.find(why), std::string::npos) << message;
            if (std::string(why).find("produkt") != std::string::npos) {
                EXPECT_EQ(message.find("xml"), std::string::npos) << message;
            }
        }
        // ASSERT stops the loop at once if a failed load replaced the open case.
        ASSERT_EQ(sak().count(), 1u);
        EXPECT_EQ(readBytes(dir / "x.mvs"), text);
    }
}

}  // namespace
