// Readings of the engine that a host sees through the exports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mirvo32.h"
#include "../support/plan_tekst.h"

namespace {

using testplan::Dato;
using testplan::Rad;
using testplan::tall;

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string resultat(void* loan, const char16_t* id, uint16_t param = 0) {
    std::u16string buf(200000, u'\0');
    const uint32_t code = MVgetresult_w(loan, id, param, buf.data(), uint32_t(buf.size()));
    EXPECT_EQ(code, 0u) << std::string(id, id + std::char_traits<char16_t>::length(id));
    return std::u16string(buf.c_str());
}

TEST(Rulings, DisbursementOnThe31stDueAtTheEndOfFebruary) {
    void* loan = MVinitialize();
    ASSERT_EQ(MVinput_w(loan, u"LBELOP=200000;RNTSATS=5;LOPETID=10;UTBDTO=31.01.2025"), 0u);
    const std::u16string plan = resultat(loan, u"NBPLAN", 99);
    // The first term row falls on the last day of February.
    EXPECT_NE(plan.find(u"\nT;28.02.2025;"), std::u16string::npos);
    // Later terms step from that first due date; ten years are 120 terms.
    EXPECT_EQ(resultat(loan, u"TOTANTTERM"), u"120");
    EXPECT_EQ(resultat(loan, u"INFRDTO"), u"28.01.2035");
    MVterminate(loan);
}

TEST(Rulings, SolvedAmountIsTheSmallestThatPaysAndTermsAreCountedOnce) {
    void* loan = MVinitialize();
    ASSERT_EQ(MVinput_w(loan, u"LBELOP=750000;RNTSATS=3,9;LOPETID=15;UTBDTO=10.03.2025;RNTBROEK=360/360"), 0u);
    // Textbook annuity 5510.03; 5510 leaves a larger last payment.
    EXPECT_EQ(resultat(loan, u"TERMBELOP"), u"5511");
    EXPECT_EQ(resultat(loan, u"TOTANTTERM"), u"180");
    MVterminate(loan);
}

// A loan through the exports, freed at the end of the scope.
struct Laan {
    void* h = MVinitialize();
    uint32_t feil = 0;
    explicit Laan(const std::u16string& input) {
        feil = MVinput_w(h, input.c_str());
        if (feil == 0) feil = MVgeterrorcode(h);
    }
    ~Laan() { MVterminate(h); }
    Laan(const Laan&) = delete;
    Laan& operator=(const Laan&) = delete;
    std::u16string operator()(const char16_t* id, uint16_t param = 0) const { return resultat(h, id, param); }
    double tall(const char16_t* id) const { return testplan::tall((*this)(id)); }
    // The term rows ("T") of the schedule.
    std::vector<Rad> terminer() const {
        std::vector<Rad> ut;
        for (Rad& r : testplan::linjer((*this)(u"NBPLAN", 99)))
            if (r.size() >= 7 && r[0] == u"T") ut.push_back(std::move(r));
        return ut;
    }
};

int dagnr(Dato d) { return d.y * 10000 + d.m * 100 + d.d; }

// With the term amount given: the loan is paid off by the target date and
// no payment (the last one) is above the term amount.
// An amount with two decimals and a decimal comma.
std::u16string beloep(double x) {
    const int64_t oere = int64_t(std::llround(x * 100));
    std::string s = std::to_string(oere / 100) + "," + (oere % 100 < 10 ? "0" : "") + std::to_string(oere % 100);
    return u16(s);
}

bool betalerAv(const std::u16string& grunnlag, double termbelop, Dato maal) {
    Laan l(grunnlag + u";TERMBELOP=" + beloep(termbelop));
    if (l.feil) return false;
    const auto t = l.terminer();
    return !t.empty() && dagnr(testplan::dato(l(u"INFRDTO"))) <= dagnr(maal) && tall(t.back()[2]) <= termbelop;
}

// The smallest whole term amount that pays the loan off by the target, by
// bisection over loans with the amount given.
double minsteBetalende(const std::u16string& grunnlag, double lav, double hoy, Dato maal) {
    while (hoy - lav > 1) {
        const double midt = std::floor((lav + hoy) / 2);
        (betalerAv(grunnlag, midt, maal) ? hoy : lav) = midt;
    }
    return hoy;
}

// The solved term amount is the smallest whole krone that pays off, rounded
// by the bank's term rule to its unit: truncated or to nearest the loan
// needs one more, smaller payment; rounded up it is paid off in time.
TEST(Rulings, TermAmountRoundedByTheRuleToAUnitAboveOneKrone) {
    const std::u16string grunnlag = u"LBELOP=2200000;RNTSATS=11,31;LOPETID=16;UTBDTO=05.11.2026";
    const double A = minsteBetalende(grunnlag, 20000, 30000, {5, 11, 2042});
    {
        // With the unit of 1 krone the search itself gives that amount.
        Laan l(grunnlag);
        ASSERT_EQ(l.feil, 0u);
        EXPECT_EQ(l.tall(u"TERMBELOP"), A);
    }
    const struct {
        int regel;
        double ventet;
    } regler[] = {{0, std::floor(A / 100) * 100}, {1, std::nearbyint(A / 100) * 100}, {2, std::ceil(A / 100) * 100}};
    EXPECT_EQ(regler[0].ventet, 24800);
    EXPECT_EQ(regler[1].ventet, 24800);
    EXPECT_EQ(regler[2].ventet, 24900);
    for (const auto& r : regler) {
        SCOPED_TRACE(r.regel);
        Laan l(grunnlag + u";TERMRNDFAKT=100;TERMRNDREGEL=" + u16(std::to_string(r.regel)));
        ASSERT_EQ(l.feil, 0u);
        EXPECT_EQ(l.tall(u"TERMBELOP"), r.ventet);
        const auto t = l.terminer();
        ASSERT_FALSE(t.empty());
        if (r.ventet < A) {
            // 192 terms fall due by the target; a 193rd, smaller one ends the loan.
            EXPECT_EQ(t.size(), 193u);
            EXPECT_LT(tall(t.back()[2]), r.ventet);
            EXPECT_EQ(l(u"INFRDTO"), u"05.12.2042");
        } else {
            EXPECT_LE(dagnr(testplan::dato(l(u"INFRDTO"))), dagnr({5, 11, 2042}));
        }
    }
    // A unit below a krone is the grid itself: the solved amount pays off,
    // one øre less does not, whatever the rule.
    for (int regel : {0, 1, 2}) {
        SCOPED_TRACE(regel);
        const std::u16string oere = grunnlag + u";TERMRNDFAKT=0,01;TERMRNDREGEL=" + u16(std::to_string(regel));
        Laan l(oere);
        ASSERT_EQ(l.feil, 0u);
        const double B = l.tall(u"TERMBELOP");
        EXPECT_GT(B, A - 1);
        EXPECT_LE(B, A);
        EXPECT_TRUE(betalerAv(grunnlag, B, {5, 11, 2042}));
        EXPECT_FALSE(betalerAv(grunnlag, B - 0.01, {5, 11, 2042}));
    }
}

// The carried remainder is kept in steps of 1/65535 and can leave the
// second accrual of a term 2e-6 below a whole krone: rounding down books
// the krone below and carries the rest.
TEST(Rulings, RoundingDownAFractionJustBelowAWholeKrone) {
    Laan l(u"LBELOP=2200000;RNTSATS=5,99;LOPETID=20;UTBDTO=09.06.2025;TERMLEN=12");
    ASSERT_EQ(l.feil, 0u);
    // Actual days over actual years: 206 days of 2025, then 159 of 2026,
    // each rounded down with the remainder carried in steps of 1/65535.
    const double x1 = 2200000.0 / 10000 * 5990 * 206 / 3650;
    const double b1 = std::floor(x1);
    const double rest = std::nearbyint((x1 - b1) * 65535) / 65535;
    const double x2 = 2200000.0 / 10000 * 5990 * 159 / 3650 + rest;
    EXPECT_GT(x2 - std::floor(x2), 1 - 3e-6);  // a hair below the next krone
    EXPECT_EQ(b1 + std::floor(x2), 131779);
    const auto t = l.terminer();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0][1], u"09.06.2026");
    EXPECT_EQ(tall(t[0][3]), 131779);
}

