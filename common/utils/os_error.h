// Errors of the operating system: the base of the errors that carry an
// operating-system error code (errno), and the program's own Norwegian texts
// for the codes a file operation meets, so that a message never carries the
// system's English text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/utils/error.h"

namespace mirvo::utils {

class EOSError : public EKavelin {
public:
    EOSError(const std::string& what, int code) : EKavelin(what), FCode(code) {}
    int code() const { return FCode; }

private:
    int FCode;
};

// The reason in Norwegian, without a full stop ("disken er full"); a code
// without a text of its own gives "systemfeil nr. N".
std::string osErrorText(int code);

// "Kan ikke <action> «file»: <reason>." with the reason of the code; action
// is a verb phrase such as "skrive filen" or "åpne filen".
std::string fileErrorText(std::string_view action, const std::filesystem::path& file, int code);

// The text of any failure for a message to the user, in UTF-8: the
// program's own errors as they are, a failed file operation of the standard
// library ("filesystem error: ... No such file or directory") as
// "Kan ikke bruke «file»: <reason>.", never the system's English text.
std::string failureText(const std::exception& e);

}  // namespace mirvo::utils
