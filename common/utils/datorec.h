// Calendar dates packed in four bytes, and serial day numbers.
#pragma once

#include <cstdint>

namespace mirvo::utils {

// A calendar date: day - 1, month - 1 and year packed so that comparing L
// compares dates. L == 0 means "no date".
struct Datorec {
    uint32_t L = 0;

    constexpr Datorec() = default;
    constexpr explicit Datorec(uint32_t packed) : L(packed) {}

    // From a 1-based day and month; no validity check.
    static constexpr Datorec ymd(int year, int month, int day) {
        return Datorec(uint32_t(uint16_t(year)) << 16 | uint32_t(uint8_t(month - 1)) << 8 |
                       uint32_t(uint8_t(day - 1)));
    }

    constexpr int8_t FDay() const { return int8_t(L & 0xFF); }
    constexpr int8_t FMnt() const { return int8_t((L >> 8) & 0xFF); }
    constexpr uint16_t FYear() const { return uint16_t(L >> 16); }
    constexpr void setFDay(int d) { L = (L & 0xFFFFFF00u) | uint8_t(d); }
    constexpr void setFMnt(int m) { L = (L & 0xFFFF00FFu) | uint32_t(uint8_t(m)) << 8; }
    constexpr void setFYear(int y) { L = (L & 0x0000FFFFu) | uint32_t(uint16_t(y)) << 16; }

    constexpr int day() const { return FDay() + 1; }
    constexpr int month() const { return FMnt() + 1; }
    constexpr int year() const { return FYear(); }

    constexpr bool missing() const { return L == 0 || FYear() == 0; }

    friend constexpr bool operator==(Datorec a, Datorec b) { return a.L == b.L; }
    friend constexpr auto operator<=>(Datorec a, Datorec b) { return a.L <=> b.L; }
};
static_assert(sizeof(Datorec) == 4);
static_assert(Datorec::ymd(2024, 3, 1) > Datorec::ymd(2024, 2, 29));

// Earliest / latest of two dates, ignoring a missing one.
constexpr Datorec minDato(Datorec a, Datorec b) {
    if (a.L == 0) return b;
    if (b.L == 0) return a;
    return a.L < b.L ? a : b;
}
constexpr Datorec maxDato(Datorec a, Datorec b) { return a.L > b.L ? a : b; }

// Serial day number, day 0 = 30 December 1899.
using TIntDate = int32_t;

}  // namespace mirvo::utils
