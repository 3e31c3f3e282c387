/*
 * Builds the objects that field scripts use to reach a loan's data. An item object publishes
 * properties and methods over one field. A section object resolves a name to the item object of
 * the first section holding that ID, or to a window or available-fields object. Every value a
 * script writes goes through TItemScriptObject::setValue: it turns a non-text date value into text
 * in the field's format and notifies the section only when the item reports a change. The date
 * helpers read the field's text in its format, change a part, keep the day within the month and
 * write the result back.
 */
#include "app/mng/data_scripts.h"

#include <cmath>

#include "app/mng/data_section.h"
#include "app/mng/product_data.h"
#include "common/text/numtext.h"
#include "common/utils/dates.h"

namespace mirvo::mng {

using mirvo::ui::script::TDispatchObjectNew;
using mirvo::ui::script::TNameMapDispatch;
using mirvo::ui::script::TOleVariant;
using mirvo::ui::script::TPublishedInfo;
using mirvo::ui::script::variantNumber;
using mirvo::ui::script::variantText;
using mirvo::utils::Datorec;
using mirvo::utils::EKavelin;
using Args = std::span<const TOleVariant>;

namespace {

// Text counts as true for "true" or "ja", and for any non-empty text other than "0" and "false",
// compared with sameText. So "" and "0" are false and "abc" is true. Types other than bool and
// text are true when their number is nonzero.
bool variantBool(const VARIANT& v) {
    if (v.vt == VT_BOOL) return v.boolVal != 0;
    if (v.vt == VT_BSTR) {
        std::u16string t = variantText(v);
        return mirvo::ui::script::sameText(t, u"true") || mirvo::ui::script::sameText(t, u"ja") ||
               (!t.empty() && t != u"0" && !mirvo::ui::script::sameText(t, u"false"));
    }
    return variantNumber(v) != 0;
}

TOleVariant noValue() { return {}; }

// beginUpdate and endUpdate of a section's window.
class TWindowScriptObject : public TDispatchObjectNew {
public:
    explicit TWindowScriptObject(TDataSection& section) {
        publish({u"beginUpdate", {}, {}, [&section](Args) { section.beginUpdate(); return noValue(); }});
        // endUpdate is passed on only while the section reports an update, so an extra endUpdate
        // from a script does nothing to the count.
        publish({u"endUpdate", {}, {}, [&section](Args) {
                     if (section.updating()) section.endUpdate();
                     return noValue();
                 }});
    }
};

// One field of a "Changes" window: its label and whether it is offered.
class TFieldCfgScriptObject : public TDispatchObjectNew {
public:
    TFieldCfgScriptObject(TDataSection& section, ui::config::TInputElementOppsett& field) {
        // A "Changes" section can hold several rows for the same field, so every row whose ID
        // matches is visited.
        auto rows = [&section, &field](const std::function<void(TDataItem&)>& f) {
            for (size_t i = 0; i < section.count(); ++i)
                if (mirvo::ui::script::sameText(section.getItem(i).id(), field.ID())) f(section.getItem(i));
        };
        publish({u"caption", [&field] { return TOleVariant::fromText(field.labelText()); },
                 [&field, rows](const VARIANT& v) {
                     const std::u16string text = variantText(v);
                     field.setLabelText(text);
                     rows([&](TDataItem& row) { row.setCaption(text); });
                 },
                 {}});
        publish({u"active", [&field] { return TOleVariant::fromBool(field.state() != ui::config::TCtrlState::csNone); },
                 [&field, rows](const VARIANT& v) {
                     const bool on = variantBool(v);
                     field.setState(on ? ui::config::TCtrlState::csInput : ui::config::TCtrlState::csDisabled);
                     rows([&](TDataItem& row) { row.setActive(on); });
                 },
                 {}});
    }
};

// The fields of a "Changes" window by ID, and "wnd".
class TAvailableScriptObject : public TNameMapDispatch {
public:
    explicit TAvailableScriptObject(TDataSection& section) : FSection(section) {}

protected:
    // Each access builds a new dispatch object. Any name other than "wnd" must be an input element
    // in the section's configuration, or the call fails.
    TOleVariant invokeName(const std::u16string& name, WORD flags, Args) override {
        if (flags & DISPATCH_PROPERTYPUT) throw EKavelin(u"Kan ikke sette " + name);
        if (mirvo::ui::script::sameText(name, u"wnd"))
            return TOleVariant::fromDispatch(new TWindowScriptObject(FSection));
        ui::config::TInputElementOppsett* field = FSection.cfg().getInputElement(name);
        if (!field) throw EKavelin(u"Unknown name: " + name);
        return TOleVariant::fromDispatch(new TFieldCfgScriptObject(FSection, *field));
    }

private:
    TDataSection& FSection;
};

// A date field without its own input format is read and written as DD.MM.YYYY.
std::u16string dateFormatOf(const TDataItem& item) {
    const std::u16string& fmt = item.cfg().inputFmt();
    return fmt.empty() ? std::u16string(u"DD.MM.YYYY") : fmt;
}

}  // namespace

// ---- TItemScriptObject --------------------------------------------------------------

TItemScriptObject::TItemScriptObject(TDataItem& item) : FItem(&item) {
    publish({u"value", [this] { return this->item().value(); }, [this](const VARIANT& v) { setValue(v); }, {}});
    publish({u"fmtValue", [this] { return TOleVariant::fromText(this->item().fmtValue()); }, {}, {}});
    publish({u"defaultValue", [this] { return this->item().defaultValue(); }, {}, {}});
    publish({u"caption", [this] { return TOleVariant::fromText(this->item().caption()); },
             [this](const VARIANT& v) { this->item().setCaption(variantText(v)); }, {}});
    publish({u"active", [this] { return TOleVariant::fromBool(this->item().active()); },
             [this](const VARIANT& v) {
                 TDataItem& it = this->item();
                 const bool on = variantBool(v);
                 if (on == it.active()) return;
                 it.setActive(on);
                 it.parent().parent().markChanged();
             },
             {}});
    // A numeric zero counts as null just like empty text, and var types not listed here throw.
    publish({u"isNull",
             [this] {
                 TOleVariant v = this->item().value();
                 switch (v.type()) {
                     case VT_EMPTY: case VT_NULL: return TOleVariant::fromBool(true);
                     case VT_BSTR: return TOleVariant::fromBool(variantText(v.v).empty());
                     case VT_I2: case VT_I4: case VT_I8: case VT_R4: case VT_R8: case VT_CY: case VT_UI1:
                     case VT_INT: case VT_BOOL:
                         return TOleVariant::fromBool(variantNumber(v.v) == 0);
                     default:
                         throw EKavelin(u"isNull property not supported for var type " + mirvo::text::intText(v.type()));
                 }
             },
             {}, {}});
    // Parts of a date field's value.
    auto part = [this](int which) {
        return TPublishedInfo{
            which == 0 ? u"day" : which == 1 ? u"month" : u"year",
            [this, which] {
                // A value that does not parse in the field's format, or a missing date, reads as
                // 0. Writing a part goes through changeDate: writing month 2 into 31.01.2024 gives
                // 29.02.2024, because the day is clamped.
                Datorec d;
                if (!mirvo::utils::strTilDato(this->item().valueText(), dateFormatOf(this->item()), d) || d.missing())
                    return TOleVariant::fromInt(0);
                return TOleVariant::fromInt(which == 0 ? d.day() : which == 1 ? d.month() : d.year());
            },
            [this, which](const VARIANT& v) {
                const int n = int(variantNumber(v));
                changeDate([&](int& y, int& m, int& d) { (which == 0 ? d : which == 1 ? m : y) = n; });
            },
            {}};
    };
    publish(part(0));
    publish(part(1));
    publish(part(2));
    publish({u"clear", {}, {}, [this](Args) {
                 // Clearing writes empty text through setValue, so a change still notifies the
                 // section.
                 setValue(TOleVariant::fromText(u"").v);
                 return noValue();
             }});
    publish({u"setToday", {}, {}, [this](Args) {
                 const std::u16string today = mirvo::utils::datostr(mirvo::utils::dagensDato(), dateFormatOf(this->item()));
                 setValue(TOleVariant::fromText(today).v);
                 return noValue();
             }});
    publish({u"addMonths", {}, {}, [this](Args args) {
                 if (args.size() != 1) throw EKavelin(u"addMonths trenger ett argument");
                 const int n = int(variantNumber(args[0].v));
                 changeDate([n](int& y, int& m, int&) {
                     // The sum is counted in months from year 0. Adding 1 to 31.01.2023 gives
                     // 2023*12+0+1, so y=2023 and m=2, and the day is clamped to 28. Subtracting 1
                     // from January 2023 gives y=2022 and m=12.
                     const int months = y * 12 + (m - 1) + n;
                     y = months / 12;
                     m = months % 12 + 1;
                 });
                 return noValue();
             }});
}

// After detach, every property and method fails with this message.
TDataItem& TItemScriptObject::item() const {
    if (!FItem) throw EKavelin(u"Feltet finnes ikke lenger");
    return *FItem;
}

void TItemScriptObject::setValue(const VARIANT& v) {
    TDataItem& it = item();
    TOleVariant value(v);
    // A date field takes a date (or day number) as text in its format.
    if (it.cfg().kind() == ui::config::TCtrlKind::ckDatetime && v.vt != VT_BSTR && v.vt != VT_EMPTY && v.vt != VT_NULL) {
        // A number is taken as a day number, and its fraction (the time of day) is dropped before
        // the value is formatted in the field's format.
        const double day = std::floor(variantNumber(v));
        value = TOleVariant::fromText(
            mirvo::utils::datostr(mirvo::utils::intdate2dato(mirvo::utils::TIntDate(day)), dateFormatOf(it)));
    }
    // Only a change reported by the item reaches notifyItemChanged, so writing an equal value
    // fires no events.
    if (it.setValue(value)) it.parent().notifyItemChanged(it);
}

void TItemScriptObject::changeDate(const std::function<void(int& y, int& m, int& d)>& f) {
    TDataItem& it = item();
    Datorec date;
    // Changing a part of an empty or invalid date fails rather than building a date from nothing.
    if (!mirvo::utils::strTilDato(it.valueText(), dateFormatOf(it), date) || !mirvo::utils::okdato(date))
        throw EKavelin(u"Feltet " + it.id() + u" har ingen gyldig dato");
    int y = date.year(), m = date.month(), d = date.day();
    f(y, m, d);
    // The month and year are checked only after f has run, so f may push them out of range. The
    // day is then clamped to the length of the month.
    if (m < 1 || m > 12 || y < 1 || y > 9999) throw EKavelin(u"Ugyldig dato i feltet " + it.id());
    d = std::clamp(d, 1, mirvo::utils::dagerimnd(y, m));
    setValue(TOleVariant::fromText(mirvo::utils::datostr(Datorec::ymd(y, m, d), dateFormatOf(it))).v);
}

// ---- TSectionScriptObject ----------------------------------------------------------------

TSectionScriptObject::TSectionScriptObject(TDataSection& section) : FSections{&section} {}

// The "$" object: every section of the loan in order, so a field ID resolves to the first section
// that holds it.
TSectionScriptObject::TSectionScriptObject(TDatasections& loan) {
    for (size_t i = 0; i < loan.count(); ++i) FSections.push_back(&loan.getItem(i));
}

TOleVariant TSectionScriptObject::invokeName(const std::u16string& name, WORD flags, Args) {
    if (flags & DISPATCH_PROPERTYPUT) throw EKavelin(u"Kan ikke sette " + name + u"; bruk " + name + u".value");
    const bool single = FSections.size() == 1;
    // With several sections, "wnd" refers to the first one. "available" is answered only for a
    // single section of the changes-array kind, and otherwise falls through to the field lookup.
    if (mirvo::ui::script::sameText(name, u"wnd") && !FSections.empty())
        return TOleVariant::fromDispatch(new TWindowScriptObject(*FSections.front()));
    if (mirvo::ui::script::sameText(name, u"available") && single) {
        TDataSection& section = *FSections.front();
        if (section.kind() != ui::config::TWndKind::wkChangesArray)
            throw EKavelin(u"property available er ikke tilgjengelig for seksjon \"" + section.ID() + u"\"");
        return TOleVariant::fromDispatch(new TAvailableScriptObject(section));
    }
    for (TDataSection* section : FSections)
        if (TDataItem* item = section->getData(name)) return TOleVariant::fromDispatch(item->scriptObject());
    throw EKavelin(u"Unknown name: " + name);
}

}  // namespace mirvo::mng
