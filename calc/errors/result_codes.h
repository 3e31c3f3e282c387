// The calculators' result codes by name. 0 is success; the numbers are what
// the exports return and callers store, so they never change. The texts
// (calc_errors.cpp) are keyed by these names.
#pragma once

#include <cstdint>

namespace mirvo::errors {

// The loan and portfolio calculators.
enum class TLaanKode : uint16_t {
    Ok = 0,
    SisteInnbetalingNegativ = 1,
    LoeperForLengeLavtTerminbelop = 2,
    NegativSaldo = 4,
    FeilTerminlengde = 23,
    ForStortBelop = 25,
    LaanebelopMangler = 100,
    RentesatsForStor = 102,
    TerminlengdeMangler = 103,
    KapitaliseringsperiodeMangler = 104,
    // A step's rate out of range; these two have no text of their own.
    Trinn2RentesatsUtenforOmraade = 105,
    Trinn3RentesatsUtenforOmraade = 106,
    LoeperForLenge = 110,
    LoepetidForKort = 111,
    AvdragsfriPeriodeForLang = 112,
    ToAvTreParametreMangler = 113,
    GebyrerOverLaanebelop = 115,
    ForfallFoerUtbetaling = 116,
    FeilLaanetype = 117,
    LaanetypeMangler = 118,
    UtbetalingsdatoMangler = 119,
    TomtHaandtak = 199,  // MIRVO32_ERR_NULL_HANDLE
    UkjentFelt = 200,
    FeilInputdata = 201,
    LikhetstegnMangler = 202,
    UkjentFunksjon = 203,
    ForfallsdatoMangler = 220,
    ForLangAvdragsfriPeriode = 221,
    LaanebelopIkkeForDriftssystem = 222,
    RentegarantiFoerUtbetaling = 223,
    RentegarantiDatoMangler = 225,
    RentegarantiSatsMangler = 226,
    TrapperenteMedForskudd = 227,
    TrapperenteMedSeparatKapit = 228,
    AvdragsforfallUtenforTermin = 229,
    UgyldigUtbetalingsdato = 301,
    UgyldigForfallsdato = 311,
    UgyldigAvdragsforfall = 312,
    UgyldigRentegarantidato = 313,
    UgyldigObservasjonsdato = 314,
    UgyldigEndringsdato = 321,
    EndringForskuddKapitalisering = 330,
    UgyldigInnfrielsesdato = 331,
    KunToAvTreParametre = 332,
    LaanetypeUtenTerminbelop = 333,
    AnnuitetForskuddKapitalisering = 334,
    RammelaanMedEndringer = 336,
    EndringEtterInnfrielse = 337,
    StrukturOgSluttsaldo = 338,
    KapitaliseringUtenforTermin = 339,
    EndringerMedStruktur = 340,
    StrukturMedTerminbelop = 341,
    ForskuddOgRentefri = 342,
    ForskuddOgTerminkorreksjon = 343,
    Trinn2GrenseMangler = 400,
    Trinn3GrenseMangler = 401,
    Trinn2GrenseForHoey = 402,
    Trinn3GrenseForHoey = 403,
    TrinnGrenserRekkefoelge = 404,
    Trinn2SatsForLav = 405,
    Trinn3SatsForLav = 406,
    Del2Mangler = 407,
    Del3Mangler = 408,
    UkjentDriftssystem = 409,
    SluttsaldoDekkesIkke = 410,
    ObligasjonslaanUtenBelop = 411,
    UnderkursOver100 = 412,
    EtableringsprosentUsannsynlig = 413,
    EndringsdatoMangler = 414,
    TerminerMedEndringer = 415,
    ForMangeEndringer = 416,
    RentemarginAvvik = 417,
    IngenJson = 500,
};

// The framework-loan calculator.
enum class TRammelaanKode : uint16_t {
    Ok = 0,
    UkjentFelt = 100,
    IngenBevilgning = 101,
    TrappetypeKombinasjon = 103,
    TrapperenteForLav = 104,
    TrappegrenseMangler = 105,
    TrapperenteMangler = 106,
    UgyldigFormat = 107,
    UgyldigUtnGrad = 108,
    UkjentFunksjon = 109,
    TomtHaandtak = 199,  // MIRVO32_ERR_NULL_HANDLE
};

// The number a code crosses the library boundary as.
constexpr uint16_t kodeNr(TLaanKode k) { return uint16_t(k); }
constexpr uint16_t kodeNr(TRammelaanKode k) { return uint16_t(k); }

}  // namespace mirvo::errors
