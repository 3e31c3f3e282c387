/*
 * Implements the process's folder manager. The constructor fixes the program path, names and
 * arguments, then resolves the configuration folder from a /path= argument or from redirect files
 * beside the program, and may clean up a misinstallation. Folders per kind are cached in FDirs
 * with a state, and findFile answers are cached in FFound per function id and name, so the first
 * answer holds for the run. Desktop integration writes a .desktop file and a MIME package under
 * the user's local data folder through writeFileAtomic. appMng creates one shared instance on
 * first use, and installAppMng can replace it.
 */
#include "common/utils/app_mng.h"

#include "common/text/casing.h"
#include "common/text/encoding.h"
#include "common/utils/atomic_file.h"
#include "common/utils/error.h"
#include "common/utils/file_utils.h"
#include "common/utils/profile_string.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace mirvo::utils {
namespace fs = std::filesystem;
namespace {

const std::u16string kCfgMissing = u"Angitt katalog for applikasjonskonfigurasjon eksisterer ikke!";

fs::path asPath(std::u16string_view s) { return fs::path(std::u16string(s)); }

// Strips every trailing '/' but keeps a lone "/", so the root stays non-empty.
std::u16string withoutTrailingSeparators(std::u16string s) {
    while (s.size() > 1 && s.back() == u'/') s.pop_back();
    return s;
}

// Builds a name for file names and MIME types. ASCII letters are lower-cased, and digits, '-' and
// '_' are kept. Every other UTF-16 unit becomes '_', including each half of a surrogate pair; e.g.
// "Ab C" gives "ab_c".
std::string lowerAscii(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) {
        if (c >= u'A' && c <= u'Z') out += char(c + 32);
        else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_') out += char(c);
        else out += '_';
    }
    return out;
}

// Files of a program installation (as opposed to configuration and case
// files, which the clean-up must leave alone).
bool isProgramBinary(const std::string& name) {
    // The ".so." test also catches versioned libraries such as libx.so.1.
    return name.ends_with(".so") || name.find(".so.") != std::string::npos || name.ends_with(".dll") ||
           name.ends_with(".exe");
}

// Quoting of an argument in a .desktop file's Exec key.
std::string desktopQuote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // Backslash-escapes the characters the Exec key treats specially inside double quotes;
        // e.g. a$b becomes "a\$b".
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Only &, <, > and " are replaced, which covers both the element text and the double-quoted
// attribute written below.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

bool isExistingFile(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) && !fs::is_directory(p, ec);
}

// A function-local static, created on first use and shared by appMng and installAppMng.
std::unique_ptr<TAppMng>& instanceSlot() {
    static std::unique_ptr<TAppMng> mng;
    return mng;
}

}  // namespace

TAppMng::TAppMng(TAppMngSetup setup) : FArgs(std::move(setup.args)) {
    fs::path exe = setup.exeFile;
    // With no exe given, the path is read from /proc/self/exe; a failed read leaves it empty.
    if (exe.empty()) {
        std::error_code ec;
        exe = fs::read_symlink("/proc/self/exe", ec);
    }
    exe = exe.lexically_normal();
    FExeFile = exe.u16string();
    FExeName = exe.filename().u16string();
    FAppName = exe.stem().u16string();
    FAppDir = withTrailingSeparator(exe.parent_path());
    // An empty command line still gets the program at index 0, so named lookups can start at 1.
    if (FArgs.empty()) FArgs.push_back(FExeFile);
    FKnown = setup.knownFolders ? *setup.knownFolders : knownFoldersFromEnvironment();
    // The order matters: resolveCfgDir needs FAppDir and FAppName, and checkMisinstallation needs
    // FCfgDir.
    resolveCfgDir();
    if (setup.checkMisinstallation) checkMisinstallation();
}

std::u16string TAppMng::getDocumentsDir() const { return withTrailingSeparator(FKnown.documents); }

void TAppMng::warn(std::u16string text) {
    // Only the first warning is kept; later calls are dropped.
    if (!FWarning) FWarning = TStartupWarning{std::move(text), FAppName + u" - ADVARSEL"};
}

// Returns true only for a non-empty name of an existing directory. An empty name returns false
// without a warning. A name that is not a directory is cleared and gives a warning.
bool TAppMng::checkCfgDirExists(std::u16string& dir) {
    std::error_code ec;
    if (dir.empty() || fs::is_directory(asPath(dir), ec)) return !dir.empty();
    dir.clear();
    warn(kCfgMissing);
    return false;
}

