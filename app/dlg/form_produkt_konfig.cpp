/*
 * Edits a draft of the product list, loaded from setup.fileName, in a modal dialog with one row
 * per product plus a fixed row for the common configuration. TProdCfgList owns the draft and the
 * row frames and keeps three orders in step: its FItems vector, the row positions in FListLayout
 * and the products in the draft, so moving or deleting a row changes all three. Konfigurer menus
 * open sub-dialogs through runSub, which hides this dialog while they run, and the exec override
 * shows it again. Closing with changes offers to save, which writes the draft and reloads the live
 * list; editProdCfg then marks the configuration as not saved or asks to register it, depending on
 * the app mode.
 */
#include "app/dlg/form_produkt_konfig.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "app/dlg/form_calc_fields_cfg.h"
#include "app/dlg/form_cfg_server.h"
#include "app/dlg/form_input_oppsett.h"
#include "app/dlg/form_nytt_produkt.h"
#include "app/dlg/read_only_banner.h"
#include "app/ui/config/produkt_liste.h"
#include "app/ui/qt_text.h"
#include "app/widgets/msgbox.h"
#include "app/widgets/widget_names.h"
#include "common/utils/error.h"
#include "common/utils/os_error.h"

namespace mirvo::dlg {

using mirvo::ui::qs;
using mirvo::ui::settings::TAppMode;
using ui::config::TProduktGruppe;

namespace {

// Shared by the row labels and the column headings so the two line up.
constexpr int kNameWidth = 260, kGroupWidth = 130;

QPushButton* iconButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const char* hint) {
    auto* b = new QPushButton(parent);
    widgets::setName(b, name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(QString::fromUtf8(hint));
    b->setFixedWidth(30);
    return b;
}

// A row of the list: name, group, Konfigurer and the three buttons.
void buildRow(QFrame* row, QLabel*& name, QLabel*& group, QPushButton*& konfig, QPushButton*& up, QPushButton*& down,
              QPushButton*& del) {
    // Used for every product row and for the fixed common row, which then disables its move and
    // delete buttons.
    row->setFrameShape(QFrame::StyledPanel);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(6, 2, 6, 2);
    name = new QLabel(row);
    widgets::setName(name, "txProduktBeskr");
    name->setFixedWidth(kNameWidth);
    group = new QLabel(row);
    widgets::setName(group, "txProduktGruppe");
    group->setFixedWidth(kGroupWidth);
    konfig = new QPushButton(QStringLiteral("Konfigurer"), row);
    widgets::setName(konfig, "btnKonfigurer");
    up = iconButton(row, "btnMoveUp", QStyle::SP_ArrowUp, "Flytt opp");
    down = iconButton(row, "btnMoveDown", QStyle::SP_ArrowDown, "Flytt ned");
    del = iconButton(row, "btnDelete", QStyle::SP_TrashIcon, "Slett produktet");
    for (QWidget* w : std::initializer_list<QWidget*>{name, group, konfig, up, down, del}) h->addWidget(w);
    h->addStretch();
}

// A text in single quotes, a quote inside it doubled.
QString quoted(const QString& text) {
    // Example: A'B becomes 'A''B'.
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

}  // namespace

std::vector<std::pair<char16_t, QString>> konfigurerMenu(TProduktGruppe group) {
    // '#' (rename) is always first; the keys are dispatched in konfigurerMenuClick, and a group
    // other than the two known ones gets only this entry.
    std::vector<std::pair<char16_t, QString>> m{{u'#', QStringLiteral("Produktnavn")}};
    if (group == TProduktGruppe::pgNedbetlaan) {
        m.insert(m.end(), {{u'I', QStringLiteral("Inputskjermbilde")},
                           {u'N', QStringLiteral("Nøkkeltallsberegninger")},
                           {u'F', QStringLiteral("Nedbetalingsplan")},
                           {u'M', QStringLiteral("Rentebufferforløp")},
                           {u'V', QStringLiteral("Nåverdiforløp")},
                           {u'T', QStringLiteral("Terminbeløp vs løpetid")}});
    } else if (group == TProduktGruppe::pgRammelaan) {
        // Rammelån has only the input screen and its Beregning report.
        m.insert(m.end(), {{u'I', QStringLiteral("Inputskjermbilde")}, {u'B', QStringLiteral("Beregning")}});
    }
    return m;
}

std::vector<std::pair<char16_t, QString>> fellesKonfigurerMenu() {
    // These keys are report types passed on to editRapportOppsett for the common configuration.
    return {{u'N', QStringLiteral("Nøkkeltallsberegninger")},
            {u'F', QStringLiteral("Nedbetalingsplan")},
            {u'V', QStringLiteral("Nåverdiforløp")},
            {u'M', QStringLiteral("Rentebufferforløp")}};
}

// ---- entry

TFrameProdCfgItem::TFrameProdCfgItem(QWidget* parent, int32_t productID) : QFrame(parent), FProductID(productID) {
    // The product ID stays with the frame, and rows are matched to draft products by it, not by
    // position.
    setProperty("productID", productID);
    buildRow(this, txProduktBeskr, txProduktGruppe, btnKonfigurer, btnMoveUp, btnMoveDown, btnDelete);
}

// ---- list of entries

TProdCfgList::TProdCfgList(TFormProduktKonfig& owner, const TProdCfgSetup& setup)
    : FOwner(owner), FDraft(std::make_unique<ui::config::TProduktOppsettListe>(setup.fileName)) {
    // One row per product, in the draft's order.
    for (size_t i = 0; i < FDraft->count(); ++i) add((*FDraft)[i]);
}

TProdCfgList::~TProdCfgList() {
    // Rows removed by deleteClick are already out of FItems, so each frame is deleted once here.
    for (TFrameProdCfgItem* e : FItems) delete e;
}

TFrameProdCfgItem& TProdCfgList::add(const ui::config::TProduktOppsett& product) {
    // The counter never goes down, so object names cfgItems1, cfgItems2 and so on stay unique
    // after deletions.
    ++FCreateCounter;
    auto* e = new TFrameProdCfgItem(FOwner.pnList, product.ID());
    widgets::setName(e, ("cfgItems" + std::to_string(FCreateCounter)).c_str());
    e->txProduktBeskr->setText(qs(product.beskrivelse()));
    e->txProduktGruppe->setText(qs(product.getProduktgruppeStr()));
    // The handlers capture the frame and run with the dialog as context, so they stop with either
    // the frame or the dialog.
    QObject::connect(e->btnKonfigurer, &QPushButton::clicked, &FOwner, [this, e] { btnKonfigurerClick(*e); });
    QObject::connect(e->btnDelete, &QPushButton::clicked, &FOwner, [this, e] { deleteClick(*e); });
    QObject::connect(e->btnMoveUp, &QPushButton::clicked, &FOwner, [this, e] { moveUpClick(*e); });
    QObject::connect(e->btnMoveDown, &QPushButton::clicked, &FOwner, [this, e] { moveDownClick(*e); });
    // Product rows go ahead of the "no products" label, the common row and the stretch, so row i
    // in FItems is also item i in the layout.
    FOwner.FListLayout->insertWidget(int(FItems.size()), e);
    FItems.push_back(e);
    updateBtns();
    return *e;
}

int TProdCfgList::indexOf(int32_t productID) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->productID() == productID) return int(i);
    return -1;
}

