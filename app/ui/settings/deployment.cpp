/*
 * Reads the Deployment section of the program settings file into one TDeployment. readDeployment
 * starts from the struct's defaults and a user@host installation name, then overwrites each field
 * the file gives, and deployment() builds that result once and returns the same object for the
 * rest of the process.
 */
#include "app/ui/settings/deployment.h"

#include "app/ui/ini/kav_ini.h"
#include "common/text/casing.h"
#include "common/text/encoding.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <memory>

namespace mirvo::ui::settings {

using utils::appMng;

std::u16string TDeployment::cfgServerText() const { return CfgHost + u":" + text::fromUtf8(std::to_string(CfgPort)); }

TCfgTls parseCfgTls(std::u16string_view text) {
    const std::u16string t = text::upperCase(text);
    if (t == u"REQUIRE") return TCfgTls::Require;
    if (t == u"OFF") return TCfgTls::Off;
    // Only "require" and "off" in any case pick those modes; "try", a misspelling and an empty
    // value all land here.
    return TCfgTls::Try;
}

std::u16string defaultInstallationName() {
    std::string user;
    if (const passwd* pw = getpwuid(geteuid())) user = pw->pw_name;
    // The zeroed buffer and the length one short of it keep a terminating zero even when the name
    // fills the buffer; on failure the host part is empty, giving "user@".
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    return text::fromUtf8(user + "@" + host);
}

TDeployment readDeployment(const std::filesystem::path& iniFile) {
    TDeployment d;
    // Set before the file is opened, so a missing file or section still yields the user@host name.
    d.InstallationName = defaultInstallationName();
    std::unique_ptr<ini::TKavIni> ini;
    if (!ini::openIni(ini, iniFile) || !ini->seekSection(u"Deployment")) return d;
    ini->seekStr(u"CfgHost", d.CfgHost);
    int port = 0;
    // Read into a local first, so 0 or 70000 never reach the field and the port stays 5021.
    if (ini->seekInt(u"CfgPort", port) && port > 0 && port < 65536) d.CfgPort = port;
    ini->seekStr(u"CfgUser", d.CfgUser);
    ini->seekStr(u"CfgPassword", d.CfgPassword);
    std::u16string tls;
    if (ini->seekStr(u"CfgTls", tls)) d.CfgTls = parseCfgTls(tls);
    ini->seekStr(u"CfgCaFile", d.CfgCaFile);
    ini->seekStr(u"DownloadHost", d.DownloadHost);
    std::u16string scheme;
    // Only the two web schemes; any other text keeps https.
    if (ini->seekStr(u"DownloadScheme", scheme) && text::upperCase(scheme) == u"HTTP") d.DownloadScheme = u"http";
    ini->seekStr(u"SupportAddress", d.SupportAddress);
    ini->seekStr(u"WebAddress", d.WebAddress);
    ini->seekStr(u"MailAddress", d.MailAddress);
    std::u16string name;
    if (ini->seekStr(u"InstallationName", name) && !name.empty()) d.InstallationName = name;
    return d;
}

const TDeployment& deployment() {
    // A function-local static is initialised once on the first call, so this process never sees
    // later edits of the settings file.
    static const TDeployment d = readDeployment(std::filesystem::path(appMng().getAppIniFile()));
    return d;
}

}  // namespace mirvo::ui::settings
