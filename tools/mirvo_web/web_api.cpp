/*
 * Turns the service's HTTP requests into answers. behandle is the entry point. A request that
 * needs no product setup is answered at once by svar, which routes by path and method. A product
 * calculation, a plan as PDF or CSV, a product's price example or the product list is checked on
 * the calling thread and then handed to medTjeneste, which runs it on a worker through iArbeider,
 * or inline when none is set. Every path goes through utenUnntak, so a thrown error always becomes
 * an error answer with a status. statisk serves the static folder, or a placeholder page when no
 * folder is set.
 */
#include "tools/mirvo_web/web_api.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>

#include "common/text/encoding.h"
#include "common/utils/error.h"
#include "common/utils/os_error.h"
#include "tools/mirvo_web/web_inndata.h"
#include "tools/mirvo_web/web_laan.h"
#include "tools/mirvo_web/web_metrikk.h"
#include "tools/mirvo_web/web_produkter.h"

namespace mirvo::tools {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProduktSti = "/api/v1/produkter/";

// The page served at "/" when no folder of static files is installed.
constexpr char kPlassholder[] =
    "<!DOCTYPE html>\n<html lang=\"nb\">\n<head><meta charset=\"utf-8\"><title>Mirvo</title></head>\n"
    "<body><h1>Mirvo låneberegning</h1>\n<p>Tjenesten kjører. API-et er beskrevet i "
    "<a href=\"/openapi.json\">/openapi.json</a>.</p></body>\n</html>\n";

// Keeps the part before the first ";", trims trailing spaces and lowercases it, so
// "Application/JSON ; charset=utf-8" gives "application/json"; leading spaces stay.
std::string medietype(std::string_view s) {
    std::string t(s.substr(0, s.find(';')));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return t;
}

// A plain substring search: any Accept header containing the type counts, whatever its parameters.
bool godtar(std::string_view accept, std::string_view type) { return accept.find(type) != std::string_view::npos; }

TSvar metodeIkkeTillatt(std::string_view tillatt) {
    TSvar s = feilSvar(405, "Metoden er ikke tillatt her (tillatt: " + std::string(tillatt) + ")");
    s.hoder.emplace_back("Allow", std::string(tillatt));
    return s;
}

// The product ID of ".../produkter/{id}/beregn", or -1.
int produktId(std::string_view sti) {
    // The path needs the prefix, the "/beregn" suffix and at least one character between them;
    // "/api/v1/produkter/12/beregn" leaves "12".
    if (sti.substr(0, kProduktSti.size()) != kProduktSti || sti.size() <= kProduktSti.size() + 7 ||
        sti.substr(sti.size() - 7) != "/beregn")
        return -1;
    std::string_view id = sti.substr(kProduktSti.size(), sti.size() - kProduktSti.size() - 7);
    // At most 9 digits keeps stoi within int range (999999999 < 2^31); leading zeros pass, so
    // "007" gives 7.
    if (id.empty() || id.size() > 9 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoi(std::string(id));
}

// Chosen by extension alone and case-sensitively: ".HTML" falls through to
// application/octet-stream.
const char* filtype(const fs::path& p) {
    const std::string e = p.extension().string();
    if (e == ".html") return "text/html; charset=utf-8";
    if (e == ".css") return "text/css; charset=utf-8";
    if (e == ".js" || e == ".mjs") return "text/javascript; charset=utf-8";
    if (e == ".json") return "application/json";
    if (e == ".svg") return "image/svg+xml";
    if (e == ".png") return "image/png";
    if (e == ".ico") return "image/x-icon";
    if (e == ".woff2") return "font/woff2";
    if (e == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

}  // namespace

// Catch order matters: EOSError must come before EKavelin, or a system failure would be answered
// as a 422 input error. Only the 500 cases are written to stderr.
TSvar utenUnntak(const std::function<TSvar()>& handler) {
    try {
        return handler();
    } catch (const EForesporsel& e) {
        return feilSvar(e.status(), e.what(), e.feilkode());
    } catch (const mirvo::utils::EOSError& e) {
        // A file or system call of the service failed: its fault, not the
        // request's, though it shares the root of the input errors.
        std::cerr << "mirvo-web: intern feil: " << e.what() << std::endl;
        return feilSvar(500, "Intern feil i tjenesten");
    } catch (const mirvo::utils::EKavelin& e) {
        return feilSvar(422, mirvo::text::toUtf8(e.message()));
    } catch (const std::bad_alloc&) {
        return feilSvar(503, "Tjenesten har ikke minne til forespørselen nå");
    } catch (const std::exception& e) {
        std::cerr << "mirvo-web: intern feil: " << e.what() << std::endl;
        return feilSvar(500, "Intern feil i tjenesten");
    }
}

TSvar TWebApi::svar(const TForesporsel& f) const {
    return utenUnntak([&]() -> TSvar {
        const std::string& sti = f.sti;
        // HEAD is handled like GET here, so the body is still built.
        const bool les = f.metode == "GET" || f.metode == "HEAD";
        if (sti == "/healthz") {
            if (!les) return metodeIkkeTillatt("GET, HEAD");
            TSvar s;
            s.kropp = "{\"status\": \"ok\"}";
            return s;
        }
        if (sti == "/metrics") {
            if (!les) return metodeIkkeTillatt("GET, HEAD");
            TSvar s;
            s.innholdstype = "text/plain; version=0.0.4; charset=utf-8";
            s.kropp = FOppsett.metrikk ? FOppsett.metrikk->tekst() : std::string();
            return s;
        }
        if (sti == "/openapi.json") {
            if (!les) return metodeIkkeTillatt("GET, HEAD");
            TSvar s;
            s.kropp = FOppsett.openapi;
            return s;
        }
        if (sti == "/api/v1/produkter") {
            if (!les) return metodeIkkeTillatt("GET, HEAD");
            // Reached only when behandle found no product setup, so this gives 503 rather than a
            // crash on null.
            if (!FOppsett.produkter) throw EForesporsel(503, "Produktoppsettet er ikke lastet");
            TSvar s;
            s.kropp = FOppsett.produkter->produkterJson();
            return s;
        }
        using THandler = TSvar (*)(const TJson&);
        // The JSON POST routes; each handler gets the request body parsed into an object.
        static const std::pair<std::string_view, THandler> kPost[] = {
            {"/api/v1/laan", beregnLaan},         {"/api/v1/laan/plan", laanPlan},
            {"/api/v1/portefolje", portefolje},   {"/api/v1/rammelaan", rammelaan},
            {"/api/v1/priseksempel", priseksempel}};
        for (const auto& [rute, handler] : kPost) {
            if (sti != rute) continue;
            if (f.metode != "POST") return metodeIkkeTillatt("POST");
            // The media type is checked before the body is parsed, so a non-JSON body gets 415
            // rather than a parse error.
            const std::string type = medietype(f.innholdstype);
            if (type != "application/json")
                throw EForesporsel(415, "Forespørselen må være JSON (Content-Type: application/json)");
            return handler(lesObjekt(f.kropp));
        }
        // A request for the batch path that reaches here is answered with 405 naming POST.
        if (sti == "/api/v1/batch") return metodeIkkeTillatt("POST");
        // A POST to a product path only gets here when no product setup is loaded, and then falls
        // through to the 404 below.
        if (produktId(sti) >= 0 && f.metode != "POST") return metodeIkkeTillatt("POST");
        if (sti.substr(0, 5) == "/api/") throw EForesporsel(404, "Ukjent adresse " + sti);
        // Everything outside /api/ is static and read-only.
        if (!les) return metodeIkkeTillatt("GET, HEAD");
        return statisk(f);
    });
}

void TWebApi::behandle(TForesporsel f, const TFerdig& ferdig) const {
    // PDF wins when the Accept header names both PDF and CSV.
    const bool pdf = godtar(f.aksepterer, "application/pdf");
    const bool csv = !pdf && godtar(f.aksepterer, "text/csv");
    const int produkt = f.metode == "POST" ? produktId(f.sti) : -1;
    // Only a plan asked for as a file goes to a worker; the JSON plan goes through svar's table.
    const bool planFil = f.metode == "POST" && f.sti == "/api/v1/laan/plan" && (pdf || csv);
    // The price example of a product's fields ({"produkt": ID, "felter": {...}}).
    const bool produktEksempel = f.metode == "POST" && f.sti == "/api/v1/priseksempel" &&
                                 f.kropp.find("\"produkt\"") != std::string::npos;
    // The product list: its defaults are today's, from the case model.
    const bool produktListe = (f.metode == "GET" || f.metode == "HEAD") && f.sti == "/api/v1/produkter";
    // With no product setup every request takes the synchronous path, where svar answers 503 or
    // 404.
    if ((produkt < 0 && !planFil && !produktEksempel && !produktListe) || !FOppsett.produkter)
        return ferdig(svar(f));
    if (produktListe) {
        // ferdig is captured by value because the job runs later, possibly on another thread.
        medTjeneste([ferdig](TProduktTjeneste& produkter) {
            ferdig(utenUnntak([&produkter] {
                TSvar s;
                s.kropp = produkter.produkterJson();
                return s;
            }));
        });
        return;
    }
    // The case model and the reports: checked here, worked on a worker thread.
    TSvar sjekk = utenUnntak([&]() -> TSvar {
        if (medietype(f.innholdstype) != "application/json")
            throw EForesporsel(415, "Forespørselen må være JSON (Content-Type: application/json)");
        if (produkt >= 0 && !FOppsett.produkter->finnes(produkt))
            throw EForesporsel(404, "Produktet " + std::to_string(produkt) + " finnes ikke");
        return TSvar{};
    });
    // A failed check answers now and queues no work.
    if (sjekk.status != 200) return ferdig(std::move(sjekk));
    // f is moved into the job because the job outlives this call.
    medTjeneste([f = std::move(f), ferdig, produkt, pdf, produktEksempel](TProduktTjeneste& produkter) {
        ferdig(utenUnntak([&]() -> TSvar {
            const TJson foresporsel = lesObjekt(f.kropp);
            if (produkt >= 0) return produkter.beregn(produkt, foresporsel);
            if (produktEksempel) {
                kunFelter(foresporsel, {"produkt", "felter"}, "forespørselen");
                // The product ID must be an integer from 0 to 2^30.
                const int id = heltall(felt(foresporsel, "produkt"), 0, 1 << 30, 0, "produkt");
                if (!produkter.finnes(id))
                    throw EForesporsel(404, "Produktet " + std::to_string(id) + " finnes ikke");
                const std::u16string grunnlag = produkter.grunnlag(id, felt(foresporsel, "felter"));
                // The product's fields become a UTF-8 input text, which is then priced by the same
                // handler as a plain priseksempel request.
                return priseksempel(TJson{{"inndata", mirvo::text::toUtf8(grunnlag)}});
            }
            // Neither a product nor an example leaves the plan file, PDF or CSV by the Accept
            // check above.
            return pdf ? produkter.planPdf(foresporsel) : produkter.planCsv(foresporsel);
        }));
    });
}

// Without iArbeider the job runs on the calling thread against the shared setup; callers reach
// here only with produkter set.
void TWebApi::medTjeneste(std::function<void(TProduktTjeneste&)> jobb) const {
    if (FOppsett.iArbeider) FOppsett.iArbeider(std::move(jobb));
    else jobb(*FOppsett.produkter);
}

TSvar TWebApi::statisk(const TForesporsel& f) const {
    std::string sti = f.sti;
    // The path must start with "/" and be at most 512 characters long.
    if (sti.empty() || sti.front() != '/' || sti.size() > 512) throw EForesporsel(404, "Finner ikke " + sti);
    const bool trygg = std::all_of(sti.begin(), sti.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
               c == '-' || c == '_';
    });
    // The character whitelist plus the "/." ban means no "..", hidden file or percent-encoded name
    // reaches the file system.
    if (!trygg || sti.find("/.") != std::string::npos) throw EForesporsel(404, "Finner ikke " + sti);
    // The calculator page answers at /kalkulator too (?produkt=ID).
    if (sti == "/kalkulator") sti = "/";
    // "/" and any path ending in "/" map to index.html, for example "/" becomes "/index.html".
    if (sti.back() == '/') sti += "index.html";
    // Without a folder only the index is served, as the placeholder page.
    if (FOppsett.statiskMappe.empty()) {
        if (sti != "/index.html") throw EForesporsel(404, "Finner ikke " + f.sti);
        TSvar s;
        s.innholdstype = "text/html; charset=utf-8";
        s.kropp = kPlassholder;
        return s;
    }
    // The leading "/" is dropped so the path joins onto the folder instead of replacing it.
    fs::path fil = FOppsett.statiskMappe / fs::path(sti.substr(1));
    std::error_code ec;
    // A folder named without a trailing slash, such as "/docs", serves docs/index.html.
    if (fs::is_directory(fil, ec)) fil /= "index.html";
    // Errors are reported through ec: is_regular_file is then false, and a failed file_size
    // returns the largest value, which exceeds the 64 MiB limit; either way the answer is 404.
    if (!fs::is_regular_file(fil, ec) || fs::file_size(fil, ec) > (64u << 20))
        throw EForesporsel(404, "Finner ikke " + f.sti);
    std::ifstream inn(fil, std::ios::binary);
    TSvar s;
    s.innholdstype = filtype(fil);
    s.kropp.assign(std::istreambuf_iterator<char>(inn), {});
    // no-cache makes the browser check back with the server before reusing its copy.
    s.hoder.emplace_back("Cache-Control", "no-cache");
    return s;
}

}  // namespace mirvo::tools
