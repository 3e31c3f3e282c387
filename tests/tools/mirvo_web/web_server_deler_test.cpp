// The pieces of mirvo-web's HTTP side that stand on their own: the reader of
// a chunked request body, the counters of the metrics and the access-log
// line.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/utils/error.h"
#include "common/utils/os_error.h"
#include "tools/mirvo_web/web_api.h"
#include "tools/mirvo_web/web_bitkropp.h"
#include "tools/mirvo_web/web_logg.h"
#include "tools/mirvo_web/web_metrikk.h"

using mirvo::tools::TBitDekoder;
using mirvo::tools::TMetrikk;
using TTilstand = TBitDekoder::TTilstand;
using namespace std::string_literals;

namespace {

// What one decoding run leaves behind: the body bytes written out, the state the decoder stopped
// in, and the input bytes that mat reported as used.
struct TDekodet {
    std::string data;
    TTilstand tilstand;
    size_t brukt;  // bytes of the input used
};

// The whole input fed in pieces of `bit` bytes (0: all at once).
TDekodet dekod(const std::string& inn, size_t bit = 0) {
    // A new decoder for each run, so no state carries over from one case or piece size to the
    // next.
    TBitDekoder d(64, 128);
    // Starts in lesing with nothing used, so an input that is never fed reports lesing with empty
    // data.
    TDekodet r{"", TTilstand::lesing, 0};
    // With bit 0 the whole input is one step. For example, a 10-byte input with bit 7 is fed as
    // pieces of 7 and 3 bytes.
    const size_t steg = bit ? bit : std::max<size_t>(1, inn.size());
    // Feeding stops once the decoder leaves lesing, so bytes after the end or after an error are
    // never offered, and `brukt` counts only what the decoder took.
    for (size_t i = 0; i < inn.size() && d.tilstand() == TTilstand::lesing; i += steg)
        r.brukt += d.mat(std::string_view(inn).substr(i, steg), r.data);
    r.tilstand = d.tilstand();
    // The decoder's own count of data bytes must match what it appended, whatever the piece size.
    EXPECT_EQ(d.data(), r.data.size());
    return r;
}

}  // namespace

TEST(BitKropp, ChunksGiveTheirDataWhateverPiecesTheyArriveIn) {
    const struct {
        const char* navn;
        std::string inn;
        std::string data;
        TTilstand tilstand;
    } tilfeller[] = {
        {"two chunks", "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", "hello world", TTilstand::ferdig},
        {"hex sizes, both cases", "a\r\n0123456789\r\nB\r\nabcdefghijk\r\n0\r\n\r\n",
         "0123456789abcdefghijk", TTilstand::ferdig},
        {"extensions ignored", "3;name=value\r\nabc\r\n0;last\r\n\r\n", "abc", TTilstand::ferdig},
        {"trailer fields thrown away", "2\r\nok\r\n0\r\nX-Sum: 1\r\nX-More: 2\r\n\r\n", "ok", TTilstand::ferdig},
        {"data with line breaks and NUL", "4\r\n\r\n\0\n\r\n0\r\n\r\n"s, "\r\n\0\n"s,
         TTilstand::ferdig},
        {"only the last chunk", "0\r\n\r\n", "", TTilstand::ferdig},
        {"not ended yet", "5\r\nhel", "hel", TTilstand::lesing},
        {"size missing", "\r\nabc", "", TTilstand::feil},
        {"not hexadecimal", "5x\r\nhello\r\n", "", TTilstand::feil},
        {"bare LF after the size", "5\nhello\r\n0\r\n\r\n", "", TTilstand::feil},
        {"chunk longer than its size", "3\r\nabcd\r\n0\r\n\r\n", "abc", TTilstand::feil},
        {"size beyond 15 digits", "1000000000000000\r\n", "", TTilstand::feil},
        {"endless extension", "1;" + std::string(100, 'e') + "\r\nx\r\n", "", TTilstand::feil},
        {"endless trailer", "0\r\n" + std::string(60, 't') + "\r\n" + std::string(60, 't') + "\r\n" +
                                std::string(60, 't') + "\r\n\r\n",
         "", TTilstand::feil},
    };
    for (const auto& t : tilfeller) {
        // Piece sizes 0, 1, 2 and 7 cover the whole input at once, byte by byte, splits through a
        // CRLF pair, and uneven splits across sizes and data.
        for (size_t bit : {size_t(0), size_t(1), size_t(2), size_t(7)}) {
            SCOPED_TRACE(std::string(t.navn) + ", pieces of " + std::to_string(bit));
            const TDekodet r = dekod(t.inn, bit);
            EXPECT_EQ(r.data, t.data);
            EXPECT_EQ(r.tilstand, t.tilstand);
        }
    }
}

