/*
 * Walks a zero-terminated UTF-16 text line by line, keeping for the line read last up to kMaxCols
 * column ranges as pointer pairs into the text, so nothing is copied until a column is asked for.
 * FCurrPtr marks where the next line starts: readLn advances it, readLastLn jumps to the final
 * non-empty line and gotoStart rewinds. Column reads answer for the line read last and treat eof
 * as an empty line.
 */
#include "common/buffer/bufferparser.h"

#include <algorithm>

namespace mirvo::buffer {
namespace {

// A null caller buffer reads this text instead, so no later dereference needs a null check.
constexpr char16_t kEmpty[1] = {0};

bool isLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

TBufferParser::TBufferParser(size_t cChars)
    : FOwned(new char16_t[cChars + 1]()), FBufferPtr(FOwned.get()), FCurrPtr(FBufferPtr) {
    gotoStart();
}

TBufferParser::TBufferParser(const char16_t* pBuff)
    : FBufferPtr(pBuff ? pBuff : kEmpty), FCurrPtr(FBufferPtr) {
    gotoStart();
}

void TBufferParser::gotoStart() {
    FCurrPtr = FBufferPtr;
    FColCount = 0;
    FEOF = *FBufferPtr == 0;
}

bool TBufferParser::readLn() {
    if (*FCurrPtr == 0) {
        FEOF = true;
        return false;
    }
    const char16_t* p = FCurrPtr;
    int n = 0;
    for (;;) {
        const char16_t* start = p;
        while (*p != 0 && *p != u';' && !isLineEnd(*p)) ++p;
        // Columns past kMaxCols are still scanned, so p reaches the line end, but they are not
        // kept.
        if (n < kMaxCols) FColPtrs[n++] = {start, p};
        if (*p != u';') break;
        ++p;
    }
    // CR LF ends one line, while LF CR ends two, the second one empty.
    if (*p == u'\r') ++p;
    if (*p == u'\n') ++p;
    FColCount = n;
    FCurrPtr = p;
    FEOF = false;  // an owned buffer is empty at creation and filled later
    return true;
}

bool TBufferParser::readLastLn() {
    const char16_t* end = FCurrPtr;
    while (*end != 0) ++end;
    // Steps back over trailing line ends, then to the start of that line: in "A\nC\n\n" it lands
    // on "C".
    const char16_t* p = end;
    while (p > FBufferPtr && isLineEnd(p[-1])) --p;
    while (p > FBufferPtr && !isLineEnd(p[-1])) --p;
    FCurrPtr = p;
    const bool ok = readLn();
    // Left at the end of the text so that a following readLn returns false.
    FCurrPtr = end;
    return ok;
}

bool TBufferParser::hasLineBreaks() const {
    for (const char16_t* p = FBufferPtr; *p != 0; ++p)
        if (isLineEnd(*p)) return true;
    return false;
}

std::u16string TBufferParser::getCol(int i) const { return std::u16string(colView(i)); }

std::u16string_view TBufferParser::colView(int i) const {
    if (FEOF || i < 0 || i >= FColCount) return {};
    return std::u16string_view(FColPtrs[i].start, size_t(FColPtrs[i].end - FColPtrs[i].start));
}

std::u16string TBufferParser::get(int fraKolonne, int tilKolonne) const {
    // At eof, get(2, 5) gives ";;;".
    if (FEOF) return std::u16string(size_t(std::max(0, tilKolonne - fraKolonne)), u';');
    tilKolonne = std::min(tilKolonne, FColCount - 1);
    if (fraKolonne < 0 || fraKolonne > tilKolonne) return {};
    // The columns lie next to each other in the text, so one span from the first column's start to
    // the last column's end carries the separators between them.
    return std::u16string(FColPtrs[fraKolonne].start, FColPtrs[tilKolonne].end);
}

}  // namespace mirvo::buffer
