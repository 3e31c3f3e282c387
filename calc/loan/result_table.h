// The result identifiers of the loan calculator: every identifier it answers
// (the Norwegian one first, then its synonyms), what the result holds and its
// unit. The calculator looks identifiers up here; mirvo-calc --resultater and
// the reference page show the rest.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mirvo::loan {

// What a whole identifier asks for.
enum class TSvar : uint8_t {
    // The enumerators are not in the order of kResultater, so an enumerator's value is not an
    // index into the table.
    Effrente,
    // The table gives this one five identifiers, the most any entry has, which fills every slot of
    // `id`.
    Terminbelop3,
    Innbet1,
    Innbet2,
    Innfridato,
    SumInnbetalt,
    SumRenter,
    Lopetid,
    SumGebyr,
    AntallTerminer,
    Snittrente1,
    Laanebelop,
    // Plan through AarssummerRapport-type answers carry the unit "rapport" in the table. They
    // yield a table of rows, not a single value.
    Plan,
    SnittrentePlan,
    NaaverdiPlan,
    RelativPlan,
    ObsRenter,
    ObsPlRenter,
    ObsProvisjon,
    ObsPlProvisjon,
    ObsAvdrag,
    ObsEtter,
    ObsFoer,
    AlternativeTerminer,
    // Answered with the fixed version text that the table's description names.
    Versjon,
    AprRapport,
    NettoLaanebelop,
    RealRente,
    Garantiprovisjon,
    Forlop,
    ForlopEnhetslan,
    Terminbelop1,
    Terminbelop2,
    Aarssummer,
    Totalsum,
    TolvMnd,
};

// One row of kResultater: the answer, the identifiers that ask for it, and texts describing it.
struct TResultatInfo {
    TSvar svar;
    // Five fixed slots. An entry with fewer identifiers leaves the remaining slots as empty views,
    // so an empty view marks an unused slot, not an identifier.
    std::array<std::u16string_view, 5> id;
    // Texts for people, UTF-8.
    std::string_view betydning;
    // A free-text unit description such as "kr", "% p.a." or "rapport", not a machine-readable
    // unit.
    std::string_view enhet;
};

