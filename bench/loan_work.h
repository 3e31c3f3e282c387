// The library work the loan benchmarks time (loan_bench) and count
// (loan_instructions): one loan through a fresh calculator, and a portfolio
// of loans with its merged formatted plan or each loan's own plan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mirvo32.h"

namespace mirvo::bench {

// A fresh calculator, the input, then each request into `buf`; the first
// error code, or 0.
inline uint32_t calculateLoan(const std::u16string& input, const std::vector<std::u16string>& ids, bool formatted,
                              uint16_t param, std::vector<char16_t>& buf) {
    void* h = MVinitialize();
    uint32_t code = MVinput_w(h, input.c_str());
    for (const auto& id : ids) {
        if (code != 0) break;
        code = formatted ? MVgetfmtresult_w(h, id.c_str(), param, buf.data(), uint32_t(buf.size()))
                         : MVgetresult_w(h, id.c_str(), param, buf.data(), uint32_t(buf.size()));
    }
    MVterminate(h);
    return code;
}

// Room for one loan's formatted plan.
constexpr uint32_t kPlanCapacity = 200000;

// The loans `first` .. `first + count` (cyclically) as a portfolio: its
// merged formatted plan "NBPLAN" (`merged`), or each loan's own.
inline uint32_t calculatePortfolio(const std::vector<std::u16string>& loans, std::size_t first, std::size_t count,
                                   bool merged, std::vector<char16_t>& buf) {
    if (buf.size() < kPlanCapacity * (count + 1)) buf.resize(kPlanCapacity * (count + 1));
    std::vector<void*> h;
    uint32_t code = 0;
    for (std::size_t i = 0; i < count; ++i) {
        h.push_back(MVinitialize());
        code |= MVinput_w(h.back(), loans[(first + i) % loans.size()].c_str());
    }
    if (merged) {
        void* pf = PFinitialize();
        for (void* l : h) PFadd(pf, l);
        if (code == 0) code = PFgetfmtresult_w(pf, u"NBPLAN", 99, buf.data(), uint32_t(buf.size()));
        PFterminate(pf);
    } else {
        for (void* l : h)
            if (code == 0) code = MVgetfmtresult_w(l, u"NBPLAN", 99, buf.data(), kPlanCapacity);
    }
    for (void* l : h) MVterminate(l);
    return code;
}

}  // namespace mirvo::bench
