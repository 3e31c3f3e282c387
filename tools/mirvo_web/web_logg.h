// The access log of mirvo-web: one line per answer (time in UTC, method,
// path, status, bytes, duration in µs) on a stream, normally standard
// output. Lines are gathered in the stream's own buffer and written out at
// least every `intervall` and when the log closes, so that a busy server
// makes one write for many answers instead of one per answer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "tools/mirvo_web/http_server.h"

namespace mirvo::tools {

class TTilgangslogg {
public:
    explicit TTilgangslogg(std::FILE* ut, std::chrono::milliseconds intervall = std::chrono::milliseconds(200));
    // Writes out what is left.
    ~TTilgangslogg();
    TTilgangslogg(const TTilgangslogg&) = delete;
    TTilgangslogg& operator=(const TTilgangslogg&) = delete;

    // Any thread.
    void skriv(const TLoggPost& p);

private:
    std::FILE* FUt;
    std::mutex FLaas;
    std::condition_variable FVekk;
    bool FSlutt = false;
    std::thread FSkriver;
};

// The line of an answer, with its line break; `tid` the time of the answer.
// At most `plass` - 1 characters (a long path is cut); returns the length.
std::size_t tilgangslinje(char* linje, std::size_t plass, const TLoggPost& p,
                          std::chrono::system_clock::time_point tid);

}  // namespace mirvo::tools
