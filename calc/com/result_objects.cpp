/*
 * Implements the automation result and error objects. Each property getter goes through
 * getProperty, and invokeMember answers the same reads for late-bound calls by writing straight
 * into a VARIANT. Both paths read the stored code FErc and text FResult through the same helpers,
 * so a getter and its DISPID give the same value. Error text is virtual: TMirvoResult and
 * TMirvoError use the loan table, TKavRammelaanResult the framework table, each cut to its own
 * limit.
 */
#include "calc/com/result_objects.h"

#include "calc/com/com_error.h"
#include "calc/com/ole_strings.h"
#include "calc/com/result_value.h"
#include "calc/errors/calc_errors.h"

namespace mirvo::com {

namespace {

// Longest error texts the result objects give.
constexpr size_t kLoanErrorChars = 1000;
constexpr size_t kFrameworkErrorChars = 5000;

// Truncates to at most chars UTF-16 code units and returns shorter text unchanged, so a 1200-unit
// loan message comes back as its first 1000 units.
std::u16string cut(std::u16string text, size_t chars) {
    if (text.size() > chars) text.resize(chars);
    return text;
}

// The code is narrowed to 16 bits before the lookup, so only the low 16 bits of erc choose the
// text.
std::u16string loanErrorMessage(int32_t erc) { return cut(errors::loanErrorText(uint16_t(erc)), kLoanErrorChars); }

// Writes a property value, or leaves the out-parameter cleared on failure.
template <class T, class F>
HRESULT getProperty(T* out, F&& value) {
    if (!out) return E_POINTER;
    *out = T{};
    // The read runs inside guarded, and its HRESULT is what the getter returns; *out is assigned
    // only after value() returns.
    return guarded([&] { *out = value(); });
}

// invokeMember switches on these same DISPIDs, so a row added here needs a matching case there.
constexpr TDispMember kResultMembers[] = {
    {DISPID_IMIRVORESULT_ERRORCODE, u"errorCode", true, 0, {}},
    {DISPID_IMIRVORESULT_ERRORMSG, u"errorMsg", true, 0, {}},
    {DISPID_IMIRVORESULT_ASSTRING, u"asString", true, 0, {}},
    {DISPID_IMIRVORESULT_ASINT, u"asInt", true, 0, {}},
    {DISPID_IMIRVORESULT_ASDOUBLE, u"asDouble", true, 0, {}},
    {DISPID_IMIRVORESULT_ASDATE, u"asDate", true, 0, {}},
};

constexpr TDispMember kErrorMembers[] = {
    {DISPID_IMIRVOERROR_ERRORCODE, u"errorCode", true, 0, {}},
    {DISPID_IMIRVOERROR_ERRORMSG, u"errorMsg", true, 0, {}},
};

// Overwrites the VARIANT without clearing what it held, so result must not own a value yet.
void setLong(VARIANT* v, int32_t value) {
    v->vt = VT_I4;
    v->lVal = value;
}

void setText(VARIANT* v, std::u16string_view text) {
    // The new string becomes owned by the VARIANT, and whoever clears that VARIANT frees it.
    v->bstrVal = newString(text);
    v->vt = VT_BSTR;
}

}  // namespace

// ---- TResultObject ----------------------------------------------------------

HRESULT TResultObject::get_errorCode(LONG* value) {
    return getProperty(value, [&] { return FErc; });
}

HRESULT TResultObject::get_errorMsg(BSTR* value) {
    return getProperty(value, [&] { return newString(errorText()); });
}

HRESULT TResultObject::get_asString(BSTR* value) {
    return getProperty(value, [&] { return newString(FResult); });
}

HRESULT TResultObject::get_asInt(LONG* value) {
    return getProperty(value, [&] { return resultAsInt(FResult); });
}

HRESULT TResultObject::get_asDouble(double* value) {
    return getProperty(value, [&] { return resultAsDouble(FResult); });
}

HRESULT TResultObject::get_asDate(DATE* value) {
    // For TMirvoResult, a result that is not a DD.MM.YY date makes resultAsDate throw inside
    // guarded; TKavRammelaanResult gives 0.
    return getProperty(value, [&] { return dateValue(); });
}

std::span<const TDispMember> TResultObject::members() const { return kResultMembers; }

// args is ignored because every member is a read-only property, and an id not in the switch leaves
// result as it was.
void TResultObject::invokeMember(DISPID id, VARIANT*, VARIANT* result) {
    switch (id) {
        case DISPID_IMIRVORESULT_ERRORCODE: setLong(result, FErc); break;
        case DISPID_IMIRVORESULT_ERRORMSG: setText(result, errorText()); break;
        case DISPID_IMIRVORESULT_ASSTRING: setText(result, FResult); break;
        case DISPID_IMIRVORESULT_ASINT: setLong(result, resultAsInt(FResult)); break;
        case DISPID_IMIRVORESULT_ASDOUBLE:
            result->dblVal = resultAsDouble(FResult);
            result->vt = VT_R8;
            break;
        case DISPID_IMIRVORESULT_ASDATE:
            result->date = dateValue();
            result->vt = VT_DATE;
            break;
    }
}

std::u16string TMirvoResult::errorText() const { return loanErrorMessage(FErc); }

DATE TMirvoResult::dateValue() const { return resultAsDate(FResult); }

std::u16string TKavRammelaanResult::errorText() const {
    return cut(errors::frameworkErrorText(uint16_t(FErc)), kFrameworkErrorChars);
}

// ---- TMirvoError ------------------------------------------------------------

HRESULT TMirvoError::get_errorCode(LONG* value) {
    return getProperty(value, [&] { return FErc; });
}

HRESULT TMirvoError::get_errorMsg(BSTR* value) {
    return getProperty(value, [&] { return newString(loanErrorMessage(FErc)); });
}

std::span<const TDispMember> TMirvoError::members() const { return kErrorMembers; }

void TMirvoError::invokeMember(DISPID id, VARIANT*, VARIANT* result) {
    // Any id other than the error code, including an unknown one, yields the message text.
    if (id == DISPID_IMIRVOERROR_ERRORCODE) setLong(result, FErc);
    else setText(result, loanErrorMessage(FErc));
}

}  // namespace mirvo::com
