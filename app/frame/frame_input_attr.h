// The attribute editor of the input-window editor: the attributes of the
// focused field in panels stacked from the top (header, text and position,
// the panel of the field's kind, initial value, event script, help).
//
// Every change of a control restarts a 1000 ms timer (unless the editor is
// being filled); leaving a control while the timer runs fires it at once,
// and so does flushPending (the dialog's OK, so the last edit is never
// lost). The timer calls FOnChange, which applies the attributes to the
// field.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;

namespace mirvo::ui::config {
class TInputElementOppsett;
}

namespace mirvo::frame {

class TFrameInputAttr : public QWidget {
    Q_OBJECT
public:
    explicit TFrameInputAttr(QWidget* parent = nullptr);

    // Fills every control from the field; reports no change meanwhile.
    void showAttributes(const ui::config::TInputElementOppsett& field);
    // Writes every control into the field through its setters (only real
    // changes mark it). An ID that cannot be an element name is refused
    // with a message and the stored one shown again. When the kind changed,
    // the editor is filled again for the new kind.
    void applyAttributes(ui::config::TInputElementOppsett& field);

    void lockUpdate();
    void unlockUpdate();
    // Fires a running change timer now.
    void flushPending();
    bool changePending() const { return changeTimer.isActive(); }

    std::function<void()> FOnChange;
    QTimer changeTimer;

    // header
    QLineEdit* edID = nullptr;
    QComboBox* cbElementtype = nullptr;
    QComboBox* cbStatus = nullptr;
    QComboBox* cbStdVerdiInput = nullptr;
    QComboBox* cbBruksomraade = nullptr;
    // text and position
    QLineEdit* edLabel = nullptr;
    QSpinBox* edLabelPosX = nullptr;
    QSpinBox* edLabelPosY = nullptr;
    QSpinBox* edFeltPosX = nullptr;
    QSpinBox* edFeltPosY = nullptr;
    QSpinBox* edFeltDimB = nullptr;
    QSpinBox* edFeltDimH = nullptr;
    QComboBox* cbFeltjustering = nullptr;
    QSpinBox* edMaxTegn = nullptr;
    QLineEdit* edEnhetstekst = nullptr;
    QSpinBox* edEnhPosX = nullptr;
    QSpinBox* edEnhPosY = nullptr;
    QSpinBox* edPanelDimB = nullptr;
    QSpinBox* edPanelDimH = nullptr;
    QComboBox* cbPlassering = nullptr;
    // numeric
    QComboBox* cbFormat = nullptr;
    QComboBox* cbDesimaler = nullptr;
    QComboBox* cbFortegn = nullptr;
    QComboBox* cbVisNullverdi = nullptr;
    // mask
    QLineEdit* edMaske = nullptr;
    QLineEdit* edLovligeTegn = nullptr;
    QComboBox* cbLagres = nullptr;
    // date
    QLineEdit* edDatomaske = nullptr;
    // period
    QCheckBox* chkAntAar = nullptr;
    QCheckBox* chkMaaneder = nullptr;
    QCheckBox* chkDager = nullptr;
    // choices
    QTableWidget* grdValgliste = nullptr;
    // initial value, event script, help
    QLineEdit* edInitVerdi = nullptr;
    QPlainTextEdit* edEventScript = nullptr;
    QLineEdit* edHjelpID = nullptr;

    QWidget* pnHeader = nullptr;
    QWidget* pnTekstPos = nullptr;
    QWidget* pnNumerisk = nullptr;
    QWidget* pnMaske = nullptr;
    QWidget* pnDato = nullptr;
    QWidget* pnPeriode = nullptr;
    QWidget* pnValg = nullptr;
    QWidget* pnInitVerdi = nullptr;
    QWidget* pnEvent = nullptr;
    QWidget* pnHjelp = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void editChange();
    void changeTimerTimer();
    void showPanelsFor(int kind);
    void setChoiceRows(const ui::config::TInputElementOppsett& field);
    std::vector<std::u16string> choiceLinesShown() const;
    void ensureEmptyLastRow();
    void watch(QWidget* control);

    int FUpdating = 0;
};

}  // namespace mirvo::frame
