// The main window in import mode: the hand-over file of another program is
// the case, and the answer goes back into the program's temporary folder
// (TImportSession); the window switches its commands and caption.
#include "app/main/form_main.h"

#include <QTimer>

#include "app/frame/laan_list.h"
#include "app/main/case_controller.h"
#include "app/main/import_session.h"
#include "app/main/main_actions.h"

namespace mirvo::main {

void TformMain::startImport() {
    switch (FImport->start(FSetup.commandLine)) {
        case TImportStart::Imported: enableCaseFileActions(*this, false); break;
        case TImportStart::Close: QTimer::singleShot(0, this, &QWidget::close); break;
        case TImportStart::GoOn: break;
    }
}

void TformMain::importModeLeft() {
    FSetup.commandLine = TCommandLine{};
    commandLine() = FSetup.commandLine;
    FLaanList->setImportMode(false);
    enableCaseFileActions(*this, true);
    updateCaption();
}

}  // namespace mirvo::main
