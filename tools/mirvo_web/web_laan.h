// The calculation endpoints of mirvo-web that need only the library: a
// loan's results, its payment plan as JSON, a portfolio, a framework loan
// and the representative price example. Each takes the request's JSON body
// and gives the answer; a bad request raises EForesporsel (400), a loan the
// library refuses EForesporsel with status 422 and the library's code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/mirvo_web/web_inndata.h"
#include "tools/mirvo_web/web_svar.h"

namespace mirvo::tools {

// One loan calculator of the library for one request, freed with it.
class TKalkulator {
public:
    // Gives the input; a refused input raises EForesporsel 422.
    explicit TKalkulator(const std::u16string& inndata);
    ~TKalkulator();
    TKalkulator(const TKalkulator&) = delete;
    TKalkulator& operator=(const TKalkulator&) = delete;

    // A result; a failure raises EForesporsel 422 with the library's code.
    std::u16string hent(std::u16string_view id, uint16_t param = 99, bool formatert = false);

private:
    void* FH;
};

// The library's text of a loan calculator's code.
std::string laanFeiltekst(uint32_t kode);

// POST /api/v1/laan {"inndata": ..., "resultater": [...]}
TSvar beregnLaan(const TJson& foresporsel);
// POST /api/v1/laan/plan as JSON {"inndata": ..., "detalj": N}
TSvar laanPlan(const TJson& foresporsel);
// POST /api/v1/portefolje {"laan": [{"inndata": ...}, ...], "resultater": [...], "detalj": N}
TSvar portefolje(const TJson& foresporsel);
// POST /api/v1/rammelaan {"inndata": ..., "resultater": [...]}
TSvar rammelaan(const TJson& foresporsel);
// POST /api/v1/priseksempel {"inndata": ...}
TSvar priseksempel(const TJson& foresporsel);
// The price example of a loan's input text: its figures and the short text
// banks print; a loan without all of them raises EForesporsel 422.
TJson priseksempelJson(const std::u16string& inndata);

// A schedule of the library (rows of kind;date;paid-in;interest;repayment;
// fees;balance) as the JSON text {"rader": [...], "maanedssummer": [...],
// "aarssummer": [...], "sum": {...}}.
std::string planJson(const std::u16string& plan);

// Norwegian grouping of a whole number: "3 612 834".
std::string gruppert(long long n);

}  // namespace mirvo::tools
