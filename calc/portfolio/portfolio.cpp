/*
 * Answers a portfolio's requests by asking each loan through its own result request and combining
 * the answers: summed amounts, the latest close-out date, one merged payment stream for the
 * effective rate, and a pooled first-year interest rate. Before any answer the loans are prepared
 * once after the list last changed (report mode, decimals, date comparison). The first failing
 * code is kept, and while it stands no request is answered. Identifiers are matched after
 * upper-casing, and schedule identifiers go to the merge in portfolio_plan.cpp.
 */
#include "calc/portfolio/portfolio.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "calc/errors/calc_errors.h"
#include "calc/loan/calc_loan.h"
#include "calc/loan/value_syntax.h"
#include "common/text/casing.h"
#include "common/utils/dates.h"

namespace mirvo::portfolio {

using errors::kodeNr;
using errors::TLaanKode;

using errors::kNullHandle;
using kjerne::tusendelsProsent;

using mirvo::finans::Datorec;
using mirvo::finans::TReportFmtMode;
using V = std::u16string_view;

namespace {

constexpr size_t kInitialCapacity = 20;
// Characters a loan's answer may take when only a number (30) or a date (20) is read back from it.
constexpr uint32_t kSumBuffer = 30;
constexpr uint32_t kDateBuffer = 20;
// Capacity of the merged stream per loan; with 3 loans the stream is opened for 3600 payments.
constexpr int kPaymentsPerLoan = 1200;
// Amounts within this distance of zero are written as the writer's null text.
constexpr double kNull = 1e-12;

bool starts(V s, V prefix) { return s.substr(0, prefix.size()) == prefix; }

bool oneOf(V s, std::initializer_list<V> ids) {
    return std::find(ids.begin(), ids.end(), s) != ids.end();
}

// A loan's answer into a private buffer of `cap` characters.
uint16_t spoer(loan::TCalcLoan& loan, V funcID, uint32_t cap, std::u16string& text) {
    // The buffer is zero-filled, so c_str() stops at the loan's terminator; on a failing code the
    // text is left empty.
    std::u16string buf(cap, u'\0');
    uint16_t code = loan.getResult(funcID, 0, shared::TResultDest{buf.data(), cap});
    text = code == 0 ? std::u16string(buf.c_str()) : std::u16string();
    return code;
}

}  // namespace

TPortfolio::TPortfolio() : FWriter(&FKalender) {
    FKalender.initRntDato(365, true);
    FLoans.reserve(kInitialCapacity);
    FWriter.setMode(TReportFmtMode::rmClassic);
}

TPortfolio::~TPortfolio() = default;

void TPortfolio::add(loan::TCalcLoan* loan) {
    // No loan to refer to: the portfolio's requests report it.
    if (!loan) {
        fail(kNullHandle);
        return;
    }
    // Clearing FPrepared makes the next getResult prepare all loans again, the new one included.
    FLoans.push_back(loan);
    FPrepared = false;
    // A stream built before would leave the new loan out.
    FEffRnt.reset();
}

void TPortfolio::oppdaterAntDes() {
    FRapportAntDes = 0;
    // Largest count wins: loans writing 2 and 0 decimals give 2.
    for (const loan::TCalcLoan* l : FLoans) FRapportAntDes = std::max(FRapportAntDes, l->getOutputDecimalCount());
}

void TPortfolio::prepare() {
    if (FPrepared) return;
    if (!FLoans.empty()) {
        // The first loan's row-kind letters and date format become the portfolio's; the other
        // loans are not checked against them.
        FMode = FLoans.front()->motor().mode;
        FWriter.setDateFmt(FLoans.front()->getOutputDateFmt());
    }
    for (loan::TCalcLoan* l : FLoans) l->initReportMode(TReportFmtMode::rmClassic);
    oppdaterAntDes();
    sammenlignDatoer();
    // The loans keep their own observation dates: a portfolio's twelve-month
    // sums are the sums of its loans' own, whatever their dates.
    FPrepared = true;
}

void TPortfolio::sammenlignDatoer() {
    FSammeDskOgForf = true;
    FSammeTermin = true;
    // Neighbours are compared pairwise, so a flag stays true only when every loan matches; with 0
    // or 1 loans both stay true.
    for (size_t i = 1; i < FLoans.size(); ++i) {
        const loan::TCalcLoan& a = *FLoans[i - 1];
        const loan::TCalcLoan& b = *FLoans[i];
        FSammeDskOgForf = FSammeDskOgForf && a.definisjon().IFO().diskontdato == b.definisjon().IFO().diskontdato &&
                          a.definisjon().EL(0).forfallsdato == b.definisjon().EL(0).forfallsdato;
        FSammeTermin = FSammeTermin && a.definisjon().EL(0).termlengde == b.definisjon().EL(0).termlengde;
    }
}

uint16_t TPortfolio::getResult(std::u16string_view funcID, uint16_t funcParam,
                               const shared::TResultDest& dest) {
    dest.clear();
    // Upper-casing makes identifiers match regardless of case; prepare runs even when an error is
    // already kept.
    const std::u16string id = mirvo::text::upperCase(funcID);
    prepare();
    if (!FFeil.satt()) answer(id, funcParam, dest);
    return FFeil.kode();
}

// ---- the identifiers ----------------------------------------------------------

void TPortfolio::answer(std::u16string_view id, uint16_t funcParam, const shared::TResultDest& dest) {
    auto summen = [&] {
        double total = 0;
        if (sum(id, total)) dest.writeScalar(belopTekst(total));
    };

    if (oneOf(id, {u"EFFRNT", u"APR"})) {
        double rate = 0;
        if (!effRente(rate)) return;
        // A rate within kNull of zero is written as the null text; other rates get three decimals.
        if (std::isnan(rate)) dest.writeScalar(u"NAN");
        else dest.writeScalar(std::fabs(rate) <= kNull ? FWriter.nullStr() : FWriter.valAsStr(3, rate));
    } else if (oneOf(id, {u"INFRDTO", u"ENDDATE"})) {
        Datorec e;
        if (!sisteInnfrielse(e)) return;
        // An empty date (L == 0) means no loan gave a date that could be read.
        dest.writeScalar(e.L == 0 ? FWriter.nullStr() : FWriter.datoAsFmtStr(e));
    } else if (oneOf(id, {u"LOPETID", u"LOANTERM"})) {
        Datorec e;
        if (!sisteInnfrielse(e) || FLoans.empty()) return;
        Datorec fra;
        // The span runs from the earliest disbursement date to the latest close-out, written in
        // the first loan's period format.
        for (const loan::TCalcLoan* l : FLoans) fra = mirvo::finans::minDato(fra, l->definisjon().IFO().diskontdato);
        const loan::TCalcLoan& first = *FLoans.front();
        dest.writeScalar(first.definisjon().kalender().periodToStr(fra, e, first.getPeriodFmtOption(FFormatertOutput)));
    } else if (oneOf(id, {u"SNITTRNT1", u"AVGINTRATE1"})) {
        double rate = 0;
        if (!snittRente1(rate)) return;
        dest.writeScalar(FWriter.valAsStr(3, rate));
    } else if (oneOf(id, {u"INNBET1", u"PAYMENT1", u"INNBET2", u"PAYMENT2", u"TERMINBELOP",
                          u"INSTALMENT", u"TERMBELOP", u"TERMBELOP2"})) {
        // Term amounts add up only when the loans pay on the same days; the
        // dates are compared again once the loans have calculated.
        double total = 0;
        if (!sum(id, total)) return;
        sammenlignDatoer();
        // When the loans differ in dates or term length nothing is written, and no error is kept.
        if (FSammeDskOgForf && FSammeTermin) dest.writeScalar(belopTekst(total));
    } else if (starts(id, u"LBELOP") || id == u"LOANAMOUNT" || starts(id, u"TSUM") ||
               starts(id, u"SUM") || starts(id, u"12MND") || starts(id, u"YSUM")) {
        summen();
    } else if (erPlan(id)) {
        flettetPlan(id, funcParam, dest);
    } else {
        // Any other identifier is kept as the error that every later request returns.
        FFeil.behold(kodeNr(TLaanKode::UkjentFunksjon));
    }
}

std::u16string TPortfolio::belopTekst(double v) const {
    if (std::fabs(v) <= kNull) return FWriter.nullStr();
    return FFormatertOutput ? FWriter.valAsFmtStr(FRapportAntDes, v) : FWriter.valAsStr(FRapportAntDes, v);
}

// ---- values over all loans ------------------------------------------------------

bool TPortfolio::sum(std::u16string_view id, double& total) {
    total = 0;
    for (loan::TCalcLoan* l : FLoans) {
        std::u16string t;
        // The first failing loan stops the sum and its code is kept; the loans after it are not
        // asked.
        if (uint16_t code = spoer(*l, id, kSumBuffer, t)) {
            fail(code);
            return false;
        }
        // Either decimal separator; an unreadable text counts 0.
        total += loan::verdi::number(t).value_or(0);
    }
    // Taken again here because a loan settles its rounding only once it has calculated.
    oppdaterAntDes();
    return true;
}

bool TPortfolio::effRente(double& rate) {
    if (!FEffRnt) {
        auto er = std::make_unique<mirvo::finans::TEffRente>();
        er->bgnEffRntCalc(kPaymentsPerLoan * int(FLoans.size()));
        // Each loan's own calculation fills its stream.
        for (loan::TCalcLoan* l : FLoans) {
            std::u16string t;
            // The answer's text is not used; the request only makes each loan build the stream
            // read below through erArr().
            if (uint16_t code = spoer(*l, u"EFFRNT", kDateBuffer, t)) {
                fail(code);
                return false;
            }
        }
        // Merge in date order, adding the amounts of equal dates.
        std::vector<int> pos(FLoans.size(), 0);
        // Each pass takes the earliest unread date over all loans, adds every loan's payment on
        // that date and moves those loans on. Loan A paying 100 on 1 Jan and loan B paying 50 on 1
        // Jan and 70 on 1 Feb give (1 Jan, 150) and (1 Feb, 70). The loop ends when no loan has a
        // payment left.
        while (true) {
            Datorec neste;
            for (size_t i = 0; i < FLoans.size(); ++i) {
                const auto* arr = FLoans[i]->motor().erArr();
                if (arr && pos[i] < arr->numinb()) neste = mirvo::finans::minDato(neste, arr->item(pos[i]).dato);
            }
            if (neste.L == 0) break;
            double belop = 0;
            for (size_t i = 0; i < FLoans.size(); ++i) {
                const auto* arr = FLoans[i]->motor().erArr();
                while (arr && pos[i] < arr->numinb() && arr->item(pos[i]).dato == neste)
                    belop += arr->item(pos[i]++).innbet;
            }
            er->inserec(neste, belop);
        }
        FEffRnt = std::move(er);
    }
    // The stream is kept until the list changes, but the rate is computed again at each request; a
    // failed computation yields NaN.
    if (!FEffRnt->beregnEffRente(rate, 360)) rate = std::nan("");
    return true;
}

bool TPortfolio::sisteInnfrielse(Datorec& dato) {
    dato = Datorec();
    for (loan::TCalcLoan* l : FLoans) {
        std::u16string t;
        if (uint16_t code = spoer(*l, u"INFRDTO", kDateBuffer, t)) {
            fail(code);
            return false;
        }
        Datorec d;
        // A date that does not read in the loan's own format is skipped and does not count toward
        // the latest date.
        if (mirvo::utils::strTilDato(t, l->getOutputDateFmt(), d)) dato = mirvo::finans::maxDato(dato, d);
    }
    return true;
}

bool TPortfolio::snittRente1(double& rate) {
    // One interest state for all loans, each accruing a year on its amount
    // at its first line's rates. The loans are calculated first so that
    // their amounts, day counts and rounding rules are settled.
    kjerne::TRenteSaldo s;
    double total = 0;
    for (loan::TCalcLoan* l : FLoans) {
        std::u16string t;
        if (uint16_t code = spoer(*l, u"SNITTRNT1", kSumBuffer, t)) {
            fail(code);
            return false;
        }
        const double belop = l->definisjon().IFO().laanebeloep;
        total += belop;
        // The loan's rates are saved, replaced by its first line's rates with the first limit set
        // to 0, used for one year's interest on the loan amount, and then restored, so the loan's
        // own state is unchanged afterwards.
        const auto lagret = l->motor().MVF_rente;
        for (size_t i = 0; i < lagret.size(); ++i) {
            l->motor().MVF_rente[i].sats = tusendelsProsent(l->definisjon().EL(0).rente[i].sats);
            l->motor().MVF_rente[i].grense = i == 0 ? 0 : l->definisjon().EL(0).rente[i].grense;
        }
        l->motor().reknrente(l->motor().dgpraarx10 / 10, s, belop);
        l->motor().MVF_rente = lagret;
    }
    // Accrued interest over the total amount in percent: 35,000 on 1,000,000 gives 3.5. A zero
    // total gives 0.
    rate = total == 0 ? 0 : (s.belop + s.rest) * 100 / total;
    return true;
}

}  // namespace mirvo::portfolio
