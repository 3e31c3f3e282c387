// mirvo-calc: calculates a loan from the command line through the public
// interface of libmirvo32 and prints the results as UTF-8.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/encoding.h"
#include "mirvo32.h"
#include "tools/cli.h"
#include "tools/input_check.h"
#include "tools/mirvo_calc/batch.h"
#include "tools/mirvo_calc/reference.h"

#include <unistd.h>

namespace {

// Starting buffer size, in UTF-16 characters, for one result; the retry loops in Laan and
// Rammelaan double it on each attempt.
constexpr uint32_t kStartCapacity = 65536;
// Upper bound for the retry loops: 2^26 is 1024 times the starting capacity, so a result is asked
// for at most 11 times, and at this size it is returned even if it may still be cut short.
constexpr uint32_t kMaxCapacity = 1u << 26;
// A report that comes this close to the capacity may have been cut short
// (the writer keeps a reserve and ends after its last whole line).
constexpr uint32_t kReserve = 1000;
// Added to kReserve in the cut-short test. At 65536 characters a result is accepted only if it has
// at most 64279 characters, because 64279 + 1000 + 256 < 65536; one character more asks again with
// 131072.
constexpr uint32_t kLongestLine = 256;
// The most one loan's schedule takes inside a portfolio, in characters.
constexpr uint32_t kPlanPrLaan = 65000;

// Help text shown by kCli.help(); the options it lists must be kept in step with the argument
// parsing in main.
constexpr char kHelp[] =
    "Bruk: mirvo-calc [valg] INNDATA RESULTAT [RESULTAT ...]\n"
    "      mirvo-calc [valg] --laan INNDATA [--laan INNDATA ...] RESULTAT [RESULTAT ...]\n"
    "      mirvo-calc [valg] --ramme INNDATA RESULTAT [RESULTAT ...]\n"
    "      mirvo-calc [valg] --batch [--jobb N] [RESULTAT ...]\n"
    "      mirvo-calc --demo\n"
    "      mirvo-calc --felter [--roff]\n"
    "      mirvo-calc --resultater [--roff]\n"
    "\n"
    "Beregner et nedbetalingslån, en portefølje av nedbetalingslån eller et\n"
    "rammelån med Mirvo32-biblioteket og skriver resultatene (UTF-8) på\n"
    "standard utdata.\n"
    "\n"
    "INNDATA   lånets inndata som NAVN=verdi-par skilt med \";\", for eksempel\n"
    "          \"LBELOP=1000000;RNTSATS=4,5;LOPETID=25;UTBDTO=01.02.2025\".\n"
    "          \"-\" leser inndata fra standard inndata (bare for ett lån).\n"
    "RESULTAT  en eller flere resultatkoder, for eksempel TERMBELOP, EFFRNT,\n"
    "          TSUMRNT, INFRDTO, LOPETID eller NBPLAN (nedbetalingsplan).\n"
    "\n"
    "Valg:\n"
    "  -f, --formatert   formatert utdata (tusenskille, tekster i planer)\n"
    "  -p, --param N     funcParam for resultatene (0-65535; standard 99, som\n"
    "                    i planer betyr detaljer for alle år)\n"
    "  -l, --laan INNDATA\n"
    "                    ett lån i en portefølje; gjentas for hvert lån.\n"
    "                    Resultatene gjelder da lånene samlet: summer (LBELOP,\n"
    "                    TSUMRNT ...), samlet effektiv rente (EFFRNT), siste\n"
    "                    innfrielsesdato (INFRDTO), LOPETID, SNITTRNT1 og en\n"
    "                    sammenslått plan (NBPLAN, NBPLAN_REL ...) med egne\n"
    "                    måneds-, års- og totalsummer\n"
    "  -r, --ramme       INNDATA gjelder et rammelån (for eksempel\n"
    "                    \"ORDBEVILGNING=1000000;ORDRENTESATS=6\" med resultatet\n"
    "                    FORLOP og --param 50 for 50 % utnyttelse)\n"
    "      --batch       beregner mange nedbetalingslån: ett lån per linje på\n"
    "                    standard inndata, som inndatatekst eller som et\n"
    "                    JSON-objekt ({\"LBELOP\": 1000000, \"RNTSATS\": 4.5,\n"
    "                    \"LOPETID\": 25, \"UTBDTO\": \"15.01.2025\"}). Skriver én\n"
    "                    JSON-linje per lån i samme rekkefølge, med resultatene\n"
    "                    (standard TERMBELOP og EFFRNT) eller med feilkode og\n"
    "                    feilmelding for et lån som feiler; de andre beregnes\n"
    "                    likevel. Avslutter med kode 1 når et lån feilet.\n"
    "  -j, --jobb N      antall tråder for --batch (standard: antall kjerner)\n"
    "      --demo        viser et eksempellån: nøkkeltall og starten av\n"
    "                    nedbetalingsplanen\n"
    "      --felter      viser alle inndatafeltene med betydning, enhet og\n"
    "                    verdier\n"
    "      --resultater  viser alle resultatkodene med betydning og enhet\n"
    "      --roff        skriver listene som roff-avsnitt (.TP) til en\n"
    "                    manualside\n"
    "  -h, --help        viser denne hjelpeteksten\n"
    "      --version     viser programmets versjon\n"
    "\n"
    "Med flere resultatkoder skrives hver kode på en egen linje foran resultatet.\n"
    "Ved feil skrives bibliotekets feiltekst på standard feil, og programmet\n"
    "avslutter med kode 1 (2 ved feil bruk). Når biblioteket avviser inndata,\n"
    "står paret det avviste foran feilteksten (\"FOO=1: Ukjent felt!\").\n";

// Carries the program name and help text for the help, version, wrongUse and failure calls in
// main.
constexpr mirvo::tools::TCli kCli{"mirvo-calc", kHelp};

// ---- UTF-8 <-> UTF-16 ---------------------------------------------------------

std::u16string fraUtf8(std::string_view s) { return mirvo::text::fromUtf8(s); }
// Every text passed to or read from the library goes through these two conversions.
std::string tilUtf8(std::u16string_view s) { return mirvo::text::toUtf8(s); }

// ---- the library --------------------------------------------------------------

std::string feiltekst(uint32_t code) {
    // Zero-filled, so a code the library writes no text for reads back as empty and falls back to
    // "Feil nr. N"; the code is cut to 16 bits for the call.
    char16_t buf[1024] = {};
    MVgeterror_w(uint16_t(code), buf, 1024);
    std::string t = tilUtf8(buf);
    return t.empty() ? "Feil nr. " + std::to_string(code) : t;
}

// One calculator of the library seen as: results by identifier, and the text
// of a failing code.
class Kalkulator {
public:
    // Virtual so that main can delete a Laan, Portefolje or Rammelaan through
    // unique_ptr<Kalkulator> and still free the library handle.
    virtual ~Kalkulator() = default;
    // Returns 0 with the text in ut, or the library's nonzero code; on a nonzero code callers
    // report feil(code) and ignore ut.
    virtual uint32_t resultat(const std::u16string& id, uint16_t param, bool formatert, std::u16string& ut) = 0;
    // The default looks the code up in the loan error table; Portefolje asks its handle instead,
    // and Rammelaan uses the framework table.
    virtual std::string feil(uint32_t code) { return feiltekst(code); }
};

// One loan calculator, freed when it goes out of scope.
class Laan : public Kalkulator {
public:
    // The handle lives exactly as long as the object; copying is deleted so that no handle is
    // terminated twice.
    Laan() : FH(MVinitialize()) {}
    ~Laan() override { MVterminate(FH); }
    Laan(const Laan&) = delete;
    Laan& operator=(const Laan&) = delete;

