// The main window in import mode: the hand-over file of another program is
// the case, and the answer goes back into the program's temporary folder.
#include "app/main/form_main.h"

#include <QAction>
#include <QTimer>

#include <filesystem>

#include "app/dlg/msgbox.h"
#include "app/main/case_controller.h"
#include "app/frame/laan_list.h"
#include "app/mng/data_mng.h"
#include "app/ui/qt_text.h"
#include "common/utils/error.h"

namespace mirvo::main {

namespace fs = std::filesystem;
using kavelin::text::qs;


void TformMain::startImport() {
    const TCommandLine& cl = FSetup.commandLine;
    const mng::THandOverFiles files{fs::path(cl.importInputFile), fs::path(cl.importOutputFile)};
    // An answer left from an earlier hand-over is never taken for this one's.
    std::error_code ec;
    fs::remove(files.output, ec);
    sak().setHandOver(files);
    releaseInput();
    FLaanList->clear();
    try {
        sak().load(files.input);  // fills the loan list
        for (const char* n : {"actionSakNy", "actionSakHent", "actionSakLagreSom"}) action(n)->setEnabled(false);
        return;
    } catch (const kavelin::utils::EKavelin& e) {
        leaveImportMode();
        FCase->loansReplaced();  // the case as it stayed
        const QString text = qs(e.message()) +
                             QStringLiteral("\n\nMirvo gir ikke noe svar på denne overleveringen.\n"
                                            "Vil du avslutte Mirvo? (Nei: fortsett uten import/eksport)");
        if (dlg::askQuestion(this, qs(std::u16string(kImportCaption)), text) == QMessageBox::Yes)
            QTimer::singleShot(0, this, &QWidget::close);
    }
}

void TformMain::leaveImportMode() {
    FSetup.commandLine = TCommandLine{};
    commandLine() = FSetup.commandLine;
    sak().setHandOver(std::nullopt);
    FLaanList->setImportMode(false);
    for (const char* n : {"actionSakNy", "actionSakHent", "actionSakLagreSom"}) action(n)->setEnabled(true);
    updateCaption();
}

bool TformMain::closeImport() { return FCase->closeHandOver(); }

}  // namespace mirvo::main
