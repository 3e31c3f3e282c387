#include "app/main/service_hooks.h"

#include <QString>

#include "app/dlg/cfg_transfer.h"
#include "app/dlg/form_cfg_server.h"
#include "app/dlg/kav_mail.h"
#include "app/help/help_editor.h"
#include "app/main/support_mail.h"
#include "app/mng/cfg_ftp.h"
#include "app/ui/settings/app_state.h"
#include "app/ui/settings/deployment.h"

namespace mirvo::main {

namespace {

// The dialogs show a transfer's text; the server unit's messages carry a
// title of their own, which the dialogs' boxes replace with theirs.
std::u16string textOf(const mng::TCfgMessage& m) { return m.text; }

}  // namespace

void installServiceHooks() {
    dlg::setCfgTransfer({
        [] { return textOf(mng::backupConfig(mng::programCfgPlace())); },
        [](int32_t id) { return textOf(mng::restoreConfig(mng::programCfgPlace(), id)); },
        [] { return textOf(mng::resetConfig(mng::programCfgPlace())); },
    });
    setSupportAddress([] { return QString::fromStdU16String(mirvo::ui::settings::deployment().SupportAddress); });
    setSupportMailStep([](QWidget* parent, const TSupportMail& mail) {
        report::TMailMessage m;
        m.recipients = mail.recipient.toStdU16String();
        m.subject = mail.subject.toStdU16String();
        m.body = mail.body.toStdU16String();
        m.attachments = {mail.attachment};
        dlg::sendMail(parent, m);
    });
    help::setAskRegisterCfg([](QWidget* parent) {
        dlg::TRegCfgSetup setup;
        setup.markNotSaved = [] {
            auto& state = mirvo::ui::settings::appState();
            state.saveCfgState(state.cfgID, false);
        };
        return dlg::askRegisterCfg(parent, setup);
    });
}

}  // namespace mirvo::main
