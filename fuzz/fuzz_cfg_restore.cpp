// The restore of a configuration archive, on archives built from structured
// mutations: entries with names from the archive's own and hostile ones,
// Unix modes of every kind, sizes, duplicates and nested picture archives.
// After every run nothing outside the configuration folder has changed, the
// folder holds only the configuration's own plain files (no link, no left-
// over staging folder), the user mode's standard files are untouched, and
// a refused archive left the folder exactly as it was.
#include <fuzzer/FuzzedDataProvider.h>
#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/mng/cfg_ftp.h"

namespace fs = std::filesystem;
using namespace mirvo;

namespace {

// Reads the whole file; a missing file gives an empty string.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Every entry below the folder, with its kind and bytes (links as links).
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    // An error ends the walk instead of throwing, leaving a shorter map. Links are not followed: a
    // link is recorded with its target, and the file it points at is compared only under its own
    // path.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), dir);
        if (it->is_symlink()) files[rel.string()] = "<lenke>" + fs::read_symlink(it->path()).string();
        else if (it->is_directory()) files[rel.string()] = "<mappe>";
        else if (it->is_regular_file()) files[rel.string()] = readBytes(it->path());
        else files[rel.string()] = "<annet>";
    }
    return files;
}

struct TEntry {
    std::string name, data;
    uint32_t mode;
};

// Builds a ZIP in memory with libzip; an entry libzip refuses is skipped, and a failed close
// yields an empty string.
std::string zipOf(const std::vector<TEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // When opening fails, the buffer source is still the caller's to free.
    zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!z) {
        zip_source_free(buffer);
        return {};
    }
    // zip_close frees its source; the extra reference keeps the buffer alive so the finished
    // archive can be read back, and it is freed at the end.
    zip_source_keep(buffer);
    for (const auto& e : entries) {
        zip_source_t* s = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
        const zip_int64_t i = zip_file_add(z, e.name.c_str(), s, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            // A source that zip_file_add refuses stays with the caller.
            zip_source_free(s);
            continue;
        }
        // The Unix mode goes in the high 16 bits of the external attributes; mode 0 keeps libzip's
        // default.
        if (e.mode) zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, e.mode << 16);
    }
    std::string out;
    if (zip_close(z) < 0) {
        zip_discard(z);
    } else {
        zip_stat_t st;
        if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
            out.resize(size_t(st.size));
            zip_source_read(buffer, out.data(), st.size);
            zip_source_close(buffer);
        }
    }
    zip_source_free(buffer);
    return out;
}

struct TWorld {
    TWorld() {
        char pattern[] = "/tmp/fuzz_cfg_restore.XXXXXX";
        // Made once for the process and removed when the static world is destroyed at exit.
        root = mkdtemp(pattern);
        shipped = readBytes(fs::path(MIRVO_SOURCE_DIR) / "data" / "Configurations.xml");
    }
    ~TWorld() { fs::remove_all(root); }
    // The installation as it is before every run.
    void reset() {
        // Rebuilt from scratch before each run, so one run's changes never reach the next.
        fs::remove_all(root / "inst");
        for (const char* d : {"inst/prog", "inst/cfg/HelpImages", "inst/docs", "inst/utenfor"})
            fs::create_directories(root / d);
        writeBytes(root / "inst/prog/Mirvo", "program");
        writeBytes(root / "inst/prog/stdCfg.id", std::string("\x07\0\0\0", 4));
        writeBytes(root / "inst/cfg/Configurations.xml", shipped);
        writeBytes(root / "inst/cfg/custom_Configurations.xml", shipped);
        writeBytes(root / "inst/cfg/custom_HelpConfig.xml", "<Hjelp/>");
        writeBytes(root / "inst/cfg/HelpImages/logo.png", "PNG");
        writeBytes(root / "inst/utenfor/offer.txt", "urørt");
        // The link lies under docs and points at utenfor/offer.txt. Both are outside cfg, so a
        // restore that wrote through the link would show up in the snapshot.
        fs::create_symlink(root / "inst/utenfor/offer.txt", root / "inst/cfg/../docs/lenke");
    }
    fs::path root;
    std::string shipped;
};

TWorld& world() {
    static TWorld w;
    return w;
}

// The archive's server: the one archive under every name.
class TOneArchive : public mng::TCfgServer {
public:
    explicit TOneArchive(std::string zip) : FZip(std::move(zip)) {}
    void connect() override {}
    std::optional<std::string> download(std::string_view, size_t maxBytes) override {
        // Archives above maxBytes fail as a too-large transfer.
        if (FZip.size() > maxBytes) throw mng::ETransfer(u"for stor", mng::ETransfer::tkTooLarge);
        return FZip;
    }
    // A restore must never upload; reaching this ends the run.
    void upload(std::string_view, std::string_view) override { std::abort(); }

private:
    std::string FZip;
};

// Names the restore expects, mixed with escaping, absolute, folder, empty and case-variant ones.
const char* const kNames[] = {"custom_Configurations.xml", "Configurations.xml", "Defaults.xml",
                              "custom_HelpConfig.xml",     "HelpConfig.xml",     "helpImages.zip",
                              "HELPIMAGES.ZIP",            "../utenfor/offer.txt", "/tmp/x",
                              "HelpImages/logo.png",       "a/",                 "..\\\\x",
                              ".",                         "",                   "custom_Annet.txt",
                              "../../prog/Mirvo",          "Mirvo.ini",          "logo.png"};
