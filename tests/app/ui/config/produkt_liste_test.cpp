/*
 * Tests the configuration list that loads products from XML through a path callback, saves them
 * back, and finds products by ID, group, loan data or name. Built-in report lists are merged with
 * stored ones, and a save writes only after validation. Failed loads are reported with a message
 * and block later saves. Each test gets a temporary folder with separate input and output files.
 * The callback picks the output path only for saving, so a test reads back what it wrote by
 * pointing FIn at FOut.
 */
#include "app/ui/config/produkt_liste.h"
#include "app/ui/config/similarity.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

using namespace mirvo::ui::config;
using mirvo::test::readBytes;
using mirvo::test::TempDir;
using mirvo::test::writeBytes;
namespace fs = std::filesystem;

namespace {

// The fixture owns the temp folder and the two file paths that every list in a test uses.
class CfgFileTest : public ::testing::Test {
protected:
    TempDir FDir;
    fs::path FIn = FDir / "Configurations.xml";
    fs::path FOut = FDir / "custom_Configurations.xml";

    // Writes the XML to the input file, then builds the list, which loads during construction.
    std::unique_ptr<TProduktOppsettListe> open(std::string_view xml) {
        writeBytes(FIn, xml);
        return openFile();
    }
    // The lambda captures this and reads FIn or FOut only when called. Changing those members
    // later therefore redirects the same list's next load or save, as at 591.
    std::unique_ptr<TProduktOppsettListe> openFile() {
        return std::make_unique<TProduktOppsettListe>(
            [this](bool forSave) { return (forSave ? FOut : FIn).u16string(); });
    }
    // Returns the load error's message. The "(no error)" text makes a load that does not throw
    // fail the contains checks.
    std::u16string loadError(std::string_view xml) {
        try {
            open(xml);
        } catch (const EOppsett& e) {
            return e.message();
        }
        return u"(no error)";
    }
};

// Substring test for error messages.
bool contains(const std::u16string& s, std::u16string_view part) { return s.find(part) != std::u16string::npos; }

// A product with every kind of element and value, for write/read cycles.
void fillProduct(TProduktOppsett& p) {
    // "&", "<" and the guillemets here, plus the quotes and CRLF in the script below, must survive
    // a write and a read unchanged.
    p.setBeskrivelse(u"Boliglån «flex» & <mer>");
    p.setProduktgruppe(TProduktGruppe::pgNedbetlaan);
    TInputOppsett& w = p.inputOppsettListe().add();
    w.setID(u"Initial");
    auto& place = w.addInputAltListe();
    TInputElementOppsett& a = place.add();
    a.setID(u"LBELOP");
    a.setKind(TCtrlKind::ckNum);
    a.setInputFmt(u"T2-h");
    a.setIsDLLCalcField(true);
    a.setShowInDefaultValuesDlg(true);
    a.setLabelText(u"Lånebeløp");
    a.setLabelPos({6, 5});
    // A negative coordinate, which is read back at 530.
    a.setInputPos({-3, 7});
    a.setInputDim({90, 21});
    a.setInputAlign(TAlignment::taRightJustify);
    a.setUnitText(u"kr");
    a.setUnitPos({370, 4});
    a.setDefaultValue(u"2500000");
    a.setEventScript(u"if (event == \"change\") {\r\n  f.value = 1;\r\n}");
    a.setHint(u"Beløpet kunden låner");
    a.setHelpID(u"hlpLbelop");
    a.setGroupID(u"G1");
    a.setPanelFlow(TFlowKind::flAuto);
    a.setState(TCtrlState::csReadonly);
    TInputElementOppsett& b = place.add();
    b.setID(u"TERMBELOP");
    // setKind gives this yes/no element its default choices, which are checked after reading back
    // at 538.
    b.setKind(TCtrlKind::ckYesNo);
    w.addSeparator().setID(u"skille1");
    TInputElementOppsett& c = w.addInputAltListe().add();
    c.setID(u"LNTYPE");
    c.setKind(TCtrlKind::ckDropDown);
    c.setInputChoices({u"ANNUITET=Annuitetslån", u"SERIE=Serielån"});
    c.setDefaultValue(u"ANNUITET");
    TInputElementOppsett& d = w.addInputAltListe().add();
    d.setID(u"LOPETID");
    d.setKind(TCtrlKind::ckPeriod);
    // A single-space period format, distinct from the two-space default.
    d.setInputFmt(u"__ år __ mnd");
    TInputOppsett& ch = p.inputOppsettListe().add();
    ch.setID(u"Changes");
    ch.setKind(TWndKind::wkChangesArray);
    ch.addInputAltListe().add().setID(u"RNTSATS");
    // Adds a report list of its own next to the built-in ones.
    TBeregnetOppsettListe& extra = p.rapportOppsettListe().add(u"Egen");
    extra.setBeskrivelse(u"Egen liste");
    extra.addElement(u"TERMBELOP", u"Terminbeløp", true, false, true, u"ca. ", u" kr");
}

// changed() forces the save to write even when nothing was edited. An unchanged list writes
// nothing, as at 389.
std::string savedText(TProduktOppsettListe& l, const fs::path& file) {
    l.changed();
    l.save();
    return readBytes(file);
}

}  // namespace

