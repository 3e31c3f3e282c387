// The data the program ships: the standard configuration, the predefined
// fields of the input-window editor and the standard configuration number.
#include "app/ui/config/produkt_liste.h"
#include "app/ui/fmt/textfmt.h"
#include "calc/loan/calc_loan.h"

#include "tests/support/temp_dir.h"
#include "tests/support/source_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>

using namespace mirvo::ui::config;
using mirvo::test::readBytes;
using mirvo::test::TempDir;
namespace fs = std::filesystem;

namespace {

using mirvo::test::dataFile;

// Copies each UTF-16 code unit into one char, so the result matches the input only for ASCII text;
// it feeds failure labels and the keyword regex.
std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The framework-loan calculator's input keywords; "UTNGRAD" and
// "UTNYTTELSESGRAD" take the degree number in the name.
bool isFrameworkKeyword(const std::u16string& id) {
    // Built once on the first call, since it is a function-local static, and searched by exact,
    // case-sensitive match.
    static const std::set<std::u16string> keys = {
        u"ORDBEVILGNING", u"ORDRENTESATS", u"ORDPROVISJON", u"ORDPROVISJONMIN", u"ORDPROVISJONPER",
        u"ORDPROVISJONKAP", u"PROVKAPITALISERING", u"TILLBEVILGNING", u"TILLRENTESATS", u"TILLPROVISJON",
        u"TILLPROVISJONMIN", u"TILLPROVISJONPER", u"TILLPROVISJONKAP", u"TILLBEVILGNING2", u"TILLRENTESATS2",
        u"TILLPROVISJON2", u"TILLPROVISJONMIN2", u"TILLPROVISJONPER2", u"TILLPROVISJONKAP2", u"OVERTRRENTE",
        u"OVERTRPROVISJON", u"OVERTRPROVISJONMIN", u"OVERTRPROVISJONPER", u"OVERTRPROVISJONKAP",
        u"TRAPPEGRENSEBELOP", u"TRAPPEGRENSESATS", u"TRAPPEGRENSE", u"TRAPPERENTESATS", u"TRAPPERENTE",
        u"TRAPPEGRENSETYPE", u"TRAPPERENTETYPE", u"UTNYTTPROVISJON", u"UTNYTTPROVISJONPER", u"UTNYTTPROVISJONKAP",
        u"UTNYTTPROVISJONSTART", u"STARTBEREGN", u"UTNYTTPROVISJONEFF", u"EFFBEREGN", u"KONTOHOLDSGEBYR",
        u"KONTOHOLDSGEBYRPER", u"KONTOHOLDSGEBYRKAP", u"ETABLERINGSOMK", u"DEPOTOMK", u"RENTEKAPITALISERING",
        u"AVTALEPER", u"DATEFMT"};
    if (keys.count(id)) return true;
    // regex_match must cover the whole ID, so the suffix is one digit or 10 or 11. For example
    // "UTNYTTELSESGRAD7" and "UTNGRAD11" match, while "UTNGRAD12" does not.
    static const std::regex degree("(UTNGRAD|UTNYTTELSESGRAD)(1[01]|[0-9])");
    return std::regex_match(narrow(id), degree);
}

// A value the field could hold: its default, else one of its kind.
std::u16string sampleValue(const TInputElementOppsett& f) {
    // A non-empty default wins over every kind-specific sample, so the calculator is fed the value
    // the configuration ships with.
    if (!f.defaultValue().empty()) return f.defaultValue();
    // Date fields without a default get a fixed day.month.year string.
    if (f.kind() == TCtrlKind::ckDatetime) return u"01.02.2025";
    // Choice lines are in "value=text" form. The part before the first '=' is the value, so "1=Ja"
    // gives "1". A line without '=' makes find return npos, and substr then keeps the whole line.
    if (hasChoices(f.kind()) && !f.inputChoices().empty()) {
        const std::u16string& line = f.inputChoices().front();
        return line.substr(0, line.find(u'='));
    }
    // Every other kind falls back to "1".
    return u"1";
}

// Checks every field of a window; `group` decides the calculator.
void checkWindow(const TInputOppsett& w, TProduktGruppe group, const std::string& where) {
    EXPECT_NO_THROW(w.validate()) << where;
    for (size_t i = 0; i < w.count(); ++i) {
        TInputElementAltOppsettListe* place = w.place(i);
        // A slot that returns null is skipped. A non-null one must hold at least one alternative.
        if (!place) continue;
        // ASSERT returns from checkWindow only, so after a failure the rest of this window goes
        // unchecked, but the caller's loop goes on.
        ASSERT_GT(place->count(), 0u) << where;
        for (size_t j = 0; j < place->count(); ++j) {
            const TInputElementOppsett& f = (*place)[j];
            std::string at = where + "/" + narrow(f.ID());
            EXPECT_FALSE(f.labelText().empty()) << at;
            EXPECT_FALSE(f.hint().empty()) << at;
            if (f.kind() == TCtrlKind::ckNum) {
                EXPECT_TRUE(mirvo::ui::fmt::TTextFmt(f.inputFmt()).isNumber()) << at;
            }
            if (f.kind() == TCtrlKind::ckDatetime) {
                EXPECT_EQ(mirvo::ui::fmt::TTextFmt(f.inputFmt()).kind(), mirvo::ui::fmt::TTextFmtKind::fkDatetime) << at;
            }
            if (hasChoices(f.kind())) {
                EXPECT_FALSE(f.inputChoices().empty()) << at;
            }
            if (!f.isDLLCalcField()) continue;
            // Rammelaan fields are checked only against the keyword list; TCalcLoan is not used
            // for them.
            if (group == TProduktGruppe::pgRammelaan) {
                EXPECT_TRUE(isFrameworkKeyword(f.ID())) << at;
            } else {
                // A fresh calculator per field keeps earlier inputs from affecting the result. The
                // test counts a return of 0 from inputPairAlt as the keyword and sample value
                // being accepted.
                mirvo::loan::TCalcLoan loan;
                EXPECT_EQ(loan.inputPairAlt(f.ID(), sampleValue(f)), 0) << at << "=" << narrow(sampleValue(f));
            }
        }
    }
}

}  // namespace

