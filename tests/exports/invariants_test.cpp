// Relations that hold for every loan, checked over loans drawn from the whole
// keyword space by a seeded generator: totals against rows, year rows against
// their terms, the balance's course, twelve-month sums against the plan, the
// effective rate against an own rate of the booked flows, the output forms
// against each other, solved amounts against one unit more or less, and a
// portfolio against its loans. A failing loan is shrunk to a small one and
// printed with the seed.
//
// MIRVO_INVARIANT_LOANS sets how many loans (default below), MIRVO_INVARIANT_SEED
// the seed (default fixed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "mirvo32.h"
#include "../support/laan_generator.h"
#include "../support/plan_tekst.h"

namespace {

using testplan::Rad;
using namespace testgen;

// ---- dates -------------------------------------------------------------------

Dag lesDag(std::u16string_view s) {
    const auto d = testplan::dato(s);
    return {d.y, d.m, d.d};
}

// Years between two dates the way Norwegian effective rates count them:
// whole months as twelfths of a year (30.41666 days of a 365-day year),
// the days left over as days of a 30-day month.
double aarMellom(const Dag& a, const Dag& b) {
    auto d30 = [](int x) { return std::min(x, 30); };
    const int mnd = (b.y - a.y) * 12 + (b.m - a.m);
    const int dager = d30(b.d) - d30(a.d);
    return mnd / 12.0 + dager / 360.0;
}

// The yearly rate in percent that makes the flows' present value zero, by
// bisection; NaN when there is no sign change.
double internRente(const std::vector<std::pair<Dag, double>>& flyt) {
    if (flyt.empty()) return std::nan("");
    const Dag t0 = flyt.front().first;
    auto nv = [&](double r) {
        double s = 0;
        for (const auto& [d, a] : flyt) s += a * std::pow(1 + r / 100, -aarMellom(t0, d));
        return s;
    };
    double lo = -20, hi = 100;
    double flo = nv(lo), fhi = nv(hi);
    if (!(flo * fhi < 0)) return std::nan("");
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2, fm = nv(mid);
        if ((fm < 0) == (flo < 0)) lo = mid, flo = fm;
        else hi = mid;
    }
    return (lo + hi) / 2;
}

std::vector<std::pair<Dag, double>> flett(std::vector<std::pair<Dag, double>> f) {
    std::stable_sort(f.begin(), f.end(), [](auto& a, auto& b) { return a.first.noekkel() < b.first.noekkel(); });
    std::vector<std::pair<Dag, double>> ut;
    for (auto& x : f) {
        if (!ut.empty() && ut.back().first == x.first) ut.back().second += x.second;
        else ut.push_back(x);
    }
    return ut;
}

// ---- reading results ---------------------------------------------------------
std::string u8(std::u16string_view s) {
    std::string o;
    for (char16_t c : s) o += c < 128 ? char(c) : '?';
    return o;
}

struct Svar {
    uint32_t kode = 0;
    std::u16string tekst;
};