// An empty root loads no products. The common part still gets its 5 built-in report lists, and
// because nothing changed, save creates no file.
TEST_F(CfgFileTest, AnEmptyRootGivesNoProductsAndWritesNothing) {
    auto l = open("<?xml version=\"1.0\"?>\r\n<Oppsett/>");
    EXPECT_EQ(l->count(), 0u);
    EXPECT_EQ(l->common().rapportOppsettListe().count(), 5u);
    EXPECT_FALSE(l->isChanged());
    l->save();
    EXPECT_FALSE(fs::exists(FOut));
}

// Stored report lists are merged into the ones the group supplies.
TEST_F(CfgFileTest, StoredReportsMergeIntoTheBuiltInOnes) {
    auto l = open(R"(<?xml version="1.0" encoding="UTF-8"?><Oppsett><Produkt ID="3"><Beskrivelse>Lån</Beskrivelse><Produktgruppe>1</Produktgruppe>
<RapportOppsettListe>
 <Item ID="Nøkkeltall"><Beskrivelse>Tall</Beskrivelse><Command></Command>
  <Item ID="EFFRNT"><Beskrivelse></Beskrivelse><VisibleInPrint>True</VisibleInPrint><OutputPostfix><![CDATA[ %]]></OutputPostfix></Item>
  <Item ID="NYTT"><Beskrivelse>Nytt tall</Beskrivelse><VisibleInMiniView>True</VisibleInMiniView></Item>
 </Item>
 <Item ID="Egen"><Beskrivelse>Egen</Beskrivelse><Command>FORLOPv30</Command></Item>
</RapportOppsettListe></Produkt>
<Produkt ID="9"><Beskrivelse>Uten gruppe</Beskrivelse></Produkt></Oppsett>)");
    ASSERT_EQ(l->count(), 2u);
    TProduktOppsett& p = l->getProduktOppsett(0);
    EXPECT_EQ(p.ID(), 3);
    TProduktRapporterListe& r = p.rapportOppsettListe();
    // Group 1 gives the 5 built-in lists, and "Egen" is added as a sixth.
    ASSERT_EQ(r.count(), 6u);
    EXPECT_EQ(r[0].beskrivelse(), u"Tall");
    const TBeregnetElementOppsett& eff = r[0][0];
    EXPECT_EQ(eff.ID(), u"EFFRNT");
    // The empty stored caption keeps the built-in one.
    EXPECT_EQ(eff.beskrivelse(), u"Effektiv rente");  // kept
    // The built-in EFFRNT is visible in the mini view (see the report tests), so the stored
    // element overrides it with false.
    EXPECT_FALSE(eff.visibleInMiniView());            // missing reads false
    EXPECT_TRUE(eff.visibleInPrint());
    EXPECT_EQ(eff.outputPostfix(), u" %");
    // The 13 built-in elements come first and the new "NYTT" is appended at index 13.
    ASSERT_EQ(r[0].count(), 14u);
    EXPECT_EQ(r[0][13].ID(), u"NYTT");
    EXPECT_EQ(r[5].ID(), u"Egen");
    EXPECT_EQ(r[5].command(), u"FORLOPv30");
    EXPECT_EQ(r[1].count(), 7u);  // not mentioned: as built in

    TProduktOppsett& bare = l->getProduktOppsett(1);
    // A product without a group gets pgNone and no built-in reports.
    EXPECT_EQ(bare.produktgruppe(), TProduktGruppe::pgNone);
    EXPECT_EQ(bare.rapportOppsettListe().count(), 0u);
    // Loading does not count as a change.
    EXPECT_FALSE(l->isChanged());
}

