// A disk that is full: a small tmpfs of 64 KB mounted in a child process of
// its own (a new mount namespace, and a user namespace when not root), so
// that nothing outside the child sees it. The step runs in the child on a
// folder of that disk and answers a text, which the parent gets back.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace mirvo::test {

// None when the system allows no such namespace (the caller skips).
inline std::optional<std::string> onFullDisk(const std::filesystem::path& mountPoint,
                                             const std::function<std::string(const std::filesystem::path&)>& step) {
    std::filesystem::create_directories(mountPoint);
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::close(out[0]);
        const int flags = ::geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWNS | CLONE_NEWUSER;
        if (::unshare(flags) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("mirvo-full", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
            ::_exit(77);
        std::string text;
        try {
            text = step(mountPoint);
        } catch (const std::exception& e) {
            text = std::string("unexpected: ") + e.what();
        }
        (void)!::write(out[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

}  // namespace mirvo::test
