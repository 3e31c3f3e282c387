/*
 * Opens files under an flock advisory lock and retries while another process holds them; also
 * reads and decodes whole files within a size limit. openFileWithRetry and lockForReplace both go
 * through openLockedWithRetry, which calls openLocked until it gets a descriptor or a failure that
 * is not busy. TFileHandle then owns the descriptor, and readFileWithRetry adds a size check and
 * messages that name the file.
 */
#include "common/utils/file_utils.h"

#include "common/text/encoding.h"
#include "common/utils/os_error.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace mirvo::utils {
namespace {

// Errors that mean "someone else has the file right now": worth a retry.
bool isBusy(int code) { return code == EBUSY || code == ETXTBSY || code == EAGAIN || code == EINTR; }

int openFlags(TFileMode mode) {
    switch (mode) {
    case TFileMode::fmOpenRead: return O_RDONLY;
    case TFileMode::fmOpenWrite: return O_WRONLY;
    case TFileMode::fmOpenReadWrite: return O_RDWR;
    }
    return O_RDONLY;
}

std::u16string fromUtf16(std::string_view b, bool bigEndian) {
    std::u16string out;
    out.reserve(b.size() / 2);
    // Each pair of bytes becomes one code unit; an odd last byte is dropped.
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        auto lo = static_cast<unsigned char>(b[i + (bigEndian ? 1 : 0)]);
        auto hi = static_cast<unsigned char>(b[i + (bigEndian ? 0 : 1)]);
        out += char16_t(hi << 8 | lo);
    }
    return out;
}

std::string megabytes(size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

std::string tooLargeText(size_t maxBytes) { return "filen er for stor (mer enn " + megabytes(maxBytes) + ")"; }

// A name that is not a plain file: a folder, a device or a FIFO (which could
// block the reader, or never end).
void requirePlainFile(int fd, const std::filesystem::path& fileName) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) return;
    const int code = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    ::close(fd);
    throw EFOpenError(S_ISDIR(st.st_mode) ? "«" + fileName.string() + "» er en mappe, ikke en fil."
                                          : "«" + fileName.string() + "» er ikke en vanlig fil (men en enhet, "
                                                                       "en FIFO eller en socket).",
                      code);
}

}  // namespace

TFileHandle& TFileHandle::operator=(TFileHandle&& o) noexcept {
    if (this != &o) {
        // Closes its own descriptor before taking o's, and empties o so that only one destructor
        // closes it.
        if (FFd >= 0) ::close(FFd);
        FFd = o.FFd;
        o.FFd = -1;
    }
    return *this;
}

TFileHandle::~TFileHandle() {
    if (FFd >= 0) ::close(FFd);
}

std::string TFileHandle::readAll(size_t maxBytes) {
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(FFd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            throw EFOpenError("Kan ikke lese filen: " + osErrorText(code) + ".", code);
        }
        if (n == 0) break;
        // Checked before appending, so out never grows past maxBytes; a file of exactly maxBytes
        // is accepted.
        if (out.size() + size_t(n) > maxBytes) throw EFOpenError(tooLargeText(maxBytes), EFBIG);
        out.append(buf, size_t(n));
    }
    return out;
}

