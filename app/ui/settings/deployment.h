// The deployment: where this installation's servers are and what it calls
// itself. A bank's IT staff set it in the program settings file, section
// "Deployment"; nothing of it is built into the program. Without "CfgHost"
// there is no configuration server, without "DownloadHost" no update server.
#pragma once

#include "common/utils/app_mng.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace mirvo::ui::settings {

// How the FTP connection is secured: "try" (TLS when the server offers it),
// "require" (no transfer without TLS), "off" (plain FTP).
enum class TCfgTls { Try, Require, Off };

struct TDeployment {
    static constexpr int kDefaultCfgPort = 5021;

    std::u16string CfgHost;
    int CfgPort = kDefaultCfgPort;
    std::u16string CfgUser;
    std::u16string CfgPassword;
    TCfgTls CfgTls = TCfgTls::Try;
    // Certificates to trust for the TLS connection besides the system's
    // (a bank's own authority); empty: the system's only.
    std::u16string CfgCaFile;
    std::u16string DownloadHost;
    std::u16string DownloadScheme = u"https";
    std::u16string SupportAddress = u"support@kavelin.no";
    std::u16string WebAddress = u"https://www.kavelin.no";
    std::u16string MailAddress = u"post@kavelin.no";
    // The name written beside the ID in the server's register.
    std::u16string InstallationName;

    bool hasCfgServer() const { return !CfgHost.empty(); }
    bool hasDownloadServer() const { return !DownloadHost.empty(); }
    // "host:port" as the messages show it.
    std::u16string cfgServerText() const;
};

// "try", "require", "off" without regard to case; anything else is "try".
TCfgTls parseCfgTls(std::u16string_view text);
// The user's login name and the host name, "user@host".
std::u16string defaultInstallationName();

// The section "Deployment" of the settings file; a missing file or key
// keeps the default.
TDeployment readDeployment(const std::filesystem::path& iniFile);

// The process's deployment, read once from the program settings file.
const TDeployment& deployment();

}  // namespace mirvo::ui::settings
