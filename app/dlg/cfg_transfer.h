// The configuration transfers to and from the maker's server, as the
// dialogs that start them see them. The server unit installs its functions
// at start-up; until it does, every transfer reports that the server is not
// set up (never a success).
//
// Each function either returns the box to tell the user on success (title
// and text; an empty text for none) or throws mirvo::utils::EKavelin with a
// Norwegian message (mng::ECfgStore with the title of its box).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/mng/cfg_ftp.h"

class QWidget;

namespace mirvo::dlg {

struct TCfgTransfer {
    // Sends the bank's configuration to the server (backup, registration).
    std::function<mng::TCfgMessage()> backup;
    // Fetches the registered configuration with that six-digit ID.
    std::function<mng::TCfgMessage(int32_t id)> restore;
    // Brings back the standard configuration delivered with the program.
    std::function<mng::TCfgMessage()> reset;
};

void setCfgTransfer(TCfgTransfer transfer);
const TCfgTransfer& cfgTransfer();

// "Konfigurasjonsserveren er ikke satt opp i denne installasjonen."
const char16_t* cfgServerNotSetUpText();

// Runs one transfer: its success box as an information box under its own
// title ("Mirvo" when it has none), its failure (or a missing server) in an
// error box. Answers whether it succeeded.
bool runCfgTransfer(QWidget* parent, const std::function<mng::TCfgMessage()>& transfer);

}  // namespace mirvo::dlg
