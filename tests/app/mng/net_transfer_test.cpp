// Downloads over HTTP and https against real servers on 127.0.0.1.
#include "app/mng/net_transfer.h"

#include "tests/support/local_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace mirvo::test;
namespace fs = std::filesystem;

// A download begun over https follows a redirect to another https server,
// never one to plain http, where anyone on the way could change the file.
TEST(HttpDownload, HttpsNeverFollowsARedirectToHttp) {
    TempDir dir;
    for (const char* d : {"www", "cert", "https-www", "redirect-cert", "redirect-cert2"}) fs::create_directories(dir / d);
    writeBytes(dir / "www/Mirvo.deb", "fra http");
    writeBytes(dir / "https-www/Mirvo.deb", "fra https");
    TLocalServer plain({"http", (dir / "www").string()});
    TLocalServer secure({"http", (dir / "https-www").string(), "--tls", (dir / "cert").string()});
    const std::string plainUrl = "http://127.0.0.1:" + std::to_string(plain.port());
    const std::string secureUrl = "https://127.0.0.1:" + std::to_string(secure.port());
    TLocalServer toPlain({"http", (dir / "www").string(), "--tls", (dir / "redirect-cert").string(), "--redirect",
                          plainUrl});
    TLocalServer toSecure({"http", (dir / "www").string(), "--tls", (dir / "redirect-cert2").string(), "--redirect",
                           secureUrl});
    struct {
        const char* what;
        int port;
        const fs::path ca;
        const char* expected;  // none: refused
    } cases[] = {
        {"https to http", toPlain.port(), dir / "redirect-cert/ca.pem", nullptr},
        {"https to https", toSecure.port(), dir / "redirect-cert2/ca.pem", "fra https"},
    };
    // Both certificate authorities: the redirect's target must be trusted too.
    writeBytes(dir / "ca.pem", readBytes(dir / "cert/ca.pem"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(dir / "ca.pem", readBytes(dir / "cert/ca.pem") + readBytes(c.ca));
        mirvo::mng::THttpRequest r;
        r.url = "https://127.0.0.1:" + std::to_string(c.port) + "/Mirvo.deb";
        r.caFile = (dir / "ca.pem").string();
        r.connectTimeoutMs = 5000;
        r.readTimeoutMs = 5000;
        if (c.expected) {
            EXPECT_EQ(mirvo::mng::httpGet(r), c.expected);
        } else {
            EXPECT_THROW(mirvo::mng::httpGet(r), mirvo::mng::ETransfer);
            fs::remove(dir / "ny.deb");
            EXPECT_THROW(mirvo::mng::httpGetToFile(r, dir / "ny.deb"), mirvo::mng::ETransfer);
            EXPECT_FALSE(fs::exists(dir / "ny.deb"));
        }
    }
    // A plain http download may still be redirected (to https as well).
    mirvo::mng::THttpRequest r;
    r.url = plainUrl + "/Mirvo.deb";
    EXPECT_EQ(mirvo::mng::httpGet(r), "fra http");
}
