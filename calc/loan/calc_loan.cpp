/*
 * Answers result requests for the loan calculator. getResult passes each request to the virtual
 * answer(), turns any exception into a loan failure code, and keeps the first critical code in
 * FFeil. After that, every later request returns the kept code unchanged. getErrorCode and
 * getErrorMsg read that kept error, and the resultText pair send a request into a private
 * zero-filled buffer.
 */
#include "calc/loan/calc_loan.h"

#include "calc/errors/calc_errors.h"
#include "common/text/casing.h"

namespace mirvo::loan {

using errors::kodeNr;
using errors::TLaanKode;

using errors::loanErrorText;
using errors::loanFailureCode;

namespace {
constexpr size_t kPrivateBuffer = 100000;
constexpr size_t kMaxErrorText = 1000;

// Codes that only answer the request: the object stays usable.
bool ikkeKritisk(uint16_t code) {
    // These four codes answer only the request that produced them, so getResult returns them
    // without keeping them in FFeil.
    return code == kodeNr(TLaanKode::UkjentFunksjon) || code == kodeNr(TLaanKode::TerminerMedEndringer) ||
           code == kodeNr(TLaanKode::RentemarginAvvik) || code == kodeNr(TLaanKode::IngenJson);
}
}  // namespace

uint16_t TCalcLoan::getResult(std::u16string_view funcID, uint16_t funcParam,
                              const shared::TResultDest& dest) {
    if (FFeil.satt()) return FFeil.kode();
    dest.clear();
    // Cleared before answer() runs so that only the request in progress can mark its code as
    // coming from the margin clone.
    FKodeFraKlone = false;
    uint16_t code;
    try {
        code = answer(mirvo::text::upperCase(funcID), funcParam, dest);
    } catch (...) {
        code = loanFailureCode(std::current_exception());
        FKodeFraKlone = false;
        // Clearing dest drops any partial output written before the exception.
        dest.clear();
    }
    if (code != 0 && !ikkeKritisk(code) && !FKodeFraKlone) FFeil.behold(code);
    return code;
}

uint16_t TCalcLoan::getErrorCode() {
    if (FFeil.satt()) return FFeil.kode();
    char16_t scratch[20];
    // A trial request whose text goes to a 20-character scratch buffer and is thrown away; if it
    // fails critically, getResult keeps the code as well.
    return getResult(u"EFFRNT", 0, shared::TResultDest{scratch, 20});
}

std::u16string TCalcLoan::getErrorMsg() {
    if (!FFeil.satt()) return {};
    std::u16string t = loanErrorText(FFeil.kode());
    if (t.size() > kMaxErrorText) t.resize(kMaxErrorText);
    return t;
}

uint16_t TCalcLoan::resultText(std::u16string_view funcID, uint16_t funcParam, std::u16string& text) {
    std::u16string buf(kPrivateBuffer, u'\0');
    uint16_t code = getResult(funcID, funcParam, shared::TResultDest{buf.data(), uint32_t(buf.size())});
    // The buffer starts zero-filled, so c_str() ends the text at the first NUL after what answer
    // wrote.
    text = code == 0 ? std::u16string(buf.c_str()) : std::u16string();
    return code;
}

uint16_t TCalcLoan::resultTextFormatted(std::u16string_view funcID, uint16_t funcParam, std::u16string& text) {
    // The previous flag is put back afterwards, so the formatting applies to this one call only.
    const bool vorige = formatertOutput;
    formatertOutput = true;
    uint16_t code = resultText(funcID, funcParam, text);
    formatertOutput = vorige;
    return code;
}

}  // namespace mirvo::loan
