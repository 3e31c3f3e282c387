// mirvo-sak: case files from the command line, for support staff and batch
// work. A file that is read is never changed unless the command writes it,
// and every write is atomic.
#include <QCoreApplication>

#include <memory>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/mng/data_mng.h"
#include "app/mng/mirvo_dll.h"
#include "common/text/encoding.h"
#include "tools/cli.h"
#include "tools/input_check.h"
#include "tools/mirvo_sak/sak_rapport.h"
#include "common/utils/private_temp.h"
#include "common/utils/error.h"

namespace {

namespace fs = std::filesystem;
namespace op = mirvo::ui::config;
using mirvo::ui::script::TOleVariant;
using mirvo::text::fromUtf8;
using mirvo::text::toUtf8;
using mirvo::mng::TProductData;

// The help text; its command list matches the branches in kjor, and svar is the only command
// without a SAKSFIL.
constexpr char kHelp[] =
    "Bruk: mirvo-sak [valg] KOMMANDO SAKSFIL [argumenter]\n"
    "      mirvo-sak [valg] svar INNFIL UTFIL\n"
    "\n"
    "Kommandoer:\n"
    "  ny SAKSFIL PRODUKTID          lager en ny sak med ett lån av produktet\n"
    "  sett SAKSFIL LÅNNR FELT VERDI setter et felt i lån LÅNNR (fra 1) og kjører\n"
    "                                feltets script; saken lagres\n"
    "  grunnlag SAKSFIL              skriver beregningsgrunnlaget for hvert lån\n"
    "  nokkeltall SAKSFIL [--samlet] skriver nøkkeltallene for hvert lån, eller\n"
    "                                for alle nedbetalingslån samlet\n"
    "  lagre SAKSFIL [NYFIL]         leser saken og lagrer den på nytt\n"
    "  svar INNFIL UTFIL             leser en overleveringsfil (mirvo_input.xml) som\n"
    "                                Mirvo /import= gjør, beregner lånet og skriver\n"
    "                                svaret (mirvo_output.xml) til UTFIL; INNFIL\n"
    "                                endres aldri\n"
    "  pdf SAKSFIL PDFFIL [--rapport ID]... [--detalj N]\n"
    "                                skriver rapporten som PDF (uten --rapport:\n"
    "                                alle rapportene; ID: StdForløp, RentemrgForløp,\n"
    "                                NåverdiForløp, TerminbeløpAnalyse, StdRapport;\n"
    "                                N: 99 fullt forløp, 0 kun årssummer, ellers\n"
    "                                årssummer fra N. årsskifte; standard 2);\n"
    "                                et forløp biblioteket ikke kan beregne, får\n"
    "                                bibliotekets melding i rapporten og en merknad\n"
    "                                på standard feil\n"
    "  csv SAKSFIL CSVFIL [--fane N] skriver forløpet i fane N (0 Nedbetalingsplan,\n"
    "                                standard) med fullt forløp som CSV-fil\n"
    "\n"
    "Valg:\n"
    "  --oppsett FIL        produktoppsettet (standard: $MIRVO_OPPSETT, ellers\n"
    "                       Configurations.xml i programmets mappe, som Mirvo\n"
    "                       leveres med)\n"
    "  --standardverdier FIL brukerens standardverdier (Defaults.xml)\n"
    "  -h, --help           denne teksten\n"
    "      --version        programmets versjon\n"
    "\n"
    "Når biblioteket avviser et lån, står lånets nummer og paret det avviste\n"
    "foran feilteksten (\"lån 1: FOO=1: Ukjent felt!\").\n";

constexpr mirvo::tools::TCli kCli{"mirvo-sak", kHelp};

// Wrong-use errors, which main maps to wrong-use exit status; because the class derives from
// EKavelin, main must catch it first.
class EBruk : public mirvo::utils::EKavelin {
public:
    using mirvo::utils::EKavelin::EKavelin;
};

// Options and positional arguments after reading; args[0] is the command.
struct TValg {
    std::string oppsett;
    std::string standardverdier;
    bool samlet = false;
    mirvo::tools::TRapportValg rapport;
    std::vector<std::string> args;
};

// The standard configuration shipped beside the program, as Mirvo reads it;
// never a file that happens to lie in the current folder.
std::string programFolderConfiguration() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return (exe.parent_path() / "Configurations.xml").string();
}

int heltall(const std::string& text, const char* hva);

