// The routes of mirvo-web: which handler answers a method and path, the
// checks every request passes (content type, method), the static files of
// the page, and the failures turned into JSON answers. Handlers that need
// the case model or the reports run on a thread with a product service of
// its own through `iArbeider`.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "tools/mirvo_web/web_svar.h"

namespace mirvo::tools {

class TProduktTjeneste;
class TMetrikk;

struct TApiOppsett {
    std::filesystem::path statiskMappe;  // empty: the built-in placeholder page
    std::string openapi;                 // the OpenAPI document
    // The product service of the checks that need no case model (whether a
    // product exists); the work itself with `produkter` when no `iArbeider`
    // is given.
    TProduktTjeneste* produkter = nullptr;
    TMetrikk* metrikk = nullptr;
    // Runs the work on a thread with that thread's product service (on the
    // caller's thread with `produkter` when not given).
    std::function<void(std::function<void(TProduktTjeneste&)>)> iArbeider;
};

class TWebApi {
public:
    explicit TWebApi(TApiOppsett oppsett) : FOppsett(std::move(oppsett)) {}

    // Answers the request, at once or later from a worker thread.
    void behandle(TForesporsel f, const TFerdig& ferdig) const;
    // The answer of a request that needs no case model (every endpoint but
    // the product calculation, the PDF and the CSV), never throwing.
    TSvar svar(const TForesporsel& f) const;

private:
    TSvar statisk(const TForesporsel& f) const;
    void medTjeneste(std::function<void(TProduktTjeneste&)> jobb) const;
    TApiOppsett FOppsett;
};

// Runs a handler: its failures become the JSON error answers.
TSvar utenUnntak(const std::function<TSvar()>& handler);

}  // namespace mirvo::tools
