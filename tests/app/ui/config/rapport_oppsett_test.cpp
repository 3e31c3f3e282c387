/*
 * Tests the built-in report lists a product gets from its group, those of the common
 * configuration, and lookups in report lists. expectElement finds an element by ID and checks its
 * caption, three visibility flags, and empty prefix and postfix. ids lists a list's element IDs in
 * order. Changing the group appends that group's built-in lists and keeps the ones already there.
 */
#include "app/ui/config/produkt_oppsett.h"

#include <gtest/gtest.h>

using namespace mirvo::ui::config;

namespace {

// The flags mini, std and print are compared with visibleInMiniView, visibleInStdView and
// visibleInPrint.
struct Expected {
    std::u16string id, caption;
    bool mini, std, print;
    std::u16string postfix;
};

void expectElement(const TBeregnetOppsettListe& list, const Expected& x) {
    // A missing ID gives a negative index. The ASSERT then returns only from this helper, so the
    // test goes on to its next check.
    int i = list.indexOf(x.id);
    ASSERT_GE(i, 0) << std::string(x.id.begin(), x.id.end());
    const TBeregnetElementOppsett& e = list[i];
    EXPECT_EQ(e.beskrivelse(), x.caption);
    EXPECT_EQ(e.visibleInMiniView(), x.mini);
    EXPECT_EQ(e.visibleInStdView(), x.std);
    EXPECT_EQ(e.visibleInPrint(), x.print);
    // None of the checked built-in elements has a prefix, so the helper expects it empty.
    EXPECT_EQ(e.outputPrefix(), u"");
    EXPECT_EQ(e.outputPostfix(), x.postfix);
}

std::vector<std::u16string> ids(const TBeregnetOppsettListe& l) {
    std::vector<std::u16string> out;
    for (size_t i = 0; i < l.count(); ++i) out.push_back(l[i].ID());
    return out;
}

}  // namespace

// An installment product gets five lists in a fixed order, and the first has no command.
TEST(BuiltInReports, InstallmentProduct) {
    TProduktOppsett p(1);
    p.setProduktgruppe(TProduktGruppe::pgNedbetlaan);
    TProduktRapporterListe& r = p.rapportOppsettListe();
    ASSERT_EQ(r.count(), 5u);
    const std::u16string listIds[] = {u"Nøkkeltall", u"StdForløp", u"RentemrgForløp", u"NåverdiForløp",
                                      u"TerminbeløpAnalyse"};
    const std::u16string titles[] = {u"Nøkkeltall", u"Nedbetalingsplan", u"Forløp med rentebuffer",
                                     u"Forløp med skatteeffekt/nåverdi", u"Terminbeløp vs nedbet.tid"};
    const std::u16string commands[] = {u"", u"FORLOPv30", u"MFORLOPv30", u"FORLOPNV", u"TERMBELOPvsLOPETID"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(r[i].ID(), listIds[i]);
        EXPECT_EQ(r[i].beskrivelse(), titles[i]);
        EXPECT_EQ(r[i].command(), commands[i]);
    }
    EXPECT_EQ(ids(r[0]), (std::vector<std::u16string>{u"EFFRNT", u"TERMBELOP3", u"INNBET2", u"INFRDTO", u"LOPETID",
                                                      u"TOTANTTERM", u"TSUMINNB", u"TSUMRNT", u"TSUMGB", u"SNITTRNT1",
                                                      u"12MNDAVDRAG", u"12MNDBRNT", u"12MNDBPROV"}));
    // The 1 and 0 values convert to the bool flags of Expected.
    expectElement(r[0], {u"EFFRNT", u"Effektiv rente", 1, 1, 1, u"%"});
    expectElement(r[0], {u"TOTANTTERM", u"Totalt antall terminer", 0, 1, 1, u""});
    expectElement(r[0], {u"SNITTRNT1", u"Snittrente 1. termin", 0, 0, 0, u"%"});
    expectElement(r[0], {u"12MNDBRNT", u"12 mnd. sum betalte renter", 0, 1, 0, u""});
    EXPECT_EQ(ids(r[1]), (std::vector<std::u16string>{u"KODE", u"DATO", u"INNBET", u"RENTE", u"AVDRAG", u"GEBYR",
                                                      u"SALDO"}));
    expectElement(r[1], {u"SALDO", u"Restgjeld", 1, 1, 1, u""});
    EXPECT_EQ(ids(r[2]), (std::vector<std::u16string>{u"KODE", u"DATO", u"INNBET", u"INNBETM", u"INNBETD", u"RENTE",
                                                      u"RENTEM", u"RENTED", u"AVDRAG", u"AVDRAGM", u"AVDRAGD",
                                                      u"GEBYR", u"SALDO", u"SALDOM", u"SALDOD"}));
    expectElement(r[2], {u"INNBET", u"Innbet. ord.", 0, 1, 1, u""});
    expectElement(r[2], {u"RENTEM", u"Renter alt.", 0, 1, 0, u""});
    expectElement(r[2], {u"GEBYR", u"Gebyr", 0, 1, 0, u""});
    expectElement(r[2], {u"SALDOD", u"Saldo diff", 0, 1, 1, u""});
    EXPECT_EQ(ids(r[3]), (std::vector<std::u16string>{u"KODE", u"DATO", u"INNBET", u"SKATT", u"NETTO", u"NV"}));
    expectElement(r[3], {u"NV", u"Realkostnad (NV)", 0, 1, 1, u""});
    EXPECT_EQ(ids(r[4]), (std::vector<std::u16string>{u"LOPETID", u"TERMBELOP", u"TOTRNT", u"TOTINNB",
                                                      u"TOTINNBNV"}));
    expectElement(r[4], {u"TOTINNB", u"Totalt innbet.", 0, 1, 1, u""});
}