// Tries these in order: the /path= argument, then LocalPath in the file named by LocalConfigFile,
// then LocalPath in the redirect file itself, and last the program folder. A candidate that is not
// a directory is dropped with a warning. The redirect file is <AppName>w.dir when it exists, else
// <AppName>.dir; e.g. program foo in /opt/x/ looks for /opt/x/foow.dir first.
void TAppMng::resolveCfgDir() {
    std::u16string dir = getParam(u"/path=");
    checkCfgDirExists(dir);
    fs::path redirect = asPath(FAppDir + FAppName + u"w.dir");
    if (!isExistingFile(redirect)) redirect = asPath(FAppDir + FAppName + u".dir");
    if (dir.empty()) {
        std::u16string second = readProfileString(redirect, u"Path", u"LocalConfigFile");
        if (!second.empty() && isExistingFile(asPath(second))) {
            dir = readProfileString(asPath(second), u"Path", u"LocalPath");
            checkCfgDirExists(dir);
        }
    }
    if (dir.empty()) {
        dir = readProfileString(redirect, u"Path", u"LocalPath");
        checkCfgDirExists(dir);
    }
    if (dir.empty()) dir = FAppDir;
    FCfgDir = withTrailingSeparator(asPath(dir));
}

void TAppMng::checkMisinstallation() {
    // Acts only when the configuration folder differs from the program folder and holds a file
    // with the program's own file name.
    if (!hasCustomCfg() || !isExistingFile(asPath(FCfgDir + FExeName))) return;
    const std::u16string where = u"Det er funnet en feilinstallasjon plassert på " + FCfgDir;
    if (!isDirWritable(asPath(FCfgDir))) {
        warn(where + u", men det er ikke tilgang til å rydde opp. Kontakt Kavelin!");
        return;
    }
    warn(where +
         u". Det vil bli foretatt automatisk opprydding for at den sentrale installasjonen skal fungere korrekt");
    // Removes the program's own files that were copied into the
    // configuration folder: the program itself and libraries that also lie
    // in the program folder. Configuration and case files stay.
    // The running program's own file is never among them, under whatever
    // name or link it is reached.
    std::error_code ec;
    const fs::path running = fs::read_symlink("/proc/self/exe", ec);
    for (const auto& entry : fs::directory_iterator(asPath(FCfgDir), ec)) {
        if (entry.is_directory(ec)) continue;
        std::u16string name = entry.path().filename().u16string();
        // A file counts as the program's when it has the program's name, or when it is a library
        // or executable that also exists under the same name in the program folder.
        bool isProgram = name == FExeName ||
                         (isProgramBinary(entry.path().filename().string()) && isExistingFile(asPath(FAppDir + name)));
        std::error_code ec2;
        if (fs::equivalent(entry.path(), running, ec2) || fs::equivalent(entry.path(), asPath(FExeFile), ec2))
            continue;
        // Only removals that succeed are recorded.
        if (isProgram && fs::remove(entry.path(), ec)) FCleanedUp.push_back(name);
    }
}

std::u16string TAppMng::getParam(size_t index) const { return index < FArgs.size() ? FArgs[index] : u""; }

std::u16string TAppMng::getParam(std::u16string_view paramName) const {
    // Both sides go through upperCase, and arguments shorter than the name are skipped; e.g. for
    // "/path=", the argument "/PATH=/etc/x" gives "/etc/x".
    const std::u16string want = text::upperCase(paramName);
    for (size_t i = 1; i < FArgs.size(); ++i) {
        const std::u16string& a = FArgs[i];
        if (a.size() >= want.size() && text::upperCase(std::u16string_view(a).substr(0, want.size())) == want)
            return a.substr(want.size());
    }
    return {};
}

// Creates the two nested folders under base as needed and ignores errors from create_directory.
// The result is returned only if it is a directory afterwards. An empty or non-writable base gives
// none.
std::optional<std::u16string> TAppMng::userFolder(const fs::path& base) {
    if (base.empty() || !isDirWritable(base)) return std::nullopt;
    std::error_code ec;
    fs::path dir = base / "Kavelin";
    fs::create_directory(dir, ec);
    dir /= asPath(FAppName);
    fs::create_directory(dir, ec);
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    return withTrailingSeparator(dir);
}

