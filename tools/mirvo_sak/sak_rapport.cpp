/*
 * Turns a loan case into report output: a PDF of chosen reports, or the CSV rows of one schedule
 * tab. Both paths start from rapportSak, which ties the case to its calculation input and library
 * version, and from krevLaan, which refuses a case without loans. The PDF path checks report names
 * and detail level, picks reports from a pick list and builds one report that is written to a file
 * or returned as bytes. The CSV path maps the tab to a schedule report, calculates the first loan
 * and turns its schedule into rows. lagApplikasjon picks the application object from the command
 * line.
 */
#include "tools/mirvo_sak/sak_rapport.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "app/mng/data_mng.h"
#include "app/mng/mirvo_dll.h"
#include "app/report/csv_export.h"
#include "app/report/output_files.h"
#include "app/report/report_builder.h"
#include "app/rtf/rtfreport.h"
#include "common/text/encoding.h"

namespace mirvo::tools {

namespace {

using mirvo::text::fromUtf8;
using namespace mirvo::report;

TReportCase rapportSak(const mng::TPortfolioData& sak, const TRapportValg& valg) {
    TReportCase c;
    c.sak = &sak;
    // Only index 0 takes the override: with grunnlag set, i=0 gives *grunnlag and i=1 the input
    // built from item 1. sak is captured by reference, so the returned case must not outlive it.
    c.beregningsgrunnlag = [&sak, grunnlag = valg.grunnlag](int i) {
        return i == 0 && grunnlag ? *grunnlag : standardBeregningsgrunnlag(sak.getItem(size_t(i)));
    };
    c.versjon = mng::libraryVersionText();
    return c;
}

void krevLaan(const mng::TPortfolioData& sak) {
    if (sak.count() == 0) throw mng::EData(u"Saken har ingen lån.");
}

// The schedule report of each tab of the result frame; the fourth tab shows
// framework loans only.
const char16_t* faneRapport(int fane, bool rammelaan) {
    // A framework loan has only tab 3: for example, fane 0 with rammelaan gives nullptr, which
    // csvRader turns into the "not supported" error.
    switch (fane) {
        case 0: return rammelaan ? nullptr : u"StdForløp";
        case 1: return rammelaan ? nullptr : u"RentemrgForløp";
        case 2: return rammelaan ? nullptr : u"NåverdiForløp";
        case 3: return rammelaan ? u"StdRapport" : nullptr;
        case 4: return rammelaan ? nullptr : u"TerminbeløpAnalyse";
        default: return nullptr;
    }
}

// The command: the first argument that is neither an option nor its value.
std::string kommando(int argc, char** argv) {
    // Each listed option consumes the next argument, so "--fane 2 csv" skips "2" and returns
    // "csv"; with no such argument the result is empty.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        bool medVerdi = false;
        for (const char* valg : {"--oppsett", "--standardverdier", "--rapport", "--detalj", "--fane"})
            medVerdi = medVerdi || std::strcmp(a, valg) == 0;
        if (medVerdi) ++i;
        else if (a[0] != '-') return a;
    }
    return {};
}

}  // namespace

std::unique_ptr<QCoreApplication> lagApplikasjon(int& argc, char** argv) {
    const std::string k = kommando(argc, argv);
    if (k != "pdf" && k != "csv") return std::make_unique<QCoreApplication>(argc, argv);
    // A platform the user chose is kept; otherwise offscreen, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes on the desktop session (a missing runtime folder) are no
    // business of a batch user.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtWarningMsg && msg.startsWith(QStringLiteral("QStandardPaths:"))) return;
        std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
    });
    return std::make_unique<QGuiApplication>(argc, argv);
}

namespace {

// The report skrivPdf and pdfBytes write.
std::unique_ptr<rtf::TRtfReport> pdfRapport(const mng::TPortfolioData& sak, const TRapportValg& valg) {
    std::vector<std::u16string> ids;
    // Names are checked before the case is looked at, so an unknown name gives invalid_argument
    // even for a case without loans.
    for (const std::string& r : valg.rapporter) {
        std::u16string id = fromUtf8(r);
        if (!isReportID(id))
            throw std::invalid_argument("ukjent rapport \"" + r +
                                        "\" (StdForløp, RentemrgForløp, NåverdiForløp, TerminbeløpAnalyse, StdRapport)");
        ids.push_back(id);
    }
    if (valg.detalj && *valg.detalj < 0) throw std::invalid_argument("--detalj må være 0 eller større");
    krevLaan(sak);
    const TReportCase c = rapportSak(sak, valg);
    TPickList liste;
    liste.init(c);
    // Without --rapport, every report the case offers is picked. With it, only those listed are
    // picked, and if the case has none of them, EData follows.
    if (ids.empty()) liste.checkAll();
    else liste.restrictTo(ids);
    const std::vector<TListItemObject> valgte = liste.picked();
    if (valgte.empty()) throw mng::EData(u"Saken har ingen av de valgte rapportene.");
    TReportSettings settings;
    settings.antAar = TAntAarList(valg.detalj.value_or(kDetaljStandard));
    settings.courseFailed = valg.forlopFeilet;
    return buildReport(c, valgte, settings);
}

}  // namespace

void skrivPdf(const mng::TPortfolioData& sak, const std::string& pdfFil, const TRapportValg& valg) {
    // The temporary report lives until the end of this statement, so it is still alive while
    // writePdf uses it.
    writePdf(*pdfRapport(sak, valg), std::filesystem::u8path(pdfFil));
}

std::string pdfBytes(const mng::TPortfolioData& sak, const TRapportValg& valg) {
    return pdfRapport(sak, valg)->pdfBytes();
}

void skrivCsv(const mng::TPortfolioData& sak, const std::string& csvFil, const TRapportValg& valg) {
    writeCsv(std::filesystem::u8path(csvFil), csvRader(sak, valg));
}

std::vector<TCsvRow> csvRader(const mng::TPortfolioData& sak, const TRapportValg& valg) {
    const int fane = valg.fane.value_or(0);
    if (fane < 0 || fane > 4) throw std::invalid_argument("--fane må være fra 0 til 4");
    krevLaan(sak);
    const TReportCase c = rapportSak(sak, valg);
    const mng::TProductData& forste = sak.getItem(0);
    // The first loan's product group decides both the tab's report and the calculator class used
    // below.
    const bool rammelaan = forste.productGroup() == ui::config::TProduktGruppe::pgRammelaan;
    const char16_t* id = faneRapport(fane, rammelaan);
    const ui::config::TBeregnetOppsettListe* liste = id ? findReportList(c, 0, id) : nullptr;
    if (!liste) throw mng::EData(kIkkeStottetForEksport);
    std::unique_ptr<mng::TLaan> laan;
    if (rammelaan) laan = std::make_unique<mng::TRammelaan>();
    else laan = std::make_unique<mng::TNedbetLaan>();
    // Only the first loan is calculated, with the grunnlag override applied if it is set.
    laan->setInput(c.beregningsgrunnlag(0));
    if (laan->error() != 0) throw mng::EBeregning(laan->error(), laan->errorMsg());
    // Framework schedules are read with detail 0, other loans with kDetaljFullt.
    const auto linjer = readSchedule(*laan, *liste, rammelaan ? 0 : kDetaljFullt);
    return scheduleRows(*liste, linjer);
}

}  // namespace mirvo::tools
