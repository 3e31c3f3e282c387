// Two balances of a lean trial run side by side in one register each: the
// term-amount search tries two amounts over the same recorded events, and
// every step of the plain arithmetic (accrual, its rounding, settlement,
// payment) is the same operation on both. Each lane takes the very
// operations the one-balance steps take, in the same order, so the amounts
// are the same to the last bit; where a step would leave the usual way (a
// capital at or below zero, an amount of 5e8 or more, a fraction within
// noise of a whole unit) the run hands the event back undone, and the
// caller goes on with the one-balance steps from there.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mirvo::kjerne::parbane {

// The loan's rules the lanes follow, fixed over the run: interest of one
// rate (thousandths of a percent) with the capital's share above 0, rounded
// down to whole units with the remainder kept in steps of 1/oppl; a fee
// without bands per term; the step-down of the payment.
struct TRegler {
    double sats = 0;
    double nemnar = 3600;  // days per year x10 at the first event
    double oppl = 0;       // not 0
    double gebyr = 0;
    bool gebyrIBetaling = false;
    double decr = 0;
};

// The bits of an event's kind.
struct TArter {
    uint8_t termin, nyttAar, stopp;
};

struct TResultat {
    int neste = 0;         // the first event not done
    bool stoppet = false;  // the stop date was reached
    int sisteDato = -1;    // the date of the last event done (-1: none)
};

// The events fra .. til - 1 (dato, art) for the balances a and b (kapital,
// rente.kapIkkeBet/belop/rest, provisjon, betaling, ajourdato), up to the
// stop, the end, or an event the lanes leave to the caller. At a new year
// nyttAar(dato) gives the days per year x10 from then on.
template <class Hendelse, class Bane, class NyttAar>
TResultat toBaner(const Hendelse* hendelser, int fra, int til, Bane& a, Bane& b, const TRegler& r, TArter arter,
                  NyttAar&& nyttAar) {
    TResultat res{fra, false, -1};
#if defined(__SSE2__)
    if (a.ajourdato != b.ajourdato || r.oppl == 0) return res;
    const __m128d null = _mm_setzero_pd(), en = _mm_set1_pd(1.0);
    const __m128d fortegn = _mm_set1_pd(-0.0);
    const __m128d tiTusen = _mm_set1_pd(10000.0), sats = _mm_set1_pd(r.sats);
    __m128d nemnar = _mm_set1_pd(r.nemnar);
    const __m128d oppl = _mm_set1_pd(r.oppl), gebyr = _mm_set1_pd(r.gebyr), decr = _mm_set1_pd(r.decr);
    const __m128d grenseHel = _mm_set1_pd(5e8), stoeyFaktor = _mm_set1_pd(0x1p-50);
    const __m128d grenseNaermeste = _mm_set1_pd(2251799813685248.0), magisk = _mm_set1_pd(6755399441055744.0);
    auto abs = [&](__m128d v) { return _mm_andnot_pd(fortegn, v); };
    auto velg = [](__m128d maske, __m128d ja, __m128d nei) {
        return _mm_or_pd(_mm_and_pd(maske, ja), _mm_andnot_pd(maske, nei));
    };

    __m128d kap = _mm_set_pd(b.kapital, a.kapital);
    __m128d kib = _mm_set_pd(b.rente.kapIkkeBet, a.rente.kapIkkeBet);
    __m128d belop = _mm_set_pd(b.rente.belop, a.rente.belop);
    __m128d rest = _mm_set_pd(b.rente.rest, a.rente.rest);
    __m128d prov = _mm_set_pd(b.provisjon, a.provisjon);
    __m128d bet = _mm_set_pd(b.betaling, a.betaling);
    int ajour = a.ajourdato;

    int i = fra;
    for (; i < til; ++i) {
        const Hendelse h = hendelser[i];
        const int periode = int(h.dato) - ajour;
        if (periode > 0) {
            // rentesteg: a = k / 10000 * sats * dager; x = a / D + rest; down
            // to whole units t (|x| < 5e8: the whole part, unless the
            // fraction is within noise of the next unit); the remainder
            // r = x - t kept as round(oppl * r) / oppl.
            const __m128d k = _mm_add_pd(kap, kib);
            if (_mm_movemask_pd(_mm_cmpgt_pd(k, null)) != 3) break;
            const __m128d belopDager = _mm_mul_pd(_mm_mul_pd(_mm_div_pd(k, tiTusen), sats), _mm_set1_pd(double(periode)));
            const __m128d x = _mm_add_pd(_mm_div_pd(belopDager, nemnar), rest);
            const __m128d absX = abs(x);
            if (_mm_movemask_pd(_mm_cmplt_pd(absX, grenseHel)) != 3) break;
            const __m128d hel = _mm_cvtepi32_pd(_mm_cvttpd_epi32(x));
            const __m128d brok = _mm_sub_pd(x, hel);
            const __m128d stoey = _mm_mul_pd(_mm_max_pd(absX, en), stoeyFaktor);
            if (_mm_movemask_pd(_mm_cmple_pd(_mm_sub_pd(en, abs(brok)), stoey)) != 0) break;
            const __m128d q = _mm_mul_pd(oppl, brok);
            if (_mm_movemask_pd(_mm_cmplt_pd(abs(q), grenseNaermeste)) != 3) break;
            const __m128d opp = _mm_sub_pd(_mm_add_pd(q, magisk), magisk);
            const __m128d ned = _mm_xor_pd(_mm_sub_pd(_mm_add_pd(_mm_xor_pd(q, fortegn), magisk), magisk), fortegn);
            belop = _mm_add_pd(belop, hel);
            rest = _mm_div_pd(velg(_mm_cmpge_pd(q, null), opp, ned), oppl);
        }
        ajour = h.dato;
        res.sisteDato = h.dato;
        const bool termin = h.art & arter.termin;
        if (termin) kib = null;  // settling; the remainder stays
        if (h.art & arter.nyttAar) nemnar = _mm_set1_pd(nyttAar(h.dato));
        if (h.art & arter.stopp) {
            res.stoppet = true;
            ++i;
            break;
        }
        if (!termin) continue;
        prov = _mm_add_pd(prov, gebyr);
        __m128d p = bet;
        if (r.gebyrIBetaling) {
            p = _mm_sub_pd(p, prov);
            p = velg(_mm_cmplt_pd(p, null), null, p);
        }
        prov = null;
        const __m128d avdrag = _mm_sub_pd(p, belop);
        belop = null;
        kap = _mm_sub_pd(kap, avdrag);
        bet = _mm_sub_pd(bet, decr);
    }
    res.neste = i;

    auto tilbake = [&](Bane& x, int lane) {
        double v[2];
        auto hent = [&](__m128d reg) {
            _mm_storeu_pd(v, reg);
            return v[lane];
        };
        x.kapital = hent(kap);
        x.rente.kapIkkeBet = hent(kib);
        x.rente.belop = hent(belop);
        x.rente.rest = hent(rest);
        x.provisjon = hent(prov);
        x.betaling = hent(bet);
        x.ajourdato = ajour;
    };
    tilbake(a, 0);
    tilbake(b, 1);
#else
    (void)hendelser, (void)til, (void)a, (void)b, (void)r, (void)arter, (void)nyttAar;
#endif
    return res;
}

}  // namespace mirvo::kjerne::parbane
