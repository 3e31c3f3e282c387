/*
 * Works out where output files go and what they are called, writes a report as PDF, and starts the
 * desktop's helper programs. writePdf routes its write through writingFile, so a failure reaches
 * the caller as one EUtdata carrying the OS error text. openWithViewer and openAddress both go
 * through runHelper, which spawns the program without a shell, polls it until a timeout, and
 * leaves a child that is still running to a detached thread that waits for it.
 */
#include "app/report/output_files.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "app/rtf/rtfreport.h"
#include "common/text/encoding.h"
#include "common/utils/atomic_file.h"
#include "common/utils/file_utils.h"
#include "common/utils/known_folders.h"
#include "common/utils/os_error.h"
#include "common/utils/private_temp.h"

extern char** environ;

namespace mirvo::report {

namespace fs = std::filesystem;

fs::path outputFolder() { return mirvo::utils::knownFoldersFromEnvironment().documents / "Kavelin" / "Mirvo"; }

fs::path proposePdfName(const fs::path& folder) {
    fs::path name = folder / fs::u8path("Låneberegning.pdf");
    // Numbering starts at 2, so the first file has no number; if "Låneberegning.pdf" and
    // "Låneberegning 2.pdf" both exist, the result is "Låneberegning 3.pdf".
    for (int n = 2; fs::exists(name); ++n) name = folder / fs::u8path("Låneberegning " + std::to_string(n) + ".pdf");
    return name;
}

fs::path proposeCsvName(const fs::path& folder) { return mirvo::utils::nextFreeFileName(folder, u"FilEksport", u".csv"); }

fs::path mailAttachmentName() { return mirvo::utils::privateTempDir() / fs::u8path("Låneberegning.pdf"); }

EUtdata::EUtdata(const fs::path& file, const std::string& reason)
    : EKavelin(u"Kan ikke skrive filen «" + file.u16string() + u"»: " + mirvo::text::fromUtf8(reason)) {}

// Only the two write errors become EUtdata, each with the OS error text for its code; any other
// exception from the step passes through unchanged.
void writingFile(const fs::path& file, const std::function<void()>& step) {
    try {
        step();
    } catch (const mirvo::utils::EFileWriteError& e) {
        throw EUtdata(file, mirvo::utils::osErrorText(e.code()));
    } catch (const fs::filesystem_error& e) {
        throw EUtdata(file, mirvo::utils::osErrorText(e.code().value()));
    }
}

void writePdf(mirvo::rtf::TRtfReport& report, const fs::path& file) {
    writingFile(file, [&] { report.saveToPDF(file); });
}

bool runHelper(const std::vector<std::string>& argv, int timeoutMs) {
    std::vector<char*> args;
    // posix_spawnp takes non-const char pointers; these point into argv's strings, which must stay
    // alive for the spawn call, and the list must end with a null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for the program name, so a bare "xdg-open" is enough; a nonzero
    // result means the program could not be started.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // WNOHANG is tried every 20 ms until the deadline, about 500 times for the default 10000 ms:
    // exit code 0 gives true, another exit code, a signal or a waitpid error gives false.
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still running: it started; it is reaped whenever it ends.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

bool openWithViewer(const fs::path& file) { return runHelper({"xdg-open", file.string()}); }

bool openAddress(const std::string& url) { return runHelper({"xdg-open", url}); }

}  // namespace mirvo::report
