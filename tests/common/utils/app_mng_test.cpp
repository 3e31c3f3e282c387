/*
 * Tests TAppMng, which takes an executable path, command-line arguments and a set of known user
 * folders. From these it works out the program's identity, its configuration folder, its per-user
 * folders and files, and its desktop registrations. Each test builds every folder inside one
 * temporary directory and hands them in through TKnownFolders, so the real home is never touched.
 * The fixture starts the manager as the desktop program does, with the misinstallation clean-up
 * switched on; one test builds a tool-style setup without it.
 */
#include "common/utils/app_mng.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace mirvo::utils;
using mirvo::test::readBytes;
using mirvo::test::TempDir;
using mirvo::test::writeBytes;
namespace fs = std::filesystem;

namespace {

std::u16string u16(const fs::path& p) { return p.u16string(); }
// Folders come back from the manager ending in a slash, so expected folders are compared as text
// with one appended.
std::u16string dirText(const fs::path& p) { return p.u16string() + u"/"; }

// A program folder, a home with XDG folders and a place for "system"
// installations, all in one temporary folder.
class AppMngTest : public ::testing::Test {
protected:
    // programFiles points at sys, so an executable under sys/Mirvo counts as installed and one
    // under prog does not.
    AppMngTest() {
        for (const char* d : {"prog", "cfg", "sys/Mirvo", "home/.config", "home/.local/share", "home/Documents"})
            fs::create_directories(FDir / d);
        FKnown.roamingAppData = FDir / "home/.config";
        FKnown.localAppData = FDir / "home/.local/share";
        FKnown.documents = FDir / "home/Documents";
        FKnown.programFiles = {FDir / "sys"};
    }

    // The executable is written empty so that it exists. When arguments are given, its path is put
    // in front as argument 0, so index 1 is the first real argument; with no arguments the list
    // stays empty.
    std::unique_ptr<TAppMng> make(const fs::path& exe, std::vector<std::u16string> args = {}) {
        writeBytes(exe, "");
        if (!args.empty()) args.insert(args.begin(), exe.u16string());
        // As the desktop program starts, with the misinstallation check.
        return std::make_unique<TAppMng>(TAppMngSetup{exe, args, FKnown, true});
    }
    std::unique_ptr<TAppMng> local(std::vector<std::u16string> args = {}) { return make(FDir / "prog/Mirvo", args); }
    std::unique_ptr<TAppMng> installed() { return make(FDir / "sys/Mirvo/Mirvo"); }

    TempDir FDir;
    // Read at each make, so a test may change it between calls to build managers under different
    // folder setups.
    TKnownFolders FKnown;
};

}  // namespace

TEST_F(AppMngTest, Identity) {
    // getAppName drops the extension of Mirvo.bin. A numeric getParam counts from the executable
    // at 0 and answers empty past the end. A prefix getParam matches without regard to case
    // (/IMPORT= finds /import=42) and returns the rest of the argument.
    auto m = make(FDir / "prog/Mirvo.bin", {u"sak.mvs", u"/Path=/x", u"/import=42"});
    EXPECT_EQ(m->getExeFile(), u16(FDir / "prog/Mirvo.bin"));
    EXPECT_EQ(m->getExeName(), u"Mirvo.bin");
    EXPECT_EQ(m->getAppName(), u"Mirvo");
    EXPECT_EQ(m->getAppDir(), dirText(FDir / "prog"));
    EXPECT_EQ(m->getAppFile(u"stdCfg.id"), u16(FDir / "prog/stdCfg.id"));
    EXPECT_EQ(m->getParam(size_t(1)), u"sak.mvs");
    EXPECT_EQ(m->getParam(size_t(9)), u"");
    EXPECT_EQ(m->getParam(u"/IMPORT="), u"42");
    EXPECT_EQ(m->getParam(u"/none="), u"");
}

