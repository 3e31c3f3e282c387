/*
 * Shows the open or save file dialog for a request, or asks the installed responder instead, and
 * returns the chosen path. A save name without a suffix gets the extension from the request's
 * filter, whichever of the two answered.
 */
#include "app/widgets/file_dlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "app/widgets/widget_names.h"

namespace mirvo::widgets {
namespace {

// One responder for the process. It is empty until setFileDlgResponder sets one.
TFileDlgResponder& responder() {
    static TFileDlgResponder r;
    return r;
}

const QString kCaseFilter = QStringLiteral("Mirvo saksdata (*.mvs)");

}  // namespace

void setFileDlgResponder(TFileDlgResponder r) { responder() = std::move(r); }

QString fileDialog(QWidget* parent, const TFileDlgRequest& request) {
    QString name;
    if (responder()) {
        name = responder()(request);
    } else {
        QFileDialog dlg(parent, request.caption, request.folder, request.filter);
        setName(&dlg, request.save ? "SaveDlg" : "OpenDlg");
        dlg.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Save accepts names that do not exist yet; open accepts only existing files.
        dlg.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.fileName.isEmpty()) dlg.selectFile(request.fileName);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) name = dlg.selectedFiles().front();
    }
    if (name.isEmpty() || !request.save) return name;
    // Example: filter "Mirvo saksdata (*.mvs)" and name "sak": mid takes from the '.' up to ')',
    // giving "sak.mvs".
    if (QFileInfo(name).suffix().isEmpty()) {
        const qsizetype star = request.filter.indexOf(QStringLiteral("*."));
        if (star >= 0) name += request.filter.mid(star + 1, request.filter.indexOf(')', star) - star - 1);
    }
    return name;
}

QString openCaseDialog(QWidget* parent, const QString& folder) {
    return fileDialog(parent, {false, QStringLiteral("Mirvo - Åpne fil"), folder, {}, kCaseFilter});
}

QString saveCaseDialog(QWidget* parent, const QString& folder, const QString& fileName) {
    return fileDialog(parent, {true, QStringLiteral("Mirvo -  Lagre som"), folder, fileName, kCaseFilter});
}

}  // namespace mirvo::widgets
