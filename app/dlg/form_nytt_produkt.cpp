/*
 * Holds the two small product-list dialogs and the functions that run them. TFormNyttProdukt
 * copies the draft's "ID=description" lines for both groups once at construction, and refills the
 * template combo from the checked group's copy whenever the group changes. createProdukt then adds
 * a product to the draft, copies the chosen template into it and sets the typed name and group.
 * TFormName shows the current name beside an editable copy, and editProduktNavn writes the new
 * name back only after OK outside read-only mode.
 */
#include "app/dlg/form_nytt_produkt.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dlg/dialog_buttons.h"
#include "app/dlg/read_only_banner.h"
#include "app/ui/config/produkt_liste.h"
#include "app/ui/qt_text.h"
#include "app/widgets/msgbox.h"
#include "app/widgets/widget_names.h"

namespace mirvo::dlg {

using mirvo::ui::qs;
using ui::config::TProduktGruppe;


// ---- new product

TFormNyttProdukt::TFormNyttProdukt(const ui::config::TProduktOppsettListe& draft, QWidget* parent) : QDialog(parent) {
    widgets::setName(this, "TFormNyttProdukt");
    setWindowTitle(QStringLiteral("Mirvo  -  Opprett nytt produkt"));
    setProperty("helpKeyword", QStringLiteral("hlpCfgProdList"));
    // Both lists are copied once, so the dialog never reads the draft again.
    draft.getProduktListe(FNedbetalingslaanList, TProduktGruppe::pgNedbetlaan);
    draft.getProduktListe(FRammelaanList, TProduktGruppe::pgRammelaan);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edProduktnavn = new QLineEdit(this);
    widgets::setName(edProduktnavn, "edProduktnavn");
    edProduktnavn->setMaxLength(30);
    form->addRow(QStringLiteral("Produktnavn"), edProduktnavn);
    auto* groups = new QWidget(this);
    widgets::setName(groups, "rgProduktgruppe");
    auto* gl = new QVBoxLayout(groups);
    gl->setContentsMargins(0, 0, 0, 0);
    rbNedbetalingslaan = new QRadioButton(QStringLiteral("Nedbetalingslån"), groups);
    widgets::setName(rbNedbetalingslaan, "rbNedbetalingslaan");
    rbRammekreditt = new QRadioButton(QStringLiteral("Rammekreditt"), groups);
    widgets::setName(rbRammekreditt, "rbRammekreditt");
    // Nedbetalingslån starts checked, so the first template list shown is that group's.
    rbNedbetalingslaan->setChecked(true);
    gl->addWidget(rbNedbetalingslaan);
    gl->addWidget(rbRammekreditt);
    form->addRow(QStringLiteral("Produktgruppe"), groups);
    cbMal = new QComboBox(this);
    widgets::setName(cbMal, "cbMal");
    form->addRow(QStringLiteral("Mal"), cbMal);
    layout->addLayout(form);
    layout->addWidget(okCancelRow(this, this, btnOK, btnCancel));
    // toggled fires on both check and uncheck, so moving to Rammekreditt also refills the list;
    // the two buttons share a parent and so exclude each other.
    connect(rbNedbetalingslaan, &QRadioButton::toggled, this, [this] { updateMalListen(); });
    updateMalListen();
    edProduktnavn->setFocus(Qt::OtherFocusReason);
}

int TFormNyttProdukt::produktgruppe() const { return rbRammekreditt->isChecked() ? 2 : 1; }

// An item without data gives 0, the same as "Ingen".
int32_t TFormNyttProdukt::mal() const { return cbMal->currentData().isValid() ? cbMal->currentData().toInt() : 0; }

void TFormNyttProdukt::updateMalListen() {
    cbMal->clear();
    // "Ingen" is item 0 with ID 0 and a separator sits at index 1, so templates start at index 2.
    cbMal->addItem(QStringLiteral("Ingen (start med blankt oppsett)"), 0);
    cbMal->insertSeparator(1);
    for (const std::u16string& line : produktgruppe() == 1 ? FNedbetalingslaanList : FRammelaanList) {
        const size_t eq = line.find(u'=');
        // Split at the first '=': "17=Boliglån" gives caption "Boliglån" and ID 17. A line with no
        // '=' keeps the whole line as caption, and its ID is 0 unless the line is a number.
        cbMal->addItem(qs(std::u16string_view(line).substr(eq + 1)), QString(qs(line.substr(0, eq))).toInt());
    }
    // Each refill resets the choice to "Ingen".
    cbMal->setCurrentIndex(0);
}

void TFormNyttProdukt::accept() {
    // A name of only spaces counts as empty.
    if (edProduktnavn->text().trimmed().isEmpty()) {
        widgets::showError(this, QStringLiteral("Advarsel!"), QStringLiteral("Produktnavn må være gitt!"));
        edProduktnavn->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::accept();
}

ui::config::TProduktOppsett* createProdukt(QWidget* parent, ui::config::TProduktOppsettListe& draft) {
    TFormNyttProdukt dlg(draft, parent);
    if (dlg.exec() != QDialog::Accepted) return nullptr;
    const int32_t mal = dlg.mal();
    // The product is added before the template is looked up; an ID the draft does not have leaves
    // it blank.
    ui::config::TProduktOppsett& p = draft.add();
    if (mal != 0)
        if (const ui::config::TProduktOppsett* source = draft.itemById(mal)) p.assign(*source);
    // Name and group are set after the copy, so the dialog's choices override the template's.
    p.setBeskrivelse(dlg.edProduktnavn->text().toStdU16String());
    p.setProduktgruppe(ui::config::produktGruppeOf(dlg.produktgruppe()));
    return &p;
}

// ---- rename

TFormName::TFormName(const ui::config::TProduktOppsett& product, bool readOnly, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    widgets::setName(this, "TFormName");
    setWindowTitle(QStringLiteral("Mirvo - Endre produktnavn"));
    auto* layout = new QVBoxLayout(this);
    pnEdit = new QFrame(this);
    widgets::setName(pnEdit, "pnEdit");
    auto* form = new QFormLayout(pnEdit);
    // Both fields start from the current description, so OK without typing keeps the name.
    edNaavaerende = new QLineEdit(qs(product.beskrivelse()), pnEdit);
    widgets::setName(edNaavaerende, "edNaavaerende");
    edNaavaerende->setReadOnly(true);
    edNyttNavn = new QLineEdit(qs(product.beskrivelse()), pnEdit);
    widgets::setName(edNyttNavn, "edNyttNavn");
    form->addRow(QStringLiteral("Nåværende produktnavn"), edNaavaerende);
    form->addRow(QStringLiteral("Nytt produktnavn"), edNyttNavn);
    layout->addWidget(pnEdit);
    pnButtons = okCancelRow(this, this, btnOK, btnCancel);
    layout->addWidget(pnButtons);
    // Read-only disables both fields but keeps OK and Avbryt, with a banner in the button row.
    if (readOnly) {
        pnEdit->setEnabled(false);
        showReadOnlyBanner(pnButtons, TBannerPlacement::bpRowLayout);
    }
    // Width 380, with the height the layout asks for.
    resize(380, sizeHint().height());
    edNyttNavn->setFocus(Qt::OtherFocusReason);
}

bool editProduktNavn(QWidget* parent, ui::config::TProduktOppsett& product, bool readOnly) {
    TFormName dlg(product, readOnly, parent);
    // In read-only mode even OK returns false and leaves the product untouched.
    if (dlg.exec() != QDialog::Accepted || readOnly) return false;
    product.setBeskrivelse(dlg.edNyttNavn->text().toStdU16String());
    return true;
}

}  // namespace mirvo::dlg