int TProdCfgList::indexOf(const QWidget* control) const {
    // Walks up from the control through its parents, so a button or label inside a row finds that
    // row; -1 when no ancestor is listed.
    for (const QWidget* w = control; w; w = w->parentWidget())
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i] == w) return int(i);
    return -1;
}

TFrameProdCfgItem* TProdCfgList::findFrame(const QWidget* control) const {
    const int i = indexOf(control);
    return i >= 0 ? FItems[size_t(i)] : nullptr;
}

ui::config::TProduktOppsett* TProdCfgList::findProd(const QWidget* control) const {
    const TFrameProdCfgItem* e = findFrame(control);
    // Null when the control is in no row or the draft has no product with that row's ID.
    return e ? FDraft->itemById(e->productID()) : nullptr;
}

void TProdCfgList::switchItems(size_t a, size_t b) {
    // Out-of-range or equal indexes do nothing.
    if (a >= FItems.size() || b >= FItems.size() || a == b) return;
    // With a below b, a is reinserted first, so b's position is counted with a already back in
    // place; e.g. swapping 2 and 3 removes both, then inserts the new items 2 and 3 in that order.
    if (a > b) std::swap(a, b);
    std::swap(FItems[a], FItems[b]);
    FOwner.FListLayout->removeWidget(FItems[a]);
    FOwner.FListLayout->removeWidget(FItems[b]);
    FOwner.FListLayout->insertWidget(int(a), FItems[a]);
    FOwner.FListLayout->insertWidget(int(b), FItems[b]);
    updateBtns();
    // The draft is swapped too, so its order stays matched with the rows.
    FDraft->switchPlace(a, b);
}

