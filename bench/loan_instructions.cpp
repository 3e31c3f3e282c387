// Instructions per calculation, counted by Valgrind's callgrind: exact and
// repeatable where times on a shared machine are not. Run under
//   valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file=F loan_instructions
// (scripts/bench.sh does, and prints the table); each kind of work is
// counted once after one warm-up run and dumped under its own name.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mirvo32.h"

namespace {

struct Work {
    const char* name;
    std::u16string input;  // empty: initialize and terminate only
    std::vector<std::u16string> ids;
    bool formatted;
    uint16_t param;
};

int run(const Work& w) {
    static std::vector<char16_t> buf(200000);
    void* h = MVinitialize();
    uint32_t code = 0;
    if (!w.input.empty()) code = MVinput_w(h, w.input.c_str());
    for (const auto& id : w.ids) {
        if (code != 0) break;
        code = w.formatted ? MVgetfmtresult_w(h, id.c_str(), w.param, buf.data(), uint32_t(buf.size()))
                           : MVgetresult_w(h, id.c_str(), w.param, buf.data(), uint32_t(buf.size()));
    }
    MVterminate(h);
    return int(code);
}

}  // namespace

int main() {
    const std::u16string annuitet = u"LBELOP=1000000;RNTSATS=4,5;LOPETID=25;TERMLEN=1;UTBDTO=01.02.2025";
    const std::vector<Work> work = {
        {"MVinitialize+MVterminate", u"", {}, false, 0},
        {"Annuitet EFFRNT+TERMBELOP", annuitet, {u"EFFRNT", u"TERMBELOP"}, false, 0},
        {"Annuitet TERMBRGN=1 EFFRNT", annuitet + u";TERMBRGN=1", {u"EFFRNT"}, false, 0},
        {"Annuitet + NBPLAN 99 formatert", annuitet, {u"EFFRNT", u"TERMBELOP", u"NBPLAN"}, true, 99},
        {"Laanebelop fra TERMBELOP", u"TERMBELOP=5558;RNTSATS=4,5;LOPETID=25;TERMLEN=1;UTBDTO=01.02.2025",
         {u"LBELOP"}, false, 0},
    };
    int failed = 0;
    for (const Work& w : work) {
        failed |= run(w);  // warm-up: first-use set-up stays out of the count
        CALLGRIND_ZERO_STATS;
        CALLGRIND_START_INSTRUMENTATION;
        failed |= run(w);
        CALLGRIND_STOP_INSTRUMENTATION;
        CALLGRIND_DUMP_STATS_AT(w.name);
    }
    if (failed) std::fprintf(stderr, "loan_instructions: the library returned an error code\n");
    return failed ? 1 : 0;
}
