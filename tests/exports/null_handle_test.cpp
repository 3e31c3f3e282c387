// A null handle at every export: its code, an empty destination, no crash.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "mirvo32.h"

namespace {

struct Kall {
    const char* navn;
    // Calls the export with a null handle into a wide and a narrow buffer of 64.
    std::function<uint32_t(char16_t*, char*)> kall;
};

TEST(NullHandle, EveryExportGivesItsCode) {
    const Kall kall[] = {
        {"MVinput_w", [](char16_t*, char*) { return MVinput_w(nullptr, u"LBELOP=1000"); }},
        {"MVinput", [](char16_t*, char*) { return MVinput(nullptr, "LBELOP=1000"); }},
        {"MVgetresult_w", [](char16_t* w, char*) { return MVgetresult_w(nullptr, u"TERMBELOP", 0, w, 64); }},
        {"MVgetfmtresult_w", [](char16_t* w, char*) { return MVgetfmtresult_w(nullptr, u"TERMBELOP", 0, w, 64); }},
        {"MVgetresult", [](char16_t*, char* n) { return MVgetresult(nullptr, "TERMBELOP", 0, n, 64); }},
        {"MVgetfmtresult", [](char16_t*, char* n) { return MVgetfmtresult(nullptr, "TERMBELOP", 0, n, 64); }},
        {"MVgeterrorcode", [](char16_t*, char*) { return MVgeterrorcode(nullptr); }},
        {"PFgetresult_w", [](char16_t* w, char*) { return PFgetresult_w(nullptr, u"LBELOP", 0, w, 64); }},
        {"PFgetfmtresult_w", [](char16_t* w, char*) { return PFgetfmtresult_w(nullptr, u"LBELOP", 0, w, 64); }},
        {"PFgetresult", [](char16_t*, char* n) { return PFgetresult(nullptr, "LBELOP", 0, n, 64); }},
        {"PFgetfmtresult", [](char16_t*, char* n) { return PFgetfmtresult(nullptr, "LBELOP", 0, n, 64); }},
        {"RLinput_w", [](char16_t*, char*) { return RLinput_w(nullptr, u"ORDBEVILGNING=1000"); }},
        {"RLinput", [](char16_t*, char*) { return RLinput(nullptr, "ORDBEVILGNING=1000"); }},
        {"RLgetresult_w", [](char16_t* w, char*) { return RLgetresult_w(nullptr, u"VERSJON", 0, w, 64); }},
        {"RLgetfmtresult_w", [](char16_t* w, char*) { return RLgetfmtresult_w(nullptr, u"VERSJON", 0, w, 64); }},
        {"RLgetresult", [](char16_t*, char* n) { return RLgetresult(nullptr, "VERSJON", 0, n, 64); }},
        {"RLgetfmtresult", [](char16_t*, char* n) { return RLgetfmtresult(nullptr, "VERSJON", 0, n, 64); }},
    };
    for (const Kall& k : kall) {
        SCOPED_TRACE(k.navn);
        char16_t wide[64];
        char narrow[64];
        std::fill(std::begin(wide), std::end(wide), u'#');
        std::memset(narrow, '#', sizeof narrow);
        EXPECT_EQ(k.kall(wide, narrow), MIRVO32_ERR_NULL_HANDLE);
        // A result function leaves an empty text; the others do not touch the buffers.
        const bool wideResult = std::strstr(k.navn, "result_w") != nullptr;
        const bool narrowResult = std::strstr(k.navn, "result") != nullptr && !wideResult;
        EXPECT_EQ(wide[0], wideResult ? u'\0' : u'#');
        EXPECT_EQ(narrow[0], narrowResult ? '\0' : '#');
    }
    // The terminate functions ignore it, and so does PFadd.
    MVterminate(nullptr);
    PFterminate(nullptr);
    RLterminate(nullptr);
    PFadd(nullptr, nullptr);
}

TEST(NullHandle, TheCodeHasATextInBothTables) {
    char16_t wide[256];
    char narrow[256];
    MVgeterror_w(MIRVO32_ERR_NULL_HANDLE, wide, 256);
    EXPECT_EQ(std::u16string(wide), u"Kalkulatoren mangler: håndtaket er tomt!");
    MVgeterror(MIRVO32_ERR_NULL_HANDLE, narrow, 256);
    EXPECT_STREQ(narrow, "Kalkulatoren mangler: h\xE5ndtaket er tomt!");
    RLgeterror_w(MIRVO32_ERR_NULL_HANDLE, wide, 256);
    EXPECT_EQ(std::u16string(wide), u"Kalkulatoren mangler: håndtaket er tomt!");
    // A null portfolio's error text is that of the null handle.
    PFgeterror_w(nullptr, wide, 256);
    EXPECT_EQ(std::u16string(wide), u"Kalkulatoren mangler: håndtaket er tomt!");
    PFgeterror(nullptr, narrow, 256);
    EXPECT_STREQ(narrow, "Kalkulatoren mangler: h\xE5ndtaket er tomt!");
}

// A null loan is not added: the portfolio reports it and still counts its
// real loans once the caller has terminated it and made a new one.
TEST(NullHandle, NullLoanInAPortfolio) {
    void* loan = MVinitialize();
    ASSERT_EQ(MVinput_w(loan, u"LBELOP=120000;RNTSATS=0;LOPETID=10;UTBDTO=15.01.2026"), 0u);
    void* pf = PFinitialize();
    PFadd(pf, loan);
    PFadd(pf, nullptr);
    char16_t buf[64] = u"#";
    EXPECT_EQ(PFgetresult_w(pf, u"LBELOP", 0, buf, 64), MIRVO32_ERR_NULL_HANDLE);
    char16_t text[256];
    PFgeterror_w(pf, text, 256);
    EXPECT_EQ(std::u16string(text), u"Kalkulatoren mangler: håndtaket er tomt!");
    PFterminate(pf);

    pf = PFinitialize();
    PFadd(pf, loan);
    EXPECT_EQ(PFgetresult_w(pf, u"LBELOP", 0, buf, 64), 0u);
    EXPECT_EQ(std::u16string(buf), u"120000");
    PFterminate(pf);
    MVterminate(loan);
}

}  // namespace
