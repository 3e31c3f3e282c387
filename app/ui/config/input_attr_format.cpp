/*
 * Converts the attribute editor's choices for an input field to format texts and reads such texts
 * back tolerantly, so that a composed text reads back to the same choices. It also turns choice
 * lines into rows of value and mapping and back, checks that a text can serve as an element ID,
 * and finds the first free numbered ID for a prefix.
 */
#include "app/ui/config/input_attr_format.h"

#include "app/ui/config/oppsett_types.h"
#include "common/text/casing.h"

#include <algorithm>
#include <set>

namespace mirvo::ui::config {

std::u16string composeNumFmt(const TNumFormat& f) {
    std::u16string s(1, f.thousands ? u'T' : u'N');
    // Decimals are clamped to 0..9 so they fit in one digit. For example, thousands, 2 decimals,
    // negatives allowed and zero hidden give "T2-h".
    s += char16_t(u'0' + std::clamp(f.decimals, 0, 9));
    if (f.negative) s += u'-';
    if (!f.showZero) s += u'h';
    return s;
}

TNumFormat readNumFmt(std::u16string_view fmt) {
    TNumFormat f;
    // Anything other than a leading "N" means thousands, so an empty text reads as thousands with
    // 0 decimals and zero shown.
    f.thousands = !(fmt.size() > 0 && fmt[0] == u'N');
    f.decimals = fmt.size() > 1 && fmt[1] >= u'0' && fmt[1] <= u'9' ? fmt[1] - u'0' : 0;
    // "-" counts only in the third position, and "h" only as the last character. So "T2h" reads as
    // no negatives with zero hidden.
    f.negative = fmt.size() > 2 && fmt[2] == u'-';
    f.showZero = !(fmt.size() > 0 && fmt.back() == u'h');
    return f;
}

std::u16string composeMaskFmt(const TMaskFormat& f) {
    return f.mask + u"{" + (f.legal.empty() ? std::u16string(u"0123456789") : f.legal) + u"}";
}

TMaskFormat readMaskFmt(std::u16string_view fmt) {
    const size_t open = fmt.find(u'{');
    // Without "{" the whole text is the mask and the legal set is empty. Composing that again
    // writes the digit set. A missing "}" lets the legal set run to the end.
    if (open == std::u16string_view::npos) return {std::u16string(fmt), {}};
    const size_t close = fmt.find(u'}', open + 1);
    const size_t end = close == std::u16string_view::npos ? fmt.size() : close;
    return {std::u16string(fmt.substr(0, open)), std::u16string(fmt.substr(open + 1, end - open - 1))};
}

std::u16string composePeriodFmt(const TPeriodFormat& f) {
    std::u16string s;
    // Years and months give "__ år __ mnd". The trimming removes the blank left when the days part
    // is absent.
    if (f.years) s += u"__ år ";
    if (f.months) s += u"__ mnd ";
    if (f.days) s += u"__ dg";
    while (!s.empty() && s.back() == u' ') s.pop_back();
    while (!s.empty() && s.front() == u' ') s.erase(s.begin());
    return s;
}

TPeriodFormat readPeriodFmt(std::u16string_view fmt) {
    auto has = [&](std::u16string_view part) { return fmt.find(part) != std::u16string_view::npos; };
    return {has(u"år"), has(u"mnd"), has(u"dg")};
}

std::vector<TChoiceRow> choiceRows(const std::vector<std::u16string>& lines) {
    std::vector<TChoiceRow> rows;
    for (const std::u16string& line : lines) {
        const size_t eq = line.find(u'=');
        TChoiceRow r;
        // A line without "=" becomes a value with an empty mapping.
        r.value = line.substr(0, eq);
        if (eq != std::u16string::npos) r.mapping = line.substr(eq + 1);
        // "a=a" keeps only the value, so choiceLines writes it back as "a=a".
        if (r.mapping == r.value) r.mapping.clear();
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<std::u16string> choiceLines(const std::vector<TChoiceRow>& rows) {
    std::vector<std::u16string> lines;
    for (const TChoiceRow& r : rows)
        if (!r.value.empty()) lines.push_back(r.value + u"=" + (r.mapping.empty() ? r.value : r.mapping));
    return lines;
}

bool isValidElementID(std::u16string_view id) {
    if (id.empty()) return false;
    // Every character from U+00C0 up counts as a letter.
    auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c >= 0xC0; };
    if (!letter(id[0])) return false;
    for (char16_t c : id)
        if (!(letter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.')) return false;
    // The characters from U+00C0 on include the multiplication and division
    // signs, which no name may hold.
    return id.find(u'\u00D7') == std::u16string_view::npos && id.find(u'\u00F7') == std::u16string_view::npos;
}

std::u16string nextFreeID(std::u16string_view prefix, const std::vector<std::u16string>& used) {
    std::set<std::u16string> taken;
    // Upper-casing both sides makes the test ignore case. For example, prefix "F" with "f1" in use
    // gives "F2". The loop ends because the set is finite.
    for (const auto& id : used) taken.insert(mirvo::text::upperCase(id));
    for (int64_t n = 1;; ++n) {
        std::u16string id = std::u16string(prefix) + formatInt(n);
        if (!taken.count(mirvo::text::upperCase(id))) return id;
    }
}

}  // namespace mirvo::ui::config
