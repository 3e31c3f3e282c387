/*
 * Fills each hook with a lambda that looks its settings up when called, not at installation. The
 * configuration transfers all work on cfgPlace(), the support address is read from the deployment
 * settings on every use, and the mail step wraps the prepared support mail into the output
 * channels' message.
 */
#include "app/main/service_hooks.h"

#include <QString>

#include "app/dlg/cfg_transfer.h"
#include "app/dlg/form_cfg_server.h"
#include "app/dlg/kav_mail.h"
#include "app/help/help_editor.h"
#include "app/main/cfg_server_actions.h"
#include "app/main/support_mail.h"
#include "app/mng/cfg_ftp.h"
#include "app/ui/settings/app_state.h"
#include "app/ui/settings/deployment.h"

namespace mirvo::main {

void installServiceHooks() {
    dlg::setCfgTransfer({
        [] { return mng::backupConfig(cfgPlace()); },
        [](int32_t id) { return mng::restoreConfig(cfgPlace(), id); },
        [] { return mng::resetConfig(cfgPlace()); },
    });
    setSupportAddress([] { return QString::fromStdU16String(mirvo::ui::settings::deployment().SupportAddress); });
    setSupportMailStep([](QWidget* parent, const TSupportMail& mail) {
        report::TMailMessage m;
        m.recipients = mail.recipient.toStdU16String();
        m.subject = mail.subject.toStdU16String();
        m.body = mail.body.toStdU16String();
        // The support archive is the message's only attachment.
        m.attachments = {mail.attachment};
        dlg::sendMail(parent, m);
    });
    help::setAskRegisterCfg([](QWidget* parent) {
        dlg::TRegCfgSetup setup;
        // Marks the current configuration ID as not saved in the application state.
        setup.markNotSaved = [] {
            auto& state = mirvo::ui::settings::appState();
            state.saveCfgState(state.cfgID, false);
        };
        return dlg::askRegisterCfg(parent, setup);
    });
}

}  // namespace mirvo::main
