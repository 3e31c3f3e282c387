// The service's metrics in the Prometheus text format: requests by endpoint
// and status, a latency histogram, loans calculated and errors.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace mirvo::tools {

// The endpoint a path belongs to, as a metric label: the route with "{id}"
// for the product, "statisk" for files, "ukjent" for anything else.
std::string endepunkt(std::string_view metode, std::string_view sti);

class TMetrikk {
public:
    void registrer(std::string_view metode, std::string_view sti, unsigned status, long long mikrosekunder,
                   unsigned laan);
    std::string tekst() const;

    static constexpr std::array<double, 14> kGrenser{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                     0.1,    0.25,  0.5,    1,     2.5,  5,     10};

private:
    mutable std::mutex FLaas;
    std::map<std::pair<std::string, unsigned>, unsigned long long> FForesporsler;
    std::array<unsigned long long, kGrenser.size() + 1> FBotter{};
    double FSum = 0;
    unsigned long long FAntall = 0;
    unsigned long long FLaan = 0;
    unsigned long long FFeil = 0;
};

}  // namespace mirvo::tools
