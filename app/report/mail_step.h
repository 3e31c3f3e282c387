// Handing a message with attachments to the user's mail program: through
// xdg-email, the desktop's own way to start a new mail with files attached.
// Where that is not possible the caller falls back on the clipboard (the
// files as a file list to paste) and a "mailto:" address.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mirvo::report {

struct TMailMessage {
    std::u16string recipients;  // ";" between addresses
    std::u16string subject, cc, body;
    std::vector<std::filesystem::path> attachments;
};

// "mailto:" + the recipients, then the parameters subject, cc and body
// (those given, URL-encoded), "?" before the first and "&" between them.
std::string mailtoAddress(const TMailMessage& m);

// The xdg-email command line for the message; the recipients go as one
// "mailto:" address, the other values each after their option.
std::vector<std::string> xdgEmailCommand(const TMailMessage& m);

// Starts the user's mail program with the message; false when xdg-email is
// missing or reports that it could not (the caller then falls back).
bool sendWithMailProgram(const TMailMessage& m);

// One file to one recipient with a subject (the report attachment, the
// support e-mail).
bool sendFile(const std::filesystem::path& file, const std::u16string& recipient = {},
              const std::u16string& subject = {});

// The fallback's texts.
extern const char16_t* const kVedleggKlartTittel;
extern const char16_t* const kVedleggKlartTekst;
extern const char16_t* const kMailtoFeilTittel;
extern const char16_t* const kMailtoFeilTekst;

}  // namespace mirvo::report