// The framework group gives one list of eight elements, with the command FORLOPA.
TEST(BuiltInReports, FrameworkProductAndGroupChangesAppend) {
    TProduktOppsett p(1);
    p.setProduktgruppe(TProduktGruppe::pgRammelaan);
    ASSERT_EQ(p.rapportOppsettListe().count(), 1u);
    const TBeregnetOppsettListe& l = p.rapportOppsettListe()[0];
    EXPECT_EQ(l.ID(), u"StdRapport");
    EXPECT_EQ(l.beskrivelse(), u"Effektivrenterapport");
    EXPECT_EQ(l.command(), u"FORLOPA");
    EXPECT_EQ(ids(l), (std::vector<std::u16string>{u"UTNGRAD", u"UTTAK", u"ETABLOMK", u"PROV", u"RNT", u"UTNPROV",
                                                   u"EFFRNTMGB", u"EFFRNTUGB"}));
    expectElement(l, {u"UTTAK", u"Uttak", 1, 1, 1, u""});
    expectElement(l, {u"UTNPROV", u"Utn.prov", 0, 1, 1, u""});
    expectElement(l, {u"EFFRNTUGB", u" u/etabl.gbr", 1, 1, 1, u""});
    EXPECT_EQ(p.getProduktgruppeStr(), u"Rammekreditt");

    p.setProduktgruppe(TProduktGruppe::pgNedbetlaan);
    // Switching to installment adds its 5 lists to the 1 already there, giving 6.
    EXPECT_EQ(p.rapportOppsettListe().count(), 6u);
    p.setProduktgruppe(TProduktGruppe::pgNone);
    // pgNone adds nothing and has an empty group text.
    EXPECT_EQ(p.rapportOppsettListe().count(), 6u);
    EXPECT_EQ(p.getProduktgruppeStr(), u"");
}

// The common configuration starts with ID 999999, the installment group and no change flag.
TEST(BuiltInReports, CommonConfiguration) {
    TFellesOppsett c;
    EXPECT_EQ(c.ID(), 999999);
    EXPECT_EQ(c.produktgruppe(), TProduktGruppe::pgNedbetlaan);
    EXPECT_FALSE(c.isChanged());
    TProduktRapporterListe& r = c.rapportOppsettListe();
    ASSERT_EQ(r.count(), 5u);
    EXPECT_EQ(r[1].command(), u"FORLOPv30");
    // Its first list differs from the product's: LBELOP leads, and TERMBELOP3 and TOTANTTERM are
    // absent.
    EXPECT_EQ(ids(r[0]), (std::vector<std::u16string>{u"LBELOP", u"SNITTRNT1", u"EFFRNT", u"INNBET2", u"INFRDTO",
                                                      u"LOPETID", u"TSUMINNB", u"TSUMRNT", u"TSUMGB", u"12MNDAVDRAG",
                                                      u"12MNDBRNT", u"12MNDBPROV"}));
    expectElement(r[0], {u"LBELOP", u"Samlet lånebeløp", 1, 1, 1, u""});
    // Here SNITTRNT1 is visible everywhere, while in a product it is hidden in all three views.
    expectElement(r[0], {u"SNITTRNT1", u"Snittrente 1. termin", 1, 1, 1, u"%"});
    expectElement(r[0], {u"INFRDTO", u"Innfrielsesdato", 0, 1, 1, u""});
    expectElement(r[1], {u"INNBET", u"Innbetalt", 1, 1, 1, u""});
    expectElement(r[1], {u"RENTE", u"Renter", 0, 1, 1, u""});
    expectElement(r[1], {u"SALDO", u"Restgjeld", 1, 1, 1, u""});
    expectElement(r[2], {u"RENTED", u"Renter diff.", 0, 1, 1, u""});
    expectElement(r[2], {u"SALDO", u"Saldo", 0, 1, 0, u""});
    expectElement(r[2], {u"SALDOD", u"Saldo diff", 0, 1, 0, u""});
    EXPECT_EQ(r[3].count(), 6u);
    EXPECT_EQ(r[4].ID(), u"TerminbeløpAnalyse");
    // The last common list has no elements.
    EXPECT_EQ(r[4].count(), 0u);
    // Whatever the new group, the common lists are appended again.
    c.setProduktgruppe(TProduktGruppe::pgRammelaan);
    // 5 lists plus 5 again gives 10.
    EXPECT_EQ(r.count(), 10u);
}

// itemByID returns an existing list or appends a new one, while add always appends, even a
// duplicate ID.
TEST(ReportLists, ItemByIdGetsOrAppends) {
    TProduktRapporterListe r;
    TBeregnetOppsettListe& a = r.itemByID(u"A");
    EXPECT_EQ(&r.itemByID(u"A"), &a);
    // indexOf compares IDs exactly, so "a" does not find "A".
    EXPECT_EQ(r.indexOf(u"a"), -1);  // exact comparison
    r.add(u"A");
    // The second "A" is a separate list, making 2.
    EXPECT_EQ(r.count(), 2u);
    TBeregnetElementOppsett& e = a.addElement(u"EFFRNT", u"Eff", true, false, true, u"<", u">");
    // Element lookup by ID returns the element just added.
    EXPECT_EQ(&a.itemByID(u"EFFRNT"), &e);
    EXPECT_EQ(e.outputPrefix(), u"<");
}
