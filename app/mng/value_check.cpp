/*
 * Checks a value before it is stored in a field, throwing EData with a message that names the
 * field. A calculation field's value may not hold ";", line breaks or a zero character, and a
 * choice field's value must be one of its list's values.
 */
#include "app/mng/value_check.h"

#include "app/ui/fmt/choicelist.h"

namespace mirvo::mng {

namespace {

std::u16string fieldName(const ui::config::TInputElementOppsett& cfg) {
    // With label "Beløp" and ID "LBELOP" this gives "Beløp" (LBELOP) in quotes; an empty label or
    // one equal to the ID gives only the quoted ID.
    if (cfg.labelText().empty() || cfg.labelText() == cfg.ID()) return u"\"" + cfg.ID() + u"\"";
    return u"\"" + cfg.labelText() + u"\" (" + cfg.ID() + u")";
}

// The value shown in a message: control characters as blanks, long texts cut.
std::u16string shown(std::u16string_view text) {
    // At most 60 characters are shown, followed by "...", and control characters become blanks so
    // the message stays on one line.
    constexpr size_t kMax = 60;
    std::u16string out(text.substr(0, kMax));
    for (char16_t& c : out)
        if (c < u' ') c = u' ';
    if (text.size() > kMax) out += u"...";
    return out;
}

bool isChoiceField(const ui::config::TInputElementOppsett& cfg) {
    using ui::config::TCtrlKind;
    return cfg.kind() == TCtrlKind::ckDropDown || cfg.kind() == TCtrlKind::ckRadioGroup ||
           cfg.kind() == TCtrlKind::ckYesNo;
}

}  // namespace

bool breaksCalcText(std::u16string_view text) {
    // The explicit length 4 keeps the embedded zero character in the set.
    return text.find_first_of(std::u16string_view(u";\r\n\0", 4)) != std::u16string_view::npos;
}

void checkFieldValue(const ui::config::TInputElementOppsett& cfg, std::u16string_view valueText) {
    if (valueText.empty()) return;
    // A field that is no calculation input (a note) may hold anything.
    if (cfg.isDLLCalcField() && breaksCalcText(valueText))
        throw EData(u"Ugyldig verdi i feltet " + fieldName(cfg) + u": \"" + shown(valueText) +
                    u"\". Tegnet \";\", linjeskift og nulltegn er ikke tillatt i en verdi.");
    // The list check applies only to drop-downs, radio groups and yes/no fields that have
    // configured choices.
    if (!isChoiceField(cfg) || cfg.inputChoices().empty()) return;
    mirvo::ui::fmt::TChoiceList choices;
    for (const std::u16string& line : cfg.inputChoices()) choices.add(line);
    if (choices.indexOfValue(valueText) < 0)
        throw EData(u"Ugyldig verdi i feltet " + fieldName(cfg) + u": \"" + shown(valueText) +
                    u"\" er ikke et av valgene i listen.");
}

void checkChangeDate(const ui::config::TInputElementOppsett& cfg, std::u16string_view date) {
    // A date is checked even when empty, unlike a field value.
    if (breaksCalcText(date))
        throw EData(u"Ugyldig endringsdato for feltet " + fieldName(cfg) + u": \"" + shown(date) +
                    u"\". Tegnet \";\", linjeskift og nulltegn er ikke tillatt i en dato.");
}

}  // namespace mirvo::mng
