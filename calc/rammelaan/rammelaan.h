// The framework-loan (credit line) calculator.
//
// Input arrives as buffers of NAME=value pairs; results are asked for by
// identifier for a utilisation of the limit in percent. The inputs are
// checked, and missing ones given their defaults, once: at the first result
// request that finds no error. The first error is kept (shared::TFoersteFeil)
// for the life of the object and answers every later request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calc/errors/result_codes.h"
#include "calc/rammelaan/rammelaan_data.h"
#include "calc/rammelaan/rammelaan_simuler.h"
#include "calc/shared/foerste_feil.h"
#include "calc/shared/result_dest.h"
#include "common/finans/report_output.h"
#include "common/finans/rntdato.h"

namespace mirvo::rammelaan {

class TRammelaan {
public:
    TRammelaan();
    virtual ~TRammelaan();
    TRammelaan(const TRammelaan&) = delete;
    TRammelaan& operator=(const TRammelaan&) = delete;

    // Applies the pairs of a buffer until one fails; that pair's code, else 0.
    uint16_t Input(std::u16string_view buffer);
    // Writes the result for funcID into dest (raw, or grouped while
    // FFmtOutput); returns the kept error after the request. Report results may
    // throw (a destination too small for a report); the caller turns that
    // into a generated code.
    uint16_t getResult(std::u16string_view funcID, int32_t funcParam, const shared::TResultDest& dest);

    void initReportMode(mirvo::finans::TReportFmtMode mode) { FWriter.setMode(mode); }

    uint16_t error() const { return FFeil.kode(); }
    // The first error; later ones do not replace it.
    shared::TFoersteFeil& foersteFeil() { return FFeil; }

    const TRammelaanData& data() const { return FData; }
    const mirvo::finans::TRntDato& kalender() const { return FKalender; }
    const mirvo::finans::TReportOutput& writer() const { return FWriter; }

    bool FFmtOutput = false;

protected:
    // Result requests once the inputs have passed the check.
    virtual uint16_t answer(std::u16string_view funcID, int32_t funcParam, const shared::TResultDest& dest);

    shared::TFoersteFeil FFeil;
    bool FInputModus = true;
    // The day convention of the simulated months.
    mirvo::finans::TRntDato FKalender;
    mirvo::finans::TReportOutput FWriter;
    TRammelaanData FData;

private:
    uint16_t inputPair(std::u16string_view pair);
    uint16_t applyKeyword(std::u16string_view name, std::u16string_view value);
    // Defaults, the limit and the stair settings; 0 or the first error.
    uint16_t sjekk();
    void settStandardverdier();
    uint16_t tolkTrappegrense();

    TRammelaanVerdier simuler(int32_t u) const { return simulerRammelaan(FData, u, FKalender); }
    std::vector<std::u16string> kolonner(const TRammelaanVerdier& v, int32_t u, bool adskiltGebyr) const;
    std::u16string belop(double v, int desimaler) const;
};

}  // namespace mirvo::rammelaan
