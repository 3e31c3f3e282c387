/*
 * Works out the effective rate of a cash-flow stream. TEffRente owns a TEffRenteList that collects
 * the flows and already sums Newton's first step while they arrive. dailyFactor solves for the
 * daily discount factor once per set of flows and caches it until a new flow clears FErBeregna;
 * the rate overloads raise that factor to a year of days. The control report discounts each flow
 * again at the rate found.
 */
#include "common/finans/effrente.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "common/finans/rente360.h"
#include "common/text/numtext.h"
#include "common/utils/dates.h"
#include "common/utils/error.h"

namespace mirvo::finans {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr size_t kLineRoom = 80;

}  // namespace

// --- TEffRenteList ------------------------------------------------------

TEffRenteList::TEffRenteList(TEffRente* owner, int capacity)
    : FOwner(owner), FMaxantinnbeffr(std::max(capacity, 0)) {
    FInb.reserve(size_t(FMaxantinnbeffr));
}

// The delegated copy also copies the source's owner pointer, so it is pointed at the new owner
// afterwards.
TEffRenteList::TEffRenteList(TEffRente* owner, const TEffRenteList& source) : TEffRenteList(source) {
    FOwner = owner;
}

void TEffRenteList::feilRekkefoelge() {
    FEffrerror = true;
    throw utils::EKavelin(u"Feil datorekkefølge på innmating av beløpsstrømmen til TEffRente.inserec-metoden");
}

int32_t TEffRenteList::getTotaltTidsrom() const {
    // add overwrites FFdato with each flow's date, so it holds the latest one here while the front
    // item holds the first.
    return FNuminb == 0 ? 0 : dager360(FFdato, FInb.front().dato);
}

// --- TEffRente ----------------------------------------------------------

void TEffRente::bgnEffRntCalc(int capacity) {
    // Replaces any earlier list and its flows; the cached factor no longer applies.
    FErArr = std::make_unique<TEffRenteList>(this, capacity);
    FErBeregna = false;
}

void TEffRente::utenListe() { throw std::logic_error("TEffRente::inserec before BgnEffRntCalc"); }

double TEffRente::dailyFactor() {
    if (FErBeregna) return FFactor;
    // Set before the early returns, so an undefined result is cached as well, until the next flow.
    FErBeregna = true;
    FFactor = kNaN;
    if (!FErArr || FErArr->FNuminb == 0 || FErArr->FDivisor == 0) return FFactor;

    const std::vector<TEffRenteItem>& inb = FErArr->FInb;

    // Newton's method on the daily discount factor x, from the first step
    // the list summed as the flows came.
    double x = FErArr->FXTryFirst;
    for (int iter = 0; iter < kMaxIterations; ++iter) {
        // The first pass reuses the sums add gathered at FXTryFirst, which is where x starts; each
        // later pass sums every flow again at the new x.
        TNewtonSum sum = iter == 0 ? FErArr->FFoersteSteg : TNewtonSum(x);
        if (iter > 0)
            for (const auto& f : inb) sum.legg(f);
        const double s = sum.s, ds = sum.ds;
        if (!std::isfinite(s) || !std::isfinite(ds) || std::fabs(ds) <= 1e-12) return FFactor;
        const double step = s / ds;
        x -= step;
        if (!std::isfinite(x) || x <= 0) return FFactor;
        // A step below 1e-7 counts as converged; the factor is kept only below 1.1, and otherwise
        // it stays NaN.
        if (std::fabs(step) < 1e-7) {
            if (x < 1.1) FFactor = x;
            return FFactor;
        }
    }
    return FFactor;  // no convergence within the cap: undefined
}

bool TEffRente::beregnEffRente(double& rate) {
    // The incoming rate is overwritten; the 360-day result, or NaN, is also stored in
    // FUtregnetEffRnt.
    rate = beregnEffRente(rate, 360) ? rate : kNaN;
    FUtregnetEffRnt = rate;
    return !std::isnan(rate);
}

bool TEffRente::beregnEffRente(double& rate, int dagerPrAar) {
    const double x = dailyFactor();
    // With x = 1.00013553741817 on 360 days, x^360 is about 1.05, giving 5.
    rate = std::isnan(x) ? kNaN : (TNewtonSum::ipow(x, dagerPrAar) - 1) * 100;
    if (!std::isfinite(rate)) rate = kNaN;
    return !std::isnan(rate);
}

void TEffRente::lagEffrenteKontrollRapport(char16_t* buf, size_t bufChars, int& error) {
    error = 0;
    if (buf == nullptr || bufChars == 0) {
        error = kErrBufferTooSmall;
        return;
    }
    double rate = 0;
    beregnEffRente(rate);

    size_t pos = 0;
    double sum = 0;
    int64_t days = 0;
    const int n = FErArr ? FErArr->FNuminb : 0;
    for (int i = 0; i < n; ++i) {
        const TEffRenteItem& f = FErArr->FInb[size_t(i)];
        days += f.pd;
        // Because ri is -innbet / divisor, this is the flow's own amount rounded to cents.
        const double a = -std::nearbyint(f.ri * FErArr->FDivisor * 100) / 100;
        // days is the running sum of pd, so each flow is discounted over its 30/360 days since the
        // first flow; a NaN rate gives NaN values.
        const double p = a / std::pow(1 + rate / 100, double(days) / 360);
        sum += p;
        const std::u16string line = utils::datostr(f.dato, u"DD.MM.YYYY") + u';' + text::intText(days) + u';' +
                                    text::fixedText(a, 2) + u';' + text::fixedText(p, 2) + u';' +
                                    text::fixedText(sum, 2) + u'\n';
        // One character stays reserved for the terminator, and the listing stops once fewer than
        // 80 remain, even when the line would fit.
        const size_t room = bufChars - 1 - pos;
        if (room < kLineRoom || line.size() > room) {
            error = kErrBufferTooSmall;
            break;
        }
        std::copy(line.begin(), line.end(), buf + pos);
        pos += line.size();
    }
    // pos never passes bufChars - 1, so the terminator fits even after a stop.
    buf[pos] = 0;
}

}  // namespace mirvo::finans
