// The first critical error of a calculator. Once kept it stays for the
// calculator's life and answers every later request; later errors do not
// replace it. Every calculator and the calls into them from the exports keep
// their error through this one type.
#pragma once

#include <cstdint>

namespace mirvo::shared {

class TFoersteFeil {
public:
    // The kept code; 0 while there is none.
    uint16_t kode() const { return FKode; }
    bool satt() const { return FKode != 0; }
    // Keeps `kode` unless a code is kept already; the kept code comes back.
    uint16_t behold(uint16_t kode) {
        if (FKode == 0) FKode = kode;
        return FKode;
    }

private:
    uint16_t FKode = 0;
};

}  // namespace mirvo::shared
