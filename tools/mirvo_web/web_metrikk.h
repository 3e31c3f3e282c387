// The service's metrics in the Prometheus text format: requests by endpoint
// and status, a latency histogram, loans calculated and errors. Counting is
// a few relaxed atomic additions (no lock, no allocation), so that every
// request can be counted on every thread.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <string_view>

namespace mirvo::tools {

// The endpoint a path belongs to, as a metric label: the route with "{id}"
// for the product, "statisk" for files, "ukjent" for anything else.
std::string_view endepunkt(std::string_view metode, std::string_view sti);

class TMetrikk {
public:
    void registrer(std::string_view metode, std::string_view sti, unsigned status, long long mikrosekunder,
                   unsigned laan);
    std::string tekst() const;

    static constexpr std::array<double, 14> kGrenser{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                     0.1,    0.25,  0.5,    1,     2.5,  5,     10};
    // The endpoint labels, in the order of their counters.
    static constexpr std::array<std::string_view, 13> kEndepunkter{
        "/api/v1/laan",      "/api/v1/laan/plan",    "/api/v1/portefolje", "/api/v1/rammelaan",
        "/api/v1/batch",     "/api/v1/produkter",    "/api/v1/priseksempel", "/openapi.json",
        "/healthz",          "/metrics",             "/api/v1/produkter/{id}/beregn", "statisk",
        "ukjent"};
    // Statuses from 100 to 599 are counted one by one, others as 0.
    static constexpr unsigned kStatuser = 600;

private:
    using TTeller = std::atomic<unsigned long long>;
    std::array<std::array<TTeller, kStatuser>, kEndepunkter.size()> FForesporsler{};
    std::array<TTeller, kGrenser.size() + 1> FBotter{};
    TTeller FSumMikro{0};
    TTeller FLaan{0};
    TTeller FFeil{0};
};

}  // namespace mirvo::tools
