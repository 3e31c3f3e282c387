// A test server on 127.0.0.1 (FTP or HTTP, tests/support/servers/
// test_servers.py) that the test starts and stops itself. It picks a free
// port and ends on its own after its lifetime, so a failing test never
// leaves one behind or waits for it for long.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/source_dir.h"

extern char** environ;

namespace mirvo::test {

class TLocalServer {
public:
    // args after the script: "ftp ROOT USER PASSWORD [...]" or "http ROOT".
    explicit TLocalServer(std::vector<std::string> args, int lifetimeSeconds = 120) {
        std::vector<std::string> argv{"/usr/bin/python3", (sourceDir() / "tests/support/servers/test_servers.py").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.push_back("--lifetime");
        argv.push_back(std::to_string(lifetimeSeconds));
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        const int rc = posix_spawn(&FPid, cargv[0], &fa, nullptr, cargv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            throw std::runtime_error("cannot start the test server");
        }
        // The first line is the port; a server that does not say it within
        // the time is given up.
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buf[64];
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, size_t(n));
        }
        close(out[0]);
        FPort = std::atoi(line.c_str());
        if (FPort <= 0) {
            stop();
            throw std::runtime_error("the test server did not start: " + args.front());
        }
    }
    ~TLocalServer() { stop(); }
    TLocalServer(const TLocalServer&) = delete;
    TLocalServer& operator=(const TLocalServer&) = delete;

    int port() const { return FPort; }

    void stop() {
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        int status = 0;
        waitpid(FPid, &status, 0);
        FPid = -1;
    }

private:
    pid_t FPid = -1;
    int FPort = 0;
};

}  // namespace mirvo::test
