// Failures inside automation methods that are not result codes. They leave
// a vtable method as its HRESULT and an Invoke as DISP_E_EXCEPTION with the
// message in EXCEPINFO.
#pragma once

#include <exception>
#include <string>

#include "common/utils/error.h"
#include "mirvo32_com.h"

namespace mirvo::com {

class EAutomation : public utils::EKavelin {
public:
    EAutomation(HRESULT hr, std::u16string message) : EKavelin(std::move(message)), FHr(hr) {}
    HRESULT hr() const { return FHr; }

private:
    HRESULT FHr;
};

// The HRESULT and message of the failure in flight (call from a catch block).
struct TFailure {
    HRESULT hr;
    std::u16string message;
};
TFailure currentFailure();

// Runs body; a failure becomes its HRESULT.
template <class F>
HRESULT guarded(F&& body) noexcept {
    try {
        body();
        return S_OK;
    } catch (...) {
        return currentFailure().hr;
    }
}

}  // namespace mirvo::com
