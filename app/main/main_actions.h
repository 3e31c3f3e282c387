// The main window's commands as the user meets them: the actions (object
// names, texts, hints, shortcuts, icons), the menu bar and the toolbar over
// them, their enabled states by the program's mode, the check marks of the
// views and the product actions filled from the product configuration.
//
// The actions are children of the window, found by their object names; the
// window wires what they do.
#pragma once

#include <QString>

#include <cstdint>

#include "app/main/show_mode.h"
#include "app/ui/settings/app_state.h"

class QAction;
class QMainWindow;
class QWidget;

namespace mirvo::main {

// The window's action of that object name; none when there is none.
QAction* findAction(const QWidget& window, const QString& name);

// The actions, each with its object name, text, hint, shortcut and icon;
// the product actions hidden until the configuration fills them.
void createMainActions(QMainWindow& window);
// The menu bar: "Sak", "Rapport", "Visning", "Oppsett" (with the submenu
// "menuAppCfg" of the configuration commands) and "Hjelp".
void createMainMenus(QMainWindow& window);
// The toolbar "tbMain": case, report, view and calculator buttons on the
// left, the help buttons on the right.
void createMainToolbar(QMainWindow& window);

// The enabled states by the program's mode and the configuration: no
// "Oppsett" menu and no update in the restricted mode, the backup only for
// a configuration not yet registered, the reset only for the bank's own or
// a changed configuration; the developer's version edits the standard
// configuration.
void enableByAppMode(QWidget& window, mirvo::ui::settings::TAppMode mode, bool cfgSaved, int32_t cfgID);
// "Ny sak", "Hent sak" and "Lagre sak som" (off in import mode).
void enableCaseFileActions(QWidget& window, bool enabled);
// The check mark on the view's action.
void checkViewActions(QWidget& window, TShowMode mode);
// Fills the product actions from the product configuration; raises
// "For mange produkter konfigurert! Kontakt Kavelin!" above 15 products.
void fillProductMenu(const QWidget& window);

}  // namespace mirvo::main
