/*
 * Decides from environment variables and from whether Qt's portal plugin file is present whether
 * to set QT_QPA_PLATFORMTHEME to the desktop portal theme. The decision is a pure function over a
 * TDesktopDialogEnv, and a separate reader fills that record from the process.
 * preferDesktopDialogs joins the two and must run before the QApplication exists, since Qt reads
 * the variable when it starts.
 */
#include "app/main/desktop_dialogs.h"

#include <QLibraryInfo>

#include <cstdlib>

namespace mirvo::main {
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    // Unset and empty variables look the same to the callers.
    return v ? v : "";
}

bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

std::string desktopDialogTheme(const TDesktopDialogEnv& e) {
    // The user's (or the desktop's) own choice stands.
    if (!e.platformTheme.empty()) return {};
    // Without a screen there is no desktop to ask.
    if (e.platform.rfind("offscreen", 0) == 0 || e.platform.rfind("minimal", 0) == 0) return {};
    // A session bus counts as reachable through either the address variable or the socket under
    // XDG_RUNTIME_DIR.
    if (e.sessionBus.empty() && !e.runtimeBus) return {};
    if (!e.portalPlugin) return {};
    return "xdgdesktopportal";
}

TDesktopDialogEnv currentDesktopDialogEnv(const std::filesystem::path& qtPluginDir) {
    TDesktopDialogEnv e;
    e.platformTheme = env("QT_QPA_PLATFORMTHEME");
    e.platform = env("QT_QPA_PLATFORM");
    e.sessionBus = env("DBUS_SESSION_BUS_ADDRESS");
    const std::string runtime = env("XDG_RUNTIME_DIR");
    if (!runtime.empty()) {
        std::error_code ec;
        e.runtimeBus = std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
    }
    e.portalPlugin = isFile(qtPluginDir / "platformthemes" / "libqxdgdesktopportal.so");
    return e;
}

void preferDesktopDialogs() {
    const std::filesystem::path plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
    const std::string theme = desktopDialogTheme(currentDesktopDialogEnv(plugins));
    // The last argument 1 overwrites, but desktopDialogTheme only answers non-empty when the
    // variable was empty.
    if (!theme.empty()) setenv("QT_QPA_PLATFORMTHEME", theme.c_str(), 1);
}

}  // namespace mirvo::main