// A file that names an ID twice: the report lists and their elements are
// merged by ID (the later values win, the elements of both stay), while
// products, input windows and alternatives are appended as they come.
TEST_F(CfgFileTest, AnIdNamedTwiceIsMergedOrAppendedAsTheListDoes) {
    auto l = open(R"(<Oppsett><Produkt ID="3"><Beskrivelse>Lån</Beskrivelse>
<InputOppsettListe>
 <Oppsett ID="Initial"><Item Type="Input"><Alt ID="LBELOP"><Kind>num</Kind></Alt><Alt ID="LBELOP"><Kind>yesno</Kind></Alt></Item></Oppsett>
 <Oppsett ID="Initial"><Item Type="Input"><Alt ID="RNTSATS"/></Item></Oppsett>
</InputOppsettListe>
<RapportOppsettListe>
 <Item ID="Egen"><Beskrivelse>En</Beskrivelse><Command>FORLOPv30</Command>
  <Item ID="X"><Beskrivelse>x1</Beskrivelse><VisibleInPrint>True</VisibleInPrint></Item></Item>
 <Item ID="Egen"><Beskrivelse>To</Beskrivelse><Item ID="X"><Beskrivelse>x2</Beskrivelse></Item><Item ID="Y"/></Item>
</RapportOppsettListe></Produkt>
<Produkt ID="3"><Beskrivelse>Igjen</Beskrivelse></Produkt></Oppsett>)");
    ASSERT_EQ(l->count(), 2u);
    EXPECT_EQ(l->getProduktOppsett(0).ID(), 3);
    EXPECT_EQ(l->getProduktOppsett(1).ID(), 3);
    EXPECT_EQ(l->getProduktOppsett(1).beskrivelse(), u"Igjen");

    TInputOppsettListe& windows = l->getProduktOppsett(0).inputOppsettListe();
    ASSERT_EQ(windows.count(), 2u);
    EXPECT_EQ(windows[0].ID(), u"Initial");
    EXPECT_EQ(windows[1].ID(), u"Initial");
    // itemByID returns the first of two windows with the same ID.
    EXPECT_EQ(&windows.itemByID(u"Initial"), &windows[0]);
    ASSERT_EQ(windows[0].place(0)->count(), 2u);
    EXPECT_EQ((*windows[0].place(0))[0].kind(), TCtrlKind::ckNum);
    EXPECT_EQ((*windows[0].place(0))[1].kind(), TCtrlKind::ckYesNo);
    EXPECT_EQ(windows[1].place(0)->count(), 1u);

    TProduktRapporterListe& reports = l->getProduktOppsett(0).rapportOppsettListe();
    ASSERT_EQ(reports.count(), 1u);
    const TBeregnetOppsettListe& egen = reports[0];
    EXPECT_EQ(egen.ID(), u"Egen");
    EXPECT_EQ(egen.beskrivelse(), u"To");
    EXPECT_EQ(egen.command(), u"");  // read again: missing reads empty
    ASSERT_EQ(egen.count(), 2u);
    EXPECT_EQ(egen[0].ID(), u"X");
    EXPECT_EQ(egen[0].beskrivelse(), u"x2");
    // The second reading of X has no VisibleInPrint, so the earlier true is replaced by false.
    EXPECT_FALSE(egen[0].visibleInPrint());
    EXPECT_EQ(egen[1].ID(), u"Y");
    EXPECT_FALSE(l->isChanged());
}

