// Backup, restore and reset against a real FTP server on 127.0.0.1.
#include "tests/app/mng/cfg_store_fixture.h"

#include "common/text/encoding.h"

#include <zip.h>

#include <sys/stat.h>

#include <functional>
#include <regex>

using namespace mirvo::test;
using mirvo::mng::ECfgStore;
using mirvo::mng::TCfgStorePlace;
using mirvo::text::toUtf8;

namespace {

// Converts to UTF-8 so messages compare with the tests' UTF-8 literals.
std::string text(const std::u16string& s) { return toUtf8(s); }

int32_t idOfMessage(const mirvo::mng::TCfgMessage& m) {
    std::smatch match;
    const std::string t = text(m.text);
    // The message must start with "ID: ", exactly six digits and two carriage returns; "ID:
    // 345678\r\r…" yields 345678, and any other text yields -1, which the tests read as no new ID.
    if (!std::regex_search(t, match, std::regex("^ID: ([0-9]{6})\r\r"))) return -1;
    return std::stoi(match[1]);
}

}  // namespace

// The register already holds one foreign ID; the first backup must draw a different one, append it
// with the installation name and upload the archive, and the second backup must keep that ID and
// the register unchanged.
TEST_F(CfgStoreTest, FirstBackupRegistersANewIDAndTheSecondReusesIt) {
    writeBytes(server() / "cfgIDs.txt", "123456=Annen bank\r\n");
    startServer();

    const auto first = mirvo::mng::backupConfig(place());
    EXPECT_EQ(text(first.title), "Ny konfigurasjons-ID er tildelt!");
    const int32_t id = idOfMessage(first);
    // ASSERT stops here without an ID, since the later lines build file names from it.
    ASSERT_GE(id, 100000);
    EXPECT_LE(id, 999998);
    EXPECT_NE(id, 123456);
    EXPECT_NE(text(first.text).find("\r\rNoter deg denne ID'en for senere bruk, slik at du har mulighet til å hente "
                                    "tilbake konfigurasjonen som nå er registrert på Kavelin server."),
              std::string::npos);
    // The existing line is kept first and the new line is appended with the same CRLF ending.
    EXPECT_EQ(readBytes(server() / "cfgIDs.txt"), "123456=Annen bank\r\n" + std::to_string(id) + "=Testbanken\r\n");
    const auto archive = zipContent(readBytes(server() / mirvo::mng::customArchiveName(id)));
    EXPECT_EQ(archive, (std::map<std::string, std::string>{{"custom_Configurations.xml", ownConfiguration()},
                                                           {"Defaults.xml", readBytes(cfg() / "Defaults.xml")}}));
    // The state is in the configuration folder's settings file.
    restart();
    EXPECT_EQ(state().cfgID, id);
    EXPECT_TRUE(state().cfgSaved);

    // A changed configuration, so the second upload can be told apart from the first.
    writeBytes(cfg() / "custom_Configurations.xml", ownConfiguration("Endret lån"));
    const auto second = mirvo::mng::backupConfig(place());
    EXPECT_EQ(idOfMessage(second), -1) << text(second.text);
    EXPECT_EQ(state().cfgID, id);
    EXPECT_EQ(readBytes(server() / "cfgIDs.txt"), "123456=Annen bank\r\n" + std::to_string(id) + "=Testbanken\r\n");
    EXPECT_EQ(zipContent(readBytes(server() / mirvo::mng::customArchiveName(id)))["custom_Configurations.xml"],
              ownConfiguration("Endret lån"));
}

