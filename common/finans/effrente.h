// Effective yearly interest rate of a stream of dated cash flows: the rate
// at which the flows' present value is zero, days counted 30/360.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "common/finans/datorec.h"
#include "common/finans/rente360.h"
#include "common/finans/rntdato.h"

namespace mirvo::finans {

struct TEffRenteItem {
    Datorec dato;
    double innbet = 0;  // signed; paid out and paid in have opposite signs
    int32_t pd = 0;     // 30/360 days since the previous flow
    double ri = 0;          // -innbet / divisor (the first flow's amount)
    double minusDager = 0;  // -(days from the first flow)
};

class TEffRente;

// One Newton step's sums over the flows in date order at the daily factor x:
// S(x) = sum ri * x^-D and S'(x) = sum ri * x^-D * (-D) / x. x^-D is carried
// from flow to flow, one small power per gap.
struct TNewtonSum {
    double x = 1, xinv = 1;
    double s = 0, ds = 0;
    double diskont = 1, faktor = 1;
    int32_t pd = -1;

    explicit TNewtonSum(double x0) : x(x0), xinv(1 / x0) {}
    void legg(const TEffRenteItem& f) {
        if (f.pd != pd) {
            pd = f.pd;
            faktor = ipow(xinv, f.pd);
        }
        diskont *= faktor;
        const double v = f.ri * diskont;
        s += v;
        ds += v * f.minusDager / x;
    }
    // x^n for n >= 0 by repeated squaring.
    static double ipow(double x, int64_t n) {
        double r = 1;
        while (n > 0) {
            if (n & 1) r *= x;
            x *= x;
            n >>= 1;
        }
        return r;
    }
};

// The flows of one calculation, in date order, up to a fixed capacity.
class TEffRenteList {
public:
    TEffRenteList(TEffRente* owner, int capacity);
    TEffRenteList(TEffRente* owner, const TEffRenteList& source);

    // Adds a flow: amounts of at most 1e-12 are ignored; a full list loses
    // the flow and sets effrerror; a date before the previous flow's sets
    // effrerror and throws EKavelin.
    void add(Datorec d, double innbet);

    int32_t getTotaltTidsrom() const;  // 30/360 days from the first to the last flow

    int numinb() const { return FNuminb; }
    int maxantinnbeffr() const { return FMaxantinnbeffr; }
    bool effrerror() const { return FEffrerror; }
    double divisor() const { return FDivisor; }
    Datorec fdato() const { return FFdato; }
    const TEffRenteItem& item(int i) const { return FInb.at(size_t(i)); }
    TEffRente* owner() const { return FOwner; }

private:
    friend class TEffRente;
    [[noreturn, gnu::cold]] void feilRekkefoelge();  // sets effrerror and throws

    TEffRente* FOwner;
    int FMaxantinnbeffr;
    bool FEffrerror = false;
    Datorec FFdato;
    double FDivisor = 0;
    double FXTryFirst = 1.00013553741817;  // daily factor of 5 % a year
    int FNuminb = 0;
    std::vector<TEffRenteItem> FInb;
    // The solver's first step, from FXTryFirst, summed as the flows come:
    // a course is bound by the chain from term to term, and this work fits
    // beside it, where the solver would make one more pass over the flows.
    TNewtonSum FFoersteSteg{FXTryFirst};
    // The last flow's amount, share and 30/360 day, and the days from the
    // first flow.
    double FForrigeInnbet = std::numeric_limits<double>::quiet_NaN();
    double FForrigeRi = 0;
    int64_t FDager = 0;
    int32_t FForrigeDag360 = 0;
};

class TEffRente {
public:
    static constexpr int kErrBufferTooSmall = 1000;
    static constexpr int kMaxIterations = 200;

    // A fresh, empty flow list with room for `capacity` flows.
    void bgnEffRntCalc(int capacity);

    // Adds a flow (see TEffRenteList::add); without BgnEffRntCalc first this
    // throws std::logic_error. A new flow invalidates a rate already worked out.
    void inserec(Datorec dato, double belop);
    // The same for a day number of the convention `kalender`.
    void inserec(TWordDate rdato, double belop, const TRntDato& kalender);

    // Rate in percent on a 360-day year; false (rate NaN) when undefined: no
    // flows, zero derivative, no convergence, a daily factor of 1.1 or more,
    // or an arithmetic fault. Worked out once per set of flows.
    bool beregnEffRente(double& rate);
    // The same daily factor on a year of dagerPrAar days: (x^n - 1) * 100.
    bool beregnEffRente(double& rate, int dagerPrAar);

    // Control listing of the discounted flows into buf (size in characters,
    // terminating zero included): one line "DD.MM.YYYY;days;amount;present
    // value;running total" per flow. Error 1000 when a line would leave
    // fewer than 80 characters of room; the listing stops there.
    void lagEffrenteKontrollRapport(char16_t* buf, size_t bufChars, int& error);

    const TEffRenteList* erArr() const { return FErArr.get(); }
    double utregnetEffRnt() const { return FUtregnetEffRnt; }

private:
    double dailyFactor();  // NaN when undefined
    [[noreturn, gnu::cold]] static void utenListe();

    std::unique_ptr<TEffRenteList> FErArr;
    bool FErBeregna = false;
    double FUtregnetEffRnt = 0;
    double FFactor = 0;
};

// Every flow of a course passes here: inline, with the rare cases out of line.
inline void TEffRenteList::add(Datorec d, double innbet) {
    if (std::fabs(innbet) <= 1e-12) return;
    const int32_t dag = dag360(d);
    if (FNuminb == 0) {
        FFdato = d;
        FForrigeDag360 = dag;
        FDivisor = std::fabs(innbet);
    }
    if (FNuminb >= FMaxantinnbeffr) {
        FEffrerror = true;
    } else {
        const int32_t pd = dag - FForrigeDag360;  // dager360(d, FFdato)
        if (pd < 0) feilRekkefoelge();
        // The solver's share of the flow and its days from the first, worked
        // out as the flows come. Most flows of a course are the same payment:
        // its share is divided out once.
        if (innbet != FForrigeInnbet) {
            FForrigeInnbet = innbet;
            FForrigeRi = -innbet / FDivisor;
        }
        FDager += pd;
        FInb.push_back({d, innbet, pd, FForrigeRi, double(-FDager)});
        FFoersteSteg.legg(FInb.back());
        ++FNuminb;
    }
    FFdato = d;
    FForrigeDag360 = dag;
}

inline void TEffRente::inserec(TWordDate rdato, double belop, const TRntDato& kalender) {
    inserec(kalender.rDato2Dato(rdato), belop);
}

inline void TEffRente::inserec(Datorec dato, double belop) {
    if (!FErArr) utenListe();
    FErArr->add(dato, belop);
    FErBeregna = false;
}

}  // namespace mirvo::finans
