// Figures that must agree with each other and with figures worked out by
// hand: a portfolio's twelve-month sums, simple advance interest of a serial
// loan, and a serial loan's amount solved from its instalment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mirvo32.h"
#include "../support/annuity.h"
#include "../support/plan_tekst.h"

namespace {

using testplan::Rad;
using testplan::tall;

std::u16string svar(void* loan, const char16_t* id, uint16_t param = 0) {
    std::u16string buf(200000, u'\0');
    EXPECT_EQ(MVgetresult_w(loan, id, param, buf.data(), uint32_t(buf.size())), 0u);
    return std::u16string(buf.c_str());
}

std::u16string pfSvar(void* pf, const char16_t* id, uint16_t param = 0) {
    std::u16string buf(200000, u'\0');
    EXPECT_EQ(PFgetresult_w(pf, id, param, buf.data(), uint32_t(buf.size())), 0u);
    return std::u16string(buf.c_str());
}

struct Laan {
    void* h = MVinitialize();
    explicit Laan(const char16_t* input) { EXPECT_EQ(MVinput_w(h, input), 0u); }
    ~Laan() { MVterminate(h); }
    Laan(const Laan&) = delete;
    Laan& operator=(const Laan&) = delete;
};

// Sum of a column over the schedule's rows dated from the disbursement
// through the same day twelve months later (sum rows left out).
double tolvMnd(const std::u16string& plan, int kolonne, testplan::Dato utb) {
    const int slutt = (utb.y + 1) * 10000 + utb.m * 100 + utb.d;
    double s = 0;
    for (const Rad& r : testplan::linjer(plan)) {
        if (r[0] == u"A" || r[0] == u"S" || r[0] == u"M") continue;
        const auto d = testplan::dato(r[1]);
        if (d.y * 10000 + d.m * 100 + d.d <= slutt) s += tall(r[size_t(kolonne)]);
    }
    return s;
}

// Loans that start together, with a first due date given: the portfolio's
// twelve-month sums are its loans' own, whose figures are known apart from
// the engine: a serial loan of 1 500 000 over 20 years repays 6 250 a month,
// a loan free of repayment for 24 months repays nothing in its first year,
// and an annuity repays what the closed formula leaves over its interest.
TEST(AgreeingFigures, PortfolioTwelveMonthSumsAreTheLoansOwn) {
    Laan annuitet(u"LBELOP=2000000;RNTSATS=5,25;LOPETIDY=25;UTBDTO=14.12.2026;FORFDTO=14.01.2027");
    Laan serie(u"LNTYPE=S;LBELOP=1500000;RNTSATS=5,25;LOPETIDY=20;UTBDTO=14.12.2026;FORFDTO=14.01.2027");
    Laan fri(u"LBELOP=1000000;RNTSATS=5,25;LOPETIDY=25;AVDRFRIHETM=24;UTBDTO=14.12.2026;FORFDTO=14.01.2027");
    const testplan::Dato utb{14, 12, 2026};

    // The annuity's own first-year repayment: the payment less a month's
    // interest, growing at the monthly rate, over twelve payments; the
    // engine counts actual days, so a few kroner apart.
    const double r = 0.0525 / 12;
    const double p = mirvo::test::monthlyAnnuity(2000000, 5.25, 300);
    const double formel = (p - r * 2000000) * (std::pow(1 + r, 12) - 1) / r;
    const double annuitetAvdrag = tall(svar(annuitet.h, u"12MNDAVDRAG"));
    EXPECT_NEAR(annuitetAvdrag, formel, 15);
    EXPECT_EQ(annuitetAvdrag, tolvMnd(svar(annuitet.h, u"NBPLAN", 99), 4, utb));
    EXPECT_EQ(tall(svar(serie.h, u"12MNDAVDRAG")), 12 * 6250.0);
    EXPECT_EQ(tall(svar(fri.h, u"12MNDAVDRAG")), 0.0);

    for (int antall : {1, 3}) {
        SCOPED_TRACE(antall);
        void* pf = PFinitialize();
        PFadd(pf, annuitet.h);
        if (antall == 3) PFadd(pf, serie.h), PFadd(pf, fri.h);
        const std::u16string plan = pfSvar(pf, u"NBPLAN", 99);
        // Columns of the merged schedule: paid in 2, interest 3, repayment 4, fees 5.
        for (auto [id, kolonne] : {std::pair{u"12MNDAVDRAG", 4}, {u"12MNDBRNT", 3}, {u"12MNDBPROV", 5}}) {
            double laanene = tall(svar(annuitet.h, id));
            if (antall == 3) laanene += tall(svar(serie.h, id)) + tall(svar(fri.h, id));
            EXPECT_EQ(tall(pfSvar(pf, id)), laanene) << std::string(id, id + 11);
            EXPECT_EQ(tall(pfSvar(pf, id)), tolvMnd(plan, kolonne, utb));
        }
        const double ventet = antall == 3 ? annuitetAvdrag + 75000 : annuitetAvdrag;
        EXPECT_EQ(tall(pfSvar(pf, u"12MNDAVDRAG")), ventet);
        PFterminate(pf);
        // Asking the portfolio leaves the loans' own figures alone.
        EXPECT_EQ(tall(svar(annuitet.h, u"12MNDAVDRAG")), annuitetAvdrag);
    }
}

// Simple advance interest: each term pays the interest of the coming term,
// worked out at its start on the capital left after the term's instalment,
// and nothing accrues in arrears in between. Actual days over the length of
// the year the term starts in, interest rounded down with the remainder
// carried, worked out by hand:
//   yearly: 30 000 at disbursement, then 5 % of 540 000, 480 000 ... for the
//   coming year: 24 065,75 for the 366 days to 15.03.2028, 20 942,62 + 0,75
//   for the 365 days of a year starting in 2028, 12 032,88 + 0,37 to 2032,
//   8 975,41 + 0,25 from 2032, and 0 for the last term; in all 165 016;
//   quarterly (31.01.2025 becomes the 30th): 7 607 at disbursement for 89
//   days, then per term date 7 584, 7 471, 7 274, 6 924, 6 806 and 6 684
//   (6 684,49 + 0,51 carried, just below a whole krone).
TEST(AgreeingFigures, SimpleAdvanceInterestPaysOnlyTheTermsInterest) {
    struct Tilfelle {
        const char16_t* input;
        std::vector<double> renter;  // interest of the term rows, in order
    };
    const Tilfelle tilfeller[] = {
        {u"LNTYPE=S;LBELOP=600000;RNTSATS=5;LOPETID=10;TERMPRAAR=1;UTBDTO=15.03.2025;RENTEBRGN=3",
         {30000, 27000, 24065, 20943, 18000, 15000, 12033, 8975, 6000, 3000, 0}},
        {u"LNTYPE=S;LBELOP=600000;RNTSATS=5,2;LOPETID=10;TERMPRAAR=4;UTBDTO=31.01.2025;RENTEBRGN=3",
         {7607, 7584, 7471, 7274, 6924, 6806, 6684}},
    };
    for (const Tilfelle& t : tilfeller) {
        SCOPED_TRACE(std::string(t.input, t.input + std::char_traits<char16_t>::length(t.input)));
        Laan l(t.input);
        const auto plan = testplan::linjer(svar(l.h, u"NBPLAN", 99));
        std::vector<Rad> termer;
        double aar[4] = {}, sumRenter = 0, sumInnb = 0;
        for (const Rad& r : plan) {
            if (r[0] == u"T") {
                termer.push_back(r);
                for (int j = 0; j < 4; ++j) aar[j] += tall(r[size_t(j + 2)]);
                sumRenter += tall(r[3]), sumInnb += tall(r[2]);
                // Paid in = interest + repayment (no fees).
                EXPECT_EQ(tall(r[2]), tall(r[3]) + tall(r[4])) << testplan::tall(r[2]);
            } else if (r[0] == u"A") {
                for (int j = 0; j < 4; ++j) {
                    EXPECT_EQ(tall(r[size_t(j + 2)]), aar[j]) << "year row " << std::string(r[1].begin(), r[1].end());
                    aar[j] = 0;
                }
            }
        }
        ASSERT_GE(termer.size(), t.renter.size());
        for (size_t i = 0; i < t.renter.size(); ++i)
            EXPECT_EQ(tall(termer[i][3]), t.renter[i]) << "term " << i;
        EXPECT_EQ(tall(svar(l.h, u"TSUMRNT")), sumRenter);
        EXPECT_EQ(tall(svar(l.h, u"TSUMINNB")), sumInnb);
        EXPECT_EQ(tall(svar(l.h, u"TSUMINNB")), 600000 + sumRenter);
    }
    // The 30.07.2026 payment of the quarterly loan: 15 000 + 6 684.
    Laan q(tilfeller[1].input);
    EXPECT_NE(svar(q.h, u"NBPLAN", 99).find(u"T;30.07.2026;21684;6684;15000;"), std::u16string::npos);
    // The yearly loan's sums: 600 000 paid back and the interest above.
    Laan y(tilfeller[0].input);
    EXPECT_EQ(tall(svar(y.h, u"TSUMRNT")), 165016.0);
}

// A serial loan's amount from its instalment: the instalment times the
// number of terms, and no term repays more than the instalment. An
// annuity's amount from its payment keeps the last payment at most the one
// before it.
TEST(AgreeingFigures, SerialAmountFromItsInstalment) {
    struct Tilfelle {
        const char16_t* input;
        double avdrag;  // the instalment
        int terminer;   // terms in the term
    };
    for (const Tilfelle& t : {Tilfelle{u"LNTYPE=S;TERMBELOP=5000;RNTSATS=5;LOPETID=10;UTBDTO=15.01.2025", 5000, 120},
                              Tilfelle{u"LNTYPE=S;TERMBELOP=2500;RNTSATS=4;LOPETID=5;TERMPRAAR=4;UTBDTO=01.03.2025", 2500, 20},
                              Tilfelle{u"LNTYPE=S;TERMBELOP=10000;RNTSATS=7,5;LOPETID=2;UTBDTO=10.06.2025", 10000, 24},
                              Tilfelle{u"LNTYPE=S;TERMBELOP=3333,34;RNTSATS=5;LOPETID=25;UTBDTO=06.04.2026;TERMRNDFAKT=0,01",
                                       3333.34, 300}}) {
        SCOPED_TRACE(std::string(t.input, t.input + std::char_traits<char16_t>::length(t.input)));
        Laan l(t.input);
        EXPECT_NEAR(tall(svar(l.h, u"LBELOP")), t.avdrag * t.terminer, 1e-6);
        int terminer = 0;
        for (const Rad& r : testplan::linjer(svar(l.h, u"NBPLAN", 99)))
            if (r[0] == u"T") {
                EXPECT_EQ(tall(r[4]), t.avdrag) << "term " << terminer;
                ++terminer;
            }
        EXPECT_EQ(terminer, t.terminer);
    }
    // An annuity solved from its payment: a textbook amount, to the krone
    // within the rounding of the engine's interest.
    Laan a(u"TERMBELOP=10000;RNTSATS=6;LOPETID=10;UTBDTO=15.01.2025;RNTBROEK=360/360");
    const double ventet = 10000 * (1 - std::pow(1.005, -120)) / 0.005;
    EXPECT_NEAR(tall(svar(a.h, u"LBELOP")), ventet, 60);
}

}  // namespace

