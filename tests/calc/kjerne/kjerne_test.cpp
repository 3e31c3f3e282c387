// The calculation core driven directly, against figures worked out by hand
// or from the textbook formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <random>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "calc/kjerne/avrunding.h"
#include "calc/kjerne/kvotient.h"
#include "calc/loan/calc_loan.h"
#include "common/finans/rente360.h"
#include "tests/support/annuity.h"

using namespace mirvo::kjerne;
using namespace mirvo::kjerne::trt;
using namespace mirvo::loan;
using mirvo::finans::Datorec;
using mirvo::finans::TWordDate;

namespace {

// The inner core with its protected steps opened for testing.
struct Kjerne : TSimuler {
    using TInnerKjerne::renteberegn;
};

struct Rad {
    int type;
    TWordDate dato;
    utrectype r;
};

struct Opptak : TRadMottaker {
    std::vector<Rad> rader;
    void rad(int t, TWordDate d, const utrectype& r, const saldoar&) override { rader.push_back({t, d, r}); }
    std::vector<Rad> av(int type) const {
        std::vector<Rad> ut;
        for (const auto& r : rader)
            if (r.type == type) ut.push_back(r);
        return ut;
    }
};

// A loan through the input side, calculated, with its rows recorded.
struct Laan {
    TCalcLoan calc;
    Opptak opptak;
    uint16_t feil = 0;
    explicit Laan(std::u16string_view input) {
        feil = calc.Input(input);
        if (!feil) feil = calc.kalkuler();
        if (!feil) feil = calc.motor().utlaanrapport(99, &opptak);
    }
    const beregnatype& res() const { return calc.definisjon().NBLN.nlberegna; }
};

using mirvo::test::annuityTerm;

TEST(Avrunding, RulesAndRepresentation) {
    EXPECT_EQ(avrund(100.7, 1, kAvrundNed), 100);
    EXPECT_EQ(avrund(100.2, 1, kAvrundOpp), 101);
    EXPECT_EQ(avrund(101.0, 1, kAvrundOpp), 101);  // a whole amount stays
    EXPECT_EQ(avrund(100.5, 1, kAvrundNaermeste), 100);
    EXPECT_EQ(avrund(101.5, 1, kAvrundNaermeste), 102);
    EXPECT_DOUBLE_EQ(avrund(123.45, 0.01, kAvrundNed), 123.45);
    EXPECT_DOUBLE_EQ(avrund(0.29, 0.01, kAvrundOpp), 0.29);
    // 2e-6 below a whole unit is a fraction, not noise.
    EXPECT_EQ(avrund(131779.999998, 1, kAvrundNed), 131779);
    EXPECT_EQ(avrund(131779.999998, 1, kAvrundOpp), 131780);
    EXPECT_DOUBLE_EQ(avrund(1317.79999998, 0.01, kAvrundNed), 1317.79);
    // Noise of a few units in the last place is not.
    EXPECT_EQ(avrund(std::nextafter(131780.0, 0.0), 1, kAvrundNed), 131780);
    EXPECT_EQ(avrund(std::nextafter(131780.0, 1e9), 1, kAvrundOpp), 131780);
}

// The rounding rule as written, without shortcuts: the nearest whole
// quotient when it is within representation noise (4 to 8 units in the
// last place), else down, up or to nearest.
double avrundSomRegel(double x, double enhet, uint8_t regel) {
    if (!(enhet > 0)) enhet = 1;
    double q = x / enhet;
    const double naermeste = std::fabs(q) < 4503599627370496.0 ? std::nearbyint(q) : q;
    const double grense = 0x1p-50 * std::max(std::fabs(q), 1.0);
    if (std::fabs(q - naermeste) <= grense) q = naermeste;
    else if (regel == kAvrundNed) q = std::fabs(q) < 9.2e18 ? std::trunc(q) : q;
    else if (regel == kAvrundOpp) q = std::fabs(q) < 9.2e18 ? std::ceil(q) : q;
    else q = naermeste;
    return q * enhet + 0.0;
}

// Every rule and unit against the rule as written, bit for bit: random
// amounts of every size and sign, whole and half amounts, amounts a hair
// from a whole unit on either side, and amounts past the shortcuts' range.
TEST(Avrunding, SameAsTheRuleAsWritten) {
    std::mt19937_64 rng(20261211);
    std::vector<double> verdier = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 0.49999999999, 4.99999999999e8,
                                   5e8, 5e8 + 0.75, -5e8 - 0.75, 5e8 + 1.5, 1e9 + 1.5, -1e9 - 1.5,
                                   1e15 + 0.5, 3e18, 1e300,
                                   std::numeric_limits<double>::infinity(), std::nan("")};
    for (int i = 0; i < 20000; ++i) {
        const double storrelse = std::pow(10.0, std::uniform_real_distribution<double>(-3, 10)(rng));
        const double x = (rng() & 1 ? 1 : -1) * storrelse;
        verdier.push_back(x);
        const double hel = std::trunc(x);
        for (double haar : {1e-12, 1e-10, 1e-9, 2e-9})
            for (double v : {hel + haar * std::max(1.0, std::fabs(hel)), hel - haar * std::max(1.0, std::fabs(hel)),
                             hel + 1 - haar * std::max(1.0, std::fabs(hel))})
                verdier.push_back(v);
    }
    for (double enhet : {1.0, 0.01, 10.0, 0.0})
        for (uint8_t regel : {kAvrundNed, kAvrundNaermeste, kAvrundOpp})
            for (double x : verdier) {
                const double a = avrund(x, enhet, regel), b = avrundSomRegel(x, enhet, regel);
                ASSERT_TRUE(std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)))
                    << x << " " << enhet << " " << int(regel) << ": " << a << " vs " << b;
            }
}

// The quotient by way of the reciprocal is the division's to the last bit,
// for the divisors of the interest chain and others, where the product and
// the quotient differ as well as where they agree.
TEST(Kvotient, SameBitsAsTheDivision) {
    std::mt19937_64 rng(20261213);
    std::vector<double> tellere = {0.0, -0.0, 1.0, -1.0, 65535.0, 1e-310, -1e-310, 1e308, -1e308,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), std::nan("")};
    for (int i = 0; i < 20000; ++i) {
        tellere.push_back(double(rng() % 2000000000));  // whole kroner
        tellere.push_back(std::ldexp(double(rng() >> 11), int(rng() % 80) - 60));
        tellere.push_back(-std::ldexp(double(rng() >> 11), int(rng() % 80) - 60));
    }
    for (double d : {10000.0, 3600.0, 3650.0, 3660.0, 65535.0, 100.0, 0.01, 7.0, -3.0, 1.0, 0.0, -0.0,
                     1e-300, std::numeric_limits<double>::infinity()}) {
        int avvik = 0;  // dividends where the product is not the quotient
        for (double a : tellere) {
            const double venta = a / d, fikk = kvotient(a, d);
            avvik += a * (1 / d) != venta;
            ASSERT_TRUE(std::memcmp(&venta, &fikk, sizeof venta) == 0 || (std::isnan(venta) && std::isnan(fikk)))
                << a << " / " << d << ": " << fikk << " vs " << venta;
        }
        if (d == 10000.0) {
            EXPECT_GT(avvik, 1000);  // the division's own way is taken too
        }
    }
}

