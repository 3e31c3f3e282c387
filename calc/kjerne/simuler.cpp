#include "calc/kjerne/simuler.h"

#include <cmath>
#include <limits>

#include "calc/errors/result_codes.h"
#include "calc/shared/beholde.h"
#include "common/finans/rente360.h"
#include "common/utils/error.h"

namespace mirvo::kjerne {

using errors::kodeNr;
using errors::TLaanKode;

using shared::Beholde;

namespace {

constexpr int kMaksSoekeSteg = 200;
constexpr int kMaksEnhetslanTerm = 14400;
// Upper bounds of the searches stop doubling here: no amount or term is
// larger, and the bound must stay a whole number.
constexpr int64_t kMaksGrense = int64_t(1) << 50;

int64_t doble(int64_t x) { return x < kMaksGrense ? 2 * x : x; }

// Errors that mean "this trial runs too long" and steer a search.
bool forLang(uint16_t feil) { return feil == kodeNr(TLaanKode::LoeperForLenge) || feil == kodeNr(TLaanKode::LoeperForLengeLavtTerminbelop); }

}  // namespace

TSimuler::TSimuler(TMotorValg valg) : TYtterKjerne(valg) {}

// Acts on the rows of TUtvalg::Bokfoeringer only (settlements, the opening
// balance, bookings that move money, rows 150 on); a sender may skip the rest.
void TSimuler::rad(int radtype, TWordDate dato, const utrectype& r, const saldoar& s) {
    if (radtype == trt::kOppgjor) {
        ++innbnr;
        forrigeInnbet = sisteInnbet;
        sisteInnbet = r.innb;
        sisteAvdrag = kapitalEtterOppgjor - s.kapital;
        kapitalEtterOppgjor = s.kapital;
        if (innbnr == 1) {
            innbet1 = r.innb;
        } else if (innbnr == 2) {
            innbet2 = r.innb;
            const bool gebyrITermin =
                provisjon_i_termbelop == 1 && (MVF_laanetype & laanetyper::kAnnuitetFamilie);
            termbelop2 = gebyrITermin ? r.innb : r.innb - r.provisjon;
            // From here on only payments count: the rest of the run builds no rows.
            if (!FMedMottaker && motorValg().bareBetalinger) {
                bareBetalinger = true;
                radInnbsum = s.innbsum;
                radUtbsum = s.utbsum;
            }
        }
    }
    if (radtype == trt::kApningsSaldo) kapitalEtterOppgjor = s.kapital;
    if (FMedMottaker && FMedMottaker->tar(radtype, r)) FMedMottaker->rad(radtype, dato, r, s);
    if (FSoekerunde || !bokfoeringsrad(radtype)) return;
    const double netto = r.innb - r.utb;
    if (netto != 0) FEffRente.inserec(dato, netto, FKalender);
    if (radtype == trt::kApningsSaldo && IFO().underkurs != 0)
        FEffRente.inserec(IFO().diskontdato,
                          std::nearbyint((100 - IFO().underkurs) * IFO().laanebeloep / 100));
}

// The rows after the second payment when no companion takes rows: the same
// counts and flows as rad() keeps from them.
void TSimuler::betaling(int radtype, TWordDate dato, double innb, double utb) {
    if (radtype == trt::kOppgjor) {
        ++innbnr;
        forrigeInnbet = sisteInnbet;
        sisteInnbet = innb;
        sisteAvdrag = kapitalEtterOppgjor - Laanet.saldo.kapital;
        kapitalEtterOppgjor = Laanet.saldo.kapital;
    }
    if (FSoekerunde) return;
    const double netto = innb - utb;
    if (netto != 0) FEffRente.inserec(dato, netto, FKalender);
}

void TSimuler::nullstillResultater() {
    const auto ramme = NBLN.nlberegna.rammelaanEffrnt;
    NBLN.nlberegna = beregnatype{};
    NBLN.nlberegna.rammelaanEffrnt = ramme;
    invaliderTermb();
}

uint16_t TSimuler::beregnlaan() {
    uint16_t feil = 0;
    invaliderTermb();
    auto& res = NBLN.nlberegna;
    feil = feilkontroll(0);
    innbnr = 0;
    innbet1 = innbet2 = termbelop2 = sisteInnbet = forrigeInnbet = sisteAvdrag = kapitalEtterOppgjor = 0;
    if (!FSoekerunde) FEffRente.bgnEffRntCalc(1200);
    // The collector acts on bookings only; so does a companion keeping only
    // the run's figures.
    settUtvalg(!FMedMottaker || FMedMottaker->utvalg() == TUtvalg::SluttTall ? TUtvalg::Bokfoeringer
                                                                              : TUtvalg::Alle);
    if (feil == 0) {
        TWordDate innfri = 0;
        feil = simulerRapport(innfri, this);
        res.innfridato = FKalender.rDato2Dato(innfri);
        if (feil == 0 &&
            mirvo::finans::dager360(res.innfridato, IFO().diskontdato) > FMaxLoepetid)
            feil = kodeNr(TLaanKode::LoeperForLenge);
    }
    res.innbet1 = innbet1;
    res.innbet2 = innbet2;
    res.termbelop2 = termbelop2;

    const auto& termin = NBLN.nlberegnatermb;
    const beregnetTermin* foerste = nullptr;
    for (int k = 0; k < kMaxEndringer && !foerste; ++k)
        if (termin.termin(k).terminbelop != 0) foerste = &termin.termin(k);
    res.termbelop3 = foerste ? foerste->terminbelop : 0;
    res.nedtrapping = foerste ? foerste->terminbdecr : 0;
    if (IFO().avdragsfriheit != 0 && termin.termin(-1).beregnet) {
        res.terminbelop1 = termin.termin(-1).terminbelop;
        if (avdragfrisomserie && (EL(0).laanetype & laanetyper::kAnnuitetFamilie))
            res.terminbelop1 = termbelop2;
    } else {
        res.terminbelop1 = res.termbelop3;
    }
    // A search round's figures are thrown away: only the course counts.
    if (FSoekerunde) {
        res.gyldig = true;
        return feil;
    }

    // The first year's average rate is taken on line 0's rates.
    const auto lagretRente = MVF_rente;
    for (size_t i = 0; i < 3; ++i) {
        MVF_rente[i].sats = tusendelsProsent(EL(0).rente[i].sats);
        MVF_rente[i].grense = i == 0 ? 0 : EL(0).rente[i].grense;
    }
    res.snittrente1 = snittrentesats(IFO().laanebeloep);
    MVF_rente = lagretRente;

    if (feil == 0) {
        double rate = 0;
        res.effektivrente = beregnEffRente(rate) ? rate : std::numeric_limits<double>::quiet_NaN();
    }
    res.gyldig = true;
    return feil;
}

uint16_t TSimuler::laanRapport(TRadMottaker* mottaker) {
    uint16_t feil = 0;
    feil = feilkontroll(0);
    if (feil) return feil;
    TWordDate innfri = 0;
    feil = simulerRapport(innfri, mottaker);
    return feil;
}

uint16_t TSimuler::utlaanrapport(int aar, TRadMottaker* mottaker) {
    uint16_t feil = 0;
    aarsteljar = aar;
    feil = laanRapport(mottaker);
    return feil;
}

// The loan amount is the largest whole amount that the given term amount
// pays off within the wanted term with no payment above an ordinary one:
// the course closes by the wanted date and its last payment is no larger
// than the one before it (a one-term loan: than the term amount).
//
// Amounts that do not fit lie on both sides of it. Above it a course closes
// after the wanted date, or closes at the last term date before it with a
// larger last payment (the rest too small for a term of its own is paid
// with it). Below it lie amounts whose small rest makes the last payment
// larger at an earlier term date: a larger amount takes one more term and
// fits again. The search keeps the largest amount below the answer (one that
// fits or such a gap) and the smallest above it, and ends when they are one
// krone apart; the first lower bound is 0 unless the first amount tried is
// below the answer, and the upper one doubles until an amount is above it.
// Should the lower bound then be a gap (no amount of the last term fits),
// the answer is the largest fitting amount below it, found by halving.
//
// Amounts to try come from each run's overshoot: the terms the course runs
// past the wanted date, counted in ordinary payments, plus what the last
// payment exceeds an ordinary one by. It grows nearly in step with the
// amount, so a secant through two runs lands within a krone or so of the
// answer. Where no such line helps (a run without an overshoot, a line
// outside the bounds, or lines that no longer halve the bounds) the search
// takes the middle, as it does throughout when TMotorValg::laanebelopMedLinjer is off.
uint16_t TSimuler::beregnLBelop() {
    uint16_t feil = 0;
    auto& ifo = IFO();
    const uint16_t W = ifo.loepetid;
    ifo.loepetid = 0;
    Beholde<bool> soek(FSoekerunde, true);
    const bool medLinje = motorValg().laanebelopMedLinjer;
    const TLaanebelopStart start = medLinje ? laanebelopStart(W) : TLaanebelopStart{};
    const int terminMaaneder = EL(0).termlengde / 30;
    const bool serie = EL(0).laanetype & laanetyper::kSerieForm;

    int64_t lav = 200000, hoy = 1000000;  // below and above the answer
    int64_t passerFunnet = -1;            // the largest amount found that fits
    bool oevreFunnet = false, nedreFunnet = false, innenfor = false;
    // Overshoots of the bounds, and of the last two runs that had one.
    double dLav = 0, dHoy = 0, xp = 0, dp = 0, xc = 0, dc = 0;
    bool harDLav = false, harDHoy = false, harForrige = false, harSiste = false;
    int smaleSteg = 0;  // runs in a row that did not halve the bounds

    auto midten = [&] { return lav + (hoy - lav) / 2; };
    auto linje = [](double xa, double da, double xb, double db) {
        return da != db ? xb - db * (xb - xa) / (db - da) : std::nan("");
    };
    int64_t belop = start.belop >= 1 && start.belop < double(kMaksGrense) ? int64_t(start.belop) : midten();
    for (int runde = 0; runde < kMaksSoekeSteg; ++runde) {
        nullstillResultater();
        ifo.laanebeloep = double(belop);
        ++FSoekerunder;
        feil = beregnlaan();
        if (feil != 0 && !forLang(feil)) break;
        const auto innfri = NBLN.nlberegna.innfridato;
        const int32_t f = mirvo::finans::dager360(innfri, ifo.diskontdato);
        const double ordinaer = innbnr >= 2 ? forrigeInnbet : EL(0).terminbelop;
        // A serial loan's given amount is its instalment: no term repays
        // more. An annuity's last payment is at most the one before it.
        const bool ordinaerSiste = serie ? sisteAvdrag <= EL(0).terminbelop + 1e-6 : sisteInnbet <= ordinaer;
        const bool passer = feil == 0 && f <= W && ordinaerSiste;
        bool over = !passer;
        if (over && !innenfor && feil == 0 && f <= W && terminMaaneder > 0) {
            // Above the answer when the next payment would fall after the
            // wanted date (skipped months have none).
            try {
                TWordDate neste = FKalender.dato2RDato(innfri);
                const uint16_t overhopp = EL(0).fasteoverhopp;
                for (int i = 0; i < 12; ++i) {
                    neste = FKalender.addrMndr(terminMaaneder, neste);
                    if (!(overhopp & (1u << (FKalender.getMonth(neste) - 1)))) break;
                }
                over = mirvo::finans::dager360(FKalender.rDato2Dato(neste), ifo.diskontdato) > W;
            } catch (const mirvo::utils::EDatoUtenforOmraade&) {
                over = true;  // past the last day that can be counted at all
            }
        }
        const int64_t foerBredde = oevreFunnet ? hoy - lav : 0;
        const bool harD = feil == 0 && terminMaaneder > 0;
        double d = 0;
        if (harD) {
            // Whole terms past the wanted date (negative: terms to spare).
            const int32_t tl = EL(0).termlengde, rest = f - int32_t(W);
            const int32_t terminer = rest > 0 ? (rest + tl - 1) / tl : -(-rest / tl);
            d = terminer * ordinaer + (sisteInnbet - ordinaer);
        }
        if (passer) passerFunnet = std::max(passerFunnet, belop);
        if (!over) {
            lav = belop;
            nedreFunnet = true;
            dLav = d, harDLav = harD;
            if (!oevreFunnet) hoy = doble(std::max(hoy, belop));
        } else {
            if (!nedreFunnet) lav = 0;
            hoy = belop;
            oevreFunnet = true;
            dHoy = d, harDHoy = harD;
        }
        if (oevreFunnet && hoy - lav <= 1) {
            if (innenfor || lav == passerFunnet || !nedreFunnet) break;
            // The lower bound is a gap: halve between the largest amount
            // that fits (or nothing) and it.
            innenfor = true;
            hoy = lav;
            lav = std::max<int64_t>(passerFunnet, 0);
            if (hoy - lav <= 1) break;
        }
        if (!medLinje || innenfor) {
            belop = midten();
            continue;
        }

        if (harD) {
            xp = xc, dp = dc, harForrige = harSiste;
            xc = double(belop), dc = d, harSiste = true;
        } else {
            harForrige = harSiste = false;
        }
        // Lines from one side only, or lines that no longer halve the
        // bounds, give way to the middle now and then.
        smaleSteg = !oevreFunnet || !nedreFunnet || 2 * (hoy - lav) > foerBredde ? smaleSteg + 1 : 0;
        double x = std::nan("");
        if (smaleSteg >= 3) {
            smaleSteg = 0;
        } else if (nedreFunnet && oevreFunnet && harDLav && harDHoy) {
            x = linje(double(lav), dLav, double(hoy), dHoy);
        } else if (harForrige && harSiste) {
            x = linje(xp, dp, xc, dc);
        } else if (harSiste && start.vekst > 0) {
            // One run so far: its overshoot taken back at the growth of a
            // krone over the term.
            x = xc - dc / start.vekst;
        }
        int64_t neste = -1;
        if (x > -1 && x < double(kMaksGrense)) {
            neste = int64_t(std::nearbyint(x));
            if (oevreFunnet && neste >= hoy) neste = hoy - 1;
            if (neste <= lav) neste = lav + 1;
            if (oevreFunnet && neste >= hoy) neste = -1;
        }
        belop = neste >= 0 ? neste : midten();
    }
    ifo.loepetid = W;
    if (forLang(feil)) feil = 0;
    if (feil == 0 && passerFunnet < 0) feil = kodeNr(TLaanKode::LoeperForLenge);
    const int64_t a = std::max<int64_t>(passerFunnet, 0);
    ifo.laanebeloep = feil ? ifo.laanebeloep : double(a);
    NBLN.nlberegna.lbelop = feil ? 0 : double(a);
    return feil;
}

// Where the loan-amount search starts: the present value of the term amount
// over the wanted term at line 0's first rate, compounded per term; and the
// growth of a krone over those terms, which is how fast a run's overshoot
// grows with the amount. Both only steer the search.
TSimuler::TLaanebelopStart TSimuler::laanebelopStart(uint16_t W) const {
    const endringtype& l = EL(0);
    if (l.termlengde <= 0 || !(l.terminbelop > 0)) return {};
    const double n = double(W) / l.termlengde;
    const double r = l.rente[0].sats / 100 * l.termlengde / 360;
    if (!(n >= 1) || !(r > -0.5) || !(r < 1)) return {};
    const double vekst = std::pow(1 + r, n);
    const double belop = r != 0 ? l.terminbelop * (1 - 1 / vekst) / r : l.terminbelop * n;
    if (!std::isfinite(belop) || !std::isfinite(vekst)) return {};
    return {belop, vekst};
}

uint16_t TSimuler::beregnVhaTermbelop2() {
    uint16_t feil = 0;
    Beholde<bool> soek(FSoekerunde, true);
    endringtype& linje = EL(0);
    const double P = linje.terminbelop2;
    if (!(std::fabs(P) < double(kMaksGrense))) {
        feil = kodeNr(TLaanKode::ForStortBelop);
        return feil;
    }
    int64_t c = int64_t(std::nearbyint(P));
    int64_t b = c / 3;
    bool nedFlyttet = false;
    for (int runde = 0; runde < kMaksSoekeSteg && c != b; ++runde) {
        nullstillResultater();
        const int64_t t = b + (c - b) / 2;
        linje.terminbelop = double(t);
        feil = beregnlaan();
        if (feil != 0 && !forLang(feil)) break;
        const double x = provisjon_i_termbelop == 1 ? NBLN.nlberegna.innbet2
                                                     : NBLN.nlberegna.innbet2 - linje.provisjon[0].belop;
        const double e = std::nearbyint(x - P);
        if (forLang(feil) || e < 0) {
            if (t == b) break;
            b = t;
            if (!nedFlyttet) c = doble(c);
        } else {
            if (t == c) break;
            c = t;
            if (runde == 0) b = 0;
            nedFlyttet = true;
        }
        if (feil == 0 && e == 0) break;
    }
    if (forLang(feil) && NBLN.nlberegna.innbet2 != 0) feil = 0;
    IFO().loepetid = 0;
    return feil;
}

uint16_t TSimuler::beregnEnhetslnVhaTermbelop() {
    uint16_t feil = 0;
    Beholde<bool> soek(FSoekerunde, true);
    auto& ifo = IFO();
    const double A = EL(0).enhetslnNyttTermBelop;
    int64_t a = 7200, b = 1800;
    bool forkortet = false;
    int64_t forsoekt = 0;
    for (int runde = 0; runde < kMaksSoekeSteg && a != b; ++runde) {
        nullstillResultater();
        forsoekt = b + (a - b) / 2;
        ifo.loepetid = uint16_t(std::min<int64_t>(forsoekt, 65535));
        feil = beregnlaan();
        if (feil != 0 && !forLang(feil)) break;
        const double t = NBLN.nlberegna.termbelop3;
        if (forLang(feil) || t < A) {
            if (a == forsoekt) break;
            a = forsoekt;
            b = runde > 0 ? b : 0;
            forkortet = true;
        } else {
            if (b == forsoekt) break;
            b = forsoekt;
            if (!forkortet) a = doble(a);
        }
        if (feil == 0 && t == A) break;
    }
    if (feil == 0 && forsoekt > kMaksEnhetslanTerm) feil = kodeNr(TLaanKode::LoeperForLengeLavtTerminbelop);
    return feil;
}

uint16_t TSimuler::beregnRammelaanEffektivRenter() {
    uint16_t feil = 0;
    auto& ifo = IFO();
    endringtype& linje = EL(0);
    if (linje.endringsdato.L != 0) {
        feil = kodeNr(TLaanKode::RammelaanMedEndringer);
        return feil;
    }
    feil = 0;
    const double F = ifo.laanebeloep;
    const uint16_t lagretLoepetid = ifo.loepetid;
    if (ifo.loepetid == 0 && NBLN.nlberegna.innfridato.L != 0)
        ifo.loepetid = uint16_t(mirvo::finans::dager360(NBLN.nlberegna.innfridato, ifo.diskontdato));
    const double lagretTermin = linje.terminbelop;
    const double lagretTermin2 = linje.terminbelop2;
    const bool lagretAngitt = linje.terminbelopAngitt;
    auto& ramme = NBLN.nlberegna.rammelaanEffrnt;
    for (int i = 1; i <= 9 && feil == 0; ++i) {
        ifo.laanebeloep = i * F / 10;
        linje.terminbelop = 0;
        linje.terminbelop2 = 0;
        linje.terminbelopAngitt = false;
        feil = beregnlaan();
        ramme[size_t(i - 1)] = NBLN.nlberegna.effektivrente;
    }
    linje.terminbelop = lagretTermin;
    linje.terminbelop2 = lagretTermin2;
    linje.terminbelopAngitt = lagretAngitt;
    ifo.laanebeloep = F;
    ifo.loepetid = lagretLoepetid;
    if (feil == 0) {
        feil = beregnlaan();
        ramme[9] = NBLN.nlberegna.effektivrente;
    }
    return feil;
}

}  // namespace mirvo::kjerne