// A structure term longer than the term keeps the loan's end on the term
// date its term reaches: instalments over 25 years, the rest paid on the
// 240th term date.
TEST(Rulings, StructureTermEndsOnTheTermDateOfTheTerm) {
    Laan l(u"LBELOP=2000000;RNTSATS=5;LOPETID=20;NBSTR=25;UTBDTO=15.01.2025;RNTBROEK=360/360");
    ASSERT_EQ(l.feil, 0u);
    EXPECT_EQ(l(u"INFRDTO"), u"15.01.2045");
    EXPECT_EQ(l(u"TOTANTTERM"), u"240");
    const double r = 0.05 / 12;
    EXPECT_NEAR(l.tall(u"TERMBELOP"), 2e6 * r / (1 - std::pow(1 + r, -300)), 1);
    const auto t = l.terminer();
    ASSERT_EQ(t.size(), 240u);
    EXPECT_EQ(t.back()[1], u"15.01.2045");
    EXPECT_EQ(tall(t.back()[6]), 0);
    // The last payment is the balance left after 239 terms.
    EXPECT_EQ(tall(t.back()[4]), tall(t[t.size() - 2][6]));
}

// The accrual list of a stepped-rate loan holds a 45-year monthly loan;
// the runaway loan still ends with error 2.
TEST(Rulings, SteppedRateLoanOverFortyFiveYears) {
    Laan l(u"LBELOP=2000000;LBELOP2=500000;RNTSATS=5;RNTSATS2=6;LOPETID=45;UTBDTO=15.01.2025");
    ASSERT_EQ(l.feil, 0u);
    EXPECT_EQ(l(u"INFRDTO"), u"15.01.2070");
    EXPECT_EQ(l(u"TOTANTTERM"), u"540");
    const auto t = l.terminer();
    ASSERT_EQ(t.size(), 540u);
    // First term, 31 days of 365: the part above 2000000 at 6 % rounded down
    // (2547.95 -> 2547), then the rest at 5 % with that remainder (8494.10).
    EXPECT_EQ(tall(t[0][3]), 2547 + 8494);
    double avdrag = 0;
    for (const Rad& r : t) avdrag += tall(r[4]);
    EXPECT_EQ(avdrag, 2500000);

    Laan runaway(u"LBELOP=2000000;LBELOP2=500000;RNTSATS=5;RNTSATS2=6;TERMBELOP=10000;UTBDTO=15.01.2025");
    EXPECT_EQ(runaway.feil, 2u);
}

