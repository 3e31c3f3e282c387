/*
 * Reads an RTF source one token at a time. read skips line breaks, then classifies the next byte
 * as a brace, a text byte, a tab (delivered as the control word "tab") or a backslash sequence,
 * which readControl finishes. Each read clears word, harparameter and parambuffer, so callers copy
 * them before reading on. After pushBack, the next read returns the same type and leaves those
 * fields unchanged.
 */
#include "app/rtf/rtftokenizer.h"

#include <algorithm>
#include <cstdint>

namespace mirvo::rtf {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

TRtfTokenizer::TRtfTokenizer(std::string_view source) : FSource(source) {}

TSymType TRtfTokenizer::read() {
    if (FPushedBack) {
        FPushedBack = false;
        return symboltype;
    }
    while (FPos < FSource.size() && (FSource[FPos] == '\r' || FSource[FPos] == '\n')) ++FPos;
    if (FPos >= FSource.size()) throw ERtfSourceEnded();
    FTokStart = FPos;
    char c = FSource[FPos++];
    word.clear();
    harparameter = false;
    parambuffer = 0;
    switch (c) {
    case '\t':
        symboltype = TSymType::cKeyWord;
        word = "tab";
        break;
    case '{': symboltype = TSymType::cLeftBrace; break;
    case '}': symboltype = TSymType::cRightBrace; break;
    case '\\': readControl(); break;
    default:
        symboltype = TSymType::cTekst;
        text = static_cast<unsigned char>(c);
    }
    FTokEnd = FPos;
    return symboltype;
}

void TRtfTokenizer::readControl() {
    symboltype = TSymType::cKeyWord;
    if (FPos >= FSource.size()) {
        word = "\\";  // a lone backslash at the end stands for itself
        return;
    }
    char c = FSource[FPos++];
    if (c == '\r' || c == '\n') {
        word = "par";
        return;
    }
    if (c == '*') {
        symboltype = TSymType::ckwAsterisk;
        word = "*";
        return;
    }
    if (!isLetter(c)) {
        word.assign(1, c);
        if (c == '\'') {
            // Two hexadecimal digits follow; fewer give no byte.
            int v = 0, n = 0;
            while (n < 2 && FPos < FSource.size() && hexValue(FSource[FPos]) >= 0) v = v * 16 + hexValue(FSource[FPos++]), ++n;
            harparameter = n == 2;
            parambuffer = v;
        }
        return;
    }
    word.assign(1, c);
    while (FPos < FSource.size() && isLetter(FSource[FPos])) {
        // Letters past the 80th are consumed but not kept, so an overlong word is cut to its first
        // 80 letters.
        if (word.size() < 80) word.push_back(FSource[FPos]);
        ++FPos;
    }
    bool negative = false;
    // A minus counts only when a digit follows it; otherwise it stays in the source for the next
    // token.
    if (FPos < FSource.size() && FSource[FPos] == '-' && FPos + 1 < FSource.size() && isDigit(FSource[FPos + 1])) {
        negative = true;
        ++FPos;
    }
    if (FPos < FSource.size() && isDigit(FSource[FPos])) {
        harparameter = true;
        std::int64_t v = 0;
        while (FPos < FSource.size() && isDigit(FSource[FPos])) {
            // Once v reaches 10^10, further digits are read but not added, so v stays within 64
            // bits. The value is then clamped, so a parameter of 99999999999 becomes 2147483647.
            if (v < 10'000'000'000LL) v = v * 10 + (FSource[FPos] - '0');
            ++FPos;
        }
        if (negative) v = -v;
        if (v > INT32_MAX) v = INT32_MAX;
        if (v < -INT32_MAX) v = -INT32_MAX;
        parambuffer = static_cast<int>(v);
    }
    // A single space after the word is its delimiter and is swallowed.
    if (FPos < FSource.size() && FSource[FPos] == ' ') ++FPos;
    if (word == "bin") {
        symboltype = TSymType::ckwBin;
        // A missing or non-positive parameter gives an empty payload, and a longer one is cut to
        // the bytes left in the source.
        size_t n = parambuffer > 0 ? static_cast<size_t>(parambuffer) : 0;
        n = std::min(n, FSource.size() - FPos);
        binbuffer.assign(FSource.substr(FPos, n));
        FPos += n;
    }
}

}  // namespace mirvo::rtf
