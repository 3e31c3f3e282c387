/*
 * Runs the configuration backup, restore and reset transfers for the main window through one
 * template, run. It gets the storage place, performs the transfer under a wait cursor and shows
 * either the success message or the failure in a box. The place comes from a replaceable provider,
 * which defaults to programCfgPlace(). Each entry returns a TCfgTransferResult telling the window
 * whether the transfer worked and whether the configuration files changed, with the ID and saved
 * state read from the place afterwards.
 */
#include "app/main/cfg_server_actions.h"

#include "app/ui/qt_text.h"
#include "app/widgets/msgbox.h"
#include "common/utils/os_error.h"

#include <QApplication>
#include <QGuiApplication>

namespace mirvo::main {
namespace {

using mirvo::ui::qs;

// Function-local static, so the provider exists before any caller sets it.
TCfgPlaceProvider& providerRef() {
    static TCfgPlaceProvider p;
    return p;
}

// Scoped, so the override cursor is restored also when the transfer throws.
class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

template <class F>
TCfgTransferResult run(QWidget* parent, bool changesConfig, F&& transfer) {
    TCfgTransferResult r;
    mng::TCfgStorePlace place;
    try {
        // Inside the try: a failure to get the place is reported like a transfer failure.
        place = cfgPlace();
        mng::TCfgMessage done;
        {
            // The cursor is restored at the end of this block, before the message box opens.
            TWaitCursor wait;
            done = transfer(place);
        }
        widgets::showInfo(parent, qs(done.title), qs(done.text));
        r.ok = true;
        // Only a transfer that completed reports a configuration change, and only the restore and
        // reset entries pass true.
        r.configChanged = changesConfig;
    } catch (const mng::ECfgStore& e) {
        widgets::showError(parent, qs(e.title()), qs(e.message()));
    } catch (const mirvo::utils::EKavelin& e) {
        widgets::showError(parent, QStringLiteral("Mirvo"), qs(e.message()));
    } catch (const std::exception& e) {
        widgets::showError(parent, QStringLiteral("Mirvo"), QString::fromStdString(mirvo::utils::failureText(e)));
    }
    // Read also after a failure, whenever the place was obtained before the exception.
    if (place.state) {
        r.cfgID = place.state->cfgID;
        r.cfgSaved = place.state->cfgSaved;
    }
    return r;
}

}  // namespace

void setCfgPlaceProvider(TCfgPlaceProvider provider) { providerRef() = std::move(provider); }

// An empty provider falls back to programCfgPlace().
mng::TCfgStorePlace cfgPlace() { return providerRef() ? providerRef()() : mng::programCfgPlace(); }

TCfgTransferResult runCfgBackup(QWidget* parent) {
    return run(parent, false, [](const mng::TCfgStorePlace& p) { return mng::backupConfig(p); });
}

TCfgTransferResult runCfgRestore(QWidget* parent, std::optional<int32_t> id) {
    return run(parent, true, [id](const mng::TCfgStorePlace& p) { return mng::restoreConfig(p, id); });
}

TCfgTransferResult runCfgReset(QWidget* parent) {
    // Any answer but Yes returns a default result with ok false, which cfgTransferDone in the
    // window ignores.
    if (widgets::askQuestion(parent, QStringLiteral("ADVARSEL!!"),
                         QStringLiteral("Skal egen konfigurasjon nullstilles og standard Kavelin konfigurasjon "
                                        "gjenopprettes?")) != QMessageBox::Yes)
        return {};
    return run(parent, true, [](const mng::TCfgStorePlace& p) { return mng::resetConfig(p); });
}

}  // namespace mirvo::main
