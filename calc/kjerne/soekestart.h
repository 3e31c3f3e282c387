// Where the term-amount search of a loan with interest steps starts: the
// amount that repays the balance by the target when interest accrues
// unrounded by the steps, over each term's share of a year. The course
// rounds its interest, so the answer lies within a unit or so of it; the
// search itself decides the amount, this only spares it the trial runs
// that a start on the first step's rate alone would cost.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace mirvo::kjerne::soekestart {

// The interest steps in force: the limit from which each step applies
// (unused for step 1) and its rate in thousandths of a percent a year; the
// step type (0 the rate of each band on the part of the capital in it,
// 1 the rate of the highest band the capital reaches on all of it, 2 the
// year's average of the bands on all of it).
struct TTrinn {
    std::array<double, 3> grense{};
    std::array<double, 3> sats{};
    int type = 0;
};

// One term date up to the target: its share of a year since the date
// before, and whether a payment falls on it (none before the first due
// date or in a skipped month: the interest is then added to the capital).
struct TTerminSteg {
    double aarsandel = 0;
    bool betaler = false;
};

// The payment that leaves `sluttsaldo` after the terms, from the capital
// and the interest accrued so far (paid with the first payment); `gjett`
// is a first guess. NaN when none is found.
double trinnAnnuitet(const TTrinn& trinn, std::span<const TTerminSteg> terminer, double kapital, double paaloept,
                     double sluttsaldo, double gjett);

}  // namespace mirvo::kjerne::soekestart