// MIRVO_OPPSETT, when set and not empty, replaces the program-folder default, and --oppsett then
// overrides both.
TValg lesValg(int argc, char** argv) {
    TValg v;
    if (const char* env = std::getenv("MIRVO_OPPSETT"); env && *env) v.oppsett = env;
    else v.oppsett = programFolderConfiguration();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the next argument as the option's value, or throws EBruk naming the option when
        // there is none.
        auto neste = [&]() -> std::string {
            if (i + 1 >= argc) throw EBruk(a + " mangler verdi");
            return argv[++i];
        };
        if (mirvo::tools::TCli::isHelpOption(a)) {
            // Help and version exit the process right here, wherever they appear.
            std::exit(kCli.help());
        } else if (mirvo::tools::TCli::isVersionOption(a)) {
            std::exit(kCli.version());
        } else if (a == "--oppsett") v.oppsett = neste();
        else if (a == "--standardverdier") v.standardverdier = neste();
        else if (a == "--samlet") v.samlet = true;
        else if (a == "--rapport") v.rapport.rapporter.push_back(neste());
        else if (a == "--detalj") v.rapport.detalj = heltall(neste(), "detaljnivå");
        else if (a == "--fane") v.rapport.fane = heltall(neste(), "fane");
        else if (a.size() > 1 && a[0] == '-' && a[1] == '-') throw EBruk("ukjent valg " + a);
        else v.args.push_back(a);
    }
    return v;
}

// The whole text must be a number: "12" gives 12, while "12a" stops after 2 of 3 characters and is
// refused; stoi's own errors for no digits or out of range are turned into the same message.
int heltall(const std::string& text, const char* hva) {
    try {
        size_t used = 0;
        int n = std::stoi(text, &used);
        if (used == text.size()) return n;
    } catch (const std::exception&) {
    }
    throw EBruk(std::string(hva) + " \"" + text + "\" er ikke et heltall");
}

// The counts include the command word, so "ny" needs 3 (ny, file, product); args[0] exists because
// kjor has already checked that the list is not empty.
void krevAntall(const TValg& v, size_t min, size_t max) {
    if (v.args.size() < min || v.args.size() > max) throw EBruk("feil antall argumenter til " + v.args[0]);
}

// The item of the field in the loan's sections, in order.
mirvo::mng::TDataItem* finnFelt(TProductData& laan, std::u16string_view id) {
    for (size_t i = 0; i < laan.count(); ++i)
        if (auto* item = laan.getItem(i).getData(id)) return item;
    return nullptr;
}

// The library's message for a loan it refused, after the pair it refused.
std::u16string avvist(const std::u16string& grunnlag, bool rammelaan, const std::u16string& feil) {
    const std::u16string par =
        rammelaan ? mirvo::tools::refusedFrameworkPair(grunnlag) : mirvo::tools::refusedLoanPair(grunnlag);
    return par.empty() ? feil : par + u": " + feil;
}

// Caption and formatted value of every element of the list.
void skrivListe(const op::TBeregnetOppsettListe& liste, mirvo::mng::TOutput& kilde) {
    for (size_t i = 0; i < liste.count(); ++i) {
        const op::TBeregnetElementOppsett& e = liste[i];
        std::u16string verdi = kilde.getOutputFmt(e.ID(), 0);
        if (!verdi.empty()) verdi = e.outputPrefix() + verdi + (e.outputPostfix().empty() ? u"" : u" " + e.outputPostfix());
        std::cout << toUtf8(e.beskrivelse()) << ": " << toUtf8(verdi) << "\n";
    }
}

// The product's "Nøkkeltall" list, or none (framework loans have none).
const op::TBeregnetOppsettListe* nokkeltall(const op::TProduktOppsett& produkt) {
    // indexOf gives a negative number when the list does not exist.
    int i = produkt.rapportOppsettListe().indexOf(u"Nøkkeltall");
    return i < 0 ? nullptr : &produkt.rapportOppsettListe()[size_t(i)];
}

// The product configuration the options name.
std::unique_ptr<op::TProduktOppsettListe> lesOppsett(const TValg& v) {
    // Existence is checked up front so that the message names the file and the option; the list's
    // callback returns this same file name whatever its bool argument.
    const std::u16string oppsettFil = fromUtf8(v.oppsett);
    if (v.oppsett.empty() || !fs::exists(fs::u8path(v.oppsett)))
        throw mirvo::mng::EData(u"Finner ikke produktoppsettet \"" + oppsettFil + u"\" (angi det med --oppsett)");
    return std::make_unique<op::TProduktOppsettListe>([oppsettFil](bool) { return oppsettFil; });
}

