// The input keywords of the loan calculator: every name it reads (the
// Norwegian one first, then its synonyms) with what the value means, its
// unit and the values it takes. The calculator takes its names from here;
// mirvo-calc --felter and the reference page show the rest.
#pragma once

#include <array>
#include <string_view>

namespace mirvo::loan {

// Describes one input keyword for people and for the calculator's name lookup: its accepted names,
// its meaning, its unit and its allowed values.
struct TFeltInfo {
    // Up to three names, all UTF-16 like the input buffers the calculator parses. Entries that
    // give fewer names leave the remaining slots as value-initialized views. UTBDTO is the only
    // entry that uses all three slots.
    std::array<std::u16string_view, 3> navn;
    // Texts for people, UTF-8.
    std::string_view betydning;
    // A short unit label such as "kr", "%", "dager", "periode" or "kode".
    std::string_view enhet;
    // Either one of the shared verdiform texts or a rule specific to the field. For example,
    // LBELOP uses "tall, ikke 0", while LBELOP2 and LBELOP3 use plain kTall and so may be zero.
    std::string_view verdier;
};

// Value kinds as the calculator reads them.
namespace verdiform {
// A number whose decimal separator may be a comma or a period.
inline constexpr std::string_view kTall = "tall, \",\" eller \".\" som desimaltegn";
// A date, shown both in day.month.year form and in ISO year-month-day form.
inline constexpr std::string_view kDato = "dato, f.eks. 15.01.2025 eller 2025-01-15";
// A yes/no value given as 1/0 or as Norwegian or English words, including TRUE/FALSE and
// SANN/USANN.
inline constexpr std::string_view kJaNei = "1/JA/J/YES/Y/TRUE/SANN eller 0/NEI/N/NO/FALSE/USANN";
// Whole years, or a mix of years, months and days. The cap of 65535 days is the range of uint16_t,
// which at 360 days per year is about 182 years.
inline constexpr std::string_view kPeriode = "heltall år, eller f.eks. 2Å 6M 15D; høyst 65535 dager (360 per år)";
// A whole number of years, optionally followed by a unit such as ÅR or Y.
inline constexpr std::string_view kAar = "heltall, ev. med enhet (5, 5 ÅR, 5Y)";
// A whole number of months, optionally followed by MND.
inline constexpr std::string_view kMnd = "heltall, ev. med enhet (6, 6 MND)";
// A whole number of days, optionally followed by D.
inline constexpr std::string_view kDager = "heltall, ev. med enhet (15, 15 D)";
// Values 1 to 12 (optionally with M) are months and anything larger is days. So 3 means three
// months, while 30 means thirty days.
inline constexpr std::string_view kTermin = "1-12 måneder (ev. med M), større tall er dager";
// A count per year that becomes a period of 360 divided by n days. For example, 12 per year gives
// 30 days and 4 per year gives 90 days.
inline constexpr std::string_view kPerAar = "heltall 1 eller mer (360 / n dager)";
// Choices for the day count of an interest fraction. A is listed as meaning 366, next to the
// 365(6), 366, 365 and 360 forms.
inline constexpr std::string_view kDagerPerAar = "365(6), 366 eller A (366), 365, 360";
// The rounding rules shared by RNTRNDREGEL and TERMRNDREGEL: 0 rounds down, 1 rounds to nearest, 2
// rounds up.
inline constexpr std::string_view kAvrunding = "0 ned, 1 nærmeste, 2 opp";
}  // namespace verdiform

// One entry per keyword, with Norwegian and English synonyms together. Some value texts carry
// rules that bind other fields. ENDRDTO makes the fields that follow it apply from its date and
// allows at most 50 changes. RNTSATS2 and RNTSATS3 must each exceed the previous step's rate.
// RNTTRINN3 must lie above RNTTRINN2 and below the loan amount. AVDRAG is described as the same as
// TERMBELOP. MODE 1 also switches to ISO dates and a period as the decimal separator.
inline constexpr TFeltInfo kFelter[] = {
    {{u"MODE"}, "Språk for radtyper og ja/nei i rapporter", "kode",
     "0 norsk, 1 engelsk (også ISO-datoer og \".\" som desimaltegn)"},
    {{u"DATOFMT", u"DATEFMT"}, "Datoformat for datoer i inndata og resultater", "format",
     "f.eks. DD.MM.YYYY, YYYY-MM-DD, YYYYMMDD"},
    {{u"DRIFTSSYS", u"CFGSET"}, "Bankens systemprofil", "kode", "TE eller FD (profil 0), DN (profil 1)"},
    {{u"LNTYPE", u"LOANTYPE"}, "Lånetype", "kode", "ANNUITET, ANNUITY, A eller SERIE, SERIAL, S"},
    {{u"LBELOP", u"LOANAMOUNT"}, "Lånebeløp (del 1 ved lån i flere deler)", "kr", "tall, ikke 0"},
    {{u"LBELOP2", u"LOANAMOUNT2"}, "Lånebeløp del 2", "kr", verdiform::kTall},
    {{u"LBELOP3", u"LOANAMOUNT3"}, "Lånebeløp del 3", "kr", verdiform::kTall},
    {{u"LOPETID", u"LOANTERM"}, "Løpetid", "periode", verdiform::kPeriode},
    {{u"LOPETIDY", u"LOANTERMY"}, "Løpetid, antall år", "år", verdiform::kAar},
    {{u"LOPETIDM", u"LOANTERMM"}, "Løpetid, antall måneder (i tillegg til årene)", "mnd", verdiform::kMnd},
    {{u"LOPETIDD", u"LOANTERMD"}, "Løpetid, antall dager (i tillegg)", "dager", verdiform::kDager},
    {{u"UTBDTO", u"OPENDATE", u"DSKDTO"}, "Utbetalingsdato", "dato", verdiform::kDato},
    {{u"ETBLGBYR", u"OPENFEE"}, "Etableringsgebyr", "kr", verdiform::kTall},
    {{u"ETBLGBPR", u"OPENCOM"}, "Etableringsgebyr i prosent av lånebeløpet", "%", verdiform::kTall},
    {{u"AVDRFRIHET", u"NOREPAYP"}, "Avdragsfri periode fra utbetaling", "periode", verdiform::kPeriode},
    {{u"AVDRFRIHETY", u"NOREPAYPY"}, "Avdragsfri periode, antall år", "år", verdiform::kAar},
    {{u"AVDRFRIHETM", u"NOREPAYPM"}, "Avdragsfri periode, antall måneder", "mnd", verdiform::kMnd},
    {{u"AVDRFRIHETD", u"NOREPAYPD"}, "Avdragsfri periode, antall dager", "dager", verdiform::kDager},
    {{u"SLUTTSALDO", u"ENDBALANCE"}, "Saldo som står igjen ved løpetidens slutt", "kr", verdiform::kTall},
    {{u"NBSTR", u"CLOANTERM"}, "Løpetid terminbeløpet regnes ut fra (nedbetalingsstruktur)", "periode",
     verdiform::kPeriode},
    {{u"NBSTRY", u"CLOANTERMY"}, "Nedbetalingsstruktur, antall år", "år", verdiform::kAar},
    {{u"NBSTRM", u"CLOANTERMM"}, "Nedbetalingsstruktur, antall måneder", "mnd", verdiform::kMnd},
    {{u"NBSTRD", u"CLOANTERMD"}, "Nedbetalingsstruktur, antall dager", "dager", verdiform::kDager},
    {{u"RNTFRI"}, "Rentefrie dager fra utbetaling", "dager", verdiform::kDager},
    {{u"TERMBELOP2", u"INSTALMENT2"}, "Andre terminbeløp (lånet løper til det er nedbetalt)", "kr",
     verdiform::kTall},
    {{u"OFFGB"}, "Offentlige gebyrer ved etablering (tinglysing)", "kr", verdiform::kTall},
    {{u"EKSTKOSTN"}, "Andre kostnader ved etablering", "kr", verdiform::kTall},
    {{u"DEPOTGEBYR", u"CUSTFEE"}, "Depotgebyr ved utbetaling", "kr", verdiform::kTall},
    {{u"UNDERKURS"}, "Utbetalingskurs for obligasjonslån (0: ingen)", "% av pålydende", "tall, høyst 100"},
    {{u"GARTILDTO", u"IRGEND"}, "Utløpsdato for rentegaranti", "dato", verdiform::kDato},
    {{u"GARPROVSATS", u"IRGCOM"}, "Provisjonssats for rentegaranti", "% av lånebeløpet", verdiform::kTall},
    {{u"ENDRDTO", u"CHANGEDATE"}, "Endringsdato: feltene etter gjelder fra denne datoen", "dato",
     "dato; høyst 50 endringer"},
    {{u"FORFDTO", u"INSTDATE"}, "Første forfallsdato", "dato", verdiform::kDato},
    {{u"FORFANTDGR"}, "Dager fra utbetaling til første forfall", "dager", verdiform::kDager},
    {{u"TERMLEN", u"INSTFREQP"}, "Terminlengde", "mnd eller dager", verdiform::kTermin},
    {{u"TERMPRAAR", u"INSTFREQ"}, "Terminer per år", "antall", verdiform::kPerAar},
    {{u"KAPITPER", u"CAPFREQP"}, "Kapitaliseringsperiode for renter", "mnd eller dager", verdiform::kTermin},
    {{u"KAPITPRAAR", u"CAPFREQ"}, "Rentekapitaliseringer per år", "antall", verdiform::kPerAar},
    {{u"TERMBELOP", u"INSTALMENT"}, "Terminbeløp (annuitetslån) eller avdrag (serielån)", "kr", verdiform::kTall},
    {{u"AVDRAG", u"REPAYMENT"}, "Som TERMBELOP", "kr", verdiform::kTall},
    {{u"NTRAP", u"INSTDECR"}, "Nedtrapping: beløpet terminbeløpet synker med hver termin", "kr", verdiform::kTall},
    {{u"RNTSATS", u"INTRATE"}, "Nominell rentesats (trinn 1)", "% p.a.", verdiform::kTall},
    {{u"RNTSATS2", u"INTRATE2"}, "Rentesats trapperente trinn 2", "% p.a.", "tall, over satsen for trinn 1"},
    {{u"RNTSATS3"}, "Rentesats trapperente trinn 3", "% p.a.", "tall, over satsen for trinn 2"},
    {{u"RNTTRINN2", u"INTTRIG2"}, "Grensebeløp for trapperente trinn 2", "kr", "tall, under lånebeløpet"},
    {{u"RNTTRINN3", u"INTTRIG3"}, "Grensebeløp for trapperente trinn 3", "kr",
     "tall, over grensen for trinn 2 og under lånebeløpet"},
    {{u"INFRDTO", u"CLOSEDATE"}, "Innfrielsesdato (lånet nedbetales til denne datoen)", "dato", verdiform::kDato},
    {{u"PROVISJON", u"INSTFEE"}, "Termingebyr (trinn 1)", "kr per termin", verdiform::kTall},
    {{u"PROVISJON2", u"INSTFEE2"}, "Termingebyr trinn 2", "kr per termin", verdiform::kTall},
    {{u"PROVISJON3", u"INSTFEE3"}, "Termingebyr trinn 3", "kr per termin", verdiform::kTall},
    {{u"PROVTRINN2", u"FEETRIG2"}, "Grensebeløp for termingebyr trinn 2", "kr", verdiform::kTall},
    {{u"PROVTRINN3", u"FEETRIG3"}, "Grensebeløp for termingebyr trinn 3", "kr", verdiform::kTall},
    {{u"ENDROMK", u"CHANGEFEE"}, "Endringsomkostninger på endringsdatoen", "kr", verdiform::kTall},
    {{u"FORFDTOAVDR", u"REPAYDATE"}, "Første avdragsforfall", "dato", verdiform::kDato},
    {{u"AVDRAGFRI", u"NOREPAY"}, "Avdragsfritt (fra endringsdatoen)", "ja/nei", verdiform::kJaNei},
    {{u"AVDRFRIDTO", u"NOREPAYEND"}, "Sluttdato for avdragsfri periode", "dato", verdiform::kDato},
    {{u"OVERHOPP", u"REPAYSKIP"}, "Måneder uten innbetaling hvert år", "måneder",
     "månedsnumre 1-12 skilt med komma, f.eks. 7,12"},
    {{u"XORDINB", u"EXTRAREPAY"}, "Ekstra innbetaling på endringsdatoen", "kr", verdiform::kTall},
    {{u"XORDUTB", u"EXTRALOAN"}, "Ekstra utbetaling (økt lån) på endringsdatoen", "kr", verdiform::kTall},
    {{u"RNTBROEK", u"INTCONV"}, "Rentebrøk: dager i året / divisor", "dager/dager",
     "to verdier skilt med \"/\", hver 365(6), 366, A, 365 eller 360; f.eks. 365/360"},
    {{u"RNTDAGPRAAR", u"INTCONVN"}, "Rentebrøkens dager i året", "dager", verdiform::kDagerPerAar},
    {{u"RNTDIV", u"INTCONVD"}, "Rentebrøkens divisor", "dager", verdiform::kDagerPerAar},
    {{u"RENTEBRGN", u"INTADV"}, "Renteberegning", "kode",
     "0 etterskudd, 1 simulert forskudd, 2 ekte forskudd, 3 enkel forskuddsrente (serielån)"},
    {{u"ANNTERMKOR", u"INSTADJ"}, "Korreksjon av annuitetens første termin", "kode",
     "0 ingen, 1 etter den brutte perioden, 2 etter en brøkdel av årsrenten"},
    {{u"KAPITREL", u"CAPREL"}, "Kapitalisering regnet fra forfallsdatoene (ellers fra 1. januar)", "ja/nei",
     verdiform::kJaNei},
    {{u"RAMMELN", u"FRAMEWORK"}, "Beregnes som rammelån", "ja/nei", verdiform::kJaNei},
    {{u"ADDETBLSALDO", u"OPENFEECAP"}, "Etableringskostnader lagt til lånet", "kode",
     "0 betales ved utbetaling, 1 legges til lånet, 2 trekkes fra det utbetalte beløpet"},
    {{u"RNTDISKONTD"}, "Renter fra utbetalingsdagen", "ja/nei", verdiform::kJaNei},
    {{u"PROVITERMB", u"INSTINCLFEE"}, "Termingebyret inngår i terminbeløpet", "ja/nei", verdiform::kJaNei},
    {{u"AVDRFRISOMSERIE"}, "Avdragsfri periode løper som serielån uten avdrag", "ja/nei", verdiform::kJaNei},
    {{u"OKFORFALL31", u"ACCEPT31"}, "Forfall den 31. i måneden godtas", "ja/nei", verdiform::kJaNei},
    {{u"TRRNTTYPE", u"INTSTEPTYPE"}, "Hvordan trapperentens trinn virker", "kode",
     "0 marginale trinn, 1 hele saldoen på nådd trinn, 2 én gjennomsnittsrente"},
    {{u"RNTRNDFAKT", u"INTRNDFACT"}, "Avrundingsenhet for renter", "kr", "tall, f.eks. 1 eller 0,01"},
    {{u"RNTRNDREGEL", u"INTRNDOPT"}, "Avrundingsregel for renter", "kode", verdiform::kAvrunding},
    {{u"RNTREST", u"INTRESTKEEP"}, "Renterest ved avrunding", "kode",
     "1 føres videre fra termin til termin, 0 strykes"},
    {{u"RNTRESFAKT", u"INTFRACRES"}, "Oppløsning av renteresten (i 1/verdi kr)", "tall", "tall, 0 uavrundet"},
    {{u"TERMRNDFAKT", u"INSTRNDFACT"}, "Avrundingsenhet for terminbeløp", "kr", "tall, f.eks. 1 eller 0,01"},
    {{u"TERMRNDREGEL", u"INSTRNDOPT"}, "Avrundingsregel for terminbeløp", "kode", verdiform::kAvrunding},
    {{u"LOPETIDREL", u"LOANTERMREL"}, "Løpetiden regnes fra én termin før første forfall", "ja/nei",
     verdiform::kJaNei},
    {{u"TERMBRGN", u"ANNUITYOPT"}, "Hvordan annuitetens terminbeløp finnes", "kode",
     "0 ved å kjøre forløpet, 1 med annuitetsformelen"},
    {{u"TERMREBEREGN", u"INSTRECALC"}, "Terminbeløpet beregnes på nytt hver termin", "ja/nei", verdiform::kJaNei},
    {{u"RNTFRADTO"}, "Løpende lån: renter er beregnet fra denne datoen", "dato", verdiform::kDato},
    {{u"RNTSLDO"}, "Løpende lån: påløpte renter", "kr", verdiform::kTall},
    {{u"RNTTILGODE"}, "Løpende lån: renter til gode", "kr", verdiform::kTall},
    {{u"RNTOVERFORT"}, "Løpende lån: overførte renter", "kr", verdiform::kTall},
    {{u"RNTTILKAP"}, "Løpende lån: renter til kapitalisering", "kr", verdiform::kTall},
    {{u"PRVSLDO"}, "Løpende lån: påløpte gebyrer", "kr", verdiform::kTall},
    {{u"INNBHITTIL"}, "Løpende lån: innbetalt hittil i år", "kr", verdiform::kTall},
    {{u"LOPENDE"}, "Lånet er et løpende lån", "ja/nei", verdiform::kJaNei},
    {{u"VARSLETTERMBEL"}, "Løpende lån: varslet terminbeløp", "kr", verdiform::kTall},
    {{u"GODSKREVET"}, "Løpende lån: godskrevet beløp", "kr", verdiform::kTall},
    {{u"OBSDATO"}, "Observasjonsdato for tolvmånederssummene", "dato", verdiform::kDato},
    {{u"SKATTPRSNT"}, "Skattesats for fradrag av renter (nåverdiplan)", "%", verdiform::kTall},
    {{u"RNTMRG", u"INTRATEBUFF"}, "Rentemargin for sammenligning av forløp (M..., RB_...)", "prosentpoeng",
     verdiform::kTall},
    {{u"INFLASJON", u"FCINFLATION"}, "Forventet inflasjon (realrente)", "% p.a.", verdiform::kTall},
};

}  // namespace mirvo::loan
