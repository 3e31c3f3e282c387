// Case files through the case model, on the shipped product configuration
// with its field scripts: any file either loads or is refused with an
// error. A loaded case gives calculation texts whose every pair is a field
// of the loan (no value may add pairs of its own), the library takes them
// without a fault, and saving and reading again keeps them.
#include <QCoreApplication>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "app/mng/data_mng.h"
#include "app/mng/data_section.h"
#include "app/ui/config/produkt_liste.h"
#include "mirvo32.h"

namespace fs = std::filesystem;
using namespace mirvo;

namespace {

struct TWorld {
    TWorld() {
        static int argc = 1;
        static char name[] = "fuzz_case_file";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        char pattern[] = "/tmp/fuzz_case_file.XXXXXX";
        dir = mkdtemp(pattern);
        const std::u16string file = (fs::path(MIRVO_SOURCE_DIR) / "data" / "Configurations.xml").u16string();
        cfg = std::make_unique<ui::config::TProduktOppsettListe>([file](bool) { return file; });
        mng = std::make_unique<mng::TDataMng>(*cfg, dir / "Defaults.xml", dir / "Saker",
                                              [](const std::u16string&, const std::u16string&) {});
        mng->current().setScriptTimeLimit(std::chrono::milliseconds(100));
    }
    ~TWorld() { fs::remove_all(dir); }
    QCoreApplication* app;
    fs::path dir;
    std::unique_ptr<ui::config::TProduktOppsettListe> cfg;
    std::unique_ptr<mng::TDataMng> mng;
};

TWorld& world() {
    static TWorld w;
    return w;
}

// Every pair of the text names a field of the loan, or is a change date.
bool pairsAreFields(const mng::TProductData& loan, std::u16string_view text) {
    std::set<std::u16string> ids{u"ENDRDTO"};
    for (size_t s = 0; s < loan.count(); ++s) {
        const mng::TDataSection& section = loan.getItem(s);
        for (size_t i = 0; i < section.count(); ++i) ids.insert(section.getItem(i).id());
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(u';', pos);
        if (end == std::u16string_view::npos) return false;  // every pair ends with ";"
        const std::u16string_view pair = text.substr(pos, end - pos);
        const size_t eq = pair.find(u'=');
        if (eq == std::u16string_view::npos || !ids.count(std::u16string(pair.substr(0, eq)))) return false;
        if (pair.find_first_of(u"\r\n") != std::u16string_view::npos) return false;
        pos = end + 1;
    }
    return text.find(char16_t(0)) == std::u16string_view::npos;
}

std::vector<std::u16string> calcTexts(mng::TPortfolioData& sak) {
    std::vector<std::u16string> out;
    for (size_t i = 0; i < sak.count(); ++i) {
        try {
            out.push_back(sak.getItem(i).getCalcDataStr());
        } catch (const std::exception&) {
            out.push_back(u"<feil>");
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TWorld& w = world();
    const fs::path file = w.dir / "sak.mvs";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    mng::TPortfolioData& sak = w.mng->current();
    try {
        sak.load(file);
    } catch (const std::exception&) {
        return 0;
    }
    const std::vector<std::u16string> texts = calcTexts(sak);
    for (size_t i = 0; i < sak.count(); ++i) {
        if (texts[i] == u"<feil>") continue;
        if (!pairsAreFields(sak.getItem(i), texts[i])) std::abort();
        void* loan = MVinitialize();
        MVinput_w(loan, texts[i].c_str());
        char16_t buf[64];
        MVgetresult_w(loan, u"TERMBELOP", 0, buf, 64);
        MVterminate(loan);
    }
    // The first save normalises what the reader drops (blanks before a
    // value); from then on saving and reading changes nothing.
    const fs::path copy = w.dir / "kopi.mvs";
    std::vector<std::u16string> once;
    try {
        sak.save(copy);
        sak.load(copy);
        once = calcTexts(sak);
        sak.save(copy);
        sak.load(copy);
    } catch (const std::exception&) {
        std::abort();
    }
    if (calcTexts(sak) != once) std::abort();
    return 0;
}
