// Input preparation before a calculation: values completed and converted,
// the checks that stop a calculation, and the change lines it opens itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calc/loan/calc_loan.h"

using namespace mirvo::kjerne;
using namespace mirvo::loan;
using mirvo::finans::Datorec;

namespace {

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A loan given the input and calculated.
struct Beregnet {
    TCalcLoan c;
    uint16_t feil;
    explicit Beregnet(const std::u16string& input) {
        feil = c.Input(input);
        if (!feil) feil = c.kalkuler();
    }
};

constexpr char16_t kGrunnlag[] = u"LBELOP=1000000;RNTSATS=5;LOPETID=20;UTBDTO=15.01.2025";

// Every check that stops a calculation, beside a case that passes it.
TEST(LoanPrepare, ChecksThatStopTheCalculation) {
    const std::u16string g = kGrunnlag;
    const struct {
        std::u16string input;
        uint16_t code;
        const char* hvorfor;
    } tilfeller[] = {
        {g + u";FORFDTO=15.02.2025;FORFDTOAVDR=20.03.2025", 229, "repayment on another day of the month"},
        {g + u";TERMLEN=3;FORFDTO=15.03.2025;FORFDTOAVDR=15.05.2025", 229, "two months into a quarterly term"},
        {g + u";TERMLEN=3;FORFDTO=15.03.2025;FORFDTOAVDR=15.06.2025", 0, "one quarter on"},
        {g + u";KAPITREL=JA;RENTEBRGN=2;TERMLEN=3;KAPITPER=1", 334, "annuity, advance interest, monthly capitalisation"},
        {g + u";KAPITREL=JA;RENTEBRGN=2;TERMLEN=3;KAPITPER=1;LNTYPE=S", 0, "the same as a serial loan"},
        {g + u";KAPITREL=JA;RENTEBRGN=2;TERMLEN=3;KAPITPER=3", 0, "capitalised at the due dates"},
        {g + u";KAPITREL=JA;ENDRDTO=01.01.2027;RENTEBRGN=2;TERMLEN=3;KAPITPER=1", 330,
         "the same from a change date"},
        {g + u";NBSTR=25;SLUTTSALDO=100000", 338, "structure term and end balance"},
        {g + u";KAPITREL=JA;TERMLEN=3;KAPITPER=2", 339, "two-month capitalisation in quarterly terms"},
        {g + u";KAPITREL=JA;TERMLEN=6;KAPITPER=2", 0, "two-month capitalisation in half-yearly terms"},
        {u"LBELOP=1000000;NBSTR=25;TERMBELOP=5000;RNTSATS=5;UTBDTO=15.01.2025", 341,
         "structure term and term amount"},
        {u"TERMBELOP=3300;LOPETID=20;UNDERKURS=98;RNTSATS=5;UTBDTO=15.01.2025", 411,
         "loan amount solved for a loan paid out below par"},
        {g + u";UNDERKURS=101", 412, "issue price above 100"},
        {g + u";UNDERKURS=100", 0, "issue price of 100"},
        {g + u";ETBLGBPR=51", 413, "fee percent above 50"},
        {g + u";ETBLGBPR=50", 0, "fee percent of 50"},
        {g + u";RAMMELN=JA;ENDRDTO=01.01.2027;RNTSATS=6", 336, "framework rates with a change date"},
        {g + u";RAMMELN=JA", 0, "framework rates without one"},
        {u"DRIFTSSYS=DN;TERMBELOP=3300;LOPETID=20;RNTSATS=5;UTBDTO=15.01.2025", 222,
         "loan amount solved in the DN profile"},
        {u"TERMBELOP=3300;LOPETID=20;RNTSATS=5;UTBDTO=15.01.2025", 0, "the same in the TE profile"},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.hvorfor);
        Beregnet b(t.input);
        EXPECT_EQ(b.feil, t.code);
    }
}