// Outside programFiles the roaming, local and virtual-store folders are all refused. The user ini
// therefore goes under Documents/Kavelin/Mirvo, which getUserIniFile creates, and nothing is made
// under .config.
TEST_F(AppMngTest, OutsideProgramFilesOnlyDocumentsServesTheUser) {
    auto m = local();
    EXPECT_FALSE(m->isExeOnProgramFilesFolder());
    EXPECT_FALSE(m->getDir(TDirKind::dRoaming));
    EXPECT_FALSE(m->getDir(TDirKind::dLocal));
    EXPECT_FALSE(m->getDir(TDirKind::dVirtualStore));
    EXPECT_EQ(m->getUserIniFile(), u16(FDir / "home/Documents/Kavelin/Mirvo/Mirvo.ini"));
    EXPECT_TRUE(fs::is_directory(FDir / "home/Documents/Kavelin/Mirvo"));
    EXPECT_FALSE(fs::exists(FDir / "home/.config/Kavelin"));
    // The program folder is writable, so new per-user files go there first.
    EXPECT_EQ(m->getAppUserFile(u"Defaults.xml"), u16(FDir / "prog/Defaults.xml"));
    EXPECT_EQ(m->getAppIniFile(), u16(FDir / "prog/Mirvo.ini"));
}

// With no Documents folder either, only the bare file name is left, and the missing folder is not
// recreated.
TEST_F(AppMngTest, WithoutAnyUserFolderTheBareNameIsAnswered) {
    fs::remove_all(FDir / "home/Documents");
    auto m = local();
    EXPECT_EQ(m->getUserIniFile(), u"Mirvo.ini");
    EXPECT_FALSE(fs::exists(FDir / "home/Documents"));
}

// Once installed, the roaming and local folders are used, each with Kavelin/Mirvo appended; the
// user ini goes to the roaming one.
TEST_F(AppMngTest, UnderProgramFilesTheRoamingFolderComesFirst) {
    auto m = installed();
    EXPECT_TRUE(m->isExeOnProgramFilesFolder());
    EXPECT_EQ(m->getDir(TDirKind::dRoaming), dirText(FDir / "home/.config/Kavelin/Mirvo"));
    EXPECT_EQ(m->getDir(TDirKind::dLocal), dirText(FDir / "home/.local/share/Kavelin/Mirvo"));
    EXPECT_FALSE(m->getDir(TDirKind::dVirtualStore));
    EXPECT_EQ(m->getUserIniFile(), u16(FDir / "home/.config/Kavelin/Mirvo/Mirvo.ini"));
    // An existing file wins over a writable folder earlier in the list.
    writeBytes(FDir / "home/.local/share/Kavelin/Mirvo/Defaults.xml", "");
    EXPECT_EQ(m->getAppUserFile(u"Defaults.xml"), u16(FDir / "home/.local/share/Kavelin/Mirvo/Defaults.xml"));
}

// Matching goes by whole path components: sy is not a parent of sys, while sys with a trailing
// slash still matches. A default-built TKnownFolders lists /usr and /opt.
TEST_F(AppMngTest, SystemPrefixMatchesWholeFolderNames) {
    FKnown.programFiles = {FDir / "sy"};
    EXPECT_FALSE(installed()->isExeOnProgramFilesFolder());
    FKnown.programFiles = {FDir / "sys/"};
    EXPECT_TRUE(installed()->isExeOnProgramFilesFolder());
    TKnownFolders defaults;
    EXPECT_EQ(defaults.programFiles, (std::vector<fs::path>{"/usr", "/opt"}));
}