// The whole string goes to mat in one call, so `brukt` shows that the decoder itself stops at the
// body's end and leaves the next request's bytes unconsumed.
TEST(BitKropp, WhatFollowsTheBodyIsLeftForTheNextRequest) {
    const std::string kropp = "3\r\nabc\r\n0\r\n\r\n";
    const TDekodet r = dekod(kropp + "GET / HTTP/1.1\r\n");
    EXPECT_EQ(r.tilstand, TTilstand::ferdig);
    EXPECT_EQ(r.data, "abc");
    EXPECT_EQ(r.brukt, kropp.size());
}

TEST(Metrikk, CountsFromManyThreadsAddUpAndTheHistogramAgreesWithItself) {
    TMetrikk m;
    constexpr int kTraader = 4, kHver = 2000;
    std::vector<std::thread> t;
    for (int n = 0; n < kTraader; ++n)
        t.emplace_back([&m, n] {
            for (int i = 0; i < kHver; ++i) {
                // 0.3 ms, 3 ms and 3 s in turn; every third a refused loan.
                const long long us = i % 3 == 0 ? 300 : i % 3 == 1 ? 3000 : 3000000;
                // Per thread, i % 3 gives 667 calls of 300 µs, 667 of 3 ms and 666 of 3 s; the 3 s
                // ones get status 422.
                m.registrer("POST", "/api/v1/laan", i % 3 == 2 ? 422 : 200, us, 1);
                // Thread 0 alone adds kHver GETs of 10 µs with status 405, passing 0 as the last
                // argument where the POSTs pass 1.
                if (n == 0) m.registrer("GET", "/api/v1/produkter/17/beregn", 405, 10, 0);
            }
        });
    for (auto& x : t) x.join();
    const std::string tekst = m.tekst();
    // Returns the number after the metric line matching `monster`; it returns -1 and fails the
    // test when no such line is found.
    auto tall = [&](const std::string& monster) {
        std::smatch s;
        const std::string re = monster + " ([0-9.]+)\n";
        EXPECT_TRUE(std::regex_search(tekst, s, std::regex(re))) << monster;
        return s.size() > 1 ? std::stod(s[1]) : -1;
    };
    const int laan = kTraader * kHver;
    // 2000 = 667 + 667 + 666 per thread.
    EXPECT_EQ(tall(R"(mirvo_web_foresporsler_totalt\{endepunkt="/api/v1/laan",status="200"\})"), 4 * 1334);
    EXPECT_EQ(tall(R"(mirvo_web_foresporsler_totalt\{endepunkt="/api/v1/laan",status="422"\})"), 4 * 666);
    // The product id 17 is not in the label: the path is counted under "{id}".
    EXPECT_EQ(tall(R"(mirvo_web_foresporsler_totalt\{endepunkt="/api/v1/produkter/\{id\}/beregn",status="405"\})"),
              kHver);
    EXPECT_EQ(tall("mirvo_web_laan_beregnet_totalt"), laan);
    // Errors are the 422s plus the 405s: 4 · 666 + 2000 = 4664.
    EXPECT_EQ(tall("mirvo_web_feil_totalt"), 4 * 666 + kHver);
    const double alle = laan + kHver;
    // Buckets are cumulative. le 0.0005 holds the 0.0003 s POSTs and the 1e-5 s GETs: 4 · 667 +
    // 2000 = 4668. le 0.005 adds the 3 ms calls (7336), and le 2.5 stays at 7336 because 3 s lies
    // above it.
    EXPECT_EQ(tall(R"(mirvo_web_varighet_sekunder_bucket\{le="0.0005"\})"), 4 * 667 + kHver);
    EXPECT_EQ(tall(R"(mirvo_web_varighet_sekunder_bucket\{le="0.005"\})"), 4 * 1334 + kHver);
    EXPECT_EQ(tall(R"(mirvo_web_varighet_sekunder_bucket\{le="2.5"\})"), 4 * 1334 + kHver);
    EXPECT_EQ(tall(R"(mirvo_web_varighet_sekunder_bucket\{le="\+Inf"\})"), alle);
    EXPECT_EQ(tall("mirvo_web_varighet_sekunder_count"), alle);
    // Per thread 0.2001 + 2.001 + 1998 = 2000.2011 s, times 4 is 8000.8044, plus 2000 · 1e-5 gives
    // 8000.8244.
    EXPECT_NEAR(tall("mirvo_web_varighet_sekunder_sum"), 4 * (667 * 0.0003 + 667 * 0.003 + 666 * 3.0) + kHver * 1e-5,
                1e-6);
}

