/*
 * An editor for one input element's attributes, built as a stack of form panels. showPanelsFor
 * shows only the panels for the element's kind: number, mask, date, period or choices.
 * showAttributes loads a TInputElementOppsett into the controls, and applyAttributes writes the
 * controls back into it. Each user edit restarts a one-second timer; when the timer fires, or
 * focus leaves a watched control while a change is pending, FOnChange is called. FUpdating counts
 * nested loads, and while it is above zero, control signals do not start the timer. The choice
 * grid keeps an empty row at its end, and Delete or Insert removes or inserts a row.
 */
#include "app/frame/frame_input_attr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/ui/config/input_attr_format.h"
#include "app/ui/config/input_oppsett.h"
#include "app/ui/qt_text.h"
#include "app/widgets/msgbox.h"
#include "app/widgets/widget_names.h"

namespace mirvo::frame {

using widgets::setName;
using mirvo::ui::qs;
using ui::config::TCtrlKind;

namespace {

QString text(const std::u16string& s) { return qs(s); }
std::u16string value(const QLineEdit* e) { return e->text().toStdU16String(); }

// Each entry carries its integer value as item data, so callers read and write values, never
// captions or indexes.
QComboBox* choice(QWidget* parent, const char* name, std::initializer_list<std::pair<int, const char*>> entries) {
    auto* c = new QComboBox(parent);
    setName(c, name);
    for (auto [v, caption] : entries) c->addItem(QString::fromUtf8(caption), v);
    return c;
}

// A value with no entry gives findData -1, which leaves the box with no selection.
void setChoice(QComboBox* c, int v) { c->setCurrentIndex(c->findData(v)); }
// Example: with no selection, choiceValue(cbDesimaler, 0) answers 0 whatever the caption list
// holds.
int choiceValue(const QComboBox* c, int fallback) { return c->currentIndex() < 0 ? fallback : c->currentData().toInt(); }

QSpinBox* number(QWidget* parent, const char* name) {
    auto* s = new QSpinBox(parent);
    setName(s, name);
    // All number fields share this range, including sizes and positions.
    s->setRange(-99999, 999999);
    return s;
}

// Both spin boxes are reparented into one row widget, so the form row holds a pair.
QWidget* pair(QWidget* parent, QSpinBox* a, QSpinBox* b) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    a->setParent(w);
    b->setParent(w);
    h->addWidget(a);
    h->addWidget(b);
    return w;
}

QWidget* panel(QWidget* parent, const char* name, QFormLayout*& form) {
    auto* p = new QWidget(parent);
    setName(p, name);
    form = new QFormLayout(p);
    form->setContentsMargins(4, 2, 4, 2);
    return p;
}

QLineEdit* line(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    setName(e, name);
    return e;
}

}  // namespace