TEST_F(CfgStoreTest, RestoreBringsBackTheConfigurationWithHelpTextsAndPictures) {
    writeBytes(cfg() / "custom_HelpConfig.xml", "<Hjelp>egen</Hjelp>");
    fs::create_directories(cfg() / "HelpImages");
    // The length constructor keeps the embedded NUL bytes that a plain literal would cut off.
    writeBytes(cfg() / "HelpImages/logo.png", std::string("\x89PNG\0\1\2", 7));
    startServer();
    mirvo::mng::backupConfig(place());
    const int32_t id = state().cfgID;
    // The folder right after the backup is what the restore must bring back exactly.
    const auto saved = snapshot(cfg());
    const auto archive = zipContent(readBytes(server() / mirvo::mng::customArchiveName(id)));
    // Pictures travel as a nested archive inside the backup, not as loose entries.
    ASSERT_EQ(archive.count("helpImages.zip"), 1u);
    EXPECT_EQ(zipContent(archive.at("helpImages.zip")),
              (std::map<std::string, std::string>{{"logo.png", std::string("\x89PNG\0\1\2", 7)}}));

    // Changed in between, then restored on the same PC after a reset.
    writeBytes(cfg() / "custom_Configurations.xml", ownConfiguration("Endret i mellomtiden"));
    writeBytes(cfg() / "custom_Annet.txt", "kastes");
    fs::remove(cfg() / "HelpImages/logo.png");
    // Sets ID 0 and saved true, as a reset leaves them (see the reset test), so the restore must
    // set the ID again.
    state().saveCfgState(0, true);

    const auto done = mirvo::mng::restoreConfig(place(), id);
    EXPECT_EQ(text(done.title), "Mirvo");
    EXPECT_EQ(snapshot(cfg()), saved);
    EXPECT_EQ(state().cfgID, id);
    EXPECT_TRUE(state().cfgSaved);
}

TEST_F(CfgStoreTest, ResetWithAnOwnConfigurationRemovesItsFiles) {
    writeBytes(cfg() / "custom_HelpConfig.xml", "<Hjelp/>");
    // An own configuration with a registered ID and the saved flag false; the reset must set the
    // ID to 0 and the flag to true.
    state().saveCfgState(345678, false);
    // No server is needed for it.
    auto p = place();
    // With the host cleared, the reset of an own configuration must still succeed.
    p.deployment.CfgHost.clear();
    const auto done = mirvo::mng::resetConfig(p);
    EXPECT_EQ(text(done.title), "Mirvo");
    EXPECT_EQ(text(done.text), "Konfigurasjonen er tilbakestilt til standard.");
    EXPECT_FALSE(fs::exists(cfg() / "custom_Configurations.xml"));
    EXPECT_FALSE(fs::exists(cfg() / "custom_HelpConfig.xml"));
    // The standard file is left as it was; only the custom_ files go.
    EXPECT_EQ(readBytes(cfg() / "Configurations.xml"), shippedConfiguration());
    restart();
    EXPECT_EQ(state().cfgID, 0);
    EXPECT_TRUE(state().cfgSaved);
}

// With no own configuration, reset downloads standard-0007.zip, the number stdCfg.id holds in the
// fixture, and writes its Configurations.xml.
TEST_F(CfgStoreTest, ResetWithoutAnOwnConfigurationFetchesTheStandardOne) {
    fs::remove(cfg() / "custom_Configurations.xml");
    const std::string newer = ownConfiguration("Ny standard");
    writeBytes(server() / "standard-0007.zip", mirvo::mng::packZip({{"Configurations.xml", newer}}));
    startServer();
    mirvo::mng::resetConfig(place());
    EXPECT_EQ(readBytes(cfg() / "Configurations.xml"), newer);
}

TEST_F(CfgStoreTest, DeveloperBackupUploadsTheNextStandardNumber) {
    // The ini in the configuration folder sets developer mode, under which backup uploads the
    // standard configuration instead of registering an ID.
    writeBytes(cfg() / "Mirvo.ini", "[Application]\rMode=Developer\r");
    startServer();
    mirvo::mng::backupConfig(place());
    // The next number after stdCfg.id's 7, and the archive holds only Configurations.xml.
    EXPECT_EQ(zipContent(readBytes(server() / "standard-0008.zip")),
              (std::map<std::string, std::string>{{"Configurations.xml", shippedConfiguration()}}));
    EXPECT_EQ(readBytes(prog() / "stdCfg.id"), le32(8));
    // No register is written in this mode.
    EXPECT_FALSE(fs::exists(server() / "cfgIDs.txt"));
}