    // Exposed so that Portefolje can add this loan's handle to a portfolio.
    void* handle() const { return FH; }
    uint32_t input(const std::u16string& text) { return MVinput_w(FH, text.c_str()); }

    // A result, asked again with a larger buffer while it may have been cut.
    uint32_t resultat(const std::u16string& id, uint16_t param, bool formatert, std::u16string& ut) override {
        // Each pass allocates a fresh buffer of twice the size of the last one.
        for (uint32_t cap = kStartCapacity;; cap *= 2) {
            std::u16string buf(cap, u'\0');
            uint32_t code = formatert ? MVgetfmtresult_w(FH, id.c_str(), param, buf.data(), cap)
                                      : MVgetresult_w(FH, id.c_str(), param, buf.data(), cap);
            // A failing code ends the loop at once, whatever the capacity.
            if (code != 0) return code;
            // c_str() stops the copy at the first zero character, so ut holds only what the
            // library wrote, not the zero-filled rest of the buffer.
            ut.assign(buf.c_str());
            // Text that leaves more than kReserve + kLongestLine unused cannot have been cut, so
            // it is returned; otherwise the loop asks again, unless the maximum capacity has been
            // reached.
            if (ut.size() + kReserve + kLongestLine < cap || cap >= kMaxCapacity) return 0;
        }
    }

private:
    void* FH;
};

// A portfolio over loans that outlive it.
class Portefolje : public Kalkulator {
public:
    // Only the loans' handles are stored, so the loans must stay alive until this portfolio is
    // destroyed.
    explicit Portefolje(const std::vector<std::unique_ptr<Laan>>& laan)
        : FH(PFinitialize()), FAntall(uint32_t(laan.size())) {
        for (const auto& l : laan) PFadd(FH, l->handle());
    }
    ~Portefolje() override { PFterminate(FH); }
    Portefolje(const Portefolje&) = delete;
    Portefolje& operator=(const Portefolje&) = delete;

