// One loan's payment schedule as the merged schedule of a portfolio reads
// it: asked of the loan once, then read row by row as values.
//
// The loan's writer records the rows as values (finans::TRadOpptak) instead
// of writing their text, and the rows are read from the cells. Where the
// recording does not show all that was written (another layout of columns,
// the interest-margin comparison, a text that would not read back as one
// column), the loan is asked again and its text is read, with the same
// result.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string_view>

#include "calc/kjerne/run_mode.h"
#include "common/buffer/bufferparser.h"
#include "common/finans/datorec.h"
#include "common/finans/rad_opptak.h"
#include "common/finans/rntdato.h"

namespace mirvo::loan {
class TCalcLoan;
}  // namespace mirvo::loan

namespace mirvo::portfolio {

constexpr int kMaxCols = buffer::TBufferParser::kMaxCols;

struct TDatoExt {
    finans::RDatoMode rntModus = finans::RDatoMode::Kalender;
    finans::Datorec d;
};

// One schedule line read back as values; kode 0 means no row.
struct TRow {
    char16_t kode = 0;
    TDatoExt dto;
    std::array<double, kMaxCols> cols{};
    std::bitset<kMaxCols> satt;  // the column had a text
    int colCount = 0;
};

class TLaanPlan {
public:
    explicit TLaanPlan(loan::TCalcLoan& loan) : FLoan(&loan) {}

    // Asks the loan for schedule `id` with every year; the loan's code.
    // `buffer` (kPlanBuffer characters) takes what the loan writes while it
    // records; `tekst` sends the loan straight to its text. Throws what the
    // loan's request throws.
    uint16_t hent(std::u16string_view id, bool tekst, char16_t* buffer);
    // The next row into `row`, past the loan's own month, year and total
    // rows (kinds of `mode`); kode 0 after the last. Throws EKavelin
    // "Ikke gyldig datostreng! (...)" for a date that cannot be read.
    void lesRad(const kjerne::TRunMode& mode);

    loan::TCalcLoan& loan() const { return *FLoan; }

    TRow row;
    double sisteB = 0, sisteB2 = 0;  // the loan's last balances shown

    // Characters of a loan's schedule.
    static constexpr size_t kPlanBuffer = 65000;

private:
    uint16_t hentTekst(std::u16string_view id);
    // Whether every row of the recording reads as its text would.
    bool opptakLesbart() const;

    loan::TCalcLoan* FLoan;
    finans::TRadOpptak FOpptak;
    size_t FNesteRad = 0;
    bool FVanligFmt = false;  // the loan's date format is one of the two usual ones
    std::unique_ptr<buffer::TBufferParser> FTekst;  // the text route
};

}  // namespace mirvo::portfolio
