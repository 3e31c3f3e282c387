// mirvo-oppsett: the configuration server from the command line, for a
// bank's IT staff. The same backup, restore and reset as the program's menu.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/mng/cfg_ftp.h"
#include "common/text/encoding.h"
#include "common/utils/app_mng.h"
#include "tools/cli.h"

namespace {

namespace fs = std::filesystem;
using mirvo::text::fromUtf8;
using mirvo::text::toUtf8;

// The help text shown by kCli.help(); it lists the three commands that main accepts.
constexpr char kHelp[] =
    "Bruk: mirvo-oppsett [--programmappe MAPPE] [--oppsettmappe MAPPE] KOMMANDO\n"
    "\n"
    "Kommandoer:\n"
    "  sikkerhetskopi     lagrer konfigurasjonen på Kavelin server (første gang\n"
    "                     tildeles en ny konfigurasjons-ID)\n"
    "  gjenopprett [ID]   henter konfigurasjonen med ID-en (6 siffer); uten ID\n"
    "                     gjenopprettes standard konfigurasjon\n"
    "  tilbakestill       fjerner egen konfigurasjon og går tilbake til standard\n"
    "\n"
    "Valg:\n"
    "  --programmappe MAPPE  mappen med Mirvo.ini (seksjonen [Deployment]) og\n"
    "                        stdCfg.id (standard: mappen til mirvo-oppsett)\n"
    "  --oppsettmappe MAPPE  konfigurasjonsmappen (standard: som for Mirvo)\n"
    "  -h, --help            denne teksten\n"
    "      --version         programversjonen\n";

constexpr mirvo::tools::TCli kCli{"mirvo-oppsett", kHelp};

// programDir starts as the tool's own folder; when cfgDir is empty, no /path= argument is passed,
// so the folder manager uses its default configuration folder.
struct TArgs {
    fs::path programDir;
    std::optional<fs::path> cfgDir;
    std::vector<std::string> command;
};

// Carriage returns are the messages' line breaks.
std::string lines(const std::u16string& text) {
    // Each '\r' becomes '\n' while '\n' is kept, so a "\r\n" pair turns into two newlines.
    std::string s = toUtf8(text);
    for (char& c : s)
        if (c == '\r') c = '\n';
    return s;
}

void print(std::ostream& out, const mirvo::mng::TCfgMessage& m) {
    out << lines(m.title) << "\n" << lines(m.text) << "\n";
}

// The folder of the running executable, read from /proc/self/exe; the current folder is used when
// that link cannot be read.
fs::path ownFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// Exactly six ASCII digits; leading zeros are allowed, so "012345" passes.
bool isSixDigits(const std::string& s) {
    return s.size() == 6 && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    TArgs a;
    a.programDir = ownFolder();
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        // Accepts both "--opt VALUE" and "--opt=VALUE", and returns false when the option is the
        // last argument with no value; the argument then falls through to the unknown-option
        // error.
        auto value = [&](const char* option, std::string& out) {
            const size_t n = std::strlen(option);
            if (s == option) {
                if (i + 1 >= argc) return false;
                out = argv[++i];
                return true;
            }
            // Compares the first n+1 characters with "option=", so "--programmappe=/x" gives "/x",
            // and "--programmappe=" gives an empty path, which the folder check later rejects.
            if (s.compare(0, n + 1, std::string(option) + "=") == 0) {
                out = s.substr(n + 1);
                return true;
            }
            return false;
        };
        std::string v;
        // Help and version are honoured in any position and end the program at once.
        if (mirvo::tools::TCli::isHelpOption(s)) return kCli.help();
        if (mirvo::tools::TCli::isVersionOption(s)) return kCli.version();
        // Each repeated folder option overwrites the value before it, so the last one wins.
        if (value("--programmappe", v)) a.programDir = v;
        else if (value("--oppsettmappe", v)) a.cfgDir = fs::path(v);
        else if (s.size() > 1 && s[0] == '-') return kCli.wrongUse("ukjent valg " + s);
        else a.command.push_back(s);
    }
    if (a.command.empty()) return kCli.wrongUse("kommando mangler");
    const std::string cmd = a.command[0];
    std::optional<int32_t> id;
    // gjenopprett takes at most one argument, the ID; without it, id stays empty and the standard
    // configuration is restored.
    if (cmd == "gjenopprett") {
        if (a.command.size() > 2) return kCli.wrongUse("for mange argumenter");
        if (a.command.size() == 2) {
            if (!isSixDigits(a.command[1])) return kCli.wrongUse("ID skal være angitt med 6 siffer!");
            // Six digits fit easily in int32_t, since the largest is 999999.
            id = int32_t(std::stol(a.command[1]));
        }
    } else if (cmd == "sikkerhetskopi" || cmd == "tilbakestill") {
        if (a.command.size() > 1) return kCli.wrongUse("for mange argumenter");
    } else {
        return kCli.wrongUse("ukjent kommando " + cmd);
    }

    std::error_code ec;
    // Both folders are checked before the folder manager is built, so a typing error gives a plain
    // message; with ec, an error counts as "not a directory".
    if (!fs::is_directory(a.programDir, ec)) {
        return kCli.failure("programmappen " + a.programDir.string() + " finnes ikke");
    }
    if (a.cfgDir && !fs::is_directory(*a.cfgDir, ec)) {
        return kCli.failure("konfigurasjonsmappen " + a.cfgDir->string() + " finnes ikke");
    }
    try {
        // The folder manager as the program in the program folder has it.
        mirvo::utils::TAppMngSetup setup;
        // The folder manager derives its folders from an executable path, so the tool pretends to
        // be Mirvo inside the program folder.
        setup.exeFile = fs::absolute(a.programDir) / "Mirvo";
        setup.args = {setup.exeFile.u16string()};
        // Passed like Mirvo's own /path= argument, as an absolute path so that the current folder
        // does not matter.
        if (a.cfgDir) setup.args.push_back(u"/path=" + fs::absolute(*a.cfgDir).u16string());
        mirvo::utils::TAppMng mng(setup);
        // A startup warning is printed to standard error, but the command still runs.
        if (const auto& w = mng.startupWarning()) std::cerr << lines(w->text) << "\n";
        mirvo::ui::settings::TAppState state(mng);
        // The application state is loaded before any command, and place.state points to it for the
        // rest of the try block.
        state.load();

        mirvo::mng::TCfgStorePlace place;
        place.programDir = fs::path(mng.getAppDir());
        place.cfgDir = fs::path(mng.getDefaultCfgDir());
        place.deploymentFile = fs::path(mng.getAppIniFile());
        place.deployment = mirvo::ui::settings::readDeployment(place.deploymentFile);
        place.state = &state;

        mirvo::mng::TCfgMessage done;
        // Each command returns the message to show on success, and it is printed to standard
        // output.
        if (cmd == "sikkerhetskopi") done = mirvo::mng::backupConfig(place);
        else if (cmd == "gjenopprett") done = mirvo::mng::restoreConfig(place, id);
        else done = mirvo::mng::resetConfig(place);
        print(std::cout, done);
        return 0;
    } catch (const mirvo::mng::ECfgStore& e) {
        print(std::cerr, e.messageBox());
    } catch (const mirvo::utils::EKavelin& e) {
        return kCli.failure(lines(e.message()));
    } catch (const std::exception& e) {
        return kCli.failure(e.what());
    }
    return mirvo::tools::kExitFailed;
}
