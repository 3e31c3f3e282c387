// The fast paths of a run, beside its general loop (indre.cpp), which calls
// them through snarvei at every turn: the lean trial run of a term-amount
// search (its event dates recorded once and replayed, a second amount side
// by side with the first), and stretches of plain dates (term dates, year
// ends, loan-year ends) with the tests that cannot come true there left out.
// Each gives the same figures as the general loop to the last bit: the same
// operations on the same values in the same order. TMotorValg switches them
// off, for comparing.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "calc/kjerne/indre.h"
#include "calc/kjerne/indre_steg.h"
#include "calc/kjerne/parbane.h"

namespace mirvo::kjerne {

using kjoeregrense::kMaksHendelser;

bool TInnerKjerne::snarvei(bool start, int options, slMeldProc callback, TWordDate& stopp, double sluttSaldo,
                           int& hendelser, bool& ferdig) {
    if (!FValg.snarveier) return false;
    // Before the run's first event: the lean trial run, when it is one.
    if (start && enkelProeve(options, callback, stopp) && enkelLoop(stopp, sluttSaldo)) {
        ferdig = true;
        return true;
    }
    if (!jevnStrekningMulig(options)) return false;
    jevnStrekning(options, stopp, sluttSaldo, hendelser, ferdig);
    return ferdig || forlfeilkode != 0;
}

// A trial run of the term-amount search on a plain loan: the general loop
// of simuleringsloop with every branch such a run cannot take left out
// (no reports, no close-out, no capitalisation dates, interest in arrears,
// no skip months, no observation date, a change date to stop at).
bool TInnerKjerne::enkelProeve(int options, slMeldProc callback, TWordDate stopp) const {
    using mirvo::finans::kNever;
    return callback == &TInnerKjerne::nullsendtrp && inSimTermBelop &&
           (options & simopt::kStoppVedEndring) && !(options & (simopt::kTilInnfrielse | simopt::kSpoerTermin)) &&
           stopp != kNever && termbelopReberegnHverTermin != 1 && MVF_renteb == renteberegning::etterskot &&
           !(MVF_laanetype & laanetyper::kSeparatKapit) && SR.nesterelkapitdato == kNever &&
           SR.nesteabskapitdato == kNever && SR.rentefrislutt == 0 && MVF_rentertilkap == 0 &&
           MVF_fasteoverhopp == 0 && DriftsSystem != 1 && SR.obsdato == kNever;
}

// The event dates of a lean run: its date steps without the bookings (no
// date depends on the amounts). The stored state is left as it was; false
// when the events do not fit the record.
bool TInnerKjerne::enkelOpptak(TWordDate stopp) {
    const simrec lagret = SR;
    FAntHendelser = 0;
    bool ferdig = false;
    while (FAntHendelser < int(FHendelser.size())) {
        const TWordDate idag = std::min({stopp, SR.nestetermindato, SR.nestenyttaar, SR.nesteLnAarsskifte});
        const bool termindag = idag == SR.nestetermindato;
        const bool nyttAar = idag == SR.nestenyttaar;
        FHendelser[size_t(FAntHendelser++)] = {
            idag, uint8_t((termindag ? kHTermin : 0) | (nyttAar ? kHNyttAar : 0) | (idag == stopp ? kHStopp : 0))};
        if (idag == SR.nesteLnAarsskifte) SR.nesteLnAarsskifte = aarSenere(SR.nesteLnAarsskifte);
        if (nyttAar) SR.nestenyttaar = aarSenere(SR.nestenyttaar);
        if (idag == stopp) {
            ferdig = true;
            break;
        }
        if (termindag) {
            SR.terminteljar += 1;
            SR.nestetermindato = terminDato(SR.terminteljar);
            // A term date before the first due date pulls the next one back to it.
            if (idag < MVF_forfallsdato && MVF_forfallsdato < SR.nestetermindato)
                SR.nestetermindato = MVF_forfallsdato;
        }
    }
    SR = lagret;
    return ferdig;
}

bool TInnerKjerne::enkelLoop(TWordDate stopp, double sluttSaldo) {
    SR.tilrapp = false;
    if (FOpptak != TOpptak::Tatt) {
        if (!enkelOpptak(stopp)) return false;
        if (FOpptak == TOpptak::Ta) FOpptak = TOpptak::Tatt;
    }
    enkelAvspilling(sluttSaldo);
    return true;
}

bool TInnerKjerne::enkelHendelse(const THendelse& h, double sluttSaldo) {
    auto& saldo = Laanet.saldo;
    SR.idag = h.dato;
    ajourfoerRente(h.dato);
    if (h.art & kHTermin) {
        SR.forr_rntbrgn = TWordDate(saldo.ajourdato);
        oppgjorRest(saldo.rente);
    }
    if (h.art & kHNyttAar) {
        settNemnarForAar(h.dato);
        SR.saldoendring = saldo.kapital - SR.forrigeaarssaldo;
        SR.forrigeaarssaldo = saldo.kapital;
        SR.iRntTilKapAarStart = SR.antRntTilKap + 1;
    }
    if (h.art & kHStopp) return true;
    if (h.art & kHTermin) {
        saldo.provisjon += provisjonForSaldo();
        SR.terminteljar += 1;
        const double lagretBetaling = SR.sisteinnbetaling;
        betalTermin(h.dato, sluttSaldo);
        SR.sisteinnbetaling = lagretBetaling;
        SR.sisteinnbetaling -= SR.sisteinnbetdecr;
    }
    return false;
}

// What a trial run's residual is made of, for a balance run in plain arithmetic.
struct TInnerKjerne::TBane {
    double kapital;
    TRenteSaldo rente;
    double provisjon;
    double betaling;
    int32_t ajourdato;
};

// Once the first term is settled (no first-term correction is left), the
// events of a plain annuity trial are accrual, settlement and payment only.
bool TInnerKjerne::kanBaneLoep(int fra) const {
    if (!SR.forfalt || !SR.forfaltEtterStart || !TillatNegAvdrag) return false;
    if (MVF_laanetype & (laanetyper::kSerieForm | laanetyper::kSeparatKapit)) return false;
    for (int i = fra; i < FAntHendelser; ++i)
        if (FHendelser[size_t(i)].art & kHTermin) return FHendelser[size_t(i)].dato >= MVF_forfallsdato;
    return true;
}

// The same bookings as enkelHendelse makes for such a run (the same
// operations in the same order, so the same amounts to the last bit), with
// everything that does not reach the residual left out. Several balances
// go through each event together.
void TInnerKjerne::baneLoep(int fra, TBane* baner, int antall) {
    const double sats = MVF_rente[0].sats;
    const bool kunPositiv = Trapperentetype == 0;
    const bool gebyrIBetaling = provisjonIBetaling();
    const double decr = SR.sisteinnbetdecr;
    // Interest steps (or a rate averaged over them) take the accrual of the general loop.
    const bool trinn = stegvis() || MVF_rente[1].sats != 0 || MVF_rente[2].sats != 0;
    for (int i = fra; i < FAntHendelser; ++i) {
        const THendelse h = FHendelser[size_t(i)];
        const int nemnar = dgpraarx10;
        for (int b = 0; b < antall; ++b) {
            TBane& x = baner[b];
            const int periode = int(h.dato) - x.ajourdato;
            if (periode > 0 && trinn) {
                reknrente(periode, x.rente, x.kapital);
            } else if (periode > 0) {
                const double k = x.kapital + x.rente.kapIkkeBet;
                if (!kunPositiv || (k > 0 && sats != 0)) rentesteg(periode, nemnar, x.rente, sats, k);
            }
            x.ajourdato = h.dato;
            if (h.art & kHTermin) oppgjorRest(x.rente);
        }
        SR.idag = h.dato;
        if (h.art & kHNyttAar) settNemnarForAar(h.dato);
        if (h.art & kHStopp) return;
        if (!(h.art & kHTermin)) continue;
        for (int b = 0; b < antall; ++b) {
            TBane& x = baner[b];
            x.provisjon += provisjonForKapital(x.kapital);
            double p = x.betaling;
            if (gebyrIBetaling) {
                p -= x.provisjon;
                if (p < 0) p = 0;
            }
            x.provisjon = 0;
            oppgjorRest(x.rente);
            const double avdrag = p - x.rente.belop;
            x.rente.belop = 0;
            x.kapital -= avdrag;
            x.betaling -= decr;
        }
    }
}

// The recorded events again, for the amount in force and, when one is
// waiting, a second amount side by side.
void TInnerKjerne::enkelAvspilling(double sluttSaldo) {
    const bool par = FParStatus == TPar::Venter;
    LaaneStatus parLaan = Laanet;
    simrec parSR = SR;
    parSR.sisteinnbetaling = FParBelop;
    // The second balance on the stored state for one event, from the same
    // denominator as the first had.
    auto parHendelse = [&](const THendelse& h, uint16_t nemnar) {
        const uint16_t nemnarEtter = dgpraarx10;
        const double belop = MVF_terminbelop;
        std::swap(Laanet, parLaan);
        std::swap(SR, parSR);
        dgpraarx10 = nemnar;
        MVF_terminbelop = FParBelop;
        enkelHendelse(h, sluttSaldo);
        std::swap(Laanet, parLaan);
        std::swap(SR, parSR);
        dgpraarx10 = nemnarEtter;
        MVF_terminbelop = belop;
    };

    int i = 0;
    bool stopp = false;
    auto hendelse = [&] {
        const THendelse h = FHendelser[size_t(i++)];
        const uint16_t nemnar = dgpraarx10;
        stopp = enkelHendelse(h, sluttSaldo);
        if (par) parHendelse(h, nemnar);
    };
    // Up to the first settled term on the stored state, then the plain run.
    while (!stopp && i < FAntHendelser && !kanBaneLoep(i)) hendelse();
    if (!stopp && i < FAntHendelser) {
        auto& a = Laanet.saldo;
        auto& b = parLaan.saldo;
        TBane baner[2] = {{a.kapital, a.rente, a.provisjon, SR.sisteinnbetaling, a.ajourdato},
                          {b.kapital, b.rente, b.provisjon, parSR.sisteinnbetaling, b.ajourdato}};
        // Two amounts in one register each where the loan's rules allow.
        const bool toIEn = par && Trapperentetype == 0 && MVF_rente[0].sats != 0 && MVF_rente[1].sats == 0 &&
                           MVF_rente[2].sats == 0 && renteAvrunding == kAvrundNed &&
                           RntRndFaktor == 1 && renteDesimalOpploesning != 0 && restBehandles != 0 &&
                           MVF_provisjon[1].grense == 0 && MVF_provisjon[2].grense == 0;
        parbane::TResultat toBaner{i, false, -1};
        if (toIEn)
            toBaner = parbane::toBaner(FHendelser.data(), i, FAntHendelser, baner[0], baner[1],
                                       {double(MVF_rente[0].sats), double(dgpraarx10), renteDesimalOpploesning,
                                        MVF_provisjon[0].belop, provisjonIBetaling(), SR.sisteinnbetdecr},
                                       {kHTermin, kHNyttAar, kHStopp}, [this](TWordDate dato) {
                                           settNemnarForAar(dato);
                                           return double(dgpraarx10);
                                       });
        if (toBaner.sisteDato >= 0) SR.idag = TWordDate(toBaner.sisteDato);
        if (!toBaner.stoppet) baneLoep(toBaner.neste, baner, par ? 2 : 1);
        auto tilbake = [](const TBane& x, saldoar& s, simrec& sr) {
            s.kapital = x.kapital;
            s.rente = x.rente;
            s.provisjon = x.provisjon;
            s.ajourdato = x.ajourdato;
            sr.sisteinnbetaling = x.betaling;
        };
        tilbake(baner[0], a, SR);
        tilbake(baner[1], b, parSR);
    }
    if (par) {
        FParSaldo = parLaan.saldo;
        FParStatus = TPar::Kjoert;
    }
}

// ---- stretches of plain dates ------------------------------------------------

// A stretch of a run has only term dates, year ends and loan-year ends on
// it when no capitalisation date, interest-free period, interest to add to
// capital or question of the term amount is pending, and interest is paid
// in arrears; the profile with its own leap-year settling is left out.
bool TInnerKjerne::jevnStrekningMulig(int options) const {
    using mirvo::finans::kNever;
    return (SR.terminbelopberegna || !(options & simopt::kSpoerTermin)) &&
           termbelopReberegnHverTermin != 1 && MVF_renteb == renteberegning::etterskot &&
           !(MVF_laanetype & laanetyper::kSeparatKapit) && SR.nesterelkapitdato == kNever &&
           SR.nesteabskapitdato == kNever && SR.rentefrislutt == 0 && MVF_rentertilkap == 0 &&
           DriftsSystem != 1;
}

bool TInnerKjerne::betalingsTerminMulig() const {
    return bareBetalinger && !stegvis() && MVF_rente[1].sats == 0 && MVF_rente[2].sats == 0 &&
           !(MVF_laanetype & (laanetyper::kSerieForm | laanetyper::kSeparatKapit)) && MVF_fasteoverhopp == 0 &&
           SR.forfalt && SR.termb1korr == 0;
}

// The general loop's steps for a date of such a stretch (a term date, a
// year end, a loan-year end, or more than one of them): laaneaarSlutt,
// ajourfoerRente, renteVedTermin, settNemnarForAar, the interest row,
// aarsslutt and terminForfall with betalTermin and terminOppgjor, in that
// order, with the same operations on the same fields. No money moved since
// the last row, so a term's interest row is not reported (the rows of a
// year end and a loan-year end go to melde, which passes them by); the
// first-term correction is settled (it stays 0), and the weighted rate of
// the term is only for rows. False where the general loop returns.
bool TInnerKjerne::betalingsTermin(TWordDate idag, int options, const TStrekning& strekning, TWordDate& stopp,
                                   double sluttSaldo, bool& ferdig) {
    auto& saldo = Laanet.saldo;
    const bool termindag = idag == SR.nestetermindato;
    const bool nyttAar = idag == SR.nestenyttaar;
    if (idag == SR.nesteLnAarsskifte) laaneaarSlutt(idag);
    periode = std::max(0, int(idag) - saldo.ajourdato);
    if (periode > 0) {
        // Nothing is capitalised in such a stretch (kapIkkeBet is +0): the
        // capital bears the interest alone, without an addition in the chain
        // from term to term. A zero capital takes the sum, for the sign of
        // its zero. The tests are on the bits: integer tests are cheaper.
        double k = saldo.kapital;
        if (std::bit_cast<uint64_t>(saldo.rente.kapIkkeBet) != 0 || (std::bit_cast<uint64_t>(k) << 1) == 0)
            [[unlikely]] k += saldo.rente.kapIkkeBet;
        const double sats = MVF_rente[0].sats;
        if (Trapperentetype != 0 || (k > 0 && sats != 0))
            rentesteg(periode, dgpraarx10, saldo.rente, sats, k, strekning.rente);
    }
    saldo.ajourdato = idag;
    if (termindag) {
        SR.forr_rntbrgn = idag;
        oppgjorRest(saldo.rente);
    }
    if (nyttAar) settNemnarForAar(idag);
    if (!termindag) melde(idag, trt::kRente);
    if (nyttAar && !aarsslutt(idag, stopp)) return false;
    if (!termindag) return true;

    // Its interest row would carry no money (none moved since the last
    // row), and this run keeps only payments: no row to report.
    double lagretBetaling = 0;
    if (!terminFoerBetaling(idag, options, stopp, sluttSaldo, lagretBetaling, &strekning)) return false;

    // The payment: an annuity's in one rate after its first term.
    const double betaling = SR.sisteinnbetaling;
    SR.termb1korr = 0;
    SR.forfalt = SR.forfaltEtterStart = true;
    const double p = provisjonFraBetaling(betaling, strekning.gebyrIBetaling);
    oppgjorRest(saldo.rente);
    const double avdrag = annuitetAvdrag(p);
    SR.iRntTilKapStart = SR.antRntTilKap + 1;
    bokfoerBetaling(betaling, avdrag, sluttSaldo);

    terminEtterBetaling(idag, options, lagretBetaling, ferdig, &strekning);
    return true;
}

// The general loop's steps for such a stretch, with the tests that cannot
// come true there left out, up to the next date of another kind (a change
// date, the observation date) or the end of the run.
void TInnerKjerne::jevnStrekning(int options, TWordDate& stopp, double sluttSaldo, int& hendelser, bool& ferdig) {
    const bool betalingsTerminer = betalingsTerminMulig();
    for (;;) {
        const TWordDate idag = std::min(SR.nestetermindato, std::min(SR.nestenyttaar, SR.nesteLnAarsskifte));
        if (idag >= std::min(stopp, SR.obsdato)) return;
        if (++hendelser > kMaksHendelser) {
            forlfeilkode = errors::kodeNr(errors::TLaanKode::LoeperForLengeLavtTerminbelop);
            return;
        }
        SR.idag = idag;
        const bool termindag = idag == SR.nestetermindato;
        const bool nyttAar = idag == SR.nestenyttaar;
        if (betalingsTerminer && idag >= MVF_forfallsdato && Laanet.saldo.innbsum == radInnbsum &&
            Laanet.saldo.utbsum == radUtbsum) {
            // Such terms one after another, with the year ends and loan-year
            // ends among them, up to the stop or the observation date (a
            // payment can only move the stop away, to the end).
            const TWordDate grense = std::min(stopp, SR.obsdato);
            // Nothing in such a stretch changes the terms' reference date or
            // the fee's bands: the change lines that do are other dates.
            sikreTerminRef();
            TStrekning strekning;
            strekning.gebyrIBetaling = provisjonIBetaling();
            strekning.fastGebyr = MVF_provisjon[1].grense == 0 && MVF_provisjon[2].grense == 0;
            strekning.gebyr = MVF_provisjon[0].belop;
            strekning.mottaker = betalingerDirekte();
            strekning.rente = TRenteRegler(TLaanetsRenteRegler{*this});
            // The next year end or loan-year end: only that date moves it on.
            TWordDate nesteAarsskifte = std::min(SR.nestenyttaar, SR.nesteLnAarsskifte);
            for (TWordDate dag = idag;;) {
                if (!betalingsTermin(dag, options, strekning, stopp, sluttSaldo, ferdig)) return;
                if (ferdig || forlfeilkode) return;
                if (dag == nesteAarsskifte) nesteAarsskifte = std::min(SR.nestenyttaar, SR.nesteLnAarsskifte);
                // Later than the date just done, so not before the first due date either.
                dag = std::min(SR.nestetermindato, nesteAarsskifte);
                // Rows that go straight to their receiver leave no money
                // unreported after a date (lagRad and terminEtterBetaling
                // bring the row sums up to date); other receivers may.
                if (dag >= grense) break;
                if (!strekning.mottaker && (Laanet.saldo.innbsum != radInnbsum || Laanet.saldo.utbsum != radUtbsum))
                    break;
                if (++hendelser > kMaksHendelser) {
                    forlfeilkode = errors::kodeNr(errors::TLaanKode::LoeperForLengeLavtTerminbelop);
                    return;
                }
                SR.idag = dag;
            }
            continue;
        }
        if (idag == SR.nesteLnAarsskifte) laaneaarSlutt(idag);
        ajourfoerRente(idag);
        if (forlfeilkode) return;
        if (termindag) renteVedTermin();
        if (nyttAar) settNemnarForAar(idag);
        melde(idag, trt::kRente);
        if (nyttAar && !aarsslutt(idag, stopp)) return;
        if (termindag && !terminForfall(idag, options, stopp, sluttSaldo, ferdig)) return;
        if (ferdig || forlfeilkode) return;
    }
}

}  // namespace mirvo::kjerne
