/*
 * Backs up and restores the program's configuration as ZIP archives on a configuration server.
 * backupConfig, restoreConfig and resetConfig check the place and the server setup, use a
 * TCfgStoreMng, and turn any failure into an ECfgStore with Norwegian texts. TCfgStoreMng connects
 * on first use of server(). saveConfig packs the files, checks the archive as a restore would,
 * registers a new ID in the shared register when one is needed, uploads, and records the state.
 * loadConfig downloads, checks and stages the archive, then moves the files into place with
 * renames that are undone unless every step succeeds.
 */
#include "app/mng/cfg_ftp.h"

#include "app/mng/cfg_archive.h"
#include "app/ui/config/produkt_liste.h"
#include "app/ui/ini/kav_ini.h"
#include "app/ui/xml/xml_doc.h"
#include "app/ui/xml/xml_text.h"
#include "common/text/encoding.h"
#include "common/utils/atomic_file.h"
#include "common/utils/file_utils.h"
#include "common/utils/os_error.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>

namespace mirvo::mng {
namespace {

namespace fs = std::filesystem;
using mirvo::text::fromUtf8;
using mirvo::text::toUtf8;
using mirvo::ui::settings::TAppMode;

// Lines within the user messages are separated by a lone carriage return.
constexpr char16_t kCR[] = u"\r";
// Upper bound on the register download; the archive bound equals unpackZip's default limit on
// unpacked bytes.
constexpr size_t kMaxRegisterBytes = size_t(16) << 20;
constexpr size_t kMaxArchiveBytes = size_t(50) << 20;
// Number of read, append and verify rounds on the shared register before registerNewID gives up.
constexpr int kRegisterAttempts = 5;
constexpr char kHelpImagesZip[] = "helpImages.zip";
constexpr char kHelpImagesDir[] = "HelpImages";

// Zero-padded decimal: digits(42, 6) gives "000042", and a number wider than width is printed in
// full.
std::string digits(int32_t n, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, int(n));
    return buf;
}

// The messages of the program's own exceptions are used as they are; any other exception goes
// through failureText and is converted from UTF-8.
std::u16string errorText(const std::exception& e) {
    if (auto* k = dynamic_cast<const mirvo::utils::EKavelin*>(&e)) return k->message();
    return fromUtf8(mirvo::utils::failureText(e));
}

// "custom_" in the user modes, where the bank's own configuration lives
// beside the standard one.
std::string cfgPrefix(const mirvo::ui::settings::TAppState& state) { return state.isUserMode() ? "custom_" : ""; }
// The configuration file a backup sends.
std::string cfgFileName(const mirvo::ui::settings::TAppState& state) { return cfgPrefix(state) + "Configurations.xml"; }

// Example: "custom_HelpConfig.xml" matches, while "custom_x", which has no dot after the prefix,
// does not.
bool isCustomFile(const std::string& name) {
    return name.rfind("custom_", 0) == 0 && name.find('.', 7) != std::string::npos;
}

// Compares byte by byte with std::tolower, once the lengths are equal.
bool sameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The names an archive can hold: the bank's own files ("custom_" copies and
// the default values) of the user modes, or the plain files of the standard
// configuration and of the admin modes. Nothing else is ever unpacked.
bool isArchiveName(std::string_view name, bool customNames) {
    // The nested picture archive is accepted in any letter case, under both sets of names.
    if (sameNoCase(name, kHelpImagesZip)) return true;
    if (customNames)
        return name == "custom_Configurations.xml" || name == "custom_HelpConfig.xml" || name == "Defaults.xml";
    return name == "Configurations.xml" || name == "HelpConfig.xml";
}

// name[0] relies on its callers: unpackZip has already refused empty names, and directory entries
// always have a name.
bool isHelpImageName(std::string_view name) { return name.find('/') == std::string_view::npos && name[0] != '.'; }

std::string readFile(const fs::path& p, size_t maxBytes = mirvo::utils::kMaxFileBytes) {
    return mirvo::utils::readFileWithRetry(p, mirvo::utils::kDefaultOpenTimeoutMs, maxBytes);
}

// Rounds up to whole mebibytes: 1 byte gives "1 MB", 52428800 gives "50 MB" and 52428801 gives "51
// MB".
std::u16string megabytes(uint64_t bytes) { return fromUtf8(std::to_string((bytes + (1 << 20) - 1) >> 20)) + u" MB"; }

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// An empty defaultsFile means the default values live in the configuration folder.
fs::path defaultsFileOf(const TCfgStorePlace& place) {
    return place.defaultsFile.empty() ? place.cfgDir / "Defaults.xml" : place.defaultsFile;
}

// A place without state is a programming error, so it throws logic_error rather than a user
// message.
void requireState(const TCfgStorePlace& place) {
    if (!place.state) throw std::logic_error("TCfgStorePlace without state");
}

// Checked before any connection, so the message names the settings file that lacks CfgHost.
void requireServer(const TCfgStorePlace& place) {
    if (place.deployment.hasCfgServer()) return;
    throw ECfgStore(u"Mirvo", u"Konfigurasjonsserveren er ikke satt opp." + std::u16string(kCR) +
                                  u"Angi CfgHost i seksjonen [Deployment] i " + place.deploymentFile.u16string() +
                                  u".");
}

// A folder for the restore's files inside the configuration folder (so that
// they reach their place by renames), removed with everything in it.
class TStage {
public:
    // mkdtemp replaces the X's with a unique suffix and creates the folder; placing it inside
    // cfgDir keeps the later renames within one folder tree.
    explicit TStage(const fs::path& cfgDir) {
        std::string tmpl = (cfgDir / ".mirvo-hent-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            throw mirvo::utils::EKavelin(u"Kan ikke lage mappe for nedlastet konfigurasjon i " +
                                           cfgDir.u16string());
        FDir = tmpl;
    }
    // Errors are swallowed because a destructor must not throw.
    ~TStage() {
        std::error_code ec;
        fs::remove_all(FDir, ec);
    }
    const fs::path& dir() const { return FDir; }

private:
    fs::path FDir;
};

// Renames that are undone in reverse order unless committed.
class TMoves {
public:
    // Undone newest first, so a replaced file's new copy leaves the target before the old copy is
    // renamed back onto it.
    ~TMoves() {
        if (FDone) return;
        for (auto it = FMoves.rbegin(); it != FMoves.rend(); ++it) {
            std::error_code ec;
            fs::rename(it->second, it->first, ec);
        }
    }
    // The move is recorded only after the rename succeeds, so a rename that throws leaves nothing
    // to undo for itself.
    void move(const fs::path& from, const fs::path& to) {
        fs::rename(from, to);
        FMoves.emplace_back(from, to);
    }
    void commit() { FDone = true; }

private:
    std::vector<std::pair<fs::path, fs::path>> FMoves;
    bool FDone = false;
};

// Creates the parent folders, which picture files need, before the atomic write.
void writeStaged(const fs::path& file, const std::string& data) {
    fs::create_directories(file.parent_path());
    mirvo::utils::writeFileAtomic(file, data);
}

// An archive of the configuration as a restore takes it: the files it
// brings, the pictures of its nested "helpImages.zip", and the name of its
// product configuration. Every limit, name and XML file is checked here, by
// the restore and by the backup before it uploads.
struct TCfgContent {
    std::vector<TArchiveEntry> files;
    std::vector<TArchiveEntry> images;
    std::string cfgName;
};

// The outer size is checked before anything is unpacked; the nested picture archive is unpacked
// under its own rules and taken out of files; the product configuration must be present.
TCfgContent readCfgArchive(std::string_view zip, bool customNames) {
    if (zip.size() > kMaxArchiveBytes)
        throw EArchive(u"Arkivet kan ikke brukes: det er større enn " + megabytes(kMaxArchiveBytes));
    TUnpackRules rules;
    rules.allowed = [customNames](std::string_view n) { return isArchiveName(n, customNames); };
    TCfgContent c;
    c.files = unpackZip(zip, rules);
    // Several nested picture archives that differ only in letter case pass unpackZip's duplicate
    // check; each later one replaces the pictures of the earlier.
    for (auto it = c.files.begin(); it != c.files.end();) {
        if (!sameNoCase(it->name, kHelpImagesZip)) {
            ++it;
            continue;
        }
        TUnpackRules imageRules;
        imageRules.allowed = isHelpImageName;
        c.images = unpackZip(it->data, imageRules);
        it = c.files.erase(it);
    }
    c.cfgName = customNames ? "custom_Configurations.xml" : "Configurations.xml";
    if (std::none_of(c.files.begin(), c.files.end(), [&](const auto& f) { return f.name == c.cfgName; }))
        throw EArchive(u"Arkivet kan ikke brukes: det har ingen " + fromUtf8(c.cfgName));
    // The other XML files are read too: nothing replaces a file with one
    // the program cannot read.
    for (const auto& f : c.files) {
        // The product configuration is skipped here; loadConfig checks it by loading it from the
        // staging folder.
        if (f.name == c.cfgName) continue;
        try {
            mirvo::ui::xml::TXMLDoc doc;
            std::istringstream in(f.data);
            doc.load(in);
            // A parse that gives no root, or a text that fails endsComplete, counts as damage just
            // as a parse error does.
            if (!doc.root() || !mirvo::ui::xml::endsComplete(mirvo::ui::xml::decodeXmlFile(f.data), doc))
                throw mirvo::utils::EKavelin(u"filen er tom eller ufullstendig");
        } catch (const std::exception& e) {
            throw EArchive(u"Arkivet kan ikke brukes: " + fromUtf8(f.name) + u" er skadet (" + errorText(e) + u")");
        }
    }
    return c;
}

}  // namespace

