#include "app/dlg/cfg_transfer.h"

#include <QApplication>

#include "app/ui/qt_text.h"
#include "app/widgets/msgbox.h"
#include "common/utils/error.h"
#include "common/utils/os_error.h"

namespace mirvo::dlg {
namespace {

// One shared set of transfer functions for the whole program, created empty on first use. Until
// setCfgTransfer replaces it, every member is an empty function.
TCfgTransfer& instance() {
    static TCfgTransfer t;
    return t;
}

}  // namespace

void setCfgTransfer(TCfgTransfer transfer) { instance() = std::move(transfer); }
const TCfgTransfer& cfgTransfer() { return instance(); }

const char16_t* cfgServerNotSetUpText() { return u"Konfigurasjonsserveren er ikke satt opp i denne installasjonen."; }

// Runs the transfer under a wait cursor. Each failure path restores the cursor before its error
// box, so the box never appears under the wait cursor.
bool runCfgTransfer(QWidget* parent, const std::function<mng::TCfgMessage()>& transfer) {
    using mirvo::ui::qs;
    const QString mirvo = QStringLiteral("Mirvo");
    // An empty function stands for a server that was never installed. This reports failure without
    // touching the cursor.
    if (!transfer) {
        widgets::showError(parent, mirvo, qs(cfgServerNotSetUpText()));
        return false;
    }
    // An empty title falls back to "Mirvo".
    auto titled = [&](const std::u16string& title) { return title.empty() ? mirvo : qs(title); };
    mng::TCfgMessage done;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        done = transfer();
    } catch (const mng::ECfgStore& e) {
        QApplication::restoreOverrideCursor();
        widgets::showError(parent, titled(e.title()), qs(e.message()));
        return false;
    } catch (const mirvo::utils::EKavelin& e) {
        QApplication::restoreOverrideCursor();
        widgets::showError(parent, mirvo, qs(e.message()));
        return false;
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        widgets::showError(parent, mirvo, QString::fromStdString(mirvo::utils::failureText(e)));
        return false;
    }
    QApplication::restoreOverrideCursor();
    // A success with an empty text shows no box but still answers true.
    if (!done.text.empty()) widgets::showInfo(parent, titled(done.title), qs(done.text));
    return true;
}

}  // namespace mirvo::dlg
