// The 300-row plan of mirvo-web (POST /api/v1/laan/plan as JSON) in its
// parts: the library's schedule alone, the JSON text made from it alone,
// and the whole answer from the request body, on 25-year annuities of
// different amounts, rates and dates from a fixed seed. What the library
// takes and what the service adds are read side by side (items_per_second:
// plans per second on one thread).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "mirvo32.h"
#include "tools/mirvo_web/web_laan.h"
#include "varied_loans.h"

namespace {

using mirvo::tools::TJson;

const std::vector<std::u16string>& laan() {
    static const std::vector<std::u16string> l = mirvo::bench::variedLoans({.years = 25}, 512);
    return l;
}

std::u16string plan(const std::u16string& inndata) {
    return mirvo::tools::TKalkulator(inndata).hent(u"NBPLAN", 99);
}

void BM_PlanBibliotek(benchmark::State& state) {
    size_t i = 0, tegn = 0;
    for (auto _ : state) tegn += plan(laan()[i++ % laan().size()]).size();
    benchmark::DoNotOptimize(tegn);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlanBibliotek);

void BM_PlanJsonTekst(benchmark::State& state) {
    std::vector<std::u16string> planer;
    for (const std::u16string& l : laan()) planer.push_back(plan(l));
    size_t i = 0, bytes = 0;
    for (auto _ : state) bytes += mirvo::tools::planJson(planer[i++ % planer.size()]).size();
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlanJsonTekst);

void BM_PlanSvar(benchmark::State& state) {
    std::vector<TJson> foresporsler;
    for (const std::u16string& l : laan())
        foresporsler.push_back(TJson{{"inndata", std::string(l.begin(), l.end())}});
    size_t i = 0, bytes = 0;
    for (auto _ : state) bytes += mirvo::tools::laanPlan(foresporsler[i++ % foresporsler.size()]).kropp.size();
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlanSvar);

}  // namespace
