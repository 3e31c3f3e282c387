/*
 * Tests TLaanDef, the loan definition whose lines and settings the calculation reads. The fixture
 * builds a definition that feilkontroll accepts. Each test either reads defaults, resets the
 * definition, or copies it by assigning NBLN and changes one field to see which code feilkontroll
 * returns. Change lines are reached through EL(k), in both a const and a non-const form.
 * resolveSettings fills settings not given from the DriftsSystem profile and throws ECalcError for
 * an unknown profile.
 */
#include <gtest/gtest.h>

#include "calc/errors/calc_errors.h"
#include "calc/kjerne/laandef.h"

using namespace mirvo::errors;
using namespace mirvo::kjerne;
using namespace mirvo::kjerne::laanetyper;
using mirvo::finans::Datorec;

namespace {

// A definition that passes every check: 1,000,000 over 25 years at 5 %.
class Definition : public ::testing::Test {
protected:
    // loepetid 9000 is 25 years of 360 days. termlengde 30 is one month of 30 days. The first due
    // date lies one month after disbursement, so moving it back by a single day is enough to fail.
    void SetUp() override {
        auto& ifo = def.IFO();
        ifo.laanebeloep = 1000000;
        ifo.loepetid = 9000;
        ifo.diskontdato = Datorec::ymd(2025, 1, 15);
        auto& el = def.EL(0);
        el.laanetype = laanetyper::kAnnuitet;
        el.rente[0].sats = 5;
        el.termlengde = 30;
        el.forfallsdato = Datorec::ymd(2025, 2, 15);
    }
    TLaanDef def;
};

TEST_F(Definition, FreshDefinitionHasNothingSet) {
    TLaanDef fresh;
    // 18000 is 50 years of 360 days.
    EXPECT_EQ(fresh.maxLoepetid(), 18000);
    // kIkkeSatt marks a setting as not given, and renteDesimalOpploesning uses -1 the same way.
    // resolveSettings later keeps caller values and fills only these.
    EXPECT_EQ(fresh.DriftsSystem, kIkkeSatt);
    EXPECT_EQ(fresh.renteDesimalOpploesning, -1);
    EXPECT_EQ(fresh.IFO().AnnuitetTermKorr, kIkkeSatt);
    EXPECT_EQ(fresh.IFO().lopendelaan, kIkkeSatt);
    EXPECT_TRUE(fresh.renterdiskontdag);
    EXPECT_TRUE(fresh.avdragfrisomserie);
}

TEST_F(Definition, ResetClearsEverything) {
    // These fields are moved off their defaults so that reset has something to clear.
    def.plEnr = 3;
    def.renteAvrunding = 1;
    def.reset();
    EXPECT_EQ(def.IFO().laanebeloep, 0);
    EXPECT_EQ(def.EL(0).laanetype, 0u);
    EXPECT_EQ(def.plEnr, 0);
    // reset puts settings back to kIkkeSatt, not to zero, so they count as not given again.
    EXPECT_EQ(def.renteAvrunding, kIkkeSatt);
}

// Lines are built when first written: a line never written, one past a
// written one, and every line after a reset read as the empty line, and a
// copy of the definition carries the written lines.
TEST_F(Definition, ChangeLinesReadEmptyUntilWritten) {
    // A line counts as empty when every field that writing a line would set is zero or false.
    auto leer = [](const endringtype& l) {
        return l.termlengde == 0 && l.rente[0].sats == 0 && l.laanetype == 0u && l.forfallsdato.L == 0 &&
               !l.erEndring && l.terminbelop == 0;
    };
    const TLaanDef& lesbar = def;
    // kMaxEndringer is itself a readable index, so lines run from 0 to kMaxEndringer inclusive, as
    // the loop below also assumes.
    EXPECT_TRUE(leer(lesbar.EL(5)));
    EXPECT_TRUE(leer(lesbar.EL(kMaxEndringer)));

    def.EL(3).termlengde = 90;
    def.EL(3).erEndring = true;
    EXPECT_TRUE(leer(lesbar.EL(1)));
    EXPECT_TRUE(leer(lesbar.EL(2)));
    EXPECT_TRUE(leer(lesbar.EL(4)));
    EXPECT_EQ(lesbar.EL(0).termlengde, 30);

    // Assigning NBLN copies the written lines. Later writes to def, including the reset below,
    // must not show in kopi.
    TLaanDef kopi;
    kopi.NBLN = def.NBLN;
    EXPECT_EQ(kopi.EL(3).termlengde, 90);
    EXPECT_TRUE(kopi.EL(3).erEndring);
    EXPECT_EQ(kopi.EL(0).rente[0].sats, 5);
    EXPECT_TRUE(leer(kopi.EL(4)));

    def.reset();
    // Both overloads are checked after reset, so neither one returns line data from before the
    // reset.
    for (int k = 0; k <= kMaxEndringer; ++k) {
        EXPECT_TRUE(leer(lesbar.EL(k))) << k;
        EXPECT_TRUE(leer(def.EL(k))) << k;
    }
    EXPECT_EQ(kopi.EL(3).termlengde, 90);  // the copy is its own
}

TEST_F(Definition, Feilkontroll) {
    // The fixture passes with 0. Each case changes one field of a fresh copy and expects the code
    // feilkontroll reports. A first rate of exactly 50 or 0 passes, while 50.01 and negatives
    // fail. Steps 2 and 3 report their own codes.
    EXPECT_EQ(def.feilkontroll(0), 0);
    struct Case {
        const char* what;
        void (*change)(TLaanDef&);
        uint16_t code;
    } cases[] = {
        {"no loan type", [](TLaanDef& d) { d.EL(0).laanetype = 0; }, 118},
        {"no amount", [](TLaanDef& d) { d.IFO().laanebeloep = 0; }, 100},
        {"rate 50 passes", [](TLaanDef& d) { d.EL(0).rente[0].sats = 50; }, 0},
        {"rate 50.01", [](TLaanDef& d) { d.EL(0).rente[0].sats = 50.01; }, 102},
        {"step 2 rate", [](TLaanDef& d) { d.EL(0).rente[1].sats = 51; }, 105},
        {"step 3 rate", [](TLaanDef& d) { d.EL(0).rente[2].sats = 51; }, 106},
        {"rate 0 passes", [](TLaanDef& d) { d.EL(0).rente[0].sats = 0; }, 0},
        {"negative rate", [](TLaanDef& d) { d.EL(0).rente[0].sats = -50; }, 102},
        {"negative step 2 rate", [](TLaanDef& d) { d.EL(0).rente[1].sats = -0.01; }, 105},
        {"negative step 3 rate", [](TLaanDef& d) { d.EL(0).rente[2].sats = -1; }, 106},
        {"no term length", [](TLaanDef& d) { d.EL(0).termlengde = 0; }, 103},
        {"separate capitalisation without period",
         [](TLaanDef& d) { d.EL(0).laanetype = 0x20221; }, 104},
        {"close-out 50 years on passes",
         [](TLaanDef& d) { d.EL(0).innfrielsesdato = Datorec::ymd(2075, 1, 15); }, 0},
        {"close-out one day later",
         [](TLaanDef& d) { d.EL(0).innfrielsesdato = Datorec::ymd(2075, 1, 16); }, 110},
        {"no term, amount or change date", [](TLaanDef& d) { d.IFO().loepetid = 0; }, 113},
        {"fee equal to amount",
         [](TLaanDef& d) {
             // A fee equal to the amount already fails, so the fees must stay below the loan
             // amount.
             d.IFO().laanebeloep = 1000;
             d.IFO().etablgebyr = 1000;
         },
         115},
        {"guarantee commission rounds into the fees",
         [](TLaanDef& d) {
             d.IFO().laanebeloep = 1000;
             // 500.6 rounds to 501; 501 + 499 reaches the amount.
             d.IFO().rntGarantiProvPrsnt = 50.06;
             d.IFO().etablgebyr = 499;
         },
         115},
        {"no due date", [](TLaanDef& d) { d.EL(0).forfallsdato = Datorec(); }, 220},
        {"due before disbursement",
         [](TLaanDef& d) { d.EL(0).forfallsdato = Datorec::ymd(2025, 1, 14); }, 116},
        {"no disbursement",
         [](TLaanDef& d) {
             // An empty Datorec stands for a date not given.
             d.IFO().diskontdato = Datorec();
         },
         119},
        {"guarantee ends on disbursement",
         [](TLaanDef& d) { d.IFO().rntGarantiTilDato = Datorec::ymd(2025, 1, 15); }, 223},
    };
    // Each case starts from its own copy of the fixture, so one case's change cannot reach the
    // next.
    for (const auto& c : cases) {
        TLaanDef copy;
        copy.NBLN = def.NBLN;
        c.change(copy);
        EXPECT_EQ(copy.feilkontroll(0), c.code) << c.what;
    }
}

TEST_F(Definition, ProfileDefaults) {
    // The te and dn blocks differ in profile and in both flags. Each block therefore pins the
    // defaults of one combination only.
    TLaanDef te;
    te.DriftsSystem = 0;
    te.resolveSettings(false, true);
    EXPECT_EQ(te.IFO().AnnuitetTermKorr, 1);
    EXPECT_EQ(te.restBehandles, 1);
    EXPECT_EQ(te.renteAvrunding, 0);
    EXPECT_EQ(te.RntRndFaktor, 1.0);
    EXPECT_EQ(te.termbelAvrunding, 2);  // serial rounds up
    EXPECT_EQ(te.renteDesimalOpploesning, 65535);
    EXPECT_EQ(te.Innfrielsesfaktor, 1.1);
    EXPECT_EQ(te.Trapperentetype, 0);

    TLaanDef dn;
    dn.DriftsSystem = 1;
    dn.renteAvrunding = 2;  // given by the caller: kept
    dn.resolveSettings(true, false);
    // Fields not given take profile 1's values. AnnuitetTermKorr is 2 here, against 1 under
    // profile 0.
    EXPECT_EQ(dn.IFO().AnnuitetTermKorr, 2);
    EXPECT_EQ(dn.renteAvrunding, 2);
    EXPECT_EQ(dn.RntRndFaktor, 0.01);
    EXPECT_EQ(dn.termbelAvrunding, 2);
    EXPECT_EQ(dn.annuitetBeregnType, 1);
    EXPECT_EQ(dn.termbelopReberegnHverTermin, 1);
    EXPECT_EQ(dn.Trapperentetype, 2);
    EXPECT_EQ(dn.relativKapitPer, 1);

    TLaanDef unknown;
    unknown.DriftsSystem = 7;
    // An unknown profile is reported by throwing, not by a return code. FAIL runs only if no
    // exception arrives.
    try {
        unknown.resolveSettings(false, false);
        FAIL() << "no error for an unknown profile";
    } catch (const ECalcError& e) {
        EXPECT_EQ(e.code(), 409);
    }
}

TEST_F(Definition, NewChangeLineClearsOneTimeItems) {
    auto& el = def.EL(0);
    el.xordinb = 100;
    el.xordutb = 200;
    el.endromk = 300;
    el.terminbelop = 5000;
    el.terminbelopAngitt = true;
    el.avdragsforfall = Datorec::ymd(2026, 1, 15);
    el.endringsdato = Datorec::ymd(2027, 1, 1);
    el.endringsrdato = 1234;
    // nyEndringslinje starts a change line from this one. The rate and term length carry over. The
    // dates, the one-time amounts and the given term amount are cleared, and erEndring is set.
    endringtype next = el.nyEndringslinje();
    EXPECT_TRUE(next.erEndring);
    EXPECT_EQ(next.rente[0].sats, 5);
    EXPECT_EQ(next.termlengde, 30);
    EXPECT_EQ(next.forfallsdato.L, 0u);
    EXPECT_EQ(next.avdragsforfall.L, 0u);
    EXPECT_EQ(next.endringsdato.L, 0u);
    EXPECT_EQ(next.endringsrdato, 0);
    EXPECT_EQ(next.xordinb + next.xordutb + next.endromk + next.terminbelop, 0);
    EXPECT_FALSE(next.terminbelopAngitt);
}

}  // namespace
