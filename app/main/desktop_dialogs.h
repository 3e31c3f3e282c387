// The file dialogs of the user's desktop: where an XDG desktop portal can
// run (a session bus, Qt's portal plugin installed) and the user has chosen
// no Qt platform theme, the program asks Qt for the portal's theme, so that
// the open and save dialogs are the desktop's own, in the desktop's
// language. Where no portal answers, that theme falls back to Qt's dialog
// (in bokmål, TQtBokmaal).
#pragma once

#include <filesystem>
#include <string>

namespace mirvo::main {

struct TDesktopDialogEnv {
    std::string platformTheme;  // QT_QPA_PLATFORMTHEME
    std::string platform;       // QT_QPA_PLATFORM
    std::string sessionBus;     // DBUS_SESSION_BUS_ADDRESS
    bool runtimeBus = false;    // $XDG_RUNTIME_DIR/bus exists
    bool portalPlugin = false;  // Qt's platform theme plugin "xdgdesktopportal"
};

// The platform theme to ask for, empty to leave Qt's choice alone.
std::string desktopDialogTheme(const TDesktopDialogEnv& env);

// The process's environment and Qt's plugin folder.
TDesktopDialogEnv currentDesktopDialogEnv(const std::filesystem::path& qtPluginDir);

// Before the application object: sets QT_QPA_PLATFORMTHEME when
// desktopDialogTheme says so.
void preferDesktopDialogs();

}  // namespace mirvo::main
