// Many handles on many threads at once, as a host's batch recalculation or a
// web service uses the library: every thread calculates, formats and fails
// loans, portfolios and framework loans of its own. The figures of each
// thread are the ones worked out by hand; the generated error codes, which
// all threads draw from one numbering, stay distinct, rise in every thread
// and keep their texts. Built and run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mirvo32.h"

namespace {

constexpr int kTraader = 4;
constexpr int kRunder = 12;

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string loanText(uint16_t code) {
    char16_t buf[512];
    MVgeterror_w(code, buf, 512);
    return buf;
}

std::u16string frameworkText(uint16_t code) {
    char16_t buf[512];
    RLgeterror_w(code, buf, 512);
    return buf;
}

// What one thread saw; checked on the main thread afterwards.
struct Funn {
    std::vector<std::string> avvik;            // figures that came out wrong
    std::vector<uint32_t> laanKoder;           // generated loan codes, in order
    std::vector<std::u16string> laanTekster;   // their texts, read at once
    std::vector<uint32_t> rammeKoder;          // generated framework codes, in order
    std::vector<std::u16string> rammeTekster;

    void sjekk(bool ok, const std::string& hva) {
        if (!ok) avvik.push_back(hva);
    }
};

// Result of a wide request; the code comes back in `code`.
std::u16string mv(void* h, const char16_t* id, uint32_t& code, bool fmt = false, uint16_t param = 0,
                  uint32_t cap = 100000) {
    std::vector<char16_t> buf(cap, u'#');
    code = fmt ? MVgetfmtresult_w(h, id, param, buf.data(), cap) : MVgetresult_w(h, id, param, buf.data(), cap);
    return buf.data();
}

std::u16string pf(void* h, const char16_t* id, uint32_t& code, bool fmt = false, uint16_t param = 0,
                  uint32_t cap = 100000) {
    std::vector<char16_t> buf(cap, u'#');
    code = fmt ? PFgetfmtresult_w(h, id, param, buf.data(), cap) : PFgetresult_w(h, id, param, buf.data(), cap);
    return buf.data();
}

std::u16string rl(void* h, const char16_t* id, int32_t param, uint32_t& code, bool fmt = false,
                  uint32_t cap = 6000) {
    std::vector<char16_t> buf(cap, u'#');
    code = fmt ? RLgetfmtresult_w(h, id, param, buf.data(), cap) : RLgetresult_w(h, id, param, buf.data(), cap);
    return buf.data();
}

// One round of work of thread t: every kind of calculator, successes and failures.
void runde(int t, int n, Funn& f) {
    uint32_t code = 0;
    // Interest-free loans: the term amount is the amount over the terms.
    // Thread t lends 120000·(t + 1) over 10 years with monthly terms, so
    // 1000·(t + 1) a month, beside a serial loan of 60000 over 5 years paid
    // out the same day (given with a two-digit year, read with the shared
    // pivot; its dates are written back the same way).
    const int m = t + 1;
    const std::string belop = std::to_string(120000 * m);
    void* a = MVinitialize();
    void* b = MVinitialize();
    f.sjekk(MVinput_w(a, u16("LBELOP=" + belop + ";RNTSATS=0;LOPETID=10;UTBDTO=15.01.2026").c_str()) == 0,
            "input a");
    f.sjekk(MVinput_w(b, u"LBELOP=60000;RNTSATS=0;LOPETID=5;UTBDTO=15.01.26;LNTYPE=S") == 0, "input b");
    f.sjekk(mv(a, u"TERMBELOP", code) == u16(std::to_string(1000 * m)) && code == 0, "term amount a");
    f.sjekk(mv(a, u"TERMBELOP", code, true) == u16(std::to_string(m) + " 000") && code == 0,
            "formatted term amount a");
    const std::u16string innfri = mv(a, u"INFRDTO", code);
    f.sjekk(innfri == u"15.01.2036" && code == 0, "close-out a: " + std::string(innfri.begin(), innfri.end()));
    f.sjekk(mv(b, u"TERMBELOP", code) == u"1000" && code == 0, "instalment b");
    f.sjekk(mv(b, u"INFRDTO", code) == u"15.01.31" && code == 0, "close-out b");
    // The formatted schedule: 120 term rows, each paying the term amount.
    const std::u16string plan = mv(a, u"NBPLAN", code, true, 99);
    f.sjekk(code == 0 && plan.find(u"15.01.2036") != std::u16string::npos, "schedule a");

    // A portfolio of the two: the amounts add up, the span is the longer one,
    // and the term amounts add up as the loans pay on the same days.
    void* p = PFinitialize();
    PFadd(p, a);
    PFadd(p, b);
    f.sjekk(pf(p, u"LBELOP", code) == u16(std::to_string(120000 * m + 60000)) && code == 0, "portfolio amount");
    f.sjekk(pf(p, u"INFRDTO", code) == u"15.01.2036" && code == 0, "portfolio close-out");
    f.sjekk(pf(p, u"TERMBELOP", code) == u16(std::to_string(1000 * m + 1000)) && code == 0, "portfolio term");
    const std::u16string fplan = pf(p, u"NBPLAN", code, true, 99);
    f.sjekk(code == 0 && !fplan.empty(), "portfolio schedule");
    // A portfolio whose buffer cannot hold its schedule fails with a generated code.
    pf(p, u"NBPLAN", code, false, 99, 600);
    if (code >= 10001) {
        f.laanKoder.push_back(code);
        char16_t tekst[512];
        PFgeterror_w(p, tekst, 512);
        f.laanTekster.push_back(tekst);
    } else {
        f.sjekk(false, "portfolio too small a buffer");
    }
    PFterminate(p);

    // A portfolio given a null loan reports the null handle.
    void* q = PFinitialize();
    PFadd(q, nullptr);
    pf(q, u"LBELOP", code);
    f.sjekk(code == MIRVO32_ERR_NULL_HANDLE, "portfolio with a null loan");
    PFterminate(q);

    // A coded failure and a generated one.
    void* c = MVinitialize();
    f.sjekk(MVinput_w(c, u"LBELOP=100000;RNTSATS=50,01;LOPETID=10;UTBDTO=15.01.2026") == 0, "input c");
    mv(c, u"TERMBELOP", code);
    f.sjekk(code == 102 && loanText(102) == u"Rentesatsen er for stor!", "rate too high");
    MVterminate(c);
    mv(a, u"NBPLAN", code, false, 99, 1000 + unsigned(n % 7));
    if (code >= 10001) {
        f.laanKoder.push_back(code);
        f.laanTekster.push_back(loanText(uint16_t(code)));
        f.sjekk(MVgeterrorcode(a) == code, "stored generated code");
    } else {
        f.sjekk(false, "loan too small a buffer");
    }
    MVterminate(a);
    MVterminate(b);

    // Framework loans: 6 % a year on half of 1000000 drawn is 30000 a year.
    void* r = RLinitialize();
    f.sjekk(RLinput_w(r, u"ORDBEVILGNING=1000000;ORDRENTESATS=6") == 0, "framework input");
    const std::u16string forlop = rl(r, u"FORLOP", 50, code);
    f.sjekk(code == 0 && forlop.rfind(u"50;500000;0;0;30000;", 0) == 0, "framework course");
    const std::u16string fforlop = rl(r, u"FORLOP", 50, code, true);
    f.sjekk(code == 0 && fforlop.rfind(u"50;500 000;0;0;30 000;", 0) == 0, "formatted framework course");
    rl(r, u"FORLOPA", 0, code, false, 1000);
    if (code >= 1000 && code != MIRVO32_ERR_NULL_HANDLE) {
        f.rammeKoder.push_back(code);
        f.rammeTekster.push_back(frameworkText(uint16_t(code)));
    } else {
        f.sjekk(false, "framework too small a buffer");
    }
    RLterminate(r);
    void* s = RLinitialize();
    f.sjekk(RLinput_w(s, u"ORDBEVILGNING=1000000;TRAPPEGRENSETYPE=7") == 107, "framework input error");
    RLterminate(s);
}

TEST(Threads, SeparateHandlesCalculateFormatAndFailAtOnce) {
    std::vector<Funn> funn(kTraader);
    std::latch start(kTraader);
    std::vector<std::thread> traader;
    for (int t = 0; t < kTraader; ++t)
        traader.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int n = 0; n < kRunder; ++n) runde(t, n, funn[size_t(t)]);
        });
    for (auto& t : traader) t.join();

    std::set<uint32_t> alleLaan, alleRamme;
    size_t antLaan = 0, antRamme = 0;
    for (int t = 0; t < kTraader; ++t) {
        const Funn& f = funn[size_t(t)];
        SCOPED_TRACE("thread " + std::to_string(t));
        std::string alle;
        for (const auto& a : f.avvik) alle += a + "; ";
        EXPECT_TRUE(f.avvik.empty()) << alle;
        ASSERT_EQ(f.laanKoder.size(), size_t(2 * kRunder));
        ASSERT_EQ(f.rammeKoder.size(), size_t(kRunder));
        // Each thread's codes rise: the numbering hands them out one at a time.
        EXPECT_TRUE(std::adjacent_find(f.laanKoder.begin(), f.laanKoder.end(), std::greater_equal<>()) ==
                    f.laanKoder.end());
        EXPECT_TRUE(std::adjacent_find(f.rammeKoder.begin(), f.rammeKoder.end(), std::greater_equal<>()) ==
                    f.rammeKoder.end());
        for (size_t i = 0; i < f.laanKoder.size(); ++i) {
            // A portfolio's schedule and a loan's report each had too small a buffer.
            const std::u16string& tekst = f.laanTekster[i];
            EXPECT_TRUE(tekst == u"For liten beregningsbuffer!" ||
                        tekst.rfind(u"Probably too small calculation output buffer!", 0) == 0)
                << std::string(tekst.begin(), tekst.end());
        }
        for (const auto& tekst : f.rammeTekster)
            EXPECT_EQ(tekst.rfind(u"Tovik32.DLL Exception!Probably too small calculation output buffer!", 0), 0u);
        alleLaan.insert(f.laanKoder.begin(), f.laanKoder.end());
        alleRamme.insert(f.rammeKoder.begin(), f.rammeKoder.end());
        antLaan += f.laanKoder.size();
        antRamme += f.rammeKoder.size();
    }
    // No code was handed out twice.
    EXPECT_EQ(alleLaan.size(), antLaan);
    EXPECT_EQ(alleRamme.size(), antRamme);
    // The texts stay readable afterwards, from another thread.
    for (uint32_t code : alleLaan) {
        const std::u16string tekst = loanText(uint16_t(code));
        EXPECT_TRUE(tekst == u"For liten beregningsbuffer!" ||
                    tekst.rfind(u"Probably too small calculation output buffer!", 0) == 0);
    }
}

}  // namespace