TEST(Renteberegning, RoundingAndCarriedRemainder) {
    Kjerne k;
    k.RntRndFaktor = 1;
    k.renteAvrunding = kAvrundNed;
    k.renteDesimalOpploesning = 65535;
    // 100000 at 5 % for 30 days on 360: 416.666...
    TRenteSaldo s;
    k.renteberegn(30, 3600, s, 5000, 100000);
    EXPECT_EQ(s.belop, 416);
    EXPECT_NEAR(s.rest, 2.0 / 3, 1.0 / 65535);
    // The remainder joins the next accrual: 416.666 + 0.666 = 417.33.
    k.renteberegn(30, 3600, s, 5000, 100000);
    EXPECT_EQ(s.belop, 416 + 417);

    // 100.7 booked as 100, 0.7 carried to 1/65535.
    TRenteSaldo t;
    k.renteberegn(360, 3600, t, 10070, 1000);
    EXPECT_EQ(t.belop, 100);
    EXPECT_NEAR(t.rest, 0.7, 1.0 / 65535);

    // Without resolution a remainder of exactly 1 (unit 2) is booked at once.
    k.renteDesimalOpploesning = 0;
    k.RntRndFaktor = 2;
    TRenteSaldo u;
    k.renteberegn(360, 3600, u, 10000, 1010);  // 101.0 -> 100 and 1
    EXPECT_DOUBLE_EQ(u.belop, 101);
    EXPECT_EQ(u.rest, 0);
}

TEST(Kjerne, AnnuityAgainstTextbookIn30360) {
    Laan l(u"LBELOP=1000000;RNTSATS=5;LOPETID=25;UTBDTO=15.01.2025;FORFDTO=15.02.2025;RNTBROEK=360/360");
    ASSERT_EQ(l.feil, 0);
    const double bok = annuityTerm(1e6, 0.05 / 12, 300);  // 5845.90
    EXPECT_EQ(l.res().termbelop3, 5846);
    EXPECT_NEAR(l.res().termbelop3, bok, 1);
    EXPECT_EQ(l.res().innfridato, Datorec::ymd(2050, 1, 15));
    EXPECT_EQ(l.calc.definisjon().totantterm, 300);
    EXPECT_NEAR(l.res().effektivrente, (std::pow(1 + 0.05 / 12, 12) - 1) * 100, 0.001);

    // First term: 1000000 * 5 % / 12 = 4166.67, booked down to 4166.
    auto terminer = l.opptak.av(110);
    ASSERT_EQ(terminer.size(), 300u);
    EXPECT_EQ(terminer[0].r.renter, 4166);
    EXPECT_EQ(terminer[0].r.avdrag, 5846 - 4166);
    // The last payment closes the loan and is not above an ordinary one.
    EXPECT_EQ(terminer.back().r.ksaldo, 0);
    EXPECT_LE(terminer.back().r.innb, 5846);
    double avdrag = 0;
    for (const auto& t : terminer) avdrag += t.r.avdrag;
    EXPECT_NEAR(avdrag, 1e6, 1e-6);
}

TEST(Kjerne, SecantResultIsTheSmallestPayingAmount) {
    const std::u16string basis = u"LBELOP=750000;RNTSATS=3,9;UTBDTO=10.03.2025;RNTBROEK=360/360";
    Laan l(basis + u";LOPETID=15");
    ASSERT_EQ(l.feil, 0);
    const double A = l.res().termbelop3;
    EXPECT_NEAR(A, annuityTerm(750000, 0.039 / 12, 180), 1);
    // With the solved amount the last payment is no more than an ordinary
    // one; one unit less needs a larger last payment to close the loan.
    EXPECT_LE(l.opptak.av(110).back().r.innb, A);
    std::u16string tekst = basis + u";TERMBELOP=";
    for (char c : std::to_string(int(A) - 1)) tekst += char16_t(c);
    Laan mindre(tekst);
    ASSERT_EQ(mindre.feil, 0);
    EXPECT_GT(mindre.opptak.av(110).back().r.innb, A - 1);
}

TEST(Kjerne, ClosedFormulaAnnuity) {
    Laan l(u"LBELOP=600000;RNTSATS=6;LOPETID=10;UTBDTO=01.01.2025;TERMBRGN=1;RNTBROEK=360/360");
    ASSERT_EQ(l.feil, 0);
    EXPECT_EQ(l.res().termbelop3, std::nearbyint(annuityTerm(600000, 0.005, 120)));  // 6661.23
    Laan null(u"LBELOP=120000;RNTSATS=0;LOPETID=10;UTBDTO=01.01.2025;TERMBRGN=1");
    ASSERT_EQ(null.feil, 0);
    EXPECT_EQ(null.res().termbelop3, 1000);
    Laan slutt(u"LBELOP=600000;RNTSATS=6;LOPETID=10;UTBDTO=01.01.2025;TERMBRGN=1;SLUTTSALDO=1000");
    EXPECT_EQ(slutt.feil, 410);
}

// The terms between two dates counted by search over the stepped dates are
// those a walk over each term's date counts: windows on, just inside and
// just outside the dates, for months, quarters from the 31st, 30/360 and
// 365-day years and yearly terms.
TEST(Kjerne, TermCountMatchesAWalkOverTheDates) {
    struct Teller : TCalcLoan {
        using TInnerKjerne::terminDato;
        using TYtterKjerne::antallTerminer;
    };
    const char16_t* laan[] = {
        u"LBELOP=100000;RNTSATS=5;LOPETID=25;UTBDTO=01.02.2025",
        u"LBELOP=100000;RNTSATS=5;LOPETID=25;TERMLEN=3;UTBDTO=31.01.2025",
        u"LBELOP=100000;RNTSATS=5;LOPETID=25;UTBDTO=15.02.2025;RNTBROEK=360/360",
        u"LBELOP=100000;RNTSATS=5;LOPETID=25;UTBDTO=28.02.2027;RNTBROEK=365/365",
        u"LBELOP=100000;RNTSATS=5;LOPETID=25;UTBDTO=29.02.2028",
        u"LBELOP=100000;RNTSATS=5;LOPETID=25;TERMLEN=12;UTBDTO=30.06.2025",
    };
    for (const char16_t* input : laan) {
        SCOPED_TRACE(std::u16string_view(input).size());
        Teller gaa, soek;  // the walk's table fills apart from the search's
        ASSERT_EQ(gaa.Input(input), 0);
        ASSERT_EQ(gaa.kalkuler(), 0);
        ASSERT_EQ(soek.Input(input), 0);
        ASSERT_EQ(soek.kalkuler(), 0);
        const int start = gaa.motor().SR.terminteljar;
        std::vector<TWordDate> datoer;
        for (int k = start; k < start + 400; ++k) {
            const TWordDate d = gaa.terminDato(k);
            if (d > 60000) break;  // well inside the range of day numbers
            datoer.push_back(d);
        }
        ASSERT_GT(datoer.size(), 50u);
        auto gange = [&](TWordDate fra, TWordDate til) {
            int n = 0;
            for (const TWordDate d : datoer) n += d >= fra && d <= til;
            return std::max(n, 1);
        };
        for (size_t i = 0; i < datoer.size(); i += 7)
            for (size_t j = i; j < datoer.size(); j += 11)
                for (int a : {-1, 0, 1})
                    for (int b : {-1, 0, 1}) {
                        const TWordDate fra = TWordDate(datoer[i] + a), til = TWordDate(datoer[j] + b);
                        ASSERT_EQ(soek.antallTerminer(fra, til), gange(fra, til)) << i << " " << j << " " << a << " " << b;
                    }
        EXPECT_EQ(soek.antallTerminer(datoer[0] - 40, datoer.back()), int(datoer.size()));
    }
}