namespace {

// True advance interest through a repayment-free period: each term pays the
// coming term's interest and nothing else, so the balance stays at the loan
// amount and the first year repays nothing; after the period the annuity
// repays.
TEST(AgreeingFigures, AdvanceInterestIsPaidInARepaymentFreePeriod) {
    Laan l(u"LBELOP=1000000;RNTSATS=5;LOPETID=10;UTBDTO=06.08.2028;RENTEBRGN=2;AVDRFRIHETM=13");
    const auto plan = testplan::linjer(svar(l.h, u"NBPLAN", 99));
    int fri = 0;
    for (const Rad& r : plan) {
        if (r[0] != u"T") continue;
        const auto d = testplan::dato(r[1]);
        if (d.y * 100 + d.m > 202909) break;  // the period ends with September 2029
        SCOPED_TRACE(std::string(r[1].begin(), r[1].end()));
        EXPECT_EQ(tall(r[6]), 1000000.0);
        EXPECT_EQ(tall(r[4]), 0.0);
        EXPECT_EQ(tall(r[2]), tall(r[3]));
        // A month's interest on 1 000 000 at 5 %: 28 to 31 days of a 365- or
        // 366-day year, and a few kroner settling what the term before paid
        // ahead against what it ran.
        EXPECT_GE(tall(r[3]), 1000000 * 0.05 * 28 / 366 - 5);
        EXPECT_LE(tall(r[3]), 1000000 * 0.05 * 31 / 365 + 5);
        ++fri;
    }
    EXPECT_EQ(fri, 14);  // the disbursement and 13 due dates
    EXPECT_EQ(tall(svar(l.h, u"12MNDAVDRAG")), 0.0);
    EXPECT_EQ(tall(svar(l.h, u"TSUMINNB")), 1000000 + tall(svar(l.h, u"TSUMRNT")));
}

}  // namespace