// getCfgFile looks in the /path= folder before the program folder. It keeps each name's answer for
// the manager's lifetime. A file found nowhere is placed in the first folder, and a name holding *
// throws runtime_error.
TEST_F(AppMngTest, CfgFileLookupOrderAndMemory) {
    auto m = local({u"/path=" + u16(FDir / "cfg")});
    writeBytes(FDir / "prog/Configurations.xml", "");
    EXPECT_EQ(m->getCfgFile(u"Configurations.xml"), u16(FDir / "prog/Configurations.xml"));
    // Kept for the run, even once the file appears in the first folder.
    writeBytes(FDir / "cfg/Configurations.xml", "");
    EXPECT_EQ(m->getCfgFile(u"Configurations.xml"), u16(FDir / "prog/Configurations.xml"));
    writeBytes(FDir / "cfg/HelpConfig.xml", "");
    writeBytes(FDir / "prog/HelpConfig.xml", "");
    EXPECT_EQ(m->getCfgFile(u"HelpConfig.xml"), u16(FDir / "cfg/HelpConfig.xml"));
    EXPECT_EQ(m->getCfgFile(u"new.xml"), u16(FDir / "cfg/new.xml"));
    try {
        m->getCfgFile(u"*.xml");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Ekstakt filoppslag kan ikke innholde * for søkemønster");
    }
}

// A /path= argument beats redirect files, with its key read in any case and a trailing slash
// allowed. Mirvow.dir is consulted before Mirvo.dir. Section and key names match in any case, and
// values are trimmed and may be quoted. A LocalConfigFile's own LocalPath wins over the first
// file's. A named folder that does not exist raises a startup warning and falls back to the next
// source.
TEST_F(AppMngTest, ConfigurationFolderSources) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // under the temp folder
        std::vector<std::u16string> args;
        fs::path expected;
        bool warned;
    };
    const std::string root = FDir.path().string();
    fs::create_directories(FDir / "cfg2");
    std::vector<Case> cases = {
        {"nothing: program folder", {}, {}, FDir / "prog", false},
        {"/path= argument", {}, {u"/PATH=" + u16(FDir / "cfg")}, FDir / "cfg", false},
        {"/path= missing, falls back", {}, {u"/path=" + u16(FDir / "nowhere")}, FDir / "prog", true},
        {".dir LocalPath", {{"prog/Mirvo.dir", "[Path]\r\nLocalPath = " + root + "/cfg \r\n"}}, {}, FDir / "cfg",
         false},
        {"w.dir before .dir",
         {{"prog/Mirvo.dir", "[Path]\nLocalPath=" + root + "/cfg\n"},
          {"prog/Mirvow.dir", "[path]\nlocalpath=\"" + root + "/cfg2\"\n"}},
         {},
         FDir / "cfg2",
         false},
        {"LocalConfigFile names a second file",
         {{"prog/Mirvo.dir", "[Path]\nLocalConfigFile=" + root + "/second.ini\nLocalPath=" + root + "/cfg\n"},
          {"second.ini", "[Path]\nLocalPath=" + root + "/cfg2\n"}},
         {},
         FDir / "cfg2",
         false},
        {"second file's folder missing: the first file's LocalPath",
         {{"prog/Mirvo.dir", "[Path]\nLocalConfigFile=" + root + "/second.ini\nLocalPath=" + root + "/cfg\n"},
          {"second.ini", "[Path]\nLocalPath=" + root + "/gone\n"}},
         {},
         FDir / "cfg",
         true},
        {"/path= wins over a redirect file",
         {{"prog/Mirvo.dir", "[Path]\nLocalPath=" + root + "/cfg\n"}},
         {u"/path=" + u16(FDir / "cfg2") + u"/"},
         FDir / "cfg2",
         false},
    };
    for (const auto& c : cases) {
        // Redirect files from the previous case are removed, so each case sees only its own.
        for (const char* f : {"prog/Mirvo.dir", "prog/Mirvow.dir", "second.ini"}) fs::remove(FDir / f);
        for (const auto& [file, text] : c.files) writeBytes(FDir / file, text);
        auto m = local(c.args);
        EXPECT_EQ(m->getDefaultCfgDir(), dirText(c.expected)) << c.name;
        EXPECT_EQ(m->getCfgIniFile(), dirText(c.expected) + u"Mirvo.ini") << c.name;
        // A custom configuration means the chosen folder is anything but the program folder.
        EXPECT_EQ(m->hasCustomCfg(), c.expected != FDir / "prog") << c.name;
        ASSERT_EQ(m->startupWarning().has_value(), c.warned) << c.name;
        if (c.warned) {
            EXPECT_EQ(m->startupWarning()->text, u"Angitt katalog for applikasjonskonfigurasjon eksisterer ikke!");
            EXPECT_EQ(m->startupWarning()->caption, u"Mirvo - ADVARSEL");
        }
    }
}