TEST(Kjerne, SerialInstalmentWithSkippedMonth) {
    Laan l(u"LBELOP=120000;RNTSATS=5;LOPETID=1;LNTYPE=S;UTBDTO=01.01.2025;TERMRNDREGEL=1");
    ASSERT_EQ(l.feil, 0);
    EXPECT_EQ(l.res().termbelop3, 10000);
    Laan hopp(u"LBELOP=120000;RNTSATS=5;LOPETID=1;LNTYPE=S;UTBDTO=01.01.2025;TERMRNDREGEL=1;OVERHOPP=7");
    ASSERT_EQ(hopp.feil, 0);
    EXPECT_EQ(hopp.res().termbelop3, 10909);  // 120000 / 11
    Laan opp(u"LBELOP=120000;RNTSATS=5;LOPETID=1;LNTYPE=S;UTBDTO=01.01.2025;TERMRNDREGEL=2;OVERHOPP=7");
    EXPECT_EQ(opp.res().termbelop3, 10910);

    // The July term repays nothing, but its interest is still paid.
    for (const auto& t : hopp.opptak.av(110)) {
        if (hopp.calc.definisjon().FKalender.getMonth(t.dato) == 7) {
            EXPECT_EQ(t.r.avdrag, 0);
            EXPECT_GT(t.r.renter, 0);
            EXPECT_EQ(t.r.innb, t.r.renter);
        }
    }
}

TEST(Kjerne, UnpaidInterestOfAShortPayment) {
    // 100000 at 12 % on 360: 1000 interest a month; payments of 600 cover part.
    const char16_t* basis = u"LBELOP=100000;RNTSATS=12;TERMBELOP=600;UTBDTO=01.01.2025;RNTBROEK=360/360;ANNTERMKOR=0";
    TCalcLoan utenKorr;
    ASSERT_EQ(utenKorr.Input(basis), 0);
    // Without a payoff date the course never ends: error 2 after 30000 days.
    EXPECT_EQ(utenKorr.kalkuler(), 2);
}

TEST(Kjerne, ObservationRowsAroundADueDate) {
    Laan l(u"LBELOP=100000;RNTSATS=5;LOPETID=2;UTBDTO=15.01.2025;OBSDATO=15.06.2025");
    ASSERT_EQ(l.feil, 0);
    const TWordDate obs = l.calc.definisjon().FKalender.dato2RDato(Datorec::ymd(2025, 6, 15));
    int foer = -1, termin = -1, etter = -1;
    for (size_t i = 0; i < l.opptak.rader.size(); ++i) {
        const auto& r = l.opptak.rader[i];
        if (r.dato != obs) continue;
        if (r.type == 190) foer = int(i);
        if (r.type == 110) termin = int(i);
        if (r.type == 191) etter = int(i);
    }
    ASSERT_GE(foer, 0);
    EXPECT_LT(foer, termin);
    EXPECT_LT(termin, etter);
}

TEST(Kjerne, RunsLeaveTheStateAndRepeat) {
    Laan l(u"LBELOP=300000;RNTSATS=4;LOPETID=10;UTBDTO=01.02.2025;ENDRDTO=01.02.2027;RNTSATS=6");
    ASSERT_EQ(l.feil, 0);
    const auto foer = l.opptak.rader;
    Opptak igjen;
    uint16_t feil = 0;
    feil = l.calc.motor().utlaanrapport(99, &igjen);
    ASSERT_EQ(feil, 0);
    ASSERT_EQ(igjen.rader.size(), foer.size());
    for (size_t i = 0; i < foer.size(); ++i) {
        EXPECT_EQ(igjen.rader[i].type, foer[i].type);
        EXPECT_EQ(igjen.rader[i].r.innb, foer[i].r.innb);
        EXPECT_EQ(igjen.rader[i].r.ksaldo, foer[i].r.ksaldo);
    }
    // The rate change gives a new, higher term amount from 2027.
    const auto t = l.opptak.av(110);
    EXPECT_GT(t.back().r.innb + t[t.size() - 2].r.innb, 0);
    EXPECT_GT(t[30].r.innb, t[0].r.innb);
}

TEST(Kjerne, ExtraRepaymentKeepsAmountAndShortensTheLoan) {
    Laan uten(u"LBELOP=500000;RNTSATS=5;LOPETID=20;UTBDTO=01.01.2025");
    Laan med(u"LBELOP=500000;RNTSATS=5;LOPETID=20;UTBDTO=01.01.2025;ENDRDTO=15.06.2026;XORDINB=100000");
    ASSERT_EQ(uten.feil, 0);
    ASSERT_EQ(med.feil, 0);
    EXPECT_EQ(med.res().termbelop3, uten.res().termbelop3);
    EXPECT_LT(med.res().innfridato.L, uten.res().innfridato.L);
    const auto ekstra = med.opptak.av(140);
    ASSERT_EQ(ekstra.size(), 1u);
    EXPECT_EQ(ekstra[0].r.innb, 100000);
}

TEST(Kjerne, RepeatedTermsOnATermDateLeaveTheCourseUnchanged) {
    Laan uten(u"LBELOP=400000;RNTSATS=4,5;LOPETID=15;UTBDTO=01.03.2025");
    Laan med(u"LBELOP=400000;RNTSATS=4,5;LOPETID=15;UTBDTO=01.03.2025;ENDRDTO=01.04.2027;RNTSATS=4,5");
    ASSERT_EQ(uten.feil, 0);
    ASSERT_EQ(med.feil, 0);
    const auto a = uten.opptak.av(110), b = med.opptak.av(110);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].dato, b[i].dato);
        EXPECT_EQ(a[i].r.innb, b[i].r.innb);
        EXPECT_EQ(a[i].r.ksaldo, b[i].r.ksaldo);
    }
}

TEST(Kjerne, DisbursementOnTheThirtyFirst) {
    // Day counts default to the calendar, so the 31st is a valid date and the
    // first due date falls on the last day of February.
    Laan l(u"LBELOP=200000;RNTSATS=5;LOPETID=10;UTBDTO=31.01.2025");
    ASSERT_EQ(l.feil, 0);
    EXPECT_EQ(l.calc.definisjon().EL(0).forfallsdato, Datorec::ymd(2025, 2, 28));
    Laan m(u"LBELOP=200000;RNTSATS=5;LOPETID=10;UTBDTO=30.01.2025");
    ASSERT_EQ(m.feil, 0);
    EXPECT_EQ(m.calc.definisjon().EL(0).forfallsdato, Datorec::ymd(2025, 2, 28));
}

}  // namespace

