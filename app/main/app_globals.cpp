/*
 * Builds the program's version texts and reads the start-up command line into a TCommandLine. The
 * command line asks either for a case file named by the first argument or for the import
 * hand-over, whose input and output files have fixed names in the temporary folder.
 * readCommandLine first picks the start file and then checks it on disk. When the check fails it
 * clears the whole record, so a returned start file has passed that check or is empty.
 * commandLine() holds the one process-wide record that start-up fills.
 */
#include "app/main/app_globals.h"

#include <filesystem>

#include "common/text/casing.h"

#ifndef MIRVO_VERSION_TEXT
#define MIRVO_VERSION_TEXT "3.0"
#endif

namespace mirvo::main {
namespace {

// Widens each byte to one UTF-16 unit, so it only suits ASCII text such as the version macro.
std::u16string ascii(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

// The error_code overload keeps a missing or unreadable path from throwing: such a path answers
// false.
bool isExistingFile(const std::u16string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(std::filesystem::path(name), ec);
}

// symlink_status does not follow links, so a dangling link or a folder still counts as present;
// this is the weaker test used for the hand-over file.
bool isPresent(const std::u16string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::path(name), ec));
}

// Adds one separator unless dir is empty or already ends in '/'; e.g. "/tmp" and "a.xml" give
// "/tmp/a.xml", "/tmp/" gives the same, and an empty dir gives the bare name.
std::u16string joined(const std::u16string& dir, std::u16string_view name) {
    if (dir.empty() || dir.back() == u'/') return dir + std::u16string(name);
    return dir + u"/" + std::u16string(name);
}

}  // namespace

std::u16string programVersion() { return ascii(MIRVO_VERSION_TEXT); }

std::u16string fileVersion() {
    std::u16string v = programVersion();
    int dots = 0;
    for (char16_t c : v) dots += c == u'.';
    for (; dots < 3; ++dots) v += u".0";
    return v;
}

namespace {
constexpr std::u16string_view kImportKey = u"/IMPORT=";

// The index of the first "/import=" argument, 0 when there is none.
size_t importArg(const std::vector<std::u16string>& args) {
    // Starts at 1 because args[0] is the program, which also lets 0 stand for "not found".
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i].size() >= kImportKey.size() && mirvo::text::upperCase(args[i].substr(0, kImportKey.size())) == kImportKey)
            return i;
    return 0;
}
}  // namespace

bool asksForImport(const std::vector<std::u16string>& args) { return importArg(args) != 0; }

TCommandLine readCommandLine(const std::vector<std::u16string>& args, const std::u16string& tempDir) {
    TCommandLine cl;
    // A missing or empty first argument means a new case, even when "/import=" comes later.
    if (args.size() < 2 || args[1].empty()) return cl;
    // An "/import=" with nothing after it leaves the ID empty, so the code falls back to args[1]
    // as a case file.
    if (size_t i = importArg(args)) cl.importRefID = args[i].substr(kImportKey.size());
    if (!cl.importRefID.empty()) {
        cl.importInputFile = joined(tempDir, u"mirvo_input.xml");
        cl.importOutputFile = joined(tempDir, u"mirvo_output.xml");
        cl.startFile = cl.importInputFile;
    } else {
        cl.startFile = args[1];
    }
    // A hand-over "file" that is there but cannot be read (a folder, a
    // device) stays the hand-over: reading it tells the user why.
    if (cl.importRefID.empty() ? !isExistingFile(cl.startFile) : !isPresent(cl.startFile)) cl = TCommandLine{};
    // Set after the disk check, so a cleared record never claims import mode.
    cl.importMode = !cl.importRefID.empty();
    return cl;
}

TCommandLine& commandLine() {
    // Function-local static: built on first use and shared by every caller.
    static TCommandLine cl;
    return cl;
}

}  // namespace mirvo::main