// Needs at least four products, each described and valid, with both loan groups present. Rammelaan
// products need windows Part1 to Part8, and the others need an Initial window plus an optional
// Changes array. Every window's fields are then checked, and a save and reload must reproduce the
// saved bytes.
TEST(StandardData, ConfigurationLoadsValidatesAndFeedsTheLibrary) {
    TempDir dir;
    fs::path out = dir / "Configurations.xml";
    // The list calls this path provider with forSave: loading reads the shipped data file and
    // saving writes into the temporary directory, so the shipped file is left as it is.
    TProduktOppsettListe l([&](bool forSave) { return (forSave ? out : dataFile("Configurations.xml")).u16string(); });
    ASSERT_GE(l.count(), 4u);
    std::set<TProduktGruppe> groups;
    bool changes = false;
    for (size_t i = 0; i < l.count(); ++i) {
        const TProduktOppsett& p = l.getProduktOppsett(i);
        EXPECT_FALSE(p.beskrivelse().empty());
        EXPECT_NO_THROW(p.validate());
        groups.insert(p.produktgruppe());
        const TInputOppsettListe& ws = p.inputOppsettListe();
        if (p.produktgruppe() == TProduktGruppe::pgRammelaan) {
            // Builds the IDs "Part1" to "Part8" and requires each to exist; `n` is streamed to
            // name the failing one.
            for (int n = 1; n <= 8; ++n) EXPECT_GE(ws.indexOf(u"Part" + formatInt(n)), 0) << n;
        } else {
            EXPECT_GE(ws.indexOf(u"Initial"), 0);
            // Changes is optional, but when present it must be an array window. At least one
            // product must have a non-empty one, which is checked after the loop.
            int c = ws.indexOf(u"Changes");
            if (c >= 0) {
                EXPECT_EQ(ws[c].kind(), TWndKind::wkChangesArray);
                changes = changes || ws[c].count() > 0;
            }
        }
        for (size_t w = 0; w < ws.count(); ++w)
            checkWindow(ws[w], p.produktgruppe(), narrow(p.beskrivelse()) + "/" + narrow(ws[w].ID()));
    }
    EXPECT_TRUE(groups.count(TProduktGruppe::pgNedbetlaan));
    EXPECT_TRUE(groups.count(TProduktGruppe::pgRammelaan));
    EXPECT_TRUE(changes);
    // The product list must resolve this description to a positive ID.
    EXPECT_GT(l.findClosestProductID(u"Serielån"), 0);

    // What the program writes from it reads back the same.
    l.changed();
    l.save();
    std::string first = readBytes(out);
    fs::path again = dir / "again.xml";
    // The second list loads the first output and writes again.xml. Equal bytes show that a write,
    // read and write cycle is stable.
    TProduktOppsettListe back([&](bool forSave) { return (forSave ? again : out).u16string(); });
    back.changed();
    back.save();
    EXPECT_EQ(readBytes(again), first);
}

// Each window under Available\<type>\<window> in AvailableFields.xml must exist, hold fields and
// pass checkWindow. NBLN windows are checked as pgNedbetlaan and RMLN windows as pgRammelaan.
TEST(StandardData, AvailableFieldsOfferValidWindows) {
    mirvo::ui::xml::TXMLDoc doc;
    doc.load(dataFile("AvailableFields.xml"));
    const std::pair<const char16_t*, std::vector<std::u16string>> types[] = {
        {u"NBLN", {u"Initial", u"Changes", u"Details"}},
        {u"RMLN", {u"Part1", u"Part2", u"Part3", u"Part4", u"Part5", u"Part6", u"Part7", u"Part8"}},
    };
    for (const auto& [type, windows] : types) {
        for (const std::u16string& id : windows) {
            // Element paths use backslashes as separators.
            std::u16string path = u"Available\\" + std::u16string(type) + u"\\" + id;
            ASSERT_TRUE(doc.exists(path)) << narrow(path);
            TInputOppsett w;
            w.load(doc.getElement(path));
            EXPECT_GT(w.count(), 0u) << narrow(path);
            // Only "RMLN" selects pgRammelaan; any other type is checked as pgNedbetlaan.
            checkWindow(w, type == std::u16string(u"RMLN") ? TProduktGruppe::pgRammelaan : TProduktGruppe::pgNedbetlaan,
                        narrow(path));
        }
    }
}

TEST(StandardData, StandardConfigurationNumber) {
    // The size is asserted first, so a file of the wrong length stops the test before the byte
    // compare.
    std::string bytes = readBytes(dataFile("stdCfg.id"));
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(bytes, std::string("\x01\x00\x00\x00", 4));
}
