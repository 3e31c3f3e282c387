// Division to the last bit, kept off a chain of dependent amounts.
#pragma once

namespace mirvo::kjerne {

namespace detail {
[[gnu::noinline, gnu::noipa]] inline double kvotientVedDeling(double a, double d) { return a / d; }
}  // namespace detail

// a / d, the same to the last bit. The product with the reciprocal is that
// quotient for nearly every dividend, and the division only confirms it:
// work that depends on the result goes on with the product while the
// division is under way (the check is a branch the processor predicts, not
// a dependency).
// dInv is 1 / d, worked out once where d stays the same over many quotients.
[[gnu::always_inline]] inline double kvotient(double a, double d, double dInv) {
    const double q = a * dInv;
    if (q == a / d) [[likely]] return q;
    return detail::kvotientVedDeling(a, d);
}
[[gnu::always_inline]] inline double kvotient(double a, double d) { return kvotient(a, d, 1 / d); }

}  // namespace mirvo::kjerne
