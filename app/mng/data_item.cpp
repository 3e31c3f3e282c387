/*
 * Keeps the value of each configured input field of a loan and of each dated change row, and
 * carries it between the stored variant, the connected input control, the calculation text and the
 * case XML. TDataItem stores values as given, runs checkFieldValue where text enters from the user
 * or a file, marks the owning loan changed and refreshes its control when one is connected.
 * TChangeDataItem adds a date, keeps value texts per field when the row switches field, and puts
 * its date before its calculation text. The script object is made on first use and released in the
 * destructor.
 */
#include "app/mng/data_item.h"

#include "common/text/casing.h"

#include "app/mng/data_scripts.h"
#include "app/mng/product_data.h"
#include "app/mng/value_check.h"
#include "app/ui/fmt/numtext.h"
#include "app/ui/fmt/textfmt.h"
#include "common/text/casing.h"
#include "common/text/numtext.h"

namespace mirvo::mng {

using mirvo::ui::script::variantNumber;
using mirvo::ui::script::variantText;
using ui::config::TCtrlKind;

TDataItem::TDataItem(TDataSection& parent, const ui::config::TInputElementOppsett& cfg,
                     const ui::config::TInputElementAltOppsettListe* place)
    : FParent(parent), FCfg(&cfg), FCfgAltListParent(place) {
    // setField fills ID, caption and default from the configuration; the value starts as that
    // default.
    setField(cfg);
    FValue = FDefaultValue;
    // In the default-values window every item is editable.
    FReadonly = cfg.state() < ui::config::TCtrlState::csInput && parent.wndMode() == 0;
}

// Balances the single AddRef taken in scriptObject; detach runs first, while this item still
// exists.
TDataItem::~TDataItem() {
    if (FScriptObject) {
        FScriptObject->detach();
        FScriptObject->Release();
    }
}

void TDataItem::setField(const ui::config::TInputElementOppsett& cfg) {
    FCfg = &cfg;
    FId = cfg.ID();
    FCaption = cfg.labelText();
    // An empty configured default becomes an empty variant (no value), not empty text.
    FDefaultValue = cfg.defaultValue().empty() ? TOleVariant() : TOleVariant::fromText(cfg.defaultValue());
}

TOleVariant TDataItem::value() const {
    // An inactive item answers no value, whatever is stored.
    if (!FActive) return {};
    switch (FCfg->kind()) {
        case TCtrlKind::ckNum:
            // A numeric field without a value answers none; otherwise the stored text or number
            // goes through variantNumber, and a failure becomes EData naming the field and quoting
            // its text, e.g. "abc".
            if (FValue.type() == VT_EMPTY || FValue.type() == VT_NULL) return {};
            try {
                return TOleVariant::fromDouble(variantNumber(FValue.v));
            } catch (const mirvo::utils::EKavelin&) {
                throw EData(u"Feltet " + FId + u" har en verdi som ikke er et tall: \"" + variantText(FValue.v) + u"\"");
            }
        case TCtrlKind::ckDropDown:
        case TCtrlKind::ckRadioGroup:
        case TCtrlKind::ckYesNo:
            // Text that reads as an integer in int32 range, e.g. "3", is answered as the integer
            // 3; "3a", or a number beyond int32, stays the stored value.
            if (FValue.type() == VT_BSTR) {
                if (auto i = mirvo::ui::fmt::tryReadInteger(variantText(FValue.v));
                    i && *i >= INT32_MIN && *i <= INT32_MAX)
                    return TOleVariant::fromInt(int32_t(*i));
            }
            return FValue;
        default:
            return FValue;
    }
}

std::u16string TDataItem::valueText() const { return variantText(value().v); }

bool TDataItem::setValue(const TOleVariant& v) {
    // A call made while this one is storing and showing a value returns false without storing.
    if (FUpdating) return false;
    const std::u16string text = variantText(v.v);
    // Comparison is by text, so the number 5 replacing the text "5" stores nothing and marks
    // nothing changed.
    if (variantText(FValue.v) == text) return false;
    // Checked before anything changes: when it throws, the value, the loan's changed mark and the
    // control stay as they were.
    checkFieldValue(*FCfg, text);
    FUpdating = true;
    FValue = v;
    FParent.parent().markChanged();
    // While the section is updating, the control is not refreshed here.
    if (FCtrl && !FParent.updating()) FCtrl->showValue(FValue);
    FUpdating = false;
    return true;
}

std::u16string TDataItem::fmtValue() const {
    if (!FActive) return {};
    const std::u16string text = valueText();
    const std::u16string& format = FCfg->inputFmt();
    switch (FCfg->kind()) {
        case TCtrlKind::ckNum: {
            if (text.empty()) return {};
            // A format ending in 'h' hides a zero: the value 0 displays as empty text; for numbers
            // only the format's first two characters are used as the mask.
            if (!format.empty() && format.back() == u'h' && mirvo::ui::script::variantNumber(value().v) == 0) return {};
            return mirvo::ui::fmt::getMaskedStr(text, format.substr(0, 2));
        }
        case TCtrlKind::ckMask:
            return mirvo::ui::fmt::getMaskedStr(text, format);
        case TCtrlKind::ckDropDown:
        case TCtrlKind::ckRadioGroup:
        case TCtrlKind::ckYesNo: {
            const auto& choices = FCfg->inputChoices();
            // Choices in "value=label" form show the label of the stored value, e.g. choices
            // "1=Annuitet", "2=Serie" and value "2" give "Serie"; only the first choice decides
            // whether the list has this form, and a value without a match shows its text.
            if (choices.empty() || choices.front().find(u'=') == std::u16string::npos) return text;
            for (const std::u16string& c : choices) {
                const size_t eq = c.find(u'=');
                if (eq != std::u16string::npos && c.compare(0, eq, text) == 0) return c.substr(eq + 1);
            }
            return text;
        }
        default:
            return text;
    }
}

void TDataItem::setActive(bool on) {
    if (FActive == on) return;
    FActive = on;
    // Visibility follows the active flag only when the field is the single alternative of its
    // group; a field in a state of csHide or below stays hidden.
    if (FCtrl && FCfgAltListParent && FCfgAltListParent->count() == 1)
        FCtrl->showVisible(on && FCfg->state() > ui::config::TCtrlState::csHide);
}

void TDataItem::setCaption(std::u16string_view caption) {
    FCaption = caption;
    if (FCtrl) FCtrl->showCaption(FCaption);
}

void TDataItem::setReadonly(bool on) {
    FReadonly = on;
    if (FCtrl) FCtrl->showReadonly(on);
}

std::u16string periodeForBeregning(std::u16string_view text) {
    // "25 år  6 mnd" -> "25Å 6M": the library reads a number followed
    // directly by its unit letter, one group per blank.
    std::u16string out;
    // Trace of "25 år  6 mnd": "25", blank skipped, 'å' gives Å, the rest of "år" skipped, giving
    // "25Å"; then "6" with 'm' gives "25Å 6M". A, Y and Å all give Å.
    bool harEnhet = false;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] < u'0' || text[i] > u'9') {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
        const std::u16string_view tall = text.substr(start, i - start);
        while (i < text.size() && text[i] == u' ') ++i;
        char16_t enhet = 0;
        if (i < text.size()) {
            switch (mirvo::text::upperChar(text[i])) {
                case u'Å': case u'A': case u'Y': enhet = u'Å'; break;
                case u'M': enhet = u'M'; break;
                case u'D': enhet = u'D'; break;
            }
        }
        // A number without a unit letter is kept bare; when no group had one, the original text is
        // answered, so "12" stays "12".
        if (!enhet) {
            if (!out.empty()) out += u' ';
            out += tall;
            continue;
        }
        harEnhet = true;
        if (!out.empty()) out += u' ';
        out += tall;
        out += enhet;
        while (i < text.size() && text[i] != u' ' && (text[i] < u'0' || text[i] > u'9')) ++i;
    }
    return harEnhet ? out : std::u16string(text);
}

