/*
 * Writes one access-log line per answer. tilgangslinje formats each line into a caller's buffer,
 * caching the date text per second and per thread. TTilgangslogg makes its stream fully buffered
 * and runs a thread that flushes it every `intervall`. Its destructor stops that thread and
 * flushes once more.
 */
#include "tools/mirvo_web/web_logg.h"

#include <algorithm>
#include <ctime>

namespace mirvo::tools {

std::size_t tilgangslinje(char* linje, std::size_t plass, const TLoggPost& p,
                          std::chrono::system_clock::time_point tid) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(tid.time_since_epoch()).count();
    const std::time_t sek = std::time_t(ms / 1000);
    // The date and time of the second, worked out once per second and thread.
    thread_local std::time_t forrige = -1;
    thread_local char sekund[64];
    if (sek != forrige) {
        std::tm t{};
        gmtime_r(&sek, &t);
        std::snprintf(sekund, sizeof sekund, "%04d-%02d-%02dT%02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                      t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
        forrige = sek;
    }
    // The method is cut to 32 characters and the path to 600. snprintf returns the length it would
    // have written, so the result is clamped to what fits, and a formatting error gives 0.
    const int n = std::snprintf(linje, plass, "%s.%03dZ %.*s %.*s %u %zu %lld\n", sekund, int(ms % 1000),
                                int(std::min<std::size_t>(p.metode.size(), 32)), p.metode.data(),
                                int(std::min<std::size_t>(p.sti.size(), 600)), p.sti.data(), p.status, p.bytes,
                                p.mikrosekunder);
    return n < 0 ? 0 : std::min<std::size_t>(std::size_t(n), plass - 1);
}

TTilgangslogg::TTilgangslogg(std::FILE* ut, std::chrono::milliseconds intervall) : FUt(ut) {
    // The 64 KiB full buffer must be set before any other use of the stream.
    std::setvbuf(FUt, nullptr, _IOFBF, 1 << 16);
    // The thread holds the lock only while it waits, wakes on the interval or on notify, and
    // flushes each time it wakes.
    FSkriver = std::thread([this, intervall] {
        std::unique_lock laas(FLaas);
        while (!FSlutt) {
            FVekk.wait_for(laas, intervall);
            std::fflush(FUt);
        }
    });
}

TTilgangslogg::~TTilgangslogg() {
    {
        // FSlutt is set under the lock the thread waits on, so the thread sees it and the wake-up
        // is not lost.
        std::lock_guard laas(FLaas);
        FSlutt = true;
    }
    FVekk.notify_one();
    FSkriver.join();
    // A last flush writes out lines written after the thread's final flush.
    std::fflush(FUt);
}

void TTilgangslogg::skriv(const TLoggPost& p) {
    char linje[1024];
    const std::size_t n = tilgangslinje(linje, sizeof linje, p, std::chrono::system_clock::now());
    // The stream's own lock keeps the lines whole.
    std::fwrite(linje, 1, n, FUt);
}

}  // namespace mirvo::tools
