#include "common/utils/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "common/utils/file_utils.h"

namespace mirvo::utils {
namespace {

std::string errorText(const std::filesystem::path& p, int code) { return fileErrorText("skrive filen", p, code); }

// Unique within the process; the pid and O_EXCL make it unique on disk.
std::filesystem::path tempNameFor(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    std::string name = "." + target.filename().string() + ".tmp" + std::to_string(getpid()) + "_" +
                       std::to_string(counter.fetch_add(1));
    return target.parent_path() / name;
}

// The file a path names at the end of its chain of symbolic links, so
// that the target is written and the links stay links.
std::filesystem::path followLinks(std::filesystem::path p) {
    std::error_code ec;
    for (int hops = 0; std::filesystem::is_symlink(p, ec); ++hops) {
        if (hops >= 40) throw EFileWriteError(errorText(p, ELOOP), ELOOP);
        std::filesystem::path to = std::filesystem::read_symlink(p, ec);
        if (ec) throw EFileWriteError(errorText(p, ec.value()), ec.value());
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

// The process id in a temporary name of tempNameFor, or 0 when the name is
// not one.
pid_t writerOf(const std::string& name) {
    const size_t tmp = name.rfind(".tmp");
    if (name.empty() || name[0] != '.' || tmp == std::string::npos || tmp == 0) return 0;
    const size_t underscore = name.find('_', tmp);
    if (underscore == std::string::npos || underscore == tmp + 4 || underscore + 1 == name.size()) return 0;
    for (size_t i = tmp + 4; i < name.size(); ++i)
        if (i != underscore && (name[i] < '0' || name[i] > '9')) return 0;
    const std::string digits = name.substr(tmp + 4, underscore - tmp - 4);
    return digits.size() > 9 ? 0 : pid_t(std::stol(digits));
}

// Removes what saves of dead processes left in the folder. A file still
// being written is never touched: its writer is alive, and it is recent
// (a writer on another machine sharing the folder has a process id that
// means nothing here).
void removeStaleTemps(const std::filesystem::path& folder) {
    constexpr auto kQuiet = std::chrono::minutes(2);
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = writerOf(it->path().filename().string());
        if (pid <= 0 || pid == getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        if (!it->is_regular_file(ignored) || it->is_symlink(ignored)) continue;
        const auto written = std::filesystem::last_write_time(it->path(), ignored);
        if (ignored || now - written < kQuiet) continue;
        std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace

TAtomicFile::TAtomicFile(std::filesystem::path target, TLinks links)
    : FTarget(links == TLinks::follow ? followLinks(std::move(target)) : std::move(target)) {
    if (FTarget.parent_path().empty()) FTarget = std::filesystem::path(".") / FTarget;
    // lstat: with TLinks::replace a link found here is not looked through
    // (with TLinks::follow there is no link left at this point).
    struct stat existing;
    if (::lstat(FTarget.c_str(), &existing) == 0) {
        // A file marked read-only stays as it is, for root as well.
        if (S_ISREG(existing.st_mode) && ((existing.st_mode & 0222) == 0 || ::access(FTarget.c_str(), W_OK) != 0))
            throw EFileWriteError("Filen \"" + FTarget.string() + "\" er skrivebeskyttet", EACCES);
        // Readers and other writers wait until the new content is in place.
        if (S_ISREG(existing.st_mode)) {
            try {
                FLock = std::make_unique<TFileHandle>(lockForReplace(FTarget));
            } catch (const EFOpenError& e) {
                throw EFileWriteError(e.what(), e.code());
            }
        }
    }
    removeStaleTemps(FTarget.parent_path());
    for (int attempt = 0; attempt < 100; ++attempt) {
        FTemp = tempNameFor(FTarget);
        // 0666 lets the umask decide, as for any newly created file.
        FFd = ::open(FTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (FFd >= 0) break;
        if (errno != EEXIST) {
            int code = errno;
            throw EFileWriteError(errorText(FTarget, code), code);
        }
    }
    if (FFd < 0) throw EFileWriteError(errorText(FTarget, EEXIST), EEXIST);
    // A replaced file keeps its permissions.
    struct stat st;
    if (::lstat(FTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode)) (void)::fchmod(FFd, st.st_mode & 07777);
}

TAtomicFile::~TAtomicFile() { discard(); }

void TAtomicFile::discard() noexcept {
    FLock.reset();
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
        ::unlink(FTemp.c_str());
    }
}

void TAtomicFile::write(std::string_view data) {
    if (FFd < 0) throw EFileWriteError(errorText(FTarget, EBADF), EBADF);
    while (!data.empty()) {
        ssize_t n = ::write(FFd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            discard();
            throw EFileWriteError(errorText(FTarget, code), code);
        }
        data.remove_prefix(size_t(n));
    }
}

void TAtomicFile::commit() {
    if (FFd < 0) throw EFileWriteError(errorText(FTarget, EBADF), EBADF);
    int code = 0;
    if (::fsync(FFd) != 0) code = errno;
    if (::close(FFd) != 0 && code == 0) code = errno;
    FFd = -1;
    if (code == 0 && ::rename(FTemp.c_str(), FTarget.c_str()) != 0) code = errno;
    FLock.reset();
    if (code != 0) {
        ::unlink(FTemp.c_str());
        throw EFileWriteError(errorText(FTarget, code), code);
    }
    // Make the rename itself durable.
    int dir = ::open(FTarget.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

void writeFileAtomic(const std::filesystem::path& target, std::string_view data, TLinks links) {
    TAtomicFile f(target, links);
    f.write(data);
    f.commit();
}

}  // namespace mirvo::utils