// Loaded values take precedence over kind defaults: A's empty InputFmt stays empty and its length
// is 0, not 15. B has no InputFmt and ends up with the period default. The Type attribute is
// matched without case, while "Num" as a kind gives ckNone. Items are indexed across places and
// separators in file order, so the separator is item 4.
TEST_F(CfgFileTest, StoredValuesOverrideKindDefaults) {
    auto l = open(R"(<Oppsett><Produkt ID="1"><InputOppsettListe><Oppsett ID="Initial" Type="Std">
<Item Type="input"><Alt ID="A"><Kind>num</Kind><InputFmt/></Alt></Item>
<Item Type="INPUT"><Alt ID="B"><Kind>period</Kind></Alt></Item>
<Item Type="Input"><Alt ID="C"><Kind>Num</Kind><InputFmt>T0</InputFmt></Alt></Item>
<Item Type="Input"><Alt ID="D"><Kind>yesno</Kind><InputFmt>x</InputFmt></Alt></Item>
<Item ID="S" Type="separator"><Kind>spacedline</Kind><PanelDim>380,12</PanelDim></Item>
</Oppsett></InputOppsettListe></Produkt></Oppsett>)");
    TInputOppsett& w = l->getProduktOppsett(0).inputOppsettListe()[0];
    TInputElementOppsett& a = *w.getInputElement(u"A");
    EXPECT_EQ(a.kind(), TCtrlKind::ckNum);
    EXPECT_EQ(a.inputFmt(), u"");
    EXPECT_EQ(a.inputMaxLength(), 0);
    EXPECT_EQ(a.labelText(), u"");  // missing text reads empty
    EXPECT_EQ(a.labelPos(), (TPunkt{0, 0}));
    EXPECT_EQ(w.getInputElement(u"B")->inputFmt(), u"__ år  __ mnd");
    EXPECT_EQ(w.getInputElement(u"C")->kind(), TCtrlKind::ckNone);
    TInputElementOppsett& d = *w.getInputElement(u"D");
    EXPECT_EQ(d.inputFmt(), u"");
    EXPECT_TRUE(d.inputChoices().empty());
    ASSERT_NE(w.separator(4), nullptr);
    EXPECT_EQ(w.separator(4)->ID(), u"S");
    EXPECT_EQ(w.separator(4)->panelDim(), (TDimension{380, 12}));
}

// Both an unknown Type and a missing one fail the whole load, even though product 1 was read
// without error. The message names the file.
TEST_F(CfgFileTest, AnUnknownItemTypeFailsTheLoad) {
    for (const char* type : {"Type=\"Felt\"", ""}) {
        std::string xml = std::string("<Oppsett><Produkt ID=\"1\"/><Produkt ID=\"2\"><InputOppsettListe>"
                                      "<Oppsett ID=\"Initial\"><Item ") +
                          type + "/></Oppsett></InputOppsettListe></Produkt></Oppsett>";
        std::u16string msg = loadError(xml);
        EXPECT_TRUE(contains(msg, u"Ukjent type element i XML!")) << type;
        EXPECT_TRUE(contains(msg, u"Configurations.xml"));
    }
}

