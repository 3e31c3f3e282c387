// The threads of mirvo-web that work with the case model: the PDF report,
// the CSV export, the product list and the product calculations. Each
// thread has a product service of its own, made, used and freed on that
// thread only (its case model and script engine are never shared), so
// that as many of these requests run at once as there are threads, with
// no lock around them. Jobs wait in one queue and go to the first free
// thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mirvo::tools {

class TProduktTjeneste;

class TProduktArbeidere {
public:
    using TJobb = std::function<void(TProduktTjeneste&)>;

    // Starts the threads (at least one), each reading the product
    // configuration; returns when all are ready. A configuration that
    // cannot be read raises what TProduktTjeneste raises.
    TProduktArbeidere(const std::filesystem::path& oppsett, unsigned antall);
    // Finishes the jobs given so far, then ends the threads.
    ~TProduktArbeidere();
    TProduktArbeidere(const TProduktArbeidere&) = delete;
    TProduktArbeidere& operator=(const TProduktArbeidere&) = delete;

    // Runs the job on the first free thread with that thread's service.
    // The job handles its own failures: one that escapes is dropped.
    void kjor(TJobb jobb);

private:
    void arbeid(const std::filesystem::path& oppsett, std::exception_ptr& feil, bool& klar);

    std::mutex FLaas;
    std::condition_variable FVakt;    // a job, or the stop
    std::condition_variable FKlar;    // a thread started (or failed to)
    std::deque<TJobb> FKo;
    bool FStopp = false;
    std::vector<std::thread> FTraader;
};

}  // namespace mirvo::tools
