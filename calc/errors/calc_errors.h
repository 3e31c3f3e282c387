// Failures inside the calculators and how they become 16-bit result codes.
//
// A coded failure (ECalcError) carries one of the documented codes. Any other
// failure that reaches the library boundary is given a generated code whose
// message is kept in a process-wide list, so that the geterror functions can
// still tell the caller what went wrong. The lists are shared by every
// calculator of the process and may be used from several threads at once.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "calc/errors/result_codes.h"
#include "common/utils/error.h"

namespace mirvo::errors {

// The code every export returns for a null calculator handle (the same
// number for all three calculators; MIRVO32_ERR_NULL_HANDLE in mirvo32.h).
inline constexpr uint16_t kNullHandle = kodeNr(TLaanKode::TomtHaandtak);
static_assert(kNullHandle == kodeNr(TRammelaanKode::TomtHaandtak));

// A failure with one of the calculators' documented codes.
// Its message is only the class name: the boundary reports the code.
class ECalcError : public utils::EKavelin {
public:
    explicit ECalcError(TLaanKode code) : ECalcError(kodeNr(code)) {}
    explicit ECalcError(TRammelaanKode code) : ECalcError(kodeNr(code)) {}
    // A code a run or a check handed back.
    explicit ECalcError(uint16_t code) : EKavelin("ECalcError"), FCode(code) {}
    uint16_t code() const { return FCode; }

private:
    uint16_t FCode;
};

// A failure with a message of its own (UTF-8), reported by a generated code.
class EMirvo : public utils::EKavelin {
public:
    using utils::EKavelin::EKavelin;
};

// A deliberately aborted operation; its generated message is "Avbrudd".
class EAbort : public utils::EKavelin {
public:
    EAbort() : EKavelin("Avbrudd") {}
};

// The message stored for a failure that carries no documented code.
std::u16string failureMessage(std::exception_ptr failure);

// Process-wide numbering of generated codes with their messages. Safe to
// use from several threads at once: codes are handed out one at a time, so
// they rise strictly in the order the failures are added (until the
// numbering wraps as below), and no code is handed out twice in a round.
class GeneratedErrors {
public:
    enum class Wrap {
        // 10001 upwards; past 20000 the list is emptied and numbering restarts.
        Loan,
        // 1001 up to 65535, then again from 1000; messages are replaced.
        Framework,
    };

    explicit GeneratedErrors(Wrap wrap);

    uint16_t add(std::u16string message);
    // The stored message, or an empty text when there is none.
    std::u16string message(uint16_t code) const;

private:
    Wrap FWrap;
    mutable std::mutex FLock;  // guards the counter and the messages
    uint32_t FCounter;
    std::map<uint16_t, std::u16string> FMessages;
};

GeneratedErrors& loanGeneratedErrors();
GeneratedErrors& frameworkGeneratedErrors();

// Generated code for the failure in flight (call from a catch block).
uint16_t loanFailureCode(std::exception_ptr failure);
uint16_t frameworkFailureCode(std::exception_ptr failure);

// Error texts as the geterror functions give them.
std::u16string loanErrorText(uint16_t code);
std::u16string frameworkErrorText(uint16_t code);

}  // namespace mirvo::errors
