// The inner core: runs a loan from disbursement forward one event date at a
// time, accruing interest in the loan's convention, capitalising, settling
// terms, and reporting every booking through a callback with a row type.
//
// A run leaves the stored state untouched: the running balance, the
// simulation record and the accrual list are saved at its start and restored
// at its end. Runs do not allocate, once the accrual list of a loan with
// interest steps has grown to what the loan needs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "calc/errors/result_codes.h"
#include "calc/kjerne/avrunding.h"
#include "calc/kjerne/laandef.h"
#include "calc/kjerne/motor_valg.h"

namespace mirvo::kjerne {

// Row types reported through the callback.
namespace trt {
inline constexpr int kApning = 101;          // opening, interest in arrears
inline constexpr int kStart = 103;           // start, before fees
inline constexpr int kApningsSaldo = 104;    // opening balance, after fees
inline constexpr int kRente = 105;           // interest brought up to date
inline constexpr int kOppgjor = 110;         // a term settled
inline constexpr int kKapitalisering = 120;  // interest added to capital
inline constexpr int kGarantiJustering = 125;
inline constexpr int kAarsslutt = 130;       // calendar year end
inline constexpr int kLaaneaarSlutt = 131;   // loan-year end
inline constexpr int kEkstra = 140;          // extra payment at a change date
inline constexpr int kTotal = 150;           // end of a full run
inline constexpr int kObsFoer = 190;
inline constexpr int kObsEtter = 191;
inline constexpr int kEndring = 400;         // load the next change line
inline constexpr int kTerminBelop = 401;     // set the term amount
}  // namespace trt

// Options of a run.
namespace simopt {
inline constexpr int kNegAvdrag = 0x04;      // a term may repay less than its interest
inline constexpr int kTilInnfrielse = 0x10;  // run to close-out
inline constexpr int kStoppVedEndring = 0x40;
inline constexpr int kSpoerTermin = 0x80;    // ask for the term amount at the first term date
}  // namespace simopt

struct TRntKapPost {
    bool nyTermin = false;
    double saldo = 0;
    TRenteSaldo rente;
    uint16_t antdager = 0;
    uint16_t antDagerPrAar = 0;
};

// The accrual records of a loan with interest steps; record 0 is the zero
// record the first one is measured against. The list is empty until the
// first run of a loan with steps, grows as a run needs it (a monthly loan
// over the 50 years allowed takes some 700 records; a separate
// capitalisation date in every month adds one more a month) and keeps its
// room for the next runs. Past one record a day over the longest
// run without a stop date the run is runaway (error 2).
inline constexpr int kRntKapKapasitet = 611;
inline constexpr int kRntKapMaks = 30000;
using TRntKap = std::vector<TRntKapPost>;

struct simrec {
    TWordDate forr_rntbrgn = 0;
    int32_t terminteljar = 0;
    int32_t relkapteljar = 0;
    TWordDate nestetermindato = 0;
    TWordDate nestenyttaar = 0;
    TWordDate nesteLnAarsskifte = 0;
    TWordDate obsdato = 0;
    double forrigeaarssaldo = 0;
    bool avsluttlaan = false;
    TWordDate rentefrislutt = 0;
    bool terminbelopberegna = false;
    double termb1korr = 0;
    double sisteinnbetaling = 0;
    double sisteinnbetdecr = 0;
    bool forfalt = false;
    bool forfaltEtterStart = false;
    bool currAvdragsfrihet = false;
    double saldoendring = 0;
    TWordDate idag = 0;
    TWordDate nesteabskapitdato = 0;
    TWordDate nesterelkapitdato = 0;
    bool tilrapp = false;
    bool kalenderrentenemnar = false;
    int32_t iRntTilKapAarStart = 0;
    int32_t iRntTilKapStart = 0;
    int32_t antRntTilKap = 0;
};

struct TObsData {
    double saldo = 0;
    double renter = 0;
    double avdrag = 0;
    double provisjon = 0;
    double plProvisjon = 0;
    TRenteSaldo plRenter;
    TWordDate NesteAvdrForf = 0;
    TWordDate NesteRntForf = 0;
    double nesteInnbet = 0;
    bool nesteInnbetAvdrFri = false;
    double NesteTermBelop = 0;
};

// Takes the payments of a run that keeps only payments (see
// TKjoereTilstand::bareBetalinger): at a settlement, and at a booking row
// that moved money, what was paid in and out since the last row.
class TBetalingsMottaker {
public:
    virtual void betaling(int radtype, TWordDate dato, double innb, double utb) {
        (void)radtype, (void)dato, (void)innb, (void)utb;
    }

protected:
    ~TBetalingsMottaker() = default;
};

class TInnerKjerne;
// The row callback: (report date, row type) -> error code.
using slMeldProc = uint16_t (TInnerKjerne::*)(TWordDate dato, int radtype);

// What a run changes in the stored state and puts back at its end: the
// simulation record, the running balance, the day-count denominator, whether
// a term may repay less than its interest, and the row callback. A plain
// value, so that a run is bracketed by one copy and one assignment.
struct TKjoereTilstand {
    slMeldProc loksendtrp = nullptr;  // the inner core's null callback once built
    uint16_t dgpraarx10 = 3600;
    bool TillatNegAvdrag = false;
    // Set by a receiver that from then on needs only the money paid in and
    // out: rows are then reported only for settlements and where money
    // moved since the last row reported (whose sums these are).
    bool bareBetalinger = false;
    double radInnbsum = 0, radUtbsum = 0;
    simrec SR;
    LaaneStatus Laanet;
};

static_assert(std::is_trivially_copyable_v<TKjoereTilstand>);

class TInnerKjerne : public TLaanDef, public TKjoereTilstand {
public:
    explicit TInnerKjerne(TMotorValg valg = {});