// svar INNFIL UTFIL: the hand-over of Mirvo's import mode without a window.
// Nothing is written for a file that cannot be taken over or a loan that
// does not calculate; the input file is only read.
int svar(const TValg& v) {
    // Takes exactly three arguments: svar, the input file and the output file.
    krevAntall(v, 3, 3);
    const fs::path inn = fs::u8path(v.args[1]);
    const fs::path ut = fs::u8path(v.args[2]);
    auto oppsett = lesOppsett(v);
    mirvo::mng::TDataMng mng(*oppsett, v.standardverdier.empty() ? fs::path() : fs::u8path(v.standardverdier),
                             ut.parent_path(), [](const std::u16string& tittel, const std::u16string& tekst) {
                                 std::cerr << toUtf8(tittel) << ": " << toUtf8(tekst) << "\n";
                             });
    mirvo::mng::TPortfolioData& sak = mng.current();
    // The order matters: the hand-over files are set first, then the input is loaded and the case
    // is saved through the hand-over.
    sak.setHandOver(mirvo::mng::THandOverFiles{inn, ut});
    sak.load(inn);
    sak.save();
    return 0;
}

// A case of an earlier version is never written over: the user is told
// which new file holds it now (`gammel`: it was read as such a case).
void nyFilForGammelSak(const mirvo::mng::TPortfolioData& sak, const fs::path& fil, bool gammel) {
    if (gammel)
        std::cout << "Saken er fra en eldre versjon av Mirvo; den er lagret i den nye filen " << sak.filename().string()
                  << " (" << fil.string() << " er uendret)\n";
}