    // A merged schedule that does not fit fails for good, so the buffer is
    // made room for every loan's whole schedule at once.
    uint32_t resultat(const std::u16string& id, uint16_t param, bool formatert, std::u16string& ut) override {
        // Sized once with no retry, for example 65000 × (3 + 1) + 65536 = 325536 characters for
        // three loans.
        const uint32_t cap = kPlanPrLaan * (FAntall + 1) + kStartCapacity;
        std::u16string buf(cap, u'\0');
        uint32_t code = formatert ? PFgetfmtresult_w(FH, id.c_str(), param, buf.data(), cap)
                                  : PFgetresult_w(FH, id.c_str(), param, buf.data(), cap);
        // On failure ut is left as it was.
        if (code == 0) ut.assign(buf.c_str());
        return code;
    }
    // The text comes from the portfolio handle, and the code is used only when that text is empty.
    std::string feil(uint32_t code) override {
        char16_t buf[1024] = {};
        PFgeterror_w(FH, buf, 1024);
        std::string t = tilUtf8(buf);
        return t.empty() ? feiltekst(code) : t;
    }

private:
    void* FH;
    // The number of loans at construction, used only to size the result buffer.
    uint32_t FAntall;
};

// A framework loan.
class Rammelaan : public Kalkulator {
public:
    Rammelaan() : FH(RLinitialize()) {}
    ~Rammelaan() override { RLterminate(FH); }
    Rammelaan(const Rammelaan&) = delete;
    Rammelaan& operator=(const Rammelaan&) = delete;

