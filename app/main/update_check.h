// The program's version-update manager, the silent check at start (off the
// user interface thread, with short time-outs, so the window never waits for
// the network) and the update panel of the main window's toolbar.
#pragma once

#include "app/mng/version_update.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QWidget;

namespace mirvo::main {

// The running program's setup: deployment, folders, settings files.
mng::TUpdateSetup programUpdateSetup();
// The process's manager, created at first use; tests install their own.
std::shared_ptr<mng::TVersionUpdate> versionUpdate();
void installVersionUpdate(std::shared_ptr<mng::TVersionUpdate> update);

// Reads the server's version on a thread of its own; when it is newer (and
// the user wants the check), calls `found` on the user interface thread
// delayMs later. The destructor waits for the thread.
class TUpdateCheck : public QObject {
public:
    TUpdateCheck(QObject* parent, std::shared_ptr<mng::TVersionUpdate> update,
                 std::function<void(const QString& version)> found, int delayMs = 5000);
    ~TUpdateCheck() override;

private:
    std::thread FThread;
};

// The panel for a newer version: clickable ("<< Oppdatere til Mirvo 3.1 >>",
// asks, then updates) when the update is allowed, else a notice with the
// maker's web address. `hide` hides it again.
void fillUpdatePanel(QLabel* panel, QWidget* window, std::shared_ptr<mng::TVersionUpdate> update,
                     const QString& version, const QString& webAddress, std::function<void()> hide);

}  // namespace mirvo::main
