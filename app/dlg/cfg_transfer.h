// The configuration transfers to and from the maker's server, as the
// dialogs that start them see them. The server unit installs its functions
// at start-up; until it does, every transfer reports that the server is not
// set up (never a success).
//
// Each function either returns the text to tell the user on success (empty
// for none) or throws mirvo::utils::EKavelin with a Norwegian message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace mirvo::dlg {

struct TCfgTransfer {
    // Sends the bank's configuration to the server (backup, registration).
    std::function<std::u16string()> backup;
    // Fetches the registered configuration with that six-digit ID.
    std::function<std::u16string(int32_t id)> restore;
    // Brings back the standard configuration delivered with the program.
    std::function<std::u16string()> reset;
};

void setCfgTransfer(TCfgTransfer transfer);
const TCfgTransfer& cfgTransfer();

// "Konfigurasjonsserveren er ikke satt opp i denne installasjonen."
const char16_t* cfgServerNotSetUpText();

// Runs one transfer: its success text in an information box, its failure
// (or a missing server) in an error box. Answers whether it succeeded.
bool runCfgTransfer(QWidget* parent, const std::function<std::u16string()>& transfer);

}  // namespace mirvo::dlg
