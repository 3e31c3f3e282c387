#include "tools/mirvo_web/web_metrikk.h"

#include <cstdio>

namespace mirvo::tools {

std::string endepunkt(std::string_view metode, std::string_view sti) {
    static constexpr std::string_view kRuter[] = {
        "/api/v1/laan",      "/api/v1/laan/plan", "/api/v1/portefolje", "/api/v1/rammelaan", "/api/v1/batch",
        "/api/v1/produkter", "/api/v1/priseksempel", "/openapi.json",   "/healthz",          "/metrics"};
    for (std::string_view r : kRuter)
        if (sti == r) return std::string(r);
    constexpr std::string_view kProdukt = "/api/v1/produkter/";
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
    std::string navn = endepunkt(metode, sti);
    std::lock_guard vakt(FLaas);
    ++FForesporsler[{std::move(navn), status}];
    ++FBotter[b];
    FSum += sek;
    ++FAntall;
    FLaan += laan;
    if (status >= 400) ++FFeil;
}

std::string TMetrikk::tekst() const {
    std::lock_guard vakt(FLaas);
    std::string ut;
    char linje[256];
    ut += "# HELP mirvo_web_foresporsler_totalt Forespørsler etter endepunkt og status.\n"
          "# TYPE mirvo_web_foresporsler_totalt counter\n";
    for (const auto& [nokkel, antall] : FForesporsler) {
        std::snprintf(linje, sizeof linje, "mirvo_web_foresporsler_totalt{endepunkt=\"%s\",status=\"%u\"} %llu\n",
                      nokkel.first.c_str(), nokkel.second, antall);
        ut += linje;
    }
    ut += "# HELP mirvo_web_varighet_sekunder Tid fra forespørselen er lest til svaret er skrevet.\n"
          "# TYPE mirvo_web_varighet_sekunder histogram\n";
    unsigned long long samlet = 0;
    for (size_t b = 0; b < kGrenser.size(); ++b) {
        samlet += FBotter[b];
        std::snprintf(linje, sizeof linje, "mirvo_web_varighet_sekunder_bucket{le=\"%g\"} %llu\n", kGrenser[b], samlet);
        ut += linje;
    }
    std::snprintf(linje, sizeof linje,
                  "mirvo_web_varighet_sekunder_bucket{le=\"+Inf\"} %llu\nmirvo_web_varighet_sekunder_sum %.6f\n"
                  "mirvo_web_varighet_sekunder_count %llu\n",
                  FAntall, FSum, FAntall);
    ut += linje;
    std::snprintf(linje, sizeof linje,
                  "# HELP mirvo_web_laan_beregnet_totalt Lån beregnet.\n# TYPE mirvo_web_laan_beregnet_totalt counter\n"
                  "mirvo_web_laan_beregnet_totalt %llu\n"
                  "# HELP mirvo_web_feil_totalt Svar med status 400 eller høyere.\n# TYPE mirvo_web_feil_totalt counter\n"
                  "mirvo_web_feil_totalt %llu\n",
                  FLaan, FFeil);
    ut += linje;
    return ut;
}

}  // namespace mirvo::tools
