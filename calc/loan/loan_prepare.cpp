// Input preparation: completes and checks the definition before a
// calculation and up to a change date, opens the change lines the course
// needs, and chooses what to solve.
#include <algorithm>
#include <cmath>

#include "calc/errors/calc_errors.h"
#include "calc/loan/calc_loan.h"
#include "calc/shared/beholde.h"
#include "common/finans/rente360.h"
#include "common/utils/dates.h"

namespace mirvo::loan {

using errors::kodeNr;
using errors::TLaanKode;

using finans::Datorec;
using finans::TWordDate;
using kjerne::endringtype;
using kjerne::kIkkeSatt;
using kjerne::renteberegning;
using shared::Beholde;

namespace {

constexpr double kLoeseBelop = 2e9;  // stands for the loan amount while it is solved
constexpr int kAlleAar = 99;         // year ends wanted in a course without output

// Converts years, months and days to days on the 30/360 basis in 64 bits, then clamps to the
// uint16_t range. For example, 25 years, 6 months and 10 days give 25*360 + 180 + 10 = 9190. 200
// years would be 72000 and become 65535, and a negative total becomes 0.
uint16_t perioden(int aar, int mnd, int dager) {
    const int64_t d = int64_t(aar) * 360 + int64_t(mnd) * 30 + dager;
    return uint16_t(std::clamp<int64_t>(d, 0, 65535));
}

// A date counts as set when its L is non-zero.
bool satt(Datorec d) { return d.L != 0; }

// Adds the days through the integer day number, so month and year ends roll over.
Datorec plussDager(Datorec d, int dager) {
    using namespace mirvo::utils;
    return intdate2dato(dato2intdate(d) + dager);
}

}  // namespace

void TCalcLoan::forberedTilEndring(Datorec endringsdato) {
    // alle is false and the change date is the limit. A failing code becomes an ECalcError, which
    // reaches aapneEndringslinje's caller.
    if (uint16_t code = forbered(false, endringsdato)) throw errors::ECalcError(code);
}

Datorec TCalcLoan::sisteForfall(int fra, bool avdrag) const {
    for (int k = fra; k >= 0; --k) {
        const endringtype& l = EL(k);
        if (avdrag && satt(l.avdragsforfall)) return l.avdragsforfall;
        if (!avdrag && satt(l.forfallsdato)) return l.forfallsdato;
    }
    return Datorec();
}

TWordDate TCalcLoan::foersteTerminPaaEllerEtter(Datorec dato) const {
    const Datorec ref = sisteForfall(plEnr, false);
    const int termlengde = EL(plEnr).termlengde;
    // 0 means no such term: either there is no due date to count from or the term is shorter than
    // a month.
    if (!satt(ref) || termlengde < 30) return 0;
    // Terms are counted from the latest ordinary due date, in steps of the current line's term
    // length.
    return FKalender.naermesteTerminDato(FKalender.dato2RDato(ref), FKalender.dato2RDato(dato), termlengde).afterOrEqual;
}

void TCalcLoan::settLaanetype(endringtype& linje) {
    using namespace kjerne::laanetyper;
    // An unset type becomes an annuity.
    if (linje.laanetype == 0) linje.laanetype = kAnnuitet;
    const bool separat = linje.kapitperiode != 0 && relativKapitPer == 0;
    uint32_t t = linje.laanetype;
    // Back to the base code, then the variants the settings call for.
    if (t == 0x20221 || t == 0x20201 || t == kAnnuitetUtenKorr) t = kAnnuitet;
    if (t == 0x10003) t = kSerie;
    // An annuity whose AnnuitetTermKorr is 0 gets the code without correction.
    if (t == kAnnuitet && IFO().AnnuitetTermKorr == 0) t = kAnnuitetUtenKorr;
    // Separate capitalisation applies when a capitalisation period is given and relativKapitPer is
    // 0.
    if (separat) {
        if (t == kAnnuitet) t = 0x20221;
        else if (t == kAnnuitetUtenKorr) t = 0x20201;
        else if (t == kSerie) t = 0x10003;
    }
    linje.laanetype = t;
}

// ---- one preparation ------------------------------------------------------------

uint16_t TCalcLoan::forbered(bool alle, Datorec grense) {
    const bool linje0 = plEnr == 0;
    endringtype& linje = line();
    // The steps run in this order, and the first failing code stops the rest. The convention comes
    // first because it sets up the calendar that the later date checks and date work use.
    if (uint16_t code = forberedKonvensjon()) return code;
    if (linje0) forberedPerioder();
    forberedTerminOgFortegn(linje, linje0);
    forberedLaanebelop(linje, linje0);
    forberedAvdragsfrihet(linje, linje0);
    if (uint16_t code = forberedKapitalisering(linje, linje0)) return code;
    return forberedAvslutning(alle, grense);
}

// Day fractions first (the convention follows from them), then the dates
// given, each empty or a real date.
uint16_t TCalcLoan::forberedKonvensjon() {
    auto& ifo = IFO();
    const endringtype& linje = line();
    // An unset system counts as 0.
    if (DriftsSystem == kIkkeSatt) DriftsSystem = 0;
    // A missing day fraction is filled with 366 only for systems 0 and 1; any higher system is
    // reported as unknown.
    if (ifo.rentebrteljar == 0 || ifo.rentebrnemnar == 0) {
        if (DriftsSystem > 1) return kodeNr(TLaanKode::UkjentDriftssystem);
        if (ifo.rentebrteljar == 0) ifo.rentebrteljar = 366;
        if (ifo.rentebrnemnar == 0) ifo.rentebrnemnar = 366;
    }
    // initsimdato gets the fractions before any date below is checked against FKalender.
    initsimdato(ifo.rentebrteljar, ifo.rentebrnemnar);

    // An empty date passes; a set one must be a valid calendar date.
    auto okEllerTom = [&](Datorec d) { return !satt(d) || FKalender.okrdato(d); };
    if (!okEllerTom(ifo.diskontdato)) return kodeNr(TLaanKode::UgyldigUtbetalingsdato);
    if (!okEllerTom(linje.forfallsdato)) return kodeNr(TLaanKode::UgyldigForfallsdato);
    if (!okEllerTom(linje.avdragsforfall)) return kodeNr(TLaanKode::UgyldigAvdragsforfall);
    if (!okEllerTom(FExtInputs.avdragsfriSlutt)) return kodeNr(TLaanKode::UgyldigRentegarantidato);
    if (!okEllerTom(observeringsDato)) return kodeNr(TLaanKode::UgyldigObservasjonsdato);
    return kodeNr(TLaanKode::Ok);
}

// The periods of line 0 given in years, months and days.
void TCalcLoan::forberedPerioder() {
    auto& ifo = IFO();
    const auto& x = FExtInputs;
    // The parts replace the day count only when one of them is non-zero: LOPETIDY 10 and LOPETIDM
    // 6 give 3780 days.
    if (x.loepetidAar || x.loepetidMnd || x.loepetidDager)
        ifo.loepetid = perioden(x.loepetidAar, x.loepetidMnd, x.loepetidDager);
    if (x.nedbetstrAar || x.nedbetstrMnd || x.nedbetstrDager)
        ifo.nedbetstrTid = perioden(x.nedbetstrAar, x.nedbetstrMnd, x.nedbetstrDager);
}

// Term length and signs.
void TCalcLoan::forberedTerminOgFortegn(endringtype& linje, bool linje0) {
    auto& ifo = IFO();
    // Terms per year become a term length in 30-day months by integer division. 4 a year gives 3
    // months, or 90 days; 5 a year gives 2 months, or 60 days.
    if (linje.terminerPrAar != 0) linje.termlengde = (12 / linje.terminerPrAar) * 30;
    // Signs are ignored: the loan amount, term amount and step boundaries are stored as absolute
    // values.
    if (linje0) ifo.laanebeloep = std::fabs(ifo.laanebeloep);
    linje.terminbelop = std::fabs(linje.terminbelop);
    for (auto& t : linje.rente) t.grense = std::fabs(t.grense);
    if (linje0) {
        if (linje.termlengde == 0) linje.termlengde = 30;
        if (!satt(linje.forfallsdato) && satt(ifo.diskontdato))
            linje.forfallsdato = FKalender.rDato2Dato(FKalender.addrMndr(linje.termlengde / 30, FKalender.dato2RDato(ifo.diskontdato)));
    }
}

// Loan amount and its parts, then the loan type the amounts settle.
void TCalcLoan::forberedLaanebelop(endringtype& linje, bool linje0) {
    auto& ifo = IFO();
    const auto& del = FExtInputs.laanebelop;
    const bool deler = del[1] != 0 || del[2] != 0;
    if (deler) {
        if (linje0) {
            ifo.laanebeloep = del[0] + del[1] + del[2];
            linje.rente[1].grense = del[0];
            linje.rente[2].grense = del[0] + del[1];
        } else {
            for (size_t i = 0; i < 3; ++i) linje.rente[i].grense = EL(plEnr - 1).rente[i].grense;
        }
    } else if (linje0) {
        ifo.laanebeloep = del[0];
    }

    // Under system 1 with a second rate, a given term amount is moved to enhetslnNyttTermBelop and
    // cleared. loesUkjent can then solve with it, and beregn compares it with the computed term
    // amount.
    if (DriftsSystem == 1 && linje.rente[1].sats != 0 && linje.terminbelop != 0) {
        linje.enhetslnNyttTermBelop = linje.terminbelop;
        linje.terminbelop = 0;
    }

    // The loan is stepped when a boundary is set or the amount is split. resolveSettings receives
    // this and the serial-form bit before settLaanetype fixes the code.
    const bool trinn = linje.rente[1].grense != 0 || linje.rente[2].grense != 0 || deler;
    if (linje0 && linje.laanetype == 0) linje.laanetype = kjerne::laanetyper::kAnnuitet;
    resolveSettings(trinn, linje.laanetype & kjerne::laanetyper::kSerieForm);
    settLaanetype(linje);
}

// The repayment-free period and the first repayment date it gives.
void TCalcLoan::forberedAvdragsfrihet(endringtype& linje, bool linje0) {
    auto& ifo = IFO();
    const Datorec linjeStart = linje0 ? ifo.diskontdato : EL(plEnr - 1).endringsdato;
    if (!linje0) {
        // On a change line, a repayment date equal to the line's start ends the repayment-free
        // period at once; a later repayment date makes the period end the day before it.
        if (satt(linje.avdragsforfall) && linje.avdragsforfall == linjeStart) {
            linje.avdragsfri = false;
            FCurrAvdragsfriSlutt = Datorec();
        } else if (satt(linje.avdragsforfall)) {
            FCurrAvdragsfriSlutt = FKalender.rDato2Dato(FKalender.dato2RDato(linje.avdragsforfall) - 1);
        }
    } else {
        auto& x = FExtInputs;
        if (ifo.avdragsfriheit == 0) {
            if (satt(linje.avdragsforfall) && satt(ifo.diskontdato)) {
                // From the first repayment date: the time from payout to the day before it, with
                // any negative part clamped to 0.
                int d = 0, m = 0, a = 0;
                FKalender.calcTidsrom(ifo.diskontdato, FKalender.rDato2Dato(FKalender.dato2RDato(linje.avdragsforfall) - 1), d, m, a);
                ifo.avdragsfriheit = perioden(std::max(a, 0), std::max(m, 0), std::max(d, 0));
            } else {
                // Otherwise the end comes from AVDRFRIDTO, or from rntGarantiTilDato when that is
                // empty, and it counts only when it lies after the payout date. calcTidsrom then
                // fills the day, month and year parts.
                const Datorec slutt = satt(x.avdragsfriSlutt) ? x.avdragsfriSlutt : ifo.rntGarantiTilDato;
                if (satt(slutt) && satt(ifo.diskontdato) && slutt.L > ifo.diskontdato.L)
                    FKalender.calcTidsrom(ifo.diskontdato, slutt, x.avdragsfriDager, x.avdragsfriMnd, x.avdragsfriAar);
                if (x.avdragsfriAar || x.avdragsfriMnd || x.avdragsfriDager)
                    ifo.avdragsfriheit = perioden(x.avdragsfriAar, x.avdragsfriMnd, x.avdragsfriDager);
            }
        }
        // The pending end of the free period follows from the period, or stays empty when there is
        // no period.
        FCurrAvdragsfriSlutt =
            ifo.avdragsfriheit != 0 ? avdragsfriSluttFraPeriode(ifo.avdragsfriheit) : Datorec();
    }
    // Without a repayment date, the first term date on or after the end of the free period becomes
    // the repayment date.
    if (!satt(linje.avdragsforfall) && satt(FCurrAvdragsfriSlutt) && linje.termlengde >= 30) {
        if (TWordDate d = foersteTerminPaaEllerEtter(FCurrAvdragsfriSlutt)) linje.avdragsforfall = FKalender.rDato2Dato(d);
    }
    // On a change line, a given term amount turns repayment-free off, and either flag clears the
    // pending end, so automatiskeEndringer opens no line for it.
    if (!linje0 && (linje.terminbelopAngitt || linje.avdragsfriAngitt)) {
        if (linje.terminbelopAngitt) linje.avdragsfri = false;
        FCurrAvdragsfriSlutt = Datorec();
    }
}

// Capitalisation against the term length, the first repayment date on an
// ordinary due date, and interest in advance with capitalisation.
uint16_t TCalcLoan::forberedKapitalisering(endringtype& linje, bool linje0) {
    // A relative capitalisation period defaults to the term length.
    if (relativKapitPer == 1 && linje.kapitperiode == 0) linje.kapitperiode = linje.termlengde;
    const int forrigeKapit = linje0 ? 0 : EL(plEnr - 1).kapitperiode;
    // Checked only when the period differs from the line before. With 90-day terms a period of 30
    // passes, but 60 fails, since 90 % 60 is 30.
    if (linje.kapitperiode != 0 && linje.kapitperiode != forrigeKapit && linje.termlengde % linje.kapitperiode != 0)
        return kodeNr(TLaanKode::KapitaliseringUtenforTermin);

    // The first repayment date must fall on an ordinary due date.
    {
        // With an adjusted payoff date pending on a change line, the due dates are read from the
        // line before.
        const int fra = (satt(FJustertInnfrielseDato) && plEnr > 0) ? plEnr - 1 : plEnr;
        const Datorec F = sisteForfall(fra, false);
        Datorec A = sisteForfall(fra, true);
        // Without a repayment date the ordinary due date stands in, and the check then passes.
        if (!satt(A)) A = F;
        if (satt(F) && linje.termlengde > 0) {
            // The month gap is taken modulo 12 and kept non-negative. A repayment in March against
            // a due date in November gives (3 - 11) % 12 = -8, then 4 months, or 120 days. With
            // 90-day terms 120 % 90 is 30 and the date is rejected; with 30-day terms it passes.
            // The days of the month must also match.
            const int mnd = ((A.month() - F.month()) % 12 + 12) % 12;
            if (A.day() != F.day() || (mnd * 30) % linje.termlengde != 0)
                return kodeNr(TLaanKode::AvdragsforfallUtenforTermin);
        }
    }

    if (relativKapitPer == 1 && linje.renteb == renteberegning::ekteforskot &&
        linje.kapitperiode != linje.termlengde) {
        if (!linje0) return kodeNr(TLaanKode::EndringForskuddKapitalisering);
        linje.renteb = renteberegning::serieEnkelForskudd;
        if ((linje.laanetype & ~kjerne::laanetyper::kSeparatKapit) != kjerne::laanetyper::kSerie &&
            linje.laanetype != 0x10003)
            return kodeNr(TLaanKode::AnnuitetForskuddKapitalisering);
    }
    return kodeNr(TLaanKode::Ok);
}

// The establishment fee in percent, then the automatic change lines.
uint16_t TCalcLoan::forberedAvslutning(bool alle, Datorec grense) {
    auto& ifo = IFO();
    // The fee is skipped while the amount is the 2e9 placeholder used when solving for it;
    // nearbyint rounds to a whole amount in the current rounding mode.
    if (ifo.etablGebyrPrsnt != 0 && ifo.laanebeloep != kLoeseBelop)
        ifo.etablgebyr = std::nearbyint(ifo.etablGebyrPrsnt * ifo.laanebeloep / 100);

    // The flag stops the nested preparations, run for the lines opened below, from running
    // automatiskeEndringer again.
    if (!FSjekkSisteEndringLockState) {
        bool endret = false;
        FSjekkSisteEndringLockState = true;
        const uint16_t code = automatiskeEndringer(alle, grense, endret);
        FSjekkSisteEndringLockState = false;
        if (code) return code;
        // After lines were opened in a full preparation, the new current line is prepared in turn,
        // and it may open more lines.
        if (alle && endret) return forbered(true, Datorec());
    }

    // A line with xordinb or xordutb set is no longer automatic.
    if (line().xordinb != 0 || line().xordutb != 0) line().automatiskEndring = false;
    return kodeNr(TLaanKode::Ok);
}

uint16_t TCalcLoan::automatiskeEndringer(bool alle, Datorec grense, bool& endret) {
    endringtype& linje = line();
    const bool linje0 = plEnr == 0;

    // A payoff date between two term dates gets a shortened last term of
    // its own, in a change line that starts the day after the term before.
    Datorec P, S;
    // A pending adjusted payoff date wins over the line's own date and is used up here.
    Datorec innfri = satt(FJustertInnfrielseDato) ? FJustertInnfrielseDato : linje.innfrielsesdato;
    FJustertInnfrielseDato = Datorec();
    // This applies only when the line has no term amount and its terms are a month or longer.
    if (satt(innfri) && linje.terminbelop == 0 && linje.termlengde >= 30) {
        const Datorec ref = sisteForfall(plEnr, false);
        if (satt(ref) && FKalender.okrdato(innfri)) {
            const auto naer = FKalender.naermesteTerminDato(FKalender.dato2RDato(ref), FKalender.dato2RDato(innfri), linje.termlengde);
            const TWordDate p = FKalender.dato2RDato(innfri);
            // The payoff date lies strictly between two term dates. With terms on the 15th and a
            // payoff on 20 June, the line's payoff moves to 15 July, P becomes 20 June and S
            // becomes 16 June, the day after the term before. A repayment date equal to the old
            // payoff moves along with it.
            if (naer.afterOrEqual != p && naer.beforeOrEqual != p) {
                const bool avdragSamme = linje.avdragsforfall == linje.innfrielsesdato;
                linje.innfrielsesdato = FKalender.rDato2Dato(naer.afterOrEqual);
                if (avdragSamme) linje.avdragsforfall = linje.innfrielsesdato;
                P = innfri;
                S = FKalender.rDato2Dato(naer.beforeOrEqual + 1);
            }
        }
    }

    bool aapnet = false;
    if (satt(FCurrAvdragsfriSlutt)) {
        if (!alle && grense.L < FCurrAvdragsfriSlutt.L) {
            if (!linje.terminbelopAngitt && !linje.avdragsfriAngitt) linje.avdragsfri = true;
        } else if (linje0) {
            FCurrAvdragsfriSlutt = Datorec();
        } else {
            // Otherwise the current line is repayment-free, and a new automatic line that is not
            // free starts at the end of the period. A shortened term that would begin earlier
            // begins there instead.
            linje.avdragsfri = true;
            const Datorec slutt = FCurrAvdragsfriSlutt;
            if (uint16_t code = aapneEndringslinje(slutt)) return code;
            if (satt(S) && S.L < slutt.L) S = slutt;
            line().avdragsfri = false;
            line().automatiskEndring = true;
            FCurrAvdragsfriSlutt = Datorec();
            aapnet = endret = true;
        }
    }

    if (satt(P)) {
        if (aapnet) {
            // The line just opened for the free period is prepared up to S before the next line is
            // opened from it.
            if (uint16_t code = forbered(false, S)) return code;
        }
        if (uint16_t code = aapneEndringslinje(S)) return code;
        endringtype& ny = line();
        // The new line's due, repayment and payoff dates all fall on P, so its single term runs
        // from S to P.
        ny.forfallsdato = ny.avdragsforfall = ny.innfrielsesdato = P;
        ny.erEndring = true;
        ny.automatiskEndring = true;
        // In a full preparation, a free period ending after P is cut back to P.
        if (alle && satt(FCurrAvdragsfriSlutt) && P.L < FCurrAvdragsfriSlutt.L) FCurrAvdragsfriSlutt = P;
        // The pending date stops the next aapneEndringslinje from opening a further line, and the
        // next automatiskeEndringer uses it up.
        FJustertInnfrielseDato = P;
        endret = true;
    }
    return kodeNr(TLaanKode::Ok);
}

// ---- structure term ---------------------------------------------------------------

uint16_t TCalcLoan::strukturTermin() {
    auto& ifo = IFO();
    if (ifo.nedbetstrTid == 0 || FStrukturBehandlet) return kodeNr(TLaanKode::Ok);
    if (ifo.sluttSaldo != 0) return kodeNr(TLaanKode::StrukturOgSluttsaldo);
    if (EL(0).terminbelop != 0) return kodeNr(TLaanKode::StrukturMedTerminbelop);
    FStrukturBehandlet = true;

    TWordDate D = 0;
    const endringtype& linje = line();
    // With a duration, D is the term date on or before the close-out date. With terms on the 10th
    // and a close-out on 25 March, that is 10 March; a close-out on 10 March itself also gives 10
    // March.
    if (ifo.loepetid != 0) {
        const Datorec slutt = innfrielseFraLoepetid(ifo.loepetid);
        if (satt(linje.forfallsdato) && linje.termlengde >= 30) {
            // The term date on or before the close-out date: the close-out
            // date itself when a term falls due on it.
            const TWordDate maal = FKalender.dato2RDato(slutt);
            const auto naer = FKalender.naermesteTerminDato(FKalender.dato2RDato(linje.forfallsdato), maal, linje.termlengde);
            D = naer.afterOrEqual == maal ? maal : naer.beforeOrEqual;
        }
    } else if (satt(EL(0).innfrielsesdato)) {
        D = FKalender.dato2RDato(EL(0).innfrielsesdato);
    }
    ifo.loepetid = ifo.nedbetstrTid;
    EL(0).innfrielsesdato = Datorec();
    if (D != 0 && !satt(FJustertInnfrielseDato)) {
        const Datorec start = plEnr == 0 ? ifo.diskontdato : EL(plEnr - 1).endringsdato;
        // A line starting before D is prepared and closed on the day before it. The line then
        // current gets payoff date D, and the whole course is prepared again.
        if (FKalender.dato2RDato(start) < D) {
            const Datorec dagFoer = FKalender.rDato2Dato(D - 1);
            if (uint16_t code = forbered(false, dagFoer)) return code;
            if (uint16_t code = aapneEndringslinje(dagFoer)) return code;
        }
        endringtype& ny = line();
        ny.innfrielsesdato = FKalender.rDato2Dato(D);
        ny.erEndring = true;
        ny.automatiskEndring = true;
        return forbered(true, Datorec());
    }
    return kodeNr(TLaanKode::Ok);
}

// ---- checks of the interest steps -----------------------------------------------------

uint16_t TCalcLoan::sjekkTrinn() {
    const auto& ifo = IFO();
    const endringtype& linje = line();
    const auto& del = FExtInputs.laanebelop;
    const bool deler = del[1] != 0 || del[2] != 0;
    // The checks apply only to an unsplit amount under system 0 and stop at the first that fails.
    // With an amount of 1,000,000 and a step-2 boundary of 1,000,000, Trinn2GrenseForHoey is
    // returned.
    if (!deler && DriftsSystem == 0) {
        const auto& r = linje.rente;
        if (ifo.laanebeloep == 0) return kodeNr(TLaanKode::LaanebelopMangler);
        if (r[1].sats > 0 && r[1].grense == 0) return kodeNr(TLaanKode::Trinn2GrenseMangler);
        if (r[2].sats > 0 && r[2].grense == 0) return kodeNr(TLaanKode::Trinn3GrenseMangler);
        if (r[1].grense != 0 && r[1].grense >= ifo.laanebeloep) return kodeNr(TLaanKode::Trinn2GrenseForHoey);
        if (r[2].grense != 0 && r[2].grense >= ifo.laanebeloep) return kodeNr(TLaanKode::Trinn3GrenseForHoey);
        if (r[2].grense != 0 && r[2].grense <= r[1].grense) return kodeNr(TLaanKode::TrinnGrenserRekkefoelge);
        // Each higher step must carry a higher rate than the step below it.
        if (r[1].grense != 0 && r[1].sats <= r[0].sats) return kodeNr(TLaanKode::Trinn2SatsForLav);
        if (r[2].grense != 0 && r[2].sats <= r[1].sats) return kodeNr(TLaanKode::Trinn3SatsForLav);
    }
    // Set on every call, whether or not the checks above ran. A stepped loan needs the etterskot
    // method and no separate capitalisation.
    trappeRenteLaan = linje.rente[1].grense != 0 || linje.rente[2].grense != 0 || deler;
    if (trappeRenteLaan) {
        if (linje.renteb != renteberegning::etterskot) return kodeNr(TLaanKode::TrapperenteMedForskudd);
        if (linje.laanetype & kjerne::laanetyper::kSeparatKapit) return kodeNr(TLaanKode::TrapperenteMedSeparatKapit);
    }
    return kodeNr(TLaanKode::Ok);
}

// ---- the calculation ---------------------------------------------------------------------

uint16_t TCalcLoan::kalkuler() {
    // An input error kept earlier is returned without calculating, and a failed calculation's code
    // is kept the same way.
    if (FFeil.satt()) return FFeil.kode();
    const uint16_t code = beregn();
    if (code) FFeil.behold(code);
    return code;
}

TCalcLoan::TGitt TCalcLoan::gitt() const {
    const endringtype& l0 = EL(0);
    return {IFO().laanebeloep != 0, l0.terminbelop != 0, l0.terminbelop2 != 0, IFO().loepetid != 0,
            satt(l0.innfrielsesdato)};
}

uint16_t TCalcLoan::beregn() {
    auto& ifo = IFO();
    auto& res = NBLN.nlberegna;

    // A day count to the first due date overrides FORFDTO; it is counted from the payout date.
    if (ifo.forfallAntDager != 0 && satt(ifo.diskontdato))
        EL(0).forfallsdato = plussDager(ifo.diskontdato, ifo.forfallAntDager);
    if (uint16_t code = forbered(true, Datorec())) return code;

    // A given interest balance makes the loan a running one, unless LOPENDE was set.
    if (ifo.lopendelaan == kIkkeSatt && FRentesaldoInput != 0) ifo.lopendelaan = 1;
    if (ifo.underkurs > 100) return kodeNr(TLaanKode::UnderkursOver100);
    if (ifo.etablGebyrPrsnt > 50) return kodeNr(TLaanKode::EtableringsprosentUsannsynlig);
    // Set again from its parts, replacing what RNTSLDO stored.
    ifo.inng_rentesaldo = FRentesaldoInput + ifo.inng_renteoverfoert - ifo.inng_rentetilgode;
    // The structure term runs after the full preparation and may open lines and prepare again.
    if (uint16_t code = strukturTermin()) return code;

    const endringtype& l0 = EL(0);
    separatkapit = l0.laanetype & kjerne::laanetyper::kSeparatKapit;

    const TGitt g = gitt();
    if (uint16_t code = sjekkGrunnlag(g)) return code;
    if (uint16_t code = loesUkjent(g)) return code;
    if (uint16_t code = sluttberegning()) return code;
    // Under system 1 with a duration, the given term amount must match the computed one within 0.5
    // %. 5,000 against 5,040 gives a ratio of 0.992 and is rejected.
    if (g.loepetid && l0.enhetslnNyttTermBelop != 0 && res.termbelop3 != 0) {
        const double forhold = l0.enhetslnNyttTermBelop / res.termbelop3;
        if (forhold < 0.995 || forhold > 1.005) return kodeNr(TLaanKode::KunToAvTreParametre);
    }

    res.gyldig = true;
    res.lbelop = ifo.laanebeloep;
    // A framework loan runs the effective rates afterwards, with the course flag cleared; the
    // valid flag and amount are set again once that succeeds.
    if (l0.rammelaan) {
        res.forlopberegna = false;
        if (uint16_t feil = beregnRammelaanEffektivRenter()) return feil;
        res.gyldig = true;
        res.lbelop = ifo.laanebeloep;
    }
    return kodeNr(TLaanKode::Ok);
}

uint16_t TCalcLoan::sjekkGrunnlag(const TGitt& g) {
    const auto& ifo = IFO();
    const endringtype& l0 = EL(0);
    if (DriftsSystem == 0) {
        // System 0 needs two of these: amount, term amount, second term amount, and duration or
        // payoff, where the last two count once. Amount and duration pass; amount alone fails.
        if (int(g.belop) + int(g.termin) + int(g.termin2) + int(g.loepetid || g.innfrielse) < 2)
            return kodeNr(TLaanKode::ToAvTreParametreMangler);
    } else {
        // Other systems need the amount. When the term amount and duration are given, its absence
        // gets its own code.
        if (!g.belop)
            return kodeNr(g.termin && g.loepetid ? TLaanKode::LaanebelopIkkeForDriftssystem
                                                 : TLaanKode::LaanebelopMangler);
        if (!g.termin && !g.termin2 && l0.enhetslnNyttTermBelop == 0 && !g.loepetid && !g.innfrielse)
            return kodeNr(TLaanKode::ToAvTreParametreMangler);
    }
    if (!satt(ifo.diskontdato)) return kodeNr(TLaanKode::UtbetalingsdatoMangler);
    if (!satt(l0.forfallsdato)) return kodeNr(TLaanKode::ForfallsdatoMangler);
    if (l0.termlengde == 0) return kodeNr(TLaanKode::TerminlengdeMangler);
    if (ifo.rntGarantiProvPrsnt != 0 && !satt(ifo.rntGarantiTilDato)) return kodeNr(TLaanKode::RentegarantiDatoMangler);
    if (satt(ifo.rntGarantiTilDato) && ifo.rntGarantiProvPrsnt == 0) return kodeNr(TLaanKode::RentegarantiSatsMangler);
    // Every line's term length must be a whole number of 30-day months.
    for (int k = 0; k <= plEnr; ++k)
        if (EL(k).termlengde % 30 != 0) return kodeNr(TLaanKode::FeilInputdata);
    if (ifo.AnnuitetTermKorr != 0 && ifo.AnnuitetTermKorr != kIkkeSatt && ifo.antDagerRentefri != 0 &&
        (l0.laanetype & kjerne::laanetyper::kFoersteTerminKorr))
        return kodeNr(TLaanKode::ForskuddOgTerminkorreksjon);
    if (l0.renteb != renteberegning::etterskot && ifo.antDagerRentefri != 0)
        return kodeNr(TLaanKode::ForskuddOgRentefri);
    return kodeNr(TLaanKode::Ok);
}

uint16_t TCalcLoan::loesUkjent(const TGitt& g) {
    auto& ifo = IFO();
    const endringtype& l0 = EL(0);
    uint16_t feil = 0;
    // The amount is unknown and a term amount plus duration or payoff are given. The 2e9
    // placeholder lets sjekkTrinn compare boundaries against an amount instead of failing on 0.
    // The amount then goes back to 0 before beregnLBelop and takes the result. A set underkurs
    // prevents solving this way.
    if (!g.belop && (g.termin || g.termin2) && (g.loepetid || g.innfrielse)) {
        if (ifo.underkurs != 0) return kodeNr(TLaanKode::ObligasjonslaanUtenBelop);
        ifo.laanebeloep = kLoeseBelop;
        if (uint16_t code = sjekkTrinn()) return code;
        ifo.laanebeloep = 0;
        feil = beregnLBelop();
        if (feil == 0) ifo.laanebeloep = NBLN.nlberegna.lbelop;
    } else if (DriftsSystem == 1 && l0.enhetslnNyttTermBelop != 0 && !g.loepetid) {
        if (uint16_t code = sjekkTrinn()) return code;
        feil = beregnEnhetslnVhaTermbelop();
    } else if (g.termin2 && g.belop && !g.loepetid && !g.termin) {
        if (uint16_t code = sjekkTrinn()) return code;
        feil = beregnVhaTermbelop2();
    } else {
        if (uint16_t code = sjekkTrinn()) return code;
    }
    // This is the solver's code, or 0 when nothing had to be solved or solving succeeded.
    return feil;
}

uint16_t TCalcLoan::sluttberegning() {
    // The final calculation also gathers the course's totals and
    // observation figures once results have asked for them, so such a
    // request needs no second run; until then it keeps only the payments.
    bool medForlop = false;
    uint16_t feil = 0;
    {
        // A report waiting for this calculation takes the course figures'
        // place: its filter keeps the same totals and snapshots. Framework
        // loans run further calculations afterwards, so their report runs
        // on its own. The receiver is dropped again even when the run fails.
        ::mirvo::kjerne::TRadMottaker* med = FForlopOensket ? &utrpNoBuffer : nullptr;
        // Year ends cover the whole course unless a waiting report asks for its own count.
        aarsteljar = kAlleAar;
        if (FRapportIKalk.mottaker && !EL(0).rammelaan) {
            aarsteljar = FRapportIKalk.aar;
            med = FRapportIKalk.mottaker;
            FRapportIKalk.skrevet = true;
        }
        medForlop = med != nullptr;
        Beholde<::mirvo::kjerne::TRadMottaker*> medMottaker(FMedMottaker, med);
        feil = beregnlaan();
    }
    if (feil) return feil;
    // Course figures count as gathered only after a successful run.
    NBLN.nlberegna.forlopberegna = medForlop;
    return kodeNr(TLaanKode::Ok);
}

}  // namespace mirvo::loan