TFrameInputAttr::TFrameInputAttr(QWidget* parent) : QWidget(parent) {
    setName(this, "frameInputAttr");
    // The timer repeats, but changeTimerTimer stops it, so it fires once after each one-second
    // pause in editing.
    changeTimer.setInterval(1000);
    changeTimer.setSingleShot(false);
    changeTimer.stop();
    connect(&changeTimer, &QTimer::timeout, this, &TFrameInputAttr::changeTimerTimer);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QFormLayout* f = nullptr;

    // panel() sets f to the new panel's form, so each following addRow goes to that panel.
    pnHeader = panel(this, "pnHeader", f);
    edID = line(pnHeader, "edID");
    f->addRow(QStringLiteral("ID"), edID);
    cbElementtype = choice(pnHeader, "cbElementtype",
                           {{1, "Tekst"}, {2, "Numerisk"}, {3, "Maske"}, {4, "Dato"}, {5, "Periode"},
                            {6, "Nedtr.liste"}, {7, "Valgliste"}, {8, "Ja/Nei"}, {9, "Memo"}});
    f->addRow(QStringLiteral("Elementtype"), cbElementtype);
    cbStatus = choice(pnHeader, "cbStatus", {{2, "Skjult"}, {3, "Låst verdi"}, {4, "Redigerbar"}});
    f->addRow(QStringLiteral("Status"), cbStatus);
    cbStdVerdiInput = choice(pnHeader, "cbStdVerdiInput", {{0, "Nei"}, {1, "Ja"}});
    f->addRow(QStringLiteral("Std.verdi input"), cbStdVerdiInput);
    cbBruksomraade = choice(pnHeader, "cbBruksomraade", {{0, "Beregning"}, {1, "Generelt"}});
    f->addRow(QStringLiteral("Bruksområde"), cbBruksomraade);

    pnTekstPos = panel(this, "pnTekstPos", f);
    edLabel = line(pnTekstPos, "edLabel");
    edLabel->setMaxLength(100);
    f->addRow(QStringLiteral("Label"), edLabel);
    edLabelPosX = number(pnTekstPos, "edLabelPosX");
    edLabelPosY = number(pnTekstPos, "edLabelPosY");
    f->addRow(QStringLiteral("Label pos. (x,y)"), pair(pnTekstPos, edLabelPosX, edLabelPosY));
    edFeltPosX = number(pnTekstPos, "edFeltPosX");
    edFeltPosY = number(pnTekstPos, "edFeltPosY");
    f->addRow(QStringLiteral("Feltpos. (x,y)"), pair(pnTekstPos, edFeltPosX, edFeltPosY));
    edFeltDimB = number(pnTekstPos, "edFeltDimB");
    edFeltDimH = number(pnTekstPos, "edFeltDimH");
    f->addRow(QStringLiteral("Feltstr. (b,h)"), pair(pnTekstPos, edFeltDimB, edFeltDimH));
    cbFeltjustering = choice(pnTekstPos, "cbFeltjustering", {{0, "Venstre"}, {1, "Høgre"}});
    f->addRow(QStringLiteral("Feltjustering"), cbFeltjustering);
    edMaxTegn = number(pnTekstPos, "edMaxTegn");
    f->addRow(QStringLiteral("Max. tegn"), edMaxTegn);
    edEnhetstekst = line(pnTekstPos, "edEnhetstekst");
    f->addRow(QStringLiteral("Enhetstekst"), edEnhetstekst);
    edEnhPosX = number(pnTekstPos, "edEnhPosX");
    edEnhPosY = number(pnTekstPos, "edEnhPosY");
    f->addRow(QStringLiteral("Enh.pos. (x,y)"), pair(pnTekstPos, edEnhPosX, edEnhPosY));
    edPanelDimB = number(pnTekstPos, "edPanelDimB");
    // The panel width is shown but cannot be typed in, yet applyAttributes still writes it back.
    edPanelDimB->setReadOnly(true);
    edPanelDimH = number(pnTekstPos, "edPanelDimH");
    f->addRow(QStringLiteral("Paneldim. (b,h)"), pair(pnTekstPos, edPanelDimB, edPanelDimH));
    cbPlassering = choice(pnTekstPos, "cbPlassering", {{1, "Ny linje"}});
    // There is only one placement, and applyAttributes always stores flNewLine.
    cbPlassering->setEnabled(false);
    f->addRow(QStringLiteral("Plassering"), cbPlassering);

    pnNumerisk = panel(this, "pnNumerisk", f);
    cbFormat = choice(pnNumerisk, "cbFormat", {{0, "Ingen skilletegn"}, {1, "Tusenskille"}});
    f->addRow(QStringLiteral("Format"), cbFormat);
    cbDesimaler = choice(pnNumerisk, "cbDesimaler", {{0, "Nei"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}});
    f->addRow(QStringLiteral("Desimaler"), cbDesimaler);
    cbFortegn = choice(pnNumerisk, "cbFortegn", {{0, "Kun positive tall"}, {1, "Tillatt negative tall"}});
    f->addRow(QStringLiteral("Fortegn"), cbFortegn);
    cbVisNullverdi = choice(pnNumerisk, "cbVisNullverdi", {{0, "Nei"}, {1, "Ja"}});
    f->addRow(QStringLiteral("Vis nullverdi"), cbVisNullverdi);

    pnMaske = panel(this, "pnMaske", f);
    edMaske = line(pnMaske, "edMaske");
    f->addRow(QStringLiteral("Input format/maske"), edMaske);
    edLovligeTegn = line(pnMaske, "edLovligeTegn");
    f->addRow(QStringLiteral("Lovlige tegn"), edLovligeTegn);
    cbLagres = choice(pnMaske, "cbLagres", {{0, "uten masketegn"}, {1, "med masketegn"}});
    cbLagres->setEnabled(false);
    f->addRow(QStringLiteral("Lagres"), cbLagres);

    pnDato = panel(this, "pnDato", f);
    edDatomaske = line(pnDato, "edDatomaske");
    f->addRow(QStringLiteral("Datomaske"), edDatomaske);

    pnPeriode = panel(this, "pnPeriode", f);
    auto* boxes = new QWidget(pnPeriode);
    auto* bh = new QHBoxLayout(boxes);
    bh->setContentsMargins(0, 0, 0, 0);
    chkAntAar = new QCheckBox(QStringLiteral("Ant år"), boxes);
    setName(chkAntAar, "chkAntAar");
    chkMaaneder = new QCheckBox(QStringLiteral("Måneder"), boxes);
    setName(chkMaaneder, "chkMaaneder");
    chkDager = new QCheckBox(QStringLiteral("Dager"), boxes);
    setName(chkDager, "chkDager");
    for (QCheckBox* c : {chkAntAar, chkMaaneder, chkDager}) bh->addWidget(c);
    f->addRow(QStringLiteral("Subfelt"), boxes);

    pnValg = panel(this, "pnValg", f);
    grdValgliste = new QTableWidget(1, 2, pnValg);
    setName(grdValgliste, "grdValgliste");
    grdValgliste->setHorizontalHeaderLabels({QStringLiteral("Verdi"), QStringLiteral("Evt mapping")});
    grdValgliste->horizontalHeader()->setStretchLastSection(true);
    grdValgliste->verticalHeader()->hide();
    grdValgliste->setMinimumHeight(110);
    f->addRow(QStringLiteral("Valgliste"), grdValgliste);

    pnInitVerdi = panel(this, "pnInitVerdi", f);
    edInitVerdi = line(pnInitVerdi, "edInitVerdi");
    f->addRow(QStringLiteral("Initialiseringsverdi"), edInitVerdi);

    pnEvent = panel(this, "pnEvent", f);
    edEventScript = new QPlainTextEdit(pnEvent);
    setName(edEventScript, "edEventScript");
    edEventScript->setLineWrapMode(QPlainTextEdit::NoWrap);
    edEventScript->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edEventScript->setMinimumHeight(90);
    f->addRow(new QLabel(QStringLiteral("Eventbehandling (javascript)"), pnEvent));
    f->addRow(edEventScript);

    pnHjelp = panel(this, "pnHjelp", f);
    edHjelpID = line(pnHjelp, "edHjelpID");
    f->addRow(QStringLiteral("Hjelp ID"), edHjelpID);

    // Panels stack in this order; the stretch below keeps them at the top.
    for (QWidget* p : {pnHeader, pnTekstPos, pnNumerisk, pnMaske, pnDato, pnPeriode, pnValg, pnInitVerdi, pnEvent, pnHjelp})
        layout->addWidget(p);
    layout->addStretch();

    // Every control reports its changes; "Feltjustering" too, so a new
    // alignment does not wait for another attribute's change.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // The line edits inside spin and combo boxes are skipped, because valueChanged and
        // currentIndexChanged report their changes.
        if (qobject_cast<QSpinBox*>(e->parentWidget()) || qobject_cast<QComboBox*>(e->parentWidget())) continue;
        // textEdited fires only for user typing, not for setText, so loading does not count as an
        // edit.
        connect(e, &QLineEdit::textEdited, this, &TFrameInputAttr::editChange);
        watch(e);
    }
    for (QSpinBox* s : findChildren<QSpinBox*>()) {
        // valueChanged and currentIndexChanged also fire on programmatic changes; editChange
        // ignores these while FUpdating is above zero.
        connect(s, &QSpinBox::valueChanged, this, &TFrameInputAttr::editChange);
        watch(s);
    }
    for (QComboBox* c : findChildren<QComboBox*>()) {
        connect(c, &QComboBox::currentIndexChanged, this, &TFrameInputAttr::editChange);
        watch(c);
    }
    for (QCheckBox* c : findChildren<QCheckBox*>()) {
        connect(c, &QCheckBox::toggled, this, &TFrameInputAttr::editChange);
        watch(c);
    }
    connect(edEventScript, &QPlainTextEdit::textChanged, this, &TFrameInputAttr::editChange);
    watch(edEventScript);
    connect(grdValgliste, &QTableWidget::cellChanged, this, [this] {
        // cellChanged also fires for setItem during setChoiceRows, and this guard drops those.
        if (FUpdating > 0) return;
        ensureEmptyLastRow();
        editChange();
    });
    watch(grdValgliste);
    grdValgliste->installEventFilter(this);
}

