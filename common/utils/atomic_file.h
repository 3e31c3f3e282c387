// Atomic replacement of a file: the new content goes to a temporary file in
// the target's folder and is renamed over the target only once it is
// completely written and synced, so a crash or error never leaves a
// half-written file behind (the old file stays as it was).
#pragma once

#include "common/utils/os_error.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace mirvo::utils {

// A failed create, write or rename; code() is the operating-system error.
class EFileWriteError : public EOSError {
    using EOSError::EOSError;
};

class TFileHandle;

// What happens to a target that is a symbolic link. Case files follow it
// (the file it names is replaced, the link stays). Every other file replaces
// the link itself, so that a link placed under a name the program writes
// (above all the fixed names of its temporary folder) can never make it
// write elsewhere.
enum class TLinks { follow, replace };

// One atomic replacement. The temporary file exists from construction until
// commit() renames it or the destructor removes it; a destroyed, uncommitted
// TAtomicFile leaves the target untouched.
// - A symbolic link is replaced by the new file (TLinks::replace), or
//   followed (TLinks::follow): the file it names is replaced, in that
//   file's own folder, and the link stays.
// - A file without write permission is not replaced (EFileWriteError with
//   EACCES and a Norwegian message).
// - An existing target is locked exclusively (flock) from construction to
//   commit, so readers of openFileWithRetry and other writers wait.
// - Temporary files left by saves of processes that died are removed from
//   the folder.
class TAtomicFile {
public:
    explicit TAtomicFile(std::filesystem::path target, TLinks links = TLinks::replace);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    void write(std::string_view data);
    // Syncs the data and renames the temporary file over the target.
    void commit();

    const std::filesystem::path& target() const { return FTarget; }
    const std::filesystem::path& tempPath() const { return FTemp; }

private:
    void discard() noexcept;

    std::filesystem::path FTarget;
    std::filesystem::path FTemp;
    int FFd = -1;
    std::unique_ptr<TFileHandle> FLock;
};

// Replaces (or creates) the file with exactly these bytes.
void writeFileAtomic(const std::filesystem::path& target, std::string_view data, TLinks links = TLinks::replace);

}  // namespace mirvo::utils