namespace {

// Opens and locks: -1 with errno on failure, EWOULDBLOCK while another
// process holds a conflicting lock. The lock is taken on what the path names
// once it is held: a file replaced meanwhile (renamed over) is opened again.
int openLocked(const std::filesystem::path& fileName, int flags, int lockOp) {
    for (int replaced = 0; replaced < 100; ++replaced) {
        // Without blocking: a FIFO would wait here for a writer.
        int fd = ::open(fileName.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return -1;
        requirePlainFile(fd, fileName);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (::flock(fd, lockOp | LOCK_NB) != 0) {
            const int code = errno;
            ::close(fd);
            // close may change errno, so the flock error is restored for the caller.
            errno = code;
            return -1;
        }
        struct stat held, named;
        // Matching device and inode mean the locked file is still the one the path names. A file
        // renamed over the path or removed in the meantime fails this test, and the loop opens
        // again, up to 100 times before it reports EWOULDBLOCK.
        if (::fstat(fd, &held) == 0 && ::stat(fileName.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    errno = EWOULDBLOCK;
    return -1;
}

TFileHandle openLockedWithRetry(const std::filesystem::path& fileName, int flags, int lockOp, int timeoutMs) {
    constexpr int kRetries = 20;
    // With the default 2000 ms each wait is 100 ms; attempts 0..20 give 21 opens and 20 waits. A
    // timeout of zero or less retries without waiting.
    const auto wait = std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs / kRetries : 0);
    for (int attempt = 0;; ++attempt) {
        int fd = openLocked(fileName, flags, lockOp);
        if (fd >= 0) return TFileHandle(fd);
        int code = errno;
        if (!isBusy(code) || attempt >= kRetries) {
            // On Linux EWOULDBLOCK is the same value as EAGAIN, so a lock still held after the
            // last attempt ends up here.
            if (code == EWOULDBLOCK)
                throw EFOpenError("Filen \"" + fileName.string() + "\" er i bruk av et annet program. "
                                  "Prøv igjen om litt.", code);
            throw EFOpenError(fileErrorText("åpne filen", fileName, code), code);
        }
        // Sleeping rather than spinning: the wait should not burn a core.
        std::this_thread::sleep_for(wait);
    }
}

}  // namespace

TFileHandle openFileWithRetry(const std::filesystem::path& fileName, TFileMode mode, int timeoutMs) {
    // Readers share the file; a writer has it alone.
    const int lockOp = mode == TFileMode::fmOpenRead ? LOCK_SH : LOCK_EX;
    return openLockedWithRetry(fileName, openFlags(mode), lockOp, timeoutMs);
}

TFileHandle lockForReplace(const std::filesystem::path& fileName, int timeoutMs) {
    // O_NOFOLLOW makes a symbolic link at the name fail with ELOOP, which is not busy and is
    // raised at once; a read-only descriptor is enough for an exclusive flock.
    return openLockedWithRetry(fileName, O_RDONLY | O_NOFOLLOW, LOCK_EX, timeoutMs);
}

std::string readFileWithRetry(const std::filesystem::path& fileName, int timeoutMs, size_t maxBytes) {
    TFileHandle file = openFileWithRetry(fileName, TFileMode::fmOpenRead, timeoutMs);
    struct stat st;
    // A quick refusal based on the size on disk; readAll still applies the limit to the bytes
    // actually read.
    if (::fstat(file.fd(), &st) == 0 && uint64_t(st.st_size) > maxBytes)
        throw EFOpenError("«" + fileName.string() + "»: " + tooLargeText(maxBytes) + ".", EFBIG);
    try {
        return file.readAll(maxBytes);
    } catch (const EFOpenError& e) {
        // Rewrites the message to name the file and keeps the operating-system error code.
        throw EFOpenError("«" + fileName.string() + "»: " + e.what(), e.code());
    }
}

std::u16string decodeTextFile(std::string_view b) {
    if (b.starts_with("\xEF\xBB\xBF")) return text::fromUtf8(b.substr(3));
    if (b.starts_with("\xFF\xFE")) return fromUtf16(b.substr(2), false);
    if (b.starts_with("\xFE\xFF")) return fromUtf16(b.substr(2), true);
    return text::fromCp1252(b);
}

bool isDirWritable(const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    // A name of its own, created exclusively: no file of the user's is
    // touched, and two programs probing at once do not meet.
    std::string probe = (folder / "TESTXXXXXX.TMP").string();
    // mkstemps replaces the six X in front of the four-character suffix ".TMP" and creates the
    // file exclusively.
    int fd = ::mkstemps(probe.data(), 4);
    if (fd < 0) return false;
    bool ok = ::close(fd) == 0;
    // True only when both close and unlink succeed; unlink runs even if close failed.
    return ::unlink(probe.c_str()) == 0 && ok;
}

std::filesystem::path nextFreeFileName(const std::filesystem::path& folder, std::u16string_view prefix,
                                       std::u16string_view ext) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (unsigned n = 1;; ++n) {
        std::u16string name(prefix);
        for (char c : std::to_string(n)) name += char16_t(c);
        name += ext;
        std::filesystem::path candidate = folder / std::filesystem::path(name);
        // An error during the check counts as not existing, so that name is returned. Worked:
        // prefix "Rapport" and ext ".txt" try Rapport1.txt, then Rapport2.txt, and so on.
        if (!std::filesystem::exists(candidate, ec)) return candidate;
    }
}

std::u16string withTrailingSeparator(const std::filesystem::path& folder) {
    std::u16string s = folder.u16string();
    while (s.size() > 1 && s.back() == u'/') s.pop_back();
    // Extra trailing slashes are removed first, so "/a//" gives "/a/"; "/" stays "/" and an empty
    // path gives "/".
    if (s.empty() || s.back() != u'/') s += u'/';
    return s;
}

}  // namespace mirvo::utils
