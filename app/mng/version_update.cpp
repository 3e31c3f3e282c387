/*
 * Decides whether a newer installer is offered, and downloads and verifies it. The constructor
 * reads the program's settings, recognises the program by its executable name, takes an optional
 * installer name from a ".upd" file and reads the user's auto-check choice. The remote version is
 * read from a ".ver" file beside the installer and cached under FLock. A download first reads the
 * ".sha256" file, then the installer, and deletes the installer when its SHA-256 sum differs. A
 * single process-wide flag lets only one request run at a time.
 */
#include "app/mng/version_update.h"

#include "app/ui/ini/kav_ini.h"
#include "common/text/casing.h"
#include "common/text/encoding.h"
#include "common/utils/file_utils.h"

#include <QCryptographicHash>
#include <QFile>

#include <atomic>
#include <cctype>

namespace mirvo::mng {
namespace {

namespace fs = std::filesystem;
using mirvo::text::fromUtf8;
using mirvo::text::toUtf8;

std::atomic<bool> downloading{false};

// Only one download at a time.
class TDownloadSlot {
public:
    TDownloadSlot() {
        // exchange returns the earlier value; when another slot holds the flag this one throws and
        // leaves the flag set for its holder.
        if (downloading.exchange(true)) throw EUpdate(u"Kan ikke laste ned flere filer samtidig!", EUpdate::ukFailed);
    }
    ~TDownloadSlot() { downloading = false; }
};

// The path with another extension.
std::u16string withExtension(std::u16string_view path, std::u16string_view ext) {
    std::u16string p(path);
    const size_t dot = p.rfind(u'.');
    const size_t slash = p.rfind(u'/');
    // Only a dot after the last "/" counts: "/download/MirvoInstall.deb" with ".ver" gives
    // "/download/MirvoInstall.ver".
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) p.resize(dot);
    return p + std::u16string(ext);
}

// An installer name from the ".upd" file: a plain file name only.
bool isPlainFileName(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    for (char16_t c : name)
        if (c == u'/' || c == u'\\' || c < 0x20 || c == u'?' || c == u'#' || c == u'%') return false;
    return true;
}

std::u16string trimmed(std::u16string s) {
    while (!s.empty() && (s.back() == u'\r' || s.back() == u'\n' || s.back() == u' ' || s.back() == u'\t')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    return s.substr(i);
}

}  // namespace

int64_t versionCount(std::u16string_view version) {
    static const int64_t weights[] = {10000000, 100000, 1000, 1};
    int64_t count = 0;
    size_t part = 0;
    int64_t value = 0;
    bool any = false;
    for (size_t i = 0; i <= version.size() && part < 4; ++i) {
        if (i == version.size() || version[i] == u'.') {
            if (any) count += value * weights[part];
            ++part;
            value = 0;
            any = false;
        } else if (version[i] >= u'0' && version[i] <= u'9') {
            value = value * 10 + (version[i] - u'0');
            any = true;
            // A part above 99999 or any other character makes the whole version 0.
            if (value > 99999) return 0;
        } else {
            return 0;
        }
    }
    return count;
}

std::u16string versionOfFile(std::string_view bytes) {
    // A UTF-8 byte order mark is skipped, and only the first line is read; a line not starting
    // with a digit gives "0000", which counts as 0.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) return u"0000";
    return trimmed(fromUtf8(line));
}

std::u16string shortVersion(std::u16string_view version) {
    const size_t first = version.find(u'.');
    if (first == std::u16string_view::npos) return std::u16string(version);
    const size_t second = version.find(u'.', first + 1);
    return std::u16string(version.substr(0, second));
}

TVersionUpdate::TVersionUpdate(TUpdateSetup setup) : FSetup(std::move(setup)) {
    // 1. Whether the user may install, unless the program settings say.
    FEnabled = FSetup.canUserPerformInstallation;
    {
        std::unique_ptr<mirvo::ui::ini::TKavIni> ini;
        // A [Config] PreventWebUpdate entry overrides the setup's permission either way.
        if (mirvo::ui::ini::openIni(ini, FSetup.appIniFile) && ini->seekSection(u"Config"))
        {
            FPrevented = ini->getBool(u"PreventWebUpdate");
            FEnabled = !FPrevented;
        }
    }
    // 2. The maker's programs by their file names.
    const std::u16string name = mirvo::text::upperCase(FSetup.exeName);
    // Only these two executable names are recognised; any other program cannot install and never
    // asks the server.
    FRecognised = name == u"MIRVOW" || name == u"MIRVO";
    std::u16string extension = u".deb";
    if (FRecognised) {
        FAppName = u"Mirvo";
        FInstallerName = u"MirvoInstall";
    } else {
        FAppName = FSetup.appName;
        FEnabled = false;
    }
    // 3. Another installer named by the configuration folder.
    if (FRecognised) {
        try {
            // The ".upd" file is named after FSetup.appName; a missing or unreadable file keeps
            // the default installer name.
            const std::u16string other =
                trimmed(fromUtf8(mirvo::utils::readFileWithRetry(FSetup.cfgDir / (toUtf8(FSetup.appName) + ".upd"))));
            if (isPlainFileName(other)) FInstallerName = other;
        } catch (const std::exception&) {
            // No override.
        }
    }
    // 4. Where the installer is.
    FRemotePath = u"/download/" + FInstallerName + extension;
    // 5. The user's choice.
    std::unique_ptr<mirvo::ui::ini::TKavIni> user;
    // When the user's section exists, auto-check defaults to on unless the file says otherwise.
    if (mirvo::ui::ini::openIni(user, FSetup.userIniFile) && user->seekSection(u"VersionUpdate")) {
        FNeverBeenSet = false;
        FAutoCheck = true;
        user->seekBool(u"AutoCheck", FAutoCheck);
    }
}

std::u16string TVersionUpdate::recognitionError() const {
    return u"VersionMng-objektet i AutoUpdate kjenner ikke igjen applikasjonen.\r"
           u"Prosedyren InitInstaller må oppdateres med evt nye appliasjoner";
}

void TVersionUpdate::setAutoCheck(bool on) {
    FAutoCheck = on;
    FNeverBeenSet = false;
    std::unique_ptr<mirvo::ui::ini::TKavIni> user;
    // When the settings file cannot be opened, the choice is kept in memory only.
    if (!mirvo::ui::ini::openOrCreateIni(user, FSetup.userIniFile)) return;
    user->setSection(u"VersionUpdate");
    user->setBool(u"AutoCheck", on);
}

std::string TVersionUpdate::url(std::u16string_view path) const {
    return toUtf8(FSetup.downloadScheme) + "://" + toUtf8(FSetup.downloadHost) + toUtf8(path);
}

std::u16string TVersionUpdate::fetchRemoteVersion() {
    std::u16string version = u"0000";
    // Without recognition or a host no request is made; any failure gives "0000", and that result
    // is cached as well.
    if (FRecognised && !FSetup.downloadHost.empty()) {
        try {
            TDownloadSlot slot;
            THttpRequest r;
            r.url = url(withExtension(FRemotePath, u".ver"));
            r.connectTimeoutMs = FSetup.timeoutMs;
            r.readTimeoutMs = FSetup.timeoutMs;
            r.maxBytes = 64 * 1024;
            version = versionOfFile(httpGet(r));
        } catch (const std::exception&) {
            version = u"0000";
        }
    }
    FRemoteVersion = version;
    return version;
}

std::u16string TVersionUpdate::remoteVersion() {
    std::lock_guard<std::mutex> lock(FLock);
    // Served from the cache when set; checkRemoteVersion always asks the server again.
    if (FRemoteVersion) return *FRemoteVersion;
    return fetchRemoteVersion();
}

std::u16string TVersionUpdate::checkRemoteVersion() {
    std::lock_guard<std::mutex> lock(FLock);
    return fetchRemoteVersion();
}

bool TVersionUpdate::updateNeeded() {
    const int64_t remote = versionCount(remoteVersion());
    // A remote version of 0 (unknown or unreadable) never counts as newer.
    return remote > 0 && remote > versionCount(FSetup.fileVersion);
}

std::u16string TVersionUpdate::newVersion() { return updateNeeded() ? remoteVersion() : std::u16string(); }

fs::path TVersionUpdate::downloadInstaller(const TProgress& progress) {
    TDownloadSlot slot;
    const std::u16string fileName = FRemotePath.substr(FRemotePath.rfind(u'/') + 1);
    fs::create_directories(FSetup.downloadDir);
    const fs::path local = FSetup.downloadDir / fs::path(fileName);
    std::string expected;
    try {
        // The sum first: without it nothing is downloaded.
        THttpRequest sum;
        sum.url = url(withExtension(FRemotePath, u".sha256"));
        sum.connectTimeoutMs = FSetup.timeoutMs;
        sum.readTimeoutMs = FSetup.timeoutMs;
        sum.maxBytes = 64 * 1024;
        const std::string text = httpGet(sum);
        // The first run of hex digits is taken in lower case, so "ABC1…  MirvoInstall.deb" yields
        // "abc1…"; it must be 64 digits long below.
        for (char c : text) {
            if (std::isxdigit(static_cast<unsigned char>(c))) expected += char(std::tolower(static_cast<unsigned char>(c)));
            else if (!expected.empty()) break;
        }
        THttpRequest r;
        r.url = url(FRemotePath);
        r.connectTimeoutMs = FSetup.timeoutMs;
        r.readTimeoutMs = FSetup.timeoutMs;
        r.progress = progress;
        httpGetToFile(r, local);
    } catch (const ETransfer& e) {
        // Transfer errors become EUpdate, with a cancelled transfer kept apart from a failed one.
        throw EUpdate(e.message(), e.kind() == ETransfer::tkCancelled ? EUpdate::ukCancelled : EUpdate::ukFailed);
    }
    QFile f(QString::fromStdString(local.string()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const bool read = f.open(QIODevice::ReadOnly) && hash.addData(&f);
    f.close();
    // An unreadable file, a sum of the wrong length or a mismatch removes the download and throws
    // ukChecksum.
    if (!read || expected.size() != 64 || hash.result().toHex().toStdString() != expected) {
        std::error_code ec;
        fs::remove(local, ec);
        throw EUpdate(u"Kontrollsummen (" + withExtension(fileName, u".sha256") +
                          u") stemmer ikke med den nedlastede filen. Oppdateringen er ikke installert.",
                      EUpdate::ukChecksum);
    }
    return local;
}

}  // namespace mirvo::mng