// Example: ID 123456 gives "custom-123456.zip", and standard number 7 gives "standard-0007.zip".
std::string customArchiveName(int32_t id) { return "custom-" + digits(id, 6) + ".zip"; }
std::string standardArchiveName(int32_t number) { return "standard-" + digits(number, 4) + ".zip"; }

namespace {

struct TRegisterLine {
    int32_t id;
    std::string name;
};

// Splits on CR or LF, so the empty line between CR and LF is skipped because its key is empty.
// Keys are trimmed of spaces and must be 1 to 9 digits, which keeps stol within int32_t. Example:
// " 123456 =Bank A" yields 123456 with the name "Bank A"; a digit line without '=' yields an empty
// name.
std::vector<TRegisterLine> registerLines(std::string_view text) {
    std::vector<TRegisterLine> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        const size_t eq = line.find('=');
        std::string_view key = line.substr(0, eq);
        while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
        if (key.empty() || key.size() > 9 ||
            !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        out.push_back({int32_t(std::stol(std::string(key))),
                       eq == std::string_view::npos ? std::string() : std::string(line.substr(eq + 1))});
    }
    return out;
}

}  // namespace

// The IDs in register order, with duplicates kept.
std::vector<int32_t> registeredIDs(std::string_view registerText) {
    std::vector<int32_t> ids;
    for (const auto& l : registerLines(registerText)) ids.push_back(l.id);
    return ids;
}

