// The steps of an event date that the general loop of a run and its fast
// paths (snarveier.cpp) share, defined here so that both build them in:
// interest accrual, the term-date table, and a term's settlement before and
// after its payment. Only the inner core's own sources include this.
#pragma once

#include <cmath>

#include "calc/kjerne/avrunding.h"
#include "calc/kjerne/indre.h"
#include "calc/kjerne/kvotient.h"

namespace mirvo::kjerne {

// Limits of a run.
namespace kjoeregrense {
inline constexpr int kMaksDagerUtenStopp = 30000;
// A run that passes this many event dates is runaway; the dates of a
// 16-bit day range cannot need more.
inline constexpr int kMaksHendelser = 200000;
// The payment that closes a loan out.
inline constexpr double kSisteBetaling = 2e9;
}  // namespace kjoeregrense

inline void TInnerKjerne::rentesteg(int dager, int dx10, TRenteSaldo& s, double sats, double kapital) {
    rentesteg(dager, dx10, s, sats, kapital, TLaanetsRenteRegler{*this});
}

template <class Regler>
inline void TInnerKjerne::rentesteg(int dager, int dx10, TRenteSaldo& s, double sats, double kapital,
                                    const Regler& regler) {
    const double a = kapital / 10000 * sats * dager;
    const double x = kvotient(a, double(dx10)) + s.rest;
    // avrund by the rules; NaN and amounts from 5e8 take its general way.
    const double avrundet =
        regler.nedHel() && std::fabs(x) < 5e8 ? avrundNedHel(x) : avrund(x, regler.enhet(), regler.regel());
    s.belop += avrundet;
    const double r = x - avrundet;
    const double t = regler.oppl();
    // A remainder of a whole unit (within representation noise).
    auto helEnhet = [r] { return std::fabs(std::fabs(r) - 1) < 1e-9; };
    if (t != 0) {
        s.rest = kvotient(detail::tilNaermeste(t * r), t, regler.opplInv());
        if (regler.helEnhetBokfoeres() && helEnhet()) s.belop += r;
    } else if (helEnhet()) {
        s.belop += r;
        s.rest = 0;
    } else {
        s.rest = r;
    }
}

// ---- terms --------------------------------------------------------------------

// The table holds the dates of one reference date, mode and term length
// (compared as stored, so no division on the way to a hit).
inline void TInnerKjerne::sikreTerminRef() const {
    if (FTerminRef.rd != MVF_refForfallsdato || FTerminRef.mode != FKalender.rdatomode() ||
        FTerminLengde != MVF_termlengde) {
        FTerminRef = FKalender.mndRef(MVF_refForfallsdato);
        FTerminLengde = MVF_termlengde;
        FTerminDatoer.fill(0);
    }
}

inline TWordDate TInnerKjerne::terminDatoSikra(int n) const {
    // A date already stepped, the usual case, without building a span.
    if (n >= 0 && n < int(FTerminDatoer.size()) && FTerminDatoer[size_t(n)] != 0) return FTerminDatoer[size_t(n)];
    const auto datoer = terminDatoerFra(n);
    return datoer.empty() ? FKalender.addrMndrFra(FTerminRef, n * terminMnd()) : datoer.front();
}

// The term's fee out of the payment p, or paid beside it; p is what is left.
inline double TInnerKjerne::provisjonFraBetaling(double p, bool gebyrIBetaling) {
    auto& saldo = Laanet.saldo;
    if (gebyrIBetaling) {
        p -= saldo.provisjon;
        if (p < 0) {
            saldo.innbsum += -p;
            p = 0;
        }
    } else {
        saldo.innbsum += saldo.provisjon;
    }
    saldo.provisjon = 0;
    return p;
}

// An annuity's repayment from what is left of its payment after the fee:
// the rest after the interest, or none (the interest is then paid in part).
inline double TInnerKjerne::annuitetAvdrag(double p) {
    auto& rente = Laanet.saldo.rente;
    double avdrag = 0;
    if (TillatNegAvdrag || p > rente.belop) {
        avdrag = p - rente.belop;
        rente.belop = 0;
    } else {
        rente.belop -= p;
    }
    return avdrag;
}

// The payment booked with its repayment, or the loan closed by it.
inline void TInnerKjerne::bokfoerBetaling(double betaling, double avdrag, double sluttSaldo) {
    auto& saldo = Laanet.saldo;
    if (TillatNegAvdrag || betaling < saldo.kapital - sluttSaldo) {
        // The sum paid in is carried in a local and stored once.
        double innbsum = saldo.innbsum + betaling;
        saldo.kapital -= avdrag;
        if (!(MVF_laanetype & laanetyper::kSeparatKapit) && MVF_laanetype != laanetyper::kAnnuitetUtenKorr) {
            innbsum += saldo.rente.belop;
            saldo.rente.belop = 0;
        }
        if (MVF_laanetype & laanetyper::kFoersteTerminKorr) {
            innbsum += SR.termb1korr;
            SR.termb1korr = 0;
        }
        saldo.innbsum = innbsum;
    } else {
        // The repayment was worked out from the payment with the first
        // term's correction: the interest share is that payment's.
        double korr = 0;
        if (MVF_laanetype & laanetyper::kFoersteTerminKorr) {
            korr = SR.termb1korr;
            SR.termb1korr = 0;
        }
        saldo.innbsum += saldo.kapital + (betaling + korr - avdrag);
        saldo.kapital = 0;
        SR.avsluttlaan = true;
    }
}

inline bool TInnerKjerne::terminFoerBetaling(TWordDate idag, int options, TWordDate& stopp, double sluttSaldo,
                                             double& lagretBetaling, const TStrekning* strekning) {
    using mirvo::finans::kNever;
    auto& saldo = Laanet.saldo;
    saldo.provisjon += strekning && strekning->fastGebyr ? strekning->gebyr : provisjonForSaldo();
    if (!strekning) melde(idag, trt::kRente);
    // A stretch has its term amount (see jevnStrekningMulig).
    if (!strekning &&
        ((!SR.terminbelopberegna && (options & simopt::kSpoerTermin)) || termbelopReberegnHverTermin == 1)) {
        if (!spoerTerminbelop()) return false;
    }
    SR.terminteljar += 1;
    if (!inSimTermBelop) totantterm += 1;
    // A stretch has checked the table against the reference date.
    SR.nestetermindato = strekning ? terminDatoSikra(SR.terminteljar) : terminDato(SR.terminteljar);

    lagretBetaling = SR.sisteinnbetaling;
    if ((options & simopt::kTilInnfrielse) &&
        (Innfrielsesfaktor * SR.sisteinnbetaling + sluttSaldo >= saldo.kapital + saldo.rente.belop ||
         SR.avsluttlaan)) {
        SR.sisteinnbetaling = kjoeregrense::kSisteBetaling;
        stopp = kNever;
        if (MVF_laanetype & laanetyper::kSeparatKapit) kapitaliser();
        if (saldo.kapital < 0) {
            forlfeilkode = errors::kodeNr(errors::TLaanKode::NegativSaldo);
            return false;
        }
    }
    return true;
}

inline void TInnerKjerne::terminEtterBetaling(TWordDate idag, int options, double lagretBetaling, bool& ferdig,
                                              const TStrekning* strekning) {
    auto& saldo = Laanet.saldo;
    SR.sisteinnbetaling = lagretBetaling;
    if (strekning && strekning->mottaker) {
        // What melde does with the row here: the money moved since the last row.
        strekning->mottaker->betaling(trt::kOppgjor, idag, saldo.innbsum - radInnbsum, saldo.utbsum - radUtbsum);
        radInnbsum = saldo.innbsum;
        radUtbsum = saldo.utbsum;
    } else {
        melde(idag, trt::kOppgjor);
    }
    SR.sisteinnbetaling -= SR.sisteinnbetdecr;
    if (options & simopt::kTilInnfrielse) {
        if (saldo.kapital + saldo.rente.belop <= 0) ferdig = true;
        else if (SR.sisteinnbetaling < 0) forlfeilkode = errors::kodeNr(errors::TLaanKode::SisteInnbetalingNegativ);
    }
    if (!inSimTermBelop && !SR.currAvdragsfrihet) {
        if (obsBefore.NesteAvdrForf == 0) obsBefore.NesteAvdrForf = SR.nestetermindato;
        if (obsAfter.NesteAvdrForf == 0) obsAfter.NesteAvdrForf = SR.nestetermindato;
    }
}

}  // namespace mirvo::kjerne
