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

// The steps with their rates as shares of a whole, worked out once.
class TBand {
public:
    explicit TBand(const TTrinn& t) : FType(t.type) {
        for (size_t n = 0; n < 3; ++n) {
            FGrense[n] = n == 0 ? 0 : t.grense[n];
            FSats[n] = t.sats[n] / kTusendelsProsent;
        }
    }

    TAarsrente aarsrente(double k) const {
        TAarsrente a;
        if (FType == 1) {
            int n = 0;
            if (FSats[2] != 0 && k > FGrense[2]) n = 2;
            else if (FSats[1] != 0 && k > FGrense[1]) n = 1;
            a.marginal = FSats[size_t(n)];
            a.rente = k * a.marginal;
            return a;
        }
        // By bands (the average of the bands over the year comes to the same
        // interest on the whole capital).
        bool oeverst = true;
        for (size_t n = 3; n-- > 0;) {
            if (k > FGrense[n] && FSats[n] != 0) {
                a.rente += (k - FGrense[n]) * FSats[n];
                if (oeverst) a.marginal = FSats[n];
                oeverst = false;
                k = FGrense[n];
            }
        }
        return a;
    }

private:
    int FType;
    std::array<double, 3> FGrense{}, FSats{};
};

}  // namespace

double trinnAnnuitet(const TTrinn& trinn, std::span<const TTerminSteg> terminer, double kapital, double paaloept,
                     double sluttsaldo, double gjett) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const TBand band(trinn);
    double x = std::isfinite(gjett) ? gjett : 0;
    // Newton's method on the balance left (piecewise linear in the payment,
    // so it settles once the bands the balance passes stay the same).
    for (int steg = 0; steg < kMaksSteg; ++steg) {
        double k = kapital, rente = paaloept;  // capital and interest accrued
        double dk = 0, drente = 0;              // their change with the payment
        for (const TTerminSteg& s : terminer) {
            const TAarsrente a = band.aarsrente(k);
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