// The state pointer refers to the process-wide application state, which saveConfig and loadConfig
// update.
TCfgStorePlace programCfgPlace() {
    auto& mng = mirvo::utils::appMng();
    TCfgStorePlace p;
    p.deployment = mirvo::ui::settings::deployment();
    p.programDir = fs::path(mng.getAppDir());
    p.cfgDir = fs::path(mng.getDefaultCfgDir());
    p.defaultsFile = fs::path(mng.getAppUserFile(u"Defaults.xml"));
    p.deploymentFile = fs::path(mng.getAppIniFile());
    p.state = &mirvo::ui::settings::appState();
    return p;
}

TCfgStoreMng::TCfgStoreMng(TCfgStorePlace place) : FPlace(std::move(place)) { requireState(FPlace); }
TCfgStoreMng::~TCfgStoreMng() = default;

// A server factory in the place, when one is given, replaces the FTP client built from the
// deployment.
TCfgServer& TCfgStoreMng::server() {
    if (!FServer) {
        FServer = FPlace.server ? FPlace.server()
                                : std::make_unique<TFtpClient>(TFtpSetup::fromDeployment(FPlace.deployment));
        FServer->connect();
    }
    return *FServer;
}

namespace {

constexpr int32_t kFirstID = 100000;
// The drawn range holds 899999 IDs.
constexpr int32_t kLastID = 999998;

// A free ID of the register: drawn at random, a few hundred times at most;
// then the first free one from a random place on. None when every ID is taken.
std::optional<int32_t> freeID(const std::set<int32_t>& used, std::mt19937& random) {
    // Up to 256 random draws keep the usual case quick; the sweep below still finds a free ID when
    // the draws keep hitting taken ones.
    std::uniform_int_distribution<int32_t> draw(kFirstID, kLastID);
    for (int attempt = 0; attempt < 256; ++attempt)
        if (const int32_t id = draw(random); !used.count(id)) return id;
    const int32_t start = draw(random);
    for (int32_t step = 0; step <= kLastID - kFirstID; ++step) {
        // Wraps around the range: with start 999990 and step 10, id = 100000 + (899990 + 10) %
        // 899999 = 100001.
        const int32_t id = kFirstID + (start - kFirstID + step) % (kLastID - kFirstID + 1);
        if (!used.count(id)) return id;
    }
    return std::nullopt;
}

}  // namespace

