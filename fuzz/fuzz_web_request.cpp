// The request reader of mirvo-web: any body to any calculation endpoint
// gives a JSON answer with a status of the API (never 500, never a fault).
// The first byte picks the endpoint, the rest is the body. A first byte of
// 0xF0 or more reads the rest as a chunked request body instead, in pieces
// whose sizes the second byte chooses, and checks it against the same body
// read at once.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/mirvo_web/web_api.h"
#include "tools/mirvo_web/web_bitkropp.h"

namespace {

void bitKropp(const uint8_t* data, size_t size) {
    using mirvo::tools::TBitDekoder;
    const size_t bit = size ? 1 + data[0] % 64 : 1;
    const std::string_view inn(reinterpret_cast<const char*>(data) + (size ? 1 : 0), size ? size - 1 : 0);
    TBitDekoder hel(256, 1024), delt(256, 1024);
    std::string utHel, utDelt;
    const size_t bruktHel = hel.mat(inn, utHel);
    size_t bruktDelt = 0;
    for (size_t i = 0; i < inn.size() && delt.tilstand() == TBitDekoder::TTilstand::lesing; i += bit)
        bruktDelt += delt.mat(inn.substr(i, bit), utDelt);
    // The data never grows beyond the input, and pieces change nothing.
    if (bruktHel > inn.size() || utHel.size() > bruktHel || hel.data() != utHel.size()) __builtin_trap();
    if (hel.tilstand() != delt.tilstand() || utHel != utDelt || bruktHel != bruktDelt) __builtin_trap();
    if (hel.tilstand() == TBitDekoder::TTilstand::feil && hel.feil().empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kStier[] = {"/api/v1/laan", "/api/v1/laan/plan", "/api/v1/portefolje",
                                         "/api/v1/rammelaan", "/api/v1/priseksempel", "/api/v1/produkter/1/beregn"};
    static const mirvo::tools::TWebApi api{mirvo::tools::TApiOppsett{}};
    if (size == 0) return 0;
    if (data[0] >= 0xF0) {
        bitKropp(data + 1, size - 1);
        return 0;
    }
    mirvo::tools::TForesporsel f;
    f.metode = "POST";
    f.sti = kStier[data[0] % (sizeof kStier / sizeof *kStier)];
    f.innholdstype = "application/json";
    f.kropp.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    const mirvo::tools::TSvar svar = api.svar(f);
    if (svar.status >= 500 && svar.status != 503) __builtin_trap();
    if (nlohmann::json::parse(svar.kropp, nullptr, false).is_discarded()) __builtin_trap();
    return 0;
}
