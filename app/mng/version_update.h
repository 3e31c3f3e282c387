// TVersionUpdate: newer versions of the program on the maker's download
// server. The server keeps the installer (a Debian package) under
// "/download/", beside it the version file (".ver", its first line the
// version) and the installer's SHA-256 sum (".sha256"). A downloaded
// installer whose sum does not match is deleted and never installed.
//
// Nothing here shows anything; the dialog, the progress window and the
// update panel of the main window are built on it.
#pragma once

#include "app/mng/net_transfer.h"
#include "common/utils/error.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace mirvo::mng {

// a.b.c.d counts a × 10,000,000 + b × 100,000 + c × 1,000 + d; missing
// parts count 0; 0 means no information.
int64_t versionCount(std::u16string_view version);
// The first line of a version file when it begins with a digit, else "0000".
std::u16string versionOfFile(std::string_view bytes);
// "3.1" of "3.1.0.2": the version as the update panel shows it.
std::u16string shortVersion(std::u16string_view version);

class EUpdate : public mirvo::utils::EKavelin {
public:
    enum TKind { ukFailed, ukCancelled, ukChecksum };
    EUpdate(std::u16string message, TKind kind) : EKavelin(std::move(message)), FKind(kind) {}
    TKind kind() const { return FKind; }

private:
    TKind FKind;
};

struct TUpdateSetup {
    // The program's file name without extension.
    std::u16string exeName;
    std::u16string downloadHost;
    std::u16string downloadScheme = u"https";
    // Where AppName + ".upd" may name another installer.
    std::filesystem::path cfgDir;
    std::u16string appName = u"Mirvo";
    // [Config] PreventWebUpdate.
    std::filesystem::path appIniFile;
    // [VersionUpdate] AutoCheck.
    std::filesystem::path userIniFile;
    bool canUserPerformInstallation = false;
    std::filesystem::path programDir;
    // The running program's file version.
    std::u16string fileVersion;
    // Where the installer is stored.
    std::filesystem::path downloadDir;
    long timeoutMs = 1000;
};

class TVersionUpdate {
public:
    explicit TVersionUpdate(TUpdateSetup setup);

    // The program is one of the maker's (else recognitionError() says so).
    bool recognised() const { return FRecognised; }
    std::u16string recognitionError() const;
    bool enabled() const { return FEnabled; }
    // [Config] PreventWebUpdate: no check and no update at all.
    bool prevented() const { return FPrevented; }
    bool canInstall() const { return FSetup.canUserPerformInstallation; }
    bool autoCheck() const { return FAutoCheck; }
    bool neverBeenSet() const { return FNeverBeenSet; }
    // Kept, and written to the user settings file.
    void setAutoCheck(bool on);
    const std::u16string& appName() const { return FAppName; }
    const TUpdateSetup& setup() const { return FSetup; }

    // "/download/" + installer name + ".deb".
    const std::u16string& remotePath() const { return FRemotePath; }
    // The server's version as the last check found it (read now when there
    // was none); "0000" when it cannot be read.
    std::u16string remoteVersion();
    // A new check: the version file is read from the server once, and its
    // version kept for the rest of the check.
    std::u16string checkRemoteVersion();
    // The server holds a newer version than the program.
    bool updateNeeded();
    // The newer version, empty when there is none.
    std::u16string newVersion();

    // Downloads the installer into the download folder and checks its sum;
    // answers its path. Throws EUpdate.
    std::filesystem::path downloadInstaller(const TProgress& progress);

private:
    std::string url(std::u16string_view path) const;
    // Reads the version file and keeps its version (FLock held).
    std::u16string fetchRemoteVersion();

    TUpdateSetup FSetup;
    bool FRecognised = false;
    bool FEnabled = false;
    bool FPrevented = false;
    bool FAutoCheck = true;
    bool FNeverBeenSet = true;
    std::u16string FAppName;
    std::u16string FInstallerName;
    std::u16string FRemotePath;
    std::mutex FLock;
    std::optional<std::u16string> FRemoteVersion;
};

}  // namespace mirvo::mng