int kjor(const TValg& v) {
    if (v.args.empty()) throw EBruk("mangler kommando");
    const std::string& kommando = v.args[0];
    // svar is dispatched before the case-file check, since its arguments are different.
    if (kommando == "svar") return svar(v);
    if (v.args.size() < 2) throw EBruk("mangler saksfil");
    const fs::path fil = fs::u8path(v.args[1]);

    auto oppsettListe = lesOppsett(v);
    op::TProduktOppsettListe& oppsett = *oppsettListe;
    int scriptfeil = 0;
    // The data manager works in the case file's folder and prints script messages to standard
    // error.
    mirvo::mng::TDataMng mng(oppsett, v.standardverdier.empty() ? fs::path() : fs::u8path(v.standardverdier),
                             fil.parent_path(), [&](const std::u16string& tittel, const std::u16string& tekst) {
                                 ++scriptfeil;
                                 std::cerr << toUtf8(tittel) << ": " << toUtf8(tekst) << "\n";
                             });
    mirvo::mng::TPortfolioData& sak = mng.current();

    if (kommando == "ny") {
        krevAntall(v, 3, 3);
        // ny never overwrites an existing file.
        if (fs::exists(fil)) throw EBruk("filen finnes fra før: " + v.args[1]);
        // The new case holds a single loan of the given product ID, which must be an integer.
        sak.add(heltall(v.args[2], "produktID"));
        sak.save(fil);
        return 0;
    }
    sak.load(fil);
    // When an older case is read, load gives it a new file name, so a name that differs from fil
    // marks it as such a case.
    const bool gammel = sak.filename() != fil;
    if (kommando == "sett") {
        krevAntall(v, 5, 5);
        const int nr = heltall(v.args[2], "lånenummer");
        // Loan numbers count from 1: in a case with 2 loans, 0 and 3 are refused.
        if (nr < 1 || size_t(nr) > sak.count())
            throw EBruk("saken har ikke lån nr. " + v.args[2] + " (1 til " + std::to_string(sak.count()) + ")");
        TProductData& laan = sak.getItem(size_t(nr - 1));
        const std::u16string id = fromUtf8(v.args[3]);
        mirvo::mng::TDataItem* item = finnFelt(laan, id);
        if (!item) throw EBruk("lån nr. " + v.args[2] + " har ikke feltet " + v.args[3]);
        // The field's script runs through notifyEditChange only when setValue reports that the
        // value changed.
        if (item->setValue(TOleVariant::fromText(fromUtf8(v.args[4])))) laan.notifyEditChange(item);
        sak.save();
        nyFilForGammelSak(sak, fil, gammel);
    } else if (kommando == "grunnlag") {
        krevAntall(v, 2, 2);
        // One line per loan with its calculation data, in the case's order.
        for (size_t i = 0; i < sak.count(); ++i) std::cout << toUtf8(sak.getItem(i).getCalcDataStr()) << "\n";
    } else if (kommando == "nokkeltall") {
        krevAntall(v, 2, 2);
        // The combined figures use only repayment loans, and each one's calculation data becomes
        // one entry in the portfolio.
        if (v.samlet) {
            mirvo::mng::TPortefolje portefolje;
            for (size_t i = 0; i < sak.count(); ++i)
                if (sak.getItem(i).productGroup() == op::TProduktGruppe::pgNedbetlaan)
                    portefolje.add().setInput(sak.getItem(i).getCalcDataStr());
            if (portefolje.count() == 0) throw mirvo::mng::EData(u"Saken har ingen nedbetalingslån");
            // The combined list comes from the configuration's common part, not from any single
            // product.
            const op::TBeregnetOppsettListe* liste = nokkeltall(oppsett.common());
            if (!liste) throw mirvo::mng::EData(u"Produktoppsettet har ingen samlede nøkkeltall");
            skrivListe(*liste, portefolje);
        } else {
            for (size_t i = 0; i < sak.count(); ++i) {
                TProductData& laan = sak.getItem(i);
                std::cout << (i ? "\n" : "") << "Lån " << i + 1 << ": " << toUtf8(laan.description()) << "\n";
                std::unique_ptr<mirvo::mng::TLaan> beregning;
                // Framework loans and repayment loans need different calculators.
                if (laan.productGroup() == op::TProduktGruppe::pgRammelaan)
                    beregning = std::make_unique<mirvo::mng::TRammelaan>();
                else
                    beregning = std::make_unique<mirvo::mng::TNedbetLaan>();
                const std::u16string grunnlag = laan.getCalcDataStr();
                beregning->setInput(grunnlag);
                // A loan the library refuses stops the whole command, and its 1-based number and
                // refused pair are given in the message.
                if (beregning->error() != 0)
                    throw mirvo::mng::EData(
                        u"Lån " + fromUtf8(std::to_string(i + 1)) + u": " +
                        avvist(grunnlag, laan.productGroup() == op::TProduktGruppe::pgRammelaan, beregning->errorMsg()));
                if (const op::TBeregnetOppsettListe* liste = nokkeltall(laan.cfg())) skrivListe(*liste, *beregning);
                else std::cout << "(produktet har ingen nøkkeltall-liste)\n";
            }
        }
    } else if (kommando == "pdf" || kommando == "csv") {
        krevAntall(v, 3, 3);
        // The PDF is written; a course shown as its message is noted for
        // whoever runs the command.
        mirvo::tools::TRapportValg rapport = v.rapport;
        // A course the library cannot calculate is noted on standard error, and the report is
        // still written.
        rapport.forlopFeilet = [](const std::u16string& forlop, const mirvo::mng::EBeregning& e) {
            std::cerr << "mirvo-sak: merk: " << toUtf8(forlop) << ": " << toUtf8(e.message()) << "\n";
        };
        try {
            if (kommando == "pdf") mirvo::tools::skrivPdf(sak, v.args[2], rapport);
            else mirvo::tools::skrivCsv(sak, v.args[2], v.rapport);
        } catch (const std::invalid_argument& e) {
            throw EBruk(e.what());
        }
    } else if (kommando == "lagre") {
        // lagre takes an optional new file name; without one, an empty path is passed to save.
        krevAntall(v, 2, 3);
        sak.save(v.args.size() == 3 ? fs::u8path(v.args[2]) : fs::path());
        nyFilForGammelSak(sak, fil, gammel);
    } else {
        // The case has already been loaded, so an unknown command is reported only after the case
        // file has been read.
        throw EBruk("ukjent kommando " + kommando);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The script engine needs an application object, the reports fonts.
    mirvo::utils::keepLibrariesOutOfAnUnsafeTmpdir();
    std::unique_ptr<QCoreApplication> app = mirvo::tools::lagApplikasjon(argc, argv);
    try {
        // lesValg runs inside the try, so its option errors are caught too.
        return kjor(lesValg(argc, argv));
    } catch (const EBruk& e) {
        return kCli.wrongUse(e.what());
    } catch (const mirvo::utils::EKavelin& e) {
        return kCli.failure(toUtf8(e.message()));
    } catch (const std::exception& e) {
        return kCli.failure(e.what());
    }
}
