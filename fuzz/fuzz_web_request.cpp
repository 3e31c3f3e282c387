// The request reader of mirvo-web: any body to any calculation endpoint
// gives a JSON answer with a status of the API (never 500, never a fault).
// The first byte picks the endpoint, the rest is the body.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/mirvo_web/web_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kStier[] = {"/api/v1/laan", "/api/v1/laan/plan", "/api/v1/portefolje",
                                         "/api/v1/rammelaan", "/api/v1/priseksempel", "/api/v1/produkter/1/beregn"};
    static const mirvo::tools::TWebApi api{mirvo::tools::TApiOppsett{}};
    if (size == 0) return 0;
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
