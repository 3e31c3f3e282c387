// mirvo-web: the loan calculations of the library as a service over HTTP,
// for a bank's website and its other systems. Stateless: more capacity is
// more instances behind the bank's load balancer.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "common/text/encoding.h"
#include "common/utils/error.h"
#include "tools/cli.h"
#include "tools/mirvo_calc/batch.h"
#include "tools/mirvo_web/http_server.h"
#include "tools/mirvo_web/web_api.h"
#include "tools/mirvo_web/web_innstillinger.h"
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

// One access-log line: time (UTC), method, path, status, bytes, µs.
void skrivLogg(const TLoggPost& p) {
    static std::mutex laas;
    timeval naa{};
    gettimeofday(&naa, nullptr);
    std::tm tid{};
    gmtime_r(&naa.tv_sec, &tid);
    char linje[1024];
    const int n = std::snprintf(linje, sizeof linje, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ %s %.600s %u %zu %lld\n",
                                tid.tm_year + 1900, tid.tm_mon + 1, tid.tm_mday, tid.tm_hour, tid.tm_min, tid.tm_sec,
                                long(naa.tv_usec / 1000), p.metode.c_str(), p.sti.c_str(), p.status, p.bytes,
                                p.mikrosekunder);
    std::lock_guard vakt(laas);
    std::fwrite(linje, 1, size_t(std::min<int>(n, int(sizeof linje) - 1)), stdout);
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
    if (innstillinger.versjon) {
        std::cout << "mirvo-web " << MIRVO_VERSION_TEXT << "\n";
        return kExitOk;
    }
    // The reports need fonts and no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtWarningMsg && msg.startsWith(QStringLiteral("QStandardPaths:"))) return;
        std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
    });
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 1 << 16);

    try {
        TProduktTjeneste produkter(innstillinger.oppsett);
        TMetrikk metrikk;
        TApiOppsett apiOppsett;
        apiOppsett.statiskMappe = innstillinger.statiskMappe;
        apiOppsett.openapi = kOpenApi;
        apiOppsett.produkter = &produkter;
        apiOppsett.metrikk = &metrikk;
        apiOppsett.iQt = [](std::function<void()> jobb) {
            QMetaObject::invokeMethod(qApp, std::move(jobb), Qt::QueuedConnection);
        };
        const TWebApi api(std::move(apiOppsett));

        THandlere handlere;
        handlere.foresporsel = [&api](TForesporsel f, TFerdig ferdig) { api.behandle(std::move(f), ferdig); };
        const unsigned traader = innstillinger.server.traader;
        handlere.batch = [traader](std::istream& inn, std::ostream& ut) {
            TBatchOptions valg;
            valg.jobs = traader;
            // Small blocks: the first answers leave soon, memory stays low.
            valg.blockLines = 1024;
            return runBatch(inn, ut, valg).loans;
        };
        handlere.logg = [&metrikk](const TLoggPost& p) {
            metrikk.registrer(p.metode, p.sti, p.status, p.mikrosekunder, p.laan);
            skrivLogg(p);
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