    uint32_t input(const std::u16string& text) { return RLinput_w(FH, text.c_str()); }
    // The same growing-buffer retry as in Laan, against the framework loan functions.
    uint32_t resultat(const std::u16string& id, uint16_t param, bool formatert, std::u16string& ut) override {
        for (uint32_t cap = kStartCapacity;; cap *= 2) {
            std::u16string buf(cap, u'\0');
            uint32_t code = formatert ? RLgetfmtresult_w(FH, id.c_str(), param, buf.data(), cap)
                                      : RLgetresult_w(FH, id.c_str(), param, buf.data(), cap);
            if (code != 0) return code;
            ut.assign(buf.c_str());
            if (ut.size() + kReserve + kLongestLine < cap || cap >= kMaxCapacity) return 0;
        }
    }
    // Framework loan codes have their own error table, so this override replaces the loan table
    // lookup.
    std::string feil(uint32_t code) override {
        char16_t buf[1024] = {};
        RLgeterror_w(uint16_t(code), buf, 1024);
        std::string t = tilUtf8(buf);
        return t.empty() ? "Feil nr. " + std::to_string(code) : t;
    }

private:
    void* FH;
};

// The library's text for a refused input, after the pair it refused.
std::string avvist(const std::u16string& par, const std::string& feil) {
    // When no refused pair is found (an empty par), only the library's message is shown; otherwise
    // it reads as "FOO=1: Ukjent felt!".
    return par.empty() ? feil : tilUtf8(par) + ": " + feil;
}

// Adds a line break only when the text does not already end with one, so each result ends its own
// line; an empty result prints an empty line.
void skriv(const std::u16string& tekst) {
    std::string t = tilUtf8(tekst);
    std::cout << t;
    if (t.empty() || t.back() != '\n') std::cout << '\n';
}

// Works on a fixed loan: six key figures formatted with param 0, then the schedule with param 99,
// of which at most its first 12 lines are shown under a fixed header.
int demo() {
    const std::u16string inndata = u"LBELOP=1000000;RNTSATS=4,5;LOPETID=25;UTBDTO=01.02.2025";
    Laan laan;
    std::cout << "Eksempellån: " << tilUtf8(inndata) << "\n\n";
    if (uint32_t code = laan.input(inndata)) {
        std::cerr << feiltekst(code) << '\n';
        return 1;
    }
    const std::pair<const char16_t*, const char*> tall[] = {
        {u"TERMBELOP", "Terminbeløp"},   {u"EFFRNT", "Effektiv rente"},
        {u"TSUMRNT", "Sum renter"},      {u"TSUMINNB", "Sum innbetalt"},
        {u"INFRDTO", "Innfrielsesdato"}, {u"LOPETID", "Løpetid"},
    };
    for (const auto& [id, navn] : tall) {
        std::u16string v;
        if (uint32_t code = laan.resultat(id, 0, true, v)) {
            std::cerr << feiltekst(code) << '\n';
            return 1;
        }
        std::cout << navn << ": " << tilUtf8(v) << '\n';
    }
    std::u16string plan;
    if (uint32_t code = laan.resultat(u"NBPLAN", 99, true, plan)) {
        std::cerr << feiltekst(code) << '\n';
        return 1;
    }
    std::cout << "\nNedbetalingsplan (de første linjene):\n"
              << "Type;Dato;Innbetalt;Renter;Avdrag;Gebyr;Saldo\n";
    // Splits on '\n'; a last line without a break runs to the end of the text.
    size_t pos = 0;
    for (int linje = 0; linje < 12 && pos < plan.size(); ++linje) {
        size_t end = plan.find(u'\n', pos);
        if (end == std::u16string::npos) end = plan.size();
        std::cout << tilUtf8(std::u16string_view(plan).substr(pos, end - pos)) << '\n';
        pos = end + 1;
    }
    return 0;
}

}  // namespace

