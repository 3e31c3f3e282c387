/*
 * Drives the program update: runUpdateDlg checks that updating is possible, shows the settings
 * dialog and stores the auto-check choice. On request it re-queries the server and calls
 * runUpdate. runUpdate checks the remote version, downloads the installer under a cancellable
 * progress window and hands the package to the installer launcher. A launcher set by
 * setInstallLauncher replaces the default, which opens the package with xdg-open.
 */
#include "app/dlg/form_auto_update.h"

#include "app/ui/qt_text.h"
#include "app/widgets/msgbox.h"
#include "app/widgets/widget_names.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirvo::dlg {
namespace {

using mirvo::ui::qs;

// The process-wide launcher, empty until setInstallLauncher stores one. runUpdate falls back to
// xdg-open while it is empty.
TInstallLauncher& launcherRef() {
    static TInstallLauncher l;
    return l;
}

// startDetached only reports whether xdg-open could be started, not whether the package was
// installed.
bool openWithPackageInstaller(const std::filesystem::path& package) {
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(package.string())});
}

}  // namespace

TFormAutoUpdate::TFormAutoUpdate(QWidget* parent, const QString& appName, bool autoCheck) : QDialog(parent) {
    widgets::setName(this, "TFormAutoUpdate");
    setWindowTitle(appName + QStringLiteral(" - Oppdatering"));
    auto* v = new QVBoxLayout(this);
    // Takes the text by value and replaces every occurrence of "programmet" with the product name.
    auto named = [&](QString s) { return s.replace(QStringLiteral("programmet"), appName); };
    edAutoCheck = new QCheckBox(named(QStringLiteral("Automatisk sjekk hver gang programmet startes opp")), this);
    widgets::setName(edAutoCheck, "edAutoCheck");
    edAutoCheck->setChecked(autoCheck);
    memoInfo = new QPlainTextEdit(this);
    widgets::setName(memoInfo, "memoInfo");
    memoInfo->setReadOnly(true);
    memoInfo->setPlainText(named(QStringLiteral("Dersom du har internett-tilgang kan det ved oppstart av \n"
                                                "programmet sjekkes om det foreligger ny versjon som er \n"
                                                "tilgjengelig for nedlasting. ")));
    memoInfo->setFixedHeight(70);
    edUpdateNow = new QCheckBox(QStringLiteral("Sjekk oppdatering nå"), this);
    widgets::setName(edUpdateNow, "edUpdateNow");
    // "Check now" starts ticked, so plain OK runs a check unless the user unticks it.
    edUpdateNow->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(edAutoCheck);
    v->addWidget(memoInfo);
    v->addWidget(edUpdateNow);
    v->addWidget(buttons);
}

void setInstallLauncher(TInstallLauncher launcher) { launcherRef() = std::move(launcher); }

void runUpdate(QWidget* parent, mng::TVersionUpdate& update) {
    const QString failed = QStringLiteral("Feil ved forsøk på å laste ned");
    // A count of zero is treated as missing version information from the server, and the download
    // is never attempted.
    const int64_t remote = mng::versionCount(update.remoteVersion());
    if (remote == 0) {
        widgets::showError(parent, failed, QStringLiteral("Fant ikke versjonsinformasjon på server!"));
        return;
    }
    if (!update.updateNeeded()) {
        widgets::showInfo(parent, QStringLiteral("Oppdatering er unødvendig"),
                 QStringLiteral("Du har den nyeste versjonen av programmet"));
        return;
    }
    QProgressDialog progress(parent);
    widgets::setName(&progress, "frmProgress");
    progress.setWindowTitle(qs(update.appName()) + QStringLiteral(" - Laster ned ny versjon"));
    progress.setCancelButtonText(QStringLiteral("Avbryt"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // A 0..0 range shows a busy indicator until the callback learns the total size.
    progress.setRange(0, 0);
    std::filesystem::path package;
    try {
        package = update.downloadInstaller([&](int64_t now, int64_t total) {
            if (total > 0) {
                progress.setRange(0, int(total / 1024));
                progress.setValue(int(now / 1024));
            }
            progress.setLabelText(QStringLiteral("%1kb av %2kb").arg(now / 1024).arg(total / 1024));
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    } catch (const mng::EUpdate& e) {
        progress.close();
        // A cancelled download ends quietly.
        if (e.kind() != mng::EUpdate::ukCancelled) widgets::showError(parent, failed, qs(e.message()));
        return;
    }
    progress.close();
    // An empty stored launcher falls back to a temporary launcher around openWithPackageInstaller.
    const TInstallLauncher& launch = launcherRef() ? launcherRef() : TInstallLauncher(openWithPackageInstaller);
    if (!launch(package))
        widgets::showError(parent, QStringLiteral("Feil"),
                  QStringLiteral("Pakken %1 kunne ikke åpnes med systemets pakkeinstallasjon.")
                      .arg(QString::fromStdString(package.string())));
}

void runUpdateDlg(QWidget* parent, mng::TVersionUpdate& update) {
    const QString error = QStringLiteral("Error");
    // The checks run in this order, and the first that fails shows its error and stops.
    // Recognition comes first, then whether updating is enabled, then write access to the program
    // directory.
    if (!update.recognised()) {
        widgets::showError(parent, error, qs(update.recognitionError()));
        return;
    }
    if (!update.enabled()) {
        widgets::showError(parent, error, QStringLiteral("Kan ikke kjøre oppdatering over internett\rFunksjonaliteten er deaktivert"));
        return;
    }
    if (!update.canInstall()) {
        widgets::showError(parent, error,
                  QStringLiteral("Kan ikke oppdatere programvaren.\rMangler aksess for å installere på katalog ") +
                      QString::fromStdString(update.setup().programDir.string()));
        return;
    }
    TFormAutoUpdate dlg(parent, qs(update.appName()), update.autoCheck());
    const int result = dlg.exec();
    // The auto-check box is saved whether the dialog was accepted or cancelled.
    update.setAutoCheck(dlg.edAutoCheck->isChecked());
    // Nothing further happens after cancel or when "Sjekk oppdatering nå" was unticked.
    if (result != QDialog::Accepted || !dlg.edUpdateNow->isChecked()) return;
    // "Sjekk oppdatering nå" asks the server again, once.
    update.checkRemoteVersion();
    // runUpdate would repeat the version checks, so the "not needed" case is answered here without
    // entering it.
    if (update.updateNeeded()) runUpdate(parent, update);
    else
        widgets::showInfo(parent, QStringLiteral("Oppdatering unødvendig"), QStringLiteral("Du har den nyeste versjonen av programmet"));
}

}  // namespace mirvo::dlg