// A bank that has not made a configuration of its own has nothing to back
// up: it is told so, and the server gets nothing (no ID is drawn).
TEST_F(CfgStoreTest, BackupWithoutAnOwnConfigurationSaysThereIsNothingToBackUp) {
    fs::remove(cfg() / "custom_Configurations.xml");
    writeBytes(server() / "cfgIDs.txt", "123456=Annen bank\r\n");
    startServer();
    // Taken before the backup, so equality afterwards proves nothing reached the server.
    const auto before = snapshot(server());
    try {
        mirvo::mng::backupConfig(place());
        ADD_FAILURE() << "no error";
    } catch (const ECfgStore& e) {
        EXPECT_EQ(text(e.title()), "Mirvo");
        // rfind(x, 0) == 0 checks that the message starts with x; the message must also name the
        // missing file and must not contain the connection-failure wording seen in the upload
        // test.
        EXPECT_EQ(text(e.message()).rfind("Det er ingenting å ta sikkerhetskopi av", 0), 0u) << text(e.message());
        EXPECT_NE(text(e.message()).find("custom_Configurations.xml"), std::string::npos);
        EXPECT_EQ(text(e.message()).find("koble opp"), std::string::npos);
    }
    EXPECT_EQ(snapshot(server()), before);
    EXPECT_EQ(state().cfgID, 0);
}

// Each of the three actions must fail with the same message naming [Deployment], and none may
// touch the configuration folder or the ID.
TEST_F(CfgStoreTest, WithoutAServerEveryServerActionSaysSo) {
    fs::remove(cfg() / "custom_Configurations.xml");
    auto p = place();
    p.deployment.CfgHost.clear();
    const auto before = snapshot(cfg());
    // The unary + turns each captureless lambda into a plain function pointer, so the braced list
    // has one element type and can be looped over.
    for (auto action : {+[](const TCfgStorePlace& q) { mirvo::mng::backupConfig(q); },
                        +[](const TCfgStorePlace& q) { mirvo::mng::restoreConfig(q, 123456); },
                        +[](const TCfgStorePlace& q) { mirvo::mng::resetConfig(q); }}) {
        try {
            action(p);
            ADD_FAILURE() << "no error";
        } catch (const ECfgStore& e) {
            EXPECT_NE(text(e.message()).find("Konfigurasjonsserveren er ikke satt opp."), std::string::npos);
            EXPECT_NE(text(e.message()).find("[Deployment]"), std::string::npos);
        }
    }
    EXPECT_EQ(snapshot(cfg()), before);
    EXPECT_EQ(state().cfgID, 0);
}

