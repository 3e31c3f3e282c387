/*
 * Drives the calculation library through TLaan, which holds one library object, its input text and
 * its last error code, and calls the library through a table of exports. TNedbetLaan and
 * TRammelaan differ only in the table they pass, and TNedbetLaan also hides results that repeat
 * its input. setInput feeds pairs to the object; getOutput and getOutputFmt ask for results and
 * end the current input, so the next setInput starts a new object. A library error is kept and
 * thrown again by every later request until input starts anew.
 */
#include "app/mng/mirvo_dll.h"

#include <algorithm>
#include <cmath>

#include "app/ui/fmt/numtext.h"
#include "common/text/casing.h"
#include "common/text/numtext.h"
#include "mirvo32.h"

namespace mirvo::mng {

namespace {

using mirvo::text::upperCase;

// ---- the two kinds of calculator ----------------------------------------------

void rlGetError(uint16_t code, char16_t* dest, uint32_t capacity) {
    // The library takes a 16-bit length, so larger capacities are clamped: 70000 becomes 65535,
    // where a bare cast would wrap to 4464.
    RLgeterror_w(code, dest, uint16_t(std::min<uint32_t>(capacity, 0xFFFF)));
}

// The exports in table order: create, end, input, formatted result, raw result, error text.
const TLaanExports kNedbetExports{
    MVinitialize, MVterminate, MVinput_w, MVgetfmtresult_w, MVgetresult_w, MVgeterror_w,
};

// The raw request goes to the raw export, so that raw numbers come without
// thousands separators.
const TLaanExports kRammeExports{
    RLinitialize,
    RLterminate,
    RLinput_w,
    [](void* h, const char16_t* id, uint16_t param, char16_t* dest, uint32_t len) {
        return RLgetfmtresult_w(h, id, param, dest, len);
    },
    [](void* h, const char16_t* id, uint16_t param, char16_t* dest, uint32_t len) {
        return RLgetresult_w(h, id, param, dest, len);
    },
    rlGetError,
};

// ---- reading the input text -----------------------------------------------------

bool isPairSeparator(char16_t c) { return c == u';' || c == u'\r' || c == u'\n'; }

std::u16string_view trimmed(std::u16string_view s) {
    while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
    return s;
}

// The value of the first pair with the given (upper-case) name.
std::optional<std::u16string_view> valueOf(std::u16string_view input, std::u16string_view name) {
    size_t pos = 0;
    // "<=" also reads an empty last pair. For input "A=1;B=2" and name "B", pair "A=1" fails, pos
    // moves to 4, and "2" is returned.
    while (pos <= input.size()) {
        size_t end = pos;
        while (end < input.size() && !isPairSeparator(input[end])) ++end;
        std::u16string_view pair = input.substr(pos, end - pos);
        size_t eq = pair.find(u'=');
        // Only the key is upper-cased, so the name must come in upper case.
        if (eq != std::u16string_view::npos && upperCase(trimmed(pair.substr(0, eq))) == name)
            return trimmed(pair.substr(eq + 1));
        pos = end + 1;
    }
    return std::nullopt;
}

// A number read from the digits, signs and decimal separators of a text, so
// that "5 000,01" reads 5000.01.
std::optional<double> numberIn(std::u16string_view text) {
    std::u16string kept;
    for (char16_t c : text)
        if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u',' || c == u'.')
            kept += c;
    // A text without any digit, sign or separator gives no number rather than a failed parse.
    if (kept.empty()) return std::nullopt;
    return mirvo::ui::fmt::tryReadNumber(kept);
}

bool sameNumber(double a, double b) {
    // Relative tolerance of 1e-12 of the smaller value, at least 1e-12 absolute, so parse noise in
    // "5000,01" against 5000.01 still matches.
    double tolerance = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= tolerance;
}

// Every run of digits with the first character after it (blanks skipped):
// "25 år 6 mnd" -> "25å6m".
std::u16string reducedPeriod(std::u16string_view text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] < u'0' || text[i] > u'9') {
            ++i;
            continue;
        }
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') out += text[i++];
        while (i < text.size() && text[i] == u' ') ++i;
        // A number at the very end adds only its digits: "25" stays "25".
        if (i < text.size()) out += text[i++];
    }
    return out;
}

}  // namespace

// ---- TLaan --------------------------------------------------------------------------

TLaan::TLaan(const TLaanExports& exports, uint32_t startCapacity)
    : FExports(exports), FStartCapacity(startCapacity) {}

TLaan::~TLaan() { FExports.terminate(FHandle); }

