/*
 * Parsers that turn upper-cased UTF-16 field texts into optional numbers, integers, flags, counts,
 * term lengths, month sets and day counts, returning an empty optional on bad syntax. Digits are
 * narrowed to char text by `ascii` and converted with std::from_chars, so the result does not
 * depend on locale. countOf, termLength, perYear and monthSet all go through `integer`, so its
 * rules carry over to them: optional leading '+', no blanks, and a 32-bit range.
 */
#include "calc/loan/value_syntax.h"

#include <charconv>
#include <string>

namespace mirvo::loan::verdi {

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

size_t digitsFrom(std::u16string_view v, size_t i) {
    while (i < v.size() && isDigit(v[i])) ++i;
    return i;
}

std::string ascii(std::u16string_view v) { return std::string(v.begin(), v.end()); }

bool oneOf(std::u16string_view v, std::initializer_list<std::u16string_view> words) {
    for (auto w : words)
        if (v == w) return true;
    return false;
}

std::u16string_view trimLeft(std::u16string_view v) {
    while (!v.empty() && v.front() == u' ') v.remove_prefix(1);
    return v;
}

}  // namespace

// Any single non-digit after the integer digits counts as the separator. "4,5", "4.5" and "4x5"
// all read as 4.5.
std::optional<double> number(std::u16string_view v) {
    size_t i = !v.empty() && v[0] == u'-' ? 1 : 0;
    size_t intEnd = digitsFrom(v, i);
    std::string text = ascii(v.substr(0, intEnd));
    size_t end = intEnd;
    if (end < v.size()) {
        size_t fracEnd = digitsFrom(v, end + 1);
        text += '.';
        text += ascii(v.substr(end + 1, fracEnd - end - 1));
        end = fracEnd;
    }
    // A separator must be followed by at least one fractional digit.
    if (end != v.size() || end == intEnd + 1) return std::nullopt;
    // A lone "-" or empty text has no digits at all.
    if (intEnd == i && end == intEnd) return std::nullopt;
    // Inserted after the sign, so "-,5" becomes "-0.5".
    if (intEnd == i) text.insert(i, "0");  // ",5" reads as 0.5
    double d = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), d);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return d;
}

// "12,5" gives ',', "12" gives 0, and "X1" gives 'X'. Whether the rest of the text is a number is
// not checked.
char16_t decimalSeparatorOf(std::u16string_view v) {
    size_t i = !v.empty() && v[0] == u'-' ? 1 : 0;
    i = digitsFrom(v, i);
    return i < v.size() ? v[i] : char16_t(0);
}

// std::from_chars accepts '-' but not '+', so the '+' is skipped by hand. A lone "+" fails through
// `start == text.size()`.
std::optional<int32_t> integer(std::u16string_view v) {
    std::string text = ascii(v);
    size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
    int32_t n = 0;
    auto r = std::from_chars(text.data() + start, text.data() + text.size(), n);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || start == text.size())
        return std::nullopt;
    return n;
}

std::optional<bool> yesNo(std::u16string_view v) {
    if (oneOf(v, {u"1", u"JA", u"YES", u"TRUE", u"Y", u"J", u"SANN"})) return true;
    if (oneOf(v, {u"0", u"NEI", u"NO", u"N", u"FALSE", u"USANN"})) return false;
    return std::nullopt;
}

// The sign is skipped only to find where the digits end; `integer` still receives it. "25 ÅR"
// gives 25 for Years. "12X" fails.
std::optional<int32_t> countOf(std::u16string_view v, Unit unit) {
    size_t i = !v.empty() && (v[0] == u'-' || v[0] == u'+') ? 1 : 0;
    size_t end = digitsFrom(v, i);
    auto n = integer(v.substr(0, end));
    if (!n) return std::nullopt;
    std::u16string_view word = trimLeft(v.substr(end));
    if (word.empty()) return n;
    bool ok = false;
    switch (unit) {
        // "AAR" needs an exact match, because a word starting with 'A' matches neither letter
        // test.
        case Unit::Years: ok = word[0] == u'Å' || word[0] == u'Y' || word == u"AAR"; break;
        case Unit::Months: ok = word[0] == u'M'; break;
        case Unit::Days: ok = word[0] == u'D'; break;
    }
    return ok ? n : std::nullopt;
}

// Text from the first 'M' onward is ignored. "3M" and "3" both give 90 days, "31" gives 31, and 0
// stays 0.
std::optional<int32_t> termLength(std::u16string_view v) {
    auto n = integer(v.substr(0, v.find(u'M')));
    if (!n || *n < 0 || *n > 65535) return std::nullopt;
    return *n >= 1 && *n <= 12 ? *n * 30 : *n;
}

// Integer division: "12" gives 30, "7" gives 51, "400" gives 0. Zero and negative counts are
// rejected, which avoids dividing by zero.
std::optional<int32_t> perYear(std::u16string_view v) {
    auto n = integer(v);
    if (!n || *n <= 0) return std::nullopt;
    return 360 / *n;
}

// Numbers outside 1..16 are accepted but set no bit: "1,3,20" gives 0x0005. An empty item, as in
// "1,,3" or a trailing comma, fails.
std::optional<uint16_t> monthSet(std::u16string_view v) {
    uint16_t set = 0;
    while (true) {
        size_t comma = v.find(u',');
        auto n = integer(v.substr(0, comma));
        if (!n) return std::nullopt;
        if (*n >= 1 && *n <= 16) set |= uint16_t(1u << (*n - 1));
        if (comma == std::u16string_view::npos) return set;
        v.remove_prefix(comma + 1);
    }
}

std::optional<int32_t> daysPerYear(std::u16string_view v) {
    // Only these exact texts match; "365 " with a blank fails.
    if (v == u"365(6)" || v == u"366" || v == u"A") return 366;
    if (v == u"365") return 365;
    if (v == u"360") return 360;
    return std::nullopt;
}

}  // namespace mirvo::loan::verdi