namespace {

// An archive entry with Unix file attributes (a link, for one).
std::string zipWith(const std::vector<std::tuple<std::string, std::string, mode_t>>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source is the archive's target, and ZIP_TRUNCATE starts it empty.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // zip_close frees its source unless it is kept, so this keeps the buffer alive to read the
    // finished bytes from.
    zip_source_keep(buffer);
    for (const auto& [name, data, mode] : entries) {
        // The data is not copied or freed here, so it must stay alive until zip_close; the entries
        // vector is held by reference until then.
        zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
        const zip_int64_t i = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
        // The Unix mode goes into the upper 16 bits of the external attributes, as zip tools
        // expect.
        if (mode) zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(mode) << 16);
    }
    zip_close(z);
    zip_stat_t st;
    // After zip_close the buffer holds the whole archive; its size comes from stat, then it is
    // opened and read in one call.
    zip_source_stat(buffer, &st);
    zip_source_open(buffer);
    std::string out(size_t(st.size), '\0');
    zip_source_read(buffer, out.data(), st.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

// One restore case: its label for the trace, the archive bytes, and a piece of text the error
// message must contain.
struct THostile {
    const char* what;
    std::string zip;
    const char* reason;
};

std::vector<THostile> hostileArchives() {
    const std::string good = ownConfiguration("Fra arkivet");
    std::vector<std::tuple<std::string, std::string, mode_t>> many;
    // 101 entries, one more than the 100 the expected message names.
    for (int i = 0; i < 101; ++i) many.emplace_back("f" + std::to_string(i) + ".xml", "x", 0);
    // A valid archive cut in half for the "cut off" case.
    std::string valid = mirvo::mng::packZip({{"custom_Configurations.xml", good}});
    return {
        {"absolute name", zipWith({{"/etc/custom_Configurations.xml", good, 0}}), "ulovlig filnavn"},
        {"parent folder", zipWith({{"../custom_Configurations.xml", good, 0}}), "ulovlig filnavn"},
        {"backslash", zipWith({{"..\\custom_Configurations.xml", good, 0}}), "ulovlig filnavn"},
        {"link", zipWith({{"custom_Configurations.xml", "/etc/passwd", S_IFLNK | 0777}}), "lenken"},
        {"foreign file", zipWith({{"custom_Configurations.xml", good, 0}, {"autostart.sh", "rm -rf ~", 0}}),
         "hører ikke hjemme"},
        {"too many entries", zipWith(many), "flere enn 100 filer"},
        {"too large", zipWith({{"custom_Configurations.xml", std::string(size_t(51) << 20, ' '), 0}}), "50 MB"},
        {"hostile help picture",
         zipWith({{"custom_Configurations.xml", good, 0},
                  {"helpImages.zip", zipWith({{"../../prog/Mirvo", "x", 0}}), 0}}),
         "ulovlig filnavn"},
        {"damaged configuration", zipWith({{"custom_Configurations.xml", "<Oppsett><Produkt", 0}}), "skadet"},
        {"no configuration", zipWith({{"Defaults.xml", "<Defaults/>", 0}}), "ingen custom_Configurations.xml"},
        // The shipped standard files are never replaced from a bank's archive.
        {"standard configuration beside the own one",
         zipWith({{"custom_Configurations.xml", good, 0}, {"Configurations.xml", "<x/>", 0}}), "hører ikke hjemme"},
        {"standard help texts", zipWith({{"custom_Configurations.xml", good, 0}, {"HelpConfig.xml", "<x/>", 0}}),
         "hører ikke hjemme"},
        // Every XML file is read before anything is replaced.
        {"damaged help texts",
         zipWith({{"custom_Configurations.xml", good, 0}, {"custom_HelpConfig.xml", "<Hjelp><Emne>", 0}}), "skadet"},
        {"damaged default values",
         zipWith({{"custom_Configurations.xml", good, 0}, {"Defaults.xml", "ikke xml", 0}}), "skadet"},
        {"device", zipWith({{"custom_Configurations.xml", good, S_IFCHR | 0644}}), "ikke en vanlig fil"},
        {"fifo", zipWith({{"custom_Configurations.xml", good, S_IFIFO | 0644}}), "ikke en vanlig fil"},
        {"folder", zipWith({{"custom_Configurations.xml", good, S_IFDIR | 0755}}), "ikke en vanlig fil"},
        {"not an archive", "dette er ikke en zip-fil", "ikke et gyldig ZIP-arkiv"},
        {"cut off", valid.substr(0, valid.size() / 2), "ikke et gyldig ZIP-arkiv"},
    };
}

}  // namespace

// Each case is stored under its own ID, 100000 plus its index, so one server serves them all;
// after every failed restore the folder and the ID must be exactly as before.
TEST_F(CfgStoreTest, AHostileOrBrokenArchiveChangesNothing) {
    writeBytes(cfg() / "custom_HelpConfig.xml", "<Hjelp/>");
    state().saveCfgState(222222, true);
    const auto cases = hostileArchives();
    for (size_t i = 0; i < cases.size(); ++i)
        writeBytes(server() / mirvo::mng::customArchiveName(int32_t(100000 + i)), cases[i].zip);
    startServer();
    const auto before = snapshot(cfg());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        try {
            mirvo::mng::restoreConfig(place(), int32_t(100000 + i));
            ADD_FAILURE() << "restored";
        } catch (const ECfgStore& e) {
            EXPECT_EQ(text(e.title()), "Feil oppstått!");
            const std::string t = text(e.message());
            // Every failure has the same prefix with host and port, followed by the case's own
            // reason.
            EXPECT_EQ(t.rfind("Kunne ikke laste ned konfigurasjon fra 127.0.0.1:" + std::to_string(port()) +
                                  ".\rFeilmelding fra systemet: \r\r",
                              0),
                      0u)
                << t;
            EXPECT_NE(t.find(cases[i].reason), std::string::npos) << t;
        }
        EXPECT_EQ(snapshot(cfg()), before);
        EXPECT_EQ(state().cfgID, 222222);
    }
    // No entry was written outside the installation as an etc folder in the temporary folder.
    EXPECT_FALSE(fs::exists(FDir / "etc"));
}

