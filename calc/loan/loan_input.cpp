// Loan input: splitting buffers into pairs and applying each keyword.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>

#include "calc/errors/calc_errors.h"
#include "calc/loan/calc_loan.h"
#include "calc/loan/keyword_table.h"
#include "calc/loan/value_syntax.h"
#include "calc/shared/input_pairs.h"
#include "common/finans/rente360.h"
#include "common/text/casing.h"
#include "common/utils/dates.h"
#include "common/utils/error.h"

namespace mirvo::loan {

using errors::kodeNr;
using errors::TLaanKode;

using finans::TWordDate;
using kjerne::kMaxEndringer;

using finans::Datorec;
using shared::forEachInputPair;
using shared::splitInputPair;

namespace {

using V = std::u16string_view;


// Every code unit at or below the space counts here, so tabs, line breaks and a zero character are
// trimmed just like spaces.
bool isBlankOrControl(char16_t c) { return c <= u' '; }

// The trim helpers only narrow the view over the caller's text and copy nothing; a value made only
// of blanks ends up empty.
V trimRight(V s) {
    while (!s.empty() && isBlankOrControl(s.back())) s.remove_suffix(1);
    return s;
}
V trimLeft(V s) {
    while (!s.empty() && isBlankOrControl(s.front())) s.remove_prefix(1);
    return s;
}
V trim(V s) { return trimLeft(trimRight(s)); }

// Reads an integer value into a field of another width; 201 when it does not fit.
template <class T>
uint16_t readCode(V v, T& out, int32_t lo, int32_t hi) {
    // The range is inclusive and is tested before the cast, so a value outside lo..hi never
    // reaches the narrowing conversion. RENTEBRGN takes 0 to 3, for example, so "3" is stored and
    // "4" leaves the field as it was.
    auto n = verdi::integer(v);
    if (!n || *n < lo || *n > hi) return kodeNr(TLaanKode::FeilInputdata);
    out = T(*n);
    return kodeNr(TLaanKode::Ok);
}

// The field is written only when verdi::yesNo recognises the value; on failure it keeps its
// earlier setting.
uint16_t readFlag(V v, bool& out) {
    auto b = verdi::yesNo(v);
    if (!b) return kodeNr(TLaanKode::FeilInputdata);
    out = *b;
    return kodeNr(TLaanKode::Ok);
}

// The byte form of a flag stores 1 for yes and 0 for no, and likewise changes nothing on failure.
uint16_t readFlag(V v, uint8_t& out) {
    auto b = verdi::yesNo(v);
    if (!b) return kodeNr(TLaanKode::FeilInputdata);
    out = *b ? 1 : 0;
    return kodeNr(TLaanKode::Ok);
}

// strTilDager360 turns the text into a count of days on the 30/360 basis; the field changes only
// when that succeeds.
uint16_t readPeriod(V v, uint16_t& out) {
    uint16_t days = 0;
    if (!mirvo::finans::strTilDager360(v, days)) return kodeNr(TLaanKode::FeilInputdata);
    out = days;
    return kodeNr(TLaanKode::Ok);
}

// verdi::countOf reads a count in the given unit. Year, month and day parts read this way are
// combined later by forberedPerioder and forberedAvdragsfrihet.
uint16_t readCount(V v, verdi::Unit unit, int32_t& out) {
    auto n = verdi::countOf(v, unit);
    if (!n) return kodeNr(TLaanKode::FeilInputdata);
    out = *n;
    return kodeNr(TLaanKode::Ok);
}

// Runs any reader that returns an optional integer, such as verdi::termLength, verdi::perYear or
// verdi::daysPerYear, and stores its value only on success.
template <class F>
uint16_t readWith(F&& reader, V v, int32_t& out) {
    auto n = reader(v);
    if (!n) return kodeNr(TLaanKode::FeilInputdata);
    out = *n;
    return kodeNr(TLaanKode::Ok);
}

// The format that the shape of a first date chooses, or empty.
std::u16string_view formatOfShape(V v) {
    // The lambda checks the length before indexing, so a short value is never read past its end.
    auto at = [&](size_t i, char16_t c) { return v.size() > i && v[i] == c; };
    // Only the length and the separator positions are tested, not the digits: "31.12.2024" picks
    // DD.MM.YYYY and "2024-12-31" picks YYYY-MM-DD. The returned views point into string literals,
    // which live for the whole program.
    if (v.size() == 8 && at(2, u'.') && at(5, u'.')) return u"DD.MM.YY";
    if (v.size() == 10 && at(2, u'.') && at(5, u'.')) return u"DD.MM.YYYY";
    if (v.size() == 10 && at(4, u'-') && at(7, u'-')) return u"YYYY-MM-DD";
    if (v.size() == 10 && at(4, u'.') && at(7, u'.')) return u"YYYY.MM.DD";
    // A shape that matches none of them, such as "1.1.2024", leaves the format undecided.
    return {};
}

}  // namespace

TCalcLoan::TCalcLoan(kjerne::TMotorValg valg) : TForlopRapport(valg), FInputs(100) {}
TCalcLoan::~TCalcLoan() = default;

// ---- buffers and pairs ------------------------------------------------------

uint16_t TCalcLoan::Input(std::u16string_view buffer) {
    // A pair is read in capitals; the usual short one is put in capitals here.
    std::array<char16_t, 64> kort;
    // forEachInputPair splits the buffer into pairs and hands each one to the lambda, which
    // upper-cases it before handlePair reads it.
    const uint16_t code = forEachInputPair(
        buffer,
        [&](V pair) -> uint16_t {
            // A pair longer than the 64-unit buffer is upper-cased into a temporary string, which
            // lives until handlePair returns.
            if (pair.size() > kort.size()) return handlePair(mirvo::text::upperCase(pair));
            // A shorter pair is upper-cased into the stack buffer. That buffer is reused for the
            // next pair, so the view given to handlePair is only valid during that call.
            for (size_t i = 0; i < pair.size(); ++i) kort[i] = mirvo::text::upperChar(pair[i]);
            return handlePair(V(kort.data(), pair.size()));
        },
        kodeNr(TLaanKode::FeilInputdata));
    // A failing code is handed to FFeil.behold; kalkuler later returns the kept code instead of
    // calculating.
    if (code != kodeNr(TLaanKode::Ok)) FFeil.behold(code);
    return code;
}

bool TCalcLoan::inputPair(std::u16string_view fld, std::u16string_view val) {
    // The boolean form reports only whether the pair was accepted; the code itself still reaches
    // FFeil through handlePair.
    return inputPairAlt(fld, val) == kodeNr(TLaanKode::Ok);
}

uint16_t TCalcLoan::inputPairAlt(std::u16string_view fld, std::u16string_view val) {
    // Field and value are joined into one pair, and the whole text, value included, is
    // upper-cased, so it is read just as a pair from Input would be.
    std::u16string pair(fld);
    pair += u'=';
    pair += val;
    return handlePair(mirvo::text::upperCase(pair));
}

uint16_t TCalcLoan::handlePair(std::u16string_view pair) {
    // Every pair, accepted or not, marks the earlier result as no longer valid, because the input
    // it came from has changed.
    NBLN.nlberegna.gyldig = false;
    NBLN.nlberegna.forlopberegna = false;

    const shared::TInputPair delt = splitInputPair(pair);
    // A zero character (a single pair taken apart from a text with a length)
    // would cut the value short wherever it is read as a C string.
    const bool medNull = pair.find(u'\0') != V::npos;
    const V name = delt.name, value = delt.value;
    // The pair is recorded before it is checked, so even a rejected pair appears in FInputs.
    FInputs.add(name, value);
    // The first pair recorded gets the bookmark; openChangeLine later moves it to each ENDRDTO
    // pair.
    if (FInputs.count() == 1) FInputs.putBookMarkOnLastItem();

    uint16_t code = kodeNr(TLaanKode::Ok);
    // A pair holding a zero character is rejected without applying its keyword.
    if (medNull) {
        code = kodeNr(TLaanKode::FeilInputdata);
    } else if (value.empty() || value == u"<BLANK>") {
        if (name == u"LBELOP" || name == u"LOANAMOUNT") code = kodeNr(TLaanKode::LaanebelopMangler);
        else if (name == u"ENDRDTO" || name == u"CHANGEDATE") code = kodeNr(TLaanKode::EndringsdatoMangler);
    } else {
        code = applyKeyword(name, value);
    }
    if (code != kodeNr(TLaanKode::Ok)) FFeil.behold(code);
    return code;
}

// ---- value readers that touch the writer's settings -------------------------

uint16_t TCalcLoan::readNumber(std::u16string_view value, double& out, bool nonZero) {
    // verdi::number parses the value. nonZero is set only for the first loan amount, where 0
    // counts as a missing amount.
    auto n = verdi::number(value);
    if (!n) return kodeNr(TLaanKode::FeilInputdata);
    if (nonZero && *n == 0) return kodeNr(TLaanKode::LaanebelopMangler);
    // The decimal separator is decided once. In JSON mode, or when the writer's separator was
    // already changed, it is marked decided as it stands. Otherwise the first number that shows a
    // separator sets it, so "250000" leaves it open and a later "3,5" decides it.
    if (!FFmtDecided[1]) {
        if (writer.mode() == mirvo::finans::TReportFmtMode::rmJSON || !writer.hasDefaultDecimalSep()) {
            FFmtDecided[1] = true;
        } else if (char16_t sep = verdi::decimalSeparatorOf(value)) {
            writer.setDecimalSep(sep);
            FFmtDecided[1] = true;
        }
    }
    // out is written only after every check has passed.
    out = *n;
    return kodeNr(TLaanKode::Ok);
}

uint16_t TCalcLoan::readDate(std::u16string_view value, uint16_t code, Datorec& out) {
    // code is what every failure returns, so each caller chooses the error reported for its own
    // date.
    V v = trim(value);
    // Unless DATOFMT has set a format, the first date with a recognised shape decides it. For
    // example, "2024-01-15" sets YYYY-MM-DD, and every later date is then read in that format. An
    // unrecognised shape returns code and leaves the choice to a later date.
    if (!FFmtDecided[0]) {
        V fmt = formatOfShape(v);
        if (fmt.empty()) return code;
        writer.setDateFmt(fmt);
        FFmtDecided[0] = true;
    }
    Datorec d;
    // An unsupported format run throws; it becomes a generated code.
    if (!mirvo::utils::strTilDato(v, writer.dateFmt(), d)) return code;
    // A date whose L is 0 is empty and skips the calendar check; satt treats it the same way
    // elsewhere.
    if (d.L != 0 && !mirvo::utils::okdato(d)) {
        // Day 1..30 of any month is accepted for the 30/360 convention.
        if (d.FDay() < 0 || d.FDay() > 29 || d.FMnt() < 0 || d.FMnt() > 11) return code;
    }
    // out keeps its earlier value unless the whole date was read.
    out = d;
    return kodeNr(TLaanKode::Ok);
}

// ---- change lines -----------------------------------------------------------

uint16_t TCalcLoan::openChangeLine(std::u16string_view value) {
    // The last recorded item is this ENDRDTO pair, because handlePair recorded it just before
    // calling here.
    FInputs.putBookMarkOnLastItem();
    // Change lines are refused once a structure period (NBSTR) has been set.
    if (IFO().nedbetstrTid != 0) return kodeNr(TLaanKode::EndringerMedStruktur);
    Datorec date;
    // readDate returns 0 on success, so any other code ends the step here.
    if (uint16_t code = readDate(value, kodeNr(TLaanKode::UgyldigEndringsdato), date)) return code;
    if (date.L == 0) return kodeNr(TLaanKode::EndringsdatoMangler);
    // With an error already kept, no line is opened and Ok is returned, so no further code is
    // added on top of the kept one.
    if (FFeil.satt()) return kodeNr(TLaanKode::Ok);
    return aapneEndringslinje(date);
}

uint16_t TCalcLoan::aapneEndringslinje(Datorec date) {
    // plEnr counts the lines opened so far; it may not reach kMaxEndringer.
    if (plEnr >= kMaxEndringer) return kodeNr(TLaanKode::ForMangeEndringer);
    // A change date equal to the previous line's date opens nothing and still succeeds, so a
    // repeated ENDRDTO reuses that line.
    if (plEnr > 0 && EL(plEnr - 1).endringsdato == date) return kodeNr(TLaanKode::Ok);
    TWordDate rdato = 0;
    try {
        // The date becomes a calendar day number before anything changes, so a date outside the
        // calendar's range is reported without touching the lines.
        rdato = FKalender.dato2RDato(date);
    } catch (const mirvo::utils::EDatoUtenforOmraade&) {
        return kodeNr(TLaanKode::UgyldigEndringsdato);
    }

    // forberedTilEndring prepares the current line up to the change date and throws ECalcError on
    // failure; that exception is not caught here.
    forberedTilEndring(date);
    int prev = plEnr;
    // While an adjusted payoff date is pending, plEnr stays put: the date closes the current line
    // and no new line is made.
    if (FJustertInnfrielseDato.L == 0) ++plEnr;
    // The current line gets its end date before nyEndringslinje copies it into the next line.
    EL(prev).endringsdato = date;
    EL(prev).endringsrdato = rdato;
    if (plEnr != prev) EL(plEnr) = EL(prev).nyEndringslinje();
    return kodeNr(TLaanKode::Ok);
}


// ---- the keyword table ------------------------------------------------------

uint16_t TCalcLoan::applyKeyword(std::u16string_view name, std::u16string_view v) {
    using Handler = uint16_t (*)(TCalcLoan&, V);
    // Handlers by the first name of the keyword (keyword_table.h lists
    // every name it is read under).
    struct Entry {
        // name is the first name the keyword is listed under in kFelter; handle receives the value
        // already upper-cased.
        V name;
        Handler handle;
    };
    using verdi::Unit;

    // No lambda captures anything, so each converts to a plain function pointer and the whole
    // table can be constexpr.
    static constexpr Entry kTable[] = {
        {u"MODE", [](TCalcLoan& c, V v) -> uint16_t {
             // "0" chooses the norsk run mode and "1" the engelsk one, which also switches the
             // writer to rmNew; any other value is rejected.
             if (v == u"0") c.mode = kjerne::TRunMode::norsk();
             else if (v == u"1") {
                 c.mode = kjerne::TRunMode::engelsk();
                 c.writer.setMode(mirvo::finans::TReportFmtMode::rmNew);
             } else return kodeNr(TLaanKode::FeilInputdata);
             return kodeNr(TLaanKode::Ok);
         }},
        {u"DATOFMT", [](TCalcLoan& c, V v) -> uint16_t {
             // A format set by hand marks the choice as made, so readDate no longer guesses it
             // from a date's shape. The format text arrives upper-cased, like every value.
             c.writer.setDateFmt(v);
             c.FFmtDecided[0] = true;
             return kodeNr(TLaanKode::Ok);
         }},
        {u"DRIFTSSYS", [](TCalcLoan& c, V v) -> uint16_t {
             // TE and FD both give system 0 and DN gives 1; any other code is rejected.
             // forberedKonvensjon gives DriftsSystem 0 while it is still kIkkeSatt.
             if (v == u"TE" || v == u"FD") c.DriftsSystem = 0;
             else if (v == u"DN") c.DriftsSystem = 1;
             else return kodeNr(TLaanKode::UkjentDriftssystem);
             return kodeNr(TLaanKode::Ok);
         }},
        {u"LNTYPE", [](TCalcLoan& c, V v) -> uint16_t {
             // The Norwegian name, the English name and the single letter are each accepted for
             // both loan types.
             if (v == u"ANNUITET" || v == u"ANNUITY" || v == u"A") c.line().laanetype = kjerne::laanetyper::kAnnuitet;
             else if (v == u"SERIE" || v == u"SERIAL" || v == u"S") c.line().laanetype = kjerne::laanetyper::kSerie;
             else return kodeNr(TLaanKode::FeilLaanetype);
             return kodeNr(TLaanKode::Ok);
         }},
        {u"LBELOP", [](TCalcLoan& c, V v) { return c.readNumber(v, c.FExtInputs.laanebelop[0], true); }},
        {u"LBELOP2", [](TCalcLoan& c, V v) { return c.readNumber(v, c.FExtInputs.laanebelop[1]); }},
        {u"LBELOP3", [](TCalcLoan& c, V v) { return c.readNumber(v, c.FExtInputs.laanebelop[2]); }},
        {u"LOPETID", [](TCalcLoan& c, V v) { return readPeriod(v, c.IFO().loepetid); }},
        {u"LOPETIDY", [](TCalcLoan& c, V v) { return readCount(v, Unit::Years, c.FExtInputs.loepetidAar); }},
        {u"LOPETIDM", [](TCalcLoan& c, V v) { return readCount(v, Unit::Months, c.FExtInputs.loepetidMnd); }},
        {u"LOPETIDD", [](TCalcLoan& c, V v) { return readCount(v, Unit::Days, c.FExtInputs.loepetidDager); }},
        {u"UTBDTO", [](TCalcLoan& c, V v) { return c.readDate(v, 301, c.IFO().diskontdato); }},
        {u"ETBLGBYR", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().etablgebyr); }},
        {u"ETBLGBPR", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().etablGebyrPrsnt); }},
        {u"AVDRFRIHET", [](TCalcLoan& c, V v) { return readPeriod(v, c.IFO().avdragsfriheit); }},
        {u"AVDRFRIHETY", [](TCalcLoan& c, V v) { return readCount(v, Unit::Years, c.FExtInputs.avdragsfriAar); }},
        {u"AVDRFRIHETM", [](TCalcLoan& c, V v) { return readCount(v, Unit::Months, c.FExtInputs.avdragsfriMnd); }},
        {u"AVDRFRIHETD", [](TCalcLoan& c, V v) { return readCount(v, Unit::Days, c.FExtInputs.avdragsfriDager); }},
        {u"SLUTTSALDO", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().sluttSaldo); }},
        {u"NBSTR", [](TCalcLoan& c, V v) { return readPeriod(v, c.IFO().nedbetstrTid); }},
        {u"NBSTRY", [](TCalcLoan& c, V v) { return readCount(v, Unit::Years, c.FExtInputs.nedbetstrAar); }},
        {u"NBSTRM", [](TCalcLoan& c, V v) { return readCount(v, Unit::Months, c.FExtInputs.nedbetstrMnd); }},
        {u"NBSTRD", [](TCalcLoan& c, V v) { return readCount(v, Unit::Days, c.FExtInputs.nedbetstrDager); }},
        {u"RNTFRI", [](TCalcLoan& c, V v) { return readCount(v, Unit::Days, c.IFO().antDagerRentefri); }},
        {u"TERMBELOP2", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().terminbelop2); }},
        {u"OFFGB", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().offentligGb); }},
        {u"EKSTKOSTN", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().ekstKostnader); }},
        {u"DEPOTGEBYR", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().depotgebyr); }},
        {u"UNDERKURS", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().underkurs); }},
        {u"GARTILDTO", [](TCalcLoan& c, V v) { return c.readDate(v, kodeNr(TLaanKode::FeilInputdata), c.IFO().rntGarantiTilDato); }},
        {u"GARPROVSATS", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().rntGarantiProvPrsnt); }},
        {u"ENDRDTO", [](TCalcLoan& c, V v) { return c.openChangeLine(v); }},
        {u"FORFDTO", [](TCalcLoan& c, V v) { return c.readDate(v, 311, c.line().forfallsdato); }},
        {u"FORFANTDGR", [](TCalcLoan& c, V v) { return readCount(v, Unit::Days, c.IFO().forfallAntDager); }},
        {u"TERMLEN", [](TCalcLoan& c, V v) { return readWith(verdi::termLength, v, c.line().termlengde); }},
        {u"TERMPRAAR", [](TCalcLoan& c, V v) { return readWith(verdi::perYear, v, c.line().termlengde); }},
        {u"KAPITPER", [](TCalcLoan& c, V v) { return readWith(verdi::termLength, v, c.line().kapitperiode); }},
        {u"KAPITPRAAR", [](TCalcLoan& c, V v) { return readWith(verdi::perYear, v, c.line().kapitperiode); }},
        {u"TERMBELOP", [](TCalcLoan& c, V v) { return c.applyTermAmount(v); }},
        {u"AVDRAG", [](TCalcLoan& c, V v) { return c.applyTermAmount(v); }},
        {u"NTRAP", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().terminbdecr); }},
        {u"RNTSATS", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().rente[0].sats); }},
        {u"RNTSATS2", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().rente[1].sats); }},
        {u"RNTSATS3", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().rente[2].sats); }},
        {u"RNTTRINN2", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().rente[1].grense); }},
        {u"RNTTRINN3", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().rente[2].grense); }},
        {u"INFRDTO", [](TCalcLoan& c, V v) -> uint16_t {
             Datorec d;
             // readDate returns non-zero on failure, before the line is touched.
             if (uint16_t code = c.readDate(v, 331, d)) return code;
             // On a change line, a payoff date clears the term amount and any pending adjusted
             // payoff, so the line is closed by its payoff date alone; applyTermAmount does the
             // reverse.
             if (c.plEnr > 0) {
                 c.line().terminbelop = 0;
                 c.FJustertInnfrielseDato = Datorec();
             }
             c.line().innfrielsesdato = d;
             return kodeNr(TLaanKode::Ok);
         }},
        {u"PROVISJON", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().provisjon[0].belop); }},
        {u"PROVISJON2", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().provisjon[1].belop); }},
        {u"PROVISJON3", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().provisjon[2].belop); }},
        {u"PROVTRINN2", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().provisjon[1].grense); }},
        {u"PROVTRINN3", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().provisjon[2].grense); }},
        {u"ENDROMK", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().endromk); }},
        {u"FORFDTOAVDR", [](TCalcLoan& c, V v) { return c.readDate(v, 312, c.line().avdragsforfall); }},
        {u"AVDRAGFRI", [](TCalcLoan& c, V v) -> uint16_t {
             // avdragsfriAngitt records that the flag was given, so forberedAvdragsfrihet and
             // automatiskeEndringer keep this setting instead of deriving one.
             if (uint16_t code = readFlag(v, c.line().avdragsfri)) return code;
             c.line().avdragsfriAngitt = true;
             return kodeNr(TLaanKode::Ok);
         }},
        {u"AVDRFRIDTO", [](TCalcLoan& c, V v) { return c.readDate(v, 313, c.FExtInputs.avdragsfriSlutt); }},
        {u"OVERHOPP", [](TCalcLoan& c, V v) -> uint16_t {
             // verdi::monthSet reads the months to skip; fasteoverhopp changes only when the set
             // parses.
             auto set = verdi::monthSet(v);
             if (!set) return kodeNr(TLaanKode::FeilInputdata);
             c.line().fasteoverhopp = *set;
             return kodeNr(TLaanKode::Ok);
         }},
        {u"XORDINB", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().xordinb); }},
        {u"XORDUTB", [](TCalcLoan& c, V v) { return c.readNumber(v, c.line().xordutb); }},
        {u"RNTBROEK", [](TCalcLoan& c, V v) -> uint16_t {
             // The value is split at its first slash: "365/360" reads 365 into rentebrteljar and
             // 360 into rentebrnemnar. Without a slash, or when either side fails, neither field
             // changes.
             size_t slash = v.find(u'/');
             if (slash == V::npos) return kodeNr(TLaanKode::FeilInputdata);
             auto teljar = verdi::daysPerYear(v.substr(0, slash));
             auto nemnar = verdi::daysPerYear(v.substr(slash + 1));
             if (!teljar || !nemnar) return kodeNr(TLaanKode::FeilInputdata);
             c.IFO().rentebrteljar = *teljar;
             c.IFO().rentebrnemnar = *nemnar;
             return kodeNr(TLaanKode::Ok);
         }},
        {u"RNTDAGPRAAR", [](TCalcLoan& c, V v) { return readWith(verdi::daysPerYear, v, c.IFO().rentebrteljar); }},
        {u"RNTDIV", [](TCalcLoan& c, V v) { return readWith(verdi::daysPerYear, v, c.IFO().rentebrnemnar); }},
        {u"RENTEBRGN", [](TCalcLoan& c, V v) { return readCode(v, c.line().renteb, 0, 3); }},
        {u"ANNTERMKOR", [](TCalcLoan& c, V v) { return readCode(v, c.IFO().AnnuitetTermKorr, 0, 255); }},
        {u"KAPITREL", [](TCalcLoan& c, V v) { return readFlag(v, c.relativKapitPer); }},
        {u"RAMMELN", [](TCalcLoan& c, V v) { return readFlag(v, c.line().rammelaan); }},
        {u"ADDETBLSALDO", [](TCalcLoan& c, V v) { return readCode(v, c.kapitetablgb, 0, 255); }},
        {u"RNTDISKONTD", [](TCalcLoan& c, V v) { return readFlag(v, c.renterdiskontdag); }},
        {u"PROVITERMB", [](TCalcLoan& c, V v) { return readFlag(v, c.provisjon_i_termbelop); }},
        {u"AVDRFRISOMSERIE", [](TCalcLoan& c, V v) { return readFlag(v, c.avdragfrisomserie); }},
        {u"OKFORFALL31", [](TCalcLoan& c, V v) { return readFlag(v, c.forfall_31); }},
        {u"TRRNTTYPE", [](TCalcLoan& c, V v) { return readCode(v, c.Trapperentetype, 0, 255); }},
        {u"RNTRNDFAKT", [](TCalcLoan& c, V v) { return c.readNumber(v, c.RntRndFaktor); }},
        {u"RNTRNDREGEL", [](TCalcLoan& c, V v) { return readCode(v, c.renteAvrunding, 0, 255); }},
        {u"RNTREST", [](TCalcLoan& c, V v) { return readCode(v, c.restBehandles, 0, 255); }},
        {u"RNTRESFAKT", [](TCalcLoan& c, V v) { return c.readNumber(v, c.renteDesimalOpploesning); }},
        {u"TERMRNDFAKT", [](TCalcLoan& c, V v) { return c.readNumber(v, c.TermbelRndFaktor); }},
        {u"TERMRNDREGEL", [](TCalcLoan& c, V v) { return readCode(v, c.termbelAvrunding, 0, 255); }},
        {u"LOPETIDREL", [](TCalcLoan& c, V v) { return readFlag(v, c.lopetidRelativForfall); }},
        {u"TERMBRGN", [](TCalcLoan& c, V v) { return readCode(v, c.annuitetBeregnType, 0, 255); }},
        {u"TERMREBEREGN", [](TCalcLoan& c, V v) { return readFlag(v, c.termbelopReberegnHverTermin); }},
        {u"RNTFRADTO", [](TCalcLoan& c, V v) { return c.readDate(v, kodeNr(TLaanKode::FeilInputdata), c.IFO().inng_rentesaldo_start); }},
        {u"RNTSLDO", [](TCalcLoan& c, V v) -> uint16_t {
             // The interest balance is also kept in FRentesaldoInput; beregn later sets
             // inng_rentesaldo again from it plus the transferred interest minus the interest owed
             // back.
             if (uint16_t code = c.readNumber(v, c.FRentesaldoInput)) return code;
             c.IFO().inng_rentesaldo = c.FRentesaldoInput;
             return kodeNr(TLaanKode::Ok);
         }},
        {u"RNTTILGODE", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().inng_rentetilgode); }},
        {u"RNTOVERFORT", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().inng_renteoverfoert); }},
        {u"RNTTILKAP", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().inng_rentedeltilkap); }},
        {u"PRVSLDO", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().inng_provisjonssaldo); }},
        {u"INNBHITTIL", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().innbetalthittiliaar); }},
        {u"LOPENDE", [](TCalcLoan& c, V v) { return readFlag(v, c.IFO().lopendelaan); }},
        {u"VARSLETTERMBEL", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().inng_varslettermbel1); }},
        {u"GODSKREVET", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().inng_godskrevet); }},
        {u"OBSDATO", [](TCalcLoan& c, V v) { return c.readDate(v, 314, c.observeringsDato); }},
        {u"SKATTPRSNT", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().skattprsnt); }},
        {u"RNTMRG", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().rentemargin); }},
        {u"INFLASJON", [](TCalcLoan& c, V v) { return c.readNumber(v, c.IFO().Inflasjon); }},
    };

    // Checked at compile time: the table and kFelter have the same length, and each table entry's
    // name is the first name of some kFelter entry.
    static_assert(
        [] {
            if (std::size(kTable) != std::size(kFelter)) return false;
            for (const Entry& e : kTable)
                if (std::none_of(std::begin(kFelter), std::end(kFelter),
                                 [&](const TFeltInfo& f) { return f.navn[0] == e.name; }))
                    return false;
            return true;
        }(),
        "every keyword has a handler and every handler a keyword");

    // Built once, on the first call, from every kFelter entry: each of its non-empty names maps to
    // the handler found under its first name. If a name appears twice, emplace keeps the first
    // handler.
    static const std::unordered_map<V, Handler> kByName = [] {
        std::unordered_map<V, Handler> map;
        for (const TFeltInfo& felt : kFelter) {
            const Entry* e = std::find_if(std::begin(kTable), std::end(kTable),
                                          [&](const Entry& x) { return x.name == felt.navn[0]; });
            // A kFelter entry with no handler in the table is skipped.
            if (e == std::end(kTable)) continue;
            for (V n : felt.navn)
                if (!n.empty()) map.emplace(n, e->handle);
        }
        return map;
    }();

    auto it = kByName.find(name);
    // Names are matched exactly, in capitals; an unknown name gives UkjentFelt.
    if (it == kByName.end()) return kodeNr(TLaanKode::UkjentFelt);
    return it->second(*this, v);
}

uint16_t TCalcLoan::applyTermAmount(std::u16string_view v) {
    double amount = 0;
    // readNumber returns 0 on success; on failure the line is left as it was.
    if (uint16_t code = readNumber(v, amount)) return code;
    // On a change line, a term amount clears the payoff date and any pending adjusted one, the
    // reverse of INFRDTO.
    if (plEnr > 0) {
        line().innfrielsesdato = Datorec();
        FJustertInnfrielseDato = Datorec();
    }
    line().terminbelop = amount;
    // terminbelopAngitt marks the amount as given; on change lines forberedAvdragsfrihet then ends
    // a repayment-free period.
    line().terminbelopAngitt = true;
    return kodeNr(TLaanKode::Ok);
}

}  // namespace mirvo::loan
