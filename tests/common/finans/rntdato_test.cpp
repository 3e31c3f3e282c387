// Day numbers and calendar periods in the three conventions. Day numbers
// are days since 1 March 1952 counted from the calendar (365: without the
// 29 Februaries; 30/360: years of 360 and months of 30 days).
#include "common/finans/rntdato.h"

#include <cmath>

#include <gtest/gtest.h>

#include "common/utils/error.h"

using namespace mirvo::finans;
using mirvo::utils::EDatoUtenforOmraade;

namespace {

// Shorthand for building a calendar date in the tables.
Datorec D(int y, int m, int d) { return Datorec::ymd(y, m, d); }

// Maps each convention to initRntDato's arguments: 360 days, 365 days without the calendar, or 365
// days with it.
TRntDato conv(RDatoMode mode) {
    TRntDato r;
    switch (mode) {
        case RDatoMode::Dager360: r.initRntDato(360, false); break;
        case RDatoMode::Dager365: r.initRntDato(365, false); break;
        case RDatoMode::Kalender: r.initRntDato(365, true); break;
    }
    return r;
}

// The three conventions are built once and shared by every test below.
const TRntDato kal = conv(RDatoMode::Kalender);
const TRntDato d365 = conv(RDatoMode::Dager365);
const TRntDato d360 = conv(RDatoMode::Dager360);

TEST(RntDato, ConventionFromInit) {
    // A default-constructed object uses the calendar.
    EXPECT_EQ(TRntDato().rdatomode(), RDatoMode::Kalender);
    TRntDato r;
    // 360 selects the 30/360 convention even with the calendar flag set, and 366 with the flag
    // still gives the calendar.
    r.initRntDato(360, true);
    EXPECT_TRUE(r.rd360());
    r.initRntDato(365, false);
    EXPECT_EQ(r.rdatomode(), RDatoMode::Dager365);
    r.initRntDato(366, true);
    EXPECT_EQ(r.rdatomode(), RDatoMode::Kalender);
}

TEST(RntDato, DayNumbers) {
    // roundTrip is false where the date does not exist in the convention and shares its number
    // with the next day.
    struct Case {
        const TRntDato* c;
        Datorec d;
        int rd;
        bool roundTrip;
    } cases[] = {
        {&kal, D(1952, 3, 2), 1, true},      {&kal, D(2000, 1, 1), 17472, true},
        {&kal, D(2024, 2, 28), 26296, true}, {&kal, D(2024, 3, 1), 26298, true},
        {&kal, D(2131, 8, 5), 65535, true},  {&d365, D(2000, 1, 1), 17461, true},
        {&d365, D(2024, 2, 28), 26279, true}, {&d365, D(2024, 2, 29), 26280, false},
        {&d365, D(2024, 3, 1), 26280, true}, {&d365, D(2131, 9, 17), 65535, true},
        {&d360, D(2024, 1, 31), 25890, false}, {&d360, D(2024, 2, 1), 25890, true},
        {&d360, D(2024, 2, 28), 25917, true}, {&d360, D(2024, 2, 30), 25919, true},
        {&d360, D(2024, 3, 1), 25920, true}, {&d360, D(2134, 3, 16), 65535, true},
    };
    // In 30/360, 72 years of 360 days bring 1 March 2024 to 25920; 1 February is 30 earlier at
    // 25890, and 31 January lands on that same number. The 365 convention gives 72 × 365 = 26280,
    // shared with 29 February. The calendar adds the 18 leap days from 1956 to 2024, for 26298.
    for (auto c : cases) {
        EXPECT_EQ(c.c->dato2RDato(c.d), c.rd) << c.d.year() << "-" << c.d.month() << "-" << c.d.day();
        if (c.roundTrip) {
            EXPECT_EQ(c.c->rDato2Dato(TWordDate(c.rd)), c.d) << c.rd;
        }
    }
    for (const TRntDato* c : {&kal, &d365, &d360}) {
        EXPECT_EQ(c->dato2RDato(D(1952, 3, 1)), 0);  // the epoch looks like no date
        // A default Datorec and day number 0 map to each other in every convention.
        EXPECT_EQ(c->dato2RDato(Datorec()), 0);
        EXPECT_EQ(c->rDato2Dato(0), Datorec());
    }
}

TEST(RntDato, OutOfRangeIsCaughtNotAliased) {
    struct Case {
        const TRntDato* c;
        Datorec last;  // day number 65535
        Datorec after;
    } cases[] = {
        {&kal, D(2131, 8, 5), D(2131, 8, 6)},
        {&d365, D(2131, 9, 17), D(2131, 9, 18)},
        {&d360, D(2134, 3, 16), D(2134, 3, 17)},
    };
    for (auto c : cases) {
        // The last date is day number 65535; the next date must raise rather than come back as a
        // smaller number.
        EXPECT_TRUE(c.c->okrdato(c.last));
        EXPECT_FALSE(c.c->okrdato(c.after));
        EXPECT_THROW(c.c->dato2RDato(c.after), EDatoUtenforOmraade);
        EXPECT_TRUE(c.c->okrdato(D(1952, 3, 2)));
        // The epoch itself and anything before it lie outside the range.
        EXPECT_FALSE(c.c->okrdato(D(1952, 3, 1)));
        EXPECT_FALSE(c.c->okrdato(D(1952, 1, 15)));
        EXPECT_THROW(c.c->dato2RDato(D(1952, 1, 15)), EDatoUtenforOmraade);
        EXPECT_THROW(c.c->dato2RDato(D(2352, 6, 1)), EDatoUtenforOmraade);  // 400 years on
        // Stepping one month past day 65535, or two days back from day 1, raises too.
        EXPECT_THROW(c.c->addrMndr(1, 65535), EDatoUtenforOmraade);
        EXPECT_THROW(c.c->addrDager(-2, 1), EDatoUtenforOmraade);
        // Month 13 is no date and raises rather than rolling into the next year.
        EXPECT_THROW(c.c->dato2RDato(D(2024, 13, 1)), EDatoUtenforOmraade);
    }
    // Calendar serials are day numbers plus 19054 (serial 45352 is day 26298 below), so serial
    // 84590 would be day 65536, one past the range.
    EXPECT_THROW(kal.intdate2rdato(84590), EDatoUtenforOmraade);
}

TEST(RntDato, CalendarDaysAcross2100) {
    // 2100 is no leap year: day numbers stay equal to calendar days.
    EXPECT_EQ(kal.dato2RDato(D(2100, 3, 1)), 73110 - 19054);
    EXPECT_EQ(kal.dato2RDato(D(2100, 3, 1)) - kal.dato2RDato(D(2100, 2, 28)), 1);
    EXPECT_EQ(kal.intdate2rdato(73110), kal.dato2RDato(D(2100, 3, 1)));
    // From 31 January 2100 a one-month step ends on 28 February, the last day of a year without a
    // 29th.
    EXPECT_EQ(kal.rDato2Dato(kal.addrMndr(1, kal.dato2RDato(D(2100, 1, 31)))), D(2100, 2, 28));
    EXPECT_EQ(kal.getDaysInYear(kal.dato2RDato(D(2100, 6, 1))), 365);
    EXPECT_FALSE(kal.okrdato(D(2100, 2, 29)));
}

// Every day number of the range is the day after the one before it, counted
// with the Gregorian month lengths, and converts back to itself.
TEST(RntDato, EveryCalendarDayOfTheRange) {
    // Gregorian leap rule: every fourth year, except century years not divisible by 400.
    auto skuddaar = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    int y = 1952, m = 3, d = 1;
    // Starts at the epoch and advances one day before each check, so day number rd is compared
    // with the date rd days later; the 65535 steps end on 5 August 2131.
    for (int rd = 1; rd <= 0xFFFF; ++rd) {
        const int lengde[] = {31, skuddaar(y) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (++d > lengde[m - 1]) {
            d = 1;
            if (++m > 12) m = 1, ++y;
        }
        // ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(kal.rDato2Dato(TWordDate(rd)), D(y, m, d)) << rd;
        ASSERT_EQ(kal.dato2RDato(D(y, m, d)), rd);
    }
}

TEST(RntDato, ValidityPerConvention) {
    // 30/360 has no 31st but has a 30 February in every year, the 365 convention has no 29
    // February, and the calendar follows the Gregorian month lengths.
    EXPECT_FALSE(d360.okrdato(D(2024, 1, 31)));
    EXPECT_TRUE(d360.okrdato(D(2023, 2, 30)));
    EXPECT_FALSE(d365.okrdato(D(2024, 2, 29)));
    EXPECT_TRUE(d365.okrdato(D(2024, 2, 28)));
    EXPECT_TRUE(d365.okrdato(D(2024, 12, 31)));
    EXPECT_TRUE(kal.okrdato(D(2024, 2, 29)));
    EXPECT_FALSE(kal.okrdato(D(2023, 2, 29)));
    EXPECT_FALSE(kal.okrdato(D(2024, 4, 31)));
    EXPECT_FALSE(kal.okrdato(Datorec()));
}

TEST(RntDato, SerialsAndDateTimes) {
    // Calendar serials and day numbers differ by 19054. The 365 and 30/360 conventions map the
    // same serial to their own numbers, 26280 and 25920, and zero maps to zero both ways.
    EXPECT_EQ(kal.intdate2rdato(45352), 26298);  // 1 March 2024
    EXPECT_EQ(kal.rdato2intdate(26298), 45352);
    EXPECT_EQ(d365.intdate2rdato(45352), 26280);
    EXPECT_EQ(d365.rdato2intdate(26280), 45352);
    EXPECT_EQ(d360.intdate2rdato(45352), 25920);
    EXPECT_EQ(kal.intdate2rdato(0), 0);
    EXPECT_EQ(d365.rdato2intdate(0), 0);
    // 45351.9999995, a fraction of a second before midnight, counts as 1 March, and 45352.75, late
    // on that day, stays on 1 March.
    EXPECT_EQ(kal.datetime2rdato(45351.9999995), 26298);
    EXPECT_EQ(kal.datetime2rdato(45352.75), 26298);
    EXPECT_DOUBLE_EQ(kal.rdato2datetime(26298), 45352.0);
    // NaN is no day and raises.
    EXPECT_THROW(kal.datetime2rdato(NAN), EDatoUtenforOmraade);
}

TEST(RntDato, AddMonthsWithEndOfMonthRule) {
    struct Case {
        const TRntDato* c;
        Datorec from;
        int n;
        Datorec to;
    } cases[] = {
        {&kal, D(2024, 1, 31), 1, D(2024, 2, 29)},  {&kal, D(2023, 1, 31), 1, D(2023, 2, 28)},
        {&kal, D(2023, 3, 31), -1, D(2023, 2, 28)}, {&kal, D(2023, 1, 30), 1, D(2023, 2, 28)},
        {&kal, D(2024, 1, 29), 1, D(2024, 2, 29)},  {&kal, D(2023, 3, 31), 1, D(2023, 4, 30)},
        {&kal, D(2024, 2, 29), 12, D(2025, 2, 28)}, {&kal, D(2023, 8, 31), -6, D(2023, 2, 28)},
        {&kal, D(2023, 12, 31), 2, D(2024, 2, 29)}, {&kal, D(2023, 11, 15), 3, D(2024, 2, 15)},
        {&kal, D(2024, 5, 15), -17, D(2022, 12, 15)}, {&kal, D(2024, 1, 31), 0, D(2024, 1, 31)},
        {&d365, D(2024, 1, 31), 1, D(2024, 2, 28)}, {&d365, D(2024, 3, 31), 6, D(2024, 9, 30)},
    };
    // Month ends stay month ends: 31 January plus one month gives 29 February in 2024 and 28
    // February in 2023. A day past the target month's end, such as 30 January, is cut to that end,
    // while 29 January 2024 keeps its day. In the 365 convention February always has 28 days.
    for (auto c : cases) {
        EXPECT_EQ(c.c->rDato2Dato(c.c->addrMndr(c.n, c.c->dato2RDato(c.from))), c.to)
            << c.from.year() << "-" << c.from.month() << "-" << c.from.day() << " + " << c.n;
    }
    // In 30/360 a month is 30 day numbers, so one step adds 30 anywhere and twelve steps back
    // remove 360.
    for (int rd : {1, 25890, 40000}) EXPECT_EQ(d360.addrMndr(1, TWordDate(rd)), rd + 30);
    EXPECT_EQ(d360.addrMndr(-12, 25920), 25920 - 360);
}

// Term dates stepped as a series are the dates month stepping gives each
// term on its own, in every convention, from every day of a leap year (the
// ends of months included), for several term lengths, up to where the day
// numbers run out; a reference decoded in another convention too.
TEST(RntDato, TermDateSeriesAreSingleSteps) {
    // Compares up to 700 terms of addrMndrSerie, starting at term fra, with one addrMndr call per
    // term from the same reference. The series must match while it runs and must end exactly where
    // single stepping starts to raise.
    auto sammeSom = [](const TRntDato& c, const TRntDato::TMndRef& ref, int fra, int steg) {
        TWordDate serie[700];
        // n is how many terms the series wrote, at most 700.
        const int n = c.addrMndrSerie(ref, fra, steg, serie, 700);
        for (int i = 0; i < 700; ++i) {
            TWordDate enkelt = 0;
            bool finnes = true;
            try {
                enkelt = c.addrMndr((fra + i) * steg, ref.rd);
            } catch (const EDatoUtenforOmraade&) {
                finnes = false;
            }
            if (i < n) {
                if (!finnes || serie[i] != enkelt) return ::testing::AssertionFailure() << "term " << fra + i;
            } else if (finnes) {
                return ::testing::AssertionFailure() << "the series stopped at term " << fra + i;
            } else {
                // Both stopped together at the end of the range, so the later slots are not
                // checked.
                break;
            }
        }
        return ::testing::AssertionSuccess();
    };
    // Uses every day of 2024 as reference, month ends and 29 February included, in each
    // convention, with monthly, quarterly and yearly steps starting at the first or the eighth
    // term.
    for (const TRntDato* c : {&kal, &d365, &d360})
        for (TWordDate rd = c->dato2RDato(D(2024, 1, 1)); rd <= c->dato2RDato(D(2024, 12, 31)); ++rd)
            for (int steg : {1, 3, 12})
                for (int fra : {0, 7}) ASSERT_TRUE(sammeSom(*c, c->mndRef(rd), fra, steg)) << rd << " " << steg;
    // Near the end of the range the series stops where stepping throws.
    for (const TRntDato* c : {&kal, &d360}) {
        // Monthly terms from 31 October 2120 run out after about 130 steps. Term 100 at six-month
        // steps lies 50 years on, past the range, so that series must be empty.
        const TWordDate sent = c->dato2RDato(D(2120, 10, 31));
        EXPECT_TRUE(sammeSom(*c, c->mndRef(sent), 0, 1));
        EXPECT_TRUE(sammeSom(*c, c->mndRef(sent), 100, 6));
    }
    // A reference decoded in the calendar, stepped in the 365-day convention.
    EXPECT_TRUE(sammeSom(d365, kal.mndRef(kal.dato2RDato(D(2024, 1, 31))), 0, 1));
    // By hand: from 31 January 2024 the monthly terms fall on the last days.
    TWordDate t[4];
    // Terms 1 to 4 from 31 January 2024 land on the last day of each month.
    ASSERT_EQ(kal.addrMndrSerie(kal.mndRef(kal.dato2RDato(D(2024, 1, 31))), 1, 1, t, 4), 4);
    EXPECT_EQ(kal.rDato2Dato(t[0]), D(2024, 2, 29));
    EXPECT_EQ(kal.rDato2Dato(t[1]), D(2024, 3, 31));
    EXPECT_EQ(kal.rDato2Dato(t[2]), D(2024, 4, 30));
    EXPECT_EQ(kal.rDato2Dato(t[3]), D(2024, 5, 31));
}

TEST(RntDato, PeriodBetweenDates) {
    int d, m, y;
    // From 15 January 2023 to 20 March 2025 is two years, two months and five days.
    kal.calcTidsrom(D(2023, 1, 15), D(2025, 3, 20), d, m, y);
    EXPECT_EQ((std::array{y, m, d}), (std::array{2, 2, 5}));
    // Day borrow: 20 Jan to 15 Mar is 1 month (to 20 Feb) and the days from there.
    kal.calcTidsrom(D(2023, 1, 20), D(2023, 3, 15), d, m, y);
    // From 20 February to 15 March 2023 is 8 + 15 = 23 days. In 30/360 February has 30 days,
    // giving 10 + 15 = 25.
    EXPECT_EQ((std::array{y, m, d}), (std::array{0, 1, 23}));
    d360.calcTidsrom(D(2023, 1, 20), D(2023, 3, 15), d, m, y);
    EXPECT_EQ((std::array{y, m, d}), (std::array{0, 1, 25}));
    // Across the new year: 11 days to 31 December and 10 more.
    kal.calcTidsrom(D(2023, 12, 20), D(2024, 1, 10), d, m, y);
    EXPECT_EQ((std::array{y, m, d}), (std::array{0, 0, 21}));

    // The day-number overload folds years into months: 2 × 12 + 2 = 26.
    kal.calcTidsrom(kal.dato2RDato(D(2023, 1, 15)), kal.dato2RDato(D(2025, 3, 20)), d, m);
    EXPECT_EQ(m, 26);
    EXPECT_EQ(d, 5);
    // With two day numbers it returns their difference, and a start of 0, which is no date, gives
    // 0.
    EXPECT_EQ(kal.calcTidsrom(TWordDate(100), TWordDate(130)), 30);
    EXPECT_EQ(kal.calcTidsrom(TWordDate(0), TWordDate(130)), 0);
}

TEST(RntDato, CalendarPeriods) {
    const TWordDate aug15 = kal.dato2RDato(D(2024, 8, 15));
    // From 15 August 2024 the year starts on 1 January, the month on 1 August, and both the
    // quarter and the half-year on 1 July.
    EXPECT_EQ(kal.rDato2Dato(kal.rd_1stjanuar(aug15)), D(2024, 1, 1));
    EXPECT_EQ(kal.rDato2Dato(kal.rd_1stimnd(aug15)), D(2024, 8, 1));
    EXPECT_EQ(kal.rDato2Dato(kal.rd_1stiKvartal(aug15)), D(2024, 7, 1));
    EXPECT_EQ(kal.rDato2Dato(kal.rd_1stiHalvaar(aug15)), D(2024, 7, 1));
    EXPECT_EQ(kal.rDato2Dato(kal.rd_1stiHalvaar(kal.dato2RDato(D(2024, 2, 15)))), D(2024, 1, 1));
    EXPECT_EQ(kal.rDato2Dato(kal.nesteNyttaar(aug15)), D(2025, 1, 1));
    // In 30/360, 30 December is the last day of the year, so the next new year follows it.
    EXPECT_EQ(d360.rDato2Dato(d360.nesteNyttaar(d360.dato2RDato(D(2024, 12, 30)))), D(2025, 1, 1));
    EXPECT_EQ(kal.getYear(aug15), 2024);
    EXPECT_EQ(kal.getMonth(aug15), 8);
    // getQuarter gives the first month of the quarter, 7 for August, while getHalfYear gives the
    // half's ordinal, 2.
    EXPECT_EQ(kal.getQuarter(aug15), 7);
    EXPECT_EQ(kal.getHalfYear(aug15), 2);

    const TWordDate sep30 = kal.dato2RDato(D(2024, 9, 30));
    const TWordDate lastYear = kal.dato2RDato(D(2023, 8, 15));
    // August and September share a quarter, a half-year and a year but not a month; the same month
    // a year earlier shares none of them.
    EXPECT_FALSE(kal.isSameMonth(aug15, sep30));
    EXPECT_TRUE(kal.isSameQuarter(aug15, sep30));
    EXPECT_TRUE(kal.isSameHalfYear(aug15, sep30));
    EXPECT_TRUE(kal.isSameYear(aug15, sep30));
    EXPECT_FALSE(kal.isSameMonth(aug15, lastYear));
    EXPECT_FALSE(kal.isSameQuarter(aug15, lastYear));
    EXPECT_FALSE(kal.isSameHalfYear(aug15, lastYear));
    EXPECT_FALSE(kal.isSameYear(aug15, lastYear));
}

TEST(RntDato, PeriodLengths) {
    struct Case {
        Datorec d;
        // Each array holds the lengths for 30/360, 365 and the calendar, in the order of convs.
        int mnd[3], kv[3], halv[3], aar[3];  // 30/360, 365, calendar
    } cases[] = {
        {D(2024, 2, 10), {30, 28, 29}, {90, 90, 91}, {180, 181, 182}, {360, 365, 366}},
        {D(2023, 2, 10), {30, 28, 28}, {90, 90, 90}, {180, 181, 181}, {360, 365, 365}},
        {D(2024, 5, 31), {30, 31, 31}, {90, 91, 91}, {180, 181, 182}, {360, 365, 366}},
        {D(2024, 8, 1), {30, 31, 31}, {90, 92, 92}, {180, 184, 184}, {360, 365, 366}},
        {D(2024, 11, 30), {30, 30, 30}, {90, 92, 92}, {180, 184, 184}, {360, 365, 366}},
    };
    const TRntDato* convs[3] = {&d360, &d365, &kal};
    // The calendar's first quarter of 2024 has 31 + 29 + 31 = 91 days and its first half 182. From
    // August the third quarter has 31 + 31 + 30 = 92 days and the second half 184. 30/360 stays at
    // 30, 90, 180 and 360.
    for (auto c : cases) {
        for (int i = 0; i < 3; ++i) {
            // Each convention numbers the same date its own way, so the day number is taken per
            // convention.
            const TWordDate rd = convs[i]->dato2RDato(c.d);
            EXPECT_EQ(convs[i]->getDaysInMonth(rd), c.mnd[i]) << i << " " << c.d.month();
            EXPECT_EQ(convs[i]->getDaysInQuarter(rd), c.kv[i]) << i << " " << c.d.month();
            EXPECT_EQ(convs[i]->getDaysInHalfYear(rd), c.halv[i]) << i << " " << c.d.month();
            EXPECT_EQ(convs[i]->getDaysInYear(rd), c.aar[i]) << i << " " << c.d.month();
        }
    }
}

TEST(RntDato, MeanPeriodLengths) {
    auto rd = [](const TRntDato& c, int y, int m, int d) { return c.dato2RDato(D(y, m, d)); };
    // A full February gives its own length: 29 in the calendar and 28 in the 365 convention.
    // January and February 2024 together average (31 + 29) / 2 = 30.
    EXPECT_DOUBLE_EQ(kal.getAverageDaysPrMonth(rd(kal, 2024, 2, 1), rd(kal, 2024, 3, 1)), 29);
    EXPECT_DOUBLE_EQ(d365.getAverageDaysPrMonth(rd(d365, 2024, 2, 1), rd(d365, 2024, 3, 1)), 28);
    EXPECT_DOUBLE_EQ(kal.getAverageDaysPrMonth(rd(kal, 2024, 1, 1), rd(kal, 2024, 3, 1)), 30);
    // 17 of January's 31 days and 14 of February's 29.
    EXPECT_DOUBLE_EQ(kal.getAverageDaysPrMonth(rd(kal, 2024, 1, 15), rd(kal, 2024, 2, 15)),
                     31 / (17.0 / 31 + 14.0 / 29));
    // The first half of 2024 averages 182 / 2 = 91 days per quarter, and 2024's halves average
    // (182 + 184) / 2 = 183.
    EXPECT_DOUBLE_EQ(kal.getAverageDaysPrQuarter(rd(kal, 2024, 1, 1), rd(kal, 2024, 7, 1)), 91);
    EXPECT_DOUBLE_EQ(kal.getAverageDaysPrHalfYear(rd(kal, 2024, 1, 1), rd(kal, 2025, 1, 1)), 183);
    EXPECT_DOUBLE_EQ(kal.getAverageDaysPrYear(rd(kal, 2024, 1, 1), rd(kal, 2025, 1, 1)), 366);
    // 184 days fall in 2023's 365 and 182 in 2024's 366, and the 366 days are spread over those
    // two fractions of a year.
    EXPECT_DOUBLE_EQ(kal.getAverageDaysPrYear(rd(kal, 2023, 7, 1), rd(kal, 2024, 7, 1)),
                     366 / (184.0 / 365 + 182.0 / 366));
    EXPECT_DOUBLE_EQ(d365.getAverageDaysPrYear(rd(d365, 2023, 7, 1), rd(d365, 2024, 7, 1)), 365);
    // 30/360 gives its fixed lengths for any span.
    EXPECT_DOUBLE_EQ(d360.getAverageDaysPrMonth(100, 200), 30);
    EXPECT_DOUBLE_EQ(d360.getAverageDaysPrQuarter(100, 200), 90);
    EXPECT_DOUBLE_EQ(d360.getAverageDaysPrHalfYear(100, 200), 180);
    EXPECT_DOUBLE_EQ(d360.getAverageDaysPrYear(100, 200), 360);
    // An empty span, with equal start and end, raises.
    EXPECT_THROW(kal.getAverageDaysPrMonth(200, 200), std::invalid_argument);
}

TEST(RntDato, YearsBetweenDates) {
    auto rd = [](const TRntDato& c, int y, int m, int d) { return c.dato2RDato(D(y, m, d)); };
    // Whole calendar years count as whole, and a part year counts its days over that year's
    // length.
    EXPECT_DOUBLE_EQ(kal.calcAntAar(rd(kal, 2023, 1, 1), rd(kal, 2025, 1, 1)), 2);
    EXPECT_DOUBLE_EQ(kal.calcAntAar(rd(kal, 2023, 7, 1), rd(kal, 2024, 7, 1)), 184.0 / 365 + 182.0 / 366);
    // In 30/360, 1 July to 1 July is exactly one year, and equal dates give zero.
    EXPECT_DOUBLE_EQ(d360.calcAntAar(rd(d360, 2023, 7, 1), rd(d360, 2024, 7, 1)), 1);
    EXPECT_DOUBLE_EQ(kal.calcAntAar(rd(kal, 2023, 7, 1), rd(kal, 2023, 7, 1)), 0);
    // Near the end of the range the next new year is past 65535.
    EXPECT_DOUBLE_EQ(kal.calcAntAar(rd(kal, 2131, 1, 1), rd(kal, 2131, 7, 2)), 182.0 / 365);
}

TEST(RntDato, TermDatesAroundADate) {
    auto rd = [](int y, int m, int d) { return kal.dato2RDato(D(y, m, d)); };
    // Returns the term dates on each side of the date, stepping from the reference by the given
    // day count read as months: 30 is monthly and 90 quarterly. 15 April falls between the 31
    // March and 30 April terms.
    EXPECT_EQ(kal.naermesteTerminDato(rd(2024, 1, 31), rd(2024, 4, 15), 30),
              (TClosestResult{rd(2024, 3, 31), rd(2024, 4, 30)}));
    EXPECT_EQ(kal.naermesteTerminDato(rd(2024, 1, 31), rd(2024, 8, 1), 90),
              (TClosestResult{rd(2024, 7, 31), rd(2024, 10, 31)}));
    // A date before the reference gets the reference on both sides.
    EXPECT_EQ(kal.naermesteTerminDato(rd(2024, 1, 31), rd(2024, 1, 10), 30),
              (TClosestResult{rd(2024, 1, 31), rd(2024, 1, 31)}));
    // 29 is not an accepted term length and raises.
    EXPECT_THROW(kal.naermesteTerminDato(rd(2024, 1, 31), rd(2024, 4, 15), 29), std::invalid_argument);
    // "Never" lies beyond every candidate: an error, not an endless loop.
    EXPECT_THROW(kal.naermesteTerminDato(rd(2024, 1, 31), kNever, 30), EDatoUtenforOmraade);
}

TEST(RntDato, PeriodTexts) {
    struct Case {
        Datorec from, to;
        // System texts always show all three parts. Plain texts drop zero parts at either end but
        // keep a zero between two others. A lone part is written out in full, as in "10 dager" or
        // "2 months".
        std::u16string_view sysNo, sysEn, no, en;
    } cases[] = {
        {D(2023, 1, 15), D(2025, 3, 20), u"2år 2mdr 5dgr", u"2Y 2M 5D", u"2 år, 2 mnd og 5 dg",
         u"2 years, 2 months and 5 days"},
        {D(2023, 1, 15), D(2024, 1, 15), u"1år 0mdr 0dgr", u"1Y 0M 0D", u"1 år", u"1 year"},
        {D(2023, 1, 15), D(2024, 4, 15), u"1år 3mdr 0dgr", u"1Y 3M 0D", u"1 år og 3 mnd", u"1 year and 3 months"},
        {D(2023, 1, 15), D(2024, 1, 19), u"1år 0mdr 4dgr", u"1Y 0M 4D", u"1 år, 0 mnd og 4 dg",
         u"1 year, 0 month and 4 days"},
        {D(2024, 1, 15), D(2024, 4, 16), u"0år 3mdr 1dgr", u"0Y 3M 1D", u"3 mnd og 1 dg", u"3 months and 1 day"},
        {D(2024, 1, 15), D(2024, 1, 25), u"0år 0mdr 10dgr", u"0Y 0M 10D", u"10 dager", u"10 days"},
        {D(2024, 1, 15), D(2024, 1, 16), u"0år 0mdr 1dgr", u"0Y 0M 1D", u"1 dag", u"1 day"},
        {D(2024, 1, 15), D(2024, 3, 15), u"0år 2mdr 0dgr", u"0Y 2M 0D", u"2 måneder", u"2 months"},
        {D(2024, 1, 15), D(2024, 2, 15), u"0år 1mdr 0dgr", u"0Y 1M 0D", u"1 måned", u"1 month"},
    };
    for (auto c : cases) {
        EXPECT_EQ(kal.periodToStr(c.from, c.to, pfSystem_no), c.sysNo);
        EXPECT_EQ(kal.periodToStr(c.from, c.to, pfSystem_en), c.sysEn);
        EXPECT_EQ(kal.periodToStr(c.from, c.to, pfText_no), c.no);
        EXPECT_EQ(kal.periodToStr(c.from, c.to, pfText_en), c.en);
    }
}

TEST(RntDato, DateText) {
    // Day number 26298 is 1 March 2024, and 0 is no date and gives empty text.
    EXPECT_EQ(kal.rdatostr(26298, u"DD.MM.YYYY"), u"01.03.2024");
    EXPECT_EQ(kal.rdatostr(0, u"DD.MM.YYYY"), u"");
}

}  // namespace