// The loan amount for a term amount is the largest whole amount that the
// term amount pays off within the term with no payment above it.
TEST(Rulings, LoanAmountIsTheLargestThatTheTermAmountPaysOff) {
    for (const char16_t* broek : {u"", u";RNTBROEK=360/360"}) {
        SCOPED_TRACE(std::string(broek, broek + std::char_traits<char16_t>::length(broek)));
        const std::u16string grunnlag = std::u16string(u"RNTSATS=5;UTBDTO=15.01.2025") + broek;
        Laan l(u"TERMBELOP=3300;LOPETID=20;" + grunnlag);
        ASSERT_EQ(l.feil, 0u);
        const double L = l.tall(u"LBELOP");
        // Second route: that amount is paid off in 240 terms with no payment
        // above 3300, one krone more is not.
        auto passer = [&](double belop) {
            Laan x(u"LBELOP=" + u16(std::to_string(int64_t(belop))) + u";TERMBELOP=3300;" + grunnlag);
            const auto t = x.terminer();
            return x.feil == 0 && x(u"INFRDTO") == u"15.01.2045" && t.size() == 240 && tall(t.back()[2]) <= 3300;
        };
        EXPECT_TRUE(passer(L));
        EXPECT_FALSE(passer(L + 1));
        const double r = 0.05 / 12;
        if (*broek == 0) {
            EXPECT_EQ(L, 500083);
        } else {
            // In 30/360 the closed formula's present value of 240 payments of 3300.
            EXPECT_NEAR(L, 3300 * (1 - std::pow(1 + r, -240)) / r, 2);
        }
    }
}