// A unit loan's given term amount must agree with the amount the term gives
// to within half a percent either way.
TEST(LoanPrepare, UnitLoanTermAmountWithinHalfAPercent) {
    const std::u16string g =
        u"DRIFTSSYS=DN;LBELOP=1000000;RNTSATS=5;RNTSATS2=6;RNTTRINN2=500000;LOPETID=20;UTBDTO=15.01.2025";
    Beregnet uten(g);
    ASSERT_EQ(uten.feil, 0);
    const double A = uten.c.definisjon().NBLN.nlberegna.termbelop3;
    ASSERT_GT(A, 0);
    const double hoy = std::floor(A * 1.005), lav = std::ceil(A * 0.995);
    const struct {
        double termbelop;
        uint16_t code;
    } tilfeller[] = {{A, 0}, {hoy, 0}, {hoy + 1, 332}, {lav, 0}, {lav - 1, 332}, {A * 1.5, 332}};
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.termbelop);
        Beregnet b(g + u";TERMBELOP=" + u16(std::to_string(int64_t(t.termbelop))));
        EXPECT_EQ(b.feil, t.code);
        // The given amount is the unit loan's target, not a term amount.
        EXPECT_EQ(b.c.definisjon().EL(0).terminbelop, 0);
        EXPECT_EQ(b.c.definisjon().EL(0).enhetslnNyttTermBelop, int64_t(t.termbelop));
    }
}

// Amounts and periods given in parts, a fee in percent, the default terms.
TEST(LoanPrepare, ValuesCompletedFromTheirParts) {
    {
        Beregnet b(u"LBELOP=600000;LBELOP2=300000;LBELOP3=100000;RNTSATS=4;RNTSATS2=5;RNTSATS3=6;"
                   u"LOPETIDY=20;LOPETIDM=6;UTBDTO=15.01.2025");
        ASSERT_EQ(b.feil, 0);
        EXPECT_EQ(b.c.definisjon().IFO().laanebeloep, 1000000);
        EXPECT_EQ(b.c.definisjon().EL(0).rente[1].grense, 600000);
        EXPECT_EQ(b.c.definisjon().EL(0).rente[2].grense, 900000);
        EXPECT_TRUE(b.c.definisjon().trappeRenteLaan);
        EXPECT_EQ(b.c.definisjon().IFO().loepetid, 20 * 360 + 6 * 30);
        // Without a first due date or a term length: monthly, one month on.
        EXPECT_EQ(b.c.definisjon().EL(0).termlengde, 30);
        EXPECT_EQ(b.c.definisjon().EL(0).forfallsdato, Datorec::ymd(2025, 2, 15));
        EXPECT_EQ(b.c.definisjon().NBLN.nlberegna.innfridato, Datorec::ymd(2045, 7, 15));
        EXPECT_EQ(b.c.definisjon().totantterm, 246);
    }
    // Establishment fee in percent of the loan amount, rounded to whole
    // kroner with halves to even.
    const struct {
        const char16_t* input;
        double gebyr;
    } gebyrer[] = {
        {u"LBELOP=200000;ETBLGBPR=1,5", 3000},
        {u"LBELOP=201000;ETBLGBPR=0,25", 502},   // 502.5
        {u"LBELOP=203000;ETBLGBPR=0,25", 508},   // 507.5
        {u"LBELOP=150000;LBELOP2=50000;RNTSATS2=6;ETBLGBPR=1,5", 3000},  // of the whole amount
    };
    for (const auto& t : gebyrer) {
        SCOPED_TRACE(std::string(t.input, t.input + std::char_traits<char16_t>::length(t.input)));
        Beregnet b(std::u16string(t.input) + u";RNTSATS=5;LOPETID=10;UTBDTO=15.01.2025");
        ASSERT_EQ(b.feil, 0);
        EXPECT_EQ(b.c.definisjon().IFO().etablgebyr, t.gebyr);
    }
}

