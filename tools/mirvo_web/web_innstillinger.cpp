/*
 * Builds the server settings from built-in defaults, the MIRVO_OPPSETT environment variable,
 * settings files and the command-line flags, in that order, each later source overriding the
 * earlier ones. Every option, whether from a file or a flag, goes through `sett`, which parses
 * numbers with range checks and throws EBruk with a Norwegian message on an unknown name or a bad
 * value. `kWebHjelp` lists the same options.
 */
#include "tools/mirvo_web/web_innstillinger.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace mirvo::tools {

const char kWebHjelp[] =
    "Bruk: mirvo-web [valg]\n"
    "\n"
    "Beregningstjeneste over HTTP: lån, nedbetalingsplaner (JSON, CSV, PDF),\n"
    "porteføljer, rammelån, batch, priseksempel og bankens produkter.\n"
    "\n"
    "Valg:\n"
    "  --adresse ADR          adressen det lyttes på (standard 127.0.0.1)\n"
    "  --port N               porten (standard 8080; 0 velger en ledig port);\n"
    "                         porten skrives på første linje av standard ut\n"
    "  --traader N            antall tråder (standard: antall kjerner)\n"
    "  --oppsett FIL          produktoppsettet (standard: $MIRVO_OPPSETT, ellers\n"
    "                         Configurations.xml i programmets mappe)\n"
    "  --statisk MAPPE        filene til nettsiden (standard: www i programmets\n"
    "                         mappe når den finnes)\n"
    "  --cors OPPRINNELSE     tillatt opprinnelse for CORS og innbygging, for\n"
    "                         eksempel https://www.banken.no (kan gjentas;\n"
    "                         standard ingen)\n"
    "  --maks-kropp BYTE      største forespørsel (standard 1048576)\n"
    "  --maks-batch BYTE      største batch (standard 1073741824)\n"
    "  --maks-hode BYTE       største hode (standard 16384)\n"
    "  --maks-forbindelser N  samtidige forbindelser (standard 1024)\n"
    "  --lesetid SEK          tid til å lese en forespørsel (standard 10)\n"
    "  --skrivetid SEK        tid til å skrive et svar (standard 30)\n"
    "  --innstillinger FIL    innstillingsfil med de samme navnene uten \"--\",\n"
    "                         én per linje: navn = verdi\n"
    "  --version              viser versjonen\n"
    "  -h, --help             viser denne hjelpeteksten\n"
    "\n"
    "Ved SIGTERM slutter tjenesten å ta imot forbindelser, svarer på\n"
    "forespørslene den har tatt imot, og avslutter med kode 0.\n";

