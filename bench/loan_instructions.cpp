// Instructions per calculation, counted by Valgrind's callgrind: exact and
// repeatable where times on a shared machine are not (instructions.h tells
// how it is run). Each kind of work is counted for one loan, and per loan
// over varied loans (varied_loans.h), the same as loan_bench times.
#include <cstdio>
#include <string>
#include <vector>

#include "instructions.h"
#include "loan_work.h"
#include "mirvo32.h"
#include "varied_loans.h"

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
    if (w.input.empty()) {
        MVterminate(MVinitialize());
        return 0;
    }
    return int(mirvo::bench::calculateLoan(w.input, w.ids, w.formatted, w.param, buf));
}

// Loans counted per kind of varied work: few enough for callgrind's pace.
constexpr std::size_t kCounted = 200;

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
    using mirvo::bench::countInstructions;
    using mirvo::bench::variedLoans;
    int failed = 0;
    for (const Work& w : work) countInstructions(w.name, 1, [&] { failed |= run(w); });

    const std::vector<std::u16string> ids = {u"EFFRNT", u"TERMBELOP"};
    auto one = [&](const char* name, const std::u16string& input) {
        countInstructions(name, 1, [&] { failed |= run({name, input, ids, false, 0}); });
    };
    auto varied = [&](const char* name, const std::vector<std::u16string>& loans) {
        countInstructions(name, loans.size(), [&] {
            for (const auto& input : loans) failed |= run({name, input, ids, false, 0});
        });
    };
    const auto annuities = variedLoans({}, kCounted);
    const auto changes = variedLoans({.changeLines = 50}, kCounted);
    const auto steps = variedLoans({.steps = true}, kCounted);
    one("Femti endringer", changes[0]);
    one("Trapperente", steps[0]);
    varied("Annuitet varierte", annuities);
    varied("Blandede varierte", variedLoans({.years = 0, .serialToo = true}, kCounted));
    varied("Femti endringer varierte", changes);
    varied("Trapperente varierte", steps);

    // Portfolios of ten: one loan ten times, and ten varied loans at a time.
    const auto mixed = variedLoans({.years = 0, .serialToo = true}, kCounted / 4);
    const std::vector<std::u16string> same(10, mixed[0]);
    std::vector<char16_t> plans;
    using mirvo::bench::calculatePortfolio;
    countInstructions("Portefolje plan", 1, [&] { failed |= int(calculatePortfolio(same, 0, 10, true, plans)); });
    countInstructions("Ti planer", 1, [&] { failed |= int(calculatePortfolio(same, 0, 10, false, plans)); });
    for (bool merged : {true, false})
        countInstructions(merged ? "Portefolje plan varierte" : "Ti planer varierte", mixed.size() / 10, [&] {
            for (std::size_t i = 0; i + 10 <= mixed.size(); i += 10)
                failed |= int(calculatePortfolio(mixed, i, 10, merged, plans));
        });
    if (failed) std::fprintf(stderr, "loan_instructions: the library returned an error code\n");
    return failed ? 1 : 0;
}
