// The C interface of libmirvo32.so: thin shells over the three calculators.
// Nothing leaves these functions as an exception; every failure becomes a
// result code whose text the geterror functions give.
#include "mirvo32.h"

#include <algorithm>
#include <string>
#include <vector>

#include "calc/boundary/calc_guard.h"
#include "calc/com/com_server.h"
#include "calc/errors/calc_errors.h"
#include "calc/loan/calc_loan.h"
#include "calc/portfolio/portfolio.h"
#include "calc/rammelaan/rammelaan.h"
#include "calc/shared/beholde.h"
#include "common/text/casing.h"
#include "common/text/encoding.h"

using mirvo::shared::Beholde;
using mirvo::loan::TCalcLoan;
using mirvo::portfolio::TPortfolio;
using mirvo::shared::TResultDest;
using mirvo::rammelaan::TRammelaan;
namespace text = mirvo::text;

namespace {

// Returned by MVgetversion; kFrameworkVersion is returned by RLgetVersion.
constexpr uint16_t kLoanVersion = 300;
constexpr uint16_t kFrameworkVersion = 400;
// Staging buffers of the narrow bridges, in characters.
constexpr uint32_t kLoanAnsiBuffer = 100001;
// Framework narrow results are cut to at most 5000 characters plus the terminator. Loan and
// portfolio narrow results are bounded by the 16-bit mask in narrowResult first.
constexpr uint32_t kFrameworkAnsiBuffer = 5001;
// Longest result identifier the narrow bridges pass on.
constexpr size_t kMaxFuncId = 100;

// There is no check of the handle's kind: a handle from another initialize function is simply read
// as this type.
TCalcLoan* loanOf(void* h) { return static_cast<TCalcLoan*>(h); }
TPortfolio* portfolioOf(void* h) { return static_cast<TPortfolio*>(h); }
TRammelaan* frameworkOf(void* h) { return static_cast<TRammelaan*>(h); }

// A null pointer gives an empty view, so a null input or identifier acts like an empty text.
std::u16string_view wide(const char16_t* s) {
    return s ? std::u16string_view(s, text::wideLength(s)) : std::u16string_view();
}

// Narrow text is read as Windows-1252 and widened, so the narrow exports feed the same wide code
// paths.
std::u16string narrowToWide(const char* s) { return s ? text::fromCp1252(s) : std::u16string(); }

using mirvo::errors::kNullHandle;

// A null handle is answered with its own code, at every export.
uint32_t guardLoan(TCalcLoan* loan, auto&& body) {
    // The body never runs on a null handle; the caller gets kNullHandle (199) directly.
    return loan ? mirvo::boundary::callLoan(*loan, body) : kNullHandle;
}
uint32_t guardPortfolio(TPortfolio* pf, auto&& body) {
    return pf ? mirvo::boundary::callPortfolio(*pf, body) : kNullHandle;
}
uint32_t guardFramework(TRammelaan* rl, auto&& body) {
    return rl ? mirvo::boundary::callFramework(*rl, body) : kNullHandle;
}

// A result request without a calculator: an empty text and the code.
template <class Char>
uint32_t withoutHandle(Char* dest, uint32_t buffLen) {
    // The destination is blanked only when there is a buffer with room, so a buffLen of 0 writes
    // nothing.
    if (dest && buffLen > 0) dest[0] = 0;
    return kNullHandle;
}

// A private wide buffer for the narrow bridges, reused between calls.
std::vector<char16_t>& stagingBuffer(uint32_t chars) {
    // One buffer per thread, so narrow calls on separate handles in different threads never share
    // staging space. The buffer only grows, so earlier contents may remain past the current text.
    thread_local std::vector<char16_t> buffer;
    if (buffer.size() < chars) buffer.resize(chars);
    return buffer;
}

// Copies a wide text into the caller's narrow buffer of `capacity` bytes,
// terminator included. The wide call normally kept it below the capacity;
// the cut here guarantees that nothing lands outside the buffer whatever the
// capacity (0 writes nothing at all).
void copyNarrow(const char16_t* src, char* dest, uint32_t capacity) {
    if (!dest || capacity == 0) return;
    std::string narrow = text::toCp1252(wide(src));
    // The cut is in bytes after conversion. For example, capacity 4 with "abcdef" leaves "abc" and
    // the terminator.
    size_t n = std::min<size_t>(narrow.size(), capacity - 1);
    std::copy_n(narrow.begin(), n, dest);
    dest[n] = 0;
}

// The narrow result bridge shared by all three calculators.
template <class WideCall>
uint32_t narrowResult(const char* funcID, char* dest, uint32_t buffLen, uint32_t staging,
                      WideCall&& call) {
    std::u16string id = narrowToWide(funcID);
    // Identifiers longer than 100 characters are cut before the wide call sees them.
    if (id.size() > kMaxFuncId) id.resize(kMaxFuncId);
    // Only the low 16 bits of buffLen count, capped by the staging size. For example, buffLen 300
    // with the framework staging gives 300, and buffLen 8000 gives 5001.
    uint32_t len = std::min<uint32_t>(buffLen & 0xFFFF, staging);
    auto& buffer = stagingBuffer(staging);
    // Blanked first, so a wide call that writes nothing leaves an empty text instead of the
    // staging leftovers.
    buffer[0] = 0;
    uint32_t code = call(id.c_str(), buffer.data(), len);
    // On any failure the caller gets an empty text with the code, never a partial result.
    if (code != 0) buffer[0] = 0;
    // The copy uses the caller's full buffLen as its capacity; the cut inside copyNarrow keeps it
    // within the buffer.
    copyNarrow(buffer.data(), dest, buffLen);
    return code;
}

// The narrow error bridge: the wide text, cut to the capacity, then converted.
template <class WideText>
void narrowError(char* dest, uint16_t capacity, uint32_t staging, WideText&& fetch) {
    // For a null or zero-sized destination the error text is not even fetched.
    if (!dest || capacity == 0) return;
    uint32_t len = std::min<uint32_t>(capacity, staging);
    auto& buffer = stagingBuffer(staging);
    buffer[0] = 0;
    // The fetch writes into the thread's staging buffer, cut to len, before conversion.
    fetch(buffer.data(), len);
    copyNarrow(buffer.data(), dest, capacity);
}

void writeText(const std::u16string& s, char16_t* dest, uint32_t capacity) {
    TResultDest{dest, capacity}.writeCut(s);
}

}  // namespace

