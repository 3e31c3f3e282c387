// Report rows kept as values: what a result writer in recording mode
// (TReportOutput::setOpptak) would have written, cell by cell, without
// making the texts of its numbers. A reader that would read the text back
// gets the same values from the cells: a number cell holds the value its
// text reads as, a date cell its date (the text of which is the writer's
// date format, one of the two usual ones), a text cell its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/finans/datorec.h"

namespace mirvo::finans {

class TReportOutput;

class TRadOpptak {
public:
    enum class TSlag : uint8_t {
        Tom,    // an empty column
        Tekst,  // a text as written
        Tall,   // a number; its text is not kept
        Dato,   // a date of year 1000 to 9999 in the writer's date format, DD.MM.YYYY or YYYY-MM-DD
    };
    struct TCelle {
        double tall = 0;  // Tall: the value its text reads as
        Datorec dato;
        uint32_t start = 0;  // Tekst: where the text begins in the texts
        uint16_t lengde = 0;
        TSlag slag = TSlag::Tom;
    };

    // Empty, and faithful again.
    void nullstill();
    size_t antallRader() const { return FRadStart.size(); }
    std::span<const TCelle> rad(size_t i) const;
    std::u16string_view tekst(const TCelle& c) const { return std::u16string_view(FTekster).substr(c.start, c.lengde); }
    // False when the writer wrote something the cells do not show (another
    // kind of column, a text cut short at the end of the buffer, a text that
    // would read as more than one column or line): then only the written
    // text tells what was written.
    bool tro() const { return FTro; }

private:
    friend class TReportOutput;
    void nyRad() { FRadStart.push_back(uint32_t(FCeller.size())); }
    void celle(const TCelle& c) {
        // A column outside a row would join the line before it.
        if (FRadStart.empty()) FTro = false;
        FCeller.push_back(c);
    }
    void tom() { celle(TCelle{}); }
    void tall(double v) { celle(TCelle{v, Datorec(), 0, 0, TSlag::Tall}); }
    void tekst(std::u16string_view t);
    void dato(Datorec d);
    uint32_t lagre(std::u16string_view t);

    std::vector<TCelle> FCeller;
    std::vector<uint32_t> FRadStart;
    std::u16string FTekster;
    bool FTro = true;
};

}  // namespace mirvo::finans
