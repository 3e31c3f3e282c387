// Two small dialogs of the product list: a new product, blank or copied
// from a template of the draft ("Mirvo  -  Opprett nytt produkt"), and a
// product's new name ("Mirvo - Endre produktnavn").
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mirvo::ui::config {
class TProduktOppsett;
class TProduktOppsettListe;
}

namespace mirvo::dlg {

class TFormNyttProdukt : public QDialog {
    Q_OBJECT
public:
    explicit TFormNyttProdukt(const ui::config::TProduktOppsettListe& draft, QWidget* parent = nullptr);

    QLineEdit* edProduktnavn = nullptr;
    QRadioButton* rbNedbetalingslaan = nullptr;
    QRadioButton* rbRammekreditt = nullptr;
    QComboBox* cbMal = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // 1 (Nedbetalingslån) or 2 (Rammekreditt).
    int produktgruppe() const;
    // The template's product ID; 0 for none.
    int32_t mal() const;
    // An empty name is refused; the dialog stays open.
    void accept() override;

private:
    void updateMalListen();

    // "ID=description" of the draft's products, per group.
    std::vector<std::u16string> FNedbetalingslaanList;
    std::vector<std::u16string> FRammelaanList;
};

// The new product, added to the draft; none after Avbryt.
ui::config::TProduktOppsett* createProdukt(QWidget* parent, ui::config::TProduktOppsettListe& draft);

class TFormName : public QDialog {
    Q_OBJECT
public:
    TFormName(const ui::config::TProduktOppsett& product, bool readOnly, QWidget* parent = nullptr);
    QFrame* pnEdit = nullptr;
    QLineEdit* edNaavaerende = nullptr;
    QLineEdit* edNyttNavn = nullptr;
    QFrame* pnButtons = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

// True after OK, with the new description set.
bool editProduktNavn(QWidget* parent, ui::config::TProduktOppsett& product, bool readOnly);

}  // namespace mirvo::dlg
