// Loans for the benchmarks that differ from one to the next (amounts, rates,
// terms, dates, annuity and serial), drawn from a fixed seed so every run
// calculates the same ones. One loan repeated is learnt by the processor's
// predictors and caches; a run over these shows what a real batch costs.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace mirvo::bench {

constexpr uint32_t kSeed = 20250201;
// Enough loans that no branch pattern repeats within a measurement.
constexpr std::size_t kVariedCount = 4096;

struct TLoanShape {
    int years = 25;          // 0: drawn between 5 and 30
    bool serialToo = false;  // a third of the loans serial
    int changeLines = 0;     // rate changes every five months
    bool steps = false;      // three interest steps
};

namespace detail {

inline std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A rate in hundredths of a percent as the library reads it ("4,37").
inline std::string rate(int hundredths) {
    return std::to_string(hundredths / 100) + "," + two(hundredths % 100);
}

}  // namespace detail

// `count` input texts of the given shape, the same for every run.
inline std::vector<std::u16string> variedLoans(const TLoanShape& shape, std::size_t count = kVariedCount,
                                               uint32_t seed = kSeed) {
    std::mt19937 rng(seed);
    auto draw = [&rng](int lo, int hi) { return int(rng() % uint32_t(hi - lo + 1)) + lo; };
    std::vector<std::u16string> loans;
    loans.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int amount = draw(200, 6000) * 1000;
        const int r = draw(150, 850);
        const int years = shape.years ? shape.years : draw(5, 30);
        const int day = draw(1, 28), month = draw(1, 12), year = draw(2024, 2027);
        std::string s = "LBELOP=" + std::to_string(amount) + ";RNTSATS=" + detail::rate(r) +
                        ";LOPETID=" + std::to_string(years) + ";TERMLEN=1;UTBDTO=" + detail::two(day) + "." +
                        detail::two(month) + "." + std::to_string(year);
        if (shape.serialToo && draw(0, 2) == 0) s += ";LNTYPE=S";
        if (shape.steps) {
            // Step limits below the amount and rising; each step's rate above the one before.
            const int limit2 = amount / 1000 * draw(300, 500);
            const int limit3 = amount / 1000 * draw(600, 900);
            s += ";RNTSATS2=" + detail::rate(r + draw(10, 100)) + ";RNTTRINN2=" + std::to_string(limit2) +
                 ";RNTSATS3=" + detail::rate(r + draw(110, 200)) + ";RNTTRINN3=" + std::to_string(limit3);
        }
        for (int c = 1; c <= shape.changeLines; ++c) {
            const int m = month - 1 + 5 * c;
            s += ";ENDRDTO=" + detail::two(day) + "." + detail::two(m % 12 + 1) + "." + std::to_string(year + m / 12) +
                 ";RNTSATS=" + detail::rate(draw(150, 850));
        }
        loans.push_back(detail::u16(s));
    }
    return loans;
}

}  // namespace mirvo::bench
