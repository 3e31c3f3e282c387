// The merged payment schedule of a portfolio: the loans' own schedules read
// row by row (laan_plan.h), taken in date order, and written again with the
// portfolio's own detail, month, year and total sums.
//
// Every month or year sum row carries the sums of its own period under its
// own date. A period without rows between two periods with rows is written
// as a row of zero amounts (balances as they stood), so the sums show no
// gap; empty periods before the first row or after the last are not written.
#include <bitset>
#include <cmath>
#include <memory>
#include <optional>

#include "calc/errors/calc_errors.h"
#include "calc/kjerne/forlop_rapport.h"
#include "calc/loan/calc_loan.h"
#include "calc/portfolio/laan_plan.h"
#include "calc/portfolio/portfolio.h"
#include "common/utils/dates.h"

namespace mirvo::portfolio {

using mirvo::finans::Datorec;
using mirvo::finans::RDatoMode;
using V = std::u16string_view;

namespace {

constexpr Datorec kAldri = Datorec::ymd(2999, 12, 31);

// Numeric columns of a schedule: balance b, second balance b2 (its
// difference to b follows it) and the key column of margin schedules.
struct TPlanKolonner {
    std::optional<int> b, b2, k;
};

std::optional<TPlanKolonner> planKolonner(V id) {
    auto in = [&](std::initializer_list<V> ids) {
        for (V s : ids)
            if (s == id) return true;
        return false;
    };
    if (in({u"NBPLAN", u"SCHEDULE", u"FORLOPV30"})) return TPlanKolonner{4, {}, 3};
    if (in({u"NBPLAN_REL", u"SCHEDULE_REL", u"FORLOP", u"FORLOPR"})) return TPlanKolonner{1, {}, 3};
    if (in({u"NBPLAN_NV", u"SCHEDULE_PV", u"FORLOPNV", u"IRB_SCHEDULE_NV", u"MFORLOPNV"}))
        return TPlanKolonner{};
    if (in({u"IRB_SCHEDULE", u"IRB_SCHEDULE_REL", u"MFORLOPV30"})) return TPlanKolonner{10, 11, 9};
    if (in({u"MFORLOP", u"MFORLOPR"})) return TPlanKolonner{3, 4, 9};
    return std::nullopt;
}

Datorec sisteIMnd(int year, int month) {
    while (month > 12) {
        month -= 12;
        ++year;
    }
    return Datorec::ymd(year, month, mirvo::utils::dagerimnd(year, month));
}

struct TSum {
    int teller = 0;
    TRow row;
    bool harRader = false;
};

std::bitset<kMaxCols> saldoKolonner(const TPlanKolonner& kol) {
    std::bitset<kMaxCols> b;
    for (std::optional<int> j : {kol.b, kol.b2, kol.b2 ? std::optional<int>(*kol.b2 + 1) : std::nullopt})
        if (j && *j >= 0 && *j < kMaxCols) b[size_t(*j)] = true;
    return b;
}

}  // namespace

bool TPortfolio::erPlan(std::u16string_view id) { return planKolonner(id).has_value(); }

// One merge of the loans' schedules: their rows in date order, summed into
// the detail, month, year and total rows it writes.
class TPortfolio::TFletting {
public:
    TFletting(TPortfolio& p, V id, uint16_t funcParam)
        : p(p),
          id(id),
          kol(*planKolonner(id)),
          margin(id.substr(0, 1) == u"M" || id.substr(0, 3) == u"IRB"),
          relativ((id.size() >= 4 && id.substr(id.size() - 4) == u"_REL") || id.back() == u'R'),
          aarGrense(funcParam) {}

    // The loans' schedules, each read to its first row; false when a loan
    // failed or none closes out.
    bool lesPlaner();
    // The sums' first periods and the total's date.
    void settOppSummer();
    // The rows in date order with the sums between them, then the total.
    void flett();

private:
    int orden(char16_t k) const;
    // Whether row a comes before row b.
    bool foer(const TRow& a, const TRow& b) const {
        if (a.dto.d != b.dto.d) return a.dto.d < b.dto.d;
        return orden(a.kode) < orden(b.kode);
    }
    Datorec addMnd(Datorec d, int mnd) const { return p.FKalender.rDato2Dato(p.FKalender.addrMndr(mnd, p.FKalender.dato2RDato(d))); }
    void senk(TSum& s) const {
        if (s.row.dto.d > total.row.dto.d) s.row.dto.d = total.row.dto.d;
    }
    void skrivSum(const TSum& s);
    void nullstill(TSum& s) const;
    // The sums whose period ends before `mot`.
    void skrivForfalte(const TRow& mot);
    template <class Skrives>
    void periode(TSum& s, int steg, const TRow& mot, Skrives&& skrives);
    void leggTil(const TRow& r);

