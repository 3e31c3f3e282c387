#include "calc/kjerne/soekestart.h"

#include <cmath>
#include <limits>

namespace mirvo::kjerne::soekestart {

namespace {

constexpr double kTusendelsProsent = 1e5;  // rate units in a whole
constexpr int kMaksSteg = 30;

// One year's interest on capital k by the steps, and its rate of change
// with k (the rate of the band k lies in).
struct TAarsrente {
    double rente = 0;
    double marginal = 0;
};

TAarsrente aarsrente(const TTrinn& t, double k) {
    TAarsrente a;
    if (t.type == 1) {
        int n = 0;
        if (t.sats[2] != 0 && k > t.grense[2]) n = 2;
        else if (t.sats[1] != 0 && k > t.grense[1]) n = 1;
        a.marginal = t.sats[size_t(n)] / kTusendelsProsent;
        a.rente = k * a.marginal;
        return a;
    }
    // By bands (the average of the bands over the year comes to the same
    // interest on the whole capital).
    bool oeverst = true;
    for (int n = 2; n >= 0; --n) {
        const double grense = n == 0 ? 0 : t.grense[size_t(n)];
        const double sats = t.sats[size_t(n)] / kTusendelsProsent;
        if (k > grense && sats != 0) {
            a.rente += (k - grense) * sats;
            if (oeverst) a.marginal = sats;
            oeverst = false;
            k = grense;
        }
    }
    return a;
}

}  // namespace

double trinnAnnuitet(const TTrinn& trinn, std::span<const TTerminSteg> terminer, double kapital, double paaloept,
                     double sluttsaldo, double gjett) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    double x = std::isfinite(gjett) ? gjett : 0;
    // Newton's method on the balance left (piecewise linear in the payment,
    // so it settles once the bands the balance passes stay the same).
    for (int steg = 0; steg < kMaksSteg; ++steg) {
        double k = kapital, rente = paaloept;  // capital and interest accrued
        double dk = 0, drente = 0;              // their change with the payment
        for (const TTerminSteg& s : terminer) {
            const TAarsrente a = aarsrente(trinn, k);
            rente += a.rente * s.aarsandel;
            drente += a.marginal * s.aarsandel * dk;
            if (s.betaler) {
                k -= x - rente;
                dk -= 1 - drente;
            } else {
                k += rente;
                dk += drente;
            }
            rente = drente = 0;
        }
        const double d = k + rente - sluttsaldo, dd = dk + drente;
        if (!(dd < 0)) return kNaN;
        const double endring = d / dd;
        x -= endring;
        if (!std::isfinite(x)) return kNaN;
        if (std::fabs(endring) < 1e-3) return x;
    }
    return x;
}

}  // namespace mirvo::kjerne::soekestart
