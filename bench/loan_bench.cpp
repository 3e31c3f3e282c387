// Whole loan calculations through the library's public interface: one fresh
// calculator per iteration, input, and the results a host typically reads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "loan_work.h"
#include "mirvo32.h"
#include "varied_loans.h"

// Plain new and delete for the whole process, the library's included (it
// has no over-aligned types), so each benchmark can report allocations per
// calculation. The
// benchmarks run on one thread: a plain load and store is enough, and keeps
// a locked instruction out of the timings.
namespace {
std::atomic<uint64_t> gAllokeringer{0};
void* alloker(std::size_t n) {
    gAllokeringer.store(gAllokeringer.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t n) { return alloker(n); }
void* operator new[](std::size_t n) { return alloker(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr uint32_t kScalar = 64;
constexpr uint32_t kReport = 200000;

const char16_t kAnnuitet[] = u"LBELOP=1000000;RNTSATS=4,5;LOPETID=25;TERMLEN=1;UTBDTO=01.02.2025";
// The annuity with its term amount given instead of solved: the same course
// without the search, so the two counts of allocations compare.
const char16_t kAnnuitetGitt[] = u"LBELOP=1000000;RNTSATS=4,5;TERMBELOP=5558;TERMLEN=1;UTBDTO=01.02.2025";
// The term amount from the closed formula instead of trial runs.
const char16_t kAnnuitetFormel[] =
    u"LBELOP=1000000;RNTSATS=4,5;LOPETID=25;TERMLEN=1;UTBDTO=01.02.2025;TERMBRGN=1";
const char16_t kSerie[] = u"LBELOP=1000000;RNTSATS=4,5;LOPETID=25;TERMLEN=1;UTBDTO=01.02.2025;LNTYPE=S";
// The loan amount is solved from the instalment and the term.
const char16_t kLaanebelop[] = u"TERMBELOP=5558;RNTSATS=4,5;LOPETID=25;TERMLEN=1;UTBDTO=01.02.2025";

// The annuity with a rate change every year for ten years.
std::u16string medEndringer() {
    std::u16string s = kAnnuitet;
    for (int i = 1; i <= 10; ++i) {
        s += u";ENDRDTO=01.02." + std::u16string(1, char16_t(u'0' + (2025 + i) / 1000)) +
             std::u16string(1, char16_t(u'0' + (2025 + i) / 100 % 10)) +
             std::u16string(1, char16_t(u'0' + (2025 + i) / 10 % 10)) +
             std::u16string(1, char16_t(u'0' + (2025 + i) % 10));
        s += u";RNTSATS=" + std::u16string(1, char16_t(u'0' + (i % 2 ? 5 : 4))) + u",5";
    }
    return s;
}

// One calculation per iteration (loan_work.h), over `loans` one after
// another: one loan repeated, or the varied loans of a shape.
void kjor(benchmark::State& state, const std::vector<std::u16string>& loans,
          const std::vector<std::u16string>& ids, bool formatert, uint16_t param, uint32_t cap) {
    std::vector<char16_t> buf(cap);
    std::size_t next = 0;
    const uint64_t allokeringerFoer = gAllokeringer.load();
    for (auto _ : state) {
        if (mirvo::bench::calculateLoan(loans[next], ids, formatert, param, buf) != 0) {
            state.SkipWithError("the library returned an error code");
            break;
        }
        benchmark::DoNotOptimize(buf.data());
        next = next + 1 == loans.size() ? 0 : next + 1;
    }
    state.counters["allok"] = benchmark::Counter(double(gAllokeringer.load() - allokeringerFoer),
                                                 benchmark::Counter::kAvgIterations);
}

void kjor(benchmark::State& state, const std::u16string& input, const std::vector<std::u16string>& ids,
          bool formatert, uint16_t param, uint32_t cap) {
    kjor(state, std::vector<std::u16string>{input}, ids, formatert, param, cap);
}

// A portfolio of ten loans from `loans` (the next ten each time): either the
// portfolio's merged formatted plan, or each loan's own formatted plan.
void kjorPortefolje(benchmark::State& state, const std::vector<std::u16string>& loans, bool samlet) {
    constexpr std::size_t kLaan = 10;
    std::vector<char16_t> buf;
    std::size_t next = 0;
    for (auto _ : state) {
        if (mirvo::bench::calculatePortfolio(loans, next, kLaan, samlet, buf) != 0) {
            state.SkipWithError("the library returned an error code");
            break;
        }
        benchmark::DoNotOptimize(buf.data());
        next = (next + kLaan) % loans.size();
    }
}

using mirvo::bench::TLoanShape;
using mirvo::bench::variedLoans;

// The shapes of the targets: a plain 25-year annuity; with 50 change lines;
// with three interest steps; and a mix of terms, annuities and serial loans.
const std::vector<std::u16string>& annuiteter() {
    static const auto v = variedLoans({});
    return v;
}
const std::vector<std::u16string>& femtiEndringer() {
    static const auto v = variedLoans({.changeLines = 50});
    return v;
}
const std::vector<std::u16string>& trapperenter() {
    static const auto v = variedLoans({.steps = true});
    return v;
}
const std::vector<std::u16string>& blandede() {
    static const auto v = variedLoans({.years = 0, .serialToo = true});
    return v;
}

void BM_Annuitet(benchmark::State& state) { kjor(state, kAnnuitet, {u"EFFRNT", u"TERMBELOP"}, false, 0, kScalar); }
void BM_AnnuitetGittTerminbelop(benchmark::State& state) {
    kjor(state, kAnnuitetGitt, {u"EFFRNT", u"TERMBELOP"}, false, 0, kScalar);
}
void BM_AnnuitetFormel(benchmark::State& state) { kjor(state, kAnnuitetFormel, {u"EFFRNT"}, false, 0, kScalar); }
void BM_AnnuitetPlan(benchmark::State& state) { kjor(state, kAnnuitet, {u"NBPLAN"}, true, 99, kReport); }
void BM_Serie(benchmark::State& state) { kjor(state, kSerie, {u"EFFRNT", u"TERMBELOP"}, false, 0, kScalar); }
void BM_TiEndringer(benchmark::State& state) {
    kjor(state, medEndringer(), {u"EFFRNT", u"TERMBELOP"}, false, 0, kScalar);
}
void BM_Laanebelop(benchmark::State& state) { kjor(state, kLaanebelop, {u"LBELOP"}, false, 0, kScalar); }
void BM_FemtiEndringer(benchmark::State& state) {
    static const auto one = variedLoans({.changeLines = 50}, 1);
    kjor(state, one[0], {u"EFFRNT", u"TERMBELOP"}, false, 0, kScalar);
}
void BM_Trapperente(benchmark::State& state) {
    static const auto one = variedLoans({.steps = true}, 1);
    kjor(state, one[0], {u"EFFRNT", u"TERMBELOP"}, false, 0, kScalar);
}
void BM_AnnuitetVarierte(benchmark::State& state) {
    kjor(state, annuiteter(), {u"EFFRNT", u"TERMBELOP"}, false, 0, kScalar);
}
void BM_BlandedeVarierte(benchmark::State& state) {
    kjor(state, blandede(), {u"EFFRNT", u"TERMBELOP"}, false, 0, kScalar);
}
void BM_FemtiEndringerVarierte(benchmark::State& state) {
    kjor(state, femtiEndringer(), {u"EFFRNT", u"TERMBELOP"}, false, 0, kScalar);
}
void BM_TrapperenteVarierte(benchmark::State& state) {
    kjor(state, trapperenter(), {u"EFFRNT", u"TERMBELOP"}, false, 0, kScalar);
}
void BM_PortefoljePlan(benchmark::State& state) {
    static const auto one = std::vector<std::u16string>(10, blandede()[0]);
    kjorPortefolje(state, one, true);
}
void BM_TiPlaner(benchmark::State& state) {
    static const auto one = std::vector<std::u16string>(10, blandede()[0]);
    kjorPortefolje(state, one, false);
}
void BM_PortefoljePlanVarierte(benchmark::State& state) { kjorPortefolje(state, blandede(), true); }
void BM_TiPlanerVarierte(benchmark::State& state) { kjorPortefolje(state, blandede(), false); }

// On a shared machine other work only ever adds time: the least of several
// repetitions is the figure to hold against the targets. Short repetitions,
// spread over the whole run among the other benchmarks' (interleaved_main.cpp),
// let a few seconds of a neighbour's load take only some of the seven.
double minst(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
#define MIRVO_BENCH(fn)                                                                              \
    BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->Repetitions(7)->MinTime(0.2)                       \
        ->ComputeStatistics("min", minst)->ReportAggregatesOnly(true)

MIRVO_BENCH(BM_Annuitet);
MIRVO_BENCH(BM_AnnuitetGittTerminbelop);
MIRVO_BENCH(BM_AnnuitetFormel);
MIRVO_BENCH(BM_AnnuitetPlan);
MIRVO_BENCH(BM_Serie);
MIRVO_BENCH(BM_TiEndringer);
MIRVO_BENCH(BM_Laanebelop);
MIRVO_BENCH(BM_FemtiEndringer);
MIRVO_BENCH(BM_Trapperente);
MIRVO_BENCH(BM_AnnuitetVarierte);
MIRVO_BENCH(BM_BlandedeVarierte);
MIRVO_BENCH(BM_FemtiEndringerVarierte);
MIRVO_BENCH(BM_TrapperenteVarierte);
MIRVO_BENCH(BM_PortefoljePlan);
MIRVO_BENCH(BM_TiPlaner);
MIRVO_BENCH(BM_PortefoljePlanVarierte);
MIRVO_BENCH(BM_TiPlanerVarierte);

}  // namespace