namespace {

// Effective yearly rate of dated flows on 30/360 days, by bisection.
double effektivRente(const std::vector<std::pair<Datorec, double>>& flows) {
    auto npv = [&](double r) {
        double s = 0;
        for (const auto& [d, x] : flows)
            s += x * std::pow(1 + r, -mirvo::finans::dager360(d, flows.front().first) / 360.0);
        return s;
    };
    double lo = -0.5, hi = 1.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (npv(mid) > 0 ? lo : hi) = mid;
    }
    return lo * 100;
}

TEST(Kjerne, FirstTermCorrectionIsPaidOnce) {
    // First term 44 days instead of 30: the correction is 14 days' interest,
    // 1000000 * 5 % * 14 / 360 = 1944.44, booked down to 1944.
    Laan l(u"LBELOP=1000000;RNTSATS=5;LOPETID=25;UTBDTO=01.01.2025;FORFDTO=15.02.2025;RNTBROEK=360/360");
    ASSERT_EQ(l.feil, 0);
    const auto terminer = l.opptak.av(110);
    ASSERT_FALSE(terminer.empty());
    EXPECT_EQ(terminer[0].r.innb, l.res().termbelop3 + 1944);
    EXPECT_EQ(terminer[1].r.innb, l.res().termbelop3);
    // 44 days of interest: 6111.11, booked as 6111.
    EXPECT_EQ(terminer[0].r.renter, 6111);
}

TEST(Kjerne, EffectiveRateIsTheRateOfTheBookedFlows) {
    for (const char16_t* input :
         {u"LBELOP=500000;RNTSATS=4,2;LOPETID=20;UTBDTO=15.03.2025;ETBLGBYR=2500;PROVISJON=50;RNTBROEK=360/360",
          u"LBELOP=300000;RNTSATS=6;LOPETID=8;LNTYPE=S;UTBDTO=01.06.2025;ETBLGBYR=1000;RNTBROEK=360/360",
          u"LBELOP=800000;RNTSATS=3,5;LOPETID=15;UTBDTO=01.02.2025;AVDRFRIHETY=2;PROVISJON=75;RNTBROEK=360/360"}) {
        Laan l(input);
        ASSERT_EQ(l.feil, 0);
        std::vector<std::pair<Datorec, double>> flows;
        for (const auto& r : l.opptak.rader) {
            // Sum rows and observation rows carry totals, not flows.
            if (r.type == 130 || r.type == 131 || r.type == 150 || r.type == 190 || r.type == 191) continue;
            const double netto = r.r.innb - r.r.utb;
            if (netto != 0) flows.emplace_back(l.calc.definisjon().FKalender.rDato2Dato(r.dato), netto);
        }
        EXPECT_NEAR(l.res().effektivrente, effektivRente(flows), 0.0005);
        // Fees paid at disbursement raise the rate above the nominal one.
        EXPECT_GT(l.res().effektivrente, l.calc.definisjon().EL(0).rente[0].sats);
    }
}

TEST(Kjerne, DisbursementOnThe29thDueAtTheEndOfFebruary) {
    Laan l(u"LBELOP=200000;RNTSATS=5;LOPETID=10;UTBDTO=29.01.2025");
    ASSERT_EQ(l.feil, 0);
    EXPECT_EQ(l.calc.definisjon().EL(0).forfallsdato, Datorec::ymd(2025, 2, 28));
    Laan skudd(u"LBELOP=200000;RNTSATS=5;LOPETID=10;UTBDTO=31.01.2024");
    ASSERT_EQ(skudd.feil, 0);
    EXPECT_EQ(skudd.calc.definisjon().EL(0).forfallsdato, Datorec::ymd(2024, 2, 29));
}

}  // namespace

namespace {

TEST(Kjerne, HugePeriodPartsAreRefusedNotWrapped) {
    // 20,000,000 years do not wrap into a short period: the term is too long.
    TCalcLoan l;
    ASSERT_EQ(l.Input(u"LBELOP=300000;RNTSATS=3,5;UTBDTO=01.02.2011;LOPETIDY=20000000"), 0);
    EXPECT_NE(l.kalkuler(), 0);
    EXPECT_EQ(l.definisjon().IFO().loepetid, 65535);
}

}  // namespace

namespace {

TEST(Kjerne, AbsurdSecondPaymentIsTooLargeAnAmount) {
    TCalcLoan l;
    ASSERT_EQ(l.Input(u"LBELOP=600000;RNTSATS=4,5;TERMBELOP2=3000000000000000000000000;UTBDTO=01.03.2024"), 0);
    EXPECT_EQ(l.kalkuler(), 25);
}

}  // namespace