void TProdCfgList::updateBtns() {
    const bool ro = FOwner.readOnly();
    const size_t n = FItems.size();
    for (size_t i = 0; i < n; ++i) {
        // The first row cannot move up and the last cannot move down; read-only disables moving
        // and deleting but leaves Konfigurer on, so settings can still be viewed.
        FItems[i]->btnMoveUp->setEnabled(i >= 1 && !ro);
        FItems[i]->btnMoveDown->setEnabled(i + 1 < n && !ro);
        FItems[i]->btnDelete->setEnabled(!ro);
        FItems[i]->btnKonfigurer->setEnabled(true);
    }
}

void TProdCfgList::moveUpClick(TFrameProdCfgItem& entry) {
    const int i = indexOf(&entry);
    // Example: up on row 3 swaps rows 3 and 2.
    if (i >= 1 && !FOwner.readOnly()) switchItems(size_t(i), size_t(i - 1));
}

void TProdCfgList::moveDownClick(TFrameProdCfgItem& entry) {
    const int i = indexOf(&entry);
    if (i >= 0 && size_t(i) + 1 < FItems.size() && !FOwner.readOnly()) switchItems(size_t(i), size_t(i + 1));
}

void TProdCfgList::deleteClick(TFrameProdCfgItem& entry) {
    // Read-only mode changes nothing, even if a click gets this far.
    if (FOwner.readOnly()) return;
    const int i = indexOf(&entry);
    const ui::config::TProduktOppsett* product = FDraft->itemById(entry.productID());
    if (i < 0 || !product) return;
    // The question up to '?' is quoted, e.g. 'Slette oppsettet for Boliglån?', and a warning about
    // saved cases follows.
    const QString text = quoted(QStringLiteral("Slette oppsettet for ") + qs(product->beskrivelse()) + QLatin1Char('?')) +
                         QStringLiteral("\n\nSaker som er lagret med dette produktet vil ikke lenger kunne åpnes "
                                        "med det.");
    if (widgets::askQuestion(&FOwner, QStringLiteral("Advarsel!"), text) != QMessageBox::Yes) return;
    // The draft, FItems and the layout are all updated before the frame goes.
    FDraft->deleteProdukt(entry.productID());
    FItems.erase(FItems.begin() + i);
    FOwner.FListLayout->removeWidget(&entry);
    // deleteLater rather than delete, because this runs inside the click signal of the frame's own
    // button; hide makes the row vanish at once.
    entry.deleteLater();
    entry.hide();
    updateBtns();
    // The "no products" label comes back when the last row goes.
    FOwner.laIngenProdukter->setVisible(FItems.empty());
}

void TProdCfgList::btnKonfigurerClick(TFrameProdCfgItem& entry) {
    const ui::config::TProduktOppsett* product = FDraft->itemById(entry.productID());
    if (!product) return;
    // The menu offered depends on the product's group, and the choice arrives queued, after the
    // menu has closed.
    FOwner.showMenu(entry.btnKonfigurer, konfigurerMenu(product->produktgruppe()),
                    [this, &entry](char16_t key) { konfigurerMenuClick(entry, key); });
}

