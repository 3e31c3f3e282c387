// The built-in report lists of each product group and of the common
// configuration, exactly as the program ships them.
#include "app/ui/config/rapport_oppsett.h"

#include <initializer_list>

namespace mirvo::ui::config {
namespace {

// id is the list's fixed ID that stored lists are merged by; title becomes its caption and command
// its Command text.
struct TListDef {
    std::u16string_view id, title, command;
};
// mini, std and print are the three visibility flags; postfix is stored as the element's postfix,
// and addList always leaves the prefix empty.
struct TElementDef {
    std::u16string_view id, caption;
    bool mini, std, print;
    std::u16string_view postfix = {};
};

// The key figures list has no command text.
constexpr TListDef kNokkeltall{u"Nøkkeltall", u"Nøkkeltall", u""};
constexpr TListDef kStdForlop{u"StdForløp", u"Nedbetalingsplan", u"FORLOPv30"};
constexpr TListDef kRentemrgForlop{u"RentemrgForløp", u"Forløp med rentebuffer", u"MFORLOPv30"};
constexpr TListDef kNaaverdiForlop{u"NåverdiForløp", u"Forløp med skatteeffekt/nåverdi", u"FORLOPNV"};
constexpr TListDef kTerminbelopAnalyse{u"TerminbeløpAnalyse", u"Terminbeløp vs nedbet.tid", u"TERMBELOPvsLOPETID"};

// Appends a list; with `quiet` inside a load bracket, so nothing is reported.
void addList(TProduktRapporterListe& lists, const TListDef& def, std::initializer_list<TElementDef> elements,
             bool quiet = false) {
    TBeregnetOppsettListe& list = lists.add(def.id);
    // Without quiet, each setter and each added element counts as a change of the list.
    if (quiet) list.beginLoad();
    list.setBeskrivelse(def.title);
    list.setCommand(def.command);
    for (const TElementDef& e : elements) list.addElement(e.id, e.caption, e.mini, e.std, e.print, u"", e.postfix);
    if (quiet) list.endLoad();
}

// Shared by the loan and common RentemrgForløp lists; both append GEBYR, SALDO, SALDOM and SALDOD
// after these eleven, with different print flags.
const std::initializer_list<TElementDef> kRentemrgElements = {
    {u"KODE", u"Beskr.", 0, 1, 1},       {u"DATO", u"Dato", 0, 1, 1},
    {u"INNBET", u"Innbet. ord.", 0, 1, 1}, {u"INNBETM", u"Innbet. alt.", 0, 1, 1},
    {u"INNBETD", u"Innbet. diff.", 0, 1, 1}, {u"RENTE", u"Renter", 0, 1, 0},
    {u"RENTEM", u"Renter alt.", 0, 1, 0}, {u"RENTED", u"Renter diff.", 0, 1, 1},
    {u"AVDRAG", u"Avdrag", 0, 1, 0},     {u"AVDRAGM", u"Avdrag alt.", 0, 1, 0},
    {u"AVDRAGD", u"Avdrag diff.", 0, 1, 1},
};

const std::initializer_list<TElementDef> kNaaverdiElements = {
    {u"KODE", u"Beskr.", 0, 1, 1},        {u"DATO", u"Dato", 0, 1, 1},
    {u"INNBET", u"Innbetalt", 0, 1, 1},   {u"SKATT", u"Skattefradrag", 0, 1, 1},
    {u"NETTO", u"Nettokostnad", 0, 1, 1}, {u"NV", u"Realkostnad (NV)", 0, 1, 1},
};

}  // namespace

// Five lists in this order: Nøkkeltall, StdForløp, RentemrgForløp, NåverdiForløp and
// TerminbeløpAnalyse, none of them quiet.
void addNedbetlaanReports(TProduktRapporterListe& lists) {
    addList(lists, kNokkeltall,
            {{u"EFFRNT", u"Effektiv rente", 1, 1, 1, u"%"},
             {u"TERMBELOP3", u"Terminbeløp", 1, 1, 1},
             {u"INNBET2", u"Innbetalt 2. termin", 1, 1, 1},
             {u"INFRDTO", u"Innfrielsesdato", 1, 1, 1},
             {u"LOPETID", u"Reell nedbet.tid", 1, 1, 1},
             {u"TOTANTTERM", u"Totalt antall terminer", 0, 1, 1},
             {u"TSUMINNB", u"Sum innbetalt", 1, 1, 1},
             {u"TSUMRNT", u"Sum renter", 1, 1, 1},
             {u"TSUMGB", u"Sum gebyr", 1, 1, 1},
             {u"SNITTRNT1", u"Snittrente 1. termin", 0, 0, 0, u"%"},
             {u"12MNDAVDRAG", u"12 mnd. sum avdrag", 0, 1, 0},
             {u"12MNDBRNT", u"12 mnd. sum betalte renter", 0, 1, 0},
             {u"12MNDBPROV", u"12 mnd. sum gebyr", 0, 1, 0}});
    addList(lists, kStdForlop,
            {{u"KODE", u"Beskr.", 1, 1, 1},
             {u"DATO", u"Dato", 1, 1, 1},
             {u"INNBET", u"Innbetalt", 1, 1, 1},
             {u"RENTE", u"Renter", 1, 1, 1},
             {u"AVDRAG", u"Avdrag", 1, 1, 1},
             {u"GEBYR", u"Gebyr", 1, 1, 1},
             {u"SALDO", u"Restgjeld", 1, 1, 1}});
    // Added empty and filled below; add always appends, so the last list is the one just made.
    addList(lists, kRentemrgForlop, {});
    TBeregnetOppsettListe& mrg = lists[lists.count() - 1];
    // This table carries no postfixes, so the default empty prefix and postfix lose nothing; the
    // list ends with 15 elements.
    for (const TElementDef& e : kRentemrgElements) mrg.addElement(e.id, e.caption, e.mini, e.std, e.print);
    mrg.addElement(u"GEBYR", u"Gebyr", 0, 1, 0);
    // Here SALDO, SALDOM and SALDOD are printed; in the common configuration they are not.
    mrg.addElement(u"SALDO", u"Saldo", 0, 1, 1);
    mrg.addElement(u"SALDOM", u"Saldo alt.", 0, 1, 1);
    mrg.addElement(u"SALDOD", u"Saldo diff", 0, 1, 1);
    addList(lists, kNaaverdiForlop, kNaaverdiElements);
    addList(lists, kTerminbelopAnalyse,
            {{u"LOPETID", u"Nedbetalingstid", 0, 1, 1},
             {u"TERMBELOP", u"Terminbeløp", 0, 1, 1},
             {u"TOTRNT", u"Totalt renter", 0, 1, 1},
             {u"TOTINNB", u"Totalt innbet.", 0, 1, 1},
             {u"TOTINNBNV", u"Realkostnad (NV)", 0, 1, 1}});
}

void addRammelaanReports(TProduktRapporterListe& lists) {
    // Defined inline as the group's only list. The caption " u/etabl.gbr" starts with a space, so
    // writeChild stores it as a CDATA section.
    addList(lists, {u"StdRapport", u"Effektivrenterapport", u"FORLOPA"},
            {{u"UTNGRAD", u"Utn.grad", 1, 1, 1},
             {u"UTTAK", u"Uttak", 1, 1, 1},
             {u"ETABLOMK", u"Etabl.omk", 0, 1, 1},
             {u"PROV", u"Provisjon", 0, 1, 1},
             {u"RNT", u"Renter", 0, 1, 1},
             {u"UTNPROV", u"Utn.prov", 0, 1, 1},
             {u"EFFRNTMGB", u"Eff.rnt m/etabl.gb", 1, 1, 1},
             {u"EFFRNTUGB", u" u/etabl.gbr", 1, 1, 1}});
}

// The same five lists as addNedbetlaanReports, all quiet, with one key figure fewer, LBELOP first
// and SNITTRNT1 shown. TFellesOppsett's constructor clears the change flags right after this.
void addFellesReports(TProduktRapporterListe& lists) {
    addList(lists, kNokkeltall,
            {{u"LBELOP", u"Samlet lånebeløp", 1, 1, 1},
             {u"SNITTRNT1", u"Snittrente 1. termin", 1, 1, 1, u"%"},
             {u"EFFRNT", u"Effektiv rente", 1, 1, 1, u"%"},
             {u"INNBET2", u"Innbetalt 2. termin", 1, 1, 1},
             {u"INFRDTO", u"Innfrielsesdato", 0, 1, 1},
             {u"LOPETID", u"Reell nedbet.tid", 1, 1, 1},
             {u"TSUMINNB", u"Sum innbetalt", 1, 1, 1},
             {u"TSUMRNT", u"Sum renter", 1, 1, 1},
             {u"TSUMGB", u"Sum gebyr", 1, 1, 1},
             {u"12MNDAVDRAG", u"12 mnd. sum avdrag", 0, 1, 0},
             {u"12MNDBRNT", u"12 mnd. sum betalte renter", 0, 1, 0},
             {u"12MNDBPROV", u"12 mnd. sum gebyr", 0, 1, 0}},
            true);
    addList(lists, kStdForlop,
            {{u"KODE", u"Beskr.", 1, 1, 1},
             {u"DATO", u"Dato", 1, 1, 1},
             {u"INNBET", u"Innbetalt", 1, 1, 1},
             {u"RENTE", u"Renter", 0, 1, 1},
             {u"AVDRAG", u"Avdrag", 0, 1, 1},
             {u"GEBYR", u"Gebyr", 0, 1, 1},
             {u"SALDO", u"Restgjeld", 1, 1, 1}},
            true);
    addList(lists, kRentemrgForlop, kRentemrgElements, true);
    // The last list is the one addList just appended.
    TBeregnetOppsettListe& mrg = lists[lists.count() - 1];
    // addList has already closed its bracket, so a second one wraps the four extra elements.
    mrg.beginLoad();
    mrg.addElement(u"GEBYR", u"Gebyr", 0, 1, 0);
    mrg.addElement(u"SALDO", u"Saldo", 0, 1, 0);
    mrg.addElement(u"SALDOM", u"Saldo alt.", 0, 1, 0);
    mrg.addElement(u"SALDOD", u"Saldo diff", 0, 1, 0);
    mrg.endLoad();
    addList(lists, kNaaverdiForlop, kNaaverdiElements, true);
    // TerminbeløpAnalyse gets no built-in elements here; a stored list with that ID can still
    // bring its elements in by merging.
    addList(lists, kTerminbelopAnalyse, {}, true);
}

}  // namespace mirvo::ui::config
