/*
 * Constructs the library error carrying its result code, and a numbered fallback text for codes
 * without their own.
 */
#include "app/mng/calc_error.h"

#include "common/text/numtext.h"

namespace mirvo::mng {

EBeregning::EBeregning(uint16_t code, std::u16string message)
    : EKavelin(std::move(message)), FCode(code) {}

std::u16string fallbackErrorText(uint16_t code) {
    return u"Feil nr. " + mirvo::text::intText(code) + u"!";
}

}  // namespace mirvo::mng