    TPortfolio& p;
    V id;
    const TPlanKolonner kol;
    // The balance columns b, b2 and b2 + 1, which are not summed.
    const std::bitset<kMaxCols> saldo = saldoKolonner(kol);
    const bool margin;
    const bool relativ;
    const int aarGrense;
    std::vector<TLaanPlan> planer;
    // What a loan writes while its rows are recorded (laan_plan.h).
    std::unique_ptr<char16_t[]> opptaksBuffer;
    Datorec t0, innfri;
    int n = 0;  // numeric columns written
    TSum detalj, maaned, aar, total;
    int aarSkrevet = 0;
    bool noenRader = false;
};

void TPortfolio::flettetPlan(std::u16string_view id, uint16_t funcParam, const shared::TResultDest& dest) {
    FWriter.initDestBuffer(dest.buffer, dest.buffer ? ptrdiff_t(dest.buffLen) : 0);
    FWriter.bgnArrayOutput();
    TFletting fletting(*this, id, funcParam);
    if (fletting.lesPlaner()) {
        fletting.settOppSummer();
        fletting.flett();
    }
    FWriter.endArrayOutput();
}

// Order numbers of the row kinds; the sum kinds follow, no kind is last.
int TPortfolio::TFletting::orden(char16_t k) const {
    static constexpr char16_t kNo[] = u"DPEKGTX";
    static constexpr char16_t kEn[] = u"OASCFIX";
    if (k == 0) return 99;
    if (k == p.FMode.rc_month) return 8;
    if (k == p.FMode.rc_year) return 9;
    if (k == p.FMode.rc_total) return 10;
    const char16_t* sett = p.FMode.FId == 1 ? kEn : kNo;
    for (int i = 0; i < 7; ++i)
        if (sett[i] == k) return i + 1;
    return 7;
}

bool TPortfolio::TFletting::lesPlaner() {
    // The interest-margin comparison re-reads its own text: its loans write text.
    if (!margin) opptaksBuffer.reset(new char16_t[TLaanPlan::kPlanBuffer]);
    planer.reserve(p.FLoans.size());
    for (loan::TCalcLoan* l : p.FLoans) {
        TLaanPlan& lp = planer.emplace_back(*l);
        if (const uint16_t code = lp.hent(id, margin, opptaksBuffer.get())) {
            p.fail(code);
            return false;
        }
        t0 = mirvo::finans::minDato(t0, l->definisjon().IFO().diskontdato);
        if (t0.day() == 30 && l->definisjon().kalender().rdatomode() == RDatoMode::Dager360) t0 = sisteIMnd(t0.year(), t0.month());
        lp.lesRad(p.FMode);
    }
    p.oppdaterAntDes();
    p.sammenlignDatoer();
    return p.sisteInnfrielse(innfri);
}

void TPortfolio::TFletting::settOppSummer() {
    n = planer.empty() ? 0 : std::min(planer.front().row.colCount, kMaxCols);
    detalj.row.dto.d = kAldri;
    total.row.kode = p.FMode.rc_total;
    total.row.dto.d = innfri.L == 0 || relativ ? innfri : sisteIMnd(innfri.year(), innfri.month());
    maaned.row.kode = p.FMode.rc_month;
    aar.row.kode = p.FMode.rc_year;
    if (t0.L != 0) {
        maaned.teller = 1;
        maaned.row.dto.d = relativ ? addMnd(t0, 1) : sisteIMnd(t0.year(), t0.month());
        aar.teller = 12;
        aar.row.dto.d = relativ ? addMnd(t0, 12) : Datorec::ymd(t0.year(), 12, 31);
    }
    senk(maaned);
    senk(aar);
}

void TPortfolio::TFletting::skrivSum(const TSum& s) {
    auto& w = p.FWriter;
    if (!w.bgnAddRow()) throw errors::EMirvo("For liten beregningsbuffer!");
    if (p.FFormatertOutput)
        w.addCol(kjerne::TForlopRapport::kodeTekst(s.row.kode));
    else
        w.addCol(std::u16string_view(&s.row.kode, 1));
    w.addCol_Date(s.row.dto.d);
    const int des = p.FRapportAntDes;
    int teller = 0;
    for (int j = 0; j < n; ++j) {
        const double v = s.row.cols[size_t(j)];
        // In margin mode every third value outside the key column is a
        // difference, shown with its sign when positive.
        const bool pluss = margin && kol.k != j && teller++ % 3 == 2 && v >= 0.5 * std::pow(10.0, -des);
        if (pluss)
            w.addCol(u"+" + (p.FFormatertOutput ? w.valAsFmtStr(des, v) : w.valAsStr(des, v)));
        else if (p.FFormatertOutput)
            w.addCol_Fmt(v, des);
        else
            w.addCol(v, des);
    }
    w.endAddRow();
}

// After a sum: amounts to zero; the balances stay as they stood, which is
// what an empty period that follows shows.
void TPortfolio::TFletting::nullstill(TSum& s) const {
    for (int j = 0; j < kMaxCols; ++j) {
        if (!saldo[size_t(j)]) s.row.cols[size_t(j)] = 0;
    }
    s.harRader = false;
}

template <class Skrives>
void TPortfolio::TFletting::periode(TSum& s, int steg, const TRow& mot, Skrives&& skrives) {
    while (foer(s.row, mot)) {
        // An empty period after the last row ends the sums; one between
        // rows is written as a zero row.
        if (!s.harRader && mot.kode == 0) break;
        if ((s.harRader || noenRader) && skrives()) skrivSum(s);
        nullstill(s);
        const Datorec forrige = s.row.dto.d;
        s.teller += steg;
        s.row.dto.d = relativ ? addMnd(t0, s.teller) : sisteIMnd(forrige.year(), forrige.month() + steg);
        senk(s);
        if (s.row.dto.d == forrige) break;
    }
}

void TPortfolio::TFletting::skrivForfalte(const TRow& mot) {
    if (foer(detalj.row, mot)) {
        if (p.FSammeDskOgForf && aarSkrevet < aarGrense) skrivSum(detalj);
        nullstill(detalj);
        detalj.row.kode = 0;
        detalj.row.dto.d = kAldri;
    }
    periode(maaned, 1, mot, [&] { return !p.FSammeDskOgForf && aarSkrevet < aarGrense; });
    periode(aar, 12, mot, [&] {
        ++aarSkrevet;
        return true;
    });
}

void TPortfolio::TFletting::leggTil(const TRow& r) {
    double sumB = 0, sumB2 = 0;
    for (const TLaanPlan& lp : planer) {
        sumB += lp.sisteB;
        sumB2 += lp.sisteB2;
    }
    detalj.row.kode = r.kode;
    detalj.row.dto.d = r.dto.d;
    for (TSum* s : {&detalj, &maaned, &aar, &total}) {
        for (int j = 0; j < r.colCount && j < kMaxCols; ++j) {
            if (saldo[size_t(j)]) continue;
            s->row.cols[size_t(j)] += r.cols[size_t(j)];
        }
        if (kol.b && *kol.b < kMaxCols) s->row.cols[size_t(*kol.b)] = sumB;
        if (kol.b2 && *kol.b2 + 1 < kMaxCols) {
            s->row.cols[size_t(*kol.b2)] = sumB2;
            s->row.cols[size_t(*kol.b2 + 1)] = sumB2 - sumB;
        }
        s->harRader = true;
    }
    noenRader = true;
}

void TPortfolio::TFletting::flett() {
    while (true) {
        TLaanPlan* neste = nullptr;
        for (TLaanPlan& lp : planer)
            if (lp.row.kode != 0 && (!neste || foer(lp.row, neste->row))) neste = &lp;
        if (!neste) break;
        const TRow r = neste->row;
        if (kol.b && *kol.b < r.colCount && r.satt[size_t(*kol.b)]) neste->sisteB = r.cols[size_t(*kol.b)];
        if (kol.b2 && *kol.b2 < r.colCount && r.satt[size_t(*kol.b2)]) neste->sisteB2 = r.cols[size_t(*kol.b2)];
        neste->lesRad(p.FMode);
        skrivForfalte(r);
        leggTil(r);
    }
    TRow slutt;
    slutt.dto.d = kAldri;
    skrivForfalte(slutt);
    skrivSum(total);
}

}  // namespace mirvo::portfolio
