// Connects the units that meet only through hooks: the configuration
// dialogs with the server transfers, the support e-mail with the deployment
// settings and the mail step, the help editor with the registration prompt.
#pragma once

namespace mirvo::main {

// Installs every hook; called once at start-up, before the main window.
void installServiceHooks();

}  // namespace mirvo::main