void TProdCfgList::konfigurerMenuClick(TFrameProdCfgItem& entry, char16_t key) {
    // Returns when the draft no longer has this product.
    ui::config::TProduktOppsett* product = FDraft->itemById(entry.productID());
    if (!product) return;
    const bool ro = FOwner.readOnly();
    const TProduktGruppe group = product->produktgruppe();
    // The sub-dialogs get this dialog as parent even though runSub hides it while they run.
    QWidget* parent = &FOwner;
    FOwner.runSub([&] {
        switch (key) {
            case u'#':
                // Only a confirmed rename updates the row's label.
                if (editProduktNavn(parent, *product, ro)) entry.txProduktBeskr->setText(qs(product->beskrivelse()));
                break;
            case u'I':
                if (group == TProduktGruppe::pgNedbetlaan) editNblnInputOppsett(parent, *product, ro);
                else if (group == TProduktGruppe::pgRammelaan) editRammelaanInputOppsett(parent, *product, ro);
                break;
            case u'B':
                if (group == TProduktGruppe::pgRammelaan) {
                    // In read-only mode the Beregning report opens only when StdRapport already
                    // exists.
                    if (ro && product->rapportOppsettListe().indexOf(u"StdRapport") < 0) break;
                    editCalcFieldsCfg(parent, u"Beregning", product->rapportOppsettListe().itemByID(u"StdRapport"),
                                      cvAll, ro);
                }
                break;
            default:
                // The remaining keys (N, F, M, V, T) are report types for editRapportOppsett; for
                // Rammelån they do nothing.
                if (group == TProduktGruppe::pgNedbetlaan) editRapportOppsett(parent, key, product->rapportOppsettListe(), ro);
                break;
        }
    });
}

// ---- dialog

