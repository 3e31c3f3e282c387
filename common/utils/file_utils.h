// File helpers of the folder manager's module: opening with retry on files
// held by another process, the writability test of a folder, numbered names
// for new files, and reading a whole text file with its encoding.
#pragma once

#include "common/utils/os_error.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace mirvo::utils {

// A file that could not be opened; code() is the operating-system error.
class EFOpenError : public EOSError {
    using EOSError::EOSError;
};

enum class TFileMode { fmOpenRead, fmOpenWrite, fmOpenReadWrite };

// The most any file of the program is read with: far above any case,
// hand-over or configuration file, low enough that a wrong name (a device,
// a huge file) is refused instead of filling the memory.
constexpr size_t kMaxFileBytes = size_t(16) << 20;

// An open file descriptor, closed by the destructor.
class TFileHandle {
public:
    explicit TFileHandle(int fd) : FFd(fd) {}
    TFileHandle(TFileHandle&& o) noexcept : FFd(o.FFd) { o.FFd = -1; }
    TFileHandle& operator=(TFileHandle&& o) noexcept;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    ~TFileHandle();

    int fd() const { return FFd; }
    // Reads from the current position to the end; more than maxBytes
    // raises EFOpenError (EFBIG).
    std::string readAll(size_t maxBytes = kMaxFileBytes);

private:
    int FFd;
};

constexpr int kDefaultOpenTimeoutMs = 2000;

// Opens the file with an advisory lock (flock: shared for reading,
// exclusive for writing) held until the handle closes; while the open fails
// because another process holds the file (busy, or a conflicting lock),
// waits timeoutMs / 20 and tries again, at most 20 times. Any other failure,
// or the last one, raises EFOpenError; a file still locked at the end is
// named in a Norwegian message saying that it is in use. A name that is not
// a plain file (a folder, a device, a FIFO) is refused without waiting.
TFileHandle openFileWithRetry(const std::filesystem::path& fileName, TFileMode mode,
                              int timeoutMs = kDefaultOpenTimeoutMs);

// The exclusive lock a writer holds on an existing file while it replaces
// it, with the retries of openFileWithRetry.
TFileHandle lockForReplace(const std::filesystem::path& fileName, int timeoutMs = kDefaultOpenTimeoutMs);

// The whole file's bytes, opened with openFileWithRetry; a file larger
// than maxBytes is refused (EFOpenError, EFBIG) with a message naming it.
std::string readFileWithRetry(const std::filesystem::path& fileName, int timeoutMs = kDefaultOpenTimeoutMs,
                              size_t maxBytes = kMaxFileBytes);

// Decodes a text file's bytes: a byte-order mark (UTF-8, UTF-16 LE/BE)
// decides and is dropped; without one the bytes are Windows-1252.
std::u16string decodeTextFile(std::string_view bytes);

// Whether a file can be created in the folder: creates a file of a unique
// name ("TEST" + six characters + ".TMP") exclusively, closes and deletes
// it. Any failure answers false.
bool isDirWritable(const std::filesystem::path& folder);

// Creates the folder when missing, then answers the first of folder +
// prefix + "1" + ext, prefix + "2" + ext, ... that does not exist.
std::filesystem::path nextFreeFileName(const std::filesystem::path& folder, std::u16string_view prefix,
                                       std::u16string_view ext);

// Removes the file when it goes out of scope (a temporary file that must
// not outlive the step that uses it, also when the step fails).
class TRemoveOnExit {
public:
    explicit TRemoveOnExit(std::filesystem::path file) : FFile(std::move(file)) {}
    ~TRemoveOnExit() {
        std::error_code ignored;
        std::filesystem::remove(FFile, ignored);
    }
    TRemoveOnExit(const TRemoveOnExit&) = delete;
    TRemoveOnExit& operator=(const TRemoveOnExit&) = delete;

private:
    std::filesystem::path FFile;
};

// A folder path as text with exactly one trailing separator.
std::u16string withTrailingSeparator(const std::filesystem::path& folder);

}  // namespace mirvo::utils
