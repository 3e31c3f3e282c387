/*
 * The inner loan engine: it sets up a run, accrues interest by rate bands and day counts,
 * capitalises and settles terms, and steps a loan through its event dates, reporting each row
 * through melde. simuleringsloop drives a run: each pass takes the earliest pending date (due
 * date, change date, capitalisation dates, new year, loan-year change, observation date, end of an
 * interest-free stretch), accrues interest up to it, then runs that date's steps in a fixed order.
 * The steps share SR, Laanet.saldo and the accrual records in rntTilKap, which the weighted-rate
 * methods read back. initsimulering and initsimdato come before startlaan, and each run restores
 * the stored state it changed.
 */
#include "calc/kjerne/indre.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "calc/kjerne/avrunding.h"
#include "calc/kjerne/indre_steg.h"
#include "calc/kjerne/kvotient.h"

namespace mirvo::kjerne {

using kjoeregrense::kMaksDagerUtenStopp;
using kjoeregrense::kMaksHendelser;

// Saves the accrual records a run may overwrite, without touching the rest,
// and puts them back when the run ends (also when it ends by a failure).
struct TRntKapLagring {
    TInnerKjerne& k;
    int dybde = -1;  // the copy's place (the list of copies may move as runs nest)
    bool lagret = false;

    // Only stepwise loans keep records, so other loans save nothing and leave dybde at -1, which
    // makes the destructor leave the depth counter alone.
    explicit TRntKapLagring(TInnerKjerne& kjerne) : k(kjerne) {
        if (!k.stegvis()) return;
        dybde = k.FRntKapDybde++;
        if (k.FRntKapKopier.size() <= size_t(dybde)) k.FRntKapKopier.resize(size_t(dybde) + 1);
        TRntKap& kopi = k.FRntKapKopier[size_t(dybde)];
        // Record 0 (the zero record) through the one after the last used, i.e. the slot
        // nyttRntKapRecord writes next; with antRntTilKap 5 and 128 slots, records 0 to 6 are
        // kept.
        const size_t antall = std::min(size_t(k.SR.antRntTilKap) + 2, k.rntTilKap.size());
        kopi.assign(k.rntTilKap.begin(), k.rntTilKap.begin() + std::ptrdiff_t(antall));
        lagret = true;
    }
    // Copies the kept prefix back over the front of the list; records past it stay as the run left
    // them. Clearing lagret makes a later call, such as the one in the destructor, do nothing.
    void hent() {
        if (!lagret) return;
        const TRntKap& kopi = k.FRntKapKopier[size_t(dybde)];
        std::copy(kopi.begin(), kopi.end(), k.rntTilKap.begin());
        lagret = false;
    }
    ~TRntKapLagring() {
        hent();
        // Resetting the depth to this level also drops any deeper level a nested run left behind.
        if (dybde >= 0) k.FRntKapDybde = dybde;
    }
};

// The report callback starts as nullsendtrp, which only turns off SR.tilrapp and reports no error.
TInnerKjerne::TInnerKjerne(TMotorValg valg) : FValg(valg) { loksendtrp = &TInnerKjerne::nullsendtrp; }

// ---- set-up -------------------------------------------------------------------

void TInnerKjerne::initsimulering() {
    // Records are written before they are read; only the zero record that
    // the first one is measured against must be clean. Loans without steps
    // keep no records.
    if (stegvis()) {
        // The list gets its starting capacity once; nyttRntKapRecord grows it later.
        if (rntTilKap.empty()) rntTilKap.resize(kRntKapKapasitet);
        rntTilKap[0] = TRntKapPost{};
    }
    SR = simrec{};
    // Records are counted from 1 because record 0 is the baseline veietRente measures record 1
    // against.
    SR.iRntTilKapAarStart = 1;
    SR.iRntTilKapStart = 1;
    MVF_forfallsdato = 0;
    MVF_refForfallsdato = 0;
    MVF_terminbelop = 0;
    MVF_terminbdecr = 0;
}

void TInnerKjerne::initsimdato(int32_t teljar, int32_t nemnar) {
    // teljar picks the calendar's day count: 365 gives actual days, 366 actual days with the leap
    // flag, any other value 360.
    if (teljar == 365)
        FKalender.initRntDato(365, false);
    else if (teljar == 366)
        FKalender.initRntDato(365, true);
    else
        FKalender.initRntDato(360, false);
    // dgpraarx10 is the year in tenths of days: 3600 by default, 3650 for nemnar 365; nemnar 366
    // keeps 3600 until settNemnarForAar sets it year by year.
    dgpraarx10 = 3600;
    SR.kalenderrentenemnar = false;
    if (nemnar == 365) dgpraarx10 = 3650;
    if (nemnar == 366) SR.kalenderrentenemnar = true;
}

void TInnerKjerne::settNemnarForAar(TWordDate dato) {
    // Only has effect with nemnar 366: a date in a year divisible by 4 gives 3660, any other 3650.
    if (SR.kalenderrentenemnar) dgpraarx10 = FKalender.getYear(dato) % 4 == 0 ? 3660 : 3650;
}

// ---- rounding and accrual -----------------------------------------------------

double TInnerKjerne::avrundRentePluss(double x) const { return avrund(x, RntRndFaktor, kAvrundOpp); }

void TInnerKjerne::renteberegn(int dager, int dx10, TRenteSaldo& s, double sats, double kapital) {
    rentesteg(dager, dx10, s, sats, kapital);
}

// The interest base is the capital plus interest already marked as capitalised but unpaid
// (kapIkkeBet).
void TInnerKjerne::reknrente(int dager, TRenteSaldo& s, double kapital) {
    double k = kapital + s.kapIkkeBet;
    const auto& trinn = MVF_rente;
    switch (Trapperentetype) {
        case 0:
            if (trinn[1].sats == 0 && trinn[2].sats == 0) {
                // One rate: what the band loop below comes to, without it.
                if (k > 0 && trinn[0].sats != 0) rentesteg(dager, dgpraarx10, s, trinn[0].sats, k);
                break;
            }
            // Marginal bands from the top down: with thresholds 100000 and 500000 and a base of
            // 600000, band 2 takes 100000, band 1 takes 400000 and band 0 the last 100000.
            for (int n = 2; n >= 0; --n) {
                const double grense = n == 0 ? 0 : trinn[size_t(n)].grense;
                // A band with rate 0 is passed over without lowering k, so its slice falls to the
                // next band below.
                if (k > grense && trinn[size_t(n)].sats != 0) {
                    rentesteg(dager, dgpraarx10, s, trinn[size_t(n)].sats, k - grense);
                    k = grense;
                }
            }
            break;
        case 1: {
            int n = 0;
            // Flat stepping: the whole base takes the rate of the highest band whose threshold it
            // exceeds and whose rate is not 0, else band 0.
            if (trinn[2].sats != 0 && k > trinn[2].grense) n = 2;
            else if (trinn[1].sats != 0 && k > trinn[1].grense) n = 1;
            rentesteg(dager, dgpraarx10, s, trinn[size_t(n)].sats, k);
            break;
        }
        default: {
            double sats = trinn[0].sats;
            if (stegvis() && k > 0) {
                // One averaged rate: a year's banded interest on the capital.
                TRenteSaldo aar;
                double rest = k;
                for (int n = 2; n >= 0; --n) {
                    const double grense = n == 0 ? 0 : trinn[size_t(n)].grense;
                    if (rest > grense && trinn[size_t(n)].sats != 0) {
                        rentesteg(360, 3600, aar, trinn[size_t(n)].sats, rest - grense);
                        rest = grense;
                    }
                }
                // The rate is truncated to five decimals of a percent and scaled to the sats unit
                // (percent times 1000): 5250 of interest on 100000 gives 5.25 and sats 5250.
                const double prosent = std::trunc((aar.belop + aar.rest) * 100 / k * 100000) / 100000;
                sats = prosent * 1000;
            }
            rentesteg(dager, dgpraarx10, s, sats, k);
            break;
        }
    }
}

// A yearly rate in percent: one 360-day year on a 3600 denominator under the current band rules,
// with the stored denominator put back; zero capital gives band 0's rate.
double TInnerKjerne::snittrentesats(double kapital) {
    if (kapital == 0) return MVF_rente[0].sats / 1000.0;
    TRenteSaldo s;
    const uint16_t lagret = dgpraarx10;
    dgpraarx10 = 3600;
    reknrente(360, s, kapital);
    dgpraarx10 = lagret;
    return (s.belop + s.rest) * 100 / kapital;
}

void TInnerKjerne::nyttRntKapRecord(double kapital, int dager) {
    // At the cap the run is marked as running too long and no record is written.
    if (SR.antRntTilKap >= kRntKapMaks) {
        forlfeilkode = errors::kodeNr(errors::TLaanKode::LoeperForLengeLavtTerminbelop);
        return;
    }
    if (size_t(SR.antRntTilKap) + 1 >= rntTilKap.size())
        rntTilKap.resize(std::clamp(2 * rntTilKap.size(), size_t(kRntKapKapasitet), size_t(kRntKapMaks) + 1));
    TRntKapPost& p = rntTilKap[size_t(++SR.antRntTilKap)];
    // Marks the first record after a term settlement (terminOppgjor moves iRntTilKapStart), which
    // veietRente measures differently.
    p.nyTermin = SR.iRntTilKapStart == SR.antRntTilKap;
    p.saldo = kapital;
    // The record holds the running interest balance, not the interest of this span; veietRente
    // takes the difference to the record before.
    p.rente = Laanet.saldo.rente;
    p.antdager = uint16_t(dager);
    // The denominator in whole days, e.g. 3650 becomes 365.
    p.antDagerPrAar = uint16_t(dgpraarx10 / 10);
}

void TInnerKjerne::ajourfoerRente(TWordDate t) {
    // A date before ajourdato gives a span of 0, and nothing accrues.
    periode = std::max(0, int(t) - Laanet.saldo.ajourdato);
    const bool rentefri = SR.rentefrislutt != 0 && SR.rentefrislutt >= Laanet.saldo.ajourdato;
    // Simple advance interest: each term's interest was worked out and paid
    // at its start, so nothing accrues in arrears between term dates.
    const bool forskuddBetalt = MVF_renteb == renteberegning::serieEnkelForskudd;
    if (!rentefri && !forskuddBetalt && periode > 0) {
        reknrente(periode, Laanet.saldo.rente, Laanet.saldo.kapital);
        if (stegvis()) nyttRntKapRecord(Laanet.saldo.kapital, periode);
    }
    // The date moves on even when nothing accrued, so interest-free or prepaid days are never
    // charged later.
    Laanet.saldo.ajourdato = t;
}

void TInnerKjerne::simulertForskudd() {
    if (MVF_renteb != renteberegning::simulertforskot) return;
    // Rate as a fraction over the days since the last interest calculation (sats / 1000 / 100 /
    // 360 per day); sats 3600 over 100 days gives 0.01.
    const double i = MVF_rente[0].sats / 3.6e7 * (Laanet.saldo.ajourdato - SR.forr_rntbrgn);
    auto& rente = Laanet.saldo.rente;
    // Grosses the accrued interest up as if paid in advance: with i at 0.01, 1000 of interest
    // gains 1000 × 0.01 / 0.99, about 10.10, rounded.
    rente.belop += avrund(i / (1 - i) * rente.belop, RntRndFaktor, kAvrundNaermeste);
}

// ---- settling and capitalising ------------------------------------------------

void TInnerKjerne::kapitaliser() {
    auto& saldo = Laanet.saldo;
    saldo.kapital += saldo.rente.belop;
    saldo.rente.belop = 0;
    // With restBehandles 0 the unrounded remainder is not carried: it is rounded into the new
    // interest amount and the rest cleared.
    if (restBehandles == 0) {
        saldo.rente.belop = avrundRente(saldo.rente.rest);
        saldo.rente.rest = 0;
    }
    SR.forr_rntbrgn = TWordDate(saldo.ajourdato);
}

// Fixed calendar points: whole periods of months counted from 1 January of the year of `etter`,
// returning the first one after it; 90 days and 15 May give 1 July. Periods under 30 days give
// never.
TWordDate TInnerKjerne::nesteAbsKapitDato(TWordDate etter) const {
    const int mnd = MVF_kapitperiode / 30;
    if (mnd <= 0) return mirvo::finans::kNever;
    TWordDate start = FKalender.rd_1stjanuar(etter);
    TWordDate d = start;
    for (int k = 1; d <= etter; ++k) d = FKalender.addrMndr(k * mnd, start);
    return d;
}

void TInnerKjerne::absKapitalisering() {
    const TWordDate dato = SR.idag;
    ajourfoerRente(dato);
    simulertForskudd();
    // The interest and capitalisation rows are dated the day before the capitalisation date.
    melde(dato - 1, trt::kRente);
    if (Laanet.saldo.rente.belop > 0) {
        kapitaliser();
        melde(dato - 1, trt::kKapitalisering);
    }
    // The next date is counted from this one, not from 1 January again.
    SR.nesteabskapitdato = FKalender.addrMndr(MVF_kapitperiode / 30, dato);
}

// Counts whole periods from the reference due date until one lies after ajourdato; relkapteljar is
// left past the found one so the next call goes on from there, and the cap of 100000 bounds the
// loop.
TWordDate TInnerKjerne::nesteRelKapitDato() {
    const int mnd = MVF_kapitperiode / 30;
    if (mnd <= 0 || MVF_refForfallsdato == 0) return mirvo::finans::kNever;
    TWordDate d;
    do {
        d = FKalender.addrMndr(SR.relkapteljar * mnd, MVF_refForfallsdato);
        SR.relkapteljar += 1;
    } while (d <= Laanet.saldo.ajourdato && SR.relkapteljar < 100000);
    return d;
}

void TInnerKjerne::relKapitalisering() {
    SR.forr_rntbrgn = SR.idag;
    ajourfoerRente(SR.idag);
    simulertForskudd();
    SR.nesterelkapitdato = nesteRelKapitDato();
    // Nothing moves into capital here; marking the interest as kapIkkeBet makes reknrente charge
    // interest on it from now on.
    Laanet.saldo.rente.kapIkkeBet = Laanet.saldo.rente.belop;
}

// Interest from fra to til into s, without touching the loan; a period that ends on or before fra
// adds nothing.
void TInnerKjerne::renteForPeriode(TWordDate fra, TWordDate til, double kapital, TRenteSaldo& s) {
    if (til <= fra) return;
    const uint16_t lagretNemnar = dgpraarx10;
    // With relative capitalisation the span is split at each new year, where the denominator may
    // change, and at each capitalisation point counted from fra, where the interest so far joins
    // the base.
    if (relativKapitPer == 1) {
        const int mnd = MVF_kapitperiode / 30;
        int k = 1;
        TWordDate kap = mnd > 0 ? FKalender.addrMndr(mnd, fra) : mirvo::finans::kNever;
        TWordDate a = fra;
        settNemnarForAar(a);
        while (a < til) {
            const TWordDate nyttaar = FKalender.nesteNyttaar(a);
            const TWordDate b = std::min({til, nyttaar, kap});
            reknrente(b - a, s, kapital);
            if (b == kap) {
                s.kapIkkeBet = s.belop;
                kap = mnd > 0 ? FKalender.addrMndr(++k * mnd, fra) : mirvo::finans::kNever;
            }
            if (b == nyttaar) settNemnarForAar(b);
            a = b;
        }
    } else {
        reknrente(til - fra, s, kapital);
    }
    dgpraarx10 = lagretNemnar;
}

// ---- terms --------------------------------------------------------------------

std::span<const TWordDate> TInnerKjerne::terminDatoerFra(int n) const {
    sikreTerminRef();
    // Trial runs step through the same term dates again and again; 0 marks
    // a date not stepped yet (no real date has day number 0). A run asks
    // for them in order, so a missing one is stepped with those after it.
    if (n < 0 || n >= int(FTerminDatoer.size())) return {};
    const std::span<const TWordDate> fra(&FTerminDatoer[size_t(n)], FTerminDatoer.size() - size_t(n));
    if (fra.front() != 0) return fra;
    if (terminMnd() > 0) {
        constexpr int kFremover = 64;
        // At most 64 dates are stepped per call, fewer near the end of the list; an empty span
        // means n was out of range or nothing could be stepped.
        const int antall = std::min(kFremover, int(fra.size()));
        if (FKalender.addrMndrSerie(FTerminRef, n, terminMnd(), &FTerminDatoer[size_t(n)], antall) > 0) return fra;
    }
    return {};
}

TWordDate TInnerKjerne::terminDato(int n) const {
    sikreTerminRef();
    return terminDatoSikra(n);
}

TWordDate TInnerKjerne::aarSenere(TWordDate dato) const {
    // One entry per bucket, chosen by date modulo table size; it is reused only for the same date
    // under the same calendar mode, otherwise recomputed and overwritten.
    TAarSenere& e = FAarSenere[dato % FAarSenere.size()];
    if (!e.brukt || e.fra != dato || e.mode != FKalender.rdatomode()) e = {true, FKalender.rdatomode(), dato, FKalender.addrMndr(12, dato)};
    return e.til;
}

double TInnerKjerne::provisjonForSaldo() const { return provisjonForKapital(Laanet.saldo.kapital); }

// The correction of the first payment, in two parts: interest of an irregular first term for
// arrears loans with the correction flag, before the first due date, then incoming figures until a
// due date after the start.
double TInnerKjerne::forsteTerminKorr() {
    double korr = 0;
    const auto& ifo = IFO();
    const double kapital = Laanet.saldo.kapital;
    if (!SR.forfalt && (MVF_laanetype & laanetyper::kFoersteTerminKorr) &&
        MVF_renteb == renteberegning::etterskot) {
        const TWordDate start =
            ifo.inng_rentesaldo_start.L != 0 ? FKalender.dato2RDato(ifo.inng_rentesaldo_start) : Laanet.diskontdato;
        // Interest between the start and one term before the first due date, negative when that
        // term begins before the start.
        if (ifo.AnnuitetTermKorr == 1) {
            const TWordDate b = FKalender.addrMndr(-terminMnd(), MVF_forfallsdato);
            TRenteSaldo s;
            reknrente(std::abs(int(b) - int(start)), s, kapital);
            korr = b < start ? -s.belop : s.belop;
        } else {
            TRenteSaldo aar;
            const uint16_t lagret = dgpraarx10;
            dgpraarx10 = 3600;
            reknrente(360, aar, kapital);
            dgpraarx10 = lagret;
            // Accrued interest less a regular term's share of a year: with 30-day terms, 12 a
            // year, a year's 6000 gives 500, and 620 accrued gives 120.
            const double terminerPrAar = 360.0 / MVF_termlengde;
            korr = Laanet.saldo.rente.belop - avrundRentePluss((aar.belop + aar.rest) / terminerPrAar);
        }
    }
    if (!SR.forfaltEtterStart) {
        // A notified first payment replaces the whole correction.
        if (ifo.inng_varslettermbel1 != 0)
            korr = ifo.inng_varslettermbel1 - MVF_terminbelop;
        else
            korr += ifo.inng_renteoverfoert - ifo.inng_godskrevet;
    }
    return korr;
}

double TInnerKjerne::terminOppgjor() {
    auto& saldo = Laanet.saldo;
    double p = SR.sisteinnbetaling;

    // Taken before iRntTilKapStart moves at the end, so it reads this term's records.
    saldo.veietRente = beregnVeietRentePrTermin();
    // A term that pays nothing (a skipped month) carries no correction of
    // its payment: it would be paid out to the customer.
    SR.termb1korr = p == 0 ? 0 : forsteTerminKorr();
    // Set after the correction, which tests these flags; later terms get no correction.
    SR.forfalt = SR.forfaltEtterStart = true;
    if (SR.termb1korr != 0 && (MVF_laanetype & laanetyper::kFoersteTerminKorr)) p += SR.termb1korr;

    const bool gebyrIBetaling = provisjonIBetaling();
    p = provisjonFraBetaling(p, gebyrIBetaling);

    double avdrag;
    // With separate capitalisation the whole payment repays capital; serial loans book the
    // interest as paid apart, so the payment is all repayment; annuities split it in
    // annuitetAvdrag.
    if (MVF_laanetype & laanetyper::kSeparatKapit) {
        avdrag = p;
    } else {
        if (MVF_renteb != renteberegning::serieEnkelForskudd) oppgjorRest(saldo.rente);
        if (MVF_laanetype & laanetyper::kSerieForm) {
            saldo.innbsum += saldo.rente.belop;
            saldo.rente.belop = 0;
            avdrag = p;
        } else {
            avdrag = annuitetAvdrag(p);
        }
    }
    // The next term's records start after the last one.
    SR.iRntTilKapStart = SR.antRntTilKap + 1;
    return avdrag;
}

// ---- weighted rates -----------------------------------------------------------

double TInnerKjerne::veietRente(int fra) {
    if (!stegvis()) return MVF_rente[0].sats / 1000.0;
    fra = std::max(fra, 1);
    double sumDager = 0;
    for (int i = fra; i <= SR.antRntTilKap; ++i) sumDager += rntTilKap[size_t(i)].antdager;
    if (sumDager == 0) return MVF_rente[0].sats / 1000.0;
    double sum = 0;
    for (int i = fra; i <= SR.antRntTilKap; ++i) {
        const TRntKapPost& p = rntTilKap[size_t(i)];
        const TRntKapPost& forr = rntTilKap[size_t(i - 1)];
        if (p.saldo == 0 || p.antdager == 0) continue;
        double rente = p.rente.belop + p.rente.rest;
        // After a settlement the previous balance was paid, so only its rest is subtracted, and
        // only with restBehandles 1.
        if (p.nyTermin)
            rente -= restBehandles == 1 ? forr.rente.rest : 0;
        else
            rente -= forr.rente.belop + forr.rente.rest;
        sum += rente / p.saldo * p.antDagerPrAar / sumDager;
    }
    return sum * 100;
}

double TInnerKjerne::beregnVeietRentePrAar() { return veietRente(SR.iRntTilKapAarStart); }
double TInnerKjerne::beregnVeietRentePrTotal() { return veietRente(1); }

double TInnerKjerne::beregnVeietRentePrTermin() {
    // Before the first due date with an incoming interest balance the yearly average rate on the
    // current capital is used, not the records.
    if (stegvis() && !SR.forfalt && IFO().inng_rentesaldo != 0)
        return snittrentesats(Laanet.saldo.kapital);
    return veietRente(SR.iRntTilKapStart);
}

// ---- due dates, extra payments, callbacks -------------------------------------

void TInnerKjerne::settforfallsdato(TWordDate dato) {
    // Dates before today are ignored; the counters restart so later due and capitalisation dates
    // count from the new reference.
    if (dato < SR.idag) return;
    MVF_forfallsdato = MVF_refForfallsdato = SR.nestetermindato = dato;
    SR.terminteljar = 0;
    SR.relkapteljar = 0;
}

void TInnerKjerne::oppdaterforfallsdato() {
    MVF_refForfallsdato = SR.nestetermindato = MVF_forfallsdato;
    SR.terminteljar = 0;
    SR.relkapteljar = 0;
}

// Positive netto is an extra payment, negative a further draw; rows are reported before and after
// the change.
void TInnerKjerne::xordinaere(double endromk, double netto) {
    auto& saldo = Laanet.saldo;
    melde(SR.idag, trt::kRente);
    if (netto > 0)
        saldo.innbsum += netto;
    else
        saldo.utbsum += -netto;
    saldo.kapital -= netto;
    // The fee goes to provision or capital by loan type.
    if (MVF_laanetype & laanetyper::kOrdinaerGebyr)
        saldo.provisjon += endromk;
    else
        saldo.kapital += endromk;
    melde(SR.idag, trt::kEkstra);
}

uint16_t TInnerKjerne::nullsendtrp(TWordDate, int) {
    SR.tilrapp = false;
    return 0;
}

// ---- start of a loan ----------------------------------------------------------

void TInnerKjerne::startlaan(TWordDate utbetaling, double garantiprov, double etablgebyrer,
                             slMeldProc callback, double inngProvisjon, double inngRente,
                             double laanebelop) {
    // Incoming interest is split into its rounded amount and the rest; utbsum counts the loan, the
    // rounded interest and the incoming provision as paid out.
    Laanet = LaaneStatus{};
    auto& saldo = Laanet.saldo;
    settNemnarForAar(utbetaling);
    const double inngRenteAvrundet = avrundRente(inngRente);
    saldo.kapital = laanebelop;
    saldo.rente.belop = inngRenteAvrundet;
    saldo.rente.rest = inngRente - inngRenteAvrundet;
    saldo.utbsum = laanebelop + inngRenteAvrundet + inngProvisjon;
    saldo.provisjon = inngProvisjon;
    Laanet.diskontdato = utbetaling;
    saldo.ajourdato = utbetaling;
    SR.idag = utbetaling;
    loksendtrp = callback;

    melde(utbetaling, trt::kStart);
    const double gebyrer = etablgebyrer + garantiprov;
    // The fees sit in provision only for the opening-balance row, then are capitalised or counted
    // as paid and taken out again.
    saldo.provisjon += gebyrer;
    melde(utbetaling, trt::kApningsSaldo);
    melde(utbetaling, trt::kRente);
    if (kapitetablgb == 1)
        saldo.kapital += gebyrer;
    else
        saldo.innbsum += gebyrer;
    saldo.provisjon -= gebyrer;

    // Advance methods pay the interest up to the first due date at the start; the interest balance
    // drops by that amount, so accrual up to the due date brings it back.
    if (MVF_renteb == renteberegning::ekteforskot || MVF_renteb == renteberegning::serieEnkelForskudd) {
        TRenteSaldo forskudd;
        renteForPeriode(utbetaling, MVF_forfallsdato, saldo.kapital, forskudd);
        oppgjorRest(forskudd);
        saldo.innbsum += forskudd.belop;
        saldo.rente.belop -= forskudd.belop;
        melde(utbetaling, trt::kOppgjor);
        // The simple method books the first term's interest as paid with
        // this row and owes nothing until the first due date.
        if (MVF_renteb == renteberegning::serieEnkelForskudd) saldo.rente.belop = 0;
    } else {
        melde(utbetaling, trt::kApning);
    }
    // A running loan counts as already due.
    SR.forfalt = IFO().lopendelaan == 1;
    SR.forr_rntbrgn = utbetaling;
    SR.nestenyttaar = FKalender.nesteNyttaar(utbetaling);
    // The first loan-year change is twelve months after the day after payout.
    SR.nesteLnAarsskifte = FKalender.addrMndr(12, utbetaling + 1);
}

// ---- simple advance interest for serial loans ---------------------------------

void TInnerKjerne::serieForskuddTermin(TWordDate dato) {
    // The coming term's interest is worked out on the capital left after this term's payment and
    // becomes the interest balance; ajourdato moves without accrual.
    auto& saldo = Laanet.saldo;
    // The term amount is asked once per run; a nonzero answer is an error code and ends the step.
    if (!SR.terminbelopberegna) {
        uint16_t feil = melde(dato, trt::kTerminBelop);
        if (feil) {
            forlfeilkode = feil;
            return;
        }
        SR.terminbelopberegna = true;
        SR.sisteinnbetaling = MVF_terminbelop;
        SR.sisteinnbetdecr = MVF_terminbdecr;
    }
    TRenteSaldo kommende;
    kommende.rest = saldo.rente.rest;
    renteForPeriode(dato, FKalender.addrMndr(terminMnd(), dato), saldo.kapital - SR.sisteinnbetaling, kommende);
    oppgjorRest(kommende);
    saldo.rente.belop = kommende.belop;
    saldo.rente.rest = kommende.rest;
    saldo.ajourdato = dato;
}

// ---- the run ------------------------------------------------------------------

// The payment of the term due at `idag`, or capitalisation before the first due date.
void TInnerKjerne::betalTermin(TWordDate idag, double sluttSaldo) {
    auto& saldo = Laanet.saldo;
    double betaling = SR.sisteinnbetaling;
    // Before the first due date the date only capitalises, and the next term date is pulled back
    // to the due date if later.
    if (idag < MVF_forfallsdato) {
        if (!(MVF_laanetype & laanetyper::kSeparatKapit)) kapitaliser();
        if (MVF_forfallsdato < SR.nestetermindato) SR.nestetermindato = MVF_forfallsdato;
        return;
    }
    // Bit (month - 1) of the mask skips that month's payment; a mask of 0x80 skips August.
    if (MVF_fasteoverhopp != 0 && (MVF_fasteoverhopp & (1u << (FKalender.getMonth(idag) - 1)))) {
        betaling = 0;
        SR.sisteinnbetaling = 0;
    }
    const double avdrag = terminOppgjor();
    bokfoerBetaling(betaling, avdrag, sluttSaldo);
    if (MVF_renteb == renteberegning::ekteforskot && !SR.avsluttlaan) {
        auto forskuddPaa = [&](double kapital) {
            TRenteSaldo forskudd;
            renteForPeriode(idag, SR.nestetermindato, kapital, forskudd);
            oppgjorRest(forskudd);
            return forskudd.belop;
        };
        // A repayment-free stretch runs in the serial shape: its payment is
        // the interest alone, and the coming term's interest is paid on top.
        if ((MVF_laanetype & laanetyper::kAnnuitetFamilie) && !(MVF_laanetype & laanetyper::kSerieForm) &&
            !(MVF_laanetype & laanetyper::kSeparatKapit)) {
            // An annuity's payment holds the coming term's interest, paid at
            // its start: what the payment repays is less that interest, and
            // the interest is on the capital left after that repayment. The
            // capital left is the least one that this holds for (interest is
            // rounded, so it is found in a few steps from below).
            const double foer = saldo.kapital + avdrag;
            double kapital = saldo.kapital, forskudd = forskuddPaa(kapital);
            // Capped at 64 steps; without a fixed point the last value found is used.
            for (int steg = 0; steg < 64; ++steg) {
                const double neste = foer - (avdrag - forskudd);
                if (neste == kapital) break;
                kapital = neste;
                forskudd = forskuddPaa(kapital);
            }
            saldo.kapital = foer - (avdrag - forskudd);
            saldo.rente.belop -= forskudd;
        } else {
            // Other shapes pay the coming interest on top, counted in innbsum.
            const double forskudd = forskuddPaa(saldo.kapital);
            saldo.innbsum += forskudd;
            saldo.rente.belop -= forskudd;
        }
    }
}

// ---- the steps of one event date ---------------------------------------------

bool TInnerKjerne::spoerTerminbelop() {
    // A nonzero answer from the callback is an error code and stops the run.
    if (uint16_t feil = melde(SR.idag, trt::kTerminBelop)) {
        forlfeilkode = feil;
        return false;
    }
    SR.terminbelopberegna = true;
    SR.sisteinnbetaling = MVF_terminbelop;
    SR.sisteinnbetdecr = MVF_terminbdecr;
    return true;
}

void TInnerKjerne::laaneaarSlutt(TWordDate idag) {
    melde(idag - 1, trt::kLaaneaarSlutt);
    // The next change comes a year later, through the cache.
    SR.nesteLnAarsskifte = aarSenere(SR.nesteLnAarsskifte);
}

void TInnerKjerne::renteVedTermin() {
    simulertForskudd();
    SR.forr_rntbrgn = TWordDate(Laanet.saldo.ajourdato);
    if (MVF_renteb != renteberegning::serieEnkelForskudd) oppgjorRest(Laanet.saldo.rente);
}

bool TInnerKjerne::aarsslutt(TWordDate idag, TWordDate stopp) {
    auto& saldo = Laanet.saldo;
    // The yearly change in capital, kept for the year's row and the run's result.
    SR.saldoendring = saldo.kapital - SR.forrigeaarssaldo;
    SR.forrigeaarssaldo = saldo.kapital;
    // Rates of the year's row; a run that keeps only payments builds none.
    if (!inSimTermBelop && !bareBetalinger) {
        saldo.snittRente = snittrentesats(saldo.kapital);
        saldo.veietRente = beregnVeietRentePrAar();
    }
    // A run without a stop date that passes kMaksDagerUtenStopp days from payout is marked as
    // running too long.
    if (stopp == mirvo::finans::kNever && int(idag) - int(Laanet.diskontdato) > kMaksDagerUtenStopp)
        forlfeilkode = errors::kodeNr(errors::TLaanKode::LoeperForLengeLavtTerminbelop);
    melde(idag - 1, trt::kAarsslutt);
    // The records of the new year start after the last one.
    SR.iRntTilKapAarStart = SR.antRntTilKap + 1;
    SR.nestenyttaar = aarSenere(SR.nestenyttaar);
    // With DriftsSystem 1 the interest rest is settled when this or the previous day lies in a
    // 366-day year.
    if (DriftsSystem == 1 && (FKalender.getDaysInYear(idag) == 366 || FKalender.getDaysInYear(idag - 1) == 366))
        oppgjorRest(saldo.rente);
    return forlfeilkode == 0;
}

bool TInnerKjerne::terminForfall(TWordDate idag, int options, TWordDate& stopp, double sluttSaldo, bool& ferdig) {
    // A false from the first phase ends the run before any payment is booked.
    double lagretBetaling = 0;
    if (!terminFoerBetaling(idag, options, stopp, sluttSaldo, lagretBetaling)) return false;
    betalTermin(idag, sluttSaldo);
    terminEtterBetaling(idag, options, lagretBetaling, ferdig);
    return true;
}

// ---- the run ------------------------------------------------------------------

uint16_t TInnerKjerne::simuleringsloop(int options, saldoar& sluttsaldo, TWordDate& innfridato,
                                       double& aarsendring, slMeldProc callback) {
    using mirvo::finans::kNever;
    // Everything a run changes in the stored state is restored at its end.
    const TKjoereTilstand lagret = kjoereTilstand();
    TRntKapLagring lagretListe(*this);

    loksendtrp = callback;
    SR.tilrapp = true;
    // The flag must be set before any step, since settlements read it.
    TillatNegAvdrag = options & simopt::kNegAvdrag;
    forlfeilkode = 0;
    auto& saldo = Laanet.saldo;
    const double sluttSaldo = IFO().sluttSaldo;
    const bool tilInnfrielse = options & simopt::kTilInnfrielse;
    auto serieForskudd = [&] { return MVF_renteb == renteberegning::serieEnkelForskudd; };

    TWordDate stopp = kNever;
    // Run at the start and again after each change date: a zero term length stops the run, and the
    // capitalisation dates are chosen by loan type.
    auto settOpp = [&]() -> bool {
        stopp = (MVF_endringsdato == 0 || MVF_endringsdato == kNever) ? kNever : MVF_endringsdato;
        if (MVF_termlengde == 0 || terminMnd() == 0) {
            forlfeilkode = errors::kodeNr(errors::TLaanKode::FeilTerminlengde);
            return false;
        }
        SR.sisteinnbetaling = MVF_terminbelop;
        SR.sisteinnbetdecr = MVF_terminbdecr;
        SR.terminbelopberegna = false;
        SR.nesteabskapitdato = kNever;
        if (MVF_laanetype & laanetyper::kSeparatKapit) {
            SR.nesteabskapitdato = nesteAbsKapitDato(TWordDate(saldo.ajourdato));
        } else if (relativKapitPer == 1 && MVF_renteb != renteberegning::serieEnkelForskudd) {
            if (SR.nesterelkapitdato == 0 || SR.nesterelkapitdato <= saldo.ajourdato)
                SR.nesterelkapitdato = nesteRelKapitDato();
        } else {
            SR.nesterelkapitdato = kNever;
        }
        return true;
    };
    const bool klar = settOpp();
    // A date of 0 would win every minimum below, so it becomes never.
    if (SR.nesterelkapitdato == 0) SR.nesterelkapitdato = kNever;

    bool standardObs = false;
    // Stop-on-change runs keep no observation; without a given date it falls one year after payout
    // and is marked standard, so a run ending first still gets its closing observation row.
    if (options & simopt::kStoppVedEndring) {
        SR.obsdato = kNever;
    } else if (observeringsDato.L != 0) {
        SR.obsdato = FKalender.dato2RDato(observeringsDato);
    } else {
        SR.obsdato = FKalender.addrMndr(12, Laanet.diskontdato);
        standardObs = true;
    }
    // An observation date already passed is dropped.
    if (SR.obsdato < saldo.ajourdato) SR.obsdato = kNever;

    int hendelser = 0;
    bool ferdig = !klar;
    for (bool start = true; !ferdig && forlfeilkode == 0; start = false) {
        // The fast paths take what they can (snarveier.cpp).
        if (snarvei(start, options, callback, stopp, sluttSaldo, hendelser, ferdig)) break;
        // A bound on passes against loans that never end.
        if (++hendelser > kMaksHendelser) {
            forlfeilkode = errors::kodeNr(errors::TLaanKode::LoeperForLengeLavtTerminbelop);
            break;
        }
        // The date of this pass is the earliest pending one; none left ends the run.
        TWordDate idag = std::min(stopp, SR.nestetermindato);
        idag = std::min(idag, std::min(SR.nesterelkapitdato, SR.nesteabskapitdato));
        idag = std::min(idag, std::min(SR.nestenyttaar, SR.nesteLnAarsskifte));
        idag = std::min(idag, SR.obsdato);
        if (SR.rentefrislutt != 0) idag = std::min(idag, SR.rentefrislutt);
        if (idag == kNever) break;
        SR.idag = idag;
        const bool termindag = idag == SR.nestetermindato;

        // The loan-year row comes before today's accrual; its date is the day before.
        if (idag == SR.nesteLnAarsskifte) laaneaarSlutt(idag);

        if (serieForskudd() && termindag)
            serieForskuddTermin(idag);
        else
            ajourfoerRente(idag);
        if (forlfeilkode) break;
        // Relative capitalisation after the accrual, so interest up to today joins the base.
        if (idag == SR.nesterelkapitdato && !serieForskudd()) relKapitalisering();

        if (termindag) {
            // A fixed amount moves from interest to capital once, with rows before and after;
            // zeroing it keeps it from repeating.
            if (MVF_rentertilkap != 0) {
                melde(idag, trt::kRente);
                saldo.rente.belop -= MVF_rentertilkap;
                saldo.kapital += MVF_rentertilkap;
                MVF_rentertilkap = 0;
                melde(idag, trt::kOppgjor);
            }
            if (!(MVF_laanetype & laanetyper::kSeparatKapit)) renteVedTermin();
        }

        // The denominator switches only after the accrual up to the new year, which used the old
        // one.
        if (idag == SR.nestenyttaar) settNemnarForAar(idag);
        melde(idag, trt::kRente);

        if (idag == SR.nesteabskapitdato) {
            absKapitalisering();
            if (!TillatNegAvdrag && sluttSaldo > saldo.kapital) forlfeilkode = errors::kodeNr(errors::TLaanKode::FeilTerminlengde);
        }

        // Year end comes before a change and before the due date of the same day; an error from it
        // ends the run.
        if (idag == SR.nestenyttaar && !aarsslutt(idag, stopp)) break;

        if (idag == stopp) {
            if (options & simopt::kStoppVedEndring) break;
            // A change refreshes the due date from the term counter, asks the callback, then sets
            // the run up again.
            MVF_forfallsdato = terminDato(SR.terminteljar);
            if (uint16_t feil = melde(idag, trt::kEndring)) {
                forlfeilkode = feil;
                break;
            }
            if (!settOpp()) break;
        }

        // Observation rows bracket the payment of the same day.
        if (idag == SR.obsdato && !inSimTermBelop) melde(idag, trt::kObsFoer);

        if (idag == SR.nestetermindato && !terminForfall(idag, options, stopp, sluttSaldo, ferdig)) break;

        if (idag == SR.obsdato) {
            if (!inSimTermBelop) melde(idag, trt::kObsEtter);
            SR.obsdato = kNever;
            standardObs = false;
        }
        // Once reached, the interest-free end is cleared so it no longer bounds later dates.
        if (SR.rentefrislutt != 0 && idag == SR.rentefrislutt) SR.rentefrislutt = 0;
    }

    if (standardObs && SR.obsdato != kNever && !inSimTermBelop) melde(SR.idag, trt::kObsEtter);
    // A run to redemption closes with loan-year, year and total rows; the total uses the weighted
    // rate of the whole run.
    if (tilInnfrielse) {
        SR.saldoendring = saldo.kapital - SR.forrigeaarssaldo;
        if (!bareBetalinger) {
            saldo.snittRente = snittrentesats(saldo.kapital);
            saldo.veietRente = beregnVeietRentePrAar();
            melde(SR.nesteLnAarsskifte - 1, trt::kLaaneaarSlutt);
            melde(SR.nestenyttaar - 1, trt::kAarsslutt);
            saldo.veietRente = beregnVeietRentePrTotal();
            melde(SR.idag, trt::kTotal);
        }
    }

    // The results are copied out before the stored state is restored.
    sluttsaldo = saldo;
    innfridato = SR.idag;
    aarsendring = SR.saldoendring;
    const uint16_t feil = forlfeilkode;

    // The records are restored here; the destructor then finds nothing left to restore and only
    // resets the depth.
    lagretListe.hent();
    kjoereTilstand() = lagret;
    return feil;
}

}  // namespace mirvo::kjerne