TEST_F(CfgStoreTest, AMissingArchiveOrADroppedConnectionChangesNothing) {
    writeBytes(server() / mirvo::mng::customArchiveName(333333),
               mirvo::mng::packZip({{"custom_Configurations.xml", ownConfiguration("Halvveis")}}));
    // --drop-retr with this archive's name breaks off its download, while ID 123 has no archive at
    // all.
    startServer({"--drop-retr", mirvo::mng::customArchiveName(333333)});
    const auto before = snapshot(cfg());
    for (int32_t id : {333333, 123}) {
        try {
            mirvo::mng::restoreConfig(place(), id);
            ADD_FAILURE() << "restored " << id;
        } catch (const ECfgStore& e) {
            if (id == 123) {
                // The message names the file, with the ID padded to six digits.
                EXPECT_NE(text(e.message()).find("custom-000123.zip"), std::string::npos);
            }
        }
        EXPECT_EQ(snapshot(cfg()), before);
    }
}

// A good archive is stored first; the second upload is broken off by --drop-stor, and the archive
// already on the server must keep its exact bytes.
TEST_F(CfgStoreTest, AnUploadBrokenOffLeavesTheArchiveOnTheServerWhole) {
    startServer();
    mirvo::mng::backupConfig(place());
    const int32_t id = state().cfgID;
    const std::string stored = readBytes(server() / mirvo::mng::customArchiveName(id));

    // Restarting on the same root keeps the stored archive and register.
    startServer({"--drop-stor"});
    writeBytes(cfg() / "custom_Configurations.xml", ownConfiguration("Aldri lastet opp"));
    try {
        mirvo::mng::backupConfig(place());
        ADD_FAILURE() << "uploaded";
    } catch (const ECfgStore& e) {
        EXPECT_EQ(text(e.title()), "Feil oppstått!");
        EXPECT_EQ(text(e.message()).rfind("Kunne ikke koble opp for registrering på 127.0.0.1:" +
                                              std::to_string(port()) +
                                              ".\rPrøv på nytt senere! \r\rFeilmelding fra systemet: \r",
                                          0),
                  0u)
            << text(e.message());
    }
    EXPECT_EQ(readBytes(server() / mirvo::mng::customArchiveName(id)), stored);
}

TEST_F(CfgStoreTest, TlsIsUsedAsTheDeploymentSays) {
    fs::create_directories(FDir / "cert");
    // The server is given a folder for its certificates; the deployment points at ca.pem in that
    // folder.
    startServer({"--tls", (FDir / "cert").string()});
    auto p = place();
    p.deployment.CfgTls = mirvo::ui::settings::TCfgTls::Require;
    p.deployment.CfgCaFile = (FDir / "cert/ca.pem").u16string();
    const auto done = mirvo::mng::backupConfig(p);
    EXPECT_GT(idOfMessage(done), 0);
    // Plain FTP is refused by this server; "off" therefore cannot log in.
    p.deployment.CfgTls = mirvo::ui::settings::TCfgTls::Off;
    // The same server refuses plain FTP, so the restore with TLS off must fail.
    EXPECT_THROW(mirvo::mng::restoreConfig(p, state().cfgID), ECfgStore);
}

