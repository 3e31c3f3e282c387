// The format texts of an input field as the attribute editor composes them
// from its choices and reads them back, the choice lines as rows of value
// and mapping, and the rule for a screen element's ID.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirvo::ui::config {

// Numeric: "T" (thousands separator) or "N", the decimals as one digit, "-"
// when negative numbers are allowed, "h" when a zero value is not shown.
struct TNumFormat {
    bool thousands = true;
    int decimals = 0;
    bool negative = false;
    bool showZero = true;
    bool operator==(const TNumFormat&) const = default;
};
std::u16string composeNumFmt(const TNumFormat& f);
TNumFormat readNumFmt(std::u16string_view fmt);

// Mask: the mask, then the legal characters in braces ("0123456789" when
// none are given).
struct TMaskFormat {
    std::u16string mask;
    std::u16string legal;
    bool operator==(const TMaskFormat&) const = default;
};
std::u16string composeMaskFmt(const TMaskFormat& f);
TMaskFormat readMaskFmt(std::u16string_view fmt);

// Period: the parts "__ år", "__ mnd" and "__ dg" in use.
struct TPeriodFormat {
    bool years = false;
    bool months = false;
    bool days = false;
    bool operator==(const TPeriodFormat&) const = default;
};
std::u16string composePeriodFmt(const TPeriodFormat& f);
TPeriodFormat readPeriodFmt(std::u16string_view fmt);

// Choice lines "value=mapping" as rows; the mapping is empty when it equals
// the value. Rows back to lines: rows without a value are left out, an
// empty mapping stands for the value itself.
struct TChoiceRow {
    std::u16string value;
    std::u16string mapping;
    bool operator==(const TChoiceRow&) const = default;
};
std::vector<TChoiceRow> choiceRows(const std::vector<std::u16string>& lines);
std::vector<std::u16string> choiceLines(const std::vector<TChoiceRow>& rows);

// Whether the text can be a screen element's ID: the files store IDs as
// element names (case files, default values), so an ID is a name that XML
// accepts and our element paths can hold: a letter or "_" first, then
// letters, digits, "_", "-" and ".".
bool isValidElementID(std::u16string_view id);

// The first of prefix + 1, prefix + 2, ... not among the IDs (case ignored).
std::u16string nextFreeID(std::u16string_view prefix, const std::vector<std::u16string>& used);

}  // namespace mirvo::ui::config
