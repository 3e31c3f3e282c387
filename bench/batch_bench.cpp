// Batch throughput of `mirvo-calc --batch`: many plain 25-year monthly
// annuities ("EFFRNT" and "TERMBELOP" each), generated in the library's input
// text and as JSON objects, calculated on every core (and on one, to show the
// scaling). The figure to read is items_per_second (loans per second).
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <thread>

#include "tools/mirvo_calc/batch.h"

namespace {

constexpr int kLoans = 20000;

std::string generated(bool json) {
    std::string s;
    for (int i = 0; i < kLoans; ++i) {
        const int amount = 500000 + (i % 997) * 1000;
        const int rate = 300 + i % 400;  // hundredths of a percent
        const std::string rateText = std::to_string(rate / 100) + "." + std::to_string(rate % 100 / 10) +
                                     std::to_string(rate % 10);
        const std::string date = (i % 28 + 1 < 10 ? "0" : "") + std::to_string(i % 28 + 1) + ".02.2025";
        if (json)
            s += "{\"LBELOP\": " + std::to_string(amount) + ", \"RNTSATS\": " + rateText +
                 ", \"LOPETID\": 25, \"UTBDTO\": \"" + date + "\"}\n";
        else
            s += "LBELOP=" + std::to_string(amount) + ";RNTSATS=" + rateText + ";LOPETID=25;UTBDTO=" + date + "\n";
    }
    return s;
}

void run(benchmark::State& state, bool json) {
    const std::string input = generated(json);
    mirvo::tools::TBatchOptions o;
    o.results = {"EFFRNT", "TERMBELOP"};
    o.jobs = unsigned(state.range(0));
    size_t failed = 0;
    for (auto _ : state) {
        std::istringstream in(input);
        std::ostringstream out;
        failed += mirvo::tools::runBatch(in, out, o).failed;
        benchmark::DoNotOptimize(out.str().size());
    }
    if (failed) state.SkipWithError("some loans failed");
    state.SetItemsProcessed(state.iterations() * kLoans);
}

void BM_BatchAnnuiteter(benchmark::State& state) { run(state, false); }
void BM_BatchAnnuiteterJson(benchmark::State& state) { run(state, true); }

const int kCores = int(std::max(1u, std::thread::hardware_concurrency()));

}  // namespace

// Five repetitions each, every one shown and spread over the run among the
// others' (interleaved_main.cpp): another machine's load on the shared cores
// for a few seconds slows some of them, and the spread shows it.
BENCHMARK(BM_BatchAnnuiteter)->Arg(1)->Arg(kCores)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)
    ->Repetitions(5);
BENCHMARK(BM_BatchAnnuiteterJson)->Arg(kCores)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)
    ->Repetitions(5);