namespace {

// An annuity whose first due date is also its last: the customer pays the
// loan and the interest of the days it ran, not a year's payment. 30 days
// of 5 % on 1 000 000 over a 365-day year are 4 109,59, rounded down 4 109.
TEST(AgreeingFigures, AnAnnuityPaidOffAtItsFirstDueDatePaysTheInterestItRan) {
    Laan l(u"LBELOP=1000000;RNTSATS=5;LOPETID=1;UTBDTO=26.11.2026;TERMPRAAR=1;FORFDTO=26.12.2026");
    EXPECT_EQ(tall(svar(l.h, u"TSUMRNT")), 4109.0);
    EXPECT_EQ(tall(svar(l.h, u"TSUMINNB")), 1004109.0);
    EXPECT_NE(svar(l.h, u"NBPLAN", 99).find(u"T;26.12.2026;1004109;4109;1000000;0;0"), std::u16string::npos);
}

}  // namespace

namespace {

// A first due date in a skipped month: that term pays nothing, and with
// separate capitalisation its interest goes to capital on the "K" rows. No
// payment is negative, nothing is paid out, and the capital grows only by
// the interest capitalised.
TEST(AgreeingFigures, AFirstTermInASkippedMonthPaysNothing) {
    for (const char16_t* kapit : {u"", u";KAPITPER=3"}) {
        const std::u16string input =
            std::u16string(u"LBELOP=1000000;RNTSATS=5;LOPETID=10;UTBDTO=19.10.2028;TERMPRAAR=4;FORFDTO=04.12.2028;OVERHOPP=12") +
            kapit;
        SCOPED_TRACE(std::string(input.begin(), input.end()));
        Laan l(input.c_str());
        EXPECT_GE(tall(svar(l.h, u"INNBET1")), 0.0);
        double renterTilKapital = 0;
        double saldo = 1000000;
        for (const Rad& r : testplan::linjer(svar(l.h, u"NBPLAN", 99))) {
            if (r[0] == u"A" || r[0] == u"S") continue;
            EXPECT_GE(tall(r[2]), 0.0) << std::string(r[1].begin(), r[1].end());
            if (r[0] == u"K") renterTilKapital += tall(r[3]);
            if (r[0] == u"K" || (r[0] == u"T" && kapit[0])) {
                // Up by the capitalised interest, down by what a payment
                // holds beyond interest and fees.
                const double ny = tall(r[6]);
                const double betalt = tall(r[2]) - tall(r[3]) - tall(r[5]);
                EXPECT_NEAR(ny, saldo + (r[0] == u"K" ? tall(r[3]) : -betalt), 1e-6)
                    << std::string(r[1].begin(), r[1].end());
            }
            saldo = tall(r[6]);
        }
        EXPECT_EQ(tall(svar(l.h, u"TSUMINNB")), 1000000 + tall(svar(l.h, u"TSUMRNT")));
        if (kapit[0]) {
            EXPECT_GT(renterTilKapital, 0.0);
        }
    }
}

}  // namespace
