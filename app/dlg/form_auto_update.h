// The update dialog of the menu entry "&Oppdatering til siste versjon", the
// download with its progress window, and the hand-over of the downloaded
// package to the system's package installer (never run as a script).
#pragma once

#include "app/mng/version_update.h"

#include <QDialog>

#include <filesystem>
#include <functional>

class QCheckBox;
class QPlainTextEdit;

namespace mirvo::dlg {

class TFormAutoUpdate : public QDialog {
    Q_OBJECT
public:
    // "programmet" in the texts becomes the product name.
    TFormAutoUpdate(QWidget* parent, const QString& appName, bool autoCheck);

    QCheckBox* edAutoCheck = nullptr;
    QPlainTextEdit* memoInfo = nullptr;
    QCheckBox* edUpdateNow = nullptr;
};

// Opens a downloaded installer; false when it could not be started.
using TInstallLauncher = std::function<bool(const std::filesystem::path& package)>;
// Replaces the system's package installer (xdg-open); empty restores it.
void setInstallLauncher(TInstallLauncher launcher);

// The dialog of the menu entry.
void runUpdateDlg(QWidget* parent, mng::TVersionUpdate& update);
// Download and install at once (the update panel).
void runUpdate(QWidget* parent, mng::TVersionUpdate& update);

}  // namespace mirvo::dlg
