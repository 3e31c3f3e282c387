// mirvo-oppsett run as a bank's IT staff run it, against a real FTP server.
#include "tests/app/mng/cfg_store_fixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <regex>

using namespace mirvo::test;

namespace {

// Outcome of one run of the tool. exitCode stays -1 when the process did not end through a normal
// exit, for example when a signal ended it. out is what the tool wrote to stdout, and err is what
// it wrote to the stderr file.
struct TRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs the built tool as a child process against the fixture's program and configuration folders.
// The tool is pointed at the local server that startServer() brings up.
class MirvoOppsettTest : public CfgStoreTest {
protected:
    // Each argument is wrapped in single quotes, so an argument with spaces reaches the tool as
    // one word. popen gives only stdout, so stderr is redirected to a file and read once the
    // process has ended.
    TRun run(const std::vector<std::string>& args) {
        std::string cmd = std::string(MIRVO_OPPSETT_EXE) + " --programmappe '" + prog().string() +
                          "' --oppsettmappe '" + cfg().string() + "'";
        for (const auto& a : args) cmd += " '" + a + "'";
        cmd += " 2>'" + (FDir / "stderr").string() + "'";
        TRun r;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        // pclose waits for the child and returns its wait status. WIFEXITED and WEXITSTATUS turn
        // that status into the exit code.
        const int status = pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = readBytes(FDir / "stderr");
        return r;
    }

    // Lines in this Mirvo.ini end with a bare carriage return. InstallationName is the name that
    // the server's cfgIDs.txt records after the assigned ID, as the first test checks.
    void writeDeployment() {
        writeBytes(prog() / "Mirvo.ini", "[Deployment]\rCfgHost=127.0.0.1\rCfgPort=" + std::to_string(port()) +
                                             "\rCfgUser=" + kUser + "\rCfgPassword=" + kPassword +
                                             "\rCfgTls=try\rInstallationName=IT-avdelingen\r");
    }
};

}  // namespace

// The whole cycle runs in order. The first backup is assigned a six-digit ID, a restore brings
// back the backed-up file over later edits, and a second backup reuses the ID. Reset then deletes
// the custom file and puts ID=0 into Mirvo.ini.
TEST_F(MirvoOppsettTest, BackupRestoreAndResetFromTheCommandLine) {
    startServer();
    writeDeployment();
    const TRun first = run({"sikkerhetskopi"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::smatch m;
    // The ID is captured as exactly six digits, and the message must end with a blank line.
    ASSERT_TRUE(std::regex_search(first.out, m, std::regex("Ny konfigurasjons-ID er tildelt!\nID: ([0-9]{6})\n\n")))
        << first.out;
    const std::string id = m[1];
    EXPECT_EQ(readBytes(server() / "cfgIDs.txt"), id + "=IT-avdelingen\r\n");
    const std::string saved = ownConfiguration();

    // Overwrites the local configuration with different content, so the restore has something to
    // undo.
    writeBytes(cfg() / "custom_Configurations.xml", ownConfiguration("Endret etterpå"));
    const TRun restored = run({"gjenopprett", id});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(readBytes(cfg() / "custom_Configurations.xml"), saved);

    const TRun second = run({"sikkerhetskopi"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // No new-ID message on the second backup, and cfgIDs.txt is unchanged: the existing ID is kept
    // rather than a second one registered.
    EXPECT_EQ(second.out.find("Ny konfigurasjons-ID"), std::string::npos);
    EXPECT_EQ(readBytes(server() / "cfgIDs.txt"), id + "=IT-avdelingen\r\n");

    const TRun reset = run({"tilbakestill"});
    ASSERT_EQ(reset.exitCode, 0) << reset.err;
    EXPECT_EQ(reset.out, "Mirvo\nKonfigurasjonen er tilbakestilt til standard.\n");
    EXPECT_FALSE(fs::exists(cfg() / "custom_Configurations.xml"));
    EXPECT_NE(readBytes(cfg() / "Mirvo.ini").find("ID=0"), std::string::npos);
}

// A server-side failure exits with 1 and a bad command line exits with 2. In every case the
// message goes to stderr, stdout stays empty, and the configuration folder is left untouched.
TEST_F(MirvoOppsettTest, FailuresExitWithTheMessage) {
    startServer();
    writeDeployment();
    const auto before = snapshot(cfg());
    struct {
        std::vector<std::string> args;
        int exitCode;
        const char* text;
    } cases[] = {
        {{"gjenopprett", "424242"}, 1, "Feil oppstått!\nKunne ikke laste ned konfigurasjon fra 127.0.0.1:"},
        {{"gjenopprett", "12"}, 2, "ID skal være angitt med 6 siffer!"},
        {{"gjenopprett", "123456", "654321"}, 2, "for mange argumenter"},
        {{"sikkerhetskopi", "--ukjent"}, 2, "ukjent valg --ukjent"},
        {{"slett"}, 2, "ukjent kommando slett"},
        {{}, 2, "kommando mangler"},
    };
    for (const auto& c : cases) {
        const TRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.text;
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // The snapshot is compared after all cases, so a write by any one of them would show here.
    EXPECT_EQ(snapshot(cfg()), before);

    // A program folder without the server's settings.
    fs::remove(prog() / "Mirvo.ini");
    // Without Mirvo.ini the tool has no server to reach. It reports this as a failure (1), not as
    // a usage error (2).
    const TRun r = run({"sikkerhetskopi"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Konfigurasjonsserveren er ikke satt opp."), std::string::npos) << r.err;
}

// IT staff point the tool at the installation itself: the program there is
// the bank's, and the tool changes nothing but the configuration files it
// was asked to back up or restore.
TEST_F(MirvoOppsettTest, AConfigurationFolderHoldingTheProgramKeepsIt) {
    // Files named like the installed program and its library sit in the configuration folder. Both
    // restore and reset must leave their contents exactly as written.
    writeBytes(cfg() / "Mirvo", "det installerte programmet");
    writeBytes(cfg() / "libmirvo32.so", "biblioteket");
    writeBytes(prog() / "libmirvo32.so", "biblioteket");
    startServer();
    writeDeployment();
    const TRun saved = run({"sikkerhetskopi"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    // The ID is taken from the fixture's server state rather than parsed from the tool's output.
    const std::string id = std::to_string(state().cfgID);
    for (const auto& args : {std::vector<std::string>{"gjenopprett", id}, std::vector<std::string>{"tilbakestill"}}) {
        const TRun r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("feilinstallasjon"), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(cfg() / "Mirvo"), "det installerte programmet");
        EXPECT_EQ(readBytes(cfg() / "libmirvo32.so"), "biblioteket");
        restart();
    }
}