// Each of the 36 TSvar enumerators appears in exactly one entry. EFFRNT and APR are also starts in
// kPrefikser. Because whole identifiers are looked up here first, "EFFRNT" alone is Effrente,
// while "EFFRNT50" falls through to the prefixes.
inline constexpr TResultatInfo kResultater[] = {
    {TSvar::Effrente, {u"EFFRNT", u"APR"}, "Effektiv rente", "% p.a., 3 desimaler"},
    {TSvar::Terminbelop1, {u"TERMBELOP"}, "Første ordinære terminbeløp", "kr"},
    {TSvar::Terminbelop2, {u"TERMBELOP2"}, "Andre terminbeløp", "kr"},
    {TSvar::Terminbelop3, {u"TERMINBELOP", u"INSTALMENT", u"AVDRAG", u"REPAYMENT", u"TERMBELOP3"},
     "Terminbeløpet etter en avdragsfri periode (ellers som TERMBELOP)", "kr"},
    {TSvar::Innbet1, {u"INNBET1", u"PAYMENT1"}, "Første innbetaling", "kr"},
    {TSvar::Innbet2, {u"INNBET2", u"PAYMENT2"}, "Andre innbetaling", "kr"},
    {TSvar::Innfridato, {u"INFRDTO", u"ENDDATE"}, "Innfrielsesdato", "dato"},
    {TSvar::SumInnbetalt, {u"TSUMINNB", u"SUMPAYD"}, "Sum innbetalt over lånets løpetid", "kr"},
    {TSvar::SumRenter, {u"TSUMRNT", u"SUMINT"}, "Sum renter over lånets løpetid", "kr"},
    {TSvar::SumGebyr, {u"TSUMGB", u"SUMFEE"}, "Sum gebyrer over lånets løpetid", "kr"},
    {TSvar::Totalsum, {u"TOTSUM"}, "Sum innbetalt og sum renter", "kr, to kolonner"},
    {TSvar::Lopetid, {u"LOPETID", u"LOANTERM"}, "Løpetid fra utbetaling til innfrielse",
     "periode, f.eks. 25Å eller \"25 år\" formatert"},
    {TSvar::AntallTerminer, {u"TOTANTTERM", u"INSTCOUNT"}, "Antall terminer", "antall"},
    {TSvar::Snittrente1, {u"SNITTRNT1", u"AVGINTRATE1"}, "Gjennomsnittsrente det første året", "% p.a."},
    {TSvar::Laanebelop, {u"LBELOP", u"LOANAMOUNT"}, "Lånebeløp (oppgitt eller beregnet)", "kr"},
    {TSvar::NettoLaanebelop, {u"NETTOLBELOP"}, "Utbetalt beløp etter fradrag av etableringskostnader", "kr"},
    {TSvar::Garantiprovisjon, {u"GARPROV", u"IRGFEE"}, "Provisjon for rentegaranti", "kr"},
    {TSvar::RealRente, {u"REALRNT", u"APR_PV"}, "Realrente (effektiv rente av nåverdiene)", "% p.a."},
    {TSvar::Plan, {u"NBPLAN", u"SCHEDULE", u"FORLOPV30"},
     "Nedbetalingsplan: radtype, dato, innbetaling, renter, avdrag, gebyr, saldo", "rapport"},
    {TSvar::Forlop, {u"FORLOP"},
     "Fullt forløp: radtype, dato, innbetaling, saldo, renter, gebyr, avdrag, -, snittrente", "rapport"},
    {TSvar::RelativPlan, {u"NBPLAN_REL", u"SCHEDULE_REL", u"FORLOPR"}, "Forløp per låneår", "rapport"},
    {TSvar::NaaverdiPlan, {u"NBPLAN_NV", u"SCHEDULE_PV", u"FORLOPNV"},
     "Nedbetalingsplan med skattefradrag og nåverdi (parameter: antall år)", "rapport"},
    {TSvar::SnittrentePlan, {u"NBPLAN_SR", u"SCHEDULE_AIR", u"RPSNRNT"},
     "Gjennomsnittsrente per år for trapperentelån", "rapport"},
    {TSvar::ForlopEnhetslan, {u"FORLOPENH"}, "Forløp for lån i flere deler (enhetslån)", "rapport"},
    {TSvar::Aarssummer, {u"AARSSUMMER"}, "Årssummer: renter, avdrag og gebyrer per år", "rapport"},
    {TSvar::AlternativeTerminer, {u"TERMBELOPVSLOPETID", u"INST_VS_TERM"},
     "Terminbeløp, sum renter og sum innbetalt for andre løpetider", "rapport"},
    {TSvar::ObsRenter, {u"OSUM_BRNT", u"12MNDBRNT", u"POSTOBS.SUMRNT"},
     "Renter belastet de 12 månedene fra observasjonsdatoen", "kr"},
    {TSvar::ObsPlRenter, {u"OSUM_PRNT", u"12MNDPRNT"}, "Renter påløpt de 12 månedene fra observasjonsdatoen",
     "kr med øre"},
    {TSvar::ObsProvisjon, {u"OSUM_BPROV", u"12MNDBPROV"}, "Gebyrer belastet de 12 månedene fra observasjonsdatoen",
     "kr"},
    {TSvar::ObsPlProvisjon, {u"OSUM_PPROV", u"12MNDPPROV"}, "Gebyrer påløpt de 12 månedene fra observasjonsdatoen",
     "kr"},
    {TSvar::ObsAvdrag, {u"OSUM_AVDR", u"12MNDAVDRAG"}, "Avdrag de 12 månedene fra observasjonsdatoen", "kr"},
    {TSvar::TolvMnd, {u"12MND"}, "Belastet (B) og påløpt (P) rente og gebyr de 12 månedene fra observasjonsdatoen",
     "rapport, to rader i kr"},
    {TSvar::ObsEtter, {u"OBS", u"POSTOBS"},
     "Status etter observasjonsdatoen: saldo, renter, avdrag, gebyr, påløpte renter, neste rente- og "
     "avdragsforfall, neste innbetaling, avdragsfri (ja/nei), neste terminbeløp",
     "kr og datoer"},
    {TSvar::ObsFoer, {u"OBS_PRE", u"PREOBS"}, "Som OBS, før observasjonsdatoen", "kr og datoer"},
    {TSvar::AprRapport, {u"APR_REPORT"}, "Kontrollrapport for beregningen av effektiv rente", "rapport"},
    {TSvar::Versjon, {u"VERSJON", u"VERSION"}, "Bibliotekets versjon (3.00)", "versjonsnummer"},
};

// Identifiers that carry an argument after a fixed start, tried in this order
// when the whole identifier is not one of kResultater's.
enum class TMedArgument : uint8_t { Rentemargin, AlternativLinje, RammeEffrente };

// One row of kPrefikser: the fixed start, the answer kind and its texts. The argument is whatever
// follows the start.
struct TPrefiksInfo {
    // Compared against the beginning of the identifier. For "RB_NBPLAN" the start "RB_" leaves
    // "NBPLAN" as the argument.
    std::u16string_view start;
    TMedArgument hva;
    // Texts for people, UTF-8.
    std::string_view form;
    std::string_view betydning;
    std::string_view enhet;
};

// These are tried in this order. "M" is the broadest start and comes last, so any identifier
// beginning with M that the earlier rows and kResultater do not take becomes a margin plan, with
// the rest of the identifier as the plan. APR_REPORT and APR_PV never reach the APR prefix,
// because they are whole identifiers in kResultater.
inline constexpr TPrefiksInfo kPrefikser[] = {
    {u"RB_", TMedArgument::Rentemargin, "RB_<plan>",
     "Planen (NBPLAN, FORLOP, NBPLAN_NV ...) sammenlignet med samme lån med rentemarginen RNTMRG lagt til",
     "rapport"},
    {u"IRB_", TMedArgument::Rentemargin, "IRB_<plan>", "Som RB_<plan>", "rapport"},
    {u"INSTVSTERM_LN", TMedArgument::AlternativLinje, "INSTVSTERM_LN",
     "Én rad av TERMBELOPVSLOPETID for dette lånet", "én rad: løpetid, kr"},
    {u"EFFRNT", TMedArgument::RammeEffrente, "EFFRNT<u>",
     "Effektiv rente for rammelån ved u % utnyttelse (u = 10, 20, ..., 100)", "% p.a."},
    {u"APR", TMedArgument::RammeEffrente, "APR<u>", "Som EFFRNT<u>", "% p.a."},
    {u"M", TMedArgument::Rentemargin, "M<plan>", "Som RB_<plan>", "rapport"},
};

}  // namespace mirvo::loan