void TLaan::setInput(std::u16string_view text) {
    // A portfolio must not keep referring to an object that is replaced or
    // changed under it.
    if (FPortefolje) FPortefolje->loansChanged();
    // While no request has ended the current input, more pairs go to the same object, joined by
    // ";": "A=1" then "B=2" keeps "A=1;B=2".
    if (FInvalid && FHandle) {
        if (!FInput.empty() && !isPairSeparator(FInput.back())) FInput += u';';
        FInput += text;
    } else {
        FExports.terminate(FHandle);
        // Cleared before initialize so a throwing initialize leaves no ended handle stored.
        FHandle = nullptr;
        FHandle = FExports.initialize();
        // Code 0 here, since no library code exists for a missing object.
        if (!FHandle) throw EBeregning(0, u"Kan ikke opprette beregningsobjekt!");
        objectCreated();
        FError = 0;
        FInvalid = true;
        FInput.assign(text);
    }
    // The code is not looked at: a failing pair shows at the next request.
    std::u16string zeroTerminated(text);
    FExports.input(FHandle, zeroTerminated.c_str());
}

void* TLaan::libraryObject() {
    // A request before any input works on an empty object.
    if (!FHandle) setInput(u"");
    return FHandle;
}

std::u16string TLaan::getOutputFmt(std::u16string_view id, uint16_t param) {
    return request(id, param, true);
}

std::u16string TLaan::getOutput(std::u16string_view id, uint16_t param) {
    return request(id, param, false);
}

std::u16string TLaan::request(std::u16string_view id, uint16_t param, bool formatted) {
    // A kept error is thrown again without asking the library; only a new object in setInput
    // resets it.
    if (FError != 0) throw EBeregning(FError, errorText(FError));
    // A refused result is empty and leaves FError and FInvalid as they are.
    if (!acceptOutput(id)) return {};
    void* handle = libraryObject();
    std::u16string funcID(id);
    std::u16string text;
    uint32_t code = readResult(FStartCapacity, [&](char16_t* buffer, uint32_t capacity) {
        return formatted ? FExports.getFmtResult(handle, funcID.c_str(), param, buffer, capacity)
                         : FExports.getResult(handle, funcID.c_str(), param, buffer, capacity);
    }, text);
    FError = uint16_t(code);
    // Any answered request ends the input, so the next setInput starts over.
    FInvalid = false;
    if (FError != 0) throw EBeregning(FError, errorText(FError));
    adjustOutput(id, text);
    return text;
}

uint16_t TLaan::error() {
    if (FInvalid || !FHandle) {
        try {
            // A request makes the library check its input; the thrown error is not needed, as
            // request stores the code first.
            request(u"EFFRNT", 100, true);
        } catch (const EBeregning&) {
            // the code is kept in FError
        }
    }
    return FError;
}

std::u16string TLaan::errorMsg() {
    uint16_t code = error();
    return code == 0 ? u"OK" : errorText(code);
}

std::u16string TLaan::errorText(uint16_t code) const {
    // One slot more than the length given keeps a NUL at the end; the copy stops at the first NUL.
    std::u16string buffer(kErrorBuffLen + 1, u'\0');
    FExports.getError(code, buffer.data(), kErrorBuffLen);
    std::u16string text(buffer.c_str());
    return text.empty() ? fallbackErrorText(code) : text;
}

// ---- TNedbetLaan ----------------------------------------------------------------------

TNedbetLaan::TNedbetLaan(uint32_t startCapacity) : TLaan(kNedbetExports, startCapacity) {}

bool TNedbetLaan::acceptOutput(std::u16string_view id) const {
    if (upperCase(id) != u"SNITTRNT1") return true;
    // Searched anywhere in the upper-cased input, not only as a key.
    return upperCase(input()).find(u"RNTSATS2") != std::u16string::npos;
}

void TNedbetLaan::adjustOutput(std::u16string_view id, std::u16string& text) {
    std::u16string name = upperCase(id);
    if (name == u"TERMBELOP3") {
        // Kept before clearing so that a later INNBET2 of the same object can be compared with it.
        FTermBel = text;
        auto given = valueOf(input(), u"TERMBELOP");
        auto shown = numberIn(text);
        if (given && shown) {
            auto givenNumber = numberIn(*given);
            // Cleared when equal as numbers: given "5 000" and shown "5 000,00" both read 5000.
            if (givenNumber && sameNumber(*givenNumber, *shown)) text.clear();
        }
    } else if (name == u"INNBET2") {
        // Compares with the last TERMBELOP3 text, so it only hides when TERMBELOP3 was asked
        // first.
        if (text == FTermBel) text.clear();
    } else if (name == u"LOPETID") {
        auto given = valueOf(input(), u"LOPETID");
        // Given "25 år 6 mnd" and result "25 år  6 mnd" both reduce to "25å6m", so the result is
        // hidden.
        if (given && upperCase(reducedPeriod(*given)) == upperCase(reducedPeriod(text)))
            text.clear();
    }
}

// ---- TRammelaan ---------------------------------------------------------------------

TRammelaan::TRammelaan(uint32_t startCapacity) : TLaan(kRammeExports, startCapacity) {}

// ---- version --------------------------------------------------------------------------

std::u16string libraryVersionText() {
    uint16_t v = MVgetversion();
    // Two decimal places of minor version: 312 gives "3.12".
    return mirvo::text::intText(v / 100) + u"." + mirvo::text::intText(v % 100);
}

}  // namespace mirvo::mng
