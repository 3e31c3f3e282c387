#include "calc/portfolio/laan_plan.h"

#include <algorithm>
#include <string>
#include <utility>

#include "calc/loan/calc_loan.h"
#include "calc/loan/value_syntax.h"
#include "calc/shared/result_dest.h"
#include "common/utils/dates.h"
#include "common/utils/error.h"

namespace mirvo::portfolio {

using finans::Datorec;
using finans::TRadOpptak;
using TSlag = TRadOpptak::TSlag;
using V = std::u16string_view;

namespace {

constexpr uint16_t kAlleAar = 99;

// Column i of a line: its text, and the recorded cell where there is one (a
// number or date cell has no text).
struct TKolonne {
    const TRadOpptak::TCelle* celle;
    V tekst;
};

// The column's text; a date cell's in the date format it was written in.
std::u16string tekstAv(const TKolonne& k, V fmt) {
    if (k.celle && k.celle->slag == TSlag::Dato) {
        char16_t t[mirvo::utils::kDatoTekstMaks];
        return std::u16string(t, mirvo::utils::datoChars(k.celle->dato, fmt, t));
    }
    return std::u16string(k.tekst);
}

// The day clamped to the month's length: a 30/360 row on 29 or 30 February
// counts as the last day of that February.
Datorec sammenlignbar(Datorec d) {
    const int dim = mirvo::utils::dagerimnd(d.year(), d.month());
    if (dim > 0 && d.day() > dim) return Datorec::ymd(d.year(), d.month(), dim);
    return d;
}

// Whether a date's text in format `fmt` reads back as the date itself,
// for a date of two-digit day and month and a year of three or four
// digits: the two usual formats.
bool leserSegSelv(V fmt) { return fmt == u"DD.MM.YYYY" || fmt == u"YYYY-MM-DD"; }
bool leserSegSelv(Datorec d) {
    return d.FDay() >= 0 && d.day() <= 99 && d.FMnt() >= 0 && d.month() <= 99 && d.year() >= 100 &&
           d.year() <= 9999;
}

Datorec datoAv(const TKolonne& k, V fmt, bool vanligFmt) {
    if (vanligFmt && k.celle && k.celle->slag == TSlag::Dato && leserSegSelv(k.celle->dato)) return k.celle->dato;
    return mirvo::utils::strTilDato(tekstAv(k, fmt), fmt);
}

// The column's value (0 when it does not read as a number) and whether it
// had a text.
std::pair<double, bool> tallAv(const TKolonne& k) {
    if (k.celle && k.celle->slag == TSlag::Tall) return {k.celle->tall, true};
    return {loan::verdi::number(k.tekst).value_or(0), !k.tekst.empty()};
}

}  // namespace

uint16_t TLaanPlan::hent(V id, bool tekst, char16_t* buffer) {
    if (tekst) return hentTekst(id);
    FOpptak.nullstill();
    FNesteRad = 0;
    FVanligFmt = leserSegSelv(FLoan->getOutputDateFmt());
    uint16_t code;
    {
        struct TVakt {
            finans::TReportOutput& w;
            ~TVakt() { w.setOpptak(nullptr); }
        } vakt{FLoan->motor().writer};
        FLoan->motor().writer.setOpptak(&FOpptak);
        code = FLoan->getResult(id, kAlleAar, shared::TResultDest{buffer, uint32_t(kPlanBuffer)});
    }
    // A text in the buffer came past the writer and is not in the cells.
    if (code != 0 || (FOpptak.tro() && buffer[0] == 0 && opptakLesbart())) return code;
    return hentTekst(id);
}

uint16_t TLaanPlan::hentTekst(V id) {
    FOpptak.nullstill();
    FTekst = std::make_unique<buffer::TBufferParser>(kPlanBuffer);
    const uint16_t code =
        FLoan->getResult(id, kAlleAar, shared::TResultDest{FTekst->buffer(), uint32_t(kPlanBuffer)});
    if (code == 0) FTekst->gotoStart();
    return code;
}

bool TLaanPlan::opptakLesbart() const {
    // The kind is read from a text, which a number or date cell lacks; a
    // date is expected in the date column only.
    for (size_t i = 0; i < FOpptak.antallRader(); ++i) {
        const auto rad = FOpptak.rad(i);
        for (size_t j = 0; j < rad.size(); ++j) {
            const TSlag slag = rad[j].slag;
            if ((j == 0 && slag == TSlag::Tall) || (j != 1 && slag == TSlag::Dato)) return false;
            if (j == 1 && slag == TSlag::Tall) return false;
        }
    }
    return true;
}

void TLaanPlan::lesRad(const kjerne::TRunMode& mode) {
    // Only the columns of the line are set.
    TKolonne kol[kMaxCols];
    int antall = 0;
    char16_t kode = 0;
    // The next line: its columns as the text would split them (a row
    // without columns reads as one empty column).
    auto nesteLinje = [&]() -> bool {
        kol[0] = kol[1] = TKolonne{nullptr, V()};
        if (FTekst) {
            if (!FTekst->readLn()) return false;
            antall = FTekst->colCount();
            for (int i = 0; i < antall; ++i) kol[i] = {nullptr, FTekst->colView(i)};
            return true;
        }
        if (FNesteRad >= FOpptak.antallRader()) return false;
        const auto rad = FOpptak.rad(FNesteRad++);
        antall = std::max(1, int(std::min<size_t>(rad.size(), kMaxCols)));
        for (size_t i = 0; i < std::min<size_t>(rad.size(), kMaxCols); ++i)
            kol[i] = {&rad[i], rad[i].slag == TSlag::Tekst ? FOpptak.tekst(rad[i]) : V()};
        return true;
    };
    while (nesteLinje()) {
        const char16_t c = kol[0].tekst.empty() ? 0 : kol[0].tekst[0];
        if (c != 0 && (c == mode.rc_month || c == mode.rc_year || c == mode.rc_total)) continue;
        kode = c;
        break;
    }
    TRow& r = row;
    r = TRow{};
    r.kode = kode;
    if (r.kode != 0) {
        r.dto.rntModus = FLoan->definisjon().kalender().rdatomode();
        const V fmt = FLoan->getOutputDateFmt();
        Datorec d = datoAv(kol[1], fmt, FTekst ? false : FVanligFmt);
        if (d.L != 0) {
            d = sammenlignbar(d);
            if (!mirvo::utils::okdato(d))
                throw mirvo::utils::EKavelin(u"Ikke gyldig datostreng! (" + tekstAv(kol[1], fmt) + u")");
        }
        r.dto.d = d;
        r.colCount = std::max(0, antall - 2);
        for (int j = 0; j < r.colCount && j + 2 < kMaxCols; ++j) {
            const auto [v, satt] = tallAv(kol[size_t(j + 2)]);
            r.satt[size_t(j)] = satt;
            r.cols[size_t(j)] = v;
        }
    }
}

}  // namespace mirvo::portfolio