// A plain FTP server with TLS required: the backup must fail before anything is registered or
// stored.
TEST_F(CfgStoreTest, RequiredTlsIsNeverGivenUpForPlainFtp) {
    startServer();
    auto p = place();
    p.deployment.CfgTls = mirvo::ui::settings::TCfgTls::Require;
    EXPECT_THROW(mirvo::mng::backupConfig(p), ECfgStore);
    EXPECT_FALSE(fs::exists(server() / "cfgIDs.txt"));
    EXPECT_EQ(state().cfgID, 0);
}

namespace {

// The real server, where another installation writes the register right
// after this one, from the register it read before.
class TRacingServer : public mirvo::mng::TCfgServer {
public:
    // Two clients with the same setup: FMine does this installation's work, FOther plays the other
    // installation.
    TRacingServer(mirvo::mng::TFtpSetup setup, std::string otherRegister)
        : FMine(setup), FOther(setup), FOtherRegister(std::move(otherRegister)) {}
    void connect() override { FMine.connect(); }
    std::optional<std::string> download(std::string_view name, size_t max) override {
        return FMine.download(name, max);
    }
    void upload(std::string_view name, std::string_view data) override {
        FMine.upload(name, data);
        // Only the first register upload is raced; FOther then overwrites it with the other
        // installation's register, so this installation's new line is lost from the server.
        if (name == "cfgIDs.txt" && !FRaced) {
            FRaced = true;
            FOther.upload(name, FOtherRegister);
        }
    }

private:
    mirvo::mng::TFtpClient FMine, FOther;
    std::string FOtherRegister;
    bool FRaced = false;
};

}  // namespace

// The register on the server after the race no longer holds this backup's ID; the backup must end
// with its line after the other installation's lines and its archive stored.
TEST_F(CfgStoreTest, ARegisterWrittenByAnotherInstallationAtTheSameMomentDrawsAgain) {
    writeBytes(server() / "cfgIDs.txt", "123456=Annen bank\r\n");
    startServer();
    auto p = place();
    const std::string other = "123456=Annen bank\r\n654321=Tredje bank\r\n";
    // The factory captures p by reference and reads its deployment when the backup calls it.
    p.server = [&] {
        return std::make_unique<TRacingServer>(mirvo::mng::TFtpSetup::fromDeployment(p.deployment), other);
    };
    const int32_t id = idOfMessage(mirvo::mng::backupConfig(p));
    ASSERT_GT(id, 0);
    EXPECT_EQ(readBytes(server() / "cfgIDs.txt"), other + std::to_string(id) + "=Testbanken\r\n");
    EXPECT_TRUE(fs::exists(server() / mirvo::mng::customArchiveName(id)));
}

TEST_F(CfgStoreTest, TheUserDefaultValuesTravelFromAndToWhereTheProgramKeepsThem) {
    startServer();
    auto p = place();
    // Defaults are taken from and restored to this file in the documents folder, and the one in
    // the configuration folder is left alone.
    p.defaultsFile = FDir / "docs/Defaults.xml";
    const std::string mine = "<Defaults><Produkt ID=\"2\"/></Defaults>";
    writeBytes(p.defaultsFile, mine);
    mirvo::mng::backupConfig(p);
    const int32_t id = state().cfgID;
    EXPECT_EQ(zipContent(readBytes(server() / mirvo::mng::customArchiveName(id)))["Defaults.xml"], mine);

    writeBytes(p.defaultsFile, "<Defaults/>");
    const std::string inCfg = readBytes(cfg() / "Defaults.xml");
    mirvo::mng::restoreConfig(p, id);
    EXPECT_EQ(readBytes(p.defaultsFile), mine);
    // The configuration folder's Defaults.xml keeps its bytes after the restore.
    EXPECT_EQ(readBytes(cfg() / "Defaults.xml"), inCfg);
}

