// The level term amount of an annuity loan from the closed formula, worked
// out apart from the engine: `amount` repaid in `terms` equal payments at
// `ratePerTerm` (a fraction, above zero) per term.
#pragma once

#include <cmath>

namespace mirvo::test {

inline double annuityTerm(double amount, double ratePerTerm, int terms) {
    return amount * ratePerTerm / (1 - std::pow(1 + ratePerTerm, -terms));
}

// Monthly terms at a nominal yearly rate in percent.
inline double monthlyAnnuity(double amount, double yearlyPercent, int months) {
    return annuityTerm(amount, yearlyPercent / 100 / 12, months);
}

}  // namespace mirvo::test
