// The main window's recompute of a 30-year monthly loan: a new calculator,
// the key figures and the grid of the active tab, as after every keystroke.
// The target is half a frame (8 ms): the same loan again and again, and
// varied loans (amounts, rates, dates, annuity and serial) from a fixed seed.
// With --instructions the program counts the instructions of a recompute
// under callgrind instead (instructions.h).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/frame/frame_reports.h"
#include "app/main/form_main.h"
#include "app/main/main_mng.h"
#include "app/mng/data_mng.h"
#include "app/ui/config/produkt_liste.h"
#if __has_include(<valgrind/callgrind.h>)
#include "instructions.h"
#endif

namespace {

namespace fs = std::filesystem;
using mirvo::ui::script::TOleVariant;

void setValue(mirvo::mng::TProductData& loan, std::u16string_view id, std::u16string_view text) {
    loan.getSection(u"Initial")->getData(id)->setValue(TOleVariant::fromText(text));
}

// The window with one loan, shown offscreen; kept for all runs.
struct TSetup {
    fs::path dir;
    std::unique_ptr<mirvo::mng::TDataMng> data;
    std::unique_ptr<mirvo::main::TformMain> window;

    TSetup() {
        static int argc = 1;
        static char name[] = "recompute_bench";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
        dir = fs::temp_directory_path() / "mirvo_recompute_bench";
        fs::create_directories(dir);
        const std::u16string cfg = (fs::path(MIRVO_SOURCE_DIR) / "data" / "Configurations.xml").u16string();
        mirvo::ui::config::installProduktOppsett(
            std::make_unique<mirvo::ui::config::TProduktOppsettListe>([cfg](bool) { return cfg; }));
        data = std::make_unique<mirvo::mng::TDataMng>(mirvo::ui::config::produktOppsett(), dir / "Defaults.xml",
                                                      dir / "Saker", nullptr);
        mirvo::main::TFormMainSetup s;
        s.registerShell = false;
        s.data = data.get();
        window = std::make_unique<mirvo::main::TformMain>(s);
        window->show();
        auto& loan = data->current().getItem(0);
        setValue(loan, u"LBELOP", u"3000000");
        setValue(loan, u"RNTSATS", u"5,1");
        setValue(loan, u"LOPETIDY", u"30");
        setValue(loan, u"TERMPRAAR", u"12");
    }
};

TSetup& setup() {
    static TSetup s;
    return s;
}

// The fields a keystroke changes, loan by loan: amount, rate, payout date and
// the form of repayment, all 30-year monthly loans.
struct TLoanFields {
    std::u16string amount, rate, date, type;
    // The first due date, a month after the payout; empty keeps the
    // product's default.
    std::u16string forfall = {};
};

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::vector<TLoanFields> variedFields(std::size_t count) {
    std::mt19937 rng(20250201);
    auto draw = [&rng](int lo, int hi) { return int(rng() % uint32_t(hi - lo + 1)) + lo; };
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::vector<TLoanFields> v;
    for (std::size_t i = 0; i < count; ++i) {
        const int r = draw(150, 850);
        const std::string amount = std::to_string(draw(500, 8000) * 1000);
        const std::string rate = std::to_string(r / 100) + "," + two(r % 100);
        const int day = draw(1, 28), month = draw(1, 12), year = draw(2024, 2027);
        const std::u16string type = draw(0, 2) == 0 ? u"SERIE" : u"ANNUITET";
        v.push_back({u16(amount), u16(rate), u16(two(day) + "." + two(month) + "." + std::to_string(year)), type,
                     u16(two(day) + "." + two(month % 12 + 1) + "." + std::to_string(year + month / 12))});
    }
    return v;
}

void setLoan(const TLoanFields& f) {
    auto& loan = setup().data->current().getItem(0);
    setValue(loan, u"LBELOP", f.amount);
    setValue(loan, u"RNTSATS", f.rate);
    setValue(loan, u"UTBDTO", f.date);
    setValue(loan, u"LNTYPE", f.type);
    if (!f.forfall.empty()) setValue(loan, u"FORFDTO", f.forfall);
}

mirvo::main::TformMain& windowOnFullCourse() {
    auto& w = *setup().window;
    w.frameReports().setActivePageIndex(mirvo::frame::rpNedbet);
    w.frameReports().chooseFulltForlop();
    return w;
}

void recomputeOnce(mirvo::main::TformMain& w) {
    w.mainMng().oppdaterBeregning();
    QApplication::processEvents();  // the repaint the user waits for
}

void report(benchmark::State& state, mirvo::main::TformMain& w) {
    state.counters["rows"] = w.frameReports().grid(mirvo::frame::rpNedbet)->rowCount();
    state.counters["keyFigures"] = w.frameReports().keyFigureCount();
}

// The same loan each time.
void BM_RecomputeFulltForlop(benchmark::State& state) {
    auto& w = windowOnFullCourse();
    setLoan({u"3000000", u"5,1", u"01.02.2025", u"ANNUITET"});
    for (auto _ : state) recomputeOnce(w);
    report(state, w);
}

// Another loan each time; setting its fields is not timed.
void BM_RecomputeVarierte(benchmark::State& state) {
    static const std::vector<TLoanFields> loans = variedFields(64);
    auto& w = windowOnFullCourse();
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setLoan(loans[next]);
        next = (next + 1) % loans.size();
        state.ResumeTiming();
        recomputeOnce(w);
        // A refused loan would be timed as a cheap one.
        if (w.frameReports().grid(mirvo::frame::rpNedbet)->rowCount() == 0) {
            state.SkipWithError("Et lån i utvalget ble ikke beregnet");
            break;
        }
    }
    report(state, w);
}

// The least of seven: on a shared machine other work only ever adds time.
double minst(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
BENCHMARK(BM_RecomputeFulltForlop)->Unit(benchmark::kMillisecond)->Repetitions(7)->MinTime(0.3)
    ->ComputeStatistics("min", minst)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecomputeVarierte)->Unit(benchmark::kMillisecond)->Repetitions(7)->MinTime(0.3)
    ->ComputeStatistics("min", minst)->ReportAggregatesOnly(true);

#if __has_include(<valgrind/callgrind.h>)
int countRecomputes() {
    auto& w = windowOnFullCourse();
    setLoan({u"3000000", u"5,1", u"01.02.2025", u"ANNUITET"});
    mirvo::bench::countInstructions("Omberegning 30 aar", 1, [&] { recomputeOnce(w); });
    const std::vector<TLoanFields> loans = variedFields(8);
    mirvo::bench::countInstructions("Omberegning 30 aar varierte", loans.size(), [&] {
        for (const auto& f : loans) {
            CALLGRIND_STOP_INSTRUMENTATION;
            setLoan(f);
            CALLGRIND_START_INSTRUMENTATION;
            recomputeOnce(w);
        }
    });
    return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#if __has_include(<valgrind/callgrind.h>)
    if (argc > 1 && std::strcmp(argv[1], "--instructions") == 0) return countRecomputes();
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