// Archives made elsewhere (Python's zipfile writes permission bits without
// a file type) restore like the program's own.
TEST_F(CfgStoreTest, EntriesWithPermissionsButNoFileTypeArePlainFiles) {
    const std::string good = ownConfiguration("Fra Python");
    writeBytes(server() / mirvo::mng::customArchiveName(444444),
               zipWith({{"custom_Configurations.xml", good, 0600},
                        {"Defaults.xml", "<Defaults/>", S_IFREG | 0644},
                        {"custom_HelpConfig.xml", "<Hjelp/>", 0644},
                        {"helpImages.zip", zipWith({{"logo.png", "PNG", 0600}}), 0600}}));
    startServer();
    mirvo::mng::restoreConfig(place(), 444444);
    EXPECT_EQ(readBytes(cfg() / "custom_Configurations.xml"), good);
    EXPECT_EQ(readBytes(cfg() / "custom_HelpConfig.xml"), "<Hjelp/>");
    EXPECT_EQ(readBytes(cfg() / "HelpImages/logo.png"), "PNG");
}

// The standard configuration of the program folder is never written from
// the user modes, not even by the restore of the standard archive.
TEST_F(CfgStoreTest, TheUserModesNeverWriteTheProgramFoldersStandardFiles) {
    fs::remove(cfg() / "custom_Configurations.xml");
    writeBytes(prog() / "Configurations.xml", shippedConfiguration());
    writeBytes(server() / "standard-0007.zip", mirvo::mng::packZip({{"Configurations.xml", ownConfiguration("Ny")}}));
    startServer();
    auto p = place();
    p.cfgDir = prog();
    const auto before = snapshot(prog());
    try {
        mirvo::mng::resetConfig(p);
        ADD_FAILURE() << "reset";
    } catch (const ECfgStore& e) {
        EXPECT_NE(text(e.message()).find("programmappen"), std::string::npos) << text(e.message());
    }
    EXPECT_EQ(snapshot(prog()), before);
}

// Help texts without pictures travel with an empty picture archive.
TEST_F(CfgStoreTest, HelpTextsWithoutPicturesAreBackedUpAndRestored) {
    // Both rounds must upload an empty helpImages.zip and restore the help texts; the server is
    // restarted for each round on the same root.
    for (bool withFolder : {false, true}) {
        SCOPED_TRACE(withFolder ? "empty picture folder" : "no picture folder");
        fs::remove_all(cfg() / "HelpImages");
        if (withFolder) fs::create_directories(cfg() / "HelpImages");
        writeBytes(cfg() / "custom_HelpConfig.xml", "<Hjelp>uten bilder</Hjelp>");
        startServer();
        mirvo::mng::backupConfig(place());
        const int32_t id = state().cfgID;
        const auto archive = zipContent(readBytes(server() / mirvo::mng::customArchiveName(id)));
        ASSERT_EQ(archive.count("helpImages.zip"), 1u);
        EXPECT_TRUE(zipContent(archive.at("helpImages.zip")).empty());

        writeBytes(cfg() / "custom_HelpConfig.xml", "<Hjelp>endret</Hjelp>");
        mirvo::mng::restoreConfig(place(), id);
        EXPECT_EQ(readBytes(cfg() / "custom_HelpConfig.xml"), "<Hjelp>uten bilder</Hjelp>");
    }
}

