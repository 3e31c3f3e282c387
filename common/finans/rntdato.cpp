#include "common/finans/rntdato.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "common/finans/rente360.h"
#include "common/text/numtext.h"
#include "common/utils/dates.h"
#include "common/utils/error.h"

namespace mirvo::finans {
namespace {

using utils::EDatoUtenforOmraade;

constexpr int kEpochYear = 1952;        // day number 0 is 1 March 1952
constexpr TIntDate kEpochSerial = 19054;  // serial of 1 March 1952

constexpr int32_t floorDiv(int32_t a, int32_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Calendar days counted from 1 March of year 0 (Gregorian, with the 400-year
// rule, so that 2100 has no 29 February).
constexpr int32_t gregorianDays(int32_t yearFromMarch, int32_t mnd, int32_t dag) {
    const int32_t era = floorDiv(yearFromMarch, 400);
    const int32_t yoe = yearFromMarch - era * 400;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + (153 * mnd + 2) / 5 + dag;
}
constexpr int32_t kEpochDays = gregorianDays(kEpochYear, 0, 0);

// Day numbers of 1 March of the March-based years 0..kAarITabell from the
// epoch: every date of the 16-bit range and a margin around it, looked up
// instead of worked out through the 400-year cycle.
constexpr int kAarITabell = 200;
constexpr auto kMarsStart = [] {
    std::array<int32_t, kAarITabell + 1> t{};
    for (int c = 0; c <= kAarITabell; ++c) t[size_t(c)] = gregorianDays(kEpochYear + c, 0, 0) - kEpochDays;
    return t;
}();

// Days from 1 March to the first of each March-based month: (153 * mnd + 2) / 5.
constexpr std::array<int16_t, 12> kMndStart = {0, 31, 61, 92, 122, 153, 184, 214, 245, 275, 306, 337};
// The March-based month of each day of a March-based year: (5 * r + 2) / 153.
constexpr auto kMndAvDag = [] {
    std::array<uint8_t, 366> t{};
    for (int r = 0, mnd = 0; r < 366; ++r) {
        while (mnd < 11 && kMndStart[size_t(mnd + 1)] <= r) ++mnd;
        t[size_t(r)] = uint8_t(mnd);
    }
    return t;
}();
constexpr bool tabelleneStemmer() {
    for (int mnd = 0; mnd < 12; ++mnd)
        if (kMndStart[size_t(mnd)] != (153 * mnd + 2) / 5) return false;
    for (int r = 0; r < 366; ++r)
        if (kMndAvDag[size_t(r)] != (5 * r + 2) / 153 ||
            r - kMndStart[kMndAvDag[size_t(r)]] != ((5 * r + 2) % 153) / 5)
            return false;
    return true;
}
static_assert(tabelleneStemmer());

// The first day of each March-based month of the table's years, at index
// c * 12 + mnd, as a day number and as a calendar date (one margin month
// after the last). A day number of those years is found from an estimate
// (months are 30.436875 days long on average, 4800 of them in 146097 days),
// and its date is its month's first day plus the days since.
constexpr int kMndITabell = kAarITabell * 12;
struct TMndStart {
    int32_t dag;
    uint32_t dato;  // Datorec::L
};
constexpr auto kMaaneder = [] {
    std::array<TMndStart, kMndITabell + 2> t{};
    for (int k = 0; k < kMndITabell + 2; ++k) {
        const int c = k / 12, mnd = k % 12;
        t[size_t(k)].dag = gregorianDays(kEpochYear + c, mnd, 0) - kEpochDays;
        t[size_t(k)].dato = mnd + 2 < 12 ? Datorec::ymd(kEpochYear + c, mnd + 3, 1).L
                                         : Datorec::ymd(kEpochYear + c + 1, mnd - 9, 1).L;
    }
    return t;
}();
constexpr int32_t kTabellSlutt = kMaaneder[size_t(kMndITabell)].dag;  // 1 March after the table's years

// The month of day number rd, 0 <= rd < kTabellSlutt. The estimate is
// (rd + 2) * 4800 / 146097 as a product and a shift: from two days on, the
// months' uneven lengths never put it behind the month of rd, nor more than
// one month ahead.
constexpr int mndIndeks(int32_t rd) {
    const int k = int((uint64_t(rd + 2) * 551211) >> 24);
    return k - (kMaaneder[size_t(k)].dag > rd);
}
constexpr bool maanedeneStemmer() {
    for (int k = 0; k < kMndITabell; ++k)
        if (kMaaneder[size_t(k)].dag != kMarsStart[size_t(k / 12)] + kMndStart[size_t(k % 12)]) return false;
    return kTabellSlutt == kMarsStart[kAarITabell];
}
static_assert(maanedeneStemmer());
// Every day of the table's years finds its month (in parts, each within what
// a compiler evaluates at compile time).
constexpr bool maanedenTreffes(int32_t fra, int32_t til) {
    for (int32_t rd = fra; rd < til && rd < kTabellSlutt; ++rd) {
        const int k = mndIndeks(rd);
        if (k < 0 || k >= kMndITabell || kMaaneder[size_t(k)].dag > rd || kMaaneder[size_t(k + 1)].dag <= rd)
            return false;
    }
    return true;
}
static_assert(maanedenTreffes(0, 15000) && maanedenTreffes(15000, 30000));
static_assert(maanedenTreffes(30000, 45000) && maanedenTreffes(45000, 60000));
static_assert(maanedenTreffes(60000, kTabellSlutt));

std::u16string padLeft2(std::u16string s) {
    while (s.size() < 2) s.insert(s.begin(), u' ');
    return s;
}

}  // namespace

TRntDato::TRntDato() { initRntDato(365, true); }

void TRntDato::initRntDato(int16_t dagerPrAar, bool medSkuddag) {
    if (dagerPrAar <= 360)
        FRdatomode = RDatoMode::Dager360;
    else
        FRdatomode = medSkuddag ? RDatoMode::Kalender : RDatoMode::Dager365;
}

// --- Day numbers --------------------------------------------------------

// A date of the table's years in the calendar, the usual case, inline;
// the rest the long way.
inline int32_t TRntDato::encode(MarchDate m) const {
    if (FRdatomode == RDatoMode::Kalender && m.c >= 0 && m.c < kAarITabell && unsigned(m.mnd) < 12)
        return kMarsStart[size_t(m.c)] + kMndStart[size_t(m.mnd)] + m.dag;
    return encodeLangt(m);
}

int32_t TRntDato::encodeLangt(MarchDate m) const {
    switch (FRdatomode) {
        case RDatoMode::Dager360: return m.c * 360 + m.mnd * 30 + m.dag;
        case RDatoMode::Dager365: return (153 * m.mnd + 2) / 5 + 365 * m.c + m.dag;
        case RDatoMode::Kalender: break;
    }
    if (m.c >= 0 && m.c < kAarITabell) return kMarsStart[size_t(m.c)] + (153 * m.mnd + 2) / 5 + m.dag;
    return gregorianDays(m.c + kEpochYear, m.mnd, m.dag) - kEpochDays;
}

inline TRntDato::MarchDate TRntDato::decode(int32_t rd) const {
    int32_t c = 0, r = 0;
    switch (FRdatomode) {
        case RDatoMode::Dager360:
            c = floorDiv(rd, 360);
            r = rd - c * 360;
            return {c, r / 30, r % 30};
        case RDatoMode::Dager365:
            c = floorDiv(rd, 365);
            r = rd - c * 365;
            break;
        case RDatoMode::Kalender: {
            if (rd >= 0 && rd < kTabellSlutt) {
                const int k = mndIndeks(rd);
                return {k / 12, k % 12, rd - kMaaneder[size_t(k)].dag};
            }
            const int32_t z = rd + kEpochDays;
            const int32_t era = floorDiv(z, 146097);
            const int32_t doe = z - era * 146097;
            const int32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
            c = era * 400 + yoe - kEpochYear;
            r = doe - (365 * yoe + yoe / 4 - yoe / 100);
            break;
        }
    }
    const int mnd = kMndAvDag[size_t(r)];
    return {c, mnd, r - kMndStart[size_t(mnd)]};
}

int32_t TRntDato::wideFromDate(int year, int month0, int day0) const {
    // Years run from March so that a leap day is the last day of its year.
    if (month0 >= 2) return encode({year - kEpochYear, month0 - 2, day0});
    return encode({year - 1 - kEpochYear, month0 + 10, day0});
}

Datorec TRntDato::wideToDate(int32_t rd) const {
    if (FRdatomode == RDatoMode::Kalender && rd >= 0 && rd < kTabellSlutt) {
        // The day field is the lowest byte: the month's first plus the days since.
        const TMndStart& mnd = kMaaneder[size_t(mndIndeks(rd))];
        return Datorec(mnd.dato + uint32_t(rd - mnd.dag));
    }
    const MarchDate m = decode(rd);
    if (m.mnd + 2 < 12) return Datorec::ymd(m.c + kEpochYear, m.mnd + 3, m.dag + 1);
    return Datorec::ymd(m.c + kEpochYear + 1, m.mnd - 9, m.dag + 1);
}

TWordDate TRntDato::checked(int64_t rd) {
    if (rd < 0 || rd > 0xFFFF) throw EDatoUtenforOmraade();
    return TWordDate(rd);
}

TWordDate TRntDato::dato2RDato(Datorec d) const {
    if (d.missing()) return kNoDate;
    if (d.FMnt() < 0 || d.FMnt() > 11 || d.FDay() < 0 || d.FDay() > 30) throw EDatoUtenforOmraade();
    return checked(wideFromDate(d.year(), d.FMnt(), d.FDay()));
}

Datorec TRntDato::rDato2Dato(TWordDate rd) const {
    if (rd == kNoDate) return Datorec();
    return wideToDate(rd);
}

TWordDate TRntDato::intdate2rdato(TIntDate serial) const {
    if (serial == 0) return kNoDate;
    if (FRdatomode == RDatoMode::Kalender) return checked(int64_t(serial) - kEpochSerial);
    return dato2RDato(utils::intdate2dato(serial));
}

TIntDate TRntDato::rdato2intdate(TWordDate rd) const {
    if (rd == kNoDate) return 0;
    if (FRdatomode == RDatoMode::Kalender) return TIntDate(rd) + kEpochSerial;
    return utils::dato2intdate(rDato2Dato(rd));
}

TWordDate TRntDato::datetime2rdato(double dt) const {
    const double day = std::floor(dt + 0.000001);
    if (!(std::fabs(day) < 1e9)) throw EDatoUtenforOmraade();
    return intdate2rdato(TIntDate(day));
}

double TRntDato::rdato2datetime(TWordDate rd) const { return double(rdato2intdate(rd)); }

TWordDate TRntDato::getrsysdato() const { return dato2RDato(utils::dagensDato()); }

// --- Arithmetic ---------------------------------------------------------

TWordDate TRntDato::addrDager(int dager, TWordDate rd) const { return checked(int64_t(rd) + dager); }

TWordDate TRntDato::addrMndr(int maaneder, TWordDate rd) const {
    if (FRdatomode == RDatoMode::Kalender) {
        // A day every month has, months on in the table: the month's first
        // plus the day.
        const int k = mndIndeks(rd);
        const int32_t dag = rd - kMaaneder[size_t(k)].dag;
        const int64_t til = int64_t(k) + maaneder;
        if (dag < 28 && til >= 0 && til < kMndITabell) return checked(kMaaneder[size_t(til)].dag + dag);
    }
    return addrMndrFra(mndRef(rd), maaneder);
}

TRntDato::TMndRef TRntDato::mndRef(TWordDate rd) const {
    TMndRef ref;
    ref.rd = rd;
    ref.mode = FRdatomode;
    if (!rd360()) {
        const MarchDate m = decode(rd);
        ref.c = m.c;
        ref.mnd = m.mnd;
        ref.dag = m.dag;
    }
    return ref;
}

TWordDate TRntDato::addrMndrFra(const TMndRef& ref, int maaneder) const {
    if (ref.mode != FRdatomode) return addrMndr(maaneder, ref.rd);
    if (rd360()) return checked(int64_t(ref.rd) + 30 * int64_t(maaneder));
    MarchDate m{ref.c, ref.mnd, ref.dag};
    const int total = m.mnd + maaneder;
    const int carry = floorDiv(total, 12);
    m.mnd = total - carry * 12;
    m.c += carry;
    int32_t r = encode(m);
    // A 29th-31st may have run past the end of a shorter month: step back
    // to that month's last day.
    const bool tilFebruar = m.mnd == 11;
    if ((m.dag >= 28 && tilFebruar) || m.dag == 30) {
        const int dag = decode(r).dag;
        if (dag <= 10) r -= dag + 1;
    }
    return checked(r);
}

int TRntDato::addrMndrSerie(const TMndRef& ref, int fra, int steg, TWordDate* ut, int antall) const {
    int n = 0;
    if (ref.mode != FRdatomode) {
        // Decoded in another convention: each date the long way.
        try {
            for (; n < antall; ++n) ut[n] = addrMndrFra(ref, (fra + n) * steg);
        } catch (const EDatoUtenforOmraade&) {
        }
        return n;
    }
    if (rd360()) {
        for (; n < antall; ++n) {
            const int64_t r = int64_t(ref.rd) + 30 * (int64_t(fra + n) * steg);
            if (r < 0 || r > 0xFFFF) break;
            ut[n] = TWordDate(r);
        }
        return n;
    }
    // As addrMndrFra, with the month carried forward instead of divided out.
    const int total = ref.mnd + fra * steg;
    const int carry = floorDiv(total, 12);
    MarchDate m{ref.c + carry, total - carry * 12, ref.dag};
    if (FRdatomode == RDatoMode::Kalender && m.dag < 28 && steg > 0) {
        // A day every month has: no end-of-month rule, each date its month's
        // first plus the day, as long as the months are in the table.
        int k = m.c * 12 + m.mnd;
        if (k >= 0) {
            // As many as are in the table.
            const int iTabellen = k < kMndITabell ? (kMndITabell - 1 - k) / steg + 1 : 0;
            for (const int slutt = std::min(antall, iTabellen); n < slutt; ++n, k += steg) {
                const int32_t r = kMaaneder[size_t(k)].dag + m.dag;
                if (r > 0xFFFF) return n;
                ut[n] = TWordDate(r);
            }
        }
        m.c = floorDiv(k, 12);
        m.mnd = k - m.c * 12;
    }
    for (; n < antall; ++n) {
        int32_t r = encode(m);
        const bool tilFebruar = m.mnd == 11;
        if ((m.dag >= 28 && tilFebruar) || m.dag == 30) {
            const int dag = decode(r).dag;
            if (dag <= 10) r -= dag + 1;
        }
        if (r < 0 || r > 0xFFFF) break;
        ut[n] = TWordDate(r);
        for (m.mnd += steg; m.mnd >= 12; m.mnd -= 12) ++m.c;
    }
    return n;
}

void TRntDato::calcTidsrom(Datorec fra, Datorec til, int& dager, int& mnd, int& aar) const {
    aar = til.year() - fra.year();
    mnd = til.FMnt() - fra.FMnt();
    dager = til.FDay() - fra.FDay();
    if (mnd < 0) {
        --aar;
        mnd += 12;
    }
    if (dager < 0) {
        if (--mnd < 0) {
            --aar;
            mnd += 12;
        }
        Datorec flyttet = fra;
        addMndr360(aar * 12 + mnd, flyttet);
        dager = int(dato2RDato(til)) - int(dato2RDato(flyttet));
    }
}

void TRntDato::calcTidsrom(TWordDate fra, TWordDate til, int& dager, int& mnd) const {
    int aar = 0;
    calcTidsrom(rDato2Dato(fra), rDato2Dato(til), dager, mnd, aar);
    mnd += 12 * aar;
}

int TRntDato::calcTidsrom(TWordDate fra, TWordDate til) const {
    if (fra == kNoDate || til == kNoDate) return 0;
    return int(til) - int(fra);
}

// --- Calendar periods ---------------------------------------------------

int32_t TRntDato::firstOf(Periode p, int32_t rd) const {
    const Datorec d = wideToDate(rd);
    int m0 = d.FMnt();
    switch (p) {
        case Periode::Maaned: break;
        case Periode::Kvartal: m0 = m0 / 3 * 3; break;
        case Periode::Halvaar: m0 = m0 / 6 * 6; break;
        case Periode::Aar: m0 = 0; break;
    }
    return wideFromDate(d.year(), m0, 0);
}

int TRntDato::daysIn(Periode p, int32_t rd) const {
    const Datorec d = wideToDate(rd);
    const bool kalender = FRdatomode == RDatoMode::Kalender;
    const int skuddag = kalender && utils::skuddaar(d.year()) ? 1 : 0;
    switch (p) {
        case Periode::Maaned:
            if (rd360()) return 30;
            return d.month() == 2 ? 28 + skuddag : utils::dagerimnd(d);
        case Periode::Kvartal:
            if (rd360()) return 90;
            switch (d.FMnt() / 3 + 1) {
                case 1: return 90 + skuddag;
                case 2: return 91;
                case 3:
                case 4: return 92;
                default: throw utils::EKavelin(u"Feil kvartalsnr!");
            }
        case Periode::Halvaar:
            if (rd360()) return 180;
            return d.FMnt() < 6 ? 181 + skuddag : 184;
        case Periode::Aar:
            if (rd360()) return 360;
            return 365 + skuddag;
    }
    return 0;
}

TWordDate TRntDato::rd_1stjanuar(TWordDate rd) const { return checked(firstOf(Periode::Aar, rd)); }
TWordDate TRntDato::rd_1stimnd(TWordDate rd) const { return checked(firstOf(Periode::Maaned, rd)); }
TWordDate TRntDato::rd_1stiKvartal(TWordDate rd) const { return checked(firstOf(Periode::Kvartal, rd)); }
TWordDate TRntDato::rd_1stiHalvaar(TWordDate rd) const { return checked(firstOf(Periode::Halvaar, rd)); }

TWordDate TRntDato::nesteNyttaar(TWordDate rd) const {
    return checked(wideFromDate(wideToDate(rd).year() + 1, 0, 0));
}

int TRntDato::getYear(TWordDate rd) const { return wideToDate(rd).year(); }
int TRntDato::getMonth(TWordDate rd) const { return wideToDate(rd).month(); }
int TRntDato::getQuarter(TWordDate rd) const { return wideToDate(rd).FMnt() / 3 * 3 + 1; }
int TRntDato::getHalfYear(TWordDate rd) const { return wideToDate(rd).FMnt() / 6 + 1; }

bool TRntDato::isSameMonth(TWordDate a, TWordDate b) const {
    return getYear(a) == getYear(b) && getMonth(a) == getMonth(b);
}
bool TRntDato::isSameQuarter(TWordDate a, TWordDate b) const {
    return getYear(a) == getYear(b) && getQuarter(a) == getQuarter(b);
}
bool TRntDato::isSameHalfYear(TWordDate a, TWordDate b) const {
    return getYear(a) == getYear(b) && getHalfYear(a) == getHalfYear(b);
}
bool TRntDato::isSameYear(TWordDate a, TWordDate b) const { return getYear(a) == getYear(b); }

int TRntDato::getDaysInMonth(TWordDate rd) const { return daysIn(Periode::Maaned, rd); }
int TRntDato::getDaysInQuarter(TWordDate rd) const { return daysIn(Periode::Kvartal, rd); }
int TRntDato::getDaysInHalfYear(TWordDate rd) const { return daysIn(Periode::Halvaar, rd); }
int TRntDato::getDaysInYear(TWordDate rd) const { return daysIn(Periode::Aar, rd); }

double TRntDato::averageDays(Periode p, TWordDate fra, TWordDate til) const {
    if (til <= fra) throw std::invalid_argument("getAverageDays: til must be after fra");
    if (rd360()) return daysIn(p, fra);
    if (p == Periode::Aar && FRdatomode == RDatoMode::Dager365) return 365;
    // Each period touched counts with the share of it that the interval covers.
    int32_t start = firstOf(p, fra), c = fra;
    double andeler = 0;
    while (c != til) {
        const int f = daysIn(p, c);
        start += f;
        const int32_t m = std::min<int32_t>(start, til);
        andeler += double(m - c) / f;
        c = m;
    }
    return double(til - fra) / andeler;
}

double TRntDato::getAverageDaysPrMonth(TWordDate fra, TWordDate til) const {
    return averageDays(Periode::Maaned, fra, til);
}
double TRntDato::getAverageDaysPrQuarter(TWordDate fra, TWordDate til) const {
    return averageDays(Periode::Kvartal, fra, til);
}
double TRntDato::getAverageDaysPrHalfYear(TWordDate fra, TWordDate til) const {
    return averageDays(Periode::Halvaar, fra, til);
}
double TRntDato::getAverageDaysPrYear(TWordDate fra, TWordDate til) const {
    return averageDays(Periode::Aar, fra, til);
}

double TRntDato::calcAntAar(TWordDate fra, TWordDate til) const {
    double aar = 0;
    for (int32_t a = fra; a < til;) {
        const int32_t neste = wideFromDate(wideToDate(a).year() + 1, 0, 0);
        const int32_t del = a == kNoDate ? 0 : std::min<int32_t>(til, neste) - a;
        aar += double(del) / daysIn(Periode::Aar, a);
        a = neste;
    }
    return aar;
}

bool TRntDato::okrdato(Datorec d) const {
    if (d.missing() || d.FMnt() < 0 || d.FMnt() > 11 || d.FDay() < 0) return false;
    switch (FRdatomode) {
        case RDatoMode::Dager360:
            if (d.FDay() > 29) return false;
            break;
        case RDatoMode::Dager365:
            if (!utils::okdato(d) || (d.month() == 2 && d.day() == 29)) return false;
            break;
        case RDatoMode::Kalender:
            if (!utils::okdato(d)) return false;
            break;
    }
    const int32_t rd = wideFromDate(d.year(), d.FMnt(), d.FDay());
    return rd >= 1 && rd <= 0xFFFF;
}

TClosestResult TRntDato::naermesteTerminDato(TWordDate ref, TWordDate target, int termLengde) const {
    if (termLengde < 30) throw std::invalid_argument("naermesteTerminDato: term shorter than a month");
    TClosestResult r{ref, ref};
    const int steg = termLengde / 30;
    // Each candidate is computed from ref so that end-of-month steps do not drift.
    for (int k = 1; r.afterOrEqual < target; ++k) {
        r.beforeOrEqual = r.afterOrEqual;
        r.afterOrEqual = addrMndr(k * steg, ref);
    }
    return r;
}

std::u16string TRntDato::rdatostr(TWordDate rd, std::u16string_view fmt) const {
    return utils::datostr(rDato2Dato(rd), fmt);
}

// --- Period text --------------------------------------------------------

std::u16string TRntDato::periodToStr(Datorec fra, Datorec til, TPeriodFmtOption opt) const {
    int d = 0, m = 0, y = 0;
    calcTidsrom(fra, til, d, m, y);

    if (opt == pfSystem_no || opt == pfSystem_en) {
        const bool no = opt == pfSystem_no;
        return padLeft2(text::intText(y) + (no ? u"år" : u"Y")) + u' ' + padLeft2(text::intText(m) + (no ? u"mdr" : u"M")) +
               u' ' + padLeft2(text::intText(d) + (no ? u"dgr" : u"D"));
    }

    const bool no = opt == pfText_no;
    auto word = [](int n, std::u16string_view one, std::u16string_view many) {
        return text::intText(n) + u' ' + std::u16string(n <= 1 ? one : many);
    };
    const std::u16string og = no ? u" og " : u" and ";
    const std::u16string aar = no ? word(y, u"år", u"år") : word(y, u"year", u"years");
    const std::u16string mndKort = no ? word(m, u"mnd", u"mnd") : word(m, u"month", u"months");
    const std::u16string dgKort = no ? word(d, u"dg", u"dg") : word(d, u"day", u"days");

    if (y > 0) {
        if (m > 0 && d == 0) return aar + og + mndKort;
        if (d > 0) return aar + u", " + mndKort + og + dgKort;
        return aar;
    }
    if (m > 0 && d > 0) return mndKort + og + dgKort;
    if (m <= 0 || d != 0) return no ? word(d, u"dag", u"dager") : word(d, u"day", u"days");
    return no ? word(m, u"måned", u"måneder") : word(m, u"month", u"months");
}

}  // namespace mirvo::finans
