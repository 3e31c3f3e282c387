/*
 * Implements the exception constructors: each keeps the message in UTF-16 and passes its UTF-8
 * form to std::runtime_error, converting in whichever direction the argument needs.
 */
#include "common/utils/error.h"

#include "common/text/encoding.h"

namespace mirvo::utils {

EKavelin::EKavelin(std::u16string message)
    : std::runtime_error(text::toUtf8(message)), FMessage(std::move(message)) {}

EKavelin::EKavelin(const std::string& message)
    : std::runtime_error(message), FMessage(text::fromUtf8(message)) {}

EDatoUtenforOmraade::EDatoUtenforOmraade()
    : EKavelin(u"Datoen ligger utenfor gyldig datoområde!") {}

}  // namespace mirvo::utils