// The same over a table of plain monthly annuities in 30/360, where the
// closed formula gives the answer to within a krone or two: the whole
// range must be searched, not only the edges near a first guess (a search
// that halves blindly can stop at the edge of a shorter course, where the
// rest of a krone more is paid with the last term, far below the answer).
TEST(Rulings, LoanAmountMatchesTheClosedFormulaOverATable) {
    struct Tilfelle {
        int termbelop;
        const char* rente;
        double aarsrente;
        int aar;
    };
    const Tilfelle tabell[] = {{7458, "3,72", 3.72, 25}, {5558, "4,5", 4.5, 25}, {3300, "5", 5, 20},
                               {12000, "7,9", 7.9, 10}, {900, "12,5", 12.5, 30}, {25000, "2,1", 2.1, 40},
                               {4100, "0", 0, 15},      {18000, "9,25", 9.25, 5}};
    for (const Tilfelle& t : tabell) {
        const std::u16string grunnlag = u"RNTSATS=" + u16(t.rente) + u";UTBDTO=15.01.2025;RNTBROEK=360/360";
        const std::u16string termbelop = u";TERMBELOP=" + u16(std::to_string(t.termbelop)) + u";";
        SCOPED_TRACE(std::string(grunnlag.begin(), grunnlag.end()) + " " + std::to_string(t.termbelop));
        Laan l(u"LOPETID=" + u16(std::to_string(t.aar)) + termbelop + grunnlag);
        ASSERT_EQ(l.feil, 0u);
        const double L = l.tall(u"LBELOP");
        const int n = 12 * t.aar;
        const double r = t.aarsrente / 1200;
        const double naaverdi = r == 0 ? double(t.termbelop) * n : t.termbelop * (1 - std::pow(1 + r, -n)) / r;
        EXPECT_NEAR(L, naaverdi, 2);
        auto passer = [&](double belop) {
            Laan x(u"LBELOP=" + u16(std::to_string(int64_t(belop))) + termbelop + grunnlag);
            const auto plan = x.terminer();
            return x.feil == 0 && plan.size() <= size_t(n) && !plan.empty() && tall(plan.back()[2]) <= t.termbelop;
        };
        EXPECT_TRUE(passer(L));
        EXPECT_FALSE(passer(L + 1));
    }
}

// True advance interest on an annuity: equal payments, each holding the
// interest of the coming term on the capital left after it; the interest
// of the first term is paid at disbursement. With j = 0.5 % a month the
// payment X of n = 120 terms solves L = X (1 - (1 - j)^n) / j.
TEST(Rulings, AnnuityWithTrueAdvanceInterestHasEqualPayments) {
    Laan l(u"LBELOP=1200000;RNTSATS=6;LOPETID=10;UTBDTO=01.01.2025;RENTEBRGN=2;RNTBROEK=360/360");
    ASSERT_EQ(l.feil, 0u);
    const double j = 0.005;
    const double X = 1200000 * j / (1 - std::pow(1 - j, 120));  // 13273.5
    const double A = l.tall(u"TERMBELOP");
    EXPECT_NEAR(A, X, 1);
    EXPECT_EQ(l(u"INFRDTO"), u"01.01.2035");
    const auto t = l.terminer();
    ASSERT_EQ(t.size(), 121u);
    // At disbursement: one month's interest in advance.
    EXPECT_EQ(t[0][1], u"01.01.2025");
    EXPECT_EQ(tall(t[0][2]), 6000);
    double avdrag = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        avdrag += tall(t[i][4]);
        if (i + 1 == t.size()) break;
        EXPECT_EQ(tall(t[i][2]), A);
        // The interest is the coming month's on the capital left (rounded
        // down; the remainders carried come in as a krone now and then).
        EXPECT_NEAR(tall(t[i][3]), j * tall(t[i][6]), 1);
    }
    EXPECT_LE(tall(t.back()[2]), A);
    EXPECT_EQ(avdrag, 1200000);
}

}  // namespace
