/*
 * Checks for a newer program version in the background and turns the result into a status panel.
 * One shared TVersionUpdate is made on first request from the folder manager and deployment
 * settings. TUpdateCheck runs the remote check on its own thread and posts any newer version back
 * to its own thread, where found is called after a delay; fillUpdatePanel then shows either a
 * clickable install offer or a plain note with the web address.
 */
#include "app/main/update_check.h"

#include "app/dlg/form_auto_update.h"
#include "app/main/app_globals.h"
#include "app/ui/qt_text.h"
#include "app/ui/settings/deployment.h"
#include "app/widgets/msgbox.h"
#include "common/utils/app_mng.h"
#include "common/utils/private_temp.h"

#include <QEvent>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QTimer>

#include <mutex>

namespace mirvo::main {
namespace {

using mirvo::ui::qs;

// Guards only the creation and replacement of the shared manager, not the manager's own use.
std::mutex managerLock;
std::shared_ptr<mng::TVersionUpdate>& managerRef() {
    static std::shared_ptr<mng::TVersionUpdate> m;
    return m;
}

// A click on the panel.
class TPanelClick : public QObject {
public:
    // Parented to the panel, so the filter is deleted with it.
    TPanelClick(QLabel* panel, std::function<void()> onClick) : QObject(panel), FOnClick(std::move(onClick)) {}

protected:
    // A left-button release is consumed and runs the click action; every other event goes on as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            FOnClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FOnClick;
};

}  // namespace

mng::TUpdateSetup programUpdateSetup() {
    auto& mng = mirvo::utils::appMng();
    const auto& d = mirvo::ui::settings::deployment();
    mng::TUpdateSetup s;
    s.exeName = mng.getAppName();
    s.downloadHost = d.DownloadHost;
    s.downloadScheme = d.DownloadScheme;
    s.cfgDir = std::filesystem::path(mng.getDefaultCfgDir());
    s.appName = mng.getAppName();
    s.appIniFile = std::filesystem::path(mng.getAppIniFile());
    s.userIniFile = std::filesystem::path(mng.getUserIniFile());
    s.canUserPerformInstallation = mng.canUserPerformInstallation();
    s.programDir = std::filesystem::path(mng.getAppDir());
    s.fileVersion = fileVersion();
    // Left empty when there is no safe temporary folder.
    try {
        s.downloadDir = mirvo::utils::privateTempDir();
    } catch (const std::exception&) {
        // Without a safe temporary folder the download fails with its message.
    }
    return s;
}

std::shared_ptr<mng::TVersionUpdate> versionUpdate() {
    std::lock_guard<std::mutex> lock(managerLock);
    // The first caller creates the manager; later calls return the same one until
    // installVersionUpdate replaces it.
    if (!managerRef()) managerRef() = std::make_shared<mng::TVersionUpdate>(programUpdateSetup());
    return managerRef();
}

void installVersionUpdate(std::shared_ptr<mng::TVersionUpdate> update) {
    std::lock_guard<std::mutex> lock(managerLock);
    managerRef() = std::move(update);
}

TUpdateCheck::TUpdateCheck(QObject* parent, std::shared_ptr<mng::TVersionUpdate> update,
                           std::function<void(const QString&)> found, int delayMs)
    : QObject(parent) {
    // Nothing is started in these cases, so the destructor finds no joinable thread.
    if (!update || !update->autoCheck() || !update->recognised() || update->prevented()) return;
    // The thread holds its own copy of the shared pointer, keeping the manager alive while it
    // checks.
    FThread = std::thread([this, update, found = std::move(found), delayMs] {
        update->checkRemoteVersion();
        if (!update->updateNeeded()) return;
        const QString version = qs(update->remoteVersion());
        // Queued to this object's thread; the timer is parented to this, so if the object is gone
        // before the delay ends, found is never called.
        QMetaObject::invokeMethod(
            this, [this, found, version, delayMs] { QTimer::singleShot(delayMs, this, [found, version] { found(version); }); },
            Qt::QueuedConnection);
    });
}

// Waits for a running check so the thread never outlives the object it refers to.
TUpdateCheck::~TUpdateCheck() {
    if (FThread.joinable()) FThread.join();
}

void fillUpdatePanel(QLabel* panel, QWidget* window, std::shared_ptr<mng::TVersionUpdate> update,
                     const QString& version, const QString& webAddress, std::function<void()> hide) {
    // Removes the click handlers of earlier calls, so refilling the panel leaves at most one.
    for (auto* old : panel->findChildren<TPanelClick*>()) {
        panel->removeEventFilter(old);
        delete old;
    }
    // The install offer needs both an enabled update and the right to install; otherwise the panel
    // only names the version and web address and has no click handler.
    if (update->enabled() && update->canInstall()) {
        panel->setText(QStringLiteral("<< Oppdatere til Mirvo ") + qs(mng::shortVersion(version.toStdU16String())) +
                       QStringLiteral(" >>"));
        panel->setCursor(Qt::PointingHandCursor);
        // The panel is hidden whatever the answer; the update runs only after a Yes.
        auto* click = new TPanelClick(panel, [window, update, hide] {
            const auto answer = widgets::askQuestion(window, QStringLiteral("Mirvo - Ny versjon er tilgjengelig"),
                                                 QStringLiteral("Installer oppdatering nå?"));
            hide();
            if (answer == QMessageBox::Yes) dlg::runUpdate(window, *update);
        });
        panel->installEventFilter(click);
    } else {
        panel->setText(QStringLiteral("Ny versjon (") + version + QStringLiteral(") på ") + webAddress +
                       QStringLiteral("!"));
        panel->unsetCursor();
    }
}

}  // namespace mirvo::main
