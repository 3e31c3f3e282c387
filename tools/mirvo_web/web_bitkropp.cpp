/*
 * Decodes a chunked body as a state machine that steps one byte at a time, except for data, which
 * is copied in whole runs. `FDel` names the part being read and carries over between calls to
 * `mat`, so a size line or a CRLF split across pieces resumes where it stopped. Every error sets
 * the state to feil and returns the bytes used before the bad one; later calls use nothing,
 * because the loop only runs while reading.
 */
#include "tools/mirvo_web/web_bitkropp.h"

#include <algorithm>
#include <charconv>

namespace mirvo::tools {

namespace {

// A hexadecimal digit's value, or -1.
int hexVerdi(char c) {
    int v = -1;
    // A single character, so the minus sign that from_chars accepts for int never has digits after
    // it; any non-digit leaves `v` at -1. Upper and lower case letters both count.
    std::from_chars(&c, &c + 1, v, 16);
    return v;
}

}  // namespace

void TBitDekoder::feilet(const char* hvorfor) {
    FTilstand = TTilstand::feil;
    FFeil = hvorfor;
}

std::size_t TBitDekoder::mat(std::string_view inn, std::string& ut) {
    std::size_t i = 0;
    while (i < inn.size() && FTilstand == TTilstand::lesing) {
        const char c = inn[i];
        switch (FDel) {
            case TDel::storrelse: {
                const int h = hexVerdi(c);
                if (h >= 0) {
                    // 15 hexadecimal digits are far more than any body.
                    if (++FSiffer > 15) return feilet("Bitstørrelsen er for stor"), i;
                    // With at most 15 digits the value stays below 2^60, so this cannot overflow;
                    // for example "1a" gives 1*16+10 = 26.
                    FStorrelse = FStorrelse * 16 + uint64_t(h);
                    ++i;
                    // The digits count toward the line length that the extension state bounds.
                    ++FLinje;
                    break;
                }
                if (FSiffer == 0) return feilet("Bitstørrelsen mangler"), i;
                if (c == ';' || c == ' ' || c == '\t') {
                    // The separator is not consumed here: the extension state takes it as its
                    // first byte.
                    FDel = TDel::utvidelse;
                } else if (c == '\r') {
                    FDel = TDel::storrelseLf;
                    // Only the CR is taken here; the next state insists on LF.
                    ++i;
                } else {
                    return feilet("Ugyldig tegn i bitstørrelsen"), i;
                }
                break;
            }
            case TDel::utvidelse:
                // Extensions are allowed and ignored; the line stays bounded.
                if (c == '\r') FDel = TDel::storrelseLf;
                else if (c == '\n' || c == '\0') return feilet("Ugyldig tegn i bitutvidelsen"), i;
                else if (++FLinje > FMaksLinje) return feilet("Bitlinjen er for lang"), i;
                ++i;
                break;
            case TDel::storrelseLf:
                if (c != '\n') return feilet("Bitlinjen slutter ikke med CRLF"), i;
                ++i;
                FLinje = 0;
                FSiffer = 0;
                // A size of 0 is the last chunk, so trailer lines follow instead of data.
                FDel = FStorrelse == 0 ? TDel::trailer : TDel::data;
                break;
            case TDel::data: {
                // Copies the shorter of what is left of the chunk and what is left of the piece;
                // with 10 bytes left and 4 in the piece, it copies 4 and stays in data for the
                // next call.
                const std::size_t n = std::size_t(std::min<uint64_t>(FStorrelse, inn.size() - i));
                ut.append(inn.data() + i, n);
                i += n;
                FData += n;
                FStorrelse -= n;
                // Each chunk's data must be followed by its own CRLF before the next size line.
                if (FStorrelse == 0) FDel = TDel::dataCr;
                break;
            }
            case TDel::dataCr:
                if (c != '\r') return feilet("Biten slutter ikke med CRLF"), i;
                ++i;
                FDel = TDel::dataLf;
                break;
            case TDel::dataLf:
                if (c != '\n') return feilet("Biten slutter ikke med CRLF"), i;
                ++i;
                FDel = TDel::storrelse;
                break;
            case TDel::trailer:
                // An empty line ends the body; other lines are trailer fields.
                if (c == '\r') {
                    FDel = TDel::trailerLf;
                } else if (c == '\n' || c == '\0') {
                    return feilet("Ugyldig tegn i avslutningen"), i;
                } else if (++FLinje > FMaksLinje || ++FTrailer > FMaksTrailer) {
                    return feilet("Avslutningen er for lang"), i;
                }
                ++i;
                break;
            case TDel::trailerLf:
                if (c != '\n') return feilet("Avslutningen slutter ikke med CRLF"), i;
                ++i;
                // A CRLF with no bytes before it is the empty line that ends the body; `i` then
                // points past it, so the caller gets what follows.
                if (FLinje == 0) {
                    FTilstand = TTilstand::ferdig;
                } else {
                    FLinje = 0;
                    FDel = TDel::trailer;
                }
                break;
        }
    }
    return i;
}

}  // namespace mirvo::tools