std::u16string TDataItem::getCalcText() const {
    // Only active items configured as calculation fields take part; an empty value adds nothing.
    if (!FActive || !FCfg->isDLLCalcField()) return {};
    std::u16string text = valueText();
    if (text.empty()) return {};
    // Values are checked where they enter; this keeps a value stored before
    // its field became a calculation input from reshaping the text.
    if (breaksCalcText(text)) checkFieldValue(*FCfg, text);
    if (FCfg->kind() == TCtrlKind::ckPeriod) text = periodeForBeregning(text);
    // A period field with ID "LOPETID" and "25 år" gives "LOPETID=25Å;".
    return FId + u"=" + text + u";";
}

void TDataItem::save(xml::TXMLElement& sectionElement) const {
    // Each item adds an element named by its ID under the section element.
    xml::TXMLElement& e = sectionElement.getList(FId).add();
    e.setValue(variantText(FValue.v));
    e.setAttrib(u"Active", FActive ? u"1" : u"0");
}

void TDataItem::load(const xml::TXMLElement& e) {
    const auto text = e.value();
    // A missing value stores no value; the Active attribute must be exactly "1", so without it the
    // item loads inactive.
    if (text) checkFieldValue(*FCfg, *text);
    FValue = text ? TOleVariant::fromText(*text) : TOleVariant();
    FActive = e.getAttrib(u"Active") == std::u16string(u"1");
}

