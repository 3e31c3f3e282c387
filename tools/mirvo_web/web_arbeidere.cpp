/*
 * Starts the worker threads, waits until each has either built its product service or failed, and
 * then hands queued jobs to whichever thread wakes first. One mutex guards the queue, the stop
 * flag and the ready flags. `FVakt` wakes workers for a job or for the stop, and `FKlar` wakes the
 * constructor as threads report in. A failed start stops and joins all threads and rethrows the
 * first error; on a normal stop, workers empty the queue before they leave.
 */
#include "tools/mirvo_web/web_arbeidere.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "tools/mirvo_web/web_produkter.h"

namespace mirvo::tools {

TProduktArbeidere::TProduktArbeidere(const std::filesystem::path& oppsett, unsigned antall) {
    antall = std::max(antall, 1u);
    std::vector<std::exception_ptr> feil(antall);
    // A heap array of bool rather than vector<bool>, so each thread can bind a plain `bool&` to
    // its own flag.
    std::unique_ptr<bool[]> klar(new bool[antall]());
    for (unsigned i = 0; i < antall; ++i)
        FTraader.emplace_back([this, oppsett, &f = feil[i], &k = klar[i]] { arbeid(oppsett, f, k); });
    {
        std::unique_lock laas(FLaas);
        // Waits for every thread, failed or not, so no thread still writes to `feil` or `klar`
        // once these locals go out of scope.
        FKlar.wait(laas, [&] {
            for (unsigned i = 0; i < antall; ++i)
                if (!klar[i]) return false;
            return true;
        });
    }
    for (const std::exception_ptr& f : feil) {
        // The first recorded failure wins; the threads that did start see an empty queue and leave
        // their loop as soon as the stop is set.
        if (!f) continue;
        {
            std::lock_guard laas(FLaas);
            FStopp = true;
        }
        FVakt.notify_all();
        // Every thread is joined before the throw, because destroying a joinable std::thread
        // during unwinding terminates the program.
        for (std::thread& t : FTraader) t.join();
        FTraader.clear();
        std::rethrow_exception(f);
    }
}

TProduktArbeidere::~TProduktArbeidere() {
    {
        std::lock_guard laas(FLaas);
        FStopp = true;
    }
    FVakt.notify_all();
    for (std::thread& t : FTraader) t.join();
}

void TProduktArbeidere::kjor(TJobb jobb) {
    {
        std::lock_guard laas(FLaas);
        // Pushed under the lock so that a worker's wait predicate cannot miss the job; one waiting
        // worker is enough to take it.
        FKo.push_back(std::move(jobb));
    }
    FVakt.notify_one();
}

void TProduktArbeidere::arbeid(const std::filesystem::path& oppsett, std::exception_ptr& feil, bool& klar) {
    std::unique_ptr<TProduktTjeneste> tjeneste;
    try {
        tjeneste = std::make_unique<TProduktTjeneste>(oppsett);
    } catch (...) {
        // The failure goes back to the constructor; this thread then returns without ever taking a
        // job.
        feil = std::current_exception();
    }
    {
        std::lock_guard laas(FLaas);
        // Set under the lock so that the constructor cannot miss it between checking the flags and
        // going to sleep.
        klar = true;
    }
    FKlar.notify_all();
    if (!tjeneste) return;
    for (;;) {
        TJobb jobb;
        {
            std::unique_lock laas(FLaas);
            FVakt.wait(laas, [this] { return FStopp || !FKo.empty(); });
            if (FKo.empty()) break;  // stopped, and every job given is done
            jobb = std::move(FKo.front());
            FKo.pop_front();
        }
        try {
            // The job runs outside the lock, so the other threads can take jobs at the same time.
            jobb(*tjeneste);
        } catch (const std::exception& e) {
            std::cerr << "mirvo-web: intern feil: " << e.what() << std::endl;
        } catch (...) {
            std::cerr << "mirvo-web: intern feil" << std::endl;
        }
    }
    // Freed on the thread that made it, as its script engine wants.
    tjeneste.reset();
}

}  // namespace mirvo::tools