void TFrameInputAttr::watch(QWidget* control) { control->installEventFilter(this); }

bool TFrameInputAttr::eventFilter(QObject* watched, QEvent* event) {
    // Leaving any watched control reports a pending change at once instead of after the pause.
    if (event->type() == QEvent::FocusOut && changeTimer.isActive()) flushPending();
    // While a cell is edited its keys go to the cell editor, not here.
    if (watched == grdValgliste && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int row = grdValgliste->currentRow();
        // Delete removes the current row and then restores the empty last row if the removed row
        // was it.
        if (key->key() == Qt::Key_Delete && row >= 0) {
            grdValgliste->removeRow(row);
            ensureEmptyLastRow();
            editChange();
            // Returning true keeps the grid from handling the key itself.
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            // The new row goes above the current row, or at the top when there is no current row.
            grdValgliste->insertRow(std::max(row, 0));
            editChange();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrameInputAttr::lockUpdate() {
    // Only the first lock turns painting off. For example, two locks need two unlocks before
    // updates come back on.
    if (FUpdating++ == 0) setUpdatesEnabled(false);
}

void TFrameInputAttr::unlockUpdate() {
    // An unlock at zero does nothing, so unbalanced calls cannot drive the counter negative.
    if (FUpdating > 0 && --FUpdating == 0) setUpdatesEnabled(true);
}

void TFrameInputAttr::editChange() {
    // The timer is stopped first, so each edit restarts the second. A programmatic change stops
    // the timer without restarting it, which drops any pending notification.
    changeTimer.stop();
    if (FUpdating > 0) return;
    changeTimer.start();
}

void TFrameInputAttr::changeTimerTimer() {
    changeTimer.stop();
    // With no FOnChange set, the pause passes silently.
    if (FOnChange) FOnChange();
}

void TFrameInputAttr::flushPending() {
    // Nothing happens unless a change is pending.
    if (changeTimer.isActive()) changeTimerTimer();
}

void TFrameInputAttr::showPanelsFor(int kind) {
    // The header, text, start-value, event and help panels are not touched here and stay visible.
    const auto k = TCtrlKind(kind);
    pnNumerisk->setVisible(k == TCtrlKind::ckNum);
    pnMaske->setVisible(k == TCtrlKind::ckMask);
    pnDato->setVisible(k == TCtrlKind::ckDatetime);
    pnPeriode->setVisible(k == TCtrlKind::ckPeriod);
    // The choice grid shows for every kind that hasChoices accepts, not for a single kind.
    pnValg->setVisible(ui::config::hasChoices(k));
}

void TFrameInputAttr::ensureEmptyLastRow() {
    const int n = grdValgliste->rowCount();
    // The last row counts as empty when both cells are missing or blank. With zero rows it is not,
    // so a row is added and the grid never ends up with no rows.
    const bool lastEmpty = n > 0 && (!grdValgliste->item(n - 1, 0) || grdValgliste->item(n - 1, 0)->text().isEmpty()) &&
                           (!grdValgliste->item(n - 1, 1) || grdValgliste->item(n - 1, 1)->text().isEmpty());
    if (!lastEmpty) {
        // Raising FUpdating keeps any cellChanged from this insertion from being taken as an edit.
        ++FUpdating;
        grdValgliste->insertRow(n);
        --FUpdating;
    }
}

void TFrameInputAttr::setChoiceRows(const ui::config::TInputElementOppsett& field) {
    const auto rows = ui::config::choiceRows(field.inputChoices());
    // The old items are cleared before the rows are resized, so no cell from the previous element
    // remains.
    grdValgliste->clearContents();
    grdValgliste->setRowCount(int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        grdValgliste->setItem(int(i), 0, new QTableWidgetItem(text(rows[i].value)));
        grdValgliste->setItem(int(i), 1, new QTableWidgetItem(text(rows[i].mapping)));
    }
    // A list whose last stored choice is filled gets one blank row for typing a new value.
    ensureEmptyLastRow();
}

std::vector<std::u16string> TFrameInputAttr::choiceLinesShown() const {
    std::vector<ui::config::TChoiceRow> rows;
    for (int r = 0; r < grdValgliste->rowCount(); ++r) {
        // A missing cell reads as an empty string, so the trailing blank row passes to choiceLines
        // as two empty texts.
        auto cell = [&](int c) { return grdValgliste->item(r, c) ? grdValgliste->item(r, c)->text().toStdU16String() : std::u16string(); };
        rows.push_back({cell(0), cell(1)});
    }
    return ui::config::choiceLines(rows);
}

void TFrameInputAttr::showAttributes(const ui::config::TInputElementOppsett& f) {
    // The lock makes editChange ignore the signals from the setters below. Stopping the timer
    // drops a change still pending for the element shown before, unless flushPending ran first.
    lockUpdate();
    changeTimer.stop();
    setVisible(true);
    edID->setText(text(f.ID()));
    setChoice(cbElementtype, int(f.kind()));
    setChoice(cbStatus, int(f.state()));
    setChoice(cbStdVerdiInput, f.showInDefaultValuesDlg() ? 1 : 0);
    // "Beregning" has value 0, so a DLL calculation field selects 0.
    setChoice(cbBruksomraade, f.isDLLCalcField() ? 0 : 1);
    edLabel->setText(text(f.labelText()));
    edLabelPosX->setValue(f.labelPos().X);
    edLabelPosY->setValue(f.labelPos().Y);
    edFeltPosX->setValue(f.inputPos().X);
    edFeltPosY->setValue(f.inputPos().Y);
    edFeltDimB->setValue(f.inputDim().w);
    edFeltDimH->setValue(f.inputDim().h);
    setChoice(cbFeltjustering, f.inputAlign() == ui::config::TAlignment::taRightJustify ? 1 : 0);
    edMaxTegn->setValue(f.inputMaxLength());
    edEnhetstekst->setText(text(f.unitText()));
    edEnhPosX->setValue(f.unitPos().X);
    edEnhPosY->setValue(f.unitPos().Y);
    edPanelDimB->setValue(f.panelDim().w);
    edPanelDimH->setValue(f.panelDim().h);
    // Only one placement exists, so it is selected whatever the element holds.
    setChoice(cbPlassering, 1);
    showPanelsFor(int(f.kind()));
    switch (f.kind()) {
        case TCtrlKind::ckNum: {
            // The format text is parsed into separate choices, and the combo boxes then select
            // their values.
            const ui::config::TNumFormat n = ui::config::readNumFmt(f.inputFmt());
            setChoice(cbFormat, n.thousands ? 1 : 0);
            setChoice(cbDesimaler, n.decimals);
            setChoice(cbFortegn, n.negative ? 1 : 0);
            setChoice(cbVisNullverdi, n.showZero ? 1 : 0);
            break;
        }
        case TCtrlKind::ckMask: {
            const ui::config::TMaskFormat m = ui::config::readMaskFmt(f.inputFmt());
            edMaske->setText(text(m.mask));
            edLovligeTegn->setText(text(m.legal));
            break;
        }
        case TCtrlKind::ckDatetime: edDatomaske->setText(text(f.inputFmt())); break;
        case TCtrlKind::ckPeriod: {
            const ui::config::TPeriodFormat p = ui::config::readPeriodFmt(f.inputFmt());
            chkAntAar->setChecked(p.years);
            chkMaaneder->setChecked(p.months);
            chkDager->setChecked(p.days);
            break;
        }
        default:
            // Other kinds without choices leave the grid as it was, but its panel is hidden.
            if (ui::config::hasChoices(f.kind())) setChoiceRows(f);
            break;
    }
    edInitVerdi->setText(text(f.defaultValue()));
    edEventScript->setPlainText(text(f.eventScript()));
    edHjelpID->setText(text(f.helpID()));
    // The matching unlock turns painting back on once all controls hold the element's values.
    unlockUpdate();
}

void TFrameInputAttr::applyAttributes(ui::config::TInputElementOppsett& f) {
    changeTimer.stop();
    // With no entry selected, the element keeps its current kind.
    const int kind = choiceValue(cbElementtype, int(f.kind()));
    const bool kindChanged = kind != int(f.kind());
    const std::u16string id = value(edID);
    // A changed ID is stored only if it is valid. Otherwise the edit box shows the old ID again
    // and a warning names the rejected text, while the other attributes are still applied.
    if (id != f.ID()) {
        if (ui::config::isValidElementID(id)) {
            f.setID(id);
        } else {
            ++FUpdating;
            edID->setText(text(f.ID()));
            --FUpdating;
            widgets::showError(this, QStringLiteral("Advarsel!"),
                           QStringLiteral("\"%1\" kan ikke brukes som ID. En ID må begynne med en bokstav eller "
                                          "\"_\" og kan ellers bare inneholde bokstaver, sifre, \"_\", \"-\" og \".\".")
                               .arg(qs(id)));
        }
    }
    // The kind is set before the switch below, so the format is composed for the newly chosen
    // kind.
    f.setKind(TCtrlKind(kind));
    f.setState(ui::config::TCtrlState(choiceValue(cbStatus, int(f.state()))));
    f.setShowInDefaultValuesDlg(choiceValue(cbStdVerdiInput, 0) == 1);
    f.setIsDLLCalcField(choiceValue(cbBruksomraade, 0) == 0);
    f.setPanelFlow(ui::config::TFlowKind::flNewLine);
    f.setPanelDim({edPanelDimB->value(), edPanelDimH->value()});
    f.setLabelPos({edLabelPosX->value(), edLabelPosY->value()});
    f.setLabelText(value(edLabel));
    f.setUnitPos({edEnhPosX->value(), edEnhPosY->value()});
    f.setUnitText(value(edEnhetstekst));
    f.setInputPos({edFeltPosX->value(), edFeltPosY->value()});
    f.setInputDim({edFeltDimB->value(), edFeltDimH->value()});
    f.setInputAlign(choiceValue(cbFeltjustering, 0) == 1 ? ui::config::TAlignment::taRightJustify
                                                          : ui::config::TAlignment::taLeftJustify);
    f.setInputMaxLength(edMaxTegn->value());
    switch (f.kind()) {
        case TCtrlKind::ckNum:
            // With no selection, the fallbacks give thousands separators on, zero decimals, no
            // negatives and zero shown.
            f.setInputFmt(ui::config::composeNumFmt({choiceValue(cbFormat, 1) == 1, choiceValue(cbDesimaler, 0),
                                                  choiceValue(cbFortegn, 0) == 1, choiceValue(cbVisNullverdi, 1) == 1}));
            break;
        // The mask and the legal characters are joined into one format text.
        case TCtrlKind::ckMask: f.setInputFmt(ui::config::composeMaskFmt({value(edMaske), value(edLovligeTegn)})); break;
        case TCtrlKind::ckDatetime: f.setInputFmt(value(edDatomaske)); break;
        case TCtrlKind::ckPeriod:
            f.setInputFmt(ui::config::composePeriodFmt({chkAntAar->isChecked(), chkMaaneder->isChecked(), chkDager->isChecked()}));
            break;
        default:
            // Choices are stored only for kinds that have them, and they are read from the grid as
            // it is shown.
            if (ui::config::hasChoices(f.kind())) f.setInputChoices(choiceLinesShown());
            break;
    }
    f.setDefaultValue(value(edInitVerdi));
    f.setEventScript(edEventScript->toPlainText().toStdU16String());
    f.setHelpID(value(edHjelpID));
    // After a kind change, the element is loaded again so the panels match it. Example: switching
    // from Tekst to Numerisk shows pnNumerisk, with combo values parsed from the format just
    // composed.
    if (kindChanged) showAttributes(f);
}

}  // namespace mirvo::frame