// Writes two products and reads the file back. Saving again elsewhere must give the same bytes.
TEST_F(CfgFileTest, WriteAndReadBackGiveTheSameTree) {
    auto l = open("<Oppsett/>");
    fillProduct(l->add());
    l->add().setProduktgruppe(TProduktGruppe::pgRammelaan);
    l->common().rapportOppsettListe()[0][0].setBeskrivelse(u"Samlet beløp");
    ASSERT_TRUE(l->isChanged());
    l->save();
    EXPECT_FALSE(l->isChanged());
    std::string first = readBytes(FOut);
    // The common part is written with ID 999999, an empty description element and group 1, each
    // element on its own CRLF-ended line.
    EXPECT_NE(first.find("\r\n<FellesOppsett ID=\"999999\">\r\n<Beskrivelse/>\r\n<Produktgruppe>1</Produktgruppe>"),
              std::string::npos);

    // The written file becomes the input and the next save goes to a third file.
    FIn = FOut;
    FOut = FDir / "second.xml";
    auto back = openFile();
    ASSERT_EQ(back->count(), 2u);
    EXPECT_EQ(savedText(*back, FOut), first);

    TProduktOppsett& p = back->getProduktOppsett(0);
    EXPECT_EQ(p.beskrivelse(), u"Boliglån «flex» & <mer>");
    TInputElementOppsett& a = *p.inputOppsettListe()[0].getInputElement(u"LBELOP");
    EXPECT_EQ(a.inputFmt(), u"T2-h");
    // The length 15 was never set directly; it came from setKind(ckNum) in fillProduct.
    EXPECT_EQ(a.inputMaxLength(), 15);
    EXPECT_EQ(a.inputPos(), (TPunkt{-3, 7}));
    EXPECT_EQ(a.inputAlign(), TAlignment::taRightJustify);
    EXPECT_EQ(a.eventScript(), u"if (event == \"change\") {\r\n  f.value = 1;\r\n}");
    // The second product is a framework product, and element 7 of its built-in list is EFFRNTUGB,
    // whose caption starts with a space.
    EXPECT_EQ(back->getProduktOppsett(1).rapportOppsettListe()[0][7].beskrivelse(), u" u/etabl.gbr");
    EXPECT_EQ(a.state(), TCtrlState::csReadonly);
    EXPECT_EQ(a.panelFlow(), TFlowKind::flAuto);
    EXPECT_TRUE(a.isDLLCalcField());
    EXPECT_TRUE(a.showInDefaultValuesDlg());
    EXPECT_EQ(p.inputOppsettListe()[0].getInputElement(u"TERMBELOP")->inputChoices(),
              (std::vector<std::u16string>{u"1=Ja", u"0=Nei"}));
    EXPECT_EQ(p.inputOppsettListe()[1].kind(), TWndKind::wkChangesArray);
    EXPECT_EQ(back->common().rapportOppsettListe()[0][0].beskrivelse(), u"Samlet beløp");
    EXPECT_EQ(back->getProduktOppsett(1).rapportOppsettListe().count(), 1u);
}

// The save validates first. On a repeated ID (case ignored) it throws before writing, and the list
// stays changed.
TEST_F(CfgFileTest, ARepeatedFieldIdFailsTheSaveAndWritesNothing) {
    auto l = open("<Oppsett/>");
    TInputOppsett& w = l->add().inputOppsettListe().add();
    w.addInputAltListe().add().setID(u"RntSats");
    w.addInputAltListe().add().setID(u"RNTSATS");
    try {
        l->save();
        FAIL();
    } catch (const EOppsett& e) {
        EXPECT_EQ(e.message(), u"Multiple instanser av felt \"RNTSATS\" registrert. Rydd opp i overlapping / konflikt!");
    }
    EXPECT_FALSE(fs::exists(FOut));
    EXPECT_TRUE(l->isChanged());
}

// Each damaged variant of a valid file must fail in the constructor with the read error message.
TEST_F(CfgFileTest, DamagedFilesGiveANorwegianErrorAndAreNeverOverwritten) {
    auto good = open("<Oppsett/>");
    fillProduct(good->add());
    fillProduct(good->add());
    good->save();
    std::string full = readBytes(FOut);
    const std::string cases[] = {
        full.substr(0, full.size() / 2),                // cut short in the middle
        full.substr(0, full.rfind("</Oppsett>")),       // cut just before the end
        "",                                             // empty file
        "<Oppsett><Produkt ID=\"1\">> </Produkt></Oppsett>",  // not well-formed
        "<Konfig/>",                                    // another root
    };
    for (const std::string& bytes : cases) {
        writeBytes(FOut, bytes);
        FIn = FOut;
        try {
            openFile();
            ADD_FAILURE() << "loaded: " << bytes.size();
            continue;
        } catch (const EOppsett& e) {
            EXPECT_TRUE(contains(e.message(), u"Kan ikke lese konfigurasjonsfilen")) << bytes.size();
        }
    }
}

