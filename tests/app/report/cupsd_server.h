// A CUPS server of the test's own (cupsd_fixture.sh): started in a temporary
// folder on its own socket and port on 127.0.0.1 with the queue "Mirvo-Test"
// (two input slots, stopped so that jobs stay queued), stopped again at the
// end. The process's CUPS calls go to it while it runs.
#pragma once

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

namespace mirvo::test {

class TCupsServer {
public:
    TCupsServer() {
        const int port = 20000 + int(getpid() % 20000);
        std::string out = run("sh '" + script() + "' start '" + FDir.path().string() + "' " + std::to_string(port) + " 2>&1");
        const size_t at = out.find("socket=");
        if (FExit == 0 && at != std::string::npos) {
            FSocket = out.substr(at + 7);
            FSocket.erase(FSocket.find_last_not_of("\r\n") + 1);
            setenv("CUPS_SERVER", FSocket.c_str(), 1);
            cupsSetServer(FSocket.c_str());
        } else {
            FFailure = out;
        }
    }
    ~TCupsServer() {
        run("sh '" + script() + "' stop '" + FDir.path().string() + "'");
        cupsSetServer(nullptr);
        unsetenv("CUPS_SERVER");
    }
    // Skips when cupsd is not installed; any other failure to start fails.
    bool ready() const { return FExit == 0 && !FSocket.empty(); }
    bool missing() const { return FExit == 3; }
    const std::string& failure() const { return FFailure; }

    // A job's attributes as the server keeps them, as text.
    static std::map<std::string, std::string> jobOptions(int id) {
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        std::string uri = "ipp://localhost/jobs/" + std::to_string(id);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
        ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        std::map<std::string, std::string> out;
        for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
            if (!ippGetName(a)) continue;
            char value[256];
            ippAttributeString(a, value, sizeof value);
            out[ippGetName(a)] = value;
        }
        ippDelete(response);
        return out;
    }

private:
    static std::string script() { return (sourceDir() / "tests/app/report/cupsd_fixture.sh").string(); }
    std::string run(const std::string& command) {
        std::string out;
        FILE* p = popen(command.c_str(), "r");
        if (!p) return out;
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        FExit = WEXITSTATUS(pclose(p));
        return out;
    }

    TempDir FDir;
    std::string FSocket, FFailure;
    int FExit = -1;
};

#define MIRVO_REQUIRE_CUPSD(server)                                                              \
    do {                                                                                         \
        if ((server).missing()) GTEST_SKIP() << "cupsd er ikke installert: " << (server).failure(); \
        ASSERT_TRUE((server).ready()) << (server).failure();                                     \
    } while (0)

}  // namespace mirvo::test