void TDataItem::copyValueFrom(const TDataItem& source) {
    // The source's value counts as the user's only when its text differs from the source's default
    // text.
    bool userValue = variantText(source.FValue.v) != variantText(source.FDefaultValue.v);
    if (userValue) {
        // Another product may not offer the value (a choice it lacks).
        try {
            checkFieldValue(*FCfg, variantText(source.FValue.v));
        } catch (const EData&) {
            userValue = false;
        }
    }
    // A value this field rejects falls back to this item's default; the active flag is copied
    // either way.
    FValue = userValue ? source.FValue : FDefaultValue;
    FActive = source.FActive;
}

void TDataItem::connect(TDataControl* ctrl) {
    // A null control disconnects the item; nothing is shown.
    FCtrl = ctrl;
    if (!ctrl) return;
    ctrl->showValue(FValue);
    ctrl->showReadonly(FReadonly);
    ctrl->showCaption(FCaption);
    // Visibility is only set in window mode 0 and for a field alone in its group of alternatives.
    if (FCfgAltListParent && FCfgAltListParent->count() == 1 && FParent.wndMode() == 0)
        ctrl->showVisible(FActive && FCfg->state() > ui::config::TCtrlState::csHide);
}

IDispatch* TDataItem::scriptObject() {
    if (!FScriptObject) {
        FScriptObject = new TItemScriptObject(*this);
        FScriptObject->AddRef();
    }
    return FScriptObject;
}

// ---- TChangeDataItem ----------------------------------------------------------

TChangeDataItem::TChangeDataItem(TDataSection& parent, const ui::config::TInputElementOppsett& cfg)
    : TDataItem(parent, cfg, nullptr) {}

// The position comes from the section, so it follows the row's place after sorting.
std::u16string TChangeDataItem::getListID() const {
    int index = FParent.indexOfItem(*this);
    return u"ENDRING[" + mirvo::text::intText(index) + u"]";
}

void TChangeDataItem::setDate(std::u16string_view date, bool fullyEdited) {
    // The date is checked first; the loan is marked changed only when the date differs, yet a
    // fully edited date is re-sorted even when unchanged.
    checkChangeDate(*FCfg, date);
    FLastEditNotCompleted = !fullyEdited;
    if (FDate != date) {
        FDate = date;
        FParent.parent().markChanged();
    }
    if (fullyEdited) static_cast<TChangesDataSection&>(FParent).sortRow(*this);
}

void TChangeDataItem::changeField(const ui::config::TInputElementOppsett& cfg) {
    // Trace: a row on field A holding "5" switches to B: ("A","5") is kept and B, without a kept
    // text, gets its default; switching back keeps B's text and restores "5".
    auto backup = [&](const std::u16string& id) {
        for (auto& entry : FEditBackup)
            if (mirvo::ui::script::sameText(entry.first, id)) return &entry;
        return static_cast<std::pair<std::u16string, std::u16string>*>(nullptr);
    };
    const std::u16string oldText = variantText(FValue.v);
    if (auto* entry = backup(FId)) entry->second = oldText;
    else FEditBackup.emplace_back(FId, oldText);
    setField(cfg);
    if (auto* entry = backup(FId)) FValue = TOleVariant::fromText(entry->second);
    else FValue = FDefaultValue;
    FParent.parent().markChanged();
}

std::u16string TChangeDataItem::getCalcText() const {
    std::u16string own = TDataItem::getCalcText();
    if (own.empty()) return {};
    // The date is added only when the item itself contributes.
    return u"ENDRDTO=" + FDate + u";" + own;
}

void TChangeDataItem::save(xml::TXMLElement& sectionElement) const {
    // Change rows are stored as "change" elements with field, value and date children rather than
    // under their ID.
    xml::TXMLElement& e = sectionElement.getList(u"change").add();
    e.getChild(u"field").setValue(FId);
    e.getChild(u"value").setValue(variantText(FValue.v));
    e.getChild(u"date").setValue(FDate);
}

void TChangeDataItem::load(const xml::TXMLElement& e) {
    const xml::TXMLElement* value = e.findChild(u"value");
    const xml::TXMLElement* date = e.findChild(u"date");
    auto text = value ? value->value() : std::nullopt;
    // Both texts are checked before either is stored, so a rejected file leaves the row unchanged;
    // a missing date loads as empty.
    if (text) checkFieldValue(*FCfg, *text);
    if (date) checkChangeDate(*FCfg, date->valueText());
    FValue = text ? TOleVariant::fromText(*text) : TOleVariant();
    FDate = date ? date->valueText() : std::u16string();
}

}  // namespace mirvo::mng
