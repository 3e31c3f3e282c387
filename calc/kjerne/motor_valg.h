// Which short ways a calculator may take. Each gives the same figures as the
// general way to the last bit; tests switch them off to compare the two.
// Given when the calculator is built and fixed for its life.
#pragma once

namespace mirvo::kjerne {

struct TMotorValg {
    // The fast paths of a run (snarveier.cpp): lean trial runs of the
    // term-amount search and stretches of plain dates.
    bool snarveier = true;
    // The loan-amount search's secant guesses; without them it halves its
    // bounds.
    bool laanebelopMedLinjer = true;
    // A run with no companion keeps only the payments after its second one;
    // without this it builds its rows to the end.
    bool bareBetalinger = true;
};

}  // namespace mirvo::kjerne