// A payoff date between two term dates: the loan gets a change line of its
// own from the day after the term before, with a short last term paid on
// the payoff date.
TEST(LoanPrepare, PayoffDateBetweenTermDates) {
    Beregnet b(u"LBELOP=500000;RNTSATS=5;UTBDTO=20.01.2025;INFRDTO=10.01.2035;RNTBROEK=360/360");
    ASSERT_EQ(b.feil, 0);
    ASSERT_GE(b.c.definisjon().plEnr, 1);
    EXPECT_EQ(b.c.definisjon().EL(0).endringsdato, Datorec::ymd(2034, 12, 21));
    // Line 0 runs to the next term date; the new line ends the loan on the 10th.
    EXPECT_EQ(b.c.definisjon().EL(0).innfrielsesdato, Datorec::ymd(2035, 1, 20));
    const endringtype& ny = b.c.definisjon().EL(1);
    EXPECT_TRUE(ny.automatiskEndring);
    EXPECT_TRUE(ny.erEndring);
    EXPECT_EQ(ny.forfallsdato, Datorec::ymd(2035, 1, 10));
    EXPECT_EQ(ny.innfrielsesdato, Datorec::ymd(2035, 1, 10));
    EXPECT_EQ(b.c.definisjon().NBLN.nlberegna.innfridato, Datorec::ymd(2035, 1, 10));
    // 119 whole terms up to 20.12.2034, then the short one.
    EXPECT_EQ(b.c.definisjon().totantterm, 120);
    // Prepared again, nothing more is added.
    const int linjer = b.c.definisjon().plEnr;
    EXPECT_EQ(b.c.kalkuler(), 0);
    EXPECT_EQ(b.c.definisjon().plEnr, linjer);
}

// A payoff date on a term date needs no line of its own.
TEST(LoanPrepare, PayoffDateOnATermDate) {
    Beregnet b(u"LBELOP=500000;RNTSATS=5;UTBDTO=20.01.2025;INFRDTO=20.01.2035;RNTBROEK=360/360");
    ASSERT_EQ(b.feil, 0);
    EXPECT_EQ(b.c.definisjon().plEnr, 0);
    EXPECT_EQ(b.c.definisjon().NBLN.nlberegna.innfridato, Datorec::ymd(2035, 1, 20));
    EXPECT_EQ(b.c.definisjon().totantterm, 120);
}

// The structure term: instalments as over the structure term, the loan
// ending on its own term's last term date through a line opened the day
// before; given by years or by a close-out date.
TEST(LoanPrepare, StructureTerm) {
    for (const char16_t* slutt : {u"LOPETID=20", u"INFRDTO=15.01.2045"}) {
        SCOPED_TRACE(std::string(slutt, slutt + std::char_traits<char16_t>::length(slutt)));
        Beregnet b(std::u16string(u"LBELOP=2000000;RNTSATS=5;NBSTRY=25;UTBDTO=15.01.2025;") + slutt);
        ASSERT_EQ(b.feil, 0);
        EXPECT_EQ(b.c.definisjon().IFO().loepetid, 25 * 360);
        EXPECT_EQ(b.c.definisjon().EL(0).innfrielsesdato.L, 0u);
        ASSERT_EQ(b.c.definisjon().plEnr, 1);
        EXPECT_EQ(b.c.definisjon().EL(0).endringsdato, Datorec::ymd(2045, 1, 14));
        EXPECT_TRUE(b.c.definisjon().EL(1).automatiskEndring);
        EXPECT_TRUE(b.c.definisjon().EL(1).erEndring);
        EXPECT_EQ(b.c.definisjon().EL(1).innfrielsesdato, Datorec::ymd(2045, 1, 15));
        EXPECT_EQ(b.c.definisjon().NBLN.nlberegna.innfridato, Datorec::ymd(2045, 1, 15));
        EXPECT_EQ(b.c.definisjon().totantterm, 240);
    }
}

}  // namespace
