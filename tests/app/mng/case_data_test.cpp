// The case data model on the standard configuration of data/ and on small
// configurations of its own (scripts).
#include "app/mng/data_mng.h"
#include "app/mng/data_item.h"
#include "app/mng/mirvo_dll.h"
#include "mirvo32.h"
#include "common/text/encoding.h"
#include "common/utils/dates.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/source_dir.h"
#include "tests/support/configuration_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

using namespace mirvo::mng;
using mirvo::ui::script::TOleVariant;
using mirvo::ui::script::variantText;
using mirvo::text::toUtf8;
using mirvo::test::dataFile;
using mirvo::test::readBytes;
using mirvo::test::TempDir;
using mirvo::test::writeBytes;
namespace fs = std::filesystem;
namespace op = mirvo::ui::config;

namespace {

// Today's date in the DD.MM.YYYY form that the case values use.
std::u16string today() { return mirvo::utils::datostr(mirvo::utils::dagensDato(), u"DD.MM.YYYY"); }

// A fresh data manager over a configuration file, with its own user folder.
class CaseData : public ::testing::Test {
protected:
    // One core application serves the whole suite and is created before any test runs.
    static void SetUpTestSuite() { mirvo::test::ensureCoreApp(); }

    // Loads the configuration read-only and rebuilds the manager over it, so each test can switch
    // configurations.
    void useConfig(const fs::path& file) {
        cfg = std::make_unique<op::TProduktOppsettListe>(mirvo::test::readOnlyConfiguration(file));
        restart();
    }
    // The old manager is destroyed before the new one is built, so two managers never share the
    // user folder. The callback records each reported error as "caption | text".
    void restart() {
        mng.reset();
        mng = std::make_unique<TDataMng>(*cfg, dir / "Defaults.xml", dir / "Saker",
                                         [this](const std::u16string& caption, const std::u16string& text) {
                                             errors.push_back(toUtf8(caption) + " | " + toUtf8(text));
                                         });
    }
    void SetUp() override { useConfig(dataFile("Configurations.xml")); }

    TPortfolioData& sak() { return mng->current(); }
    // Writes the bytes to the file and loads it, which must fail: the
    // message ("loaded" when it did not fail).
    std::string refusal(const fs::path& file, std::string_view bytes) {
        writeBytes(file, bytes);
        try {
            // Only EData counts as a refusal. Any other exception passes through and fails the
            // test.
            sak().load(file);
        } catch (const EData& e) {
            return toUtf8(e.message());
        }
        return "loaded";
    }
    // Looks an item up by section and id. A missing section or item throws with the id instead of
    // giving null, so a misnamed field fails clearly.
    static TDataItem& item(TProductData& loan, std::u16string_view section, std::u16string_view id) {
        TDataSection* s = loan.getSection(section);
        TDataItem* i = s ? s->getData(id) : nullptr;
        if (!i) throw std::runtime_error("no item " + toUtf8(id));
        return *i;
    }

    TempDir dir;
    std::unique_ptr<op::TProduktOppsettListe> cfg;
    std::unique_ptr<TDataMng> mng;
    std::vector<std::string> errors;
};

}  // namespace