TFormProduktKonfig::TFormProduktKonfig(TProdCfgSetup setup, QWidget* parent) : QDialog(parent), FSetup(std::move(setup)) {
    widgets::setName(this, "TFormProduktKonfig");
    QString caption = QStringLiteral("Mirvo  -  Produktoppsett");
    // The ID is zero-padded to six digits, e.g. 42 gives "  (ID: 000042)"; 0 shows no ID.
    if (FSetup.cfgID != 0) caption += QStringLiteral("  (ID: %1)").arg(FSetup.cfgID, 6, 10, QLatin1Char('0'));
    setWindowTitle(caption);
    setProperty("helpKeyword", QStringLiteral("hlpCfgProdList"));

    auto* layout = new QVBoxLayout(this);
    auto* headings = new QHBoxLayout;
    headings->setContentsMargins(8, 0, 8, 0);
    auto* h1 = new QLabel(QStringLiteral("Produktnavn"), this);
    widgets::setName(h1, "laProduktnavn");
    h1->setFixedWidth(kNameWidth);
    auto* h2 = new QLabel(QStringLiteral("Produktgruppe"), this);
    widgets::setName(h2, "laProduktgruppe");
    QFont bold = h1->font();
    bold.setBold(true);
    h1->setFont(bold);
    h2->setFont(bold);
    headings->addWidget(h1);
    headings->addWidget(h2);
    headings->addStretch();
    layout->addLayout(headings);

    auto* scroll = new QScrollArea(this);
    widgets::setName(scroll, "sbList");
    scroll->setWidgetResizable(true);
    pnList = new QWidget(scroll);
    widgets::setName(pnList, "pnList");
    // Holds the product rows, then the label, the common row and a stretch that keeps them at the
    // top.
    FListLayout = new QVBoxLayout(pnList);
    FListLayout->setContentsMargins(0, 0, 0, 0);
    FListLayout->setSpacing(1);
    laIngenProdukter = new QLabel(QStringLiteral("Ingen produkter er konfigurert!"), pnList);
    widgets::setName(laIngenProdukter, "laIngenProdukter");
    FListLayout->addWidget(laIngenProdukter);
    // The fixed entry of the common configuration.
    cfgItemFelles = new QFrame(pnList);
    widgets::setName(cfgItemFelles, "cfgItemFelles");
    QLabel *fName, *fGroup;
    QPushButton *fUp, *fDown, *fDel;
    buildRow(cfgItemFelles, fName, fGroup, btnFellesKonfigurer, fUp, fDown, fDel);
    fName->setText(QStringLiteral("Samlet beregning av flere lån"));
    fGroup->setText(QStringLiteral("Nedbetalingslån"));
    // The common row can be configured but never moved or deleted.
    for (QPushButton* b : {fUp, fDown, fDel}) b->setEnabled(false);
    FListLayout->addWidget(cfgItemFelles);
    FListLayout->addStretch();
    scroll->setWidget(pnList);
    layout->addWidget(scroll, 1);

    pnButtons = new QFrame(this);
    widgets::setName(pnButtons, "pnButtons");
    auto* row = new QHBoxLayout(pnButtons);
    btnAktiver = new QPushButton(QStringLiteral("Aktiver"), pnButtons);
    widgets::setName(btnAktiver, "btnAktiver");
    btnAktiver->setEnabled(false);
    btnAvbryt = new QPushButton(QStringLiteral("Avbryt"), pnButtons);
    widgets::setName(btnAvbryt, "btnAvbryt");
    btnNyttProdukt = new QPushButton(QStringLiteral("Nytt produkt"), pnButtons);
    widgets::setName(btnNyttProdukt, "btnNyttProdukt");
    row->addWidget(btnAktiver);
    row->addStretch();
    row->addWidget(btnNyttProdukt);
    row->addWidget(btnAvbryt);
    layout->addWidget(pnButtons);
    connect(btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNyttProdukt, &QPushButton::clicked, this, &TFormProduktKonfig::nyttProdukt);
    connect(btnFellesKonfigurer, &QPushButton::clicked, this,
            [this] { showMenu(btnFellesKonfigurer, fellesKonfigurerMenu(), [this](char16_t k) { fellesMenuClick(k); }); });

    // Created last because TProdCfgList's constructor adds rows to FListLayout and reads
    // readOnly().
    FList = std::make_unique<TProdCfgList>(*this, FSetup);
    laIngenProdukter->setVisible(FList->count() == 0);
    if (FSetup.readOnly) showReadOnlyBanner(pnButtons, TBannerPlacement::bpCentred);
    resize(700, 460);
}

// Releases the rows and the draft in the destructor body, before the members and the QDialog base
// are torn down.
TFormProduktKonfig::~TFormProduktKonfig() { FList.reset(); }

void TFormProduktKonfig::showMenu(QPushButton* under, const std::vector<std::pair<char16_t, QString>>& entries,
                                  std::function<void(char16_t)> onChoice) {
    // Only one menu exists at a time; the previous one is deleted before the next is built.
    delete FMenu;
    FMenu = new QMenu(this);
    widgets::setName(FMenu, "pmKonfigurer");
    for (const auto& [key, caption] : entries) {
        QAction* a = FMenu->addAction(caption);
        // Action names are miKonfigurerNavn for '#' and miKonfigurer plus the key otherwise, e.g.
        // miKonfigurerI.
        a->setObjectName(QStringLiteral("miKonfigurer") + (key == u'#' ? QStringLiteral("Navn") : QString(QChar(key))));
        a->setData(QString(QChar(key)));
        const char16_t k = key;
        // Queued, so the menu is closed before a dialog opens.
        connect(a, &QAction::triggered, this, [onChoice, k] { onChoice(k); }, Qt::QueuedConnection);
    }
    // Not modal: the menu does not block an automated run.
    FMenu->popup(under->mapToGlobal(QPoint(0, under->height())));
}

