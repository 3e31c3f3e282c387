/*
 * Builds the about box as one vertical column: a large bold product title, then selectable lines
 * for the file version, the configuration ID, the library version and the maker's mail and web
 * links, then a button row. The help button calls the `showHelp` callback given to the
 * constructor. When that callback is empty the button is disabled.
 */
#include "app/dlg/about_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/widgets/widget_names.h"
#include "app/mng/mirvo_dll.h"
#include "app/ui/settings/deployment.h"
#include "common/text/numtext.h"
#include "app/ui/qt_text.h"

namespace mirvo::dlg {
namespace {

using mirvo::ui::qs;

}  // namespace

// For a nonzero ID only the padded number is shown. A zero ID gets the standard configuration's
// version appended, e.g. cfgID 0, stdCfgID 3 gives the padded zero followed by " (Standard ver.
// 3)".
QString configIdText(int32_t cfgID, int32_t stdCfgID) {
    QString text = qs(mirvo::text::intText(cfgID, 6));
    if (cfgID == 0) text += QStringLiteral(" (Standard ver. ") + qs(mirvo::text::intText(stdCfgID)) + ")";
    return text;
}

TFormAbout::TFormAbout(const TProgramVersions& versions, int32_t cfgID, int32_t stdCfgID,
                       std::function<void(const QString&)> showHelp, QWidget* parent)
    : QDialog(parent) {
    widgets::setName(this, "TFormAbout");
    setWindowTitle(QStringLiteral("Om Kavelin Lånemodell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);

    auto* title = new QLabel(QStringLiteral("Mirvo ") + qs(versions.product), this);
    widgets::setName(title, "laProgram");
    QFont f = title->font();
    // Scales the label's own font rather than setting a fixed size, so the title follows the
    // platform's base size.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    // Each line gets a name for lookup and text-browser interaction, so its text can be selected
    // and any links in it clicked.
    auto addLine = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        widgets::setName(l, name);
        l->setTextInteractionFlags(Qt::TextBrowserInteraction);
        layout->addWidget(l);
        return l;
    };
    addLine("laFilversjon", QStringLiteral("Filversjon ") + qs(versions.file));
    addLine("laKonfigurasjon", QStringLiteral("Konfigurasjons-ID: ") + configIdText(cfgID, stdCfgID));
    addLine("laBibliotek", QStringLiteral("Mirvo32.dll - versjon ") + qs(mng::libraryVersionText()));
    layout->addSpacing(10);
    const auto& deployment = mirvo::ui::settings::deployment();
    QString mail = qs(deployment.MailAddress), url = qs(deployment.WebAddress);
    // %1 appears twice so the mail address is both the mailto target and the visible text;
    // arg(mail, url) fills %1 and %2 in one pass.
    QLabel* links = addLine("laKavelin", QStringLiteral("Kavelin AS<br><a href=\"mailto:%1\">%1</a><br><a href=\"%2\">%2</a>")
                                             .arg(mail, url));
    // Without this the link clicks would only emit signals; with it they go to the system's mail
    // client and browser.
    links->setOpenExternalLinks(true);
    layout->addSpacing(10);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* mer = buttons->addButton(QStringLiteral("Mer om Mirvo"), QDialogButtonBox::HelpRole);
    widgets::setName(mer, "btnMerOmMirvo");
    mer->setEnabled(bool(showHelp));
    // The lambda holds its own copy of the callback and checks it again before calling.
    connect(mer, &QPushButton::clicked, this, [showHelp] {
        if (showHelp) showHelp(QStringLiteral("hlpOmMirvo"));
    });
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    widgets::setName(ok, "btnOK");
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace mirvo::dlg
