/*
 * Counts requests for the metrics endpoint and writes them as Prometheus text. registrer maps each
 * request to an endpoint label and a status, picks a latency bucket, and adds to relaxed atomic
 * counters with no lock. tekst reads the counters into text, and only counters above zero get a
 * request line.
 */
#include "tools/mirvo_web/web_metrikk.h"

#include <cstdio>

namespace mirvo::tools {

namespace {

// The counters are independent totals, so no ordering between them is needed.
constexpr auto kLaust = std::memory_order_relaxed;

size_t endepunktNr(std::string_view navn) {
    for (size_t i = 0; i < TMetrikk::kEndepunkter.size(); ++i)
        if (TMetrikk::kEndepunkter[i] == navn) return i;
    // A label not in the list is counted as the last one, "ukjent".
    return TMetrikk::kEndepunkter.size() - 1;
}

}  // namespace

std::string_view endepunkt(std::string_view metode, std::string_view sti) {
    // The fixed routes are the first ten labels.
    for (size_t i = 0; i < 10; ++i)
        if (sti == TMetrikk::kEndepunkter[i]) return TMetrikk::kEndepunkter[i];
    constexpr std::string_view kProdukt = "/api/v1/produkter/";
    // A product route needs at least one character between the prefix and "/beregn":
    // "/api/v1/produkter/7/beregn" matches, "/api/v1/produkter//beregn" does not.
    if (sti.substr(0, kProdukt.size()) == kProdukt && sti.size() > kProdukt.size() + 7 &&
        sti.substr(sti.size() - 7) == "/beregn")
        return "/api/v1/produkter/{id}/beregn";
    if ((metode == "GET" || metode == "HEAD") && sti.substr(0, 5) != "/api/") return "statisk";
    return "ukjent";
}

void TMetrikk::registrer(std::string_view metode, std::string_view sti, unsigned status, long long mikrosekunder,
                         unsigned laan) {
    const double sek = double(mikrosekunder) / 1e6;
    size_t b = 0;
    while (b < kGrenser.size() && sek > kGrenser[b]) ++b;
    // A status outside 100 to 599 is counted under 0.
    FForesporsler[endepunktNr(endepunkt(metode, sti))][status < kStatuser && status >= 100 ? status : 0].fetch_add(
        1, kLaust);
    FBotter[b].fetch_add(1, kLaust);
    // A negative duration is added as 0.
    FSumMikro.fetch_add(static_cast<unsigned long long>(mikrosekunder > 0 ? mikrosekunder : 0), kLaust);
    if (laan) FLaan.fetch_add(laan, kLaust);
    if (status >= 400) FFeil.fetch_add(1, kLaust);
}

std::string TMetrikk::tekst() const {
    std::string ut;
    char linje[512];
    ut += "# HELP mirvo_web_foresporsler_totalt Forespørsler etter endepunkt og status.\n"
          "# TYPE mirvo_web_foresporsler_totalt counter\n";
    for (size_t e = 0; e < kEndepunkter.size(); ++e)
        for (unsigned s = 0; s < kStatuser; ++s)
            if (const unsigned long long antall = FForesporsler[e][s].load(kLaust)) {
                std::snprintf(linje, sizeof linje, "mirvo_web_foresporsler_totalt{endepunkt=\"%.*s\",status=\"%u\"} %llu\n",
                              int(kEndepunkter[e].size()), kEndepunkter[e].data(), s, antall);
                ut += linje;
            }
    ut += "# HELP mirvo_web_varighet_sekunder Tid fra forespørselen er lest til svaret er skrevet.\n"
          "# TYPE mirvo_web_varighet_sekunder histogram\n";
    // The buckets are read first and the count is their total, so that the
    // histogram agrees with itself while requests are being counted.
    unsigned long long samlet = 0;
    // Prometheus buckets are cumulative, so each line shows the running total up to its bound.
    for (size_t b = 0; b < kGrenser.size(); ++b) {
        samlet += FBotter[b].load(kLaust);
        std::snprintf(linje, sizeof linje, "mirvo_web_varighet_sekunder_bucket{le=\"%g\"} %llu\n", kGrenser[b], samlet);
        ut += linje;
    }
    // The overflow bucket completes +Inf, and _count is the same total.
    samlet += FBotter[kGrenser.size()].load(kLaust);
    std::snprintf(linje, sizeof linje,
                  "mirvo_web_varighet_sekunder_bucket{le=\"+Inf\"} %llu\nmirvo_web_varighet_sekunder_sum %.6f\n"
                  "mirvo_web_varighet_sekunder_count %llu\n",
                  samlet, double(FSumMikro.load(kLaust)) / 1e6, samlet);
    ut += linje;
    std::snprintf(linje, sizeof linje,
                  "# HELP mirvo_web_laan_beregnet_totalt Lån beregnet.\n# TYPE mirvo_web_laan_beregnet_totalt counter\n"
                  "mirvo_web_laan_beregnet_totalt %llu\n"
                  "# HELP mirvo_web_feil_totalt Svar med status 400 eller høyere.\n# TYPE mirvo_web_feil_totalt counter\n"
                  "mirvo_web_feil_totalt %llu\n",
                  FLaan.load(kLaust), FFeil.load(kLaust));
    ut += linje;
    return ut;
}

}  // namespace mirvo::tools
