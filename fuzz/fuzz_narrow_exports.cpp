// The narrow ("ANSI") result and error functions of all three calculators
// with every capacity from 0 upwards, also those the 16-bit cut brings low:
// the caller's buffer is allocated to exactly its capacity, so a byte
// written past it is a heap overflow for the address sanitizer.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "mirvo32.h"

namespace {

const char* const kLoanResults[] = {"TERMBELOP", "EFFRNT", "INFRDTO", "LOPETID", "VERSJON", "NBPLAN", "TSUMRNT", "NOSUCH"};
const char* const kFrameworkResults[] = {"VERSJON", "FORLOP", "EFFRNT", "NOSUCH"};

// A capacity: mostly small, sometimes just past a multiple of 65536.
uint32_t capacity(FuzzedDataProvider& in) {
    const uint32_t small = in.ConsumeIntegralInRange<uint32_t>(0, 400);
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: return small;
        case 1: return 65536u * in.ConsumeIntegralInRange<uint32_t>(1, 2) + small;
        case 2: return in.ConsumeIntegralInRange<uint32_t>(0, 70000);
        default: return small % 8;
    }
}

// Calls with a heap buffer of exactly `cap` bytes and checks termination.
template <class Call>
void guarded(uint32_t cap, Call&& call) {
    std::unique_ptr<char[]> buf(cap ? new char[cap] : nullptr);
    if (cap) std::memset(buf.get(), 'x', cap);
    char* dest = cap ? buf.get() : reinterpret_cast<char*>(static_cast<uintptr_t>(16));  // never to be touched
    call(dest, cap);
    if (cap && std::memchr(buf.get(), 0, cap) == nullptr) std::abort();  // written but not terminated
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string loanInput = in.ConsumeRandomLengthString(600);
    const std::string frameworkInput = in.ConsumeRandomLengthString(300);

    void* loan = MVinitialize();
    MVinput(loan, loanInput.c_str());
    void* portfolio = PFinitialize();
    PFadd(portfolio, loan);
    void* framework = RLinitialize();
    RLinput(framework, frameworkInput.c_str());

    while (in.remaining_bytes() > 0) {
        const uint32_t cap = capacity(in);
        const uint16_t param = in.ConsumeIntegral<uint16_t>();
        const char* id = in.PickValueInArray(kLoanResults);
        switch (in.ConsumeIntegralInRange<int>(0, 7)) {
            case 0: guarded(cap, [&](char* d, uint32_t n) { MVgetresult(loan, id, param, d, n); }); break;
            case 1: guarded(cap, [&](char* d, uint32_t n) { MVgetfmtresult(loan, id, param, d, n); }); break;
            case 2: guarded(cap, [&](char* d, uint32_t n) { PFgetresult(portfolio, id, param, d, n); }); break;
            case 3: guarded(cap, [&](char* d, uint32_t n) { PFgetfmtresult(portfolio, id, param, d, n); }); break;
            case 4: {
                const char* rid = in.PickValueInArray(kFrameworkResults);
                guarded(cap, [&](char* d, uint32_t n) { RLgetresult(framework, rid, param, d, n); });
                guarded(cap, [&](char* d, uint32_t n) { RLgetfmtresult(framework, rid, param, d, n); });
                break;
            }
            case 5: guarded(cap & 0xFFFF, [&](char* d, uint32_t n) { MVgeterror(param, d, uint16_t(n)); }); break;
            case 6: guarded(cap & 0xFFFF, [&](char* d, uint32_t n) { RLgeterror(param, d, uint16_t(n)); }); break;
            default: guarded(cap & 0xFFFF, [&](char* d, uint32_t n) { PFgeterror(portfolio, d, uint16_t(n)); }); break;
        }
    }
    PFterminate(portfolio);
    MVterminate(loan);
    RLterminate(framework);
    return 0;
}
