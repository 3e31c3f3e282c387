/*
 * Implements the framework-loan automation object over a TRammelaan: vtable and Invoke calls both
 * reach input and result, which call the framework through callFramework so a thrown failure
 * becomes a code, and each result object carries the first non-zero code this object has seen.
 */
#include "calc/com/kav_rammelaan.h"

#include <vector>

#include "calc/boundary/calc_guard.h"
#include "calc/com/com_error.h"
#include "calc/com/mirvo_objects.h"
#include "calc/com/ole_strings.h"

namespace mirvo::com {

using boundary::callFramework;

TKavRammelaan::TKavRammelaan() : FLoan(std::make_unique<rammelaan::TRammelaan>()) {}
TKavRammelaan::~TKavRammelaan() = default;

HRESULT TKavRammelaan::setInput(BSTR field, VARIANT value) {
    return guarded([&] { input(stringView(field), inputText(value)); });
}

HRESULT TKavRammelaan::getResult(BSTR func, LONG param, IMirvoResult** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    return guarded([&] { *value = result(stringView(func), param); });
}

HRESULT TKavRammelaan::getError(IMirvoError** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    return S_OK;
}

void TKavRammelaan::input(std::u16string_view field, std::u16string_view text) {
    // One pair, passed as an input buffer of its own.
    std::u16string pair(field);
    pair += u'=';
    pair += text;
    const uint16_t code = callFramework(*FLoan, [&] { return FLoan->Input(pair); });
    // Codes 0, 7 and 3 in turn leave FErc at 7.
    if (FErc == 0) FErc = code;
}

TKavRammelaanResult* TKavRammelaan::result(std::u16string_view func, int32_t param) {
    // The buffer is zeroed so the text passed on ends at the first zero character the framework
    // leaves.
    std::vector<char16_t> buffer(kResultBufferChars, 0);
    const uint16_t code = callFramework(
        *FLoan, [&] { return FLoan->getResult(func, param, {buffer.data(), kResultBufferChars}); });
    if (FErc == 0) FErc = code;
    return new TKavRammelaanResult(FErc, std::u16string(buffer.data()));
}

std::span<const TDispMember> TKavRammelaan::members() const { return imirvoMembers(); }

void TKavRammelaan::invokeMember(DISPID id, VARIANT* args, VARIANT* out) {
    switch (id) {
        case DISPID_IMIRVO_SETINPUT:
            // dispInvoke has already coerced both arguments to BSTR, and for getResult the second
            // to VT_I4, as imirvoMembers declares.
            input(stringView(args[0].bstrVal), stringView(args[1].bstrVal));
            break;
        case DISPID_IMIRVO_GETRESULT:
            out->pdispVal = result(stringView(args[0].bstrVal), args[1].lVal);
            out->vt = VT_DISPATCH;
            break;
        case DISPID_IMIRVO_GETERROR:
            out->pdispVal = nullptr;
            out->vt = VT_DISPATCH;
            break;
    }
}

}  // namespace mirvo::com
