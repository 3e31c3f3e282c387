// mirvo-web: the loan calculations of the library as a service over HTTP,
// for a bank's website and its other systems. Stateless: more capacity is
// more instances behind the bank's load balancer.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/rtf/qtsurface.h"
#include "common/text/encoding.h"
#include "common/utils/error.h"
#include "tools/cli.h"
#include "tools/mirvo_calc/batch.h"
#include "tools/mirvo_web/http_server.h"
#include "tools/mirvo_web/web_api.h"
#include "tools/mirvo_web/web_arbeidere.h"
#include "tools/mirvo_web/web_innstillinger.h"
#include "tools/mirvo_web/web_logg.h"
#include "tools/mirvo_web/web_metrikk.h"
#include "tools/mirvo_web/web_produkter.h"

namespace {

namespace fs = std::filesystem;
using namespace mirvo::tools;

const TCli kCli{"mirvo-web", kWebHjelp};

#include "tools/mirvo_web/openapi.inc"

fs::path programSti(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::absolute(argv0, ec) : exe;
}

// "resultater=TERMBELOP,EFFRNT" of the batch's query: the identifiers asked
// of every loan (names of letters, digits and "_"; others are left out).
std::optional<std::vector<std::string>> batchResultater(const std::string& query) {
    constexpr std::string_view kNavn = "resultater=";
    size_t pos = 0;
    while (pos < query.size()) {
        size_t slutt = query.find('&', pos);
        if (slutt == std::string::npos) slutt = query.size();
        const std::string_view del = std::string_view(query).substr(pos, slutt - pos);
        if (del.substr(0, kNavn.size()) == kNavn) {
            // "," also written "%2C".
            std::string liste(del.substr(kNavn.size()));
            for (size_t p; (p = liste.find("%2")) != std::string::npos && p + 2 < liste.size() &&
                           (liste[p + 2] == 'C' || liste[p + 2] == 'c');)
                liste.replace(p, 3, ",");
            std::vector<std::string> ider;
            size_t start = 0;
            while (start <= liste.size()) {
                size_t komma = liste.find(',', start);
                if (komma == std::string::npos) komma = liste.size();
                std::string id = liste.substr(start, komma - start);
                const bool navn = !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
                });
                if (navn && ider.size() < 64) ider.push_back(std::move(id));
                start = komma + 1;
            }
            if (!ider.empty()) return ider;
        }
        pos = slutt + 1;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    TWebInnstillinger innstillinger;
    try {
        innstillinger = lesInnstillinger(args, programSti(argv[0]));
    } catch (const EBruk& e) {
        return kCli.wrongUse(e.what());
    }
    if (innstillinger.hjelp) return kCli.help();
    if (innstillinger.versjon) return kCli.version();
    // The reports need fonts and no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtWarningMsg && msg.startsWith(QStringLiteral("QStandardPaths:"))) return;
        std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
    });
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    // The reports' font substitutes, set once here before the workers draw
    // with them on their threads.
    mirvo::rtf::TQtSurface::installFontSubstitutes();
    // Buffered: a line per answer, written out in bulk.
    TTilgangslogg tilgangslogg(stdout);

    try {
        // Read here first, so that a configuration that cannot be read stops
        // the start with its message; the work is done by the workers' own.
        TProduktTjeneste produkter(innstillinger.oppsett);
        TProduktArbeidere arbeidere(innstillinger.oppsett, innstillinger.server.traader);
        TMetrikk metrikk;
        TApiOppsett apiOppsett;
        apiOppsett.statiskMappe = innstillinger.statiskMappe;
        apiOppsett.openapi = kOpenApi;
        apiOppsett.produkter = &produkter;
        apiOppsett.metrikk = &metrikk;
        apiOppsett.iArbeider = [&arbeidere](std::function<void(TProduktTjeneste&)> jobb) {
            arbeidere.kjor(std::move(jobb));
        };
        const TWebApi api(std::move(apiOppsett));

        THandlere handlere;
        handlere.foresporsel = [&api](TForesporsel f, TFerdig ferdig) { api.behandle(std::move(f), ferdig); };
        const unsigned traader = innstillinger.server.traader;
        const size_t maksLinje = innstillinger.server.grenser.maksKropp;
        handlere.batch = [traader, maksLinje](const std::string& query, std::istream& inn, std::ostream& ut) {
            TBatchOptions valg;
            if (auto ider = batchResultater(query)) valg.results = std::move(*ider);
            valg.jobs = traader;
            // The body limit holds for each line (a line is one request).
            valg.maxLineBytes = maksLinje;
            // Small blocks: the first answers leave soon, memory stays low.
            valg.blockLines = 1024;
            return runBatch(inn, ut, valg).loans;
        };
        handlere.logg = [&metrikk, &tilgangslogg](const TLoggPost& p) {
            metrikk.registrer(p.metode, p.sti, p.status, p.mikrosekunder, p.laan);
            tilgangslogg.skriv(p);
        };
        THttpServer server(innstillinger.server, std::move(handlere));
        std::cout << server.port() << std::endl;
        std::cerr << "mirvo-web: lytter på " << innstillinger.server.adresse << ":" << server.port() << std::endl;
        server.start([] { QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection); });
        app.exec();
        server.vent();
        std::fflush(stdout);
        return kExitOk;
    } catch (const mirvo::utils::EKavelin& e) {
        return kCli.failure(mirvo::text::toUtf8(e.message()));
    } catch (const std::exception& e) {
        return kCli.failure(e.what());
    }
}
