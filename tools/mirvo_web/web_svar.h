// A request and its answer as the handlers of mirvo-web see them, without
// the HTTP connection, and the failure a handler raises for a bad request.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace mirvo::tools {

struct TForesporsel {
    std::string metode;  // "GET", "POST", ...
    std::string sti;     // the path without the query, not decoded
    std::string query;   // after "?", not decoded
    std::string kropp;
    std::string innholdstype;  // Content-Type
    std::string aksepterer;    // Accept
};

struct TSvar {
    unsigned status = 200;
    std::string innholdstype = "application/json";
    std::string kropp;
    std::vector<std::pair<std::string, std::string>> hoder;
    // Loans calculated for the answer (the metrics count them).
    unsigned laan = 0;
};

// A request the service refuses: the HTTP status and a Norwegian message;
// `feilkode` is the library's code when the library refused the loan.
class EForesporsel : public std::runtime_error {
public:
    EForesporsel(unsigned status, const std::string& melding, int feilkode = -1)
        : std::runtime_error(melding), FStatus(status), FFeilkode(feilkode) {}
    unsigned status() const { return FStatus; }
    int feilkode() const { return FFeilkode; }

private:
    unsigned FStatus;
    int FFeilkode;
};

// {"feilkode": null|N, "feilmelding": "..."} with the status.
TSvar feilSvar(unsigned status, const std::string& melding, int feilkode = -1);

// The answer of a handler, given once; it may be called from any thread.
using TFerdig = std::function<void(TSvar)>;

}  // namespace mirvo::tools