namespace {

// A calculator that counts the trial runs of its term-amount search.
struct SoekLaan : TCalcLoan {
    using TCalcLoan::TCalcLoan;
    using TYtterKjerne::FProeveLogg;
    using TYtterKjerne::FProevekjoeringer;
};

struct Soek {
    uint16_t feil;
    double termbelop;
    Datorec innfri;
    uint64_t proever;
};

Soek sok(const std::u16string& input) {
    SoekLaan l;
    Soek s{l.Input(input), 0, {}, 0};
    if (!s.feil) s.feil = l.kalkuler();
    s.termbelop = l.definisjon().NBLN.nlberegna.termbelop3;
    s.innfri = l.definisjon().NBLN.nlberegna.innfridato;
    s.proever = l.FProevekjoeringer;
    return s;
}

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The schedule of a loan with its term amount given.
struct Plan {
    Datorec innfri;
    double siste = 0, ordinaer = 0;  // the last payment and an ordinary one
    std::vector<Datorec> terminer;
};

Plan plan(const std::u16string& input, double termbelop) {
    Laan l(input + u";TERMBELOP=" + u16(std::to_string(int64_t(termbelop))));
    EXPECT_EQ(l.feil, 0);
    Plan p;
    p.innfri = l.res().innfridato;
    p.ordinaer = termbelop;  // a loan of one term has only the last payment
    for (const auto& t : l.opptak.av(110)) {
        if (!p.terminer.empty()) p.ordinaer = p.siste;
        p.terminer.push_back(l.calc.definisjon().FKalender.rDato2Dato(t.dato));
        p.siste = t.r.innb;
    }
    return p;
}

// Paid off by the target: closed by then, and either before the last term
// date up to it (the close-out rule may take the rest a term early) or with
// a last payment not above an ordinary one.
bool betalt(const Plan& p, Datorec sisteTermin, Datorec maal) {
    return p.innfri <= maal && (p.innfri < sisteTermin || p.siste <= p.ordinaer);
}

// The solved amount is the smallest whole amount that pays the loan off by
// its close-out date: checked by a second route, the same loan with that
// amount given and with one unit less. (A schedule tops a payment below a
// month's interest up with the interest, which the trial runs do not, so
// this route cannot judge loans whose payment is about the interest alone:
// the highest rate is not taken over 40 years.)
TEST(Kjerne, SolvedAmountIsTheSmallestThatPaysOff) {
    const char* belop[] = {"12000", "350000", "1000000", "3456789"};
    const char* satser[] = {"0,75", "2,5", "4,5", "7,9", "11,5"};
    const int tider[] = {1, 5, 25, 40};
    struct Variant {
        const char* tekst;
        int utbetalt;  // day of January or February the loan is paid out
        int mnd;
    };
    const Variant varianter[] = {{"", 1, 2},
                                 {";TERMLEN=3", 1, 2},
                                 {";TERMLEN=12", 31, 1},
                                 {";PROVISJON=45", 1, 2},
                                 {";RNTBROEK=366/366;FORFDTO=15.03.2025", 1, 2},
                                 {";DRIFTSSYS=DN", 1, 2},
                                 {";ETBLGBYR=2500;PROVISJON=60;PROVITERMB=1", 1, 2},
                                 {";ANNTERMKOR=2", 1, 2},
                                 {";TERMLEN=1;FORFDTO=20.02.2025", 1, 2}};
    int n = 0;
    for (const char* b : belop)
        for (const char* r : satser)
            for (int t : tider) {
                const Variant& v = varianter[n++ % std::size(varianter)];
                const std::string dag = (v.utbetalt < 10 ? "0" : "") + std::to_string(v.utbetalt);
                const std::u16string input = u16(std::string("LBELOP=") + b + ";RNTSATS=" + r + ";LOPETID=" +
                                                 std::to_string(t) + ";UTBDTO=" + dag + ".0" +
                                                 std::to_string(v.mnd) + ".2025" + v.tekst);
                if (t == 40 && r == satser[std::size(satser) - 1]) continue;
                SCOPED_TRACE(std::string(input.begin(), input.end()));
                const Soek s = sok(input);
                ASSERT_EQ(s.feil, 0);
                const Datorec maal = Datorec::ymd(2025 + t, v.mnd, v.utbetalt);
                // One unit less runs at least to the last term date up to the target.
                const Plan med = plan(input, s.termbelop), uten = plan(input, s.termbelop - 1);
                Datorec sisteTermin{};
                for (Datorec d : uten.terminer)
                    if (d <= maal) sisteTermin = d;
                EXPECT_TRUE(betalt(med, sisteTermin, maal));
                EXPECT_FALSE(betalt(uten, sisteTermin, maal));
                EXPECT_LE(s.proever, 6u);
            }
}

// Where the residual bends (a payment barely above the interest), a secant
// that stops once two amounts are a unit apart ended three units above the
// smallest amount, after 21 trials.
TEST(Kjerne, SolvedAmountWhereTheResidualBends) {
    const Soek s = sok(u"LBELOP=12000;UTBDTO=01.02.2025;RNTSATS=14,95;LOPETID=40;RNTBROEK=366/366;FORFDTO=15.03.2025");
    ASSERT_EQ(s.feil, 0);
    // 12000 at 14.95 % is 149.50 interest a month; 150 is the least amount
    // that repays anything after the interest rounded down, 149 is not.
    EXPECT_EQ(s.termbelop, 150);
    EXPECT_LE(s.proever, 4u);
}

// A term fee above one term's interest plus a straight share of the capital
// stalled the search from that start: every trial amount went to fees, the
// residuals were equal and the loan was refused as running too long. From
// the annuity amount plus the fee the loan is calculated.
TEST(Kjerne, TermFeeAboveTheAmountIsSolved) {
    const std::u16string input = u"LBELOP=12000;RNTSATS=2,5;LOPETID=40;UTBDTO=01.02.2025;PROVISJON=60;PROVITERMB=1";
    const Soek s = sok(input);
    ASSERT_EQ(s.feil, 0);
    // 12000 at 2.5 % over 480 months is 39.57 a month, plus the fee.
    EXPECT_NEAR(s.termbelop, 60 + annuityTerm(12000, 0.025 / 12, 480), 1.5);
    // Whole kroner of about 40 a month net of the fee: the last one falls
    // within the last year of the term.
    EXPECT_LE(s.innfri, Datorec::ymd(2065, 2, 1));
    EXPECT_GT(s.innfri, Datorec::ymd(2064, 2, 1));
}

// A plain 25-year annuity is found by two trial runs.
TEST(Kjerne, AnnuitySearchNeedsTwoTrials) {
    const Soek s = sok(u"LBELOP=1000000;RNTSATS=4,5;LOPETID=25;UTBDTO=01.02.2025");
    ASSERT_EQ(s.feil, 0);
    EXPECT_EQ(s.proever, 2u);
}

}  // namespace