    // The short ways this calculator may take.
    const TMotorValg& motorValg() const { return FValg; }

    // The state a run changes and restores, as one value.
    TKjoereTilstand& kjoereTilstand() { return *this; }
    const TKjoereTilstand& kjoereTilstand() const { return *this; }

    void initsimulering();
    void initsimdato(int32_t teljar, int32_t nemnar);
    void startlaan(TWordDate utbetaling, double garantiprov, double etablgebyrer, slMeldProc callback,
                   double inngProvisjon, double inngRente, double laanebelop);
    // Returns the run's error; the balance, close-out date and yearly change
    // of the balance at its end are handed back.
    uint16_t simuleringsloop(int options, saldoar& sluttsaldo, TWordDate& innfridato,
                             double& aarsendring, slMeldProc callback);

    // One accrual of `dager` days on `kapital` into `s`, with interest steps.
    void reknrente(int dager, TRenteSaldo& s, double kapital);
    // One year's interest on the capital in percent (0 capital: step-1 rate).
    double snittrentesats(double kapital);

    double beregnVeietRentePrAar();
    double beregnVeietRentePrTotal();
    double beregnVeietRentePrTermin();

    void settforfallsdato(TWordDate dato);
    void oppdaterforfallsdato();
    void xordinaere(double endromk, double netto);
    uint16_t nullsendtrp(TWordDate dato, int radtype);
    double provisjonForSaldo() const;

    // Trial runs between these two calls start from the same state and stop
    // at the same date, so their event dates do not depend on the amount
    // tried: the first lean trial records them and the rest replay them.
    void bgnProeveOpptak() { FOpptak = TOpptak::Ta; }
    void endProeveOpptak() { FOpptak = TOpptak::Av; }

    // A second amount for the next lean trial run: both amounts run side by
    // side over the same events (independent chains of arithmetic, so the
    // processor works on both at once). The second one's closing balance is
    // taken with parSluttsaldo; false when the run was not a lean one and
    // the second amount has to be tried on its own.
    void settParBelop(double belop) {
        FParBelop = belop;
        FParStatus = TPar::Venter;
    }
    bool parSluttsaldo(saldoar& s) {
        const bool kjoert = FParStatus == TPar::Kjoert;
        FParStatus = TPar::Av;
        if (kjoert) s = FParSaldo;
        return kjoert;
    }

    // Rounding by the interest rule and unit.
    double avrundRente(double x) const { return avrund(x, RntRndFaktor, renteAvrunding); }
    double avrundRentePluss(double x) const;  // always up by the unit

    int32_t periode = 0;
    uint16_t forlfeilkode = 0;
    int32_t LocEndringnr = 0;
    TObsData obsBefore, obsAfter;
    double totsumINNB = 0, totsumRNT = 0, totsumGB = 0;
    bool separatkapit = false;
    TRntKap rntTilKap;

protected:
    uint16_t melde(TWordDate dato, int radtype) {
        // Trial runs report to the null callback at every event; spare them the call.
        if (loksendtrp == &TInnerKjerne::nullsendtrp) {
            SR.tilrapp = false;
            return 0;
        }
        if (bareBetalinger && radtype < trt::kEndring && radtype != trt::kOppgjor &&
            Laanet.saldo.innbsum == radInnbsum && Laanet.saldo.utbsum == radUtbsum)
            return 0;
        return (this->*loksendtrp)(dato, radtype);
    }