void TFormProduktKonfig::runSub(const std::function<void()>& action) {
    // This dialog steps aside while the sub-dialog runs. Hiding a dialog
    // ends the loop of its exec(); exec() below sees FReopen and shows it
    // again, modal as before, with the draft kept.
    const bool shown = isVisible();
    // Recorded so that a dialog already hidden before the call is not shown afterwards.
    if (shown) {
        // FReopen is set only inside exec, whose loop then restarts the modal run.
        if (FInExec) FReopen = true;
        hide();
    }
    // A failing action shows its message under this dialog's title instead of leaving runSub, so
    // the dialog is shown again either way.
    try {
        action();
    } catch (const mirvo::utils::EKavelin& e) {
        widgets::showError(this, windowTitle(), qs(e.message()));
    } catch (const std::exception& e) {
        widgets::showError(this, windowTitle(), QString::fromStdString(mirvo::utils::failureText(e)));
    }
    // Outside exec the dialog is shown again here; inside exec the loop there does it.
    if (shown && !FInExec) show();
    // Lets pending events, such as the ended modal loop, run before returning.
    QApplication::processEvents();
}

int TFormProduktKonfig::exec() {
    FInExec = true;
    int result;
    // QDialog::exec also returns when runSub hides the dialog; FReopen tells that apart from OK or
    // Avbryt, and the loop then runs exec again.
    do {
        FReopen = false;
        result = QDialog::exec();
    } while (FReopen);
    FInExec = false;
    return result;
}

void TFormProduktKonfig::nyttProdukt() {
    if (readOnly()) return;
    runSub([this] {
        // Null means Avbryt; otherwise the product is already in the draft and gets a row at the
        // end.
        if (ui::config::TProduktOppsett* p = createProdukt(this, FList->draft())) {
            FList->add(*p);
            laIngenProdukter->hide();
        }
    });
}

void TFormProduktKonfig::fellesMenuClick(char16_t key) {
    // Report settings of the common configuration, chosen by key from fellesKonfigurerMenu.
    runSub([&] { editRapportOppsett(this, key, FList->draft().common().rapportOppsettListe(), readOnly()); });
}

bool TFormProduktKonfig::saveAndActivate() {
    if (readOnly()) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every exit, including the early return and any
    // exception passing through.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    try {
        FList->draft().save();
    } catch (const mirvo::utils::EKavelin& e) {
        // Nothing was written: the dialog stays open with the draft.
        widgets::showError(this, QStringLiteral("Advarsel!"), qs(e.message()));
        return false;
    }
    try {
        // A reload failure only warns, since the draft is already saved, and the dialog still
        // closes accepted.
        if (FSetup.live) FSetup.live->load();
    } catch (const mirvo::utils::EKavelin& e) {
        widgets::showError(this, QStringLiteral("Advarsel!"), qs(e.message()));
    }
    QDialog::accept();
    return true;
}

void TFormProduktKonfig::reject() {
    if (!readOnly() && FList->draft().isChanged()) {
        // Yes saves and closes only if saving works, No closes without saving, and any other
        // answer returns.
        switch (widgets::askQuestion(this, QStringLiteral("Advarsel!"),
                            QStringLiteral("Det er foretatt endringer av oppsettet. Skal disse lagres og aktiveres?"),
                            true)) {
            case QMessageBox::Yes: saveAndActivate(); return;
            case QMessageBox::No: break;
            default: return;  // stays open
        }
    }
    QDialog::reject();
}

bool editProdCfg(QWidget* parent, TProdCfgSetup setup) {
    // setup is copied into the dialog, so markNotSaved is still available here afterwards.
    TFormProduktKonfig dlg(setup, parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    // Admin and Developer only get the configuration marked as not saved; other modes are asked to
    // register it.
    if (setup.appMode == TAppMode::Admin || setup.appMode == TAppMode::Developer) {
        if (setup.markNotSaved) setup.markNotSaved();
    } else {
        askRegisterCfg(parent, TRegCfgSetup{setup.markNotSaved});
    }
    return true;
}

}  // namespace mirvo::dlg
