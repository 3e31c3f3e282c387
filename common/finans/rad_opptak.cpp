/*
 * Keeps report cells in one flat vector with the index where each row starts, and the characters
 * of all text cells in one shared string addressed by start and length. FTro turns false once
 * anything recorded could not be read back as written, and only nullstill makes it true again.
 */
#include "common/finans/rad_opptak.h"

namespace mirvo::finans {

namespace {
// Characters that would end a column, a line or the text of a report.
bool delerTekst(std::u16string_view t) {
    for (char16_t c : t)
        if (c == u';' || c == u'\r' || c == u'\n' || c == 0) return true;
    return false;
}
}  // namespace

void TRadOpptak::nullstill() {
    FCeller.clear();
    FRadStart.clear();
    FTekster.clear();
    FTro = true;
}

std::span<const TRadOpptak::TCelle> TRadOpptak::rad(size_t i) const {
    const size_t fra = FRadStart[i];
    // The last row runs to the end of the cells: row starts {0, 3} with 5 cells give row 1 as
    // cells 3 and 4.
    const size_t til = i + 1 < FRadStart.size() ? FRadStart[i + 1] : FCeller.size();
    return std::span<const TCelle>(FCeller.data() + fra, til - fra);
}

uint32_t TRadOpptak::lagre(std::u16string_view t) {
    // The text is still stored, but a length above 65,535 does not fit the cell's 16-bit length,
    // so its cell would show the text cut short.
    if (delerTekst(t) || t.size() > UINT16_MAX) FTro = false;
    const auto start = uint32_t(FTekster.size());
    FTekster.append(t);
    return start;
}

void TRadOpptak::tekst(std::u16string_view t) {
    TCelle c;
    c.start = lagre(t);
    c.lengde = uint16_t(t.size());
    c.slag = TSlag::Tekst;
    celle(c);
}

void TRadOpptak::dato(Datorec d) {
    TCelle c;
    c.dato = d;
    c.slag = TSlag::Dato;
    celle(c);
}

}  // namespace mirvo::finans
