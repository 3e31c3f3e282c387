// What the command-line programs share: the exit codes, the help and version
// options, and how a wrong call and a failure are reported on standard error.
//
//   mirvo-x: <message>                  a failure, exit code 1
//   mirvo-x: <message>                  a wrong call, exit code 2
//   Se mirvo-x --help.
#pragma once

#include <iostream>
#include <string_view>

// The version of the build (the project's version), set by the build.
#ifndef MIRVO_VERSION_TEXT
#error "MIRVO_VERSION_TEXT is set by tools/CMakeLists.txt"
#endif

namespace mirvo::tools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

class TCli {
public:
    // `name` is the program's name as the user types it; `help` its help text.
    constexpr TCli(std::string_view name, std::string_view help) : FName(name), FHelp(help) {}

    std::string_view name() const { return FName; }

    static bool isHelpOption(std::string_view arg) { return arg == "-h" || arg == "--help"; }
    static bool isVersionOption(std::string_view arg) { return arg == "--version"; }

    // Writes the help text on standard output.
    int help() const {
        std::cout << FHelp;
        return kExitOk;
    }
    // Writes the program's name and version on standard output.
    int version() const {
        std::cout << FName << ' ' << MIRVO_VERSION_TEXT << '\n';
        return kExitOk;
    }
    int wrongUse(std::string_view message) const {
        std::cerr << FName << ": " << message << "\nSe " << FName << " --help.\n";
        return kExitUsage;
    }
    int failure(std::string_view message) const {
        std::cerr << FName << ": " << message << '\n';
        return kExitFailed;
    }

private:
    std::string_view FName;
    std::string_view FHelp;
};

}  // namespace mirvo::tools