TEST_F(AppMngTest, MisinstallationIsCleanedUpKeepingConfiguration) {
    writeBytes(FDir / "prog/libmirvo32.so", "lib");
    for (const char* f : {"cfg/Mirvo", "cfg/libmirvo32.so", "cfg/Configurations.xml", "cfg/Mirvo.ini", "cfg/sak.mvs",
                          "cfg/libother.so"})
        writeBytes(FDir / f, "x");
    auto m = local({u"/path=" + u16(FDir / "cfg")});
    ASSERT_TRUE(m->startupWarning());
    EXPECT_EQ(m->startupWarning()->text,
              u"Det er funnet en feilinstallasjon plassert på " + dirText(FDir / "cfg") +
                  u". Det vil bli foretatt automatisk opprydding for at den sentrale installasjonen skal fungere "
                  u"korrekt");
    EXPECT_FALSE(fs::exists(FDir / "cfg/Mirvo"));
    EXPECT_FALSE(fs::exists(FDir / "cfg/libmirvo32.so"));
    for (const char* f : {"cfg/Configurations.xml", "cfg/Mirvo.ini", "cfg/sak.mvs", "cfg/libother.so"})
        EXPECT_TRUE(fs::exists(FDir / f)) << f;
    EXPECT_EQ(m->cleanedUpFiles().size(), 2u);
    // The program folder itself is never a misinstallation.
    writeBytes(FDir / "prog/Configurations.xml", "");
    // Without /path= the configuration folder is the program folder itself, so no warning is
    // raised there.
    EXPECT_FALSE(local()->startupWarning());
}

// The clean-up is the desktop program's: a tool's folder manager (as
// mirvo-oppsett builds it) never runs it, and the clean-up itself never
// takes the running program's own file, whatever name reaches it.
TEST_F(AppMngTest, OnlyTheProgramCleansUpAndNeverItsOwnFile) {
    writeBytes(FDir / "cfg/Mirvo", "installert program");
    const fs::path exe = FDir / "prog/Mirvo";
    writeBytes(exe, "");
    // No fourth setup value is given, so the clean-up stays off and the copy in cfg keeps its
    // content.
    TAppMng tool(TAppMngSetup{exe, {exe.u16string(), u"/path=" + u16(FDir / "cfg")}, FKnown});
    EXPECT_FALSE(tool.startupWarning());
    EXPECT_EQ(readBytes(FDir / "cfg/Mirvo"), "installert program");

    fs::remove(FDir / "cfg/Mirvo");
    // cfg/Mirvo now links to the running test binary. The desktop-style manager removes nothing,
    // so the link survives and nothing is reported.
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), FDir / "cfg/Mirvo");
    auto m = local({u"/path=" + u16(FDir / "cfg")});
    EXPECT_TRUE(fs::is_symlink(FDir / "cfg/Mirvo"));
    EXPECT_TRUE(m->cleanedUpFiles().empty());
}

// canWriteToFile accepts an existing file, or a new one in a writable folder, and refuses one in a
// missing folder. canUserPerformInstallation turns false once /path= redirects the configuration.
TEST_F(AppMngTest, Writability) {
    auto m = local();
    writeBytes(FDir / "prog/existing.txt", "x");
    EXPECT_TRUE(m->canWriteToFile(u16(FDir / "prog/existing.txt")));
    EXPECT_TRUE(m->canWriteToFile(u16(FDir / "prog/new.txt")));
    EXPECT_FALSE(m->canWriteToFile(u16(FDir / "missing/new.txt")));
    EXPECT_TRUE(m->canUserPerformInstallation());
    EXPECT_FALSE(local({u"/path=" + u16(FDir / "cfg")})->canUserPerformInstallation());
    EXPECT_EQ(m->getWritableDir(TDirKind::dExe), dirText(FDir / "prog"));
}

