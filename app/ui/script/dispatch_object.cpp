/*
 * Implements `IDispatch` for the script-visible objects on top of a list of member names. A
 * member's DISPID is its position plus 1, so DISPID 0 is never handed out. `GetIDsOfNames` turns a
 * name into a DISPID through the virtual `memberIndex`. `Invoke` checks the call's shape, reverses
 * the caller's argument order and hands a zero-based index to the virtual `invokeMember`.
 * Exceptions thrown by a member are turned back into `HRESULT` codes, and the `EXCEPINFO` is
 * filled where applicable. `TNameMapDispatch` grows its name list on demand, and
 * `TAttachedPropertyList` forwards to an external property list that decides which members are
 * methods.
 */
#include "app/ui/script/dispatch_object.h"

#include "common/text/encoding.h"

namespace mirvo::ui::script {

namespace {

// Fills the caller's `EXCEPINFO` for a `DISP_E_EXCEPTION` reply. The struct is zeroed first so
// that every field not set here (help file, help context, deferred fill-in) reads as empty. The
// strings are newly allocated and become the caller's to free.
void fillException(EXCEPINFO* excep, std::u16string_view description) {
    if (!excep) return;
    *excep = EXCEPINFO{};
    excep->scode = DISP_E_EXCEPTION;
    excep->bstrSource = SysAllocString(u"Kavelin.ActiveX");
    excep->bstrDescription = SysAllocStringLen(description.data(), UINT(description.size()));
}

}  // namespace

// ---- TDispatchObject ---------------------------------------------------------

HRESULT TDispatchObject::QueryInterface(REFIID riid, void** ppv) {
    // Both `IUnknown` and `IDispatch` return the same `IDispatch` pointer, so identity comparisons
    // through `IUnknown` stay consistent. The `AddRef` gives the caller the reference it must
    // release.
    if (!ppv) return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDispatch)) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// A count of 0 tells callers there is no type information, which is why `GetTypeInfo` answers
// `DISP_E_BADINDEX` for any index.
HRESULT TDispatchObject::GetTypeInfoCount(UINT* count) {
    if (!count) return E_INVALIDARG;
    *count = 0;
    return S_OK;
}

HRESULT TDispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}

// Only the first name is looked up; the others would be parameter names. For example, with
// `FNames` = {"Width", "Height"}, asking for "Height" gives index 1 and DISPID 2.
HRESULT TDispatchObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!IsEqualGUID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        // Every entry after the first is a named-argument name, and none are supported. Each gets
        // `DISPID_UNKNOWN`, and the whole call answers `DISP_E_UNKNOWNNAME` while the first name's
        // id is still filled in.
        if (i > 0 || !names[i]) {
            hr = DISP_E_UNKNOWNNAME;  // named arguments are not offered
            continue;
        }
        int index = -1;
        // `memberIndex` is virtual and may throw; for example, an override may grow a container.
        // COM must not let C++ exceptions cross the interface, so any exception becomes `E_FAIL`.
        try {
            index = memberIndex(std::u16string_view(names[i], text::wideLength(names[i])));
        } catch (...) {
            return E_FAIL;
        }
        if (index < 0) hr = DISP_E_UNKNOWNNAME;
        else ids[i] = index + 1;
    }
    return hr;
}

int TDispatchObject::memberIndex(std::u16string_view name) {
    for (size_t i = 0; i < FNames.size(); ++i)
        if (sameText(FNames[i], name)) return int(i);
    return -1;
}

std::u16string TDispatchObject::memberName(int index) const { return FNames.at(index); }

HRESULT TDispatchObject::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* excep, UINT* argErr) {
    if (!IsEqualGUID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    // The DISPID is checked against the live `memberCount`. For an object with 3 members, only
    // DISPIDs 1 to 3 reach `invokeMember`, as indexes 0 to 2.
    if (id < 1 || id > memberCount()) return DISP_E_MEMBERNOTFOUND;
    // The result is initialised before anything can fail, so the caller never sees garbage in it.
    if (result) VariantInit(result);
    try {
        std::vector<TOleVariant> args;
        const UINT total = params ? params->cArgs : 0;
        const UINT named = params ? params->cNamedArgs : 0;
        // A property write must come as exactly one argument named `DISPID_PROPERTYPUT`. `PUTREF`
        // is folded into `PUT`, so members see only one kind of write.
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            // The value is the one named argument DISPID_PROPERTYPUT.
            if (total != 1 || named != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                return DISP_E_BADPARAMCOUNT;
            args.emplace_back(params->rgvarg[0]);
            flags = DISPATCH_PROPERTYPUT;
        } else {
            if (named > 0) return DISP_E_NONAMEDARGS;
            // `rgvarg` holds the arguments last first. For `f(a, b)`, `rgvarg[0]` is b and
            // `rgvarg[1]` is a; counting `i` down from `total` yields a, b in written order.
            for (UINT i = total; i-- > 0;) args.emplace_back(params->rgvarg[i]);
            // Only the method and property-read bits are kept, and a call may carry both. A call
            // with neither bit left answers `DISP_E_MEMBERNOTFOUND`.
            flags &= DISPATCH_METHOD | DISPATCH_PROPERTYGET;
            if (!flags) return DISP_E_MEMBERNOTFOUND;
        }
        TOleVariant r = invokeMember(id - 1, flags, args);
        if (result) r.moveTo(result);
        return S_OK;
    } catch (const EDispError& e) {
        if (argErr) *argErr = 0;
        return e.code();
    } catch (const utils::EKavelin& e) {
        fillException(excep, e.message());
    } catch (const std::exception& e) {
        fillException(excep, text::fromUtf8(e.what()));
    }
    return DISP_E_EXCEPTION;
}

// ---- TNameMapDispatch -------------------------------------------------------------

int TNameMapDispatch::memberIndex(std::u16string_view name) {
    int index = TDispatchObject::memberIndex(name);
    if (index >= 0) return index;
    FNames.emplace_back(name);
    return int(FNames.size()) - 1;
}

TOleVariant TNameMapDispatch::invokeMember(int index, WORD flags, std::span<const TOleVariant> args) {
    return invokeName(FNames.at(index), flags, args);
}

// ---- TAttachedPropertyList -----------------------------------------------------------

TOleVariant TAttachedPropertyList::invokeMember(int index, WORD flags, std::span<const TOleVariant> args) {
    if (flags & DISPATCH_PROPERTYPUT) {
        if (FList->isMethod(index)) throw EDispError(DISP_E_MEMBERNOTFOUND);
        FList->setValue(index, args[0].v);
        return {};
    }
    if (FList->isMethod(index)) {
        if (!(flags & DISPATCH_METHOD)) throw EDispError(DISP_E_MEMBERNOTFOUND);
        return FList->call(index, args);
    }
    // A property read may come as a combined call without arguments.
    if (!args.empty()) throw EDispError(DISP_E_BADPARAMCOUNT);
    // A read reaches this point with `PROPERTYGET`, `METHOD` or both. For example, `obj.Width()`
    // with no arguments reads the property, while `obj.Width(1)` answers `DISP_E_BADPARAMCOUNT`.
    return FList->getValue(index);
}

}  // namespace mirvo::ui::script
