/*
 * Reads a date text by collecting its digit runs and matching them, in order, to the D, M and Y
 * parts that splitDatetimePattern() finds in the pattern, then checks the result against the
 * calendar. Writes a date by walking the pattern's runs of equal characters and putting the
 * zero-padded number in place of each letter run.
 */
#include "app/ui/fmt/datetext.h"

#include <vector>

#include "app/ui/fmt/masktext.h"

namespace mirvo::ui::fmt {
namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The month must already be 1 to 12; the caller checks this before calling. The Gregorian rule
// makes 2000 a leap year and 1900 not.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Digits are built from the right, and the empty-string test makes 0 give "0"; the width only
// pads, so padded(5, 2) is "05" but padded(2024, 2) stays "2024".
std::u16string padded(int v, int width) {
    std::u16string s;
    for (int x = v; x > 0 || s.empty(); x /= 10) s.insert(s.begin(), char16_t(u'0' + x % 10));
    while (int(s.size()) < width) s.insert(s.begin(), u'0');
    return s;
}

}  // namespace

std::optional<finans::Datorec> readDateInPattern(std::u16string_view text,
                                                 std::u16string_view pattern) {
    std::vector<std::u16string> runs;
    bool blank = true;
    // Characters other than digits and letters act as separators and are skipped: "15.01.2024"
    // gives the runs "15", "01", "2024". An ASCII letter or any character from 0x80 upward makes
    // the text unreadable.
    for (size_t i = 0; i < text.size();) {
        if (text[i] != u' ') blank = false;
        if (!isDigit(text[i])) {
            char16_t c = text[i];
            if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0x80)
                return std::nullopt;
            ++i;
            continue;
        }
        std::u16string run;
        while (i < text.size() && isDigit(text[i])) run += text[i++];
        runs.push_back(std::move(run));
    }
    // Only an empty or all-blank text reaches this point with blank still set.
    if (blank) return finans::Datorec();
    std::vector<DatetimePart> parts = splitDatetimePattern(pattern);
    // "15012024" with "DD.MM.YYYY" is cut into "15", "01", "2024"; the digits must fill the widths
    // exactly, so "1501202" gives no value.
    if (runs.size() == 1 && parts.size() > 1) {
        // An unseparated text ("15012024") is cut by the pattern's widths.
        std::u16string all = runs[0];
        runs.clear();
        size_t at = 0;
        for (const DatetimePart& p : parts) {
            if (at + size_t(p.width) > all.size()) return std::nullopt;
            runs.push_back(all.substr(at, size_t(p.width)));
            at += size_t(p.width);
        }
        if (at != all.size()) return std::nullopt;
    }
    if (runs.size() != parts.size()) return std::nullopt;
    // Year starts at -1 and day at 0, so a pattern without Y or D can never produce a valid date.
    int day = 0, month = 0, year = -1;
    for (size_t k = 0; k < parts.size(); ++k) {
        // More than four digits are refused, which also keeps v well inside int range.
        if (runs[k].size() > 4) return std::nullopt;
        int v = 0;
        for (char16_t c : runs[k]) v = v * 10 + (c - u'0');
        switch (parts[k].letter) {
            case u'D': day = v; break;
            case u'M': month = v; break;
            case u'Y':
                // One- and two-digit years use the pivot: "49" gives 2049, "50" gives 1950, "7"
                // gives 2007; longer runs are taken literally.
                year = runs[k].size() <= 2 ? (v < kTwoDigitYearPivot ? 2000 + v : 1900 + v) : v;
                break;
            default: break;  // time parts have no place in a date
        }
    }
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    return finans::Datorec::ymd(year, month, day);
}

// Each run of one repeated character is handled as a unit; with 5 January 2024, "DD.MM.YYYY" gives
// "05.01.2024" and "D.M.YY" gives "5.1.24".
std::u16string writeDateInPattern(finans::Datorec date, std::u16string_view pattern) {
    if (date.missing()) return {};
    std::u16string out;
    for (size_t i = 0; i < pattern.size();) {
        char16_t c = pattern[i];
        size_t n = 0;
        while (i + n < pattern.size() && pattern[i + n] == c) ++n;
        if (!isDatetimeLetter(c)) {
            out.append(pattern.substr(i, n));
        } else if (c == u'D') {
            out += padded(date.day(), int(n));
        } else if (c == u'M') {
            out += padded(date.month(), int(n));
        } else if (c == u'Y') {
            out += n <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), int(n));
        } else {
            // Time letters have no value in a date and are written as zeros, so "hh" gives "00".
            out += padded(0, int(n));
        }
        i += n;
    }
    return out;
}

}  // namespace mirvo::ui::fmt
