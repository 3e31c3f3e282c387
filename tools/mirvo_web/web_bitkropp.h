// The body of a request sent with "Transfer-Encoding: chunked": chunks of a
// hexadecimal size line (extensions after ";" ignored), the data and a line
// break, ended by a chunk of size 0 and optional trailer lines, which are
// read and thrown away. Fed the raw bytes as they arrive, in pieces of any
// size; gives the data. Every line it keeps is bounded, so a client cannot
// make it hold more than a piece at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirvo::tools {

class TBitDekoder {
public:
    enum class TTilstand { lesing, ferdig, feil };

    // `maksLinje`: the longest size line or trailer line; `maksTrailer`: all
    // trailer lines together.
    explicit TBitDekoder(std::size_t maksLinje = 4096, std::size_t maksTrailer = 16 * 1024)
        : FMaksLinje(maksLinje), FMaksTrailer(maksTrailer) {}

    // Decodes `inn`, appending the data to `ut`; returns how many bytes of
    // `inn` were used (less than all once the body has ended: the rest
    // belongs to whatever follows it).
    std::size_t mat(std::string_view inn, std::string& ut);
    TTilstand tilstand() const { return FTilstand; }
    // Why the body could not be read (Norwegian), when tilstand() is feil.
    const std::string& feil() const { return FFeil; }
    // The bytes of data so far.
    uint64_t data() const { return FData; }

private:
    enum class TDel { storrelse, utvidelse, storrelseLf, data, dataCr, dataLf, trailer, trailerLf };
    void feilet(const char* hvorfor);

    std::size_t FMaksLinje;
    std::size_t FMaksTrailer;
    TTilstand FTilstand = TTilstand::lesing;
    TDel FDel = TDel::storrelse;
    uint64_t FStorrelse = 0;  // of the chunk being read, then what is left of it
    std::size_t FSiffer = 0;
    std::size_t FLinje = 0;    // bytes of the current size or trailer line
    std::size_t FTrailer = 0;  // bytes of the trailer
    uint64_t FData = 0;
    std::string FFeil;
};

}  // namespace mirvo::tools