namespace {

// The lean trial runs (amounts side by side, plain arithmetic after the
// first term) give every residual to the last bit as the general loop does.
TEST(Kjerne, LeanTrialsMatchTheGeneralLoop) {
    const char* belop[] = {"12000", "350000", "1000000", "3456789"};
    const char* satser[] = {"0,75", "4,5", "7,9", "14,95"};
    const char* varianter[] = {"",
                               ";TERMLEN=3",
                               ";TERMLEN=12;UTBDTO=31.01.2025",
                               ";PROVISJON=45",
                               ";PROVISJON=60;PROVISJON2=30;PROVTRINN2=200000",
                               ";RNTBROEK=366/366;FORFDTO=15.03.2025",
                               ";RNTBROEK=360/360;FORFDTO=15.03.2025",
                               ";RNTBROEK=365/365",
                               ";ETBLGBYR=2500;PROVISJON=60;PROVITERMB=1",
                               ";ANNTERMKOR=2",
                               ";SLUTTSALDO=5000",
                               ";RNTREST=0",
                               ";RNTRNDFAKT=0,01;RNTRNDREGEL=1",
                               ";TRRNTTYPE=1",
                               ";ENDRDTO=01.02.2027;RNTSATS=6,1",
                               ";AVDRFRIHETY=1",
                               ";DRIFTSSYS=DN",
                               ";RNTSATS2=15,5;RNTTRINN2=150000;RNTSATS3=16,5;RNTTRINN3=700000",
                               ";TRRNTTYPE=1;RNTSATS2=15,5;RNTTRINN2=150000;RNTSATS3=16,5;RNTTRINN3=700000",
                               ";TRRNTTYPE=2;RNTSATS2=15,5;RNTTRINN2=150000",
                               ";RNTSATS2=15,5;RNTTRINN2=150000;ENDRDTO=01.02.2027;RNTSATS=6,1"};
    int n = 0;
    for (const char* b : belop)
        for (const char* r : satser)
            for (const char* t : {"3", "25"})
                for (int k = 0; k < 2; ++k) {
                    const char* v = varianter[n++ % std::size(varianter)];
                    const std::u16string input = u16(std::string("LBELOP=") + b + ";RNTSATS=" + r + ";LOPETID=" + t +
                                                     ";UTBDTO=01.02.2025" + v);
                    SCOPED_TRACE(std::string(input.begin(), input.end()));
                    std::vector<std::pair<double, double>> logg[2];
                    double termbelop[2] = {};
                    uint16_t feil[2] = {};
                    for (int lean = 0; lean < 2; ++lean) {
                        SoekLaan l(TMotorValg{.snarveier = lean == 1});
                        l.FProeveLogg = &logg[lean];
                        feil[lean] = l.Input(input);
                        if (!feil[lean]) feil[lean] = l.kalkuler();
                        termbelop[lean] = l.definisjon().NBLN.nlberegna.termbelop3;
                    }
                    EXPECT_EQ(feil[0], feil[1]);
                    EXPECT_EQ(termbelop[0], termbelop[1]);
                    ASSERT_EQ(logg[0].size(), logg[1].size());
                    for (size_t i = 0; i < logg[0].size(); ++i) {
                        EXPECT_EQ(logg[0][i].first, logg[1][i].first) << i;
                        EXPECT_EQ(logg[0][i].second, logg[1][i].second) << i;
                    }
                }
}

// Once a result has asked for them, the calculation keeps its totals and
// observation figures from interest rows on a short way (its collector
// takes no interest row without money moving); a course with every row in
// full gives the same figures.
TEST(Kjerne, CalculationFiguresMatchAFullCourse) {
    const char* varianter[] = {"",
                               ";OBSDATO=15.06.2027",
                               ";PROVISJON=45;ETBLGBYR=1500;OBSDATO=01.03.2026",
                               ";ENDRDTO=01.02.2027;RNTSATS=6,1;XORDINB=25000",
                               ";ENDRDTO=01.08.2026;XORDUTB=40000",
                               ";AVDRFRIHETY=2",
                               ";LNTYPE=S;PROVISJON=30",
                               ";RNTFRI=60;ANNTERMKOR=0",
                               ";TERMLEN=3;KAPITPER=3",
                               ";RNTSLDO=1234;RNTOVERFORT=50",
                               ";TERMLEN=6;RENTEBRGN=3;PROVISJON=75;DEPOTGEBYR=200",
                               ";DRIFTSSYS=DN"};
    for (const char* v : varianter)
        for (const char* basis : {"LBELOP=1000000;RNTSATS=4,5;LOPETID=25", "LBELOP=350000;RNTSATS=9,9;LOPETID=5"}) {
            const std::u16string input = u16(std::string(basis) + ";UTBDTO=01.02.2025" + v);
            SCOPED_TRACE(std::string(input.begin(), input.end()));
            TCalcLoan l;
            ASSERT_EQ(l.Input(input), 0);
            // The first request for a total runs the course on its own; the
            // same input again is calculated with the totals in its run.
            char16_t out[64];
            ASSERT_EQ(l.getResult(u"TSUMRNT", 0, {out, 64}), 0);
            uint16_t feil = l.Input(input);
            if (!feil) feil = l.kalkuler();
            ASSERT_EQ(feil, 0);
            ASSERT_TRUE(l.definisjon().NBLN.nlberegna.forlopberegna);
            const double tall[] = {l.motor().totsumINNB, l.motor().totsumRNT, l.motor().totsumGB};
            const TObsData obs[] = {l.motor().obsBefore, l.motor().obsAfter};

            Opptak opptak;
            feil = l.motor().utlaanrapport(99, &opptak);
            ASSERT_EQ(feil, 0);
            const auto total = opptak.av(trt::kTotal);
            ASSERT_EQ(total.size(), 1u);
            const double fraRader[] = {total[0].r.innb, total[0].r.renter + total[0].r.plrenteJustering,
                                       total[0].r.provisjon};
            EXPECT_EQ(0, std::memcmp(tall, fraRader, sizeof tall));
            const int obsTyper[] = {trt::kObsFoer, trt::kObsEtter};
            for (int i = 0; i < 2; ++i) {
                const auto rader = opptak.av(obsTyper[i]);
                if (rader.empty()) continue;
                const utrectype& r = rader.back().r;
                EXPECT_EQ(obs[i].saldo, r.ksaldo);
                EXPECT_EQ(obs[i].renter, r.renter + r.plrenteJustering);
                EXPECT_EQ(obs[i].avdrag, r.avdrag);
                EXPECT_EQ(obs[i].provisjon, r.provisjon);
                EXPECT_EQ(obs[i].plRenter.belop, r.plrenter.belop);
                EXPECT_EQ(obs[i].plRenter.rest, r.plrenter.rest);
                EXPECT_EQ(obs[i].plProvisjon, r.plprovisjon);
            }
        }
}

// After its second payment a calculation that gathers no totals keeps only
// what was paid in and out, without building rows. Its figures, its flows
// for the effective rate and the loan-amount search's runs stay the same to
// the last bit as with every row built: over plain loans, fees, extra
// payments and withdrawals at change dates, capitalisation, a
// repayment-free period, interest in advance, skip months, a price below
// par, a first term correction, and the loan amount or the term solved.
TEST(Kjerne, PaymentsOnlyGiveTheFiguresOfFullRows) {
    const char* varianter[] = {"",
                               ";OBSDATO=15.06.2027",
                               ";PROVISJON=45;ETBLGBYR=1500;DEPOTGEBYR=200",
                               ";ENDRDTO=01.02.2027;RNTSATS=6,1;XORDINB=25000",
                               ";ENDRDTO=01.08.2026;XORDUTB=40000",
                               ";AVDRFRIHETY=2",
                               ";LNTYPE=S;PROVISJON=30",
                               ";TERMLEN=3;KAPITPER=3",
                               ";TERMLEN=6;RENTEBRGN=3;PROVISJON=75",
                               ";RENTEBRGN=1",
                               ";OVERHOPP=7",
                               ";UNDERKURS=98",
                               ";RNTSLDO=1234;RNTOVERFORT=50",
                               ";FORFDTO=15.04.2025;ANNTERMKOR=2",
                               ";GARPROVSATS=1;GARTILDTO=01.02.2030",
                               ";PROVISJON=60;PROVITERMB=1",
                               ";ANNTERMKOR=0",
                               ";SLUTTSALDO=20000",
                               ";RNTRNDFAKT=0,01;RNTRNDREGEL=1",
                               ";TRRNTTYPE=1",
                               ";RNTBROEK=366/366;FORFDTO=15.03.2025",
                               ";INSTDECR=10",
                               ";RAMMELN=JA",
                               ";DRIFTSSYS=DN"};
    int laan = 0, medBareBetalinger = 0;
    for (const char* v : varianter)
        for (const char* basis : {"LBELOP=1000000;RNTSATS=4,5;LOPETID=25", "LBELOP=350000;RNTSATS=9,9;LOPETID=5",
                                  "TERMBELOP=5558;RNTSATS=4,5;LOPETID=25", "LBELOP=200000;TERMBELOP=2500;RNTSATS=5",
                                  "LBELOP=1000000;RNTSATS=4,5;LOPETID=25;TERMBRGN=1"}) {
            const std::u16string input = u16(std::string(basis) + ";UTBDTO=01.02.2025" + v);
            SCOPED_TRACE(std::string(input.begin(), input.end()));
            struct Utfall {
                uint16_t feil = 0;
                beregnatype res;
                int32_t innbnr = 0, terminer = 0, soekerunder = 0;
                double siste = 0, forrige = 0;
                std::vector<std::pair<int32_t, double>> stroemmer;
            } u[2];
            for (int bare = 0; bare < 2; ++bare) {
                TCalcLoan l(TMotorValg{.bareBetalinger = bare == 1});
                u[bare].feil = l.Input(input);
                if (!u[bare].feil) u[bare].feil = l.kalkuler();
                u[bare].res = l.definisjon().NBLN.nlberegna;
                u[bare].innbnr = l.motor().innbnr;
                u[bare].terminer = l.definisjon().totantterm;
                u[bare].soekerunder = l.motor().FSoekerunder;
                u[bare].siste = l.motor().sisteInnbet;
                u[bare].forrige = l.motor().forrigeInnbet;
                if (const auto* liste = l.motor().erArr())
                    for (int i = 0; i < liste->numinb(); ++i)
                        u[bare].stroemmer.emplace_back(liste->item(i).dato.L, liste->item(i).innbet);
            }
            EXPECT_EQ(u[0].feil, u[1].feil);
            for (auto felt : {&beregnatype::effektivrente, &beregnatype::terminbelop1, &beregnatype::innbet1,
                              &beregnatype::innbet2, &beregnatype::termbelop2, &beregnatype::termbelop3,
                              &beregnatype::snittrente1, &beregnatype::lbelop})
                EXPECT_EQ(0, std::memcmp(&(u[0].res.*felt), &(u[1].res.*felt), sizeof(double)));
            EXPECT_EQ(u[0].res.innfridato, u[1].res.innfridato);
            EXPECT_EQ(0, std::memcmp(&u[0].res.rammelaanEffrnt, &u[1].res.rammelaanEffrnt, sizeof u[0].res.rammelaanEffrnt));
            EXPECT_EQ(u[0].innbnr, u[1].innbnr);
            EXPECT_EQ(u[0].terminer, u[1].terminer);
            EXPECT_EQ(u[0].soekerunder, u[1].soekerunder);
            EXPECT_EQ(0, std::memcmp(&u[0].siste, &u[1].siste, sizeof(double)));
            EXPECT_EQ(0, std::memcmp(&u[0].forrige, &u[1].forrige, sizeof(double)));
            EXPECT_EQ(u[0].stroemmer, u[1].stroemmer);
            if (u[0].feil == 0 && u[0].innbnr > 2) ++medBareBetalinger;
            ++laan;
        }
    // Most loans run on past their second payment, where payments only count.
    EXPECT_GT(medBareBetalinger, laan * 3 / 4);
}

// A loan calculated with or without the fast paths (TMotorValg): its
// error, figures and effective rate, and the rows of its full course.
struct MedStrekninger {
    uint16_t feil = 0;
    beregnatype res;
    double effrente = 0;
    std::vector<Rad> rader;
};
MedStrekninger beregnMedStrekninger(const std::u16string& input, bool jevn, bool medRader) {
    MedStrekninger m;
    TCalcLoan l(TMotorValg{.snarveier = jevn});
    m.feil = l.Input(input);
    if (!m.feil) m.feil = l.kalkuler();
    m.res = l.definisjon().NBLN.nlberegna;
    l.motor().beregnEffRente(m.effrente);
    if (medRader && !m.feil) {
        Opptak opptak;
        m.feil = l.motor().utlaanrapport(99, &opptak);
        m.rader = opptak.rader;
    }
    return m;
}
// The calculation's figures and effective rate, the same to the last bit.
::testing::AssertionResult sammeTall(const MedStrekninger& a, const MedStrekninger& b) {
    const std::pair<const char*, double beregnatype::*> felter[] = {
        {"effektivrente", &beregnatype::effektivrente}, {"terminbelop1", &beregnatype::terminbelop1},
        {"innbet1", &beregnatype::innbet1},             {"innbet2", &beregnatype::innbet2},
        {"termbelop2", &beregnatype::termbelop2},       {"termbelop3", &beregnatype::termbelop3},
        {"snittrente1", &beregnatype::snittrente1},     {"lbelop", &beregnatype::lbelop}};
    if (a.feil != b.feil) return ::testing::AssertionFailure() << "error " << a.feil << " vs " << b.feil;
    for (const auto& [navn, felt] : felter)
        if (std::memcmp(&(a.res.*felt), &(b.res.*felt), sizeof(double)) != 0)
            return ::testing::AssertionFailure() << navn << ": " << a.res.*felt << " vs " << b.res.*felt;
    if (a.res.innfridato != b.res.innfridato) return ::testing::AssertionFailure() << "innfridato";
    if (a.res.gyldig != b.res.gyldig) return ::testing::AssertionFailure() << "gyldig";
    if (std::memcmp(&a.effrente, &b.effrente, sizeof(double)) != 0)
        return ::testing::AssertionFailure() << "effective rate " << a.effrente << " vs " << b.effrente;
    return ::testing::AssertionSuccess();
}

// Stretches of plain term dates, year ends and loan-year ends run without
// the general loop's other tests; every row of the course, the
// calculation's figures and its effective rate stay the same to the last
// bit. The variants take the stretches to their edges: an observation date,
// change dates, a repayment-free period, capitalisation dates, interest-free
// days, skip months and interest in advance (the last ones keep the general
// loop), and year ends and loan-year ends on term dates and between them,
// with the day count of leap years.
TEST(Kjerne, PlainStretchesGiveTheGeneralLoopsRows) {
    const char* varianter[] = {"",
                               ";OBSDATO=15.06.2027",
                               ";ENDRDTO=01.02.2027;RNTSATS=6,1;ENDRDTO=01.08.2029;TERMBELOP=9000",
                               ";AVDRFRIHETY=2",
                               ";PROVISJON=45;ETBLGBYR=1500",
                               ";LNTYPE=S",
                               ";TERMLEN=3;FORFDTO=15.04.2025",
                               ";RNTBROEK=366/366;RNTRNDFAKT=0,01;RNTRNDREGEL=1",
                               ";TERMLEN=3;KAPITPER=3",
                               ";RNTFRI=60;ANNTERMKOR=0",
                               ";OVERHOPP=7",
                               ";RENTEBRGN=1",
                               ";RNTSATS2=12,5;RNTTRINN2=200000",
                               ";SLUTTSALDO=20000",
                               ";INSTDECR=10",
                               ";DRIFTSSYS=DN",
                               ";RNTBROEK=366/366;FORFDTO=15.03.2025",
                               ";UTBDTO=01.01.2025;RNTBROEK=366/366",
                               ";TERMLEN=12;FORFDTO=01.01.2026;RNTBROEK=366/366",
                               ";TERMLEN=6;UTBDTO=10.11.2025;FORFDTO=31.12.2025"};
    for (const char* v : varianter)
        for (const auto& [basis, alltidGyldig] :
             {std::pair{"LBELOP=1000000;RNTSATS=4,5;LOPETID=25", true},
              std::pair{"LBELOP=350000;RNTSATS=9,9;LOPETID=5", false},
              std::pair{"TERMBELOP=5558;RNTSATS=4,5;LOPETID=25", false}}) {
            const std::u16string input = u16(std::string(basis) + ";UTBDTO=01.02.2025" + v);
            SCOPED_TRACE(std::string(input.begin(), input.end()));
            const MedStrekninger generell = beregnMedStrekninger(input, false, true);
            const MedStrekninger jevn = beregnMedStrekninger(input, true, true);
            // Every variant runs on the first loan; others may refuse one
            // (no loan amount is solved in one profile).
            if (alltidGyldig) {
                ASSERT_EQ(generell.feil, 0);
            }
            EXPECT_TRUE(sammeTall(generell, jevn));
            const auto& rader = generell.rader;
            ASSERT_EQ(rader.size(), jevn.rader.size());
            for (size_t i = 0; i < rader.size(); ++i) {
                EXPECT_EQ(rader[i].type, jevn.rader[i].type) << i;
                EXPECT_EQ(rader[i].dato, jevn.rader[i].dato) << i;
                EXPECT_EQ(0, std::memcmp(&rader[i].r, &jevn.rader[i].r, sizeof(utrectype))) << i;
            }
        }
}

// The same over generated loans: payout dates all through the year, due
// dates on month ends, 29 February and New Year's Eve, term lengths from
// one to thirty years, the three day counts, rates from 0, fees, the closed
// formula and a few close-out and rounding rules. The calculation's figures
// and the effective rate are the same to the last bit with and without the
// stretches.
TEST(Kjerne, StretchesOverGeneratedLoansGiveTheGeneralLoopsFigures) {
    std::mt19937 rng(20261214);
    auto velg = [&](std::initializer_list<const char*> v) { return std::string(v.begin()[rng() % v.size()]); };
    int laan = 0;
    for (int i = 0; i < 300; ++i) {
        const int aar = 2024 + int(rng() % 3), mnd = 1 + int(rng() % 12), dag = 1 + int(rng() % 28);
        char utbetaling[16];
        std::snprintf(utbetaling, sizeof utbetaling, "%02d.%02d.%d", dag, mnd, aar);
        const std::string forfall[] = {"", ";FORFDTO=31.12." + std::to_string(aar), ";FORFDTO=29.02.2028",
                                       ";FORFDTO=31.01." + std::to_string(aar + 1)};
        const std::string input =
            "LBELOP=" + std::to_string(50000 + rng() % 5000000) + ";RNTSATS=" +
            velg({"0", "0,5", "3,25", "4,5", "6,99", "12,9"}) + ";LOPETID=" + std::to_string(1 + rng() % 30) +
            ";TERMLEN=" + velg({"1", "1", "2", "3", "6", "12"}) + ";UTBDTO=" + utbetaling +
            velg({"", "", ";RNTBROEK=366/366", ";RNTBROEK=365/365", ";RNTBROEK=360/360"}) +
            velg({"", "", ";TERMBRGN=1"}) + velg({"", ";PROVISJON=45", ";PROVISJON=60;PROVITERMB=1"}) +
            forfall[rng() % std::size(forfall)] +
            velg({"", "", ";SLUTTSALDO=10000", ";RNTRNDFAKT=0,01;RNTRNDREGEL=1", ";DRIFTSSYS=DN"});
        SCOPED_TRACE(input);
        const MedStrekninger generell = beregnMedStrekninger(u16(input), false, false);
        ASSERT_TRUE(sammeTall(generell, beregnMedStrekninger(u16(input), true, false)));
        if (generell.feil == 0) ++laan;
    }
    // Most of them are loans the calculation takes.
    EXPECT_GT(laan, 200);
}

// The loan-amount search steers by secant guesses; halving its bounds from
// the same start must find the same largest amount that fits over generated
// loans: term amounts from far too small to far too large for the term,
// rates from 0 up to 25 %, one to forty years, every term length, fees in
// and beside the term amount, rounding rules, skip months, steps, an end
// balance, a rate change and the other profile. Where interest rounding
// makes the fit flicker from one krone to the next, the two may stop at
// neighbouring edges: each answer must then still fit with the next krone
// not fitting (checked by calculating the loan with that amount given), a
// few kroner apart. The guesses must also save most of the runs.
TEST(Kjerne, LoanAmountSearchFindsWhatHalvingFinds) {
    std::mt19937 rng(20261213);
    auto velg = [&](std::initializer_list<const char*> v) { return std::string(v.begin()[rng() % v.size()]); };
    const char* varianter[] = {"",
                               ";PROVISJON=45;ETBLGBYR=1500",
                               ";PROVISJON=60;PROVITERMB=1",
                               ";RNTRNDFAKT=0,01;RNTRNDREGEL=1",
                               ";TERMRNDFAKT=100",
                               ";OVERHOPP=7",
                               ";RNTSATS2=12,5;RNTTRINN2=200000",
                               ";SLUTTSALDO=20000",
                               ";FORFDTO=15.04.2025",
                               ";RNTFRI=60;ANNTERMKOR=0",
                               ";ENDRDTO=01.02.2028;RNTSATS=7,25",
                               ";RNTBROEK=366/366",
                               ";DRIFTSSYS=DN"};
    // Whether `belop` fits: the loan with that amount closes within `dager`
    // (360-day basis) and its last payment is no larger than the one before.
    auto passer = [](const std::string& laan, int64_t belop, int32_t dager) {
        TCalcLoan l;
        uint16_t feil = l.Input(u16(laan + ";LBELOP=" + std::to_string(belop)));
        if (!feil) feil = l.kalkuler();
        const double ordinaer = l.motor().innbnr >= 2 ? l.motor().forrigeInnbet : l.definisjon().EL(0).terminbelop;
        return feil == 0 &&
               mirvo::finans::dager360(l.definisjon().NBLN.nlberegna.innfridato, l.definisjon().IFO().diskontdato) <=
                   dager &&
               l.motor().sisteInnbet <= ordinaer;
    };
    int runder[2] = {};
    int funnet = 0, like = 0;
    for (int i = 0; i < 260; ++i) {
        const std::string rente = std::to_string(rng() % 26) + "," + std::to_string(rng() % 100);
        const std::string termlen = velg({"1", "1", "1", "3", "6", "12"});
        const int aar = std::stoi(velg({"1", "5", "10", "20", "25", "30", "40"}));
        const std::string termbelop = std::to_string(50 + rng() % 30000);
        const std::string laan = "TERMBELOP=" + termbelop + ";RNTSATS=" + rente + ";TERMLEN=" + termlen +
                                 ";UTBDTO=" + std::to_string(1 + rng() % 28) + ".02.2025" +
                                 varianter[i % std::size(varianter)];
        const std::string input = laan + ";LOPETID=" + std::to_string(aar);
        SCOPED_TRACE(input);
        uint16_t feil[2] = {};
        double lbelop[2] = {};
        for (int medLinjer = 0; medLinjer < 2; ++medLinjer) {
            TCalcLoan l(TMotorValg{.laanebelopMedLinjer = medLinjer == 1});
            feil[medLinjer] = l.Input(u16(input));
            if (!feil[medLinjer]) feil[medLinjer] = l.kalkuler();
            lbelop[medLinjer] = l.definisjon().NBLN.nlberegna.lbelop;
            runder[medLinjer] += l.motor().FSoekerunder;
        }
        ASSERT_EQ(feil[0], feil[1]);
        if (feil[0] != 0) continue;
        ++funnet;
        if (lbelop[0] == lbelop[1]) {
            ++like;
            continue;
        }
        EXPECT_NEAR(lbelop[0], lbelop[1], 5);
        for (double a : lbelop) {
            EXPECT_TRUE(passer(laan, int64_t(a), aar * 360)) << a;
            EXPECT_FALSE(passer(laan, int64_t(a) + 1, aar * 360)) << a;
        }
    }
    EXPECT_GT(funnet, 150);
    EXPECT_GT(like, funnet * 9 / 10);
    EXPECT_LT(runder[1] * 2, runder[0]);
}

}  // namespace
