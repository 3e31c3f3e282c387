// Instructions of a piece of work, counted by Valgrind's callgrind: exact and
// repeatable where times on a shared machine are not. The program runs under
//   valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file=F program
// (scripts/bench.sh does): each piece of work is run once to warm up, then
// counted and dumped under the name "<what>|<units>", so that the table can
// give the instructions per unit (per loan of a varied set, say). Outside
// Valgrind the counting macros do nothing.
#pragma once

#include <valgrind/callgrind.h>

#include <cstddef>
#include <string>

namespace mirvo::bench {

// Runs `work` once uncounted, then once counted; `units` is how many loans
// (or recomputes) one run of `work` does.
template <class Work>
void countInstructions(const std::string& what, std::size_t units, Work&& work) {
    work();  // first-use set-up stays out of the count
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    work();
    CALLGRIND_STOP_INSTRUMENTATION;
    const std::string name = what + "|" + std::to_string(units);
    CALLGRIND_DUMP_STATS_AT(name.c_str());
}

}  // namespace mirvo::bench
