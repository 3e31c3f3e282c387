// The loan calculator: one object is one installment loan.
//
// Input arrives as buffers of NAME=value pairs; results are asked for by
// identifier and written into the caller's buffer. The first critical error
// is kept (shared::TFoersteFeil) and answers every later request.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "calc/kjerne/forlop_rapport.h"
#include "calc/kjerne/run_mode.h"
#include "calc/shared/foerste_feil.h"
#include "calc/shared/result_dest.h"
#include "common/buffer/namevaluelist.h"
#include "common/finans/report_output.h"

namespace mirvo::loan {

// Inputs that preparation converts before use.
struct TExtInputs {
    double laanebelop[3] = {0, 0, 0};
    int32_t loepetidAar = 0, loepetidMnd = 0, loepetidDager = 0;
    int32_t avdragsfriAar = 0, avdragsfriMnd = 0, avdragsfriDager = 0;
    int32_t nedbetstrAar = 0, nedbetstrMnd = 0, nedbetstrDager = 0;
    finans::Datorec avdragsfriSlutt;
};

// The calculator is built on the engine (definition, run, schedule layouts)
// and keeps it to itself: callers see the calculator's methods, and reach
// the engine only through definisjon() and motor().
class TCalcLoan : protected kjerne::TForlopRapport {
public:
    explicit TCalcLoan(kjerne::TMotorValg valg = {});
    virtual ~TCalcLoan();
    TCalcLoan(const TCalcLoan&) = delete;
    TCalcLoan& operator=(const TCalcLoan&) = delete;

    // ---- input
    // Applies the pairs of a buffer; the code of the first failing pair.
    uint16_t Input(std::u16string_view buffer);
    bool inputPair(std::u16string_view fld, std::u16string_view val);
    uint16_t inputPairAlt(std::u16string_view fld, std::u16string_view val);

    // ---- results
    // Answers one result request (raw, or formatted while formatertOutput).
    uint16_t getResult(std::u16string_view funcID, uint16_t funcParam, const shared::TResultDest& dest);
    // The stored error, or the code of a trial request for "EFFRNT".
    uint16_t getErrorCode();
    // The text of the stored error; empty without one.
    std::u16string getErrorMsg();
    // The same request into a private buffer of 100,000 characters; the text
    // is empty unless the code is 0. The Fmt form is formatted for the call.
    uint16_t resultText(std::u16string_view funcID, uint16_t funcParam, std::u16string& text);
    uint16_t resultTextFormatted(std::u16string_view funcID, uint16_t funcParam, std::u16string& text);

    // Prepares, checks and calculates stale results; 0 or the error code.
    uint16_t kalkuler();

    uint16_t error() const { return FFeil.kode(); }
    // The first critical error; later ones do not replace it.
    shared::TFoersteFeil& foersteFeil() { return FFeil; }

    // The loan as defined, and the engine behind it for the portfolio's
    // merged figures and the engine's own tests.
    using kjerne::TLaanDef::definisjon;
    kjerne::TForlopRapport& motor() { return *this; }
    const kjerne::TForlopRapport& motor() const { return *this; }
    // How the schedule layouts write amounts and dates.
    using kjerne::TForlopRapport::getOutputDateFmt;
    using kjerne::TForlopRapport::getOutputDecimalCount;
    using kjerne::TForlopRapport::getPeriodFmtOption;
    using kjerne::TForlopRapport::initReportMode;

    const mirvo::buffer::TNameAndValueList& inputs() const { return FInputs; }
    const TExtInputs& extInputs() const { return FExtInputs; }

protected:
    // Result requests once the stored-error test has passed.
    virtual uint16_t answer(std::u16string_view funcID, uint16_t funcParam, const shared::TResultDest& dest);
    // Brings the definition up to a change date before a new line opens.
    virtual void forberedTilEndring(finans::Datorec endringsdato);

    shared::TFoersteFeil FFeil;
    mirvo::buffer::TNameAndValueList FInputs;
    bool FFmtDecided[2] = {false, false};  // [0] date format, [1] decimal separator
    TExtInputs FExtInputs;
    finans::Datorec FCurrAvdragsfriSlutt;
    finans::Datorec FJustertInnfrielseDato;
    bool FSjekkSisteEndringLockState = false;