// A failed reload leaves the list in a failed state that refuses to save, so the damaged file
// stays byte for byte as it was.
TEST_F(CfgFileTest, AFailedReloadKeepsTheFileAndRefusesToSave) {
    auto l = open("<Oppsett/>");
    fillProduct(l->add());
    l->save();
    std::string full = readBytes(FOut);
    FIn = FOut;
    writeBytes(FOut, full.substr(0, full.size() - 40));
    EXPECT_THROW(l->load(), EOppsett);
    EXPECT_TRUE(l->loadFailed());
    l->add().setBeskrivelse(u"Ny");
    EXPECT_THROW(l->save(), EOppsett);
    // The file still lacks its last 40 bytes, so the failed save did not touch it.
    EXPECT_EQ(readBytes(FOut), full.substr(0, full.size() - 40));
    // A good file clears the state again.
    writeBytes(FOut, full);
    // A good reload clears the failed state. It replaces the content rather than adding to it: 1
    // product, and still 5 common lists.
    l->load();
    EXPECT_FALSE(l->loadFailed());
    EXPECT_EQ(l->count(), 1u);
    EXPECT_EQ(l->common().rapportOppsettListe().count(), 5u);
}

TEST_F(CfgFileTest, ProductIdsLookupsAndLists) {
    auto l = open(R"(<?xml version="1.0" encoding="UTF-8"?><Oppsett><Produkt ID="7"><Beskrivelse>Ramme</Beskrivelse><Produktgruppe>2</Produktgruppe></Produkt>
<Produkt ID="2"><Beskrivelse>Serielån</Beskrivelse><Produktgruppe>1</Produktgruppe></Produkt>
<Produkt ID="3"><Produktgruppe>1</Produktgruppe></Produkt></Oppsett>)");
    // A new product gets the highest ID plus one: 7 + 1 = 8.
    EXPECT_EQ(l->add().ID(), 8);
    // indexOf maps an ID to its position: ID 2 is second in file order.
    EXPECT_EQ(l->indexOf(2), 1);
    EXPECT_EQ(l->itemById(5), nullptr);
    // Products are scanned in file order, so 2 is found before 3. With pgNone the first product of
    // any group, 7, is returned.
    EXPECT_EQ(l->firstIdOf(TProduktGruppe::pgNedbetlaan), 2);
    EXPECT_EQ(l->firstIdOf(TProduktGruppe::pgNone), 7);
    std::vector<std::u16string> lines;
    l->getProduktListe(lines, TProduktGruppe::pgNedbetlaan);
    // Lines have the form "ID=description". Product 3 is missing here and below, and so is 8 in
    // the second call; neither has a description.
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"2=Serielån"}));
    l->getProduktListe(lines, TProduktGruppe::pgNone);
    // The vector is replaced on each call, not appended to.
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"7=Ramme", u"2=Serielån"}));
    l->clearChangeFlags();
    l->deleteProdukt(7);
    EXPECT_TRUE(l->isChanged());
    EXPECT_EQ(l->firstIdOf(TProduktGruppe::pgRammelaan), -1);
    // Deleting an ID that is no longer there throws.
    EXPECT_THROW(l->deleteProdukt(7), EOppsett);
}

