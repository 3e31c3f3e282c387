// The help-text editor "KavHelp  -  Konfigurering av hjelpetekster ": the
// topics as rows with their buttons on the left, the focused topic's ID,
// title, body and search words on the right with insert templates and a
// preview; saving writes "HelpConfig.xml" (in the user modes its "custom_"
// copy).
#pragma once

class QWidget;

namespace mirvo::help {

// Whether the main window offers the editor: help texts are loaded and the
// configuration can be changed.
bool canEditHelpTexts(bool cfgReadOnly);
// Opens the editor (after closing the help window); true when the help
// texts were saved.
bool editHelpTexts(QWidget* parent);

}  // namespace mirvo::help
