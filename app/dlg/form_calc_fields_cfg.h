// Which results of one report list the small view, the standard view and
// the printout show: the dialog "Mirvo konfigurering -  " + title, one row
// per result with three check boxes. OK writes the boxes into the list
// through its setters, so only real changes mark the configuration.
#pragma once

#include <QDialog>

#include <string_view>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace mirvo::ui::config {
class TBeregnetOppsettListe;
class TProduktRapporterListe;
}

namespace mirvo::dlg {

// The views a column stands for; a dialog gets the sum of those it offers.
enum TCalcViews : int { cvMini = 1, cvStd = 2, cvPrint = 4, cvAll = 7, cvStdAndPrint = 6 };

// The list part: heading, column labels and one row "calcItem" + index per
// result of the list.
class TFrameCalcListCfg : public QWidget {
    Q_OBJECT
public:
    explicit TFrameCalcListCfg(QWidget* parent = nullptr);

    struct TRow {
        QWidget* panel;
        std::u16string id;
        QCheckBox* mini;
        QCheckBox* std;
        QCheckBox* print;
    };
    // One row per element of the list; columns missing from `views` are
    // disabled.
    void syncWithCfg(const ui::config::TBeregnetOppsettListe& list, int views);
    // The boxes into the list, row by row, found by the rows' result IDs.
    void commitChanges(ui::config::TBeregnetOppsettListe& list) const;
    const std::vector<TRow>& rows() const { return FRows; }

private:
    QLabel* FColumn[3] = {};
    QWidget* FRowPanel = nullptr;
    std::vector<TRow> FRows;
};

class TFormCalcFieldsCfg : public QDialog {
    Q_OBJECT
public:
    TFormCalcFieldsCfg(std::u16string_view title, const ui::config::TBeregnetOppsettListe& list, int views,
                       bool readOnly, QWidget* parent = nullptr);
    TFrameCalcListCfg* frameList = nullptr;
    QFrame* pnButtons = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

// Runs the dialog; after OK the list has the boxes' states. True after OK.
bool editCalcFieldsCfg(QWidget* parent, std::u16string_view title, ui::config::TBeregnetOppsettListe& list, int views,
                       bool readOnly);

// The dialog for the report list of a one-letter key ("N", "F", "M", "T",
// "V"); a list the product lacks is added empty. Any other key does
// nothing and answers false.
bool editRapportOppsett(QWidget* parent, char16_t key, ui::config::TProduktRapporterListe& reports, bool readOnly);

}  // namespace mirvo::dlg
