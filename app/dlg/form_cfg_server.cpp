/*
 * Holds the two configuration-server dialogs and the functions that run them. askRegisterCfg
 * offers to register and runs the backup transfer or marks the configuration as not saved.
 * TFormCfgLoad lets the user choose between their own registered configuration, identified by a
 * six-digit ID checked in accept, and the standard one. chooseRestoreCfg returns that choice, and
 * askRestoreCfg runs the matching restore or reset transfer through runCfgTransfer.
 */
#include "app/dlg/form_cfg_server.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/dlg/cfg_transfer.h"
#include "app/dlg/dialog_buttons.h"
#include "app/widgets/msgbox.h"
#include "app/widgets/widget_names.h"

namespace mirvo::dlg {
namespace {

// A dialog without the title bar's system buttons; Escape still cancels it.
constexpr Qt::WindowFlags kNoSystemButtons = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

}  // namespace

// ---- registration prompt

TFormRegCfg::TFormRegCfg(QWidget* parent) : QDialog(parent, kNoSystemButtons) {
    widgets::setName(this, "TFormRegCfg");
    setWindowTitle(QStringLiteral("Mirvo  -  Registrer konfigurasjon"));
    setProperty("helpKeyword", QStringLiteral("hlpCfgReg"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Egen konfigurasjon bør registreres hos Kavelin.\n"
                                           "Ved å registrere, vil konfigurasjonen bli lagret på server, \n"
                                           "og man har en godt sikret backup for ettertiden.\n"
                                           "\n"
                                           "Registrering sikrer også at Kavelin tar ansvar for å\n"
                                           "oppdatere kundens egen konfigurasjonen ved evt.\n"
                                           "endringer i Mirvo som krever at konfigurasjonen\n"
                                           "må tilpasses."),
                            this);
    widgets::setName(text, "laTekst");
    layout->addWidget(text);
    // The shared row is created with its default names and then renamed for this dialog.
    // "Registrer nå" accepts and "Registrer senere" rejects.
    layout->addWidget(okCancelRow(this, this, btnRegistrerNaa, btnRegistrerSenere, QStringLiteral("Registrer nå"),
                                  QStringLiteral("Registrer senere")));
    widgets::setName(btnRegistrerNaa, "btnRegistrerNaa");
    widgets::setName(btnRegistrerSenere, "btnRegistrerSenere");
}

bool askRegisterCfg(QWidget* parent, const TRegCfgSetup& setup) {
    TFormRegCfg dlg(parent);
    bool backedUp = false;
    // The backup runs only after "Registrer nå". A missing server counts as a failed backup and
    // also leads to marking.
    if (dlg.exec() == QDialog::Accepted) backedUp = runCfgTransfer(parent, cfgTransfer().backup);
    // markNotSaved is optional, and an empty callback is skipped.
    if (!backedUp && setup.markNotSaved) setup.markNotSaved();
    return backedUp;
}

// ---- restore dialog

TFormCfgLoad::TFormCfgLoad(int32_t cfgID, bool cfgSaved, QWidget* parent) : QDialog(parent, kNoSystemButtons) {
    widgets::setName(this, "TFormCfgLoad");
    setWindowTitle(QStringLiteral("Mirvo  -  Hent konfigurasjon"));
    setProperty("helpKeyword", QStringLiteral("hlpCfgHent"));
    auto* layout = new QVBoxLayout(this);
    rbEgenKonfig = new QRadioButton(QStringLiteral("Hent tilbake egen registrert konfigurasjon."), this);
    widgets::setName(rbEgenKonfig, "rbEgenKonfig");
    rbEgenKonfig->setChecked(true);
    layout->addWidget(rbEgenKonfig);
    auto* idRow = new QHBoxLayout;
    idRow->addSpacing(20);
    laID = new QLabel(QStringLiteral("ID:"), this);
    widgets::setName(laID, "laID");
    edID = new QLineEdit(this);
    widgets::setName(edID, "edID");
    // The validator admits only up to six digits and allows an empty field. accept therefore still
    // checks for emptiness and for exactly six digits.
    edID->setMaxLength(6);
    edID->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), edID));
    edID->setFixedWidth(80);
    laID->setBuddy(edID);
    idRow->addWidget(laID);
    idRow->addWidget(edID);
    idRow->addStretch();
    layout->addLayout(idRow);
    rbStandardKonfig = new QRadioButton(QStringLiteral("Gjenopprett standard levert konfigurasjon fra Kavelin."), this);
    widgets::setName(rbStandardKonfig, "rbStandardKonfig");
    // The standard choice is disabled only when the standard configuration (cfgID 0) is in use and
    // already saved.
    rbStandardKonfig->setEnabled(cfgID != 0 || !cfgSaved);
    layout->addWidget(rbStandardKonfig);
    layout->addWidget(okCancelRow(this, this, btnLastNed, btnAvbryt, QStringLiteral("Last ned")));
    widgets::setName(btnLastNed, "btnLastNed");
    widgets::setName(btnAvbryt, "btnAvbryt");
    // Choosing the standard option unchecks rbEgenKonfig and fires toggled, so the ID field hides
    // and shows with the first choice.
    connect(rbEgenKonfig, &QRadioButton::toggled, this, [this] { updateIdVisibility(); });
    updateIdVisibility();
    edID->setFocus(Qt::OtherFocusReason);
}

void TFormCfgLoad::updateIdVisibility() {
    laID->setVisible(rbEgenKonfig->isChecked());
    edID->setVisible(rbEgenKonfig->isChecked());
}

// Overrides OK so the dialog stays open on a bad ID. The standard choice skips the checks.
void TFormCfgLoad::accept() {
    if (rbEgenKonfig->isChecked()) {
        const QString id = edID->text().trimmed();
        if (id.isEmpty()) {
            widgets::showError(this, QStringLiteral("ID mangler!"),
                      QStringLiteral("ID må fylles ut! Kontakt Kavelin om du har mistet ID'en."));
            edID->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Leading zeros count, so "000123" passes while "4711" is rejected.
        if (id.size() != 6) {
            widgets::showError(this, QStringLiteral("Feil ID"), QStringLiteral("ID skal være angitt med 6 siffer!"));
            edID->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    QDialog::accept();
}

std::optional<TRestoreChoice> chooseRestoreCfg(QWidget* parent, int32_t cfgID, bool cfgSaved) {
    TFormCfgLoad dlg(cfgID, cfgSaved, parent);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    // The validated six digits convert to a number, e.g. "000123" to 123.
    if (dlg.rbEgenKonfig->isChecked()) return TRestoreChoice{true, dlg.edID->text().trimmed().toInt()};
    // A default TRestoreChoice (own false, id 0) stands for the standard configuration.
    return TRestoreChoice{};
}

bool askRestoreCfg(QWidget* parent, int32_t cfgID, bool cfgSaved) {
    std::optional<TRestoreChoice> choice = chooseRestoreCfg(parent, cfgID, cfgSaved);
    if (!choice) return false;
    const TCfgTransfer& t = cfgTransfer();
    if (choice->own) {
        const int32_t id = choice->id;
        // The chosen ID is bound into a nullary function for runCfgTransfer. An empty restore
        // stays empty, so runCfgTransfer reports that the server is not set up.
        return runCfgTransfer(parent, t.restore ? std::function<mng::TCfgMessage()>([&t, id] { return t.restore(id); })
                                                : std::function<mng::TCfgMessage()>());
    }
    return runCfgTransfer(parent, t.reset);
}

}  // namespace mirvo::dlg
