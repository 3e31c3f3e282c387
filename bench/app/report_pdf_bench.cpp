// The full report of a case with three 30-year monthly loans (every loan's
// four schedules with the full course, and the combined reports) assembled
// and written as PDF in-process, as the PDF dialog and "mirvo-sak pdf" do.
// The target is 300 ms. The RTF and PDF of the last run stay in
// $TMPDIR/mirvo_report_bench for comparison with other converters.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/mng/data_mng.h"
#include "app/report/output_files.h"
#include "app/report/report_builder.h"
#include "app/rtf/rtfreport.h"
#include "app/ui/config/produkt_liste.h"
#include "common/utils/atomic_file.h"

namespace {

namespace fs = std::filesystem;
using namespace mirvo::report;
using mirvo::ui::script::TOleVariant;

struct TSetup {
    fs::path dir;
    std::unique_ptr<mirvo::ui::config::TProduktOppsettListe> cfg;
    std::unique_ptr<mirvo::mng::TDataMng> data;
    TReportCase sak;

    TSetup() {
        static int argc = 1;
        static char name[] = "report_pdf_bench";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
        dir = fs::temp_directory_path() / "mirvo_report_bench";
        fs::create_directories(dir);
        const std::u16string file = (fs::path(MIRVO_SOURCE_DIR) / "data" / "Configurations.xml").u16string();
        cfg = std::make_unique<mirvo::ui::config::TProduktOppsettListe>([file](bool) { return file; });
        data = std::make_unique<mirvo::mng::TDataMng>(*cfg, dir / "Defaults.xml", dir / "Saker", nullptr);
        auto& c = data->current();
        c.reset(false, false);
        for (const char16_t* amount : {u"3000000", u"1500000", u"750000"}) {
            auto& loan = c.add(1);
            for (auto [id, text] : {std::pair{u"LBELOP", amount}, {u"RNTSATS", u"5,1"}, {u"LOPETIDY", u"30"},
                                    {u"TERMPRAAR", u"12"}, {u"UTBDTO", u"15.01.2025"}, {u"FORFDTO", u"15.02.2025"}})
                loan.getSection(u"Initial")->getData(id)->setValue(TOleVariant::fromText(text));
        }
        sak.sak = &c;
        sak.beregningsgrunnlag = [&c](int i) { return standardBeregningsgrunnlag(c.getItem(size_t(i))); };
        sak.versjon = u"bench";
    }
};

TSetup& setup() {
    static TSetup s;
    return s;
}

// Every entry of the pick list, every schedule with the full course.
std::vector<TListItemObject> allEntries(TReportSettings& settings) {
    TPickList list;
    list.init(setup().sak);
    list.checkAll();
    settings.antAar = TAntAarList(kDetaljFullt);
    return list.picked();
}

void BM_FullReportToPdf(benchmark::State& state) {
    TSetup& s = setup();
    TReportSettings settings;
    const auto picked = allEntries(settings);
    int rows = 0;
    for (auto _ : state) {
        auto report = buildReport(s.sak, picked, settings);
        writePdf(*report, s.dir / "report.pdf");
        rows = report->rowCount();
        state.PauseTiming();
        mirvo::utils::writeFileAtomic(s.dir / "report.rtf", report->rtfText());
        state.ResumeTiming();
    }
    state.counters["entries"] = double(picked.size());
    state.counters["rows"] = rows;
}
// On a shared machine other work only adds time: the least of the
// repetitions is the figure to hold against the target.
BENCHMARK(BM_FullReportToPdf)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

// The assembly alone (the library's schedules and the report rows), without
// the document engine: how the time divides.
void BM_AssembleOnly(benchmark::State& state) {
    TSetup& s = setup();
    TReportSettings settings;
    const auto picked = allEntries(settings);
    for (auto _ : state) benchmark::DoNotOptimize(buildReport(s.sak, picked, settings));
}
BENCHMARK(BM_AssembleOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