// Plain, link, folder and special file types with their permission bits.
const uint32_t kModes[] = {0,      0600,          S_IFREG | 0644, S_IFLNK | 0777, S_IFDIR | 0755,
                           S_IFIFO | 0644, S_IFCHR | 0644, S_IFSOCK | 0644, S_IFBLK | 0644};

std::vector<TEntry> entriesFrom(FuzzedDataProvider& in, const std::string& shipped, int depth) {
    std::vector<TEntry> entries;
    // At most six entries; the loop also stops once the input is used up.
    const int count = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        TEntry e;
        e.name = in.ConsumeBool() ? std::string(in.PickValueInArray(kNames)) : in.ConsumeRandomLengthString(24);
        // Either a listed mode or any 16-bit value.
        e.mode = in.ConsumeBool() ? in.PickValueInArray(kModes) : in.ConsumeIntegral<uint16_t>();
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0: e.data = shipped; break;
            case 1: e.data = "<Hjelp/>"; break;
            case 2: e.data = "<Defaults/>"; break;
            // Nests an archive up to two levels deep; below that the data is only "PK".
            case 3: e.data = depth < 2 ? zipOf(entriesFrom(in, shipped, depth + 1)) : "PK"; break;
            // Up to 65536 bytes of 'x'.
            case 4: e.data = std::string(in.ConsumeIntegralInRange<size_t>(0, 1 << 16), 'x'); break;
            default: e.data = in.ConsumeRandomLengthString(512); break;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

// The cfg folder may hold only these names, or a file directly under HelpImages, after a run.
bool isOwnName(const std::string& rel) {
    static const std::set<std::string> names{"Configurations.xml", "custom_Configurations.xml", "Defaults.xml",
                                             "HelpConfig.xml",     "custom_HelpConfig.xml",     "Mirvo.ini",
                                             "HelpImages"};
    if (names.count(rel)) return true;
    // "HelpImages/" is 11 characters long, so a '/' found from index 11 on means a deeper path:
    // "HelpImages/logo.png" passes, "HelpImages/a/b.png" does not.
    return rel.rfind("HelpImages/", 0) == 0 && rel.find('/', 11) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TWorld& w = world();
    w.reset();
    FuzzedDataProvider in(data, size);
    const bool admin = in.ConsumeBool();
    const bool standard = in.ConsumeBool();
    // The archive is either raw bytes of up to 4096 or one built from structured entries.
    const std::string zip = in.ConsumeBool() ? in.ConsumeRandomLengthString(4096) : zipOf(entriesFrom(in, w.shipped, 0));

    const fs::path inst = w.root / "inst";
    const auto before = snapshot(inst);
    utils::TKnownFolders known;
    known.documents = inst / "docs";
    // The argument list carries /path= with the cfg folder.
    utils::TAppMng appMng(utils::TAppMngSetup{inst / "prog/Mirvo", {u"Mirvo", u"/path=" + (inst / "cfg").u16string()},
                                              known});
    ui::settings::TAppState state(appMng);
    state.appMode = admin ? ui::settings::TAppMode::Admin : ui::settings::TAppMode::Normal;
    state.stdCfgID = 7;
    mng::TCfgStorePlace place;
    place.programDir = inst / "prog";
    place.cfgDir = inst / "cfg";
    place.state = &state;
    // Every connection gets a new server that serves the same archive.
    place.server = [&zip] { return std::make_unique<TOneArchive>(zip); };
    bool restored = true;
    try {
        // A standard load passes no number; any other load passes the fixed number 123456.
        mng::TCfgStoreMng(place).loadConfig(standard ? std::nullopt : std::optional<int32_t>(123456));
    } catch (const std::exception&) {
        restored = false;
    }

    // Taken whether the restore succeeded or threw, so a failed restore is held to the same checks
    // plus the no-change check at the end.
    const auto after = snapshot(inst);
    // Each entry outside cfg before the run must still exist with the same kind and bytes.
    for (const auto& [rel, content] : before) {
        const bool inCfg = rel.rfind("cfg/", 0) == 0;
        // Outside the configuration folder nothing changes.
        if (!inCfg && (!after.count(rel) || after.at(rel) != content)) std::abort();
    }
    for (const auto& [rel, content] : after) {
        // Paths are relative to inst, so entries of the configuration folder start with "cfg/";
        // substr(4) below strips that prefix.
        const bool inCfg = rel.rfind("cfg/", 0) == 0;
        // New entries outside cfg abort; "cfg" itself has no "cfg/" prefix and is exempt.
        if (!inCfg && rel != "cfg" && !before.count(rel)) std::abort();
        if (!inCfg) continue;
        // Only the configuration's own plain files, no link, no staging left.
        if (!isOwnName(rel.substr(4)) || content.rfind("<lenke>", 0) == 0 || content == "<annet>") std::abort();
    }
    // The user mode's standard configuration is never written.
    if (!admin && after.at("cfg/Configurations.xml") != w.shipped && !standard) std::abort();
    // A refused archive changed nothing at all.
    if (!restored && after != before) std::abort();
    return 0;
}
