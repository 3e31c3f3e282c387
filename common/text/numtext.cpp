/*
 * Writes integers and fixed-point numbers as UTF-16 text without any locale. The integer writers
 * fill a caller's buffer backwards from its end and return where the text starts. intText does the
 * same in a 48-unit stack buffer and adds zero padding. Fixed-point text goes through
 * std::to_chars into ASCII first; fixedText then widens it and puts the given separator in place
 * of the '.'.
 */
#include "common/text/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace mirvo::text {

namespace {
char16_t* siffer(unsigned long long v, char16_t* end) {
    char16_t* p = end;
    do {
        *--p = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    return p;
}
unsigned long long absolutt(long long n) {
    // Negating in unsigned arithmetic gives the magnitude even for the smallest long long, whose
    // negation as long long would overflow; e.g. -5 gives 5.
    return n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
}
}  // namespace

char16_t* groupedIntChars(long long n, char16_t sep, char16_t* end) {
    unsigned long long v = absolutt(n);
    char16_t* p = end;
    for (int i = 0;; ++i) {
        // A separator goes before every third digit counted from the right, so 1234567 with u' '
        // gives "1 234 567".
        if (i > 0 && i % 3 == 0) *--p = sep;
        *--p = char16_t(u'0' + v % 10);
        v /= 10;
        if (v == 0) break;
    }
    if (n < 0) *--p = u'-';
    return p;
}

char16_t* intChars(long long n, char16_t* end) {
    char16_t* p = siffer(absolutt(n), end);
    if (n < 0) *--p = u'-';
    return p;
}

std::u16string intText(long long n, int minDigits) {
    char16_t buf[48];
    char16_t* end = buf + sizeof buf / sizeof buf[0];
    char16_t* p = siffer(absolutt(n), end);
    // The cap keeps at most 40 digits plus a minus sign, which fits in the 48-unit buffer.
    if (minDigits > 40) minDigits = 40;
    while (end - p < minDigits) *--p = u'0';
    if (n < 0) *--p = u'-';
    return std::u16string(p, size_t(end - p));
}

size_t fixedChars(double v, int decimals, char* out) {
    decimals = decimals < 0 ? 0 : decimals > 15 ? 15 : decimals;
    // Whole numbers: rounding to nearest (ties to even, as the general path
    // does) is exact below 2^53.
    if (decimals == 0 && std::fabs(v) < 9.0e15) {
        const long long n = static_cast<long long>(std::nearbyint(v));
        return size_t(std::to_chars(out, out + kFixedCharsMax, n).ptr - out);
    }
    auto res = std::to_chars(out, out + kFixedCharsMax, v, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) return 0;
    bool allZero = true;
    for (const char* p = out; p != res.ptr; ++p)
        if (*p >= '1' && *p <= '9') allZero = false;
    // A value that rounds to zero is written without its sign.
    if (allZero && out[0] == '-') {
        std::copy(out + 1, res.ptr, out);
        return size_t(res.ptr - out - 1);
    }
    return size_t(res.ptr - out);
}

std::u16string fixedText(double v, int decimals, char16_t decimalSep) {
    char buf[kFixedCharsMax];
    const size_t n = fixedChars(v, decimals, buf);
    if (n == 0) return u"NAN";
    std::u16string s(n, u'0');
    for (size_t i = 0; i < n; ++i) s[i] = buf[i] == '.' ? decimalSep : char16_t(buf[i]);
    return s;
}

}  // namespace mirvo::text