    // The loan's rules an accrual step follows (see rentesteg): the interest
    // rounding, the resolution the remainder is kept in with its reciprocal,
    // and whether a remainder of a whole unit is booked. They are settled
    // before a run: the steps read them where they are, and a stretch of a
    // run takes them once (TRenteRegler).
    struct TLaanetsRenteRegler {
        const TInnerKjerne& k;
        double enhet() const { return k.RntRndFaktor; }
        uint8_t regel() const { return k.renteAvrunding; }
        bool nedHel() const { return regel() == kAvrundNed && enhet() == 1; }
        double oppl() const { return k.renteDesimalOpploesning; }
        double opplInv() const { return 1 / oppl(); }
        bool helEnhetBokfoeres() const { return k.DriftsSystem == 1; }
    };
    class TRenteRegler {
    public:
        TRenteRegler() = default;
        explicit TRenteRegler(const TLaanetsRenteRegler& r)
            : FEnhet(r.enhet()), FOppl(r.oppl()), FOpplInv(r.opplInv()), FRegel(r.regel()), FNedHel(r.nedHel()),
              FHelEnhetBokfoeres(r.helEnhetBokfoeres()) {}
        double enhet() const { return FEnhet; }
        uint8_t regel() const { return FRegel; }
        bool nedHel() const { return FNedHel; }
        double oppl() const { return FOppl; }
        double opplInv() const { return FOpplInv; }
        bool helEnhetBokfoeres() const { return FHelEnhetBokfoeres; }

    private:
        double FEnhet = 1, FOppl = 0, FOpplInv = 0;
        uint8_t FRegel = kAvrundNed;
        bool FNedHel = true, FHelEnhetBokfoeres = false;
    };

    // Algorithms of the course, in the order a run uses them.
    void renteberegn(int dager, int dx10, TRenteSaldo& s, double sats, double kapital);
    // renteberegn, built into the loops that accrue at every event.
    [[gnu::always_inline]] inline void rentesteg(int dager, int dx10, TRenteSaldo& s, double sats, double kapital);
    template <class Regler>
    [[gnu::always_inline]] inline void rentesteg(int dager, int dx10, TRenteSaldo& s, double sats, double kapital,
                                                 const Regler& regler);
    void ajourfoerRente(TWordDate t);
    void simulertForskudd();
    void oppgjorRest(TRenteSaldo& s) {
        if (restBehandles == 0) {
            s.belop = avrundRente(s.belop + s.rest);
            s.rest = 0;
        }
        s.kapIkkeBet = 0;
    }
    void kapitaliser();
    void absKapitalisering();
    void relKapitalisering();
    void renteForPeriode(TWordDate fra, TWordDate til, double kapital, TRenteSaldo& s);
    double forsteTerminKorr();
    double terminOppgjor();
    // The parts of a term's settlement that a plain annuity's short way shares.
    double provisjonFraBetaling(double p, bool gebyrIBetaling);
    double annuitetAvdrag(double p);
    void bokfoerBetaling(double betaling, double avdrag, double sluttSaldo);
    void serieForskuddTermin(TWordDate dato);
    void settNemnarForAar(TWordDate dato);
    TWordDate nesteRelKapitDato();
    TWordDate nesteAbsKapitDato(TWordDate etter) const;
    bool stegvis() const { return trappeRenteLaan; }
    void nyttRntKapRecord(double kapital, int dager);
    double veietRente(int fra);
    int terminMnd() const { return MVF_termlengde / 30; }
    TWordDate terminDato(int n) const;
    // The same once sikreTerminRef() has checked the table.
    TWordDate terminDatoSikra(int n) const;
    // The stepped term dates from term n to the end of the table, n's first;
    // a date not stepped yet is 0. Empty when n lies outside the table or its
    // date cannot be stepped (terminDato(n) then reckons it alone).
    std::span<const TWordDate> terminDatoerFra(int n) const;
    void sikreTerminRef() const;
    void betalTermin(TWordDate idag, double sluttSaldo);

