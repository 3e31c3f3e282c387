/*
 * Sets up, clears, completes and checks a loan definition. The constructor fixes the maximum term
 * and calls reset, which empties the definition and marks every profile setting as not set.
 * resolveSettings must then run before a calculation, filling each unset setting from the TeFd or
 * Dn profile. feilkontroll then checks one change line and returns the first error code found.
 * nyEndringslinje and bygg support the change-line list, which builds its lines only when they are
 * first written.
 */
#include "calc/kjerne/laandef.h"

#include <cmath>
#include <memory>

#include "calc/errors/calc_errors.h"
#include "common/finans/rente360.h"

namespace mirvo::kjerne {

using errors::kodeNr;
using errors::TLaanKode;

namespace {

// The upper bound, in percent a year, for each of the three rate steps that rentesatsFeil checks.
constexpr double kMaxRentesats = 50.0;

// Fills a not-set 8-bit setting with the profile's default.
void fill(uint8_t& setting, uint8_t value) {
    // Only kIkkeSatt is overwritten, so any value the input side chose is kept.
    if (setting == kIkkeSatt) setting = value;
}

}  // namespace

endringtype endringtype::nyEndringslinje() const {
    // The new line keeps the terms in force but clears its dates, one-time payments, change fee
    // and given term amount, so it does not repeat them; erEndring marks it as a change line.
    endringtype next = *this;
    next.forfallsdato = Datorec();
    next.avdragsforfall = Datorec();
    next.endringsdato = Datorec();
    next.endringsrdato = 0;
    next.xordinb = 0;
    next.xordutb = 0;
    next.endromk = 0;
    next.terminbelop = 0;
    next.terminbelopAngitt = false;
    next.erEndring = true;
    return next;
}

void TEndringslinjer::bygg(int k) {
    for (; FBygd <= k; ++FBygd) std::construct_at(&FRom[size_t(FBygd)].linje);
}

TLaanDef::TLaanDef() {
    using mirvo::finans::dager360;
    // Fifty times the days that dager360 counts for one year.
    FMaxLoepetid = 50 * dager360(Datorec::ymd(1996, 2, 2), Datorec::ymd(1995, 2, 2));
    renterdiskontdag = true;
    reset();
}

void TLaanDef::reset() {
    NBLN.toem();
    plEnr = 0;
    DriftsSystem = kIkkeSatt;
    visForlopEndring = true;
    avdragfrisomserie = true;
    // For these doubles, -1 and 0 are the not-set marks that resolveSettings tests.
    renteDesimalOpploesning = -1;
    RntRndFaktor = 0;
    TermbelRndFaktor = 0;
    Trapperentetype = kIkkeSatt;
    renteAvrunding = kIkkeSatt;
    termbelAvrunding = kIkkeSatt;
    restBehandles = kIkkeSatt;
    NBLN.nlf.IFO.AnnuitetTermKorr = kIkkeSatt;
    NBLN.nlf.IFO.lopendelaan = kIkkeSatt;
    forfall_31 = kIkkeSatt;
    relativKapitPer = kIkkeSatt;
    lopetidRelativForfall = kIkkeSatt;
    annuitetBeregnType = kIkkeSatt;
    termbelopReberegnHverTermin = kIkkeSatt;
    provisjon_i_termbelop = kIkkeSatt;
    kapitetablgb = kIkkeSatt;
}

void TLaanDef::resolveSettings(bool stepped, bool serial) {
    const bool dn = DriftsSystem == uint8_t(TDriftsSystem::Dn);
    // Any other profile, including an unset one, throws only if some setting would need a default;
    // otherwise the settings stay as given.
    if (DriftsSystem != uint8_t(TDriftsSystem::TeFd) && !dn) {
        // Only an error if some default is actually needed.
        const bool needed =
            NBLN.nlf.IFO.AnnuitetTermKorr == kIkkeSatt || restBehandles == kIkkeSatt ||
            relativKapitPer == kIkkeSatt || provisjon_i_termbelop == kIkkeSatt ||
            renteDesimalOpploesning == -1 || renteAvrunding == kIkkeSatt || RntRndFaktor == 0 ||
            TermbelRndFaktor == 0 || termbelAvrunding == kIkkeSatt || forfall_31 == kIkkeSatt ||
            lopetidRelativForfall == kIkkeSatt || annuitetBeregnType == kIkkeSatt ||
            termbelopReberegnHverTermin == kIkkeSatt || Trapperentetype == kIkkeSatt ||
            Innfrielsesfaktor == 0 || kapitetablgb == kIkkeSatt;
        if (needed) throw errors::ECalcError(errors::TLaanKode::UkjentDriftssystem);
        return;
    }
    fill(NBLN.nlf.IFO.AnnuitetTermKorr, dn ? 2 : 1);
    fill(restBehandles, dn ? 0 : 1);
    fill(relativKapitPer, dn ? 1 : 0);
    fill(provisjon_i_termbelop, dn ? 1 : 0);
    if (renteDesimalOpploesning == -1) renteDesimalOpploesning = 65535;
    fill(renteAvrunding, dn ? 1 : 0);
    if (RntRndFaktor == 0) RntRndFaktor = dn ? 0.01 : 1.0;
    if (TermbelRndFaktor == 0) TermbelRndFaktor = 1.0;
    // For example, Dn stepped serial gives 1, Dn stepped annuity gives 2, Dn unstepped serial
    // gives 0, and TeFd serial gives 2.
    if (dn)
        fill(termbelAvrunding, stepped ? (serial ? 1 : 2) : (serial ? 0 : 1));
    else
        fill(termbelAvrunding, serial ? 2 : 1);
    fill(forfall_31, 1);
    fill(lopetidRelativForfall, 0);
    fill(annuitetBeregnType, dn && stepped ? 1 : 0);
    fill(termbelopReberegnHverTermin, dn && stepped && !serial ? 1 : 0);
    fill(Trapperentetype, dn ? 2 : 0);
    if (Innfrielsesfaktor == 0) Innfrielsesfaktor = 1.1;
    fill(kapitetablgb, 0);
}

uint16_t TLaanDef::rentesatsFeil(const endringtype& linje) {
    // A negative rate is out of range as much as one above the maximum.
    constexpr TLaanKode kFeil[3] = {TLaanKode::RentesatsForStor, TLaanKode::Trinn2RentesatsUtenforOmraade,
                                    TLaanKode::Trinn3RentesatsUtenforOmraade};
    // The negated test also rejects NaN. The code returned is that of the first step out of range.
    for (size_t i = 0; i < 3; ++i)
        if (!(linje.rente[i].sats >= 0 && linje.rente[i].sats <= kMaxRentesats)) return errors::kodeNr(kFeil[i]);
    return 0;
}

uint16_t TLaanDef::feilkontroll(int k) const {
    const initforutstype& ifo = IFO();
    const endringtype& el = EL(k);

    // The order of the checks decides which single code is reported.
    if (el.laanetype == 0) return kodeNr(TLaanKode::LaanetypeMangler);
    if (ifo.laanebeloep == 0) return kodeNr(TLaanKode::LaanebelopMangler);
    if (uint16_t feil = rentesatsFeil(el)) return feil;
    if (el.termlengde == 0) return kodeNr(TLaanKode::TerminlengdeMangler);
    if (el.kapitperiode == 0 && (el.laanetype & laanetyper::kSeparatKapit))
        return kodeNr(TLaanKode::KapitaliseringsperiodeMangler);

    if (el.innfrielsesdato.L != 0) {
        // The term is counted from payout to redemption in dager360 days.
        if (mirvo::finans::dager360(el.innfrielsesdato, ifo.diskontdato) > FMaxLoepetid)
            return kodeNr(TLaanKode::LoeperForLenge);
    } else if (el.terminbelop == 0 && k == 0 && ifo.loepetid == 0) {
        if (el.endringsdato.L == 0 || el.endringsdato.L > el.forfallsdato.L)
            return kodeNr(TLaanKode::ToAvTreParametreMangler);
    }

    // The guarantee commission is rounded to whole units. For example, 0.5 % of 100000 gives 500,
    // so the loan must exceed 500 plus the two fees.
    const double garantiProv = std::nearbyint(ifo.rntGarantiProvPrsnt * ifo.laanebeloep / 100);
    if (ifo.laanebeloep <= garantiProv + ifo.etablgebyr + ifo.depotgebyr)
        return kodeNr(TLaanKode::GebyrerOverLaanebelop);

    if (el.forfallsdato.L == 0) return kodeNr(TLaanKode::ForfallsdatoMangler);
    if (el.forfallsdato.L < ifo.diskontdato.L) return kodeNr(TLaanKode::ForfallFoerUtbetaling);
    if (ifo.diskontdato.L == 0) return kodeNr(TLaanKode::UtbetalingsdatoMangler);

    if (ifo.rntGarantiTilDato.L != 0 && ifo.rntGarantiTilDato.L <= ifo.diskontdato.L)
        return kodeNr(TLaanKode::RentegarantiFoerUtbetaling);
    return 0;
}

}  // namespace mirvo::kjerne