namespace {

namespace fs = std::filesystem;

unsigned long long tall(const std::string& navn, const std::string& tekst, unsigned long long min,
                        unsigned long long max) {
    unsigned long long v = 0;
    // The whole text must be digits: "8080x", "+1", "-1", a leading blank and a value past
    // unsigned long long all fail.
    auto r = std::from_chars(tekst.data(), tekst.data() + tekst.size(), v);
    if (r.ec != std::errc() || r.ptr != tekst.data() + tekst.size() || v < min || v > max)
        throw EBruk("--" + navn + " må være et heltall fra " + std::to_string(min) + " til " + std::to_string(max) +
                    " (ikke \"" + tekst + "\")");
    return v;
}

void sett(TWebInnstillinger& s, const std::string& navn, const std::string& verdi) {
    TGrenser& g = s.server.grenser;
    if (navn == "adresse") s.server.adresse = verdi;
    else if (navn == "port") s.server.port = uint16_t(tall(navn, verdi, 0, 65535));
    else if (navn == "traader") s.server.traader = unsigned(tall(navn, verdi, 1, 256));
    else if (navn == "oppsett") s.oppsett = fs::u8path(verdi);
    else if (navn == "statisk") s.statiskMappe = fs::u8path(verdi);
    else if (navn == "cors") {
        // Splits on commas, and each use adds to the list instead of replacing it; "a, b,,c" adds
        // a, b and c, with blanks trimmed and empty items skipped. `pos <= size` lets the last
        // item be read even when it is empty.
        size_t pos = 0;
        while (pos <= verdi.size()) {
            size_t slutt = verdi.find(',', pos);
            if (slutt == std::string::npos) slutt = verdi.size();
            std::string o = verdi.substr(pos, slutt - pos);
            while (!o.empty() && o.front() == ' ') o.erase(0, 1);
            while (!o.empty() && o.back() == ' ') o.pop_back();
            if (!o.empty()) {
                // These characters are refused in an origin.
                if (o.find_first_of(" ;\"'\r\n") != std::string::npos) throw EBruk("ugyldig opprinnelse \"" + o + "\"");
                s.server.corsOpprinnelser.push_back(o);
            }
            pos = slutt + 1;
        }
    } else if (navn == "maks-kropp") g.maksKropp = tall(navn, verdi, 1024, 1ull << 32);
    else if (navn == "maks-batch") g.maksBatchKropp = tall(navn, verdi, 1024, 1ull << 40);
    else if (navn == "maks-hode") g.maksHode = tall(navn, verdi, 1024, 1 << 20);
    else if (navn == "maks-forbindelser") g.maksForbindelser = tall(navn, verdi, 1, 1 << 20);
    else if (navn == "lesetid") g.lesetid = std::chrono::seconds(tall(navn, verdi, 1, 3600));
    else if (navn == "skrivetid") g.skrivetid = std::chrono::seconds(tall(navn, verdi, 1, 3600));
    else throw EBruk("ukjent valg --" + navn);
}

void lesFil(TWebInnstillinger& s, const fs::path& fil) {
    std::ifstream inn(fil);
    if (!inn) throw EBruk("kan ikke lese innstillingsfilen \"" + fil.string() + "\"");
    std::string linje;
    int nr = 0;
    while (std::getline(inn, linje)) {
        ++nr;
        // Lines ending in CRLF are read the same as LF lines.
        if (!linje.empty() && linje.back() == '\r') linje.pop_back();
        const size_t start = linje.find_first_not_of(" \t");
        // Blank lines and lines starting with '#' are skipped; a '#' after the '=' stays part of
        // the value.
        if (start == std::string::npos || linje[start] == '#') continue;
        const size_t lik = linje.find('=');
        if (lik == std::string::npos)
            throw EBruk(fil.string() + " linje " + std::to_string(nr) + ": forventet navn = verdi");
        auto trim = [](std::string t) {
            // On an all-blank text the first erase empties it, and npos + 1 wraps to 0, so the
            // second erase does nothing.
            t.erase(0, t.find_first_not_of(" \t"));
            t.erase(t.find_last_not_of(" \t") + 1);
            return t;
        };
        const std::string navn = trim(linje.substr(0, lik));
        // A file cannot name another file. An empty name reaches `sett`, which refuses it as
        // unknown.
        if (navn == "innstillinger") throw EBruk(fil.string() + ": innstillinger kan ikke nøstes");
        sett(s, navn, trim(linje.substr(lik + 1)));
    }
}

}  // namespace

TWebInnstillinger lesInnstillinger(const std::vector<std::string>& args, const fs::path& program) {
    TWebInnstillinger s;
    // hardware_concurrency may return 0 when unknown, so at least one thread is used.
    s.server.traader = std::max(1u, std::thread::hardware_concurrency());
    const fs::path mappe = program.parent_path();
    // An empty variable counts as unset, so the file next to the program is used.
    if (const char* env = std::getenv("MIRVO_OPPSETT"); env && *env) s.oppsett = fs::u8path(env);
    else s.oppsett = mappe / "Configurations.xml";
    std::error_code ec;
    // The error_code form keeps a missing or unreadable folder from throwing; the page folder is
    // then left empty.
    if (fs::is_directory(mappe / "www", ec)) s.statiskMappe = mappe / "www";
    // The settings file first, so that the flags win.
    for (size_t i = 0; i < args.size(); ++i) {
        // A first pass reads every settings file in order, so any flag in the second pass
        // overrides them whatever its position.
        if (args[i] == "--innstillinger") {
            if (i + 1 >= args.size()) throw EBruk("--innstillinger mangler verdi");
            lesFil(s, fs::u8path(args[i + 1]));
        }
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help and version only set flags; the remaining arguments are still parsed, and a bad one
        // still throws.
        if (a == "-h" || a == "--help") {
            s.hjelp = true;
            continue;
        }
        if (a == "--version") {
            s.versjon = true;
            continue;
        }
        // Requires "--" and a name: "-x" and a bare "--" are refused.
        if (a.size() < 3 || a.compare(0, 2, "--") != 0) throw EBruk("ukjent argument \"" + a + "\"");
        std::string navn = a.substr(2), verdi;
        const size_t lik = navn.find('=');
        if (lik != std::string::npos) {
            verdi = navn.substr(lik + 1);
            navn.resize(lik);
        } else {
            // The separate-value form takes the next argument as it is, even when it starts with
            // "--".
            if (i + 1 >= args.size()) throw EBruk(a + " mangler verdi");
            verdi = args[++i];
        }
        // The file was read in the first pass; here it is skipped along with its value.
        if (navn == "innstillinger") continue;
        sett(s, navn, verdi);
    }
    return s;
}

}  // namespace mirvo::tools
