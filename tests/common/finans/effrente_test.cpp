// Effective rate of dated cash flows; expected rates from closed formulas.
#include "common/finans/effrente.h"

#include <cmath>

#include <gtest/gtest.h>

#include "common/utils/error.h"

using namespace mirvo::finans;

namespace {

Datorec D(int y, int m, int d) { return Datorec::ymd(y, m, d); }

// Every test starts a list with room for 1,200 flows. rate() seeds r with -1, so a call that does
// not set it shows up.
struct EffRente : ::testing::Test {
    TEffRente er;
    void SetUp() override { er.bgnEffRntCalc(1200); }
    double rate() {
        double r = -1;
        EXPECT_TRUE(er.beregnEffRente(r));
        return r;
    }
};

TEST_F(EffRente, OneYearAtFivePercent) {
    er.inserec(D(2024, 1, 1), -1000);
    er.inserec(D(2025, 1, 1), 1050);
    EXPECT_NEAR(rate(), 5.0, 1e-6);
    // The span is counted in 30/360 days: one calendar year is 360.
    EXPECT_EQ(er.erArr()->getTotaltTidsrom(), 360);
    // The same daily factor on a 365-day year.
    double r365 = 0;
    // The second argument sets the year length. The 360-day daily factor is kept, so the result is
    // 1.05^(365/360) - 1.
    EXPECT_TRUE(er.beregnEffRente(r365, 365));
    EXPECT_NEAR(r365, (std::pow(1.05, 365.0 / 360) - 1) * 100, 1e-6);
}

TEST_F(EffRente, QuarterlyAnnuity) {
    // 2 % a quarter (90 days): payment = 1000 * 0.02 / (1 - 1.02^-4).
    const double payment = 1000 * 0.02 / (1 - std::pow(1.02, -4));
    er.inserec(D(2024, 1, 1), 1000);  // signs the other way round work as well
    for (auto d : {D(2024, 4, 1), D(2024, 7, 1), D(2024, 10, 1), D(2025, 1, 1)}) er.inserec(d, -payment);
    // One quarter is 90 days, so the quarterly 2 % compounds four times: 1.02^4 - 1.
    EXPECT_NEAR(rate(), (std::pow(1.02, 4) - 1) * 100, 1e-6);  // 8.243216 %
}

TEST_F(EffRente, SameDateFlowsAddUp) {
    er.inserec(D(2024, 1, 1), -1000);
    er.inserec(D(2024, 1, 1), 0.0);  // ignored
    er.inserec(D(2025, 1, 1), 500);
    er.inserec(D(2025, 1, 1), 550);
    // The zero flow is not stored. The two 2025 flows stay separate items, and the 550 lies 0 days
    // (pd) after the 500 before it; together they still make 1,050.
    EXPECT_EQ(er.erArr()->numinb(), 3);
    EXPECT_EQ(er.erArr()->item(2).pd, 0);
    EXPECT_NEAR(rate(), 5.0, 1e-6);
}

TEST_F(EffRente, RateTakesRdatosInTheGivenConvention) {
    mirvo::finans::TRntDato kalender;
    kalender.initRntDato(360, false);
    // Through the calendar in 30/360 without the extra flag, 31 January to 31 January a year later
    // is one year, so 1,100 for 1,000 gives 10 %.
    er.inserec(kalender.dato2RDato(D(2024, 1, 31)), -1000, kalender);
    er.inserec(kalender.dato2RDato(D(2025, 1, 31)), 1100, kalender);
    EXPECT_NEAR(rate(), 10.0, 1e-6);
}

TEST_F(EffRente, DatesOutOfOrderThrow) {
    er.inserec(D(2024, 6, 1), -1000);
    try {
        er.inserec(D(2024, 5, 1), 1050);
        FAIL();
    } catch (const mirvo::utils::EKavelin& e) {
        EXPECT_EQ(e.message(), u"Feil datorekkefølge på innmating av beløpsstrømmen til TEffRente.inserec-metoden");
    }
    // After the exception the list also reports the error.
    EXPECT_TRUE(er.erArr()->effrerror());
}

TEST_F(EffRente, FullListLosesFlowsAndSaysSo) {
    // The list is restarted with room for two flows. The third flow is dropped and flagged, and
    // the rate uses the first two.
    er.bgnEffRntCalc(2);
    er.inserec(D(2024, 1, 1), -1000);
    er.inserec(D(2025, 1, 1), 1050);
    EXPECT_FALSE(er.erArr()->effrerror());
    er.inserec(D(2026, 1, 1), 10);
    EXPECT_TRUE(er.erArr()->effrerror());
    EXPECT_EQ(er.erArr()->numinb(), 2);
    EXPECT_NEAR(rate(), 5.0, 1e-6);
}

TEST_F(EffRente, UndefinedRatesAreNaN) {
    double r = 0;
    EXPECT_FALSE(er.beregnEffRente(r));  // no flows
    EXPECT_TRUE(std::isnan(r));
    EXPECT_TRUE(std::isnan(er.utregnetEffRnt()));

    er.inserec(D(2024, 1, 1), -1000);  // only money out: no rate makes it zero
    er.inserec(D(2025, 1, 1), -1000);
    EXPECT_FALSE(er.beregnEffRente(r));
    EXPECT_TRUE(std::isnan(r));

    // Restarting the list discards the earlier flows.
    er.bgnEffRntCalc(10);  // all flows on one date: zero derivative
    er.inserec(D(2024, 1, 1), -1000);
    er.inserec(D(2024, 1, 1), 1050);
    EXPECT_FALSE(er.beregnEffRente(r));

    er.bgnEffRntCalc(10);  // a rate far beyond a daily factor of 1.1
    er.inserec(D(2024, 1, 1), -1);
    er.inserec(D(2024, 1, 31), 1e6);
    EXPECT_FALSE(er.beregnEffRente(r));
    EXPECT_TRUE(std::isnan(r));
}

TEST_F(EffRente, NewFlowsInvalidateTheStoredRate) {
    er.inserec(D(2024, 1, 1), -1000);
    er.inserec(D(2025, 1, 1), 1050);
    EXPECT_NEAR(rate(), 5.0, 1e-6);
    // Adding 50 on the last date after a rate was computed gives 1,100 in total, and the next call
    // gives 10 %.
    er.inserec(D(2025, 1, 1), 50);
    EXPECT_NEAR(rate(), 10.0, 1e-6);
}

TEST_F(EffRente, CopyOfTheList) {
    er.inserec(D(2024, 1, 1), -1000);
    er.inserec(D(2025, 1, 1), 1050);
    TEffRente other;
    // The copy takes the new owner but keeps the count, the room and the latest date of the source
    // list.
    TEffRenteList copy(&other, *er.erArr());
    EXPECT_EQ(copy.owner(), &other);
    EXPECT_EQ(copy.numinb(), 2);
    EXPECT_EQ(copy.maxantinnbeffr(), 1200);
    EXPECT_EQ(copy.divisor(), 1000);
    EXPECT_EQ(copy.fdato(), D(2025, 1, 1));
    EXPECT_EQ(copy.item(1).innbet, 1050);
}

TEST_F(EffRente, ControlListing) {
    er.inserec(D(2024, 1, 1), -1000);
    er.inserec(D(2025, 1, 1), 1050);
    char16_t buf[400];
    int err = -1;
    er.lagEffrenteKontrollRapport(buf, 400, err);
    EXPECT_EQ(err, 0);
    // Columns are the date, days from the first flow, the amount, its value discounted at the
    // computed 5 % (1,050 / 1.05 = 1,000) and the running sum of those values, which ends at 0.
    EXPECT_EQ(std::u16string_view(buf),
              u"01.01.2024;0;-1000.00;-1000.00;-1000.00\n"
              u"01.01.2025;360;1050.00;1000.00;0.00\n");
}

TEST_F(EffRente, ControlListingInAShortBuffer) {
    er.inserec(D(2024, 1, 1), -1000);
    er.inserec(D(2025, 1, 1), 1050);
    char16_t buf[79];
    buf[0] = u'x';
    int err = 0;
    er.lagEffrenteKontrollRapport(buf, 79, err);
    // Code 1,000 marks a listing that did not fit. Although the first line has 41 characters, 79
    // slots keep none of it and 120 keep only that line, so the room needed per line exceeds its
    // length.
    EXPECT_EQ(err, 1000);
    EXPECT_EQ(buf[0], 0);

    // Room for the first line only.
    char16_t mid[120];
    er.lagEffrenteKontrollRapport(mid, 120, err);
    EXPECT_EQ(err, 1000);
    EXPECT_EQ(std::u16string_view(mid), u"01.01.2024;0;-1000.00;-1000.00;-1000.00\n");
}

TEST(EffRenteNoList, AddingBeforeStartIsAnError) {
    TEffRente er;
    // Flows may only be added after bgnEffRntCalc has started a list.
    EXPECT_THROW(er.inserec(Datorec::ymd(2024, 1, 1), 1.0), std::logic_error);
}

}  // namespace
