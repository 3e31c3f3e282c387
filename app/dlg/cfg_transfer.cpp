#include "app/dlg/cfg_transfer.h"

#include <QApplication>

#include "app/dlg/msgbox.h"
#include "app/ui/qt_text.h"
#include "common/utils/error.h"
#include "common/utils/os_error.h"

namespace mirvo::dlg {
namespace {

TCfgTransfer& instance() {
    static TCfgTransfer t;
    return t;
}

}  // namespace

void setCfgTransfer(TCfgTransfer transfer) { instance() = std::move(transfer); }
const TCfgTransfer& cfgTransfer() { return instance(); }

const char16_t* cfgServerNotSetUpText() { return u"Konfigurasjonsserveren er ikke satt opp i denne installasjonen."; }

bool runCfgTransfer(QWidget* parent, const std::function<std::u16string()>& transfer) {
    using mirvo::ui::qs;
    if (!transfer) {
        showError(parent, QStringLiteral("Mirvo"), qs(cfgServerNotSetUpText()));
        return false;
    }
    std::u16string done;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        done = transfer();
    } catch (const mirvo::utils::EKavelin& e) {
        QApplication::restoreOverrideCursor();
        showError(parent, QStringLiteral("Mirvo"), qs(e.message()));
        return false;
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        showError(parent, QStringLiteral("Mirvo"), QString::fromStdString(mirvo::utils::failureText(e)));
        return false;
    }
    QApplication::restoreOverrideCursor();
    if (!done.empty()) showInfo(parent, QStringLiteral("Mirvo"), qs(done));
    return true;
}

}  // namespace mirvo::dlg
