// The layer the result readers call: one plain calculation that fills the
// result block and feeds the effective-rate solver, and the inverse searches
// (loan amount, term amount by the second payment, unit-loan term) plus the
// effective rates of a framework loan at ten drawing levels.
#pragma once

#include <cstdint>

#include "calc/kjerne/ytre.h"

namespace mirvo::kjerne {

class TSimuler : public TYtterKjerne, private TRadMottaker {
public:
    explicit TSimuler(TMotorValg valg = {});

    // The plain calculation; marks the results valid, also on error.
    [[nodiscard]] uint16_t beregnlaan();
    // A full course with rows to the receiver, after the definition check.
    [[nodiscard]] uint16_t laanRapport(TRadMottaker* mottaker);
    // As LaanRapport with the number of year ends wanted.
    [[nodiscard]] uint16_t utlaanrapport(int aar, TRadMottaker* mottaker);

    [[nodiscard]] uint16_t beregnLBelop();
    [[nodiscard]] uint16_t beregnVhaTermbelop2();
    [[nodiscard]] uint16_t beregnEnhetslnVhaTermbelop();
    [[nodiscard]] uint16_t beregnRammelaanEffektivRenter();

    // A receiver that also gets every row of the plain calculation, so that
    // one run can fill the result block and another layer's figures.
    TRadMottaker* FMedMottaker = nullptr;

    int32_t innbnr = 0;
    double innbet1 = 0;
    double innbet2 = 0;
    double termbelop2 = 0;
    // The last payment of the run and the one before it.
    double sisteInnbet = 0;
    double forrigeInnbet = 0;
    // The capital's fall from the settlement before the last one (or the
    // opening balance) to the last, and the capital the last one left.
    double sisteAvdrag = 0;
    double kapitalEtterOppgjor = 0;
    // Set during the rounds of a search, whose figures are thrown away: a
    // run then skips the effective rate and the first year's average rate.
    bool FSoekerunde = false;
    // Runs made by the loan-amount search so far.
    int FSoekerunder = 0;

private:
    // Where the loan-amount search starts, and how a run's overshoot grows
    // with the amount; zero when the loan gives no such guess.
    struct TLaanebelopStart {
        double belop = 0;
        double vekst = 0;
    };
    TLaanebelopStart laanebelopStart(uint16_t W) const;

    // The result collector.
    void rad(int radtype, TWordDate dato, const utrectype& r, const saldoar& s) override;
    void betaling(int radtype, TWordDate dato, double innb, double utb) override;
    void nullstillResultater();
};

}  // namespace mirvo::kjerne