extern "C" {

// ---- Loan calculator ------------------------------------------------------

void* MVinitialize(void) {
    try {
        // A failing allocation or constructor yields a null handle, which every other export
        // answers with kNullHandle.
        return new TCalcLoan();
    } catch (...) {
        return nullptr;
    }
}

// Deleting a null pointer does nothing, so a null handle is ignored.
void MVterminate(void* handle) { delete loanOf(handle); }

uint32_t MVinput_w(void* handle, const char16_t* input) {
    TCalcLoan* loan = loanOf(handle);
    return guardLoan(loan, [&] { return loan->Input(wide(input)); });
}

uint32_t MVinput(void* handle, const char* input) {
    TCalcLoan* loan = loanOf(handle);
    return guardLoan(loan, [&] { return loan->Input(narrowToWide(input)); });
}

uint32_t MVgetresult_w(void* handle, const char16_t* funcID, uint16_t funcParam, char16_t* dest,
                       uint32_t buffLen) {
    TCalcLoan* loan = loanOf(handle);
    // The explicit check also blanks dest; guardLoan alone would only return the code.
    if (!loan) return withoutHandle(dest, buffLen);
    return guardLoan(loan, [&] { return loan->getResult(wide(funcID), funcParam, {dest, buffLen}); });
}

uint32_t MVgetfmtresult_w(void* handle, const char16_t* funcID, uint16_t funcParam, char16_t* dest,
                          uint32_t buffLen) {
    TCalcLoan* loan = loanOf(handle);
    if (!loan) return withoutHandle(dest, buffLen);
    // The engine's formatertOutput flag and true are handed to fmt before the plain export runs,
    // and fmt lives until that call returns. Formatted and plain results therefore share one path.
    Beholde<bool> fmt(loan->motor().formatertOutput, true);
    return MVgetresult_w(handle, funcID, funcParam, dest, buffLen);
}

uint32_t MVgetresult(void* handle, const char* funcID, uint16_t funcParam, char* dest,
                     uint32_t buffLen) {
    TCalcLoan* loan = loanOf(handle);
    if (!loan) return withoutHandle(dest, buffLen);
    // The narrow path runs the wide export inside its own guard, so the handle passes a second
    // guard in the nested MVgetresult_w.
    return guardLoan(loan, [&] {
        return narrowResult(funcID, dest, buffLen, kLoanAnsiBuffer,
                            [&](const char16_t* id, char16_t* buf, uint32_t len) {
                                return MVgetresult_w(handle, id, funcParam, buf, len);
                            });
    });
}

uint32_t MVgetfmtresult(void* handle, const char* funcID, uint16_t funcParam, char* dest,
                        uint32_t buffLen) {
    TCalcLoan* loan = loanOf(handle);
    if (!loan) return withoutHandle(dest, buffLen);
    // Goes through the narrow MVgetresult, which in turn reaches MVgetresult_w with the flag still
    // held.
    Beholde<bool> fmt(loan->motor().formatertOutput, true);
    return MVgetresult(handle, funcID, funcParam, dest, buffLen);
}

void MVgeterror_w(uint16_t code, char16_t* dest, uint32_t capacity) {
    try {
        writeText(mirvo::errors::loanErrorText(code), dest, capacity);
    } catch (...) {
        // If building the text throws, the destination is cleared through TResultDest instead.
        TResultDest{dest, capacity}.clear();
    }
}

void MVgeterror(uint16_t code, char* dest, uint16_t capacity) {
    try {
        narrowError(dest, capacity, kLoanAnsiBuffer,
                    [&](char16_t* buf, uint32_t len) { MVgeterror_w(code, buf, len); });
    } catch (...) {
        // Even on a failure only the terminator is written, and only when there is room for it.
        if (dest && capacity) dest[0] = 0;
    }
}

uint32_t MVgeterrorcode(void* handle) {
    TCalcLoan* loan = loanOf(handle);
    return guardLoan(loan, [&] { return loan->getErrorCode(); });
}

uint16_t MVgetversion(void) { return kLoanVersion; }

// ---- Portfolio ------------------------------------------------------------

void* PFinitialize(void) {
    try {
        return new TPortfolio();
    } catch (...) {
        return nullptr;
    }
}

void PFterminate(void* portfolio) { delete portfolioOf(portfolio); }

void PFadd(void* portfolio, void* loan) {
    TPortfolio* pf = portfolioOf(portfolio);
    guardPortfolio(pf, [&] {
        // The loan pointer is passed on to add unchanged, even when it is null.
        pf->add(loanOf(loan));
        // Gives the guard a result; PFadd itself drops the code.
        return 0u;
    });
}

uint32_t PFgetresult_w(void* portfolio, const char16_t* funcID, uint16_t funcParam, char16_t* dest,
                       uint32_t buffLen) {
    TPortfolio* pf = portfolioOf(portfolio);
    if (!pf) return withoutHandle(dest, buffLen);
    return guardPortfolio(pf, [&] { return pf->getResult(wide(funcID), funcParam, {dest, buffLen}); });
}

uint32_t PFgetfmtresult_w(void* portfolio, const char16_t* funcID, uint16_t funcParam,
                          char16_t* dest, uint32_t buffLen) {
    TPortfolio* pf = portfolioOf(portfolio);
    if (!pf) return withoutHandle(dest, buffLen);
    Beholde<bool> fmt(pf->FFormatertOutput, true);
    return PFgetresult_w(portfolio, funcID, funcParam, dest, buffLen);
}

uint32_t PFgetresult(void* portfolio, const char* funcID, uint16_t funcParam, char* dest,
                     uint32_t buffLen) {
    TPortfolio* pf = portfolioOf(portfolio);
    if (!pf) return withoutHandle(dest, buffLen);
    return guardPortfolio(pf, [&] {
        // Portfolio narrow results use the loan calculator's staging size.
        return narrowResult(funcID, dest, buffLen, kLoanAnsiBuffer,
                            [&](const char16_t* id, char16_t* buf, uint32_t len) {
                                return PFgetresult_w(portfolio, id, funcParam, buf, len);
                            });
    });
}

uint32_t PFgetfmtresult(void* portfolio, const char* funcID, uint16_t funcParam, char* dest,
                        uint32_t buffLen) {
    TPortfolio* pf = portfolioOf(portfolio);
    if (!pf) return withoutHandle(dest, buffLen);
    Beholde<bool> fmt(pf->FFormatertOutput, true);
    return PFgetresult(portfolio, funcID, funcParam, dest, buffLen);
}

void PFgeterror_w(void* portfolio, char16_t* dest, uint32_t capacity) {
    TPortfolio* pf = portfolioOf(portfolio);
    // The portfolio's own error code is looked up among the loan texts, so generated loan codes
    // resolve here too.
    MVgeterror_w(pf ? pf->error() : kNullHandle, dest, capacity);
}

void PFgeterror(void* portfolio, char* dest, uint16_t capacity) {
    TPortfolio* pf = portfolioOf(portfolio);
    MVgeterror(pf ? pf->error() : kNullHandle, dest, capacity);
}

// ---- Framework loan -------------------------------------------------------

void* RLinitialize(void) {
    try {
        return new TRammelaan();
    } catch (...) {
        return nullptr;
    }
}

void RLterminate(void* handle) { delete frameworkOf(handle); }

uint32_t RLinput_w(void* handle, const char16_t* input) {
    TRammelaan* rl = frameworkOf(handle);
    return guardFramework(rl, [&] { return rl->Input(wide(input)); });
}

uint32_t RLinput(void* handle, const char* input) {
    TRammelaan* rl = frameworkOf(handle);
    return guardFramework(rl, [&] { return rl->Input(narrowToWide(input)); });
}

uint32_t RLgetresult_w(void* handle, const char16_t* funcID, int32_t funcParam, char16_t* dest,
                       uint32_t buffLen) {
    TRammelaan* rl = frameworkOf(handle);
    if (!rl) return withoutHandle(dest, buffLen);
    return guardFramework(rl, [&] { return rl->getResult(wide(funcID), funcParam, {dest, buffLen}); });
}

uint32_t RLgetfmtresult_w(void* handle, const char16_t* funcID, int32_t funcParam, char16_t* dest,
                          uint32_t buffLen) {
    TRammelaan* rl = frameworkOf(handle);
    if (!rl) return withoutHandle(dest, buffLen);
    Beholde<bool> fmt(rl->FFmtOutput, true);
    return RLgetresult_w(handle, funcID, funcParam, dest, buffLen);
}

uint32_t RLgetresult(void* handle, const char* funcID, uint16_t funcParam, char* dest,
                     uint32_t buffLen) {
    TRammelaan* rl = frameworkOf(handle);
    if (!rl) return withoutHandle(dest, buffLen);
    return guardFramework(rl, [&] {
        // The framework narrow path stages at most 5001 characters.
        return narrowResult(funcID, dest, buffLen, kFrameworkAnsiBuffer,
                            [&](const char16_t* id, char16_t* buf, uint32_t len) {
                                // The narrow funcParam is uint16_t and widens to the wide export's
                                // int32_t, so only 0 to 65535 can arrive this way.
                                return RLgetresult_w(handle, id, funcParam, buf, len);
                            });
    });
}

uint32_t RLgetfmtresult(void* handle, const char* funcID, uint16_t funcParam, char* dest,
                        uint32_t buffLen) {
    TRammelaan* rl = frameworkOf(handle);
    if (!rl) return withoutHandle(dest, buffLen);
    Beholde<bool> fmt(rl->FFmtOutput, true);
    return RLgetresult(handle, funcID, funcParam, dest, buffLen);
}

void RLgeterror_w(uint16_t code, char16_t* dest, uint16_t capacity) {
    try {
        writeText(mirvo::errors::frameworkErrorText(code), dest, capacity);
    } catch (...) {
        TResultDest{dest, capacity}.clear();
    }
}

void RLgeterror(uint16_t code, char* dest, uint16_t capacity) {
    try {
        narrowError(dest, capacity, kFrameworkAnsiBuffer, [&](char16_t* buf, uint32_t len) {
            // len is at most min(capacity, 5001), so the narrowing to uint16_t loses nothing.
            RLgeterror_w(code, buf, uint16_t(len));
        });
    } catch (...) {
        if (dest && capacity) dest[0] = 0;
    }
}

uint16_t RLgetVersion(void) { return kFrameworkVersion; }

// ---- Automation server ----------------------------------------------------

HRESULT DllGetClassObject(const CLSID* rclsid, const IID* riid, void** ppv) {
    // Any exception from the COM layer becomes E_FAIL.
    try {
        return mirvo::com::getClassObject(rclsid, riid, ppv);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT DllCanUnloadNow(void) { return mirvo::com::canUnloadNow(); }

HRESULT DllRegisterServer(void) {
    try {
        // false selects the same scope that DllInstall uses when the command line is not "USER".
        return mirvo::com::registerServer(false);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT DllUnregisterServer(void) {
    try {
        return mirvo::com::unregisterServer(false);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT DllInstall(int32_t install, const char16_t* cmdLine) {
    try {
        // The per-user scope is chosen only when the upper-cased command line is exactly "USER",
        // so "user" counts but " user" does not. A null command line gives the other scope.
        bool perUser = text::upperCase(wide(cmdLine)) == u"USER";
        if (install) {
            HRESULT hr = mirvo::com::registerServer(perUser);
            // Only E_FAIL triggers an unregistration of the same scope. Its result is dropped, and
            // the caller still receives the registration's own result.
            if (hr == E_FAIL) mirvo::com::unregisterServer(perUser);
            return hr;
        }
        // An install flag of 0 means unregister.
        return mirvo::com::unregisterServer(perUser);
    } catch (...) {
        return E_FAIL;
    }
}

}  // extern "C"