// The loan's lntype text is matched against the LNTYPE default value in each product's "Initial"
// window, without case for the element name or the value.
TEST_F(CfgFileTest, ImportedLoanFindsItsProductByLoanType) {
    auto l = open("<Oppsett/>");
    l->add();  // no "Initial" window
    TProduktOppsett& serie = l->add();
    // The second product has no "Initial" window yet, so itemByID adds it, which lets index 0
    // reach it below.
    serie.inputOppsettListe().itemByID(u"Initial").addInputAltListe().add().setID(u"LnType");
    serie.inputOppsettListe()[0].getInputElement(u"LNTYPE")->setDefaultValue(u"SERIE");
    l->clearChangeFlags();
    mirvo::ui::xml::TXMLDoc doc;
    doc.setText(u"<loan><lntype>serie</lntype></loan>");
    EXPECT_EQ(l->findClosestProductID(*doc.root()), 2);
    doc.setText(u"<loan><lntype>annuitet</lntype></loan>");
    // With no match the result is 0, unlike the -1 of the name search at 650.
    EXPECT_EQ(l->findClosestProductID(*doc.root()), 0);
    EXPECT_FALSE(l->isChanged());
}

// similarity adds up the common runs without case. "Fastrente" (9) plus " 5 år" (5) gives 14, the
// full length of the shorter name. "rente" alone gives 5.
TEST_F(CfgFileTest, ProductByNameUsesTheLongestCommonRuns) {
    auto l = open("<Oppsett/>");
    l->add().setBeskrivelse(u"Flytende rente");
    l->add().setBeskrivelse(u"Fastrente 5 år");
    EXPECT_EQ(similarity(u"Fastrentelån 5 år", u"Fastrente 5 år"), 14);
    EXPECT_EQ(similarity(u"Fastrentelån 5 år", u"Flytende rente"), 5);
    EXPECT_EQ(similarity(u"BSU-lån", u"bsu-LÅN"), 7);
    EXPECT_EQ(l->findClosestProductID(u"Fastrentelån 5 år"), 2);
    // No product is chosen for this name, so the result is -1.
    EXPECT_EQ(l->findClosestProductID(u"Billån"), -1);
}

namespace {

// Records the last caption, tag and visibility the menu code set.
struct FakeAction : TCfgMenuAction {
    std::u16string caption;
    int tag = -1;
    bool visible = true;
    void setCaption(std::u16string_view c) override { caption = c; }
    void setTag(int t) override { tag = t; }
    void setVisible(bool v) override { visible = v; }
};
// Offers exactly the actions actionOppsettProdukt1 to 15. Any other name gets null.
struct FakeWindow : TCfgMenuWindow {
    std::map<std::u16string, FakeAction> actions;
    FakeWindow() {
        // operator[] creates each action with its defaults: tag -1, visible.
        for (int n = 1; n <= 15; ++n) actions[u"actionOppsettProdukt" + formatInt(n)];
    }
    TCfgMenuAction* findAction(std::u16string_view name) override {
        auto it = actions.find(std::u16string(name));
        return it == actions.end() ? nullptr : &it->second;
    }
};

}  // namespace

// Products fill the actions in list order, with the description as caption and the list index as
// tag. Actions without a product are hidden.
TEST_F(CfgFileTest, ProductMenuShowsOneActionPerProduct) {
    auto l = open(R"(<Oppsett><Produkt ID="5"><Beskrivelse>Ramme</Beskrivelse></Produkt>
<Produkt ID="2"><Beskrivelse>Serie</Beskrivelse></Produkt></Oppsett>)");
    FakeWindow w;
    l->initCfgMenu(w);
    EXPECT_EQ(w.actions[u"actionOppsettProdukt1"].caption, u"Ramme");
    EXPECT_EQ(w.actions[u"actionOppsettProdukt1"].tag, 0);
    EXPECT_EQ(w.actions[u"actionOppsettProdukt2"].tag, 1);
    EXPECT_TRUE(w.actions[u"actionOppsettProdukt2"].visible);
    EXPECT_FALSE(w.actions[u"actionOppsettProdukt3"].visible);

    while (l->count() < 15) l->add();
    l->initCfgMenu(w);
    for (auto& [name, a] : w.actions) EXPECT_TRUE(a.visible);
    l->add();
    try {
        l->initCfgMenu(w);
        FAIL();
    } catch (const EOppsett& e) {
        EXPECT_EQ(e.message(), u"For mange produkter konfigurert! Kontakt Kavelin!");
    }
}