// A found folder is returned from FDirs at once. A kind that found none is marked dsMissing and is
// never tried again. The roaming and local folders are used only when the program lies under a
// program-files prefix; otherwise they are missing.
std::optional<std::u16string> TAppMng::getDir(TDirKind kind) {
    TDirInfo& d = FDirs[size_t(kind)];
    if (d.state == dsMissing) return std::nullopt;
    if (d.folder) return d.folder;
    switch (kind) {
    case TDirKind::dExe: d.folder = FAppDir; break;
    case TDirKind::dCfg: d.folder = FCfgDir; break;
    case TDirKind::dRoaming:
        if (isExeOnProgramFilesFolder()) d.folder = userFolder(FKnown.roamingAppData);
        break;
    case TDirKind::dLocal:
        if (isExeOnProgramFilesFolder()) d.folder = userFolder(FKnown.localAppData);
        break;
    case TDirKind::dUserDoc: d.folder = userFolder(FKnown.documents); break;
    case TDirKind::dVirtualStore: break;  // Linux redirects no writes of programs
    }
    if (!d.folder) d.state = dsMissing;
    return d.folder;
}

// Writability is tested once per kind and kept in the state. When getDir finds nothing it marks
// the kind dsMissing, so later calls fail at the state check.
std::optional<std::u16string> TAppMng::getWritableDir(TDirKind kind) {
    TDirInfo& d = FDirs[size_t(kind)];
    if (d.state == dsUnknown) {
        auto folder = getDir(kind);
        if (!folder) return std::nullopt;
        d.state = isDirWritable(asPath(*folder)) ? dsWritable : dsReadOnly;
    }
    if (d.state != dsWritable) return std::nullopt;
    return d.folder;
}

// Makes up to three passes over the priority list: first an existing file, then the first writable
// folder, then the first folder that exists; with none of these, the bare name is returned. The
// answer is cached under (funcID, name), so a file created later in a higher folder is not picked
// up during this run.
std::u16string TAppMng::findFile(TFuncID funcID, std::u16string_view name, const TDirPriority& priority) {
    auto key = std::pair{funcID, std::u16string(name)};
    if (auto it = FFound.find(key); it != FFound.end()) return it->second;
    if (name.find(u'*') != std::u16string_view::npos)
        throw EKavelin("Ekstakt filoppslag kan ikke innholde * for søkemønster");
    std::optional<std::u16string> result;
    for (TDirKind k : priority) {
        auto dir = getDir(k);
        if (dir && isExistingFile(asPath(*dir + key.second))) {
            result = *dir + key.second;
            break;
        }
    }
    for (size_t i = 0; !result && i < priority.size(); ++i)
        if (auto dir = getWritableDir(priority[i])) result = *dir + key.second;
    for (size_t i = 0; !result && i < priority.size(); ++i)
        if (auto dir = getDir(priority[i])) result = *dir + key.second;
    std::u16string found = result ? *result : key.second;
    FFound.emplace(std::move(key), found);
    return found;
}

std::u16string TAppMng::getCfgFile(std::u16string_view name) {
    return findFile(TFuncID::fCfg, name, {TDirKind::dCfg, TDirKind::dExe});
}

std::u16string TAppMng::getAppUserFile(std::u16string_view name) {
    return findFile(TFuncID::fAppUser, name,
                    {TDirKind::dExe, TDirKind::dRoaming, TDirKind::dLocal, TDirKind::dUserDoc, TDirKind::dCfg});
}

std::u16string TAppMng::getAppIniFile() {
    // dVirtualStore never yields a folder here, so every pass skips it.
    return findFile(TFuncID::fAppIni, FAppName + u".ini",
                    {TDirKind::dExe, TDirKind::dRoaming, TDirKind::dVirtualStore, TDirKind::dLocal});
}

std::u16string TAppMng::getUserIniFile() {
    return findFile(TFuncID::fUserIni, FAppName + u".ini", {TDirKind::dRoaming, TDirKind::dLocal, TDirKind::dUserDoc});
}

bool TAppMng::canWriteToFile(std::u16string_view fileName) const {
    fs::path p = asPath(fileName);
    std::error_code ec;
    if (fs::exists(p, ec)) {
        // An existing file is writable when it opens for writing; an open error means it is not.
        try {
            openFileWithRetry(p, TFileMode::fmOpenWrite);
            return true;
        } catch (const EFOpenError&) {
            return false;
        }
    }
    // A new file needs a writable folder; a bare name is checked against the current folder.
    return isDirWritable(p.has_parent_path() ? p.parent_path() : fs::path("."));
}

// Computed once. The exe path is matched element by element against each normalized prefix, so
// /usr does not match /usrx/app. A prefix ending in '/' has an empty last element, which is
// accepted; e.g. /usr/ matches /usr/bin/app.
bool TAppMng::isExeOnProgramFilesFolder() {
    if (!FOnProgramFiles) {
        fs::path exe = asPath(FExeFile);
        FOnProgramFiles = std::any_of(FKnown.programFiles.begin(), FKnown.programFiles.end(), [&](const fs::path& pf) {
            fs::path prefix = pf.lexically_normal();
            if (prefix.empty()) return false;
            auto [p, e] = std::mismatch(prefix.begin(), prefix.end(), exe.begin(), exe.end());
            return p == prefix.end() || (std::next(p) == prefix.end() && p->empty());
        });
    }
    return *FOnProgramFiles;
}