// A backup is checked against the restore's own limits before it is
// uploaded: the server's good archive is never replaced by one that could
// not be restored, and the message names what is too large.
TEST_F(CfgStoreTest, ABackupTheRestoreWouldRefuseNeverReplacesTheGoodOne) {
    writeBytes(cfg() / "custom_HelpConfig.xml", "<Hjelp/>");
    fs::create_directories(cfg() / "HelpImages");
    startServer();
    mirvo::mng::backupConfig(place());
    const int32_t id = state().cfgID;
    const fs::path stored = server() / mirvo::mng::customArchiveName(id);
    const std::string good = readBytes(stored);

    // Creates a file of the given size by resizing an empty one, without writing the bytes itself;
    // 60 << 20 is 60 MB.
    auto sparse = [](const fs::path& p, uintmax_t bytes) {
        writeBytes(p, "");
        fs::resize_file(p, bytes);
    };
    struct {
        const char* what;
        std::function<void()> make;
        std::vector<std::string> named;
    } cases[] = {
        {"101 pictures",
         [&] {
             for (int i = 0; i < 101; ++i) writeBytes(cfg() / "HelpImages" / ("b" + std::to_string(i) + ".png"), "x");
         },
         {"HelpImages", "101 filer", "høyst 100"}},
        {"one picture of 60 MB", [&] { sparse(cfg() / "HelpImages/stor.png", uintmax_t(60) << 20); },
         {"stor.png", "60 MB", "50 MB"}},
        {"pictures of 60 MB together",
         [&] {
             sparse(cfg() / "HelpImages/a.png", uintmax_t(30) << 20);
             sparse(cfg() / "HelpImages/b.png", uintmax_t(30) << 20);
         },
         {"HelpImages", "til sammen mer enn 50 MB"}},
    };
    // Each case starts from a fresh picture folder; every failed backup must leave the stored
    // archive's bytes and the saved flag as they were, and the message must contain each of the
    // case's texts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(cfg() / "HelpImages");
        fs::create_directories(cfg() / "HelpImages");
        c.make();
        try {
            mirvo::mng::backupConfig(place());
            ADD_FAILURE() << "saved";
        } catch (const ECfgStore& e) {
            const std::string t = text(e.message());
            for (const auto& n : c.named) EXPECT_NE(t.find(n), std::string::npos) << t;
        }
        EXPECT_EQ(readBytes(stored), good);
        EXPECT_TRUE(state().cfgSaved);
    }
    fs::remove_all(cfg() / "HelpImages");
    // The stored archive must still restore; an ECfgStore thrown here fails the test.
    mirvo::mng::restoreConfig(place(), id);
}

// A register where every ID is taken ends the first backup with a message
// instead of drawing forever; with one ID free, that one is found.
TEST_F(CfgStoreTest, AFullRegisterIsToldNotDrawnForever) {
    std::string full;
    // Every ID from 100000 to 999998, the range the first test accepts: 899999 lines.
    for (int32_t id = 100000; id <= 999998; ++id) full += std::to_string(id) + "=Bank\r\n";
    const std::string oneFree = [&] {
        std::string s = full;
        const std::string line = "543210=Bank\r\n";
        // Removes only the line for 543210, so it is the single free ID.
        s.erase(s.find(line), line.size());
        return s;
    }();
    struct {
        const char* what;
        // A reference to full or oneFree, which outlive the array.
        const std::string& register_;
        int32_t expected;  // 0: refused
    } cases[] = {{"full", full, 0}, {"one free", oneFree, 543210}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from state read from the files again.
        restart();
        writeBytes(cfg() / "Mirvo.ini", "");
        writeBytes(server() / "cfgIDs.txt", c.register_);
        startServer();
        if (c.expected == 0) {
            try {
                mirvo::mng::backupConfig(place());
                ADD_FAILURE() << "registered";
            } catch (const ECfgStore& e) {
                EXPECT_NE(text(e.message()).find("Registeret cfgIDs.txt er fullt"), std::string::npos)
                    << text(e.message());
            }
            // When the register is full, the backup must leave the ID at 0 and the register's
            // bytes unchanged.
            EXPECT_EQ(state().cfgID, 0);
            EXPECT_EQ(readBytes(server() / "cfgIDs.txt"), full);
        } else {
            // The one free ID must be the one drawn, and its archive stored.
            EXPECT_EQ(idOfMessage(mirvo::mng::backupConfig(place())), c.expected);
            EXPECT_TRUE(fs::exists(server() / mirvo::mng::customArchiveName(c.expected)));
        }
    }
}