// Options are handled in command-line order, so --help, --version and --demo act at once and
// ignore any argument after them, valid or not.
int main(int argc, char** argv) {
    bool formatert = false;
    bool ramme = false;
    bool batch = false;
    bool roff = false;
    // Set by --felter or --resultater; the later of the two wins.
    void (*liste)(std::ostream&, mirvo::tools::TListeForm) = nullptr;
    unsigned long jobb = 0;
    unsigned long param = 99;
    std::vector<std::string> pos;
    std::vector<std::string> laanInndata;
    // Turned off by "--", after which every argument is positional even if it begins with '-'.
    bool flereValg = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (flereValg && a == "--") {
            flereValg = false;
        } else if (flereValg && mirvo::tools::TCli::isHelpOption(a)) {
            return kCli.help();
        } else if (flereValg && mirvo::tools::TCli::isVersionOption(a)) {
            return kCli.version();
        } else if (flereValg && a == "--demo") {
            return demo();
        } else if (flereValg && a == "--felter") {
            liste = mirvo::tools::writeKeywords;
        } else if (flereValg && a == "--resultater") {
            liste = mirvo::tools::writeResultIds;
        } else if (flereValg && a == "--roff") {
            roff = true;
        } else if (flereValg && (a == "-f" || a == "--formatert")) {
            formatert = true;
        } else if (flereValg && (a == "-r" || a == "--ramme")) {
            ramme = true;
        } else if (flereValg && a == "--batch") {
            batch = true;
        } else if (flereValg && (a == "-j" || a == "--jobb")) {
            if (++i >= argc) return kCli.wrongUse("mangler verdi til " + a);
            std::string v = argv[i];
            // At most four digits, so stoul cannot overflow; 0 is refused here, and the default 0
            // (meaning every core) is reached only by leaving the option out.
            if (v.empty() || v.size() > 4 || v.find_first_not_of("0123456789") != std::string::npos ||
                std::stoul(v) == 0)
                return kCli.wrongUse("ugyldig antall tråder: " + v);
            jobb = std::stoul(v);
        } else if (flereValg && (a == "-l" || a == "--laan")) {
            if (++i >= argc) return kCli.wrongUse("mangler inndata til " + a);
            laanInndata.push_back(argv[i]);
        } else if (flereValg && (a == "-p" || a == "--param")) {
            if (++i >= argc) return kCli.wrongUse("mangler verdi til " + a);
            std::string v = argv[i];
            // Five digits keep stoul in range, and the bound check below then refuses values such
            // as 99999.
            if (v.empty() || v.size() > 5 || v.find_first_not_of("0123456789") != std::string::npos)
                return kCli.wrongUse("ugyldig funcParam: " + v);
            param = std::stoul(v);
            if (param > 65535) return kCli.wrongUse("ugyldig funcParam: " + v);
        } else if (flereValg && a.size() > 1 && a[0] == '-' && a != "-") {
            return kCli.wrongUse("ukjent valg " + a);
        } else {
            pos.push_back(a);
        }
    }
    // List mode takes no other arguments except --roff, which picks the form of the list.
    if (liste) {
        if (!pos.empty() || batch || ramme || !laanInndata.empty())
            return kCli.wrongUse("--felter og --resultater tar ingen andre argumenter enn --roff");
        liste(std::cout, roff ? mirvo::tools::TListeForm::Roff : mirvo::tools::TListeForm::Tekst);
        // The exit status reflects whether the list was written without a stream error.
        return std::cout.flush() ? 0 : 1;
    }
    // Any --roff that reaches this point had no list to apply to.
    if (roff) return kCli.wrongUse("--roff hører til --felter eller --resultater");
    if (ramme && !laanInndata.empty()) return kCli.wrongUse("--ramme og --laan kan ikke brukes sammen");
    if (batch) {
        if (ramme || !laanInndata.empty()) return kCli.wrongUse("--batch kan ikke brukes med --ramme eller --laan");
        mirvo::tools::TBatchOptions o;
        if (!pos.empty()) o.results = pos;
        o.funcParam = uint16_t(param);
        o.formatted = formatert;
        o.jobs = unsigned(jobb);
        // Done before any batch reading so that std::cin and std::cout are no longer synchronised
        // with C stdio.
        std::ios::sync_with_stdio(false);
        // A running count is shown only when standard error is a terminal.
        auto summary = mirvo::tools::runBatch(std::cin, std::cout, o, ::isatty(STDERR_FILENO) ? &std::cerr : nullptr);
        // Any failed loan gives exit code 1, even though every other loan was still calculated and
        // written.
        return summary.failed ? 1 : 0;
    }

    // The results asked for follow the inputs: all positional arguments in
    // a portfolio, all but the first otherwise.
    const bool portefolje = !laanInndata.empty();
    // For example, "mirvo-calc INNDATA TERMBELOP" needs two positional arguments, while "--laan A
    // --laan B EFFRNT" needs only one.
    if (portefolje ? pos.empty() : pos.size() < 2) return kCli.wrongUse("mangler inndata eller resultatkode");
    std::vector<std::string> koder(pos.begin() + (portefolje ? 0 : 1), pos.end());

    // The input text; a zero character in it (only standard input can hold
    // one) is refused, naming its field, rather than ending the text there.
    auto lesInndata = [](std::string inndata) -> std::optional<std::u16string> {
        // "-" reads standard input to its end, and trailing CR and LF characters are stripped.
        if (inndata == "-") {
            inndata.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
            while (!inndata.empty() && (inndata.back() == '\n' || inndata.back() == '\r')) inndata.pop_back();
        }
        // A zero character would end the UTF-16 text early, so the field that holds it is reported
        // instead.
        if (std::optional<std::string> felt = mirvo::tools::fieldWithZero(inndata)) {
            kCli.failure(mirvo::tools::zeroMessage(*felt));
            return std::nullopt;
        }
        return fraUtf8(inndata);
    };

    // The loans are declared before the portfolio so that they outlive it.
    std::vector<std::unique_ptr<Laan>> laan;
    // Declared after laan, so it is destroyed first and any portfolio ends before its loans.
    std::unique_ptr<Kalkulator> kalkulator;
    if (portefolje) {
        for (size_t n = 0; n < laanInndata.size(); ++n) {
            // "-" is refused only when its turn comes, so loans created before it are freed on
            // return.
            if (laanInndata[n] == "-") return kCli.wrongUse("\"-\" kan ikke brukes med --laan");
            laan.push_back(std::make_unique<Laan>());
            const std::u16string inndata = fraUtf8(laanInndata[n]);
            if (uint32_t code = laan.back()->input(inndata)) {
                // Loans are counted from 1, in the order their --laan options were given.
                std::cerr << "lån " << n + 1 << ": " << avvist(mirvo::tools::refusedLoanPair(inndata), feiltekst(code))
                          << '\n';
                return 1;
            }
        }
        kalkulator = std::make_unique<Portefolje>(laan);
    } else if (ramme) {
        auto rl = std::make_unique<Rammelaan>();
        const std::optional<std::u16string> inndata = lesInndata(pos[0]);
        if (!inndata) return 1;
        if (uint32_t code = rl->input(*inndata)) {
            // Framework loans take their error text from rl->feil, and plain loans from feiltekst.
            std::cerr << avvist(mirvo::tools::refusedFrameworkPair(*inndata), rl->feil(code)) << '\n';
            return 1;
        }
        kalkulator = std::move(rl);
    } else {
        auto l = std::make_unique<Laan>();
        const std::optional<std::u16string> inndata = lesInndata(pos[0]);
        if (!inndata) return 1;
        if (uint32_t code = l->input(*inndata)) {
            std::cerr << avvist(mirvo::tools::refusedLoanPair(*inndata), feiltekst(code)) << '\n';
            return 1;
        }
        kalkulator = std::move(l);
    }

    // With more than one code, each result is preceded by a "KODE:" line.
    const bool flere = koder.size() > 1;
    for (const std::string& kode : koder) {
        std::u16string ut;
        // The first failing code stops the run with exit code 1; results written before it stay on
        // standard output.
        if (uint32_t code = kalkulator->resultat(fraUtf8(kode), uint16_t(param), formatert, ut)) {
            std::cerr << kode << ": " << kalkulator->feil(code) << '\n';
            return 1;
        }
        if (flere) std::cout << kode << ":\n";
        skriv(ut);
    }
    return 0;
}