bool TAppMng::isAdministrator() const { return geteuid() == 0; }

// Folders that are equivalent, for example through a link, mean there is no custom folder.
// Otherwise the paths are compared as text without trailing '/'.
bool TAppMng::hasCustomCfg() const {
    std::error_code ec;
    if (fs::equivalent(asPath(FCfgDir), asPath(FAppDir), ec)) return false;
    return withoutTrailingSeparators(FCfgDir) != withoutTrailingSeparators(FAppDir);
}

bool TAppMng::canUserPerformInstallation() {
    if (hasCustomCfg()) return false;
    return isDirWritable(asPath(FAppDir)) || (isExeOnProgramFilesFolder() && isAdministrator());
}

fs::path TAppMng::desktopFile() const {
    return FKnown.localAppData / "applications" / ("kavelin-" + lowerAscii(FAppName) + ".desktop");
}

// Reads back the MimeType entries of the current .desktop file and merges the new ones in without
// duplicates, then rewrites the whole file. A missing file simply gives no old entries.
bool TAppMng::writeDesktopFile(const std::vector<std::u16string>& extraMimeTypes) {
    fs::path file = desktopFile();
    // MIME types registered earlier are kept.
    std::vector<std::string> mimeTypes;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("MimeType=")) continue;
        // Starts after the 9 characters of "MimeType=" and skips empty items; e.g.
        // "MimeType=a;;b;" gives a and b.
        for (size_t pos = 9; pos < line.size();) {
            size_t end = line.find(';', pos);
            if (end == std::string::npos) end = line.size();
            if (end > pos) mimeTypes.push_back(line.substr(pos, end - pos));
            pos = end + 1;
        }
    }
    for (const auto& m : extraMimeTypes) {
        std::string m8 = text::toUtf8(m);
        if (std::find(mimeTypes.begin(), mimeTypes.end(), m8) == mimeTypes.end()) mimeTypes.push_back(m8);
    }
    std::string text = "[Desktop Entry]\nType=Application\nName=" + text::toUtf8(FAppName) +
                       "\nExec=" + desktopQuote(text::toUtf8(FExeFile)) + " %f\nPath=" + text::toUtf8(FAppDir) +
                       "\nTerminal=false\n";
    if (!mimeTypes.empty()) {
        text += "MimeType=";
        for (const auto& m : mimeTypes) text += m + ";";
        text += "\n";
    }
    try {
        // A failure to create the folder or write the file is reported as false, not thrown.
        fs::create_directories(file.parent_path());
        writeFileAtomic(file, text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TAppMng::registerAppPath() { (void)writeDesktopFile({}); }

bool TAppMng::registerFileAssociation(std::u16string_view extensionName, std::u16string_view fileDescription) {
    std::u16string ext(extensionName);
    // An extension without a dot gets one, and the text after the last dot forms the MIME type;
    // e.g. "Abc" for program foo gives application/x-foo-abc.
    if (ext.find(u'.') == std::u16string::npos) ext = u"." + ext;
    std::string bare = lowerAscii(std::u16string_view(ext).substr(ext.find_last_of(u'.') + 1));
    std::string mimeType = "application/x-" + lowerAscii(FAppName) + "-" + bare;
    std::string package =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" + mimeType + "\">\n"
        "    <comment>" + xmlEscape(text::toUtf8(fileDescription)) + "</comment>\n"
        "    <glob pattern=\"*" + xmlEscape(text::toUtf8(ext)) + "\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    fs::path file = FKnown.localAppData / "mime" / "packages" /
                    ("kavelin-" + lowerAscii(FAppName) + "-" + bare + ".xml");
    try {
        fs::create_directories(file.parent_path());
        writeFileAtomic(file, package);
    } catch (const std::exception&) {
        return false;
    }
    // The .desktop file is written only after the MIME package, and its result is the overall
    // result.
    return writeDesktopFile({text::fromUtf8(mimeType)});
}

TAppMng& appMng() {
    auto& mng = instanceSlot();
    // With no installed instance, the first call creates one with the default setup.
    if (!mng) mng = std::make_unique<TAppMng>();
    return *mng;
}

// Replacing the instance destroys the previous one, so references returned by earlier appMng calls
// must not be used afterwards.
void installAppMng(std::unique_ptr<TAppMng> mng) { instanceSlot() = std::move(mng); }

}  // namespace mirvo::utils
