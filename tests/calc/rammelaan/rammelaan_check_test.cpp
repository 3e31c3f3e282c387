// Framework-loan check: defaults, the missing grant and the stair settings.
#include <gtest/gtest.h>

#include <string>

#include "calc/rammelaan/rammelaan.h"
#include "common/text/encoding.h"

namespace mirvo::rammelaan {
namespace {

std::string utf8(const std::u16string& s) { return mirvo::text::toUtf8(s); }

// Sends one request into a 64-character buffer pre-filled with stale text and returns only the
// code, so the tests below look at the check's outcome rather than at the answer.
uint16_t request(TRammelaan& rl, std::u16string_view id = u"VERSJON", int32_t param = 0) {
    char16_t out[64] = u"stale";
    return rl.getResult(id, param, {out, 64});
}

// With no ordinary grant the check fails with 101 before the identifier matters, so even the
// unknown NOSUCH gets 101.
TEST(RammelaanCheck, WithoutGrantEveryRequestFails) {
    TRammelaan rl;
    char16_t out[64] = u"stale";
    for (const char16_t* id : {u"VERSJON", u"FORLOP", u"EFFRNT", u"NOSUCH"}) {
        EXPECT_EQ(rl.getResult(id, 50, {out, 64}), 101) << utf8(id);
        EXPECT_EQ(out[0], 0);  // the destination is emptied first
    }
    // The failed check is repeated, but the first error stays.
    ASSERT_EQ(rl.Input(u"ORDBEVILGNING=1000"), 0);
    EXPECT_EQ(request(rl), 101);
}

// Tranche 1 takes tranche 0's rate of 6 when none is given, and the overdraft takes 8, which is
// tranche 2's rate here; periods left out default to 3, and the account fee's to 1.
TEST(RammelaanCheck, DefaultsOfRatesPeriodsAndDegrees) {
    TRammelaan rl;
    ASSERT_EQ(rl.Input(u"ORDBEVILGNING=1000;ORDRENTESATS=6;TILLRENTESATS2=8;TILLPROVISJONPER=6;"
                       u"UTNYTTPROVISJONKAP=2"),
              0);
    ASSERT_EQ(request(rl), 0);
    const TRammelaanData& d = rl.data();
    EXPECT_DOUBLE_EQ(d.tranche[1].rentesats, 6);
    EXPECT_DOUBLE_EQ(d.tranche[2].rentesats, 8);
    EXPECT_DOUBLE_EQ(d.overtrekk.rentesats, 8);

    auto periods = [](TRammelaanPerioder p) { return std::pair(p.per, p.kap); };
    EXPECT_EQ(periods(d.tranche[0].provisjonPerioder), std::pair(3, 3));
    EXPECT_EQ(periods(d.tranche[1].provisjonPerioder), std::pair(6, 6));  // the missing one takes the other's
    EXPECT_EQ(periods(d.tranche[2].provisjonPerioder), std::pair(3, 3));
    EXPECT_EQ(periods(d.overtrekk.provisjonPerioder), std::pair(3, 3));
    EXPECT_EQ(periods(d.utnyttProvisjonPerioder), std::pair(2, 2));
    EXPECT_EQ(periods(d.kontoholdsgebyrPerioder), std::pair(1, 1));
    EXPECT_EQ(d.renteKapitalisering, 3);
    EXPECT_EQ(d.avtalePer, 12);
    // With no degree given, the degrees run 10, 20, 30 and so on, ten times the index plus one.
    for (int n = 0; n < TRammelaanData::kAntUtnGrader; ++n) EXPECT_EQ(d.utnGrad[n], 10 * (n + 1));
}

// ORDPROVISJONKAP=1 alone fills both periods of tranche 0, and tranche 1 and the utilisation
// commission then take that 1; a fee period of 12 also fills the fee's capitalisation.
TEST(RammelaanCheck, LaterPeriodsFollowTheOrdinaryGrant) {
    TRammelaan rl;
    ASSERT_EQ(rl.Input(u"ORDBEVILGNING=1000;ORDPROVISJONKAP=1;KONTOHOLDSGEBYRPER=12"), 0);
    ASSERT_EQ(request(rl), 0);
    const TRammelaanData& d = rl.data();
    EXPECT_EQ(d.tranche[0].provisjonPerioder.per, 1);
    EXPECT_EQ(d.tranche[1].provisjonPerioder.kap, 1);
    EXPECT_EQ(d.utnyttProvisjonPerioder.per, 1);
    EXPECT_EQ(d.kontoholdsgebyrPerioder.kap, 12);
}

// With degree 0 missing, the defaults fill the gaps around a given degree, so index 3 keeps 75
// while index 4 gets 50; once degree 0 is given, unset degrees stay 0.
TEST(RammelaanCheck, GivenDegreesAreKeptWhenDegreeZeroIsMissing) {
    TRammelaan rl;
    ASSERT_EQ(rl.Input(u"ORDBEVILGNING=1000;UTNGRAD3=75"), 0);
    ASSERT_EQ(request(rl), 0);
    EXPECT_EQ(rl.data().utnGrad[0], 10);
    EXPECT_EQ(rl.data().utnGrad[3], 75);
    EXPECT_EQ(rl.data().utnGrad[4], 50);

    TRammelaan own;
    ASSERT_EQ(own.Input(u"ORDBEVILGNING=1000;UTNGRAD0=50;UTNGRAD1=100"), 0);
    ASSERT_EQ(request(own), 0);
    EXPECT_EQ(own.data().utnGrad[2], 0);  // degree 0 given: no defaults
}

// As the cases show, the threshold text becomes a rate when it ends in % or has a decimal
// separator, and an amount when it is a plain whole number such as 100; the other field stays 0.
TEST(RammelaanCheck, StairThresholdTextChoosesPercentageOrAmount) {
    struct Case {
        std::u16string text;
        double sats, belop;
    } cases[] = {
        {u"40%", 40, 0},     {u"250000", 0, 250000}, {u"99,5", 99.5, 0},
        {u"100", 0, 100},    {u"150%", 150, 0},      {u"12.5%", 12.5, 0},
    };
    for (const auto& c : cases) {
        TRammelaan rl;
        ASSERT_EQ(rl.Input(u"ORDBEVILGNING=1000;TRAPPERENTESATS=2;TRAPPEGRENSE=" + c.text), 0);
        EXPECT_EQ(request(rl), 0) << utf8(c.text);
        EXPECT_DOUBLE_EQ(rl.data().trappegrenseSats, c.sats) << utf8(c.text);
        EXPECT_DOUBLE_EQ(rl.data().trappegrenseBelop, c.belop) << utf8(c.text);
    }
    TRammelaan unreadable;
    ASSERT_EQ(unreadable.Input(u"ORDBEVILGNING=1000;TRAPPERENTESATS=2;TRAPPEGRENSE=1.2.3"), 0);
    // Input took the text as it stands, so 1.2.3 fails only at the check, with 107.
    EXPECT_EQ(request(unreadable), 107);
}

// Each stair setting is checked against the ordinary rate of 6: a stair rate below it gives 104
// while 6 passes, a rate without a threshold gives 105, and a threshold without a rate gives 106.
TEST(RammelaanCheck, StairSettingErrors) {
    struct Case {
        std::u16string input;
        uint16_t code;
    } cases[] = {
        {u"TRAPPERENTETYPE=1;TRAPPEGRENSETYPE=0;TRAPPEGRENSEBELOP=1;TRAPPERENTESATS=9", 103},
        {u"TRAPPERENTETYPE=1;TRAPPEGRENSETYPE=2;TRAPPEGRENSEBELOP=1;TRAPPERENTESATS=9", 103},
        {u"TRAPPERENTETYPE=1;TRAPPEGRENSETYPE=1;TRAPPEGRENSEBELOP=1;TRAPPERENTESATS=5", 104},
        {u"TRAPPERENTETYPE=1;TRAPPEGRENSETYPE=3;TRAPPEGRENSESATS=50;TRAPPERENTESATS=5", 104},
        {u"TRAPPERENTETYPE=1;TRAPPEGRENSETYPE=3;TRAPPEGRENSESATS=50;TRAPPERENTESATS=6", 0},
        {u"TRAPPERENTETYPE=1;TRAPPEGRENSETYPE=1;TRAPPEGRENSE=40%;TRAPPERENTESATS=9", 0},
        {u"TRAPPERENTESATS=2", 105},
        {u"TRAPPEGRENSEBELOP=1000", 106},
        {u"TRAPPEGRENSE=40%", 106},
        {u"TRAPPEGRENSESATS=40;TRAPPERENTESATS=2", 0},
    };
    for (const auto& c : cases) {
        TRammelaan rl;
        ASSERT_EQ(rl.Input(u"ORDBEVILGNING=1000;ORDRENTESATS=6;" + c.input), 0) << utf8(c.input);
        EXPECT_EQ(request(rl), c.code) << utf8(c.input);
        // Asking twice must give the same code, so the check's outcome holds across requests.
        EXPECT_EQ(request(rl), c.code) << utf8(c.input);
    }
}

// An input error of 107 is returned by every later request, and the request also empties the
// destination.
TEST(RammelaanCheck, InputErrorAnswersEveryRequest) {
    TRammelaan rl;
    EXPECT_EQ(rl.Input(u"ORDBEVILGNING=1000;ORDRENTESATS=6;AVTALEPER=ET AAR"), 107);
    char16_t out[64] = u"stale";
    EXPECT_EQ(rl.getResult(u"VERSJON", 0, {out, 64}), 107);
    EXPECT_EQ(out[0], 0);
}

TEST(RammelaanCheck, RunsOnceThenLaterInputsStandAsGiven) {
    TRammelaan rl;
    ASSERT_EQ(rl.Input(u"ORDBEVILGNING=1000000;ORDRENTESATS=6"), 0);
    ASSERT_EQ(request(rl), 0);
    // A rate of 0 would take tranche 1's at the check; after it, it stays 0.
    ASSERT_EQ(rl.Input(u"TILLBEVILGNING=1000000;TILLRENTESATS=0"), 0);
    char16_t out[64];
    // The answer 0,000 shows that the 0 given after the check is used as it stands.
    ASSERT_EQ(rl.getResult(u"RNT12MDRTILL", 100, {out, 64}), 0);
    EXPECT_EQ(std::u16string(out), u"0,000");
    EXPECT_DOUBLE_EQ(rl.data().tranche[1].rentesats, 0);
}

}  // namespace
}  // namespace mirvo::rammelaan