// Registration without a lock: read the register, pick an unused ID, append a line with the
// installation name, upload, then read it back. The ID is kept only when exactly one line has it
// and that line bears this name.
int32_t TCfgStoreMng::registerNewID() {
    std::random_device seed;
    std::mt19937 random(seed());
    std::string name = toUtf8(FPlace.deployment.InstallationName);
    // A line break in the name would split the register line, so each one becomes a space.
    std::replace_if(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    for (int attempt = 0; attempt < kRegisterAttempts; ++attempt) {
        // A register that is missing counts as empty.
        std::string text = server().download(kCfgRegister, kMaxRegisterBytes).value_or(std::string());
        const std::vector<int32_t> taken = registeredIDs(text);
        const std::set<int32_t> used(taken.begin(), taken.end());
        const std::optional<int32_t> free = freeID(used, random);
        if (!free)
            throw ETransfer(u"Registeret cfgIDs.txt er fullt: alle konfigurasjons-ID-er fra " +
                                fromUtf8(std::to_string(kFirstID)) + u" til " + fromUtf8(std::to_string(kLastID)) +
                                u" er tatt. Kontakt Kavelin!",
                            ETransfer::tkFailed);
        const int32_t id = *free;
        // Starts the new line on a line of its own when the file lacks a final line break.
        if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
        text += std::to_string(id) + "=" + name + "\r\n";
        server().upload(kCfgRegister, text);
        // Another installation may have written the register at the same
        // moment: the ID counts only when its line is there afterwards.
        const std::string back = server().download(kCfgRegister, kMaxRegisterBytes).value_or(std::string());
        int mine = 0, sameID = 0;
        for (const auto& l : registerLines(back)) {
            if (l.id != id) continue;
            ++sameID;
            if (l.name == name) ++mine;
        }
        // A second line with the same ID, even one with the same name, fails this round, and the
        // next round draws again.
        if (mine == 1 && sameID == 1) return id;
    }
    throw ETransfer(u"Registeret cfgIDs.txt ble endret av andre samtidig; ny ID kunne ikke registreres",
                    ETransfer::tkFailed);
}

std::string TCfgStoreMng::packConfig() const {
    const auto& state = *FPlace.state;
    const std::string prefix = cfgPrefix(state);
    const fs::path& dir = FPlace.cfgDir;
    std::vector<TArchiveEntry> entries;
    const std::string cfgName = cfgFileName(state);
    // The configuration file is required, while the default values and the help file are optional.
    if (!isFile(dir / cfgName))
        throw mirvo::utils::EKavelin(u"Finner ikke " + (dir / cfgName).u16string());
    entries.push_back({cfgName, readFile(dir / cfgName)});
    const fs::path defaults = defaultsFileOf(FPlace);
    // The default values are only packed in the user modes, the only modes whose allowed names
    // include Defaults.xml.
    if (state.isUserMode() && isFile(defaults)) entries.push_back({"Defaults.xml", readFile(defaults)});
    const std::string helpName = prefix + "HelpConfig.xml";
    if (isFile(dir / helpName)) {
        entries.push_back({helpName, readFile(dir / helpName)});
        // The pictures are counted and measured before they are read: a
        // backup the restore would refuse is never made.
        std::vector<fs::path> pictures;
        std::error_code ec;
        // A missing or unreadable picture folder gives no pictures instead of an error.
        for (const auto& e : fs::directory_iterator(dir / kHelpImagesDir, ec)) {
            std::error_code ec2;
            if (e.is_regular_file(ec2) && isHelpImageName(e.path().filename().string())) pictures.push_back(e.path());
        }
        const TUnpackRules limits{};
        if (pictures.size() > limits.maxEntries)
            throw EArchive(u"Hjelpebildene kan ikke sikkerhetskopieres: mappen " + (dir / kHelpImagesDir).u16string() +
                           u" har " + fromUtf8(std::to_string(pictures.size())) + u" filer, men en sikkerhetskopi kan ha "
                           u"høyst " + fromUtf8(std::to_string(limits.maxEntries)) + u".");
        std::vector<TArchiveEntry> images;
        uint64_t total = 0;
        for (const auto& p : pictures) {
            std::error_code ec2;
            const uint64_t size = fs::file_size(p, ec2);
            // The size is checked before reading, so an oversized picture fails with a message
            // that names it.
            if (!ec2 && size > limits.maxBytes)
                throw EArchive(u"Hjelpebildet " + p.u16string() + u" kan ikke sikkerhetskopieres: det er " +
                               megabytes(size) + u", mer enn " + megabytes(limits.maxBytes) + u".");
            images.push_back({p.filename().string(), readFile(p, limits.maxBytes)});
            total += images.back().data.size();
            if (total > limits.maxBytes)
                throw EArchive(u"Hjelpebildene i " + (dir / kHelpImagesDir).u16string() +
                               u" kan ikke sikkerhetskopieres: de er til sammen mer enn " + megabytes(limits.maxBytes) +
                               u".");
        }
        // Sorted by name, so the nested archive's order does not depend on the order of the folder
        // listing.
        std::sort(images.begin(), images.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        entries.push_back({kHelpImagesZip, packZip(images)});
    }
    std::string archive = packZip(entries);
    // Checked as the restore will check it.
    try {
        // The finished bytes go through the restore's own checks, so the size, name and XML rules
        // are exactly the ones a restore applies.
        readCfgArchive(archive, state.isUserMode());
    } catch (const EArchive& e) {
        throw EArchive(u"Sikkerhetskopien ville ikke kunne hentes tilbake, og lagres ikke. " + e.message());
    }
    return archive;
}

// ID 0 outside Developer mode registers a new ID and returns it; ID 0 in Developer mode uploads
// under the next standard number; any other ID uploads under that ID. Only a newly assigned ID is
// returned.
std::optional<int32_t> TCfgStoreMng::saveConfig() {
    auto& state = *FPlace.state;
    const std::string archive = packConfig();
    std::optional<int32_t> assigned;
    int32_t id = state.cfgID;
    int32_t standard = state.stdCfgID;
    if (id == 0 && state.appMode != TAppMode::Developer) {
        id = registerNewID();
        assigned = id;
        // The new ID goes to the state before the upload; the call after the upload repeats it
        // with true.
        state.saveCfgState(id, false);
    } else if (id == 0) {
        ++standard;
    }
    server().upload(id != 0 ? customArchiveName(id) : standardArchiveName(standard), archive);
    if (!state.saveCfgState(id, true))
        throw mirvo::utils::EKavelin(u"Kan ikke skrive " + (FPlace.cfgDir / "Mirvo.ini").u16string());
    if (id == 0) {
        // Four bytes, least significant first: standard number 7 becomes 07 00 00 00.
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char((uint32_t(standard) >> (8 * i)) & 0xFF);
        mirvo::utils::writeFileAtomic(FPlace.programDir / "stdCfg.id", bytes);
        // The state's number changes only after the file is written.
        state.stdCfgID = standard;
    }
    return assigned;
}

void TCfgStoreMng::loadConfig(std::optional<int32_t> id) {
    auto& state = *FPlace.state;
    // Without an ID, the archive of the state's current standard number is fetched.
    const std::string name = id ? customArchiveName(*id) : standardArchiveName(state.stdCfgID);
    std::optional<std::string> zip = server().download(name, kMaxArchiveBytes);
    if (!zip) throw ETransfer(u"Filen " + fromUtf8(name) + u" finnes ikke på serveren", ETransfer::tkNotFound);

    // The user modes restore the bank's own files of an ID; the standard
    // configuration and the admin modes bring the plain files.
    const bool customNames = state.isUserMode() && id.has_value();
    TCfgContent content = readCfgArchive(*zip, customNames);
    const std::vector<TArchiveEntry>& files = content.files;
    const std::vector<TArchiveEntry>& images = content.images;
    const std::string& cfgName = content.cfgName;
    const fs::path& dir = FPlace.cfgDir;
    // The shipped standard files of the program folder are never written
    // from the user modes.
    std::error_code same;
    // equivalent resolves both paths, so another spelling of the program folder is still caught;
    // an error in the comparison counts as not the same.
    if (!customNames && state.isUserMode() && fs::equivalent(dir, FPlace.programDir, same))
        throw EArchive(u"Standardkonfigurasjonen i programmappen " + FPlace.programDir.u16string() +
                       u" kan ikke erstattes fra et brukermodus. Kontakt Kavelin!");

    // Everything into a folder of its own, and the product configuration
    // read from there, before the working configuration is touched.
    TStage stage(dir);
    // "ny" receives the archive's files and "gammel" the files they replace, so that a rollback
    // can bring those back.
    const fs::path newDir = stage.dir() / "ny";
    const fs::path oldDir = stage.dir() / "gammel";
    fs::create_directories(newDir);
    fs::create_directories(oldDir / kHelpImagesDir);
    for (const auto& f : files) writeStaged(newDir / f.name, f.data);
    for (const auto& f : images) writeStaged(newDir / kHelpImagesDir / f.name, f.data);
    try {
        const std::u16string staged = (newDir / cfgName).u16string();
        // Constructing the product list from the staged file is the check; the list itself is not
        // kept.
        ui::config::TProduktOppsettListe check([staged](bool) { return staged; });
    } catch (const std::exception& e) {
        throw EArchive(u"Arkivet kan ikke brukes: " + fromUtf8(cfgName) + u" er skadet (" + errorText(e) + u")");
    }

    // The bank's own files go (the archive brings its own); collected first,
    // as the folder changes while they are moved.
    std::vector<std::string> custom;
    std::error_code ec;
    // The names are collected before any move, as a folder iterator may or may not see changes
    // made while it runs; a listing error throws before anything moves.
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (isCustomFile(n) && e.is_regular_file(ec)) custom.push_back(n);
    }
    TMoves moves;
    // Every custom_ file is moved aside, so files the archive does not bring are gone after the
    // restore.
    for (const auto& n : custom) moves.move(dir / n, oldDir / n);
    // The default values may live outside the configuration folder; they
    // are written last, in one atomic replacement.
    const fs::path defaults = defaultsFileOf(FPlace);
    // Example: with defaultsFile in a user folder, the archive's Defaults.xml skips the renames
    // and is written there at the end.
    const bool defaultsElsewhere = defaults != dir / "Defaults.xml";
    const TArchiveEntry* defaultsEntry = nullptr;
    for (const auto& f : files) {
        if (f.name == "Defaults.xml" && defaultsElsewhere) {
            defaultsEntry = &f;
            continue;
        }
        if (isFile(dir / f.name)) moves.move(dir / f.name, oldDir / f.name);
        moves.move(newDir / f.name, dir / f.name);
    }
    if (!images.empty()) {
        fs::create_directories(dir / kHelpImagesDir);
        for (const auto& f : images) {
            const fs::path target = dir / kHelpImagesDir / f.name;
            if (isFile(target)) moves.move(target, oldDir / kHelpImagesDir / f.name);
            moves.move(newDir / kHelpImagesDir / f.name, target);
        }
    }
    // If this write throws, TMoves undoes every rename while unwinding.
    if (defaultsEntry) mirvo::utils::writeFileAtomic(defaults, defaultsEntry->data);
    // After commit, the replaced files stay in the stage folder and are removed together with it.
    moves.commit();
    // The restored ID, or 0 for the standard configuration.
    state.saveCfgState(id.value_or(0), true);
}

namespace {

std::u16string backupFailure(const TCfgStorePlace& place, const std::u16string& why) {
    return u"Kunne ikke koble opp for registrering på " + place.deployment.cfgServerText() + u"." + kCR +
           u"Prøv på nytt senere! " + kCR + kCR + u"Feilmelding fra systemet: " + kCR + why;
}

std::u16string restoreFailure(const TCfgStorePlace& place, const std::u16string& why) {
    return u"Kunne ikke laste ned konfigurasjon fra " + place.deployment.cfgServerText() + u"." + kCR +
           u"Feilmelding fra systemet: " + kCR + kCR + why;
}

}  // namespace

TCfgMessage backupConfig(const TCfgStorePlace& place) {
    requireState(place);
    requireServer(place);
    // Without a configuration of its own there is nothing to send: no
    // connection is made and no ID is drawn.
    const fs::path own = place.cfgDir / cfgFileName(*place.state);
    if (!isFile(own))
        throw ECfgStore(u"Mirvo", u"Det er ingenting å ta sikkerhetskopi av: installasjonen har ingen egen "
                                  u"konfigurasjon (" + own.u16string() + u" finnes ikke).");
    std::optional<int32_t> assigned;
    try {
        // Any failure in connecting, packing, registering or uploading becomes one message that
        // names the server.
        assigned = TCfgStoreMng(place).saveConfig();
    } catch (const std::exception& e) {
        throw ECfgStore(u"Feil oppstått!", backupFailure(place, errorText(e)));
    }
    const auto& state = *place.state;
    if (assigned)
        return {u"Ny konfigurasjons-ID er tildelt!",
                u"ID: " + fromUtf8(digits(*assigned, 6)) + kCR + kCR +
                    u"Noter deg denne ID'en for senere bruk, slik at du har mulighet til å hente tilbake "
                    u"konfigurasjonen som nå er registrert på Kavelin server."};
    // Without an ID, the saved standard number is reported.
    if (state.cfgID == 0)
        return {u"Mirvo", u"Standard konfigurasjon nr. " + fromUtf8(digits(state.stdCfgID, 4)) +
                              u" er lagret på Kavelin server."};
    return {u"Mirvo", u"Konfigurasjonen er lagret på Kavelin server med ID " + fromUtf8(digits(state.cfgID, 6)) + u"."};
}

TCfgMessage restoreConfig(const TCfgStorePlace& place, std::optional<int32_t> id) {
    requireState(place);
    // Without an ID the call becomes a reset, which needs the server only when no custom_
    // configuration exists.
    if (!id) return resetConfig(place);
    requireServer(place);
    try {
        TCfgStoreMng(place).loadConfig(id);
    } catch (const std::exception& e) {
        throw ECfgStore(u"Feil oppstått!", restoreFailure(place, errorText(e)));
    }
    return {u"Mirvo", u"Konfigurasjonen med ID " + fromUtf8(digits(*id, 6)) + u" er hentet fra Kavelin server."};
}

TCfgMessage resetConfig(const TCfgStorePlace& place) {
    requireState(place);
    const std::u16string cannot = u"Kunne ikke laste inn konfigurasjon! Kontakt Kavelin!";
    const TCfgMessage done{u"Mirvo", u"Konfigurasjonen er tilbakestilt til standard."};
    // With a custom configuration present, the reset only deletes custom_ files locally; without
    // one, it downloads the standard archive.
    const bool own = isFile(place.cfgDir / "custom_Configurations.xml");
    if (!own) requireServer(place);
    // The state is written at the end: a settings file that cannot be
    // read, or a folder where it cannot be made, stops the reset first.
    const fs::path cfgIni = place.cfgDir / "Mirvo.ini";
    std::unique_ptr<mirvo::ui::ini::TKavIni> ini;
    // An existing Mirvo.ini must open, and without one the folder must be writable; either failure
    // stops the reset before anything changes.
    if (isFile(cfgIni) ? !mirvo::ui::ini::openIni(ini, cfgIni) : !mirvo::utils::isDirWritable(place.cfgDir))
        throw ECfgStore(u"Mirvo", cannot);
    // The settings file was opened only as a check, and is released before the state is written.
    ini.reset();
    if (!own) {
        try {
            TCfgStoreMng(place).loadConfig(std::nullopt);
        } catch (const std::exception& e) {
            throw ECfgStore(u"Feil oppstått!", restoreFailure(place, errorText(e)));
        }
        return done;
    }
    std::vector<fs::path> custom;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(place.cfgDir, ec)) {
        std::error_code ec2;
        if (isCustomFile(e.path().filename().string()) && e.is_regular_file(ec2)) custom.push_back(e.path());
    }
    // Failed removals are ignored one by one; the check below decides the outcome by whether the
    // main custom file is gone.
    for (const auto& p : custom) fs::remove(p, ec);
    if (isFile(place.cfgDir / "custom_Configurations.xml")) throw ECfgStore(u"Mirvo", cannot);
    // Marks the installation as using the standard configuration, with ID 0.
    place.state->saveCfgState(0, true);
    return done;
}

}  // namespace mirvo::mng
