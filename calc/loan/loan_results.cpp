// The loan calculator's result identifiers: which preparation each needs and
// how its value or report is written.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "calc/errors/calc_errors.h"
#include "calc/loan/calc_loan.h"
#include "calc/shared/beholde.h"
#include "calc/loan/margin_merge.h"
#include "calc/loan/result_table.h"
#include "calc/loan/value_syntax.h"
#include "common/finans/effrente.h"
#include "common/text/casing.h"
#include "common/text/numtext.h"

namespace mirvo::loan {

using errors::kodeNr;
using errors::TLaanKode;

using finans::Datorec;
using finans::TWordDate;
using kjerne::beregnatype;
using kjerne::endringtype;
using kjerne::saldoar;
using kjerne::utrectype;
using shared::Beholde;

using mirvo::finans::TReportFmtMode;
using V = std::u16string_view;

namespace {

// Size, in char16_t units, of the zero-filled scratch buffer that rentemargin gives to answer to
// capture the plan of this loan before it is merged with the clone's plan.
constexpr size_t kPrivateBuffer = 100000;
// Report parameter passed to utlaanrapport wherever the schedule is run only to fill totals,
// present values or collected rows, not to produce a listing.
constexpr int kAlleAar = 99;

// When the prefix is longer than s, substr returns all of s and the comparison fails. An empty
// prefix matches every string.
bool starts(V s, V prefix) { return s.substr(0, prefix.size()) == prefix; }

// Exact, case-sensitive match against the listed identifiers; a prefix is not enough here.
bool oneOf(V s, std::initializer_list<V> ids) {
    return std::find(ids.begin(), ids.end(), s) != ids.end();
}

// Pairs a temporary calculator must not inherit: the term, amount and
// instalment are given to it separately.
bool lopetidEllerBelop(V name) {
    // Matching is by prefix, so numbered or suffixed variants such as TERMBELOP3 are also skipped.
    for (V p : {V(u"TERMBELOP"), V(u"INSTALMENT"), V(u"LOPETID"), V(u"LOANTERM"), V(u"LBELOP"),
                V(u"LOANAMOUNT")})
        if (starts(name, p)) return true;
    return false;
}

// True when v is at least 0.005 away from its nearest whole number: 1000.004 counts as whole, and
// 1000.5 or 999.99 do not.
bool harBrok(double v) { return std::fabs(v - std::nearbyint(v)) >= 0.005; }

// Lowercases ASCII letters and the three Norwegian capitals Å, Æ and Ø. Every other character is
// left as it is.
std::u16string lower(V s) {
    std::u16string out(s);
    for (auto& c : out) {
        // Adding 32 maps the ASCII capitals A–Z onto a–z.
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        else if (c == u'Å') c = u'å';
        else if (c == u'Æ') c = u'æ';
        else if (c == u'Ø') c = u'ø';
    }
    return out;
}

}  // namespace

// ---- preparation --------------------------------------------------------------

uint16_t TCalcLoan::kalk() {
    // A calculation still marked valid is reused, so repeated results cost one kalkuler call until
    // that flag is cleared.
    if (NBLN.nlberegna.gyldig) return 0;
    return kalkuler();
}

// After a successful calculation, runs the schedule once without output so that totals and
// observation data are filled. Later calls return at once through the forlopberegna flag.
uint16_t TCalcLoan::kalkOgForlop() {
    if (uint16_t code = kalk()) return code;
    if (NBLN.nlberegna.forlopberegna) return 0;
    // Set before the run so that utlaanrapport knows a schedule is wanted.
    FForlopOensket = true;
    uint16_t feil = 0;
    feil = utlaanrapport(kAlleAar, &utrpNoBuffer);
    // The flag is set only on success, so a failed run is tried again on the next call.
    if (feil == 0) NBLN.nlberegna.forlopberegna = true;
    return feil;
}

// Loans whose first element has rammelaan set need the schedule run even for single figures. Other
// loans need only the calculation.
uint16_t TCalcLoan::kalkTall() { return EL(0).rammelaan ? kalkOgForlop() : kalk(); }

// Writes a report through mottaker into dest. A length of 0 is given when there is no buffer.
uint16_t TCalcLoan::rapport(kjerne::TForlopMottaker& mottaker, uint16_t funcParam, const shared::TResultDest& dest) {
    uint16_t feil = 0;
    try {
        startOutput(dest.buffer, dest.buffer ? ptrdiff_t(dest.buffLen) : 0);
        if (!NBLN.nlberegna.gyldig) {
            // When a calculation is still needed, FRapportIKalk lets kalkuler write the report
            // during that same pass. The skrevet flag tells whether it did, so the report is not
            // written twice.
            FRapportIKalk = {&mottaker, funcParam, false};
            feil = kalkuler();
            const bool skrevet = FRapportIKalk.skrevet;
            // Cleared right away so that later calculations do not write into this receiver.
            FRapportIKalk = {};
            if (feil == 0 && !skrevet) feil = utlaanrapport(funcParam, &mottaker);
        } else {
            feil = utlaanrapport(funcParam, &mottaker);
        }
        endOutput();
    } catch (...) {
        FRapportIKalk = {};
        dest.clear();
        throw;
    }
    // A failed report leaves no partial text in dest.
    if (feil != 0) dest.clear();
    return feil;
}

// ---- value texts ----------------------------------------------------------------

std::u16string TCalcLoan::tallTekst(double v, int des) const {
    // des is the number of decimals. formatertOutput chooses between the writer's formatted and
    // plain number text.
    return formatertOutput ? writer.valAsFmtStr(des, v) : writer.valAsStr(des, v);
}

// Adds 2 decimals only when output is set to 0 decimals and v has a fraction. With 0 decimals,
// 1234.5 gets 2 and 1234.0 gets 0. With 2 decimals, every value gets 2.
int TCalcLoan::amountDecimals(double v) const {
    int d = getOutputDecimalCount();
    return (d == 0 && harBrok(v)) ? 2 : d;
}

int TCalcLoan::wholeOrCents(double v) const { return harBrok(v) ? 2 : 0; }

std::u16string TCalcLoan::belopTekst(double v, int des) const { return tallTekst(v, des); }

// Thousand separators are inserted from the right in steps of three, so positions still to the
// left are not shifted. pos > start keeps a separator from going before the first digit or right
// after the sign. With ',' as separator, "-1234567" becomes "-1,234,567".
std::u16string TCalcLoan::heltallTekst(int64_t v) const {
    std::u16string s = writer.valAsStr(v);
    if (!formatertOutput) return s;
    size_t start = (!s.empty() && s[0] == u'-') ? 1 : 0;
    for (ptrdiff_t pos = ptrdiff_t(s.size()) - 3; pos > ptrdiff_t(start); pos -= 3)
        s.insert(size_t(pos), 1, writer.thousandSep());
    return s;
}

std::u16string TCalcLoan::datoTekst(Datorec d) const { return writer.datoAsFmtStr(d); }

// Writes the text only for a zero code and returns the code unchanged, so callers can pass an
// error straight through.
uint16_t TCalcLoan::skalar(uint16_t kode, const std::u16string& tekst, const shared::TResultDest& dest) {
    if (kode == 0) dest.writeScalar(tekst);
    return kode;
}

// ---- the identifiers ----------------------------------------------------------

namespace {

using Svar = TSvar;
using MedArgument = TMedArgument;

// One lookup entry, pairing an identifier text with the kind of answer it selects.
struct TIdent {
    V id;
    Svar svar;
};

// (Indexed loops: GCC 12 does not take a range-for over the table's arrays
// in a constant expression.)
constexpr size_t kAntallIdenter = [] {
    // Counts the non-empty identifiers in every kResultater entry. Empty slots in an entry's id
    // array are skipped.
    size_t n = 0;
    for (size_t i = 0; i < std::size(kResultater); ++i)
        for (size_t j = 0; j < kResultater[i].id.size(); ++j) n += !kResultater[i].id[j].empty();
    return n;
}();

// Every whole identifier, Norwegian and English, sorted for lookup.
constexpr auto kIdenter = [] {
    // Copies every non-empty identifier with its answer kind, then sorts by identifier so that
    // finnSvar can binary-search.
    std::array<TIdent, kAntallIdenter> t{};
    size_t n = 0;
    for (size_t i = 0; i < std::size(kResultater); ++i)
        for (size_t j = 0; j < kResultater[i].id.size(); ++j)
            if (!kResultater[i].id[j].empty()) t[n++] = {kResultater[i].id[j], kResultater[i].svar};
    std::sort(t.begin(), t.end(), [](const TIdent& a, const TIdent& b) { return a.id < b.id; });
    return t;
}();
// Compilation fails if any identifier appears twice, since lower_bound could then find only one of
// the two answers.
static_assert(std::adjacent_find(kIdenter.begin(), kIdenter.end(),
                                 [](const TIdent& a, const TIdent& b) { return a.id == b.id; }) ==
              kIdenter.end());

// Binary search for an exact identifier. A mere prefix or a missing identifier gives nullptr.
const Svar* finnSvar(V id) {
    auto it = std::lower_bound(kIdenter.begin(), kIdenter.end(), id,
                               [](const TIdent& e, V x) { return e.id < x; });
    return it != kIdenter.end() && it->id == id ? &it->svar : nullptr;
}

}  // namespace

// Whole identifiers are looked up first. Only when none matches are the prefixed forms tried, in
// kPrefikser order. The first prefix that starts the id handles it and gets the remainder as its
// argument.
uint16_t TCalcLoan::answer(std::u16string_view id, uint16_t funcParam, const shared::TResultDest& dest) {
    const Svar* svar = finnSvar(id);
    if (!svar) {
        for (const TPrefiksInfo& p : kPrefikser) {
            if (!starts(id, p.start)) continue;
            const V rest = id.substr(p.start.size());
            switch (p.hva) {
                case MedArgument::Rentemargin: return rentemargin(rest, funcParam, dest);
                // This form ignores the remainder after the prefix.
                case MedArgument::AlternativLinje: return alternativLinje(dest);
                case MedArgument::RammeEffrente: return rammeEffRente(rest, dest);
            }
        }
        // No whole identifier and no prefix matched.
        return kodeNr(TLaanKode::UkjentFunksjon);
    }

    const beregnatype& B = NBLN.nlberegna;
    // Output decimals depend on rounding units that preparation resolves.
    auto od = [&] { return getOutputDecimalCount(); };
    auto amount = [&](double v) { return belopTekst(v, amountDecimals(v)); };
    // Each helper prepares first and returns the preparation's error code if it fails. The text
    // lambda runs only after success, so it reads freshly computed values. medForlop runs the
    // schedule, medKalk only calculates, and medTall follows kalkTall's rule.
    auto medForlop = [&](auto&& tekst) -> uint16_t {
        if (uint16_t code = kalkOgForlop()) return code;
        return skalar(0, tekst(), dest);
    };
    auto medKalk = [&](auto&& tekst) -> uint16_t {
        if (uint16_t code = kalk()) return code;
        return skalar(0, tekst(), dest);
    };
    auto medTall = [&](auto&& tekst) -> uint16_t {
        if (uint16_t code = kalkTall()) return code;
        return skalar(0, tekst(), dest);
    };

    switch (*svar) {
        // Rates are always written with 3 decimals; amounts follow the output decimal setting.
        case Svar::Effrente: return medTall([&] { return tallTekst(B.effektivrente, 3); });
        case Svar::Terminbelop3: return medTall([&] { return tallTekst(B.termbelop3, od()); });
        case Svar::Innbet1: return medTall([&] { return tallTekst(B.innbet1, od()); });
        case Svar::Innbet2: return medTall([&] { return tallTekst(B.innbet2, od()); });
        case Svar::Innfridato: return medTall([&] { return datoTekst(B.innfridato); });
        // Totals exist only after the schedule has run, so these cases use medForlop.
        case Svar::SumInnbetalt: return medForlop([&] { return amount(totsumINNB); });
        case Svar::SumRenter: return medForlop([&] { return amount(totsumRNT); });
        case Svar::Lopetid: return lopetid(dest);
        case Svar::SumGebyr: return medForlop([&] { return tallTekst(totsumGB, od()); });
        // The number of terms is known after calculation alone and is written as a whole number.
        case Svar::AntallTerminer: return medKalk([&] { return heltallTekst(totantterm); });
        case Svar::Snittrente1: return medTall([&] { return tallTekst(B.snittrente1, 3); });
        case Svar::Laanebelop: return medTall([&] { return tallTekst(B.lbelop, wholeOrCents(B.lbelop)); });
        // Schedules are written as reports through rapport with their own receiver, not as single
        // values.
        case Svar::Plan: return rapport(v30Forlop, funcParam, dest);
        case Svar::SnittrentePlan: return snittrentePlan(funcParam, dest);
        case Svar::NaaverdiPlan: return naaverdiPlan(funcParam, dest);
        case Svar::RelativPlan: return rapport(RelAarsRapport, funcParam, dest);
        case Svar::ObsRenter: return medForlop([&] { return amount(obsAfter.renter); });
        case Svar::ObsPlRenter:
            // Planned interest is the sum of its belop and rest parts.
            return medForlop([&] { return amount(obsAfter.plRenter.belop + obsAfter.plRenter.rest); });
        case Svar::ObsProvisjon: return medForlop([&] { return tallTekst(obsAfter.provisjon, od()); });
        case Svar::ObsPlProvisjon: return medForlop([&] { return tallTekst(obsAfter.plProvisjon, od()); });
        case Svar::ObsAvdrag: return medForlop([&] { return amount(obsAfter.avdrag); });
        case Svar::ObsEtter: return obsLinje(obsAfter, dest);
        case Svar::ObsFoer: return obsLinje(obsBefore, dest);
        case Svar::AlternativeTerminer: return alternativeTerminer(dest);
        // Fixed text, written without any calculation.
        case Svar::Versjon: return skalar(0, u"3.00", dest);
        case Svar::AprRapport: return aprRapport(dest);
        // The net amount differs from the loan amount only when kapitetablgb is 2. Then the
        // establishment fee, the public fee and the rebate are subtracted. The rebate is the share
        // below par, rounded to whole units. Example: lbelop 100000, underkurs 98, fees 500 and 0
        // give a rebate of 2000 and a net amount of 97500. An underkurs of 0 gives no rebate.
        case Svar::NettoLaanebelop:
            return medTall([&] {
                double netto = B.lbelop;
                if (kapitetablgb == 2) {
                    const auto& f = IFO();
                    double rabatt = f.underkurs != 0 ? std::nearbyint((100 - f.underkurs) * B.lbelop / 100) : 0;
                    netto = B.lbelop - f.etablgebyr - f.offentligGb - rabatt;
                }
                return tallTekst(netto, wholeOrCents(netto));
            });
        case Svar::RealRente: return realRente(dest);
        case Svar::Garantiprovisjon:
            return medTall([&] {
                // Percentage of the loan amount, rounded to whole units: 1.5 on 200000 gives 3000.
                double g = std::nearbyint(IFO().rntGarantiProvPrsnt / 100 * IFO().laanebeloep);
                return tallTekst(g, wholeOrCents(g));
            });
        case Svar::Forlop: return rapport(utrpndll, funcParam, dest);
        case Svar::ForlopEnhetslan: return rapport(enhetslanrapp, funcParam, dest);
        case Svar::Terminbelop1: return medTall([&] { return tallTekst(B.terminbelop1, od()); });
        case Svar::Terminbelop2: return medTall([&] { return tallTekst(B.termbelop2, od()); });
        case Svar::Aarssummer: return rapport(v30Aarsum, funcParam, dest);
        case Svar::Totalsum:
            return medForlop([&] { return writer.makelineOfColumns({amount(totsumINNB), amount(totsumRNT)}); });
        case Svar::TolvMnd: return tolvMnd(dest);
    }
    // Reached only when svar holds a value not listed in the switch.
    return kodeNr(TLaanKode::UkjentFunksjon);
}

// ---- single results with their own rules -------------------------------------

uint16_t TCalcLoan::lopetid(const shared::TResultDest& dest) {
    // Measures from the discount date to the calculated payoff date.
    if (uint16_t code = kalkTall()) return code;
    Datorec fra = IFO().diskontdato;
    // With lopetidRelativForfall set to 1, the start is the first element's due date moved back by
    // its term length in whole 30-day months. A term length of 90 moves it back 3 months, and 45
    // moves it back 1.
    if (lopetidRelativForfall == 1) {
        const endringtype& l0 = EL(0);
        fra = FKalender.rDato2Dato(FKalender.addrMndr(-(l0.termlengde / 30), FKalender.dato2RDato(l0.forfallsdato)));
    }
    return skalar(0, writer.periodeAsFmtStr(fra, NBLN.nlberegna.innfridato,
                                           getPeriodFmtOption(formatertOutput)),
                  dest);
}

uint16_t TCalcLoan::rammeEffRente(std::u16string_view rest, const shared::TResultDest& dest) {
    // The remainder must be a whole number from 10 to 100 in steps of ten. It selects entry u/10−1
    // of rammelaanEffrnt, so "30" reads index 2 and "100" reads index 9.
    auto u = verdi::integer(rest);
    if (rest.empty() || !u || *u < 10 || *u > 100 || *u % 10 != 0) return kodeNr(TLaanKode::UkjentFunksjon);
    if (uint16_t code = kalkOgForlop()) return code;
    return skalar(0, tallTekst(NBLN.nlberegna.rammelaanEffrnt[size_t(*u / 10 - 1)], 3), dest);
}

uint16_t TCalcLoan::obsLinje(const kjerne::TObsData& o, const shared::TResultDest& dest) {
    if (uint16_t code = kalkOgForlop()) return code;
    const int od = getOutputDecimalCount();
    auto amount = [&](double v) { return belopTekst(v, amountDecimals(v)); };
    // A date of 0 is written as the writer's null text.
    auto rdato = [&](TWordDate d) { return d == 0 ? writer.nullStr() : writer.rdatoAsFmtStr(d); };
    // Accrued interest is the planned interest, belop plus rest, minus the interest charged.
    const double paaloept = o.plRenter.belop + o.plRenter.rest - o.renter;
    // Column order is fixed: balance, interest, principal, commission, accrued interest, next
    // interest and principal due dates, next payment, whether it is principal-free, and next term
    // amount.
    std::vector<std::u16string> cols{
        amount(o.saldo),
        amount(o.renter),
        amount(o.avdrag),
        tallTekst(o.provisjon, od),
        amount(paaloept),
        rdato(o.NesteRntForf),
        rdato(o.NesteAvdrForf),
        amount(o.nesteInnbet),
        writer.checkQuoted(o.nesteInnbetAvdrFri ? mode.yes : mode.no),
        tallTekst(o.NesteTermBelop, od),
    };
    return skalar(0, writer.makelineOfColumns(cols), dest);
}

// Writes two rows from obsAfter, one tagged "B" with charged interest and commission, and one
// tagged "P" with planned interest and commission.
uint16_t TCalcLoan::tolvMnd(const shared::TResultDest& dest) {
    if (uint16_t code = kalkOgForlop()) return code;
    const int od = getOutputDecimalCount();
    auto amount = [&](double v) { return belopTekst(v, amountDecimals(v)); };
    const double plRenter = obsAfter.plRenter.belop + obsAfter.plRenter.rest;
    std::u16string b = writer.makelineOfColumns(
        {writer.checkQuoted(u"B"), amount(obsAfter.renter), tallTekst(obsAfter.provisjon, od)});
    std::u16string p = writer.makelineOfColumns(
        {writer.checkQuoted(u"P"), amount(plRenter), tallTekst(obsAfter.plProvisjon, od)});
    // JSON output wraps the two rows in an array. Other modes separate them with a newline.
    std::u16string text = writer.mode() == TReportFmtMode::rmJSON ? u"[" + b + u"," + p + u"]"
                                                                  : b + u"\n" + p;
    return skalar(0, text, dest);
}

uint16_t TCalcLoan::aprRapport(const shared::TResultDest& dest) {
    if (uint16_t code = kalkOgForlop()) return code;
    // Without a usable destination, the figures are still prepared but nothing is written.
    if (!dest.usable()) return 0;
    int feil = 0;
    // A listing that does not fit stops like any report; the code stays 0.
    FEffRente.lagEffrenteKontrollRapport(dest.buffer, dest.buffLen, feil);
    return 0;
}

// ---- reports with their own rules ---------------------------------------------

uint16_t TCalcLoan::snittrentePlan(uint16_t funcParam, const shared::TResultDest& dest) {
    // Checks elements 0 through plEnr for a non-zero second or third interest rate.
    bool harTrinn = false;
    for (int k = 0; k <= plEnr; ++k)
        harTrinn = harTrinn || EL(k).rente[1].sats != 0 || EL(k).rente[2].sats != 0;
    // A loan amount in the second or third input slot means the loan is split into parts.
    const bool deler = FExtInputs.laanebelop[1] != 0 || FExtInputs.laanebelop[2] != 0;
    // For split loans, or for loans without such rates, the result is an empty output opened and
    // closed after a successful calculation, with code 0.
    if (deler || !harTrinn) {
        if (uint16_t code = kalk()) return code;
        startOutput(dest.buffer, dest.buffer ? ptrdiff_t(dest.buffLen) : 0);
        endOutput();
        return 0;
    }
    return rapport(v30Snittrente, funcParam, dest);
}

uint16_t TCalcLoan::naaverdiPlan(uint16_t funcParam, const shared::TResultDest& dest) {
    // BeregnNaaverdi is set through a Beholde guard held for the duration of the present-value
    // report.
    Beholde<bool> nv(BeregnNaaverdi, true);
    return rapport(v30ForlopNV, funcParam, dest);
}

// The real rate: the effective rate of the present values of the fee and
// term rows of the present-value schedule.
uint16_t TCalcLoan::realRente(const shared::TResultDest& dest) {
    if (uint16_t code = kalk()) return code;

    // Receives every schedule row, keeps only the rows that filtrer accepts and that radKode marks
    // as fee or instalment, and stores each row's date with its present value.
    class Samler final : public mirvo::kjerne::TRadMottaker {
    public:
        explicit Samler(TCalcLoan& l) : L(l) {}
        void rad(int radtype, TWordDate dato, const utrectype& r, const saldoar&) override {
            utrectype vist = r;
            if (!L.filtrer(radtype, vist)) return;
            const char16_t k = L.radKode(radtype, vist);
            if (k != L.mode.rc_fee && k != L.mode.rc_inst) return;
            // The present value is rounded to the output decimals. With 2 decimals, 1234.5678
            // becomes 1234.57.
            const double skala = std::pow(10.0, L.getOutputDecimalCount());
            flyt.emplace_back(L.FKalender.rDato2Dato(dato), std::nearbyint(vist.naaverdi * skala) / skala);
        }
        TCalcLoan& L;
        std::vector<std::pair<Datorec, double>> flyt;
    } samler(*this);

    uint16_t feil = 0;
    {
        Beholde<bool> nv(BeregnNaaverdi, true);
        feil = utlaanrapport(kAlleAar, &samler);
    }
    if (feil != 0) return feil;

    mirvo::finans::TEffRente er;
    // The capacity of 1200 covers the opening record and the collected flows, so at most 1199
    // flows are added by the loop below.
    er.bgnEffRntCalc(1200);
    // The loan amount goes in as a negative flow at the discount date. The collected present
    // values are the positive flows against it.
    er.inserec(IFO().diskontdato, -IFO().laanebeloep);
    for (size_t i = 0; i < samler.flyt.size() && i + 1 < 1200; ++i)
        er.inserec(samler.flyt[i].first, samler.flyt[i].second);
    double rate = 0;
    // A rate that cannot be found becomes NaN and is written as the writer's null text.
    if (!er.beregnEffRente(rate)) rate = std::nan("");
    return skalar(0, std::isnan(rate) ? writer.nullStr() : tallTekst(rate, 3), dest);
}

// ---- terms against term amounts -----------------------------------------------

std::unique_ptr<TCalcLoan> TCalcLoan::nyKalkulator() const {
    // The new calculator carries over only the output settings: writer mode, mode, formatting and
    // date format. It gets no inputs.
    auto c = std::make_unique<TCalcLoan>();
    c->writer.setMode(writer.mode());
    c->mode = mode;
    c->formatertOutput = formatertOutput;
    c->writer.setDateFmt(writer.dateFmt());
    return c;
}

uint16_t TCalcLoan::alternativLinje(const shared::TResultDest& dest) {
    // The first column is the term input, lowercased and quoted.
    std::vector<std::u16string> cols{writer.checkQuoted(lower(FInputs.getValueByID(u"LOPETID")))};
    // After the first failing result the remaining columns are null.
    bool feilet = false;
    for (V id : {V(u"TERMBELOP3"), V(u"TSUMRNT"), V(u"TSUMINNB")}) {
        std::u16string t;
        // Short-circuiting means no further result is requested once one has failed.
        feilet = feilet || resultText(id, 0, t) != 0;
        cols.push_back(feilet ? writer.nullStr() : t);
    }
    // The present value only when every figure before it was there.
    bool naaverdi = !feilet && kalk() == 0;
    if (naaverdi) {
        Beholde<bool> nv(BeregnNaaverdi, true);
        // The present value comes from a second schedule run with BeregnNaaverdi set, and is read
        // from sum.naaverdi.
        naaverdi = utlaanrapport(kAlleAar, &utrpNoBuffer) == 0;
    }
    cols.push_back(!naaverdi ? writer.nullStr() : belopTekst(sum.naaverdi, amountDecimals(sum.naaverdi)));
    return skalar(0, writer.makelineOfColumns(cols), dest);
}

uint16_t TCalcLoan::alternativeTerminer(const shared::TResultDest& dest) {
    if (uint16_t code = kalk()) return code;
    // Loans with a manual change after the first element are refused. Automatic changes are
    // allowed.
    for (int k = 1; k <= plEnr; ++k)
        if (EL(k).erEndring && !EL(k).automatiskEndring) return kodeNr(TLaanKode::TerminerMedEndringer);

    int dager = 0, mnd = 0, aar = 0;
    FKalender.calcTidsrom(IFO().diskontdato, NBLN.nlberegna.innfridato, dager, mnd, aar);
    // The loan's duration in years. For example, 3 years, 6 months and 0 days gives 3.5.
    const double x = aar + mnd / 12.0 + dager / 365.0;
    int steg, fra, til;
    // Above 4 years, the term steps yearly from r−10 years, but at least 1, up to r+10 years, at
    // most 35. For x = 7.4 this runs 12 to 204 months in steps of 12. Shorter loans use steps of
    // 6, 3 or 1 month for more than 2 years, at least 1 year and less than 1 year, over 24 steps.
    // For x = 3 this runs 6 to 144 months.
    if (x > 4) {
        const int r = int(std::nearbyint(x));
        steg = 12;
        fra = std::max(1, r - 10) * 12;
        til = std::min(r + 10, 35) * 12;
    } else {
        steg = x > 2 ? 6 : (x >= 1 ? 3 : 1);
        fra = steg;
        til = 24 * steg;
    }

    const double lbelop = IFO().laanebeloep;
    // Written with a comma decimal separator, whatever the writer's separator is.
    std::u16string belopTxt = mirvo::text::fixedText(lbelop, harBrok(lbelop) ? 2 : 0, u',');
    startOutput(dest.buffer, dest.buffer ? ptrdiff_t(dest.buffLen) : 0);
    std::u16string forrige;
    for (int t = fra; t <= til; t += steg) {
        // A fresh calculator for each term gets every input except the term and amount pairs.
        // Those are then set from this loop.
        auto c = nyKalkulator();
        for (int i = 0; i < FInputs.count(); ++i) {
            if (lopetidEllerBelop(FInputs.getName(i))) continue;
            c->inputPairAlt(FInputs.getName(i), FInputs.getValueFromIndex(i));
        }
        // The term reader takes no blank between a number and its unit.
        std::u16string txt = mirvo::text::intText(t / 12) + u"ÅR";
        // Months are added unless stepping by whole years. At step 6, t = 30 gives "2ÅR 6MND", t =
        // 24 gives "2ÅR 0MND" and t = 6 gives "0ÅR 6MND".
        if (!(steg == 12 && t % 12 == 0)) txt += u" " + mirvo::text::intText(t % 12) + u"MND";
        c->inputPairAlt(u"LOPETID", txt);
        c->inputPairAlt(u"LBELOP", belopTxt);
        std::u16string rad;
        // Terms whose result fails are skipped. So is a row identical to the one just written.
        if (c->resultText(u"INSTVSTERM_LN", 0, rad) != 0 || rad == forrige) continue;
        writer.addRow(rad);
        forrige = rad;
    }
    endOutput();
    return 0;
}

// ---- interest-margin comparison ----------------------------------------------

uint16_t TCalcLoan::byggMarginKlone() {
    // Term and payoff date of the loan up to the end of every segment.
    const int marks = FInputs.bookmarkCount();
    // At least one slot, so that lukk(0) can index slutt even when there are no bookmarks.
    std::vector<std::pair<std::u16string, std::u16string>> slutt(size_t(std::max(marks, 1)));
    auto unquote = [](std::u16string s) {
        // Strips one pair of surrounding double quotes.
        if (s.size() >= 2 && s.front() == u'"' && s.back() == u'"') s = s.substr(1, s.size() - 2);
        return s;
    };
    // Raw output is needed here so that the term and date texts can be fed back as inputs.
    Beholde<bool> raa(formatertOutput, false);
    for (int b = 0; b < marks; ++b) {
        TCalcLoan* kilde = this;
        std::unique_ptr<TCalcLoan> del;
        // Each segment except the last is computed by a temporary calculator given the inputs
        // before the next bookmark. The last segment uses this loan itself.
        if (b + 1 < marks) {
            del = nyKalkulator();
            del->formatertOutput = false;
            for (int i = 0; i < FInputs.getBookmark(b + 1).atIndex; ++i)
                del->inputPairAlt(FInputs.getName(i), FInputs.getValueFromIndex(i));
            kilde = del.get();
        }
        std::u16string lop, infr;
        if (uint16_t code = kilde->resultText(u"LOPETID", 0, lop)) return code;
        if (uint16_t code = kilde->resultText(u"INFRDTO", 0, infr)) return code;
        slutt[size_t(b)] = {unquote(lop), unquote(infr)};
        // Stores each segment's term and payoff date on its bookmark.
        FInputs.putBookmarkTags(b, slutt[size_t(b)].first, slutt[size_t(b)].second);
    }

    // The clone copies writer mode, mode and date format but not formatertOutput; rentemargin sets
    // that around each use.
    auto klone = std::make_unique<TCalcLoan>();
    klone->writer.setMode(writer.mode());
    klone->mode = mode;
    klone->writer.setDateFmt(writer.dateFmt());
    const double lbelop = IFO().laanebeloep;
    const std::u16string belopTxt = mirvo::text::fixedText(lbelop, harBrok(lbelop) ? 2 : 0, u',');
    // Closes a segment in the clone. The first segment gets this loan's first term and amount;
    // later segments get their payoff date as CLOSEDATE.
    auto lukk = [&](int seg) {
        if (seg == 0) {
            klone->inputPairAlt(u"LOPETID", slutt[0].first);
            klone->inputPairAlt(u"LBELOP", belopTxt);
        } else {
            klone->inputPairAlt(u"CLOSEDATE", slutt[size_t(seg)].second);
        }
    };
    int seg = 0;
    for (int i = 0; i < FInputs.count(); ++i) {
        // Reaching the index of the next bookmark closes the segment before it, so each closing
        // input is added before that bookmark's own inputs.
        if (seg + 1 < marks && i == FInputs.getBookmark(seg + 1).atIndex) lukk(seg++);
        V name = FInputs.getName(i);
        V value = FInputs.getValueFromIndex(i);
        if (lopetidEllerBelop(name)) continue;
        // Numeric rate inputs are raised by the margin and written with 3 decimals. With a ','
        // separator, 4.5 plus a margin of 1.25 gives "5,750". Rate values that are not numbers are
        // copied unchanged.
        if (starts(name, u"RNTSATS") || starts(name, u"INTRATE")) {
            auto n = verdi::number(value);
            if (n) {
                klone->inputPairAlt(name, mirvo::text::fixedText(*n + IFO().rentemargin, 3,
                                                                   writer.decimalSep()));
                continue;
            }
        }
        klone->inputPairAlt(name, value);
    }
    // Closes the last open segment, or segment 0 when there are no bookmarks.
    lukk(seg);
    // Built once and kept. Later margin comparisons reuse it until FRntMrgKlone is reset.
    FRntMrgKlone = std::move(klone);
    return 0;
}

uint16_t TCalcLoan::rentemargin(std::u16string_view plan, uint16_t funcParam, const shared::TResultDest& dest) {
    // Plans from the first list are merged using column 5 as the key. Present-value plans from the
    // second list are merged without one. Any other remainder is rejected.
    const bool medNokkel = oneOf(plan, {u"NBPLAN", u"SCHEDULE", u"NBPLAN_SR", u"SCHEDULE_AIR", u"FORLOP",
                                        u"FORLOPV30"});
    if (!medNokkel && !oneOf(plan, {u"NBPLAN_NV", u"SCHEDULE_PV", u"FORLOPNV"})) return kodeNr(TLaanKode::UkjentFunksjon);
    if (writer.mode() == TReportFmtMode::rmJSON) return kodeNr(TLaanKode::IngenJson);
    // The average-rate layout has no kind or date: its year alone identifies a row.
    const bool bareAar = oneOf(plan, {u"NBPLAN_SR", u"SCHEDULE_AIR"});
    if (uint16_t code = kalk()) return code;

    // The buffer starts zero-filled, so the report's length is found at the first NUL once answer
    // has written into it.
    std::u16string base(kPrivateBuffer, u'\0');
    // The plan of this loan itself, produced through the ordinary answer path.
    if (uint16_t code = answer(plan, funcParam, shared::TResultDest{base.data(), uint32_t(base.size())}))
        return code;
    base.resize(std::char_traits<char16_t>::length(base.c_str()));

    if (!FRntMrgKlone) {
        // FKodeFraKlone marks that the returned code came from the clone or from building it, not
        // from this loan.
        if (uint16_t code = byggMarginKlone()) {
            FKodeFraKlone = true;
            return code;
        }
    }
    std::u16string klone;
    // The clone uses this loan's formatting for the one report and is then set back to raw output,
    // which byggMarginKlone also needs.
    FRntMrgKlone->formatertOutput = formatertOutput;
    uint16_t code = FRntMrgKlone->resultText(plan, funcParam, klone);
    FRntMrgKlone->formatertOutput = false;
    if (code != 0) {
        FKodeFraKlone = true;
        return code;
    }

    TMarginFletting valg;
    // The average-rate layouts are identified by one column, the others by two.
    valg.identKolonner = bareAar ? 1 : 2;
    valg.nokkelKolonne = medNokkel ? 5 : -1;
    valg.formatert = formatertOutput;
    std::u16string ut;
    // The merged text is limited by dest.buffLen. A merge error is returned with nothing written
    // to dest.
    if (uint16_t feil = flettMarginRader(base, klone, valg, writer, dest.buffLen, ut)) return feil;
    dest.writeScalar(ut);
    return 0;
}

}  // namespace mirvo::loan