// registerAppPath writes a .desktop entry under localAppData/applications. registerFileAssociation
// adds a MimeType line to that entry and writes a shared-mime-info package, with & escaped in its
// XML comment.
TEST_F(AppMngTest, RegistrationsWriteADesktopFileAndAMimeType) {
    auto m = local();
    m->registerAppPath();
    fs::path desktop = FDir / "home/.local/share/applications/kavelin-mirvo.desktop";
    std::string exe = (FDir / "prog/Mirvo").string();
    EXPECT_EQ(readBytes(desktop), "[Desktop Entry]\nType=Application\nName=Mirvo\nExec=\"" + exe + "\" %f\nPath=" +
                                      (FDir / "prog").string() + "/\nTerminal=false\n");
    EXPECT_TRUE(m->registerFileAssociation(u"mvs", u"Mirvo saksdata & mer"));
    EXPECT_NE(readBytes(desktop).find("MimeType=application/x-mirvo-mvs;\n"), std::string::npos);
    std::string package = readBytes(FDir / "home/.local/share/mime/packages/kavelin-mirvo-mvs.xml");
    EXPECT_NE(package.find("<mime-type type=\"application/x-mirvo-mvs\">"), std::string::npos);
    EXPECT_NE(package.find("<comment>Mirvo saksdata &amp; mer</comment>"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.mvs\"/>"), std::string::npos);
    // Registering the path again keeps the association.
    m->registerAppPath();
    EXPECT_NE(readBytes(desktop).find("MimeType=application/x-mirvo-mvs;\n"), std::string::npos);
    // A data folder that cannot be made: the association fails.
    FKnown.localAppData = FDir / "prog/Mirvo/blocked";
    EXPECT_FALSE(local()->registerFileAssociation(u".mvs", u"x"));
}

// An unset XDG_CONFIG_HOME falls back to $HOME/.config, and XDG_DATA_HOME is used as given.
// Documents default to $HOME/Documents unless user-dirs.dirs in the config folder sets
// XDG_DOCUMENTS_DIR; its $HOME is then expanded and comment lines are skipped.
TEST(KnownFolders, FromTheEnvironment) {
    TempDir dir;
    struct Env {
        const char* name;
        std::string old;
        bool had;
    };
    std::vector<Env> saved;
    // Each variable's earlier value is saved before it is set, or unset for an empty value. The
    // closing loop restores them in reverse order, so a variable set twice ends at its first saved
    // value.
    auto set = [&](const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved.push_back({name, old ? old : "", old != nullptr});
        if (value.empty()) unsetenv(name);
        else setenv(name, value.c_str(), 1);
    };
    set("HOME", dir.path().string());
    set("XDG_CONFIG_HOME", "");
    set("XDG_DATA_HOME", (dir / "data").string());
    set("XDG_DOCUMENTS_DIR", "");
    TKnownFolders k = knownFoldersFromEnvironment();
    EXPECT_EQ(k.roamingAppData, dir / ".config");
    EXPECT_EQ(k.localAppData, dir / "data");
    EXPECT_EQ(k.documents, dir / "Documents");
    fs::create_directories(dir / ".config");
    writeBytes(dir / ".config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Skrivebord\"\n"
                                               "XDG_DOCUMENTS_DIR=\"$HOME/Dokumenter\"\n");
    EXPECT_EQ(knownFoldersFromEnvironment().documents, dir.path().string() + "/Dokumenter");
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        if (it->had) setenv(it->name, it->old.c_str(), 1);
        else unsetenv(it->name);
    }
}