    // The same loan with every rate raised by the interest margin, built
    // once per object by the margin comparison.
    std::unique_ptr<TCalcLoan> FRntMrgKlone;
    // The code of the request in progress came from a private calculator of
    // the margin comparison and is not stored.
    bool FKodeFraKlone = false;

private:
    // ---- results (loan_results.cpp)
    uint16_t kalk();          // calc
    uint16_t kalkOgForlop();  // calc+course
    // calc, for the calculation's own figures; a framework loan's come
    // after its course.
    uint16_t kalkTall();
    uint16_t rapport(kjerne::TForlopMottaker& mottaker, uint16_t funcParam, const shared::TResultDest& dest);
    // A report asked for before the calculation: the calculation's own run
    // writes it (the rows of that run are the report's rows), so the course
    // is run once, not twice.
    struct TRapportIKalk {
        kjerne::TForlopMottaker* mottaker = nullptr;
        int aar = 0;
        bool skrevet = false;
    };
    TRapportIKalk FRapportIKalk;
    // Set once a result needed the course's totals or snapshots: from then
    // on every calculation of this calculator gathers them in its own run.
    // Until then a calculation keeps only the payments, and the course runs
    // when such a result is asked for.
    bool FForlopOensket = false;
    uint16_t skalar(uint16_t kode, const std::u16string& tekst, const shared::TResultDest& dest);
    std::u16string belopTekst(double v, int des) const;
    std::u16string tallTekst(double v, int des) const;
    std::u16string heltallTekst(int64_t v) const;
    std::u16string datoTekst(finans::Datorec d) const;
    int amountDecimals(double v) const;
    int wholeOrCents(double v) const;
    uint16_t obsLinje(const kjerne::TObsData& o, const shared::TResultDest& dest);
    uint16_t tolvMnd(const shared::TResultDest& dest);
    uint16_t realRente(const shared::TResultDest& dest);
    uint16_t naaverdiPlan(uint16_t funcParam, const shared::TResultDest& dest);
    uint16_t snittrentePlan(uint16_t funcParam, const shared::TResultDest& dest);
    uint16_t alternativeTerminer(const shared::TResultDest& dest);
    uint16_t alternativLinje(const shared::TResultDest& dest);
    uint16_t rentemargin(std::u16string_view plan, uint16_t funcParam, const shared::TResultDest& dest);
    uint16_t byggMarginKlone();
    uint16_t lopetid(const shared::TResultDest& dest);
    uint16_t rammeEffRente(std::u16string_view rest, const shared::TResultDest& dest);
    uint16_t aprRapport(const shared::TResultDest& dest);
    // A new calculator with this one's report mode, run mode, formatted flag
    // and date format.
    std::unique_ptr<TCalcLoan> nyKalkulator() const;

    uint16_t handlePair(std::u16string_view pair);
    uint16_t applyKeyword(std::u16string_view name, std::u16string_view value);
    uint16_t readNumber(std::u16string_view value, double& out, bool nonZero = false);
    uint16_t readDate(std::u16string_view value, uint16_t code, finans::Datorec& out);
    uint16_t openChangeLine(std::u16string_view value);
    uint16_t applyTermAmount(std::u16string_view value);
    kjerne::endringtype& line() { return EL(plEnr); }

    // ---- preparation (loan_prepare.cpp)
    // Prepares and calculates: the parameters checked, the unknown among
    // loan amount and term amounts solved, the final calculation run.
    uint16_t beregn();
    // Which of the parameters that fix a loan were given.
    struct TGitt {
        bool belop, termin, termin2, loepetid, innfrielse;
    };
    TGitt gitt() const;
    // Its steps, in this order.
    uint16_t sjekkGrunnlag(const TGitt& g);
    uint16_t loesUkjent(const TGitt& g);
    uint16_t sluttberegning();
    // Completes and checks the current line; up to `grense`, or for the
    // calculation itself when `alle`.
    uint16_t forbered(bool alle, finans::Datorec grense);
    // Its steps, in this order.
    uint16_t forberedKonvensjon();
    void forberedPerioder();
    void forberedTerminOgFortegn(kjerne::endringtype& linje, bool linje0);
    void forberedLaanebelop(kjerne::endringtype& linje, bool linje0);
    void forberedAvdragsfrihet(kjerne::endringtype& linje, bool linje0);
    uint16_t forberedKapitalisering(kjerne::endringtype& linje, bool linje0);
    uint16_t forberedAvslutning(bool alle, finans::Datorec grense);
    uint16_t automatiskeEndringer(bool alle, finans::Datorec grense, bool& endret);
    uint16_t strukturTermin();
    uint16_t sjekkTrinn();
    void settLaanetype(kjerne::endringtype& linje);
    // Opens a change line on the date, after preparing up to it.
    uint16_t aapneEndringslinje(finans::Datorec dato);
    finans::Datorec sisteForfall(int fra, bool avdrag) const;
    finans::TWordDate foersteTerminPaaEllerEtter(finans::Datorec dato) const;

    double FRentesaldoInput = 0;  // "RNTSLDO" as given, before adjustments
    bool FStrukturBehandlet = false;
};

}  // namespace mirvo::loan