    // The steps of one event date, shared by the general loop and plain stretches.
    bool spoerTerminbelop();  // row 401; false on error
    void laaneaarSlutt(TWordDate idag);
    void renteVedTermin();  // interest brought to the term date, remainder settled
    // The year ending before idag; false when the run stops on an error.
    bool aarsslutt(TWordDate idag, TWordDate stopp);
    // The term due at idag settled and paid; false when the run stops on an error.
    bool terminForfall(TWordDate idag, int options, TWordDate& stopp, double sluttSaldo, bool& ferdig);
    // What holds for every term of a stretch of payment terms (see
    // betalingsTermin), taken at the stretch's start: the fee, when it has
    // no bands, the receiver of the settlements and the interest rules. The
    // term-date table is checked against the reference date then, too.
    struct TStrekning {
        bool gebyrIBetaling = false;
        bool fastGebyr = false;
        double gebyr = 0;
        // Where the settlement rows go straight (see betalingerDirekte).
        TBetalingsMottaker* mottaker = nullptr;
        TRenteRegler rente;
    };
    // Its steps before the payment (fee, interest row, term amount, next
    // term date, close-out check; the payment in force is kept) and after it.
    // A term of a stretch of payment terms has no interest row.
    bool terminFoerBetaling(TWordDate idag, int options, TWordDate& stopp, double sluttSaldo, double& lagretBetaling,
                            const TStrekning* strekning = nullptr);
    void terminEtterBetaling(TWordDate idag, int options, double lagretBetaling, bool& ferdig,
                             const TStrekning* strekning = nullptr);
    // The receiver a settlement row reaches through melde when that is all
    // melde does with it (a run that keeps only payments, reporting to the
    // outer core); none otherwise. Asked once for a stretch of payment terms.
    virtual TBetalingsMottaker* betalingerDirekte() { return nullptr; }
    // The fast paths' one entry (snarveier.cpp), at every turn of the
    // general loop (`start` at its first): true when they ended the run
    // (`ferdig`, or an error in forlfeilkode).
    bool snarvei(bool start, int options, slMeldProc callback, TWordDate& stopp, double sluttSaldo, int& hendelser,
                 bool& ferdig);
    bool jevnStrekningMulig(int options) const;
    void jevnStrekning(int options, TWordDate& stopp, double sluttSaldo, int& hendelser, bool& ferdig);
    // A date of such a stretch (a term date, a year end, a loan-year end) in
    // a run that keeps only payments, for an annuity with one rate after its
    // first term: the same steps with the rows nobody builds left out and the
    // loan type's tests decided once.
    bool betalingsTerminMulig() const;
    [[gnu::always_inline]] inline bool betalingsTermin(TWordDate idag, int options, const TStrekning& strekning,
                                                       TWordDate& stopp, double sluttSaldo, bool& ferdig);
    bool enkelProeve(int options, slMeldProc callback, TWordDate stopp) const;
    // The lean trial run; false when its events could not be recorded and
    // the general loop has to run.
    bool enkelLoop(TWordDate stopp, double sluttSaldo);
    // Whether a term's fee is taken out of its payment (rather than paid beside it).
    bool provisjonIBetaling() const {
        return (provisjon_i_termbelop == 1 && (MVF_laanetype & laanetyper::kAnnuitetFamilie)) ||
               !(MVF_laanetype & laanetyper::kOrdinaerGebyr);
    }
    double provisjonForKapital(double k) const {
        if (MVF_provisjon[2].grense != 0 && k <= MVF_provisjon[2].grense) return MVF_provisjon[2].belop;
        if (MVF_provisjon[1].grense != 0 && k <= MVF_provisjon[1].grense) return MVF_provisjon[1].belop;
        return MVF_provisjon[0].belop;
    }

private:
    TMotorValg FValg;

    // The accrual records a run may overwrite, saved at its start for its
    // end: one copy per run under way (a trial run inside a full run's
    // question of the term amount), kept for the next runs.
    std::vector<TRntKap> FRntKapKopier;
    int FRntKapDybde = 0;
    friend struct TRntKapLagring;

    // The reference due date decoded once for stepping term dates, and the
    // term dates already stepped from it.
    mutable mirvo::finans::TRntDato::TMndRef FTerminRef;
    mutable decltype(MVF_termlengde) FTerminLengde{};
    mutable std::array<TWordDate, 1024> FTerminDatoer{};
    // The year ends and loan-year ends a run steps to, twelve months on,
    // again in every trial run of a search.
    struct TAarSenere {
        bool brukt = false;
        mirvo::finans::RDatoMode mode{};
        TWordDate fra = 0, til = 0;
    };
    mutable std::array<TAarSenere, 128> FAarSenere{};
    TWordDate aarSenere(TWordDate dato) const;

    // The recorded events of a lean trial run: a date and what falls on it.
    enum : uint8_t { kHTermin = 1, kHNyttAar = 2, kHStopp = 4 };
    struct THendelse {
        TWordDate dato;
        uint8_t art;
    };
    enum class TOpptak : uint8_t { Av, Ta, Tatt };
    TOpptak FOpptak = TOpptak::Av;
    int FAntHendelser = 0;
    std::array<THendelse, 4096> FHendelser;  // written before it is read
    bool enkelOpptak(TWordDate stopp);
    void enkelAvspilling(double sluttSaldo);
    // One recorded event of the lean run on the stored state; true at the stop.
    bool enkelHendelse(const THendelse& h, double sluttSaldo);
    // The events from `fra` on for balances that have settled their first
    // term, in plain arithmetic on the given balances.
    struct TBane;
    bool kanBaneLoep(int fra) const;
    void baneLoep(int fra, TBane* baner, int antall);

    enum class TPar : uint8_t { Av, Venter, Kjoert };
    TPar FParStatus = TPar::Av;
    double FParBelop = 0;
    saldoar FParSaldo;
};

}  // namespace mirvo::kjerne
