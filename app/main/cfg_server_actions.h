// The configuration server from the main window: the menu entries
// "Registrer på Kavelin server (Backup)", "Hent fra Kavelin-server" and
// "Gjenopprett standard konfigurasjon" and the registration panel's button.
// Each runs the transfer with the wait cursor and shows its message (the
// new ID, or the failure); none shows anything twice.
#pragma once

#include "app/mng/cfg_ftp.h"

#include <functional>
#include <optional>

class QWidget;

namespace mirvo::main {

// Where the transfers work; the running program's unless a test sets one.
using TCfgPlaceProvider = std::function<mng::TCfgStorePlace()>;
void setCfgPlaceProvider(TCfgPlaceProvider provider);
mng::TCfgStorePlace cfgPlace();

// The outcome of a transfer for the window: whether the configuration
// files changed, and the state afterwards.
struct TCfgTransferResult {
    bool ok = false;
    bool configChanged = false;
    int32_t cfgID = 0;
    bool cfgSaved = true;
};

TCfgTransferResult runCfgBackup(QWidget* parent);
// With an ID the bank's configuration of that ID, without the standard one.
TCfgTransferResult runCfgRestore(QWidget* parent, std::optional<int32_t> id);
// Asks "Skal egen konfigurasjon nullstilles ..." first.
TCfgTransferResult runCfgReset(QWidget* parent);

}  // namespace mirvo::main
