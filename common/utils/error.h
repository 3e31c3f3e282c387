// The root of every exception of the library, the shared units and the
// program: catching EKavelin catches all failures of our own (and, since it
// is a std::runtime_error, so does catching std::exception). A broken
// precondition -- a caller's bug, not a failure -- stays a std::logic_error
// (std::invalid_argument, std::out_of_range). The message is
// kept as UTF-16 (the form every caller shows it in); what() gives the same
// text in UTF-8.
#pragma once

#include <stdexcept>
#include <string>

namespace mirvo::utils {

class EKavelin : public std::runtime_error {
public:
    explicit EKavelin(std::u16string message);
    // A message in UTF-8.
    explicit EKavelin(const std::string& message);
    explicit EKavelin(const char* message) : EKavelin(std::string(message)) {}
    const std::u16string& message() const noexcept { return FMessage; }

private:
    std::u16string FMessage;
};

// A date or day number that the engine's 16-bit day numbers cannot hold.
class EDatoUtenforOmraade : public EKavelin {
public:
    EDatoUtenforOmraade();
};

}  // namespace mirvo::utils
