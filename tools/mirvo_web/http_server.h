// The HTTP side of mirvo-web on Boost.Beast: connections on a few threads
// (asynchronous, so a thread is never held by an idle or slow client),
// the limits (body, header, time-outs, connections), the headers every
// answer carries (security, CORS), the access log and a stop that finishes
// the requests in flight. What a request means is the handler's business;
// the NDJSON batch is streamed on a thread of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "tools/mirvo_web/web_svar.h"

namespace mirvo::tools {

struct TGrenser {
    std::size_t maksKropp = 1 << 20;                 // bytes of a request body
    std::size_t maksBatchKropp = std::size_t(1) << 30;  // bytes of a batch body
    std::size_t maksHode = 16 * 1024;                 // bytes of the request line and headers
    std::chrono::seconds lesetid{10};                 // a whole request, and the wait for the next
    std::chrono::seconds skrivetid{30};               // an answer
    std::size_t maksForbindelser = 1024;
    std::size_t maksBatcher = 4;                      // batches at the same time
};

struct TServerOppsett {
    std::string adresse = "127.0.0.1";
    uint16_t port = 8080;
    unsigned traader = 1;
    TGrenser grenser;
    std::vector<std::string> corsOpprinnelser;  // allowed origins ("*" for any)
};

// What the server reports of every answer: the access log and the metrics.
struct TLoggPost {
    std::string metode;
    std::string sti;
    unsigned status = 0;
    std::size_t bytes = 0;
    long long mikrosekunder = 0;
    unsigned laan = 0;
};

struct THandlere {
    // Every request but the batch; `ferdig` may be called on any thread.
    std::function<void(TForesporsel, TFerdig)> foresporsel;
    // The batch: reads NDJSON from `inn` and writes the answers to `ut`,
    // flushing after each block; returns the number of loans. `query` is
    // the request's query string.
    std::function<std::size_t(const std::string& query, std::istream& inn, std::ostream& ut)> batch;
    // The path of the batch endpoint (POST only).
    std::string batchSti = "/api/v1/batch";
    std::function<void(const TLoggPost&)> logg;
};

class THttpServer {
public:
    // Binds and listens; a failure raises std::runtime_error with a
    // Norwegian message.
    THttpServer(TServerOppsett oppsett, THandlere handlere);
    ~THttpServer();
    THttpServer(const THttpServer&) = delete;
    THttpServer& operator=(const THttpServer&) = delete;

    // The port listened on (the chosen one when 0 was asked for).
    uint16_t port() const;
    // Serves on the threads until stopp() (also on SIGTERM and SIGINT) and
    // every request in flight is answered; then calls `stoppet` once.
    void start(std::function<void()> stoppet);
    // Stops accepting, closes idle connections, lets the rest finish.
    void stopp();
    // Waits for the threads after a stop.
    void vent();

    struct TImpl;

private:
    std::shared_ptr<TImpl> FImpl;
};

// The headers every answer carries: Content-Security-Policy,
// X-Content-Type-Options, Referrer-Policy and the rest.
std::vector<std::pair<std::string, std::string>> sikkerhetshoder(const std::vector<std::string>& corsOpprinnelser);

}  // namespace mirvo::tools