TEST(Tilgangslogg, OneLineWithTimeMethodPathStatusBytesAndMicroseconds) {
    using namespace std::chrono;
    // 2026-12-14 11:30:05.042 UTC: 20801 days after 1970-01-01.
    const system_clock::time_point tid{milliseconds((20801LL * 86400 + 11 * 3600 + 30 * 60 + 5) * 1000 + 42)};
    char linje[128];
    // Writes into a 128-byte buffer and returns the line's length. The expected line shows the
    // bytes (57) and microseconds (1234) after the status; the last field does not appear in it.
    const size_t n = mirvo::tools::tilgangslinje(linje, sizeof linje, {"POST", "/api/v1/laan", 200, 57, 1234, 1}, tid);
    EXPECT_EQ(std::string(linje, n), "2026-12-14T11:30:05.042Z POST /api/v1/laan 200 57 1234\n");
    // A path too long for the line is cut, and the line stays whole.
    const std::string lang(400, 'a');
    const size_t m = mirvo::tools::tilgangslinje(linje, sizeof linje, {"GET", "/" + lang, 404, 0, 1, 0}, tid);
    // The cut line is 127 bytes long, one less than the buffer's size.
    EXPECT_EQ(m, sizeof linje - 1);
    // 29 bytes are the 24-byte timestamp, a space and "GET ", so the cut falls only within the
    // path.
    EXPECT_EQ(std::string(linje, 29), "2026-12-14T11:30:05.042Z GET ");
}

// Each kind of failure answers with its own status: the request's fault
// with its status, an input the library or the shared units refuse with
// 422 and its message, the service's own file or system failure with 500
// and no inner detail.
TEST(WebFeil, EachFailureAnswersWithItsStatus) {
    using mirvo::tools::TSvar;
    const struct {
        const char* hva;
        std::function<void()> kast;
        unsigned status;
        std::string iKropp;
    } tilfeller[] = {
        {"forespørsel", [] { throw mirvo::tools::EForesporsel(415, "Må være JSON"); }, 415, "Må være JSON"},
        {"inndata", [] { throw mirvo::utils::EKavelin(u"Ikke gyldig dato"); }, 422, "Ikke gyldig dato"},
        {"fil", [] { throw mirvo::utils::EOSError("Kan ikke skrive /tmp/x", 28); }, 500, "Intern feil i tjenesten"},
        {"annet", [] { throw std::runtime_error("uventet"); }, 500, "Intern feil i tjenesten"},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.hva);
        // Each case's callable throws before the TSvar{} return is reached, so the answer comes
        // from utenUnntak's handling of the exception.
        const TSvar svar = mirvo::tools::utenUnntak([&]() -> TSvar {
            t.kast();
            return TSvar{};
        });
        EXPECT_EQ(svar.status, t.status);
        EXPECT_NE(svar.kropp.find(t.iKropp), std::string::npos) << svar.kropp;
        // The file path in the EOSError message must not appear in any answer body.
        EXPECT_EQ(svar.kropp.find("/tmp/x"), std::string::npos);
    }
}
