// The product dialog "Mirvo  -  Produktoppsett": the bank's products in
// their order, each entry with its name, group and the buttons Konfigurer,
// move up, move down and delete, the fixed entry of the common
// configuration, and "Nytt produkt".
//
// All editing happens on a draft read fresh from the configuration file.
// Nothing reaches the file or the live product list until the user
// confirms; then the draft is written (atomically, into the file the
// application state names for saving) and the live list is read again.
// When the configuration is read-only every sub-dialog still opens to look,
// but nothing can change and nothing is written.
#pragma once

#include <QDialog>
#include <QFrame>

#include <functional>
#include <memory>
#include <vector>

#include "app/ui/settings/app_state.h"

class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

// The configuration model's headers are not read by moc (it cannot parse
// their Norwegian identifiers): forward declarations only.
namespace mirvo::ui::config {
class TProduktOppsett;
class TProduktOppsettListe;
enum class TProduktGruppe;
}

namespace mirvo::dlg {

struct TProdCfgSetup {
    // The configuration file: read (false) for the draft, written (true) on
    // save.
    std::function<std::u16string(bool forSave)> fileName;
    // The program's product list, read again after a save; may be none.
    ui::config::TProduktOppsettListe* live = nullptr;
    bool readOnly = false;
    mirvo::ui::settings::TAppMode appMode = mirvo::ui::settings::TAppMode::Normal;
    int32_t cfgID = 0;
    // saveCfgState(cfgID, false): the server's copy is out of date.
    std::function<void()> markNotSaved;
};

class TFormProduktKonfig;

// One product entry, a row of the dialog; its tag (property "productID") is
// the product's ID.
class TFrameProdCfgItem : public QFrame {
    Q_OBJECT
public:
    TFrameProdCfgItem(QWidget* parent, int32_t productID);
    int32_t productID() const { return FProductID; }
    QLabel* txProduktBeskr = nullptr;
    QLabel* txProduktGruppe = nullptr;
    QPushButton* btnKonfigurer = nullptr;
    QPushButton* btnMoveUp = nullptr;
    QPushButton* btnMoveDown = nullptr;
    QPushButton* btnDelete = nullptr;

private:
    int32_t FProductID;
};

// The draft and its entries; entry positions and draft positions are the
// same at all times.
class TProdCfgList {
public:
    TProdCfgList(TFormProduktKonfig& owner, const TProdCfgSetup& setup);
    ~TProdCfgList();

    ui::config::TProduktOppsettListe& draft() const { return *FDraft; }
    size_t count() const { return FItems.size(); }
    TFrameProdCfgItem& getItem(size_t index) const { return *FItems.at(index); }
    TFrameProdCfgItem& add(const ui::config::TProduktOppsett& product);
    // The position of the entry with the product ID, or of the entry that
    // holds the control; -1 when none.
    int indexOf(int32_t productID) const;
    int indexOf(const QWidget* control) const;
    TFrameProdCfgItem* findFrame(const QWidget* control) const;
    ui::config::TProduktOppsett* findProd(const QWidget* control) const;
    void switchItems(size_t a, size_t b);
    void updateBtns();

    void moveUpClick(TFrameProdCfgItem& entry);
    void moveDownClick(TFrameProdCfgItem& entry);
    void deleteClick(TFrameProdCfgItem& entry);
    // The entry's "Konfigurer" menu under its button.
    void btnKonfigurerClick(TFrameProdCfgItem& entry);
    // One entry of that menu, by its key ("#", "I", "N", "F", "M", "V",
    // "T", "B").
    void konfigurerMenuClick(TFrameProdCfgItem& entry, char16_t key);

private:
    TFormProduktKonfig& FOwner;
    std::vector<TFrameProdCfgItem*> FItems;
    int32_t FCreateCounter = 0;
    std::unique_ptr<ui::config::TProduktOppsettListe> FDraft;
};

// The keys and captions of an entry's "Konfigurer" menu for the group.
std::vector<std::pair<char16_t, QString>> konfigurerMenu(ui::config::TProduktGruppe group);
// Those of the common configuration's entry.
std::vector<std::pair<char16_t, QString>> fellesKonfigurerMenu();

class TFormProduktKonfig : public QDialog {
    Q_OBJECT
public:
    // Fails (the dialog does not open) when the file cannot be read.
    explicit TFormProduktKonfig(TProdCfgSetup setup, QWidget* parent = nullptr);
    ~TFormProduktKonfig() override;

    TProdCfgList& list() { return *FList; }
    const TProdCfgSetup& setup() const { return FSetup; }
    bool readOnly() const { return FSetup.readOnly; }

    QWidget* pnList = nullptr;
    QLabel* laIngenProdukter = nullptr;
    QFrame* cfgItemFelles = nullptr;
    QPushButton* btnFellesKonfigurer = nullptr;
    QFrame* pnButtons = nullptr;
    QPushButton* btnAktiver = nullptr;
    QPushButton* btnAvbryt = nullptr;
    QPushButton* btnNyttProdukt = nullptr;
    // The last "Konfigurer" menu opened (for tests and tools).
    QMenu* konfigurerMenuWidget() const { return FMenu; }

    // "Nytt produkt": the new-product dialog over the draft.
    void nyttProdukt();
    // One entry of the common configuration's menu.
    void fellesMenuClick(char16_t key);
    // Writes the draft and reads the live list again; closes with OK.
    // False (after an error box, the dialog open) when writing fails.
    bool saveAndActivate();
    // Avbryt, Escape and the close button: a changed draft is offered for
    // saving first (Ja, Nei, Avbryt).
    void reject() override;
    // Runs modally until closed; a sub-dialog that hides this one does not
    // end it.
    int exec() override;

private:
    friend class TProdCfgList;
    void showMenu(QPushButton* under, const std::vector<std::pair<char16_t, QString>>& entries,
                  std::function<void(char16_t)> onChoice);
    // Runs a sub-dialog with this one hidden, then shows this one again;
    // the sub-dialog's failures are shown here.
    void runSub(const std::function<void()>& action);

    TProdCfgSetup FSetup;
    QVBoxLayout* FListLayout = nullptr;
    QMenu* FMenu = nullptr;
    std::unique_ptr<TProdCfgList> FList;
    bool FInExec = false;
    // Hiding ended exec()'s loop for a sub-dialog: exec() runs on.
    bool FReopen = false;
};

// Runs the product dialog. True when the draft was saved and activated;
// then the admin modes mark the server's copy out of date and the user
// modes offer the registration.
bool editProdCfg(QWidget* parent, TProdCfgSetup setup);

}  // namespace mirvo::dlg
