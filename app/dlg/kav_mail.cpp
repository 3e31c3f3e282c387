/*
 * Sends a message first through the mail program with report::sendWithMailProgram. If that fails,
 * it puts any attachments on the clipboard, tells the user, and opens a "mailto:" address. The
 * answer tells the caller which route was taken.
 */
#include "app/dlg/kav_mail.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "app/report/output_files.h"
#include "app/ui/qt_text.h"
#include "app/widgets/msgbox.h"

namespace mirvo::dlg {

using mirvo::ui::qs;

void putFilesOnClipboard(const std::vector<std::filesystem::path>& files) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QByteArray gnome = "copy";
    for (const auto& f : files) {
        QUrl url = QUrl::fromLocalFile(QString::fromStdString(f.string()));
        urls << url;
        gnome += "\n" + url.toEncoded();
    }
    data->setUrls(urls);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    // Qt's clipboard takes ownership of the QMimeData, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

TMailRoute sendMail(QWidget* parent, const report::TMailMessage& message) {
    if (report::sendWithMailProgram(message)) return TMailRoute::mrMailProgram;
    // Without attachments nothing goes to the clipboard and no notice is shown, but the mailto
    // address is still opened.
    if (!message.attachments.empty()) {
        putFilesOnClipboard(message.attachments);
        widgets::showInfo(parent, qs(report::kVedleggKlartTittel), qs(report::kVedleggKlartTekst));
    }
    if (!report::openAddress(report::mailtoAddress(message))) {
        widgets::showError(parent, qs(report::kMailtoFeilTittel), qs(report::kMailtoFeilTekst));
        return TMailRoute::mrFailed;
    }
    return TMailRoute::mrClipboard;
}

}  // namespace mirvo::dlg
