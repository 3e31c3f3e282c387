// The settings of mirvo-web: flags, and an optional settings file with the
// same names ("port = 8080", "# " comments). Flags win over the file.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/mirvo_web/http_server.h"

namespace mirvo::tools {

struct TWebInnstillinger {
    TServerOppsett server;
    std::filesystem::path oppsett;       // the product configuration
    std::filesystem::path statiskMappe;  // the page's files
    bool hjelp = false;
    bool versjon = false;
};

// A wrong call: the message says what is wrong.
class EBruk : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the flags (and the file --innstillinger names). `program` is the
// program's own path, beside which the shipped configuration and page lie.
TWebInnstillinger lesInnstillinger(const std::vector<std::string>& args, const std::filesystem::path& program);

extern const char kWebHjelp[];

}  // namespace mirvo::tools
