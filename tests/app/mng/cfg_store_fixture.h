// An installation (program folder, configuration folder, documents) in a
// temporary folder and a real FTP server on 127.0.0.1 whose root is a folder
// of the same temporary folder.
#pragma once

#include "app/mng/cfg_archive.h"
#include "app/mng/cfg_ftp.h"
#include "common/text/encoding.h"
#include "tests/support/local_server.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mirvo::test {

namespace fs = std::filesystem;

// The configuration shipped with the test data, read whole as bytes; the fixture copies it into
// the configuration folder, and reset and developer tests compare files against it.
inline std::string shippedConfiguration() { return readBytes(dataFile("Configurations.xml")); }

// The shipped configuration with its first product renamed: a bank's own.
inline std::string ownConfiguration(const std::string& name = "Eget boliglån") {
    // Only the first occurrence of the description is renamed, so different names give different
    // bytes and a test can tell which version a file holds; if the shipped file lacks that
    // description, find returns npos and replace throws std::out_of_range.
    std::string s = shippedConfiguration();
    const std::string from = "<Beskrivelse>Annuitetslån</Beskrivelse>";
    s.replace(s.find(from), from.size(), "<Beskrivelse>" + name + "</Beskrivelse>");
    return s;
}

// Every file below the folder with its bytes.
inline std::map<std::string, std::string> snapshot(const fs::path& dir) {
    // Keys are paths relative to the folder and the map is ordered, so two snapshots are equal
    // only when they hold the same files and folders with the same bytes, whatever order the
    // iterator yields them in.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        files[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? readBytes(e.path()) : "<mappe>";
    return files;
}

inline std::map<std::string, std::string> zipContent(const std::string& zip) {
    std::map<std::string, std::string> files;
    // Entries are keyed by name; if two entries share a name, the later one overwrites the
    // earlier.
    for (auto& e : mng::unpackZip(zip, {})) files[e.name] = e.data;
    return files;
}

inline std::string le32(uint32_t n) {
    std::string s(4, '\0');
    // Little-endian order: 7 becomes the bytes 07 00 00 00. The developer test expects stdCfg.id
    // to hold le32(8) afterwards.
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char((n >> (8 * i)) & 0xFF);
    return s;
}

// Each test gets its own temporary folder laid out by the constructor; the server is started only
// when a test asks for it, and the state is built on first use.
class CfgStoreTest : public ::testing::Test {
protected:
    // Used both as the server's login and in place(), so the two always match.
    static constexpr const char* kUser = "mirvo-bank";
    static constexpr const char* kPassword = "hemmelig";

    CfgStoreTest() {
        // "none" stands in for both app data folders, so the state is read only from folders
        // inside the temporary folder.
        for (const char* d : {"server", "prog", "cfg", "docs", "none"}) fs::create_directories(FDir / d);
        writeBytes(prog() / "Mirvo", "");
        // The tests expect this number to pick standard-0007.zip on reset and standard-0008.zip on
        // a developer backup.
        writeBytes(prog() / "stdCfg.id", le32(7));
        writeBytes(cfg() / "Configurations.xml", shippedConfiguration());
        writeBytes(cfg() / "custom_Configurations.xml", ownConfiguration());
        writeBytes(cfg() / "Defaults.xml", "<Defaults><Produkt ID=\"1\"/></Defaults>");
    }

    fs::path prog() const { return FDir / "prog"; }
    fs::path cfg() const { return FDir / "cfg"; }
    fs::path server() const { return FDir / "server"; }

    void startServer(std::vector<std::string> extra = {}) {
        // The old server is stopped before the new one starts on the same root; tests call this
        // again to restart with flags such as --drop-stor.
        FServer.reset();
        std::vector<std::string> args{"ftp", server().string(), kUser, kPassword};
        // Extra arguments follow the four fixed ones.
        args.insert(args.end(), extra.begin(), extra.end());
        FServer = std::make_unique<TLocalServer>(args);
    }
    // Port 1 when no server runs, so place() can still be built for tests that clear the host and
    // need no server.
    int port() const { return FServer ? FServer->port() : 1; }

    // The state as the program reads it at start, from the files.
    mirvo::ui::settings::TAppState& state() {
        // Built once and kept until restart(); FState is made from *FMng, so the manager must
        // exist as long as the state does.
        if (!FState) {
            mirvo::utils::TKnownFolders known;
            known.roamingAppData = FDir / "none";
            known.localAppData = FDir / "none";
            known.documents = FDir / "docs";
            FMng = std::make_unique<mirvo::utils::TAppMng>(mirvo::utils::TAppMngSetup{
                prog() / "Mirvo", {u"Mirvo", u"/path=" + cfg().u16string()}, known});
            FState = std::make_unique<mirvo::ui::settings::TAppState>(*FMng);
            FState->load();
        }
        return *FState;
    }
    // The next place reads the state from the files again (a new run).
    void restart() {
        // State before manager, because the state was built from the manager.
        FState.reset();
        FMng.reset();
    }

    // The port is read at each call, so a place must be built after startServer; p.state points
    // into FState, so a place kept across restart() would point at a destroyed state.
    mng::TCfgStorePlace place() {
        mng::TCfgStorePlace p;
        p.deployment.CfgHost = u"127.0.0.1";
        p.deployment.CfgPort = port();
        p.deployment.CfgUser = mirvo::text::fromUtf8(kUser);
        p.deployment.CfgPassword = mirvo::text::fromUtf8(kPassword);
        p.deployment.InstallationName = u"Testbanken";
        p.programDir = prog();
        p.cfgDir = cfg();
        p.deploymentFile = prog() / "Mirvo.ini";
        p.state = &state();
        return p;
    }

    // Members are destroyed in reverse order: state, manager, server, then the temporary folder,
    // so the server has stopped before its root is removed.
    TempDir FDir;
    std::unique_ptr<TLocalServer> FServer;
    std::unique_ptr<mirvo::utils::TAppMng> FMng;
    std::unique_ptr<mirvo::ui::settings::TAppState> FState;
};

}  // namespace mirvo::test