struct Handle {
    void* h = MVinitialize();
    uint32_t inn = 0;
    Handle(const std::string& input) { inn = MVinput_w(h, u16(input).c_str()); }
    ~Handle() { MVterminate(h); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Svar operator()(const char16_t* id, uint16_t param = 0, bool fmt = false) const {
        std::u16string buf(fmt || param ? 400000 : 200, u'\0');
        Svar s;
        s.kode = fmt ? MVgetfmtresult_w(h, id, param, buf.data(), uint32_t(buf.size()))
                     : MVgetresult_w(h, id, param, buf.data(), uint32_t(buf.size()));
        s.tekst = buf.c_str();
        return s;
    }
};

// A failing check: what was wrong.
struct Brudd {
    std::string hva;
};

#define KREV(cond, msg)                                    \
    do {                                                   \
        if (!(cond)) {                                     \
            std::ostringstream o_;                         \
            o_ << msg;                                     \
            return Brudd{o_.str()};                        \
        }                                                  \
    } while (0)

bool naer(double a, double b, double tol = 0.005) { return std::fabs(a - b) <= tol + 1e-9 * std::fabs(b); }

// The classic schedule's columns: kind, date, paid in, interest, repayment, fees, balance.
enum Kol { kInnb = 2, kRente = 3, kAvdrag = 4, kGebyr = 5, kSaldo = 6 };

bool sumRad(const Rad& r) { return r[0] == u"A" || r[0] == u"S" || r[0] == u"M"; }

// What the generator may leave to the library to refuse (and why).
bool godtattAvvisning(uint32_t kode) {
    switch (kode) {
        case 2:    // runs too long: a term amount below the interest with a small rate step
        case 110:  // term beyond 50 years after a repayment-free period
        case 112: case 221:
        case 229:  // first repayment date off the term grid
        case 330: case 334: case 339:  // advance interest with capitalisation off the term dates
        case 410:  // end balance not covered
        case 1: case 4: case 23:
            return true;
        default:
            return false;
    }
}

struct Teller {
    // While shrinking, a loan the library refuses is no smaller failure.
    bool krymper = false;
    int laan = 0, avvist = 0, portefoljer = 0, loesninger = 0;
    std::map<uint32_t, int> koder;
};

const char16_t* const kSkalarer[] = {u"TERMBELOP", u"EFFRNT",     u"TSUMINNB",  u"TSUMRNT", u"TSUMGB",
                                     u"LBELOP",    u"INNBET1",    u"INNBET2",   u"INFRDTO", u"TOTANTTERM",
                                     u"LOPETID",   u"12MNDAVDRAG", u"12MNDBRNT", u"12MNDBPROV", u"SNITTRNT1"};

std::optional<Brudd> sjekkSkalarer(const Handle& l, std::map<std::u16string, double>& verdier, bool kapitalisering) {
    for (const char16_t* id : kSkalarer) {
        const Svar s = l(id);
        KREV(s.kode == 0, u8(id) << " gir kode " << s.kode);
        KREV(!s.tekst.empty(), u8(id) << " er tom");
        KREV(s.tekst.find(u"NAN") == std::u16string::npos && s.tekst.find(u"nan") == std::u16string::npos,
             u8(id) << " = " << u8(s.tekst));
        if (std::u16string_view(id) == u"INFRDTO" || std::u16string_view(id) == u"LOPETID") continue;
        const double v = testplan::tall(s.tekst);
        KREV(!std::isnan(v), u8(id) << " leses ikke: " << u8(s.tekst));
        // With capitalisation, interest added to the capital counts as
        // negative repayment: a first year can repay less than it adds.
        KREV(v >= 0 || (std::u16string_view(id) == u"12MNDAVDRAG" && kapitalisering),
             u8(id) << " er negativ: " << u8(s.tekst));
        verdier[id] = v;
        // The formatted text carries the same number.
        const Svar f = l(id, 0, true);
        KREV(f.kode == 0 && naer(testplan::tall(f.tekst), v, 1e-9),
             u8(id) << " formatert " << u8(f.tekst) << " mot " << u8(s.tekst));
    }
    return std::nullopt;
}

// Totals, year rows, balance and twelve-month sums of one loan's schedule.
std::optional<Brudd> sjekkPlan(const LaanSpek& spek, const std::vector<Rad>& plan,
                               const std::map<std::u16string, double>& v) {
    KREV(!plan.empty() && plan.back()[0] == u"S", "planen ender ikke med S");
    double total[7] = {}, aar[7] = {};
    double saldo = 0;
    bool foersteRad = true;
    const Dag tolvMnd = plussMnd(spek.utbetaling, 12);
    double tolv[7] = {};
    const double sluttSaldo = testplan::tall(u16(spek.verdi("SLUTTSALDO")));
    // A loan with separate capitalisation leaves its repayment column
    // empty: its interest goes to capital on the "K" rows.
    const bool separatKapit = spek.har("KAPITPER") && spek.verdi("KAPITREL") != "1";
    double sisteAvdrag = 0;
    const Rad* sisteT = nullptr;
    for (const Rad& r : plan)
        if (r[0] == u"T") sisteT = &r;
    for (const Rad& r : plan) {
        KREV(r.size() >= 7, "kort rad");
        if (r[0] == u"A") {
            for (int j = kInnb; j <= kGebyr; ++j)
                KREV(naer(testplan::tall(r[size_t(j)]), aar[j]),
                     "årsrad " << u8(r[1]) << " kolonne " << j << ": " << u8(r[size_t(j)]) << " mot sum " << aar[j]);
            std::fill(std::begin(aar), std::end(aar), 0.0);
            continue;
        }
        if (r[0] == u"S") {
            for (int j = kInnb; j <= kGebyr; ++j)
                KREV(naer(testplan::tall(r[size_t(j)]), total[j]),
                     "totalrad kolonne " << j << ": " << u8(r[size_t(j)]) << " mot sum " << total[j]);
            continue;
        }
        if (r[0] == u"M") continue;
        const Dag d = lesDag(r[1]);
        const double ny = testplan::tall(r[kSaldo]);
        // True advance interest: when the interest paid ahead for the last
        // term exceeds what it ran, the final row nets the excess against
        // the repayment; interest is never shown negative. Left out.
        const bool nettoSiste = spek.verdi("RENTEBRGN") == "2" && &r == sisteT;
        if ((r[0] == u"T" || r[0] == u"X") && !separatKapit && !nettoSiste) {
            // What is paid in is interest, repayment and fees.
            const double innb = testplan::tall(r[kInnb]), deler = testplan::tall(r[kRente]) +
                                                                  testplan::tall(r[kAvdrag]) + testplan::tall(r[kGebyr]);
            // (True advance interest rounded to the nearest krone: a term
            // may net a krone of the interest paid ahead against the run's.)
            const double tol = spek.verdi("RENTEBRGN") == "2" ? 1.011 : 0.011;
            KREV(naer(innb, deler, tol) || testplan::tall(r[kAvdrag]) < 0,
                 u8(r[0]) << " " << u8(r[1]) << ": innbetalt " << innb << " mot renter + avdrag + gebyr " << deler);
        }
        for (int j = kInnb; j <= kGebyr; ++j) {
            const double x = testplan::tall(r[size_t(j)]);
            total[j] += x, aar[j] += x;
            if (d.noekkel() <= tolvMnd.noekkel()) tolv[j] += x;
        }
        // (An empty balance is 0: loans with separate capitalisation leave zeros out.)
        if (!foersteRad && r[0] != u"D" && r[0] != u"E" && r[0] != u"K") {
            // The balance rises only by a disbursement or capitalised interest.
            if (ny > saldo + 0.005) {
                // (A loan with separate capitalisation shows no repayment; a
                // skipped term of it adds the term's interest to capital.)
                const bool kapitalisert = testplan::tall(r[kAvdrag]) < 0 ||
                                          (separatKapit && testplan::tall(r[kInnb]) <= testplan::tall(r[kGebyr]));
                KREV(kapitalisert, "saldoen stiger på " << u8(r[0]) << " " << u8(r[1]) << ": " << saldo << " -> " << ny);
            }
        }
        saldo = ny;
        if (r[0] == u"T") sisteAvdrag = testplan::tall(r[kAvdrag]);
        foersteRad = false;
    }
    // An agreed end balance is what the terms leave; the last term pays it
    // off with the rest, so the schedule ends at 0 either way.
    KREV(naer(saldo, 0, 0.005), "saldoen ender på " << saldo << ", ikke 0");
    // (Extra repayments on change lines bring the end balance closer.)
    KREV(sisteAvdrag >= sluttSaldo - 0.005 || separatKapit || !spek.endringer.empty(),
         "siste termin betaler " << sisteAvdrag << " av sluttsaldoen " << sluttSaldo);
    const Rad& s = plan.back();
    KREV(naer(v.at(u"TSUMINNB"), testplan::tall(s[kInnb])), "TSUMINNB " << v.at(u"TSUMINNB") << " mot S " << u8(s[kInnb]));
    KREV(naer(v.at(u"TSUMRNT"), testplan::tall(s[kRente])), "TSUMRNT " << v.at(u"TSUMRNT") << " mot S " << u8(s[kRente]));
    KREV(naer(v.at(u"TSUMGB"), testplan::tall(s[kGebyr])), "TSUMGB " << v.at(u"TSUMGB") << " mot S " << u8(s[kGebyr]));
    // Separate capitalisation: the repayment column is empty, and a "K" row
    // is dated the day before the capitalisation it shows, so one on the
    // window's last day belongs to the next twelve months. Left out.
    if (separatKapit) return std::nullopt;
    KREV(naer(v.at(u"12MNDAVDRAG"), tolv[kAvdrag]), "12MNDAVDRAG " << v.at(u"12MNDAVDRAG") << " mot planen " << tolv[kAvdrag]);
    KREV(naer(v.at(u"12MNDBRNT"), tolv[kRente]), "12MNDBRNT " << v.at(u"12MNDBRNT") << " mot planen " << tolv[kRente]);
    KREV(naer(v.at(u"12MNDBPROV"), tolv[kGebyr]), "12MNDBPROV " << v.at(u"12MNDBPROV") << " mot planen " << tolv[kGebyr]);
    return std::nullopt;
}

// The booked flows of a schedule: the loan paid out, every payment, and the
// extra disbursements of the change lines (a change row shows none).
std::vector<std::pair<Dag, double>> flyt(const LaanSpek& spek, const std::vector<Rad>& plan) {
    std::vector<std::pair<Dag, double>> f;
    for (const Rad& r : plan) {
        if (sumRad(r)) continue;
        const double innb = testplan::tall(r[kInnb]);
        if (r[0] == u"D") f.emplace_back(lesDag(r[1]), -testplan::tall(u16(spek.verdi("LBELOP"))));
        else if (innb != 0) f.emplace_back(lesDag(r[1]), innb);
    }
    // (A change line dated after an extra repayment paid the loan off is
    // not booked: its disbursement is left out here too.)
    Dag siste{};
    for (const Rad& r : plan)
        if (r[0] == u"T") siste = lesDag(r[1]);
    for (const Endring& e : spek.endringer)
        for (auto& [n, v] : e.par)
            if (n == "XORDUTB" && e.dato.noekkel() <= siste.noekkel()) f.emplace_back(e.dato, -testplan::tall(u16(v)));
    return flett(f);
}

std::optional<Brudd> sjekkRente(double effrnt, const std::vector<std::pair<Dag, double>>& f) {
    const double irr = internRente(f);
    KREV(!std::isnan(irr), "ingen egen rente av strømmen");
    // 0.0005 points, beyond the rounding of the rate's third decimal.
    KREV(std::fabs(irr - effrnt) <= 0.0005 + 0.0005 + 1e-9, "EFFRNT " << effrnt << " mot egen rente " << irr);
    return std::nullopt;
}

// The English codes and ISO dates ("MODE=1") carry the same figures.
std::optional<Brudd> sjekkNyttFormat(const LaanSpek& spek, const std::vector<Rad>& klassisk,
                                     const std::map<std::u16string, double>& v) {
    Handle l("MODE=1;" + spek.inndata());
    for (const char16_t* id : {u"TERMBELOP", u"EFFRNT", u"TSUMINNB", u"TSUMRNT", u"LBELOP", u"12MNDBRNT"}) {
        const Svar s = l(id);
        KREV(s.kode == 0 && naer(testplan::tall(s.tekst), v.at(id), 1e-9), "MODE=1 " << u8(id) << " " << u8(s.tekst));
    }
    const Svar p = l(u"NBPLAN", 99);
    KREV(p.kode == 0, "MODE=1 NBPLAN kode " << p.kode);
    const auto ny = testplan::linjer(p.tekst);
    KREV(ny.size() == klassisk.size(), "MODE=1 NBPLAN har " << ny.size() << " rader, ikke " << klassisk.size());
    for (size_t i = 0; i < ny.size(); ++i) {
        // The dates keep the format of the input's first date.
        KREV(klassisk[i][1] == ny[i][1], "MODE=1 rad " << i << " dato " << u8(ny[i][1]));
        for (int j = kInnb; j <= kSaldo; ++j)
            KREV(naer(testplan::tall(ny[i][size_t(j)]), testplan::tall(klassisk[i][size_t(j)]), 1e-9),
                 "MODE=1 rad " << i << " kolonne " << j);
    }
    return std::nullopt;
}

// The term amount of a loan solved from its term: paid exactly, every term
// pays it off by the end; a unit less leaves capital at the end.
std::optional<Brudd> sjekkLoestTermin(const LaanSpek& spek, double termbelop, const Dag& innfri) {
    const double enhet = spek.har("TERMRNDFAKT") ? testplan::tall(u16(spek.verdi("TERMRNDFAKT"))) : 1;
    auto medBelop = [&](double x) {
        LaanSpek s = spek;
        std::erase_if(s.par, [](const Par& p) { return p.first == "LOPETID"; });
        s.par.push_back({"TERMBELOP", tall2(x)});
        return s;
    };
    {
        const LaanSpek s = medBelop(termbelop);
        Handle l(s.inndata());
        const Svar d = l(u"INFRDTO");
        KREV(d.kode == 0, "TERMBELOP=" << tall2(termbelop) << " gir kode " << d.kode);
        KREV(lesDag(d.tekst).noekkel() <= innfri.noekkel(),
             "løst terminbeløp " << tall2(termbelop) << " innfrir " << u8(d.tekst) << ", ikke innen " << tekst(innfri));
    }
    // With a rounding unit other than the krone the search stops within one
    // unit and rounds from there, so a unit less may also pay: left out.
    if (enhet != 1) return std::nullopt;
    {
        const LaanSpek s = medBelop(termbelop - enhet);
        Handle l(s.inndata());
        const Svar d = l(u"INFRDTO");
        if (d.kode != 0) return std::nullopt;  // too small to pay off at all
        const auto plan = testplan::linjer(l(u"NBPLAN", 99).tekst);
        // The last term pays what is left: with a unit less it is more than the term amount.
        double sisteAnnen = 0, siste = 0;
        for (const Rad& r : plan)
            if (r[0] == u"T") sisteAnnen = siste, siste = testplan::tall(r[kInnb]) - testplan::tall(r[kGebyr]);
        const bool senere = lesDag(d.tekst).noekkel() > innfri.noekkel();
        KREV(senere || siste > sisteAnnen + 1e-9,
             "en enhet mindre (" << tall2(termbelop - enhet) << ") innfrir også " << u8(d.tekst) << " uten større siste termin");
    }
    return std::nullopt;
}

// The loan amount solved from a term amount and a term: no term pays more
// than the term amount (a serial loan's repayment, an annuity's payment
// before the last), and a krone more is too much.
std::optional<Brudd> sjekkLoestBelop(const LaanSpek& spek, double termbelop) {
    LaanSpek s = spek;
    std::erase_if(s.par, [](const Par& p) { return p.first == "LBELOP"; });
    s.par.push_back({"TERMBELOP", tall2(termbelop)});
    Handle l(s.inndata());
    const Svar b = l(u"LBELOP");
    if (b.kode != 0) return std::nullopt;
    const double belop = testplan::tall(b.tekst);
    const Dag slutt = lesDag(l(u"INFRDTO").tekst);
    auto forLangtEllerForHoyt = [&](double lb, std::string& hvorfor) {
        LaanSpek t = spek;
        for (auto& p : t.par)
            if (p.first == "LBELOP") p.second = tall2(lb);
        std::erase_if(t.par, [](const Par& p) { return p.first == "LOPETID"; });
        t.par.push_back({"TERMBELOP", tall2(termbelop)});
        Handle k(t.inndata());
        const Svar d = k(u"INFRDTO");
        if (d.kode != 0) return hvorfor = "kode " + std::to_string(d.kode), true;
        if (lesDag(d.tekst).noekkel() > slutt.noekkel()) return hvorfor = "innfris " + u8(d.tekst), true;
        for (const Rad& r : testplan::linjer(k(u"NBPLAN", 99).tekst)) {
            if (r[0] != u"T") continue;
            const double x = spek.serie ? testplan::tall(r[kAvdrag]) : 0;
            if (x > termbelop + 1e-9) return hvorfor = "avdrag " + u8(r[kAvdrag]) + " " + u8(r[1]), true;
        }
        return false;
    };
    std::string hvorfor;
    KREV(!forLangtEllerForHoyt(belop, hvorfor), "løst lånebeløp " << belop << ": " << hvorfor);
    KREV(forLangtEllerForHoyt(belop + 1, hvorfor), "løst lånebeløp " << belop << " + 1 krone passer også");
    return std::nullopt;
}

// A loan given as its simplest shape: no change lines, no repayment-free
// period, no end balance, no skipped months, interest in arrears.
bool enkel(const LaanSpek& s) {
    for (const char* n : {"AVDRFRIHETM", "SLUTTSALDO", "OVERHOPP", "RENTEBRGN", "KAPITPER", "RNTTRINN2"})
        if (s.har(n)) return false;
    return s.endringer.empty() && !s.serie;
}

std::optional<Brudd> sjekkLaan(const LaanSpek& spek, Teller& t, bool& avvist,
                               std::vector<std::pair<Dag, double>>* flytUt = nullptr,
                               std::map<std::u16string, double>* verdierUt = nullptr,
                               std::vector<Rad>* planUt = nullptr) {
    Handle l(spek.inndata());
    const Svar e = l(u"EFFRNT");
    avvist = l.inn != 0 || e.kode != 0;
    if (avvist) {
        const uint32_t kode = l.inn ? l.inn : e.kode;
        ++t.koder[kode];
        KREV(t.krymper || godtattAvvisning(kode), "avvist med kode " << kode);
        return std::nullopt;
    }
    std::map<std::u16string, double> v;
    // (Interest added to capital: capitalisation, or a skipped term of an
    // annuity with interest in advance, which adds the coming term's.)
    const bool kapitalisering = spek.har("KAPITPER") || (spek.har("OVERHOPP") && spek.verdi("RENTEBRGN") == "2");
    if (auto b = sjekkSkalarer(l, v, kapitalisering)) return b;
    const Svar p = l(u"NBPLAN", 99);
    KREV(p.kode == 0, "NBPLAN kode " << p.kode);
    const auto plan = testplan::linjer(p.tekst);
    if (auto b = sjekkPlan(spek, plan, v)) return b;
    const auto f = flyt(spek, plan);
    if (auto b = sjekkRente(v.at(u"EFFRNT"), f)) return b;
    if (auto b = sjekkNyttFormat(spek, plan, v)) return b;
    if (spek.har("RAMMELN")) {
        // Fully drawn, the framework loan is the loan itself; less drawn,
        // each level has a rate.
        for (int u = 10; u <= 100; u += 10) {
            const std::u16string id = u"EFFRNT" + u16(std::to_string(u));
            const Svar s = l(id.c_str());
            KREV(s.kode == 0 && !std::isnan(testplan::tall(s.tekst)) && !s.tekst.empty(),
                 u8(id) << " = " << u8(s.tekst) << " kode " << s.kode);
            if (u == 100) KREV(naer(testplan::tall(s.tekst), v.at(u"EFFRNT"), 1e-9), "EFFRNT100 " << u8(s.tekst));
        }
    }
    // (A loan of one term, its first due date its last, is left out: given
    // that term amount instead of its term it would end before it began.)
    if (enkel(spek) && v.at(u"TOTANTTERM") >= 2) {
        ++t.loesninger;
        const Dag innfri = lesDag(l(u"INFRDTO").tekst);
        if (auto b = sjekkLoestTermin(spek, v.at(u"TERMBELOP"), innfri)) return b;
    }
    if (spek.serie && spek.endringer.empty() && !spek.har("AVDRFRIHETM") && !spek.har("OVERHOPP") &&
        !spek.har("KAPITPER")) {
        ++t.loesninger;
        if (auto b = sjekkLoestBelop(spek, v.at(u"TERMBELOP"))) return b;
    }
    if (flytUt) *flytUt = f;
    if (verdierUt) *verdierUt = v;
    if (planUt) *planUt = plan;
    return std::nullopt;
}

// A portfolio: sums of its loans, its merged schedule the date-merge of
// theirs, its rate the rate of the merged flows.
std::optional<Brudd> sjekkTilfelle(const Tilfelle& tf, Teller& t) {
    std::vector<std::vector<std::pair<Dag, double>>> flyter;
    std::vector<std::map<std::u16string, double>> verdier;
    std::vector<std::vector<Rad>> planer;
    for (const LaanSpek& s : tf.laan) {
        ++t.laan;
        bool avvist = false;
        std::vector<std::pair<Dag, double>> f;
        std::map<std::u16string, double> v;
        std::vector<Rad> plan;
        if (auto b = sjekkLaan(s, t, avvist, &f, &v, &plan)) return b;
        if (avvist) {
            ++t.avvist;
            return std::nullopt;
        }
        flyter.push_back(f), verdier.push_back(v), planer.push_back(plan);
    }
    if (tf.laan.size() < 2) return std::nullopt;
    ++t.portefoljer;
    std::vector<std::unique_ptr<Handle>> laan;
    void* pf = PFinitialize();
    struct Frigi {
        void* pf;
        ~Frigi() { PFterminate(pf); }
    } frigi{pf};
    for (const LaanSpek& s : tf.laan) {
        laan.push_back(std::make_unique<Handle>(s.inndata()));
        PFadd(pf, laan.back()->h);
    }
    auto pfSvar = [&](const char16_t* id, uint16_t param = 0) {
        std::u16string buf(400000, u'\0');
        Svar s;
        s.kode = PFgetresult_w(pf, id, param, buf.data(), uint32_t(buf.size()));
        s.tekst = buf.c_str();
        return s;
    };
    for (const char16_t* id : {u"LBELOP", u"TSUMINNB", u"TSUMRNT", u"TSUMGB", u"12MNDAVDRAG", u"12MNDBRNT",
                               u"12MNDBPROV"}) {
        const Svar s = pfSvar(id);
        double sum = 0;
        for (auto& v : verdier) sum += v.at(id);
        KREV(s.kode == 0 && naer(testplan::tall(s.tekst), sum, 0.005 * tf.laan.size()),
             "portefølje " << u8(id) << " " << u8(s.tekst) << " mot lånenes sum " << sum);
    }
    std::vector<std::pair<Dag, double>> alle;
    for (auto& f : flyter) alle.insert(alle.end(), f.begin(), f.end());
    const Svar e = pfSvar(u"EFFRNT");
    KREV(e.kode == 0, "portefølje EFFRNT kode " << e.kode);
    if (auto b = sjekkRente(testplan::tall(e.tekst), flett(alle))) return Brudd{"portefølje: " + b->hva};

    // The merged schedule: per date (same dates) or per month, the sums of the loans' rows.
    const Svar p = pfSvar(u"NBPLAN", 99);
    KREV(p.kode == 0, "portefølje NBPLAN kode " << p.kode);
    const auto flettet = testplan::linjer(p.tekst);
    // Loans with the same disbursement and first due dates merge row by
    // row; others as month sums. (A first due date left to the library
    // shows only once the loans have calculated.)
    bool sammeDatoer = true;
    for (const Rad& r : flettet) sammeDatoer = sammeDatoer && r[0] != u"M";
    bool sammeUtbetaling = true;
    for (auto& s : tf.laan) sammeUtbetaling = sammeUtbetaling && s.utbetaling == tf.laan[0].utbetaling;
    if (!sammeUtbetaling) KREV(!sammeDatoer, "flettet plan uten månedssummer for lån utbetalt på ulike dager");
    // A 30/360 date past the end of February (the 29th or 30th) is merged as
    // the month's last day.
    auto noekkel = [&](Dag d) {
        d.d = std::min(d.d, testplan::dagerIMnd(d.y, d.m));
        return sammeDatoer ? d.noekkel() : d.y * 100 + d.m;
    };
    std::map<int, std::array<double, 7>> ventet, funnet;
    for (auto& plan : planer)
        for (const Rad& r : plan)
            if (!sumRad(r))
                for (int j = kInnb; j <= kGebyr; ++j) ventet[noekkel(lesDag(r[1]))][size_t(j)] += testplan::tall(r[size_t(j)]);
    std::array<double, 7> total{};
    for (const Rad& r : flettet) {
        if (r[0] == u"S") {
            for (int j = kInnb; j <= kGebyr; ++j) total[size_t(j)] = testplan::tall(r[size_t(j)]);
            continue;
        }
        if (r[0] == u"A" || (sammeDatoer && r[0] == u"M")) continue;
        for (int j = kInnb; j <= kGebyr; ++j) funnet[noekkel(lesDag(r[1]))][size_t(j)] += testplan::tall(r[size_t(j)]);
    }
    for (auto& [k, rad] : ventet)
        for (int j = kInnb; j <= kGebyr; ++j)
            KREV(naer(funnet[k][size_t(j)], rad[size_t(j)], 0.005 * tf.laan.size()),
                 "flettet plan " << k << " kolonne " << j << ": " << funnet[k][size_t(j)] << " mot lånenes " << rad[size_t(j)]);
    for (int j = kInnb; j <= kGebyr; ++j) {
        double sum = 0;
        for (auto& [k, rad] : ventet) sum += rad[size_t(j)];
        KREV(naer(total[size_t(j)], sum, 0.005 * tf.laan.size()), "flettet total kolonne " << j);
    }
    bool separatKapit = false;
    for (auto& s : tf.laan) separatKapit = separatKapit || (s.har("KAPITPER") && s.verdi("KAPITREL") != "1");
    if (sammeDatoer && sammeUtbetaling && !separatKapit) {
        // The twelve-month sums are the merged plan's first twelve months.
        const Dag slutt = plussMnd(tf.laan[0].utbetaling, 12);
        double avdrag = 0;
        for (const Rad& r : flettet)
            if (!sumRad(r) && lesDag(r[1]).noekkel() <= slutt.noekkel()) avdrag += testplan::tall(r[kAvdrag]);
        const double s = testplan::tall(pfSvar(u"12MNDAVDRAG").tekst);
        KREV(naer(s, avdrag, 0.005 * tf.laan.size()), "portefølje 12MNDAVDRAG " << s << " mot flettet plan " << avdrag);
    }
    return std::nullopt;
}

// ---- shrinking ---------------------------------------------------------------

std::vector<Tilfelle> mindre(const Tilfelle& t) {
    std::vector<Tilfelle> ut;
    // Fewer loans.
    for (size_t i = 0; t.laan.size() > 1 && i < t.laan.size(); ++i) {
        Tilfelle k = t;
        k.laan.erase(k.laan.begin() + long(i));
        ut.push_back(k);
    }
    const std::vector<std::string> fast = {"LNTYPE", "LBELOP", "RNTSATS", "LOPETID", "UTBDTO", "TERMPRAAR"};
    for (size_t i = 0; i < t.laan.size(); ++i) {
        const LaanSpek& l = t.laan[i];
        for (size_t e = 0; e < l.endringer.size(); ++e) {
            Tilfelle k = t;
            k.laan[i].endringer.erase(k.laan[i].endringer.begin() + long(e));
            ut.push_back(k);
        }
        for (size_t p = 0; p < l.par.size(); ++p) {
            if (std::find(fast.begin(), fast.end(), l.par[p].first) != fast.end()) continue;
            Tilfelle k = t;
            k.laan[i].par.erase(k.laan[i].par.begin() + long(p));
            ut.push_back(k);
        }
        // Rounder values.
        for (auto [navn, verdi] : {Par{"LBELOP", "1000000"}, Par{"LOPETID", "10"}, Par{"RNTSATS", "5"},
                                   Par{"TERMPRAAR", "12"}, Par{"LNTYPE", "A"}}) {
            if (l.verdi(navn) == verdi) continue;
            Tilfelle k = t;
            for (auto& p : k.laan[i].par)
                if (p.first == navn) p.second = verdi;
            k.laan[i].serie = k.laan[i].verdi("LNTYPE") == "S";
            ut.push_back(k);
        }
    }
    return ut;
}

std::pair<Tilfelle, Brudd> krymp(Tilfelle t, Brudd b) {
    for (int runde = 0; runde < 200; ++runde) {
        bool bedre = false;
        for (const Tilfelle& k : mindre(t)) {
            Teller tt;
            tt.krymper = true;
            if (auto nb = sjekkTilfelle(k, tt)) {
                t = k, b = *nb, bedre = true;
                break;
            }
        }
        if (!bedre) break;
    }
    return {t, b};
}

uint64_t miljoeTall(const char* navn, uint64_t standard) {
    const char* s = std::getenv(navn);
    return s && *s ? std::strtoull(s, nullptr, 10) : standard;
}

TEST(Invarianter, HoldForEveryGeneratedLoanAndPortfolio) {
    const uint64_t seed = miljoeTall("MIRVO_INVARIANT_SEED", 20261214);
    const uint64_t antall = miljoeTall("MIRVO_INVARIANT_LOANS", 1000);
    std::printf("[invarianter] seed %llu, %llu tilfeller\n", (unsigned long long)seed, (unsigned long long)antall);
    Tilfeldig r{seed};
    Teller t;
    int feil = 0;
    for (uint64_t i = 0; i < antall && feil < 3; ++i) {
        const Tilfelle tf = lagTilfelle(r);
        if (auto b = sjekkTilfelle(tf, t)) {
            ++feil;
            auto [liten, lb] = krymp(tf, *b);
            ADD_FAILURE() << "seed " << seed << ", tilfelle " << i << ": " << b->hva << "\n" << tf.beskriv()
                          << "krympet: " << lb.hva << "\n" << liten.beskriv();
        }
    }
    std::printf("[invarianter] %d lån, %d avvist, %d porteføljer, %d løsninger sjekket\n", t.laan, t.avvist,
                t.portefoljer, t.loesninger);
    for (auto& [k, n] : t.koder) std::printf("[invarianter]   kode %u: %d\n", k, n);
    if (t.laan >= 100) {
        EXPECT_LT(t.avvist * 10, t.laan) << "for mange av lånene avvises";
    }
}

}  // namespace
