/*
 * 30/360 date stepping, period-text reading and present value on the 30/360 basis. addDager360
 * folds a day count into 30-day months and passes the month carry to addMndr360, which carries
 * whole years the same way through floorDiv. strTilDager360 first tries the whole text as a plain
 * year count with readInteger, and reads unit groups only when that fails.
 */
#include "common/finans/rente360.h"

#include <algorithm>
#include <cmath>

#include "common/text/casing.h"

namespace mirvo::finans {
namespace {

// The largest uint16_t value; strTilDager360 caps its result here and reports failure.
constexpr int64_t kMaxDays = 0xFFFF;

// Floor division, so that negative month sums borrow whole years.
int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Whole text as a signed decimal integer (optional sign, digits only).
bool readInteger(std::u16string_view s, int64_t& value) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
    if (i == s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i])) return false;
        // Clamped at 1e9 so that the multiply can never overflow int64_t; a value that large
        // already exceeds kMaxDays once it is multiplied by 360.
        v = std::min<int64_t>(v * 10 + (s[i] - u'0'), 1'000'000'000);
    }
    value = neg ? -v : v;
    return true;
}

}  // namespace

void addMndr360(int months, Datorec& d) {
    const int m = d.FMnt() + months;
    // Example: FMnt 10 plus 5 gives 15, carry 1, month 3; FMnt 10 minus 13 gives -3, carry -1,
    // month 9 of the year before.
    const int carry = floorDiv(m, 12);
    d.setFYear(d.year() + carry);
    d.setFMnt(m - carry * 12);
}

void addDager360(int days, Datorec& d) {
    // FDay 30 (a 31st) counts as 29. Example: FDay 30 plus 5 days gives 34, carry 1, so FDay 4 one
    // month on.
    const int total = std::min<int>(d.FDay(), 29) + days;
    const int carry = floorDiv(total, 30);
    d.setFDay(total - carry * 30);
    addMndr360(carry, d);
}

bool strTilDager360(std::u16string_view text, uint16_t& days) {
    days = 0;
    if (text.empty()) return false;

    int64_t value = 0;
    if (readInteger(text, value)) {
        if (value < 0) return false;
        // Example: 182 years give 65520 and are accepted; 183 years give 65880, so the result is
        // capped at 65535 and the call fails.
        if (value * 360 > kMaxDays) {
            days = uint16_t(kMaxDays);
            return false;
        }
        days = uint16_t(value * 360);
        return true;
    }

    int64_t sum = 0;
    bool anyDigits = false;
    size_t p = 0;
    for (int group = 0; group < 3 && p < text.size(); ++group) {
        int64_t n = 0;
        size_t start = p;
        while (p < text.size() && isDigit(text[p])) n = std::min<int64_t>(n * 10 + (text[p++] - u'0'), 1'000'000);
        if (p > start) {
            anyDigits = true;
            // Digits at the very end of the text have no unit, so the whole text fails.
            if (p == text.size()) return false;
            switch (text::upperChar(text[p])) {
                case u'Å':
                case u'Y':
                case u'A': sum += n * 360; break;
                case u'M': sum += n * 30; break;
                case u'D': sum += n; break;
                default: return false;
            }
        }
        // The rest of the group, up to and including the next blank.
        while (p < text.size() && text[p] != u' ') ++p;
        if (p < text.size()) ++p;
    }
    // A text without any number is not a period (rather than a silent 0).
    if (!anyDigits) return false;
    if (sum > kMaxDays) {
        days = uint16_t(kMaxDays);
        return false;
    }
    days = uint16_t(sum);
    return true;
}

double naaverdi360(Datorec fra, Datorec til, double rentePst, double belop) {
    // A zero rate discounts nothing, so the amount comes back unchanged.
    if (rentePst == 0) return belop;
    // dager360(til, fra) is til minus fra, so a til before fra gives a negative exponent and
    // compounds the amount instead of discounting it.
    return belop / std::pow(1 + rentePst / 100, dager360(til, fra) / 360.0);
}

}  // namespace mirvo::finans
