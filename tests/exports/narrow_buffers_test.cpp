// The narrow result and error functions never write outside the caller's
// buffer, whatever capacity the caller gives, on success and on failure.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mirvo32.h"

namespace {

constexpr char kGuard = '\x5A';
constexpr size_t kGuardBytes = 64;

using NarrowCall = std::function<uint32_t(char* dest, uint32_t buffLen)>;

struct Outcome {
    uint32_t code = 0;
    std::string text;        // what the buffer holds up to its terminator (or capacity)
    bool guardIntact = true;  // nothing written past buffLen
};

// Calls with a buffer of exactly buffLen bytes followed by a guard zone.
Outcome callGuarded(const NarrowCall& call, uint32_t buffLen) {
    std::vector<char> mem(size_t(buffLen) + kGuardBytes, kGuard);
    Outcome out;
    out.code = call(mem.data(), buffLen);
    for (size_t i = buffLen; i < mem.size(); ++i)
        if (mem[i] != kGuard) out.guardIntact = false;
    out.text.assign(mem.data(), strnlen(mem.data(), buffLen));
    return out;
}

class NarrowBuffers : public ::testing::Test {
protected:
    void SetUp() override {
        loan = MVinitialize();
        ASSERT_EQ(MVinput_w(loan, u"LBELOP=100000;LOPETID=10;RNTSATS=5;UTBDTO=15.01.2025"), 0u);
        emptyLoan = MVinitialize();  // no input: every result request fails
        portfolio = PFinitialize();
        PFadd(portfolio, loan);
        emptyPortfolio = PFinitialize();
        PFadd(emptyPortfolio, emptyLoan);
        framework = RLinitialize();
        ASSERT_EQ(RLinput_w(framework, u"ORDBEVILGNING=1000"), 0u);
        emptyFramework = RLinitialize();
    }
    void TearDown() override {
        PFterminate(portfolio);
        PFterminate(emptyPortfolio);
        MVterminate(loan);
        MVterminate(emptyLoan);
        RLterminate(framework);
        RLterminate(emptyFramework);
    }

    struct Named {
        const char* name;
        bool fails;
        NarrowCall call;
    };

    std::vector<Named> calls() {
        return {
            {"MVgetresult", false, [&](char* d, uint32_t n) { return MVgetresult(loan, "VERSJON", 0, d, n); }},
            {"MVgetfmtresult", false,
             [&](char* d, uint32_t n) { return MVgetfmtresult(loan, "TERMBELOP", 0, d, n); }},
            {"MVgetresult error", true,
             [&](char* d, uint32_t n) { return MVgetresult(emptyLoan, "TERMBELOP", 0, d, n); }},
            {"MVgetfmtresult error", true,
             [&](char* d, uint32_t n) { return MVgetfmtresult(emptyLoan, "TERMBELOP", 0, d, n); }},
            {"PFgetresult", false,
             [&](char* d, uint32_t n) { return PFgetresult(portfolio, "TERMBELOP", 0, d, n); }},
            {"PFgetfmtresult", false,
             [&](char* d, uint32_t n) { return PFgetfmtresult(portfolio, "TERMBELOP", 0, d, n); }},
            {"PFgetresult error", true,
             [&](char* d, uint32_t n) { return PFgetresult(emptyPortfolio, "TERMBELOP", 0, d, n); }},
            {"RLgetresult", false,
             [&](char* d, uint32_t n) { return RLgetresult(framework, "VERSJON", 0, d, n); }},
            {"RLgetfmtresult", false,
             [&](char* d, uint32_t n) { return RLgetfmtresult(framework, "VERSJON", 0, d, n); }},
            {"RLgetresult error", true,
             [&](char* d, uint32_t n) { return RLgetresult(emptyFramework, "VERSJON", 0, d, n); }},
        };
    }

    void* loan = nullptr;
    void* emptyLoan = nullptr;
    void* portfolio = nullptr;
    void* emptyPortfolio = nullptr;
    void* framework = nullptr;
    void* emptyFramework = nullptr;
};

TEST_F(NarrowBuffers, NothingWrittenPastTheCapacity) {
    // 0 and the capacities that the 16-bit cut turns into 0 or 1 are the
    // ones that used to overflow; the small ones cut a result short.
    const uint32_t capacities[] = {0, 1, 2, 3, 4, 5, 6, 65536, 65537, 131072};
    for (const auto& c : calls()) {
        for (uint32_t cap : capacities) {
            Outcome o = callGuarded(c.call, cap);
            EXPECT_TRUE(o.guardIntact) << c.name << " buffLen " << cap;
            EXPECT_EQ(o.code != 0, c.fails) << c.name << " buffLen " << cap;
            if (cap > 0) EXPECT_LT(o.text.size(), cap) << c.name << " unterminated at " << cap;
        }
    }
}

TEST_F(NarrowBuffers, ResultsStillArriveWhenTheyFit) {
    // "3.00" and "4.00" need five bytes with the terminator; four is too few.
    EXPECT_EQ(callGuarded(calls()[0].call, 5).text, "3.00");
    EXPECT_EQ(callGuarded(calls()[0].call, 4).text, "");
    EXPECT_EQ(callGuarded(calls()[7].call, 5).text, "4.00");
    // 65541 is cut to 5 for the calculation but the caller's buffer is large.
    EXPECT_EQ(callGuarded(calls()[0].call, 65541).text, "3.00");
}

TEST(NarrowErrorTexts, CutToTheCapacity) {
    for (uint16_t cap : {1, 2, 10}) {
        std::vector<char> mem(cap + kGuardBytes, kGuard);
        MVgeterror(100, mem.data(), cap);  // "Lånebeløp er ikke angitt!"
        EXPECT_EQ(std::string(mem.data()), std::string("L\xE5nebel\xF8p er ikke angitt!").substr(0, cap - 1));
        for (size_t i = cap; i < mem.size(); ++i) ASSERT_EQ(mem[i], kGuard) << "capacity " << cap;
    }
    char untouched = kGuard;
    MVgeterror(100, &untouched, 0);
    RLgeterror(101, &untouched, 0);
    EXPECT_EQ(untouched, kGuard);
}

}  // namespace