// For each configured product a new loan must be unchanged, items without an event script must
// hold their configured default, and the calculation library must accept the calculation text
// without error.
TEST_F(CaseData, EveryProductGivesANewLoanItsDefaultsAndInitScriptsAndTheLibraryCalculatesIt) {
    ASSERT_GT(cfg->count(), 0u);
    for (size_t p = 0; p < cfg->count(); ++p) {
        const op::TProduktOppsett& product = cfg->getProduktOppsett(p);
        TProductData& loan = sak().add(product.ID());
        SCOPED_TRACE(toUtf8(product.beskrivelse()));
        EXPECT_FALSE(loan.changed());
        for (size_t s = 0; s < loan.count(); ++s)
            for (size_t i = 0; i < loan.getItem(s).count(); ++i) {
                TDataItem& it = loan.getItem(s).getItem(i);
                // Items with an event script are skipped, because their scripts may replace the
                // default.
                if (!it.cfg().eventScript().empty()) continue;
                EXPECT_EQ(variantText(it.storedValue().v), it.cfg().defaultValue()) << toUtf8(it.id());
            }
        std::u16string input = loan.getCalcDataStr();
        // Loans of group pgNedbetlaan are checked with TNedbetLaan and all other loans with
        // TRammelaan, each on its own expected fragment of the text.
        if (loan.productGroup() == op::TProduktGruppe::pgNedbetlaan) {
            // The init scripts: payout today, first due date a month later.
            const std::u16string utbetalt = item(loan, u"Initial", u"UTBDTO").valueText();
            EXPECT_EQ(utbetalt, today());
            auto d = mirvo::utils::strTilDato(utbetalt, u"DD.MM.YYYY");
            // Computes next month by hand: month % 12 + 1 turns 12 into 1, and the year goes up
            // only then. The day is clamped to the days in that month, so day 31 followed by a
            // 30-day month gives day 30.
            int m = d.month() % 12 + 1, y = d.year() + (d.month() == 12);
            auto expected = mirvo::utils::Datorec::ymd(y, m, std::min(d.day(), mirvo::utils::dagerimnd(y, m)));
            EXPECT_EQ(item(loan, u"Initial", u"FORFDTO").valueText(), mirvo::utils::datostr(expected, u"DD.MM.YYYY"));
            // The text must already hold the payout date the init script set, directly after the
            // configured amount, rate and term.
            EXPECT_NE(input.find(u"LBELOP=2000000;RNTSATS=5,25;LOPETIDY=25;UTBDTO=" + utbetalt + u";"),
                      std::u16string::npos)
                << toUtf8(input);
            mirvo::mng::TNedbetLaan calc;
            calc.setInput(input);
            EXPECT_EQ(calc.error(), 0) << toUtf8(calc.errorMsg()) << "\n" << toUtf8(input);
            EXPECT_FALSE(calc.getOutput(u"TERMBELOP", 0).empty());
        } else {
            EXPECT_NE(input.find(u"ORDBEVILGNING=500000;ORDRENTESATS=8,9;"), std::u16string::npos) << toUtf8(input);
            mirvo::mng::TRammelaan calc;
            calc.setInput(input);
            EXPECT_EQ(calc.error(), 0) << toUtf8(calc.errorMsg()) << "\n" << toUtf8(input);
        }
    }
    // gtest evaluates the streamed message only on failure, so errors.front() is only read when
    // errors is not empty.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A loan of 1 200 000 at 6 % for 10 years with no fees, so TERMBELOP must match the plain annuity
// formula.
TEST_F(CaseData, AnnuityTermAmountOfTheCalculationText) {
    TProductData& loan = sak().add(1);
    item(loan, u"Initial", u"LBELOP").setValue(TOleVariant::fromText(u"1200000"));
    item(loan, u"Initial", u"RNTSATS").setValue(TOleVariant::fromText(u"6"));
    item(loan, u"Initial", u"LOPETIDY").setValue(TOleVariant::fromText(u"10"));
    item(loan, u"Initial", u"PROVISJON").setValue(TOleVariant::fromText(u"0"));
    item(loan, u"Initial", u"ETBLGBYR").setValue(TOleVariant::fromText(u"0"));
    mirvo::mng::TNedbetLaan calc;
    calc.setInput(loan.getCalcDataStr());
    // 1 200 000 * r / (1 - (1 + r)^-120), r = 0,5 % a month: 13 322,46.
    const double r = 0.005, expected = 1200000 * r / (1 - std::pow(1 + r, -120));
    std::u16string text = calc.getOutput(u"TERMBELOP", 0);
    // The library writes a decimal comma, which is turned into a point so std::stod can parse the
    // text.
    for (auto& c : text)
        if (c == u',') c = u'.';
    // A tolerance of 1.0 allows for the library rounding the amount.
    EXPECT_NEAR(std::stod(toUtf8(text)), expected, 1.0) << toUtf8(loan.getCalcDataStr());
}

TEST_F(CaseData, ValuesDisplayValuesAndCalculationText) {
    TProductData& loan = sak().add(1);
    TDataItem& lopetidm = item(loan, u"Initial", u"LOPETIDM");
    EXPECT_EQ(lopetidm.value().type(), VT_EMPTY);
    lopetidm.setValue(TOleVariant::fromText(u"7"));
    // Setting an empty text after "7" on a numeric field stores 0 of type VT_R8, not an empty
    // value, and marks the loan changed.
    lopetidm.setValue(TOleVariant::fromText(u""));
    EXPECT_EQ(lopetidm.value().type(), VT_R8) << "an empty numeric text reads as 0";
    EXPECT_EQ(lopetidm.valueText(), u"0");
    EXPECT_TRUE(loan.changed());

    TDataItem& rente = item(loan, u"Initial", u"RNTSATS");
    rente.setValue(TOleVariant::fromDouble(4.5));
    // valueText gives the stored number with a decimal comma and no padding. fmtValue applies the
    // field's format: two decimals here, and spaces between thousands for the amount.
    EXPECT_EQ(rente.valueText(), u"4,5");
    EXPECT_EQ(rente.fmtValue(), u"4,50");
    EXPECT_EQ(item(loan, u"Initial", u"LBELOP").fmtValue(), u"2 000 000");
    // TERMPRAAR is stored as an integer, but fmtValue shows its list text.
    EXPECT_EQ(item(loan, u"Initial", u"TERMPRAAR").value().type(), VT_I4);
    EXPECT_EQ(item(loan, u"Initial", u"TERMPRAAR").fmtValue(), u"Månedlig");

    // Change rows come last, each after its date; inactive items, fields
    // outside the calculation and empty values are left out.
    item(loan, u"Initial", u"KUNDENAVN").setValue(TOleVariant::fromText(u"Kari"));
    item(loan, u"Initial", u"ETBLGBYR").setActive(false);
    item(loan, u"Initial", u"FORFDTO").setValue(TOleVariant::fromText(u""));
    // The cast relies on the Changes section being a TChangesDataSection.
    auto& changes = static_cast<TChangesDataSection&>(*loan.getSection(u"Changes"));
    TChangeDataItem* row = changes.appendRow(u"RNTSATS");
    row->setValue(TOleVariant::fromText(u"5"));
    row->setDate(u"01.01.2026");
    const std::u16string text = loan.getCalcDataStr();
    const std::u16string expected = u"LNTYPE=ANNUITET;LBELOP=2000000;RNTSATS=4,5;LOPETIDY=25;LOPETIDM=0;UTBDTO=" +
                                    today() + u";TERMPRAAR=12;PROVISJON=50;ENDRDTO=01.01.2026;RNTSATS=5;";
    // Compares only as many leading characters as come before ENDRDTO in the expected text. The
    // fields between that prefix and the change row are checked only through the suffix below.
    EXPECT_EQ(toUtf8(text.substr(0, expected.find(u"ENDRDTO"))), toUtf8(expected.substr(0, expected.find(u"ENDRDTO"))));
    // The change row with its date comes last, after the INFLASJON field.
    EXPECT_TRUE(text.ends_with(u"INFLASJON=2,5;ENDRDTO=01.01.2026;RNTSATS=5;")) << toUtf8(text);
}

// add(0) takes the product of the last loan, or the first configured product when there is none.
// The unknown id 77 throws and adds nothing, which leaves three loans.
TEST_F(CaseData, NewLoansTakeTheProductOfTheLastLoan) {
    EXPECT_EQ(sak().add(0).productID(), cfg->getProduktOppsett(0).ID());
    sak().add(4);
    EXPECT_EQ(sak().add(0).productID(), 4);
    EXPECT_THROW(sak().add(77), EData);
    EXPECT_EQ(sak().count(), 3u);
}

TEST_F(CaseData, UserDefaultsReplaceConfiguredDefaultsOfUntouchedValues) {
    // The defaults entry holds only the fields of the defaults dialog. After save it counts as
    // unchanged, and a restart reads the saved amount back as both value and default of a new
    // loan.
    TProductData& entry = *mng->defaults().itemByID(1);
    EXPECT_EQ(entry.getSection(u"Initial")->getData(u"KUNDENAVN"), nullptr) << "only fields of the defaults dialog";
    item(entry, u"Initial", u"LBELOP").setValue(TOleVariant::fromText(u"1500000"));
    mng->defaults().save();
    EXPECT_FALSE(entry.changed());

    TProductData& touched = sak().add(1);
    item(touched, u"Initial", u"RNTSATS").setValue(TOleVariant::fromText(u"3"));
    restart();
    TProductData& loan = sak().add(1);
    EXPECT_EQ(item(loan, u"Initial", u"LBELOP").valueText(), u"1500000");
    EXPECT_EQ(variantText(item(loan, u"Initial", u"LBELOP").defaultValue().v), u"1500000");

    // A value the user changed keeps it when the defaults change.
    item(loan, u"Initial", u"LBELOP").setValue(TOleVariant::fromText(u"900000"));
    item(*mng->defaults().itemByID(1), u"Initial", u"RNTSATS").setValue(TOleVariant::fromText(u"4"));
    item(*mng->defaults().itemByID(1), u"Initial", u"LBELOP").setValue(TOleVariant::fromText(u"1000000"));
    // refreshConfigAndDefaults gives untouched RNTSATS the new default 4, while LBELOP, edited by
    // the user, keeps 900000.
    sak().refreshConfigAndDefaults();
    EXPECT_EQ(item(sak().getItem(0), u"Initial", u"LBELOP").valueText(), u"900000");
    EXPECT_EQ(item(sak().getItem(0), u"Initial", u"RNTSATS").valueText(), u"4");
}

TEST_F(CaseData, AProductChangeKeepsWhatTheUserEnteredAndBringsItBack) {
    TProductData& loan = sak().add(1);
    item(loan, u"Initial", u"LBELOP").setValue(TOleVariant::fromText(u"750000"));
    item(loan, u"Details", u"RNTMRG").setValue(TOleVariant::fromText(u"2"));
    // Product 2 keeps the entered values. LNTYPE was untouched, so it takes product 2's default.
    loan.setProductID(2);
    EXPECT_EQ(item(loan, u"Initial", u"LBELOP").valueText(), u"750000");
    EXPECT_EQ(item(loan, u"Initial", u"LNTYPE").valueText(), u"SERIE") << "untouched values follow the new product";
    // Product 4 has no Initial section. The values that cannot be placed are kept aside in
    // copyFailed, three here, and come back when the loan returns to product 1.
    loan.setProductID(4);
    EXPECT_EQ(loan.getSection(u"Initial"), nullptr);
    EXPECT_EQ(loan.copyFailed().count(), 3u);
    EXPECT_EQ(item(loan, u"Part1", u"ORDBEVILGNING").valueText(), u"500000");
    loan.setProductID(1);
    EXPECT_EQ(item(loan, u"Initial", u"LBELOP").valueText(), u"750000");
    EXPECT_EQ(item(loan, u"Details", u"RNTMRG").valueText(), u"2");
    EXPECT_EQ(item(loan, u"Initial", u"LNTYPE").valueText(), u"ANNUITET");
    // An unknown product throws and leaves the loan on product 1.
    EXPECT_THROW(loan.setProductID(77), EData);
    EXPECT_EQ(loan.productID(), 1);
}

TEST_F(CaseData, ChangeRowsAreKeptInDateOrder) {
    TProductData& loan = sak().add(1);
    auto& changes = static_cast<TChangesDataSection&>(*loan.getSection(u"Changes"));
    // addChangeElement without a field throws. appendRow takes a field id and gives null for a
    // field it does not know.
    EXPECT_THROW(changes.addChangeElement(), EData);
    TChangeDataItem* a = changes.appendRow(u"RNTSATS");
    TChangeDataItem* b = changes.appendRow(u"TERMBELOP");
    TChangeDataItem* c = changes.appendRow(u"XORDINB");
    a->setDate(u"01.03.2025");
    b->setDate(u"01.06.2025");
    c->setDate(u"01.04.2025");
    // Rows are re-sorted each time a date is set. c's date falls between a's and b's, so it moves
    // to index 1, and its list id follows that index.
    EXPECT_EQ(changes.rowIndex(*c), 1u);
    EXPECT_EQ(c->getListID(), u"ENDRING[1]");
    a->setDate(u"01.01.2026");
    EXPECT_EQ(changes.rowIndex(*a), 2u);
    EXPECT_EQ(changes.rowIndex(*c), 0u);
    EXPECT_EQ(changes.appendRow(u"NOSUCH"), nullptr);
}

TEST_F(CaseData, CaseFilesRoundTrip) {
    TProductData& first = sak().add(1);
    item(first, u"Initial", u"KUNDENAVN").setValue(TOleVariant::fromText(u"Åse Ωmega € <&>"));
    item(first, u"Initial", u"LBELOP").setValue(TOleVariant::fromDouble(1234567.5));
    item(first, u"Initial", u"ETBLGBYR").setActive(false);
    auto& changes = static_cast<TChangesDataSection&>(*first.getSection(u"Changes"));
    changes.appendRow(u"RNTSATS")->setValue(TOleVariant::fromText(u"4,75"));
    changes.getItem(0).setActive(true);
    static_cast<TChangeDataItem&>(changes.getItem(0)).setDate(u"01.02.2027");
    TProductData& second = sak().add(4);
    item(second, u"Part2", u"TILLBEVILGNING").setValue(TOleVariant::fromText(u"100000"));
    const std::u16string text1 = first.getCalcDataStr(), text2 = second.getCalcDataStr();

    const fs::path file = dir / "Saker" / "min sak.mvs";
    sak().save(file);
    EXPECT_FALSE(sak().changed());
    EXPECT_EQ(sak().filename(), file);
    const std::string bytes = readBytes(file);
    // Characters the file encoding cannot hold are written as numeric character references, such
    // as &#937; for Ω, and read back unchanged.
    EXPECT_NE(bytes.find("&#937;mega"), std::string::npos) << "characters outside the encoding as references";
    // Numbers are saved with a decimal comma, and each item carries an Active attribute.
    EXPECT_NE(bytes.find("<LBELOP Active=\"1\">1234567,5</LBELOP>"), std::string::npos) << bytes;

    restart();
    sak().load(file);
    ASSERT_EQ(sak().count(), 2u);
    EXPECT_EQ(item(sak().getItem(0), u"Initial", u"KUNDENAVN").valueText(), u"Åse Ωmega € <&>");
    EXPECT_FALSE(item(sak().getItem(0), u"Initial", u"ETBLGBYR").active());
    EXPECT_EQ(sak().getItem(0).getCalcDataStr(), text1);
    EXPECT_EQ(sak().getItem(1).getCalcDataStr(), text2);
    EXPECT_FALSE(sak().changed());
    // Saving again gives the same bytes.
    sak().save();
    EXPECT_EQ(readBytes(file), bytes);
}

// In a file without Active attributes the item counts as inactive. An active item with empty text
// loads as VT_EMPTY.
TEST_F(CaseData, ItemsWithoutActiveAttributeAreInactive) {
    const fs::path file = dir / "gammel.mvs";
    writeBytes(file, "<file><product><header><produktgruppeID>1</produktgruppeID><produktID>1</produktID></header>"
                     "<content><Initial><LBELOP>900000</LBELOP><RNTSATS Active=\"1\"></RNTSATS></Initial></content>"
                     "</product></file>");
    sak().load(file);
    TProductData& loan = sak().getItem(0);
    EXPECT_FALSE(item(loan, u"Initial", u"LBELOP").active());
    EXPECT_TRUE(item(loan, u"Initial", u"RNTSATS").active());
    EXPECT_EQ(item(loan, u"Initial", u"RNTSATS").storedValue().type(), VT_EMPTY);
}

// Every damaged file must throw EData naming the file. The file must keep its bytes, and the case
// must keep its one loan, its value and its earlier file name.
TEST_F(CaseData, DamagedFilesFailAndLeaveCaseAndFileAsTheyWere) {
    TProductData& loan = sak().add(1);
    item(loan, u"Initial", u"LBELOP").setValue(TOleVariant::fromText(u"321"));
    const fs::path good = dir / "god.mvs";
    sak().save(good);
    const std::string full = readBytes(good);

    const std::pair<const char*, std::string> cases[] = {
        {"half written", full.substr(0, full.size() / 2)},
        {"not XML", "\x01\x02 dette er ikke xml >"},
        {"other root", "<Oppsett></Oppsett>"},
        {"unknown product", "<file><product><header><produktgruppeID>1</produktgruppeID><produktID>77</produktID>"
                            "</header><content/></product></file>"},
        {"other group", "<file><product><header><produktgruppeID>2</produktgruppeID><produktID>1</produktID>"
                        "</header><content/></product></file>"},
        {"no product id", "<file><product><content/></product></file>"},
        {"nested far too deep", "<file>" + [] {
             std::string deep;
             for (int i = 0; i < 200000; ++i) deep += "<a>";
             for (int i = 0; i < 200000; ++i) deep += "</a>";
             return deep;
         }() + "</file>"},
    };
    for (const auto& [what, bytes] : cases) {
        const fs::path bad = dir / "skadet.mvs";
        EXPECT_NE(refusal(bad, bytes).find("skadet.mvs"), std::string::npos) << what;
        EXPECT_EQ(readBytes(bad), bytes) << what;
        ASSERT_EQ(sak().count(), 1u) << what;
        EXPECT_EQ(item(sak().getItem(0), u"Initial", u"LBELOP").valueText(), u"321") << what;
        EXPECT_EQ(sak().filename(), good) << what;
    }
    // A file that does not exist also throws EData.
    EXPECT_THROW(sak().load(dir / "finnes ikke.mvs"), EData);
}

TEST_F(CaseData, AFailedSaveLeavesTheLoansChanged) {
    sak().add(1).markChanged();
    writeBytes(dir / "fil", "x");
    // The target's parent is a regular file, so saving cannot create it. The save throws, and the
    // loan stays marked changed.
    EXPECT_THROW(sak().save(dir / "fil" / "sak.mvs"), EData);
    EXPECT_TRUE(sak().changed());
}

TEST_F(CaseData, SavingOverAReadOnlyCaseFailsAndThroughALinkWritesItsTarget) {
    sak().add(1);
    const fs::path locked = dir / "låst.mvs";
    writeBytes(locked, "<file/>");
    // With only read permissions the save must refuse with a message containing "skrivebeskyttet",
    // keep the file's bytes and keep the case changed.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    item(sak().getItem(0), u"Initial", u"LBELOP").setValue(TOleVariant::fromText(u"777"));
    try {
        sak().save(locked);
        ADD_FAILURE() << "saved over a read-only file";
    } catch (const EData& e) {
        EXPECT_NE(toUtf8(e.message()).find("skrivebeskyttet"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readBytes(locked), "<file/>");
    EXPECT_TRUE(sak().changed());

    fs::create_directories(dir / "arkiv");
    const fs::path target = dir / "arkiv" / "sak.mvs";
    writeBytes(target, "<file/>");
    // Saving through a symbolic link keeps the link and writes its target, as the reload of the
    // target shows.
    fs::create_symlink(target, dir / "snarvei.mvs");
    sak().save(dir / "snarvei.mvs");
    EXPECT_TRUE(fs::is_symlink(dir / "snarvei.mvs"));
    restart();
    sak().load(target);
    EXPECT_EQ(item(sak().getItem(0), u"Initial", u"LBELOP").valueText(), u"777");
}

TEST_F(CaseData, ADamagedDefaultsFileKeepsTheConfiguredDefaults) {
    // A truncated defaults file is reported once at construction, naming the file, and the
    // configured default of 2000000 stays in force.
    writeBytes(dir / "Defaults.xml", "<file><product><header><produktID>1</produktID></header><content>");
    restart();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Defaults.xml"), std::string::npos) << errors[0];
    EXPECT_EQ(item(sak().add(1), u"Initial", u"LBELOP").valueText(), u"2000000");
}

// Values that could add fields to the calculation text are refused in setValue with an EData
// naming the field: those with ';', LF, CR or NUL, and a list value the list does not have. The
// text and the changed flag stay as they were.
TEST_F(CaseData, ValuesThatWouldReshapeTheCalculationTextAreRefusedWhereTheyEnter) {
    TProductData& loan = sak().add(1);
    const std::u16string before = loan.getCalcDataStr();
    struct Case {
        std::u16string_view id, value, named;
    } refused[] = {
        {u"LNTYPE", u"ANNUITET;AVDRFRIHETY=10", u"\"Lånetype\" (LNTYPE)"},
        {u"LNTYPE", u"SERIELÅN", u"\"Lånetype\" (LNTYPE)"},  // not a value of the list
        {u"UTBDTO", u"15.01.2025\nAVDRFRIHETY=10", u"UTBDTO"},
        {u"UTBDTO", u"15.01.2025\rRNTSATS=0", u"UTBDTO"},
        {u"RNTSATS", std::u16string_view(u"4\0LBELOP=1", 10), u"RNTSATS"},
        {u"TERMPRAAR", u"5", u"TERMPRAAR"},
    };
    for (const auto& c : refused) {
        try {
            item(loan, u"Initial", c.id).setValue(TOleVariant::fromText(c.value));
            ADD_FAILURE() << toUtf8(c.id) << " took " << toUtf8(c.value);
        } catch (const EData& e) {
            EXPECT_NE(e.message().find(c.named), std::u16string::npos) << toUtf8(e.message());
        }
    }
    EXPECT_EQ(loan.getCalcDataStr(), before);
    EXPECT_FALSE(loan.changed());

    // The values of the lists (case ignored, as the controls match them), and
    // free text in a field that is no calculation input, still go in.
    item(loan, u"Initial", u"LNTYPE").setValue(TOleVariant::fromText(u"serie"));
    // An integer 4 goes into TERMPRAAR, while the text "5" was refused above.
    item(loan, u"Initial", u"TERMPRAAR").setValue(TOleVariant::fromInt(4));
    // KUNDENAVN is not a calculation input, so separators and line breaks are accepted there.
    item(loan, u"Initial", u"KUNDENAVN").setValue(TOleVariant::fromText(u"Ola; Kari\nNordmann"));
    // The list value is stored as typed, in lower case.
    EXPECT_NE(loan.getCalcDataStr().find(u"LNTYPE=serie;"), std::u16string::npos);

    auto& changes = static_cast<TChangesDataSection&>(*loan.getSection(u"Changes"));
    TChangeDataItem* row = changes.appendRow(u"RNTSATS");
    // Change rows refuse separators both in the value and in the date, and the date stays empty.
    EXPECT_THROW(row->setValue(TOleVariant::fromText(u"5;LBELOP=1")), EData);
    EXPECT_THROW(row->setDate(u"01.01.2026;LBELOP=1"), EData);
    EXPECT_EQ(row->date(), u"");
}

namespace {

// An input window of one control per field that records what it is shown.
struct TShowingControl : TDataControl {
    std::u16string id;
    TOleVariant typed, shownValue;
    std::u16string controlID() const override { return id; }
    TOleVariant controlValue() const override { return typed; }
    void showValue(const TOleVariant& v) override { shownValue = v; }
    void showReadonly(bool) override {}
    void showCaption(std::u16string_view) override {}
    void showVisible(bool) override {}
};

struct TShowingWindow : TSectionWindow {
    std::map<std::u16string, std::unique_ptr<TShowingControl>> controls;
    // The first request for an id creates its control, so attaching the window makes one control
    // for each field the section looks up. Row controls are not supported.
    TDataControl* findControl(std::u16string_view id) override {
        auto& c = controls[std::u16string(id)];
        if (!c) {
            c = std::make_unique<TShowingControl>();
            c->id = id;
        }
        return c.get();
    }
    TDataControl* addRowControl(TChangeDataItem&) override { return nullptr; }
    void moveRow(size_t, size_t) override {}
};

}  // namespace

TEST_F(CaseData, ARefusedTypedValueIsReportedAndTheFieldShowsTheKeptValueAgain) {
    TProductData& loan = sak().add(1);
    TDataSection& initial = *loan.getSection(u"Initial");
    TShowingWindow window;
    initial.attachWindow(&window);
    // at() throws if attaching never looked up LNTYPE.
    TShowingControl& type = *window.controls.at(u"LNTYPE");
    type.typed = TOleVariant::fromText(u"ANNUITET;AVDRFRIHETY=10");
    // editChanged refuses the typed value with EData and shows the stored value again in the
    // control.
    EXPECT_THROW(initial.editChanged(type), EData);
    EXPECT_EQ(variantText(type.shownValue.v), u"ANNUITET");
    EXPECT_EQ(item(loan, u"Initial", u"LNTYPE").valueText(), u"ANNUITET");
    initial.attachWindow(nullptr);
}

// Case files carrying such values are refused with a message naming the field and the file, and
// the loaded case is left untouched.
TEST_F(CaseData, CaseFilesWithReshapingValuesAreRefusedWithTheField) {
    const std::string head = "<file><product><header><produktgruppeID>1</produktgruppeID><produktID>1</produktID>"
                             "</header><content>";
    const std::pair<const char*, std::string> cases[] = {
        {"LNTYPE", head + "<Initial><LNTYPE Active=\"1\">ANNUITET;AVDRFRIHETY=10</LNTYPE></Initial>"
                          "</content></product></file>"},
        {"LNTYPE", head + "<Initial><LNTYPE Active=\"1\">BALLONG</LNTYPE></Initial></content></product></file>"},
        {"RNTSATS", head + "<Changes><change><field>RNTSATS</field><value>5;AVDRFRIHETY=10</value>"
                           "<date>01.01.2026</date></change></Changes></content></product></file>"},
        {"RNTSATS", head + "<Changes><change><field>RNTSATS</field><value>5</value>"
                           "<date>01.01.2026;AVDRFRIHETY=10</date></change></Changes></content></product></file>"},
    };
    TProductData& loan = sak().add(1);
    item(loan, u"Initial", u"LBELOP").setValue(TOleVariant::fromText(u"321"));
    for (const auto& [field, bytes] : cases) {
        const std::string message = refusal(dir / "lurt.mvs", bytes);
        EXPECT_NE(message.find(field), std::string::npos) << message;
        EXPECT_NE(message.find("lurt.mvs"), std::string::npos) << message;
        ASSERT_EQ(sak().count(), 1u);
        EXPECT_EQ(item(sak().getItem(0), u"Initial", u"LBELOP").valueText(), u"321");
    }
}

// ---- scripts on a configuration of their own ----------------------------------------------

namespace {

// Builds one Input item marked as a calculation field. The script sits in CDATA, so quotes and '<'
// need no escaping.
std::string field(const char* id, const char* kind, const char* fmt, const char* def, const char* script) {
    return std::string("<Item Type=\"Input\"><Alt ID=\"") + id + "\"><Kind>" + kind +
           "</Kind><State>input</State><LabelText>" + id + "</LabelText><IsDLLCalcField>True</IsDLLCalcField><InputFmt>" + fmt +
           "</InputFmt><DefaultValue>" + def + "</DefaultValue><EventScript><![CDATA[" + script +
           "]]></EventScript></Alt></Item>";
}

}  // namespace

class CaseScripts : public CaseData {
protected:
    void SetUp() override {
        // TELLER increments itself when changed, LOOP never ends, YTRE sets INDRE and SPOR, INDRE
        // sets SPOR2, DATO moves a month on init, FEIL calls an undefined function, and LUR writes
        // a text with ';' into SPOR.
        const std::string fields =
            field("TELLER", "num", "T0", "0", "if (event == 'change') f.value = f.value + 1;") +
            field("LOOP", "num", "T0", "0", "if (event == 'change') while (true) {}") +
            field("YTRE", "num", "T0", "0",
                  "if (event == 'change') { Initial.INDRE.value = f.value * 2; $.SPOR.value = event + ':' + f.caption; }") +
            field("INDRE", "num", "T0", "0", "if (event == 'change') Initial.SPOR2.value = event + ':' + f.caption;") +
            field("SPOR", "text", "A", "", "") + field("SPOR2", "text", "A", "", "") +
            field("DATO", "datetime", "DD.MM.YYYY", "31.01.2025", "if (event == 'init') f.addMonths(1);") +
            field("FEIL", "num", "T0", "0", "if (event == 'change') {\n  nosuch();\n}") +
            field("LUR", "num", "T0", "0", "if (event == 'change') Initial.SPOR.value = 'x;TELLER=99';");
        const fs::path file = dir / "Configurations.xml";
        writeBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Oppsett><Produkt ID=\"1\"><Beskrivelse>Test"
                         "</Beskrivelse><Produktgruppe>1</Produktgruppe><InputOppsettListe><Oppsett ID=\"Initial\" "
                         "Type=\"Std\">" + fields + "</Oppsett></InputOppsettListe></Produkt></Oppsett>");
        useConfig(file);
        // A limit of 200 ms makes the endless loop end quickly.
        sak().setScriptTimeLimit(std::chrono::milliseconds(200));
    }

    // A value set as the user does, with its "change" scripts.
    void edit(TProductData& loan, std::u16string_view id, TOleVariant value) {
        TDataItem& it = item(loan, u"Initial", id);
        // setValue alone runs no change scripts; notifyEditChange runs them for the item.
        it.setValue(value);
        loan.notifyEditChange(&it);
    }
};

TEST_F(CaseScripts, ScriptsChangingOtherFieldsRunNestedWithTheirOwnVariables) {
    TProductData& loan = sak().add(1);
    // 21 doubled by YTRE's script gives INDRE 42, and INDRE's own change script writes SPOR2
    // inside it.
    edit(loan, u"YTRE", TOleVariant::fromInt(21));
    EXPECT_EQ(item(loan, u"Initial", u"INDRE").valueText(), u"42");
    EXPECT_EQ(item(loan, u"Initial", u"SPOR2").valueText(), u"change:INDRE");
    // After the nested script, event and f are the outer script's again.
    EXPECT_EQ(item(loan, u"Initial", u"SPOR").valueText(), u"change:YTRE");
    // The init script moved the default date a month, to the month's end.
    EXPECT_EQ(item(loan, u"Initial", u"DATO").valueText(), u"28.02.2025");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(CaseScripts, RecursionLoopsAndErrorsAreReportedAndValuesKept) {
    TProductData& loan = sak().add(1);
    // TELLER's script changes its own field and so fires again. One error mentioning 32 is
    // reported, and the value ends at 33, that is 1 plus 32 increments.
    edit(loan, u"TELLER", TOleVariant::fromInt(1));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Scriptfeil i felt \"TELLER\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("32"), std::string::npos) << errors[0];
    EXPECT_EQ(item(loan, u"Initial", u"TELLER").valueText(), u"33");

    errors.clear();
    // The endless loop is cut off at the time limit with a message containing "avbrutt", and the
    // typed 5 is kept.
    edit(loan, u"LOOP", TOleVariant::fromInt(5));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("avbrutt"), std::string::npos) << errors[0];
    EXPECT_EQ(item(loan, u"Initial", u"LOOP").valueText(), u"5");

    errors.clear();
    edit(loan, u"FEIL", TOleVariant::fromInt(1));
    ASSERT_EQ(errors.size(), 1u);
    // The caption names the field. The text gives the error with its line and position inside the
    // script, then the script itself.
    EXPECT_EQ(errors[0], "Scriptfeil i felt \"FEIL\" | Scriptfeil: ReferenceError: nosuch is not defined i linje 2 pos. 0"
                         "\n\nScript:\nif (event == 'change') {\n  nosuch();\n}");
    // The loan still works.
    edit(loan, u"YTRE", TOleVariant::fromInt(1));
    EXPECT_EQ(item(loan, u"Initial", u"INDRE").valueText(), u"2");
}

namespace {

// Period fields reach the library in the form its period reader takes,
// and the library calculates the same term from them.
TEST(PeriodeForBeregning, DisplayTextsBecomeLibraryPeriods) {
    using mirvo::mng::periodeForBeregning;
    struct Case {
        std::u16string_view inn, ut;
    } cases[] = {
        {u"25 år  6 mnd", u"25Å 6M"}, {u"25 år", u"25Å"},   {u"3 mnd", u"3M"},
        {u"2aar 6mnd 10dgr", u"2Å 6M 10D"}, {u"20", u"20"}, {u"", u""},
        {u"__ år  6 mnd", u"6M"},
    };
    // år/aar, mnd and dgr become Å, M and D. A plain number or an empty text passes through, and a
    // part without digits such as "__ år" is dropped.
    for (const auto& c : cases) EXPECT_EQ(periodeForBeregning(c.inn), c.ut);

    char16_t ut[64];
    // The C interface works on a handle: each call returns 0 on success, and the result is written
    // into a caller buffer of 64 characters. 20 years and 6 months give 20 × 12 + 6 = 246 terms.
    void* a = MVinitialize();
    ASSERT_EQ(MVinput_w(a, u"LBELOP=500000;RNTSATS=5;UTBDTO=15.01.2025;LOPETID=20Å 6M"), 0u);
    ASSERT_EQ(MVgetresult_w(a, u"TOTANTTERM", 0, ut, 64), 0u);
    EXPECT_EQ(std::u16string(ut), u"246");
    MVterminate(a);
}

}  // namespace

TEST_F(CaseScripts, AScriptCannotSlipPairsIntoTheCalculationText) {
    TProductData& loan = sak().add(1);
    // LUR's script tries to write a value with ';' into SPOR. This is reported as a script error
    // naming SPOR, SPOR stays empty, and no extra TELLER pair reaches the text.
    edit(loan, u"LUR", TOleVariant::fromInt(1));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Scriptfeil i felt \"LUR\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("SPOR"), std::string::npos) << errors[0];
    EXPECT_EQ(item(loan, u"Initial", u"SPOR").valueText(), u"");
    EXPECT_EQ(loan.getCalcDataStr().find(u"TELLER=99"), std::u16string::npos);
}

TEST_F(CaseData, AProductChangeDropsAChoiceTheNewProductDoesNotOffer) {
    // Builds a product whose only field is the LNTYPE dropdown, with the given choices and
    // default.
    auto product = [](int id, const char* choices, const char* def) {
        return "<Produkt ID=\"" + std::to_string(id) + "\"><Beskrivelse>P" + std::to_string(id) +
               "</Beskrivelse><Produktgruppe>1</Produktgruppe><InputOppsettListe><Oppsett ID=\"Initial\" "
               "Type=\"Std\"><Item Type=\"Input\"><Alt ID=\"LNTYPE\"><Kind>dropdown</Kind><State>input</State>"
               "<IsDLLCalcField>True</IsDLLCalcField><InputChoices>" + std::string(choices) +
               "</InputChoices><DefaultValue>" + def + "</DefaultValue></Alt></Item></Oppsett>"
               "</InputOppsettListe></Produkt>";
    };
    const fs::path file = dir / "Configurations.xml";
    writeBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Oppsett>" +
                         product(1, "<Item>ANNUITET=Annuitet</Item><Item>SERIE=Serie</Item>", "ANNUITET") +
                         product(2, "<Item>ANNUITET=Annuitet</Item>", "ANNUITET") + "</Oppsett>");
    useConfig(file);
    TProductData& loan = sak().add(1);
    item(loan, u"Initial", u"LNTYPE").setValue(TOleVariant::fromText(u"SERIE"));
    // Product 2 does not offer SERIE, so the value falls back to product 2's default. The text
    // holds only that field.
    loan.setProductID(2);
    EXPECT_EQ(item(loan, u"Initial", u"LNTYPE").valueText(), u"ANNUITET");
    EXPECT_EQ(loan.getCalcDataStr(), u"LNTYPE=ANNUITET;");
}

