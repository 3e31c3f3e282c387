// A fresh temporary folder per test, removed afterwards.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <sys/resource.h>

namespace mirvo::test {

class TempDir {
public:
    // The folder is made on construction and removed by the destructor, so it lives exactly as
    // long as the object.
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "mirvo_test_XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the template is a mutable
        // string passed through data().
        if (!mkdtemp(tmpl.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + tmpl);
        FPath = tmpl;
    }
    ~TempDir() {
        // The error_code overloads keep the destructor from throwing, and any failure is ignored.
        std::error_code ec;
        // Only the top folder gets its owner rights back, so its entries can still be removed
        // after a test made it read-only.
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(FPath, ec);
    }
    const std::filesystem::path& path() const { return FPath; }
    std::filesystem::path operator/(std::string_view name) const { return FPath / name; }

private:
    std::filesystem::path FPath;
};

inline std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Limits the size of files this process may write (writes beyond it fail
// with EFBIG), to simulate a write that breaks off half-way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FOld);
        // Ignoring SIGXFSZ turns an oversized write into an error instead of a signal that would
        // end the process.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = FOld;
        // Only the soft limit changes; the hard limit stays as it was.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

}  // namespace mirvo::test
