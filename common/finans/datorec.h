// The engine's day numbers and conventions; the calendar date itself is
// the shared one.
#pragma once

#include <cstdint>

#include "common/utils/datorec.h"

namespace mirvo::finans {

using utils::Datorec;
using utils::maxDato;
using utils::minDato;
using utils::TIntDate;

// A day number in the loan's interest-day convention, counted from
// 1 March 1952. 0 = no date; kNever = later than every real date.
using TWordDate = uint16_t;
inline constexpr TWordDate kNoDate = 0;
inline constexpr TWordDate kNever = 0xFFFF;

// The interest-day convention of a TRntDato (its rdatomode).
enum class RDatoMode : int16_t {
    Dager360 = -1,  // 30/360
    Dager365 = 0,   // actual days, never a 29 February
    Kalender = 1,   // actual calendar days
};

// The two term dates around a given date.
struct TClosestResult {
    TWordDate beforeOrEqual = kNoDate;
    TWordDate afterOrEqual = kNoDate;
    friend constexpr bool operator==(TClosestResult, TClosestResult) = default;
};

// How a period between two dates is written as text.
enum TPeriodFmtOption : uint8_t {
    pfSystem_no = 0,  // "2år 6mdr 0dgr"
    pfSystem_en = 1,  // "2Y 6M 0D"
    pfText_en = 2,    // "2 years, 6 months and 3 days"
    pfText_no = 3,    // "2 år, 6 mnd og 3 dg"
};

}  // namespace mirvo::finans
