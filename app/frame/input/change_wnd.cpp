/*
 * Builds the "Changes" window as a list of dated rows, each able to edit any field of the input
 * window. loadFromConfig collects the fields a row may choose and the column where units start,
 * then, only in design mode, adds one row per field. Each TChangeArrayField places its date
 * control, field chooser, value control and delete button by shifting the field's configured
 * positions right with rowShift, so every row lines up with the column headers that columns()
 * reports. A row reports date changes, field changes and its own deletion through the owner's
 * callbacks.
 */
#include "app/frame/input/change_wnd.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "app/frame/input/input_controls.h"
#include "app/frame/input/wnd_layout.h"
#include "app/mng/data_item.h"
#include "app/ui/qt_text.h"
#include "app/widgets/widget_names.h"

namespace mirvo::frame::input {

using mirvo::ui::qs;
using ui::config::TCtrlState;

// ---- TChangeWndElements -------------------------------------------------------------

void TChangeWndElements::loadFromConfig(const ui::config::TInputOppsett& window) {
    // Kept so that addNewItem and the rows can look up field definitions later; the window
    // configuration must outlive this object.
    FDataSource = &window;
    FInLoading = true;
    clearElements();
    FAvailableItems.clear();
    // 9999 serves as a start value that the loop below lowers with std::min; it stays 9999 when no
    // place qualifies.
    FCommonUnitPos = 9999;
    for (size_t i = 0; i < window.count(); ++i) {
        const auto* place = window.place(i);
        if (!place || place->count() == 0) continue;
        const ui::config::TInputElementOppsett& first = (*place)[0];
        // Only fields whose first alternative is above csDisabled may be chosen in a row.
        if (first.state() <= TCtrlState::csDisabled) continue;
        FAvailableItems.push_back(first.ID() + u"=" + first.labelText());
        // Without unit text, 15 pixels left of the input counts as the unit edge. For example,
        // inputPos().X = 120 and no unit gives 105.
        FCommonUnitPos = std::min(FCommonUnitPos, first.unitText().empty() ? first.inputPos().X - 15 : first.unitPos().X);
    }
    // The design view shows one row per field of the window.
    if (FMode == TWndMode::wmDesigning)
        for (size_t i = 0; i < window.count(); ++i)
            if (const auto* place = window.place(i); place && place->count() > 0) addNewItem((*place)[0].ID());
    FInLoading = false;
}

TLabelAndField* TChangeWndElements::inputFieldByID(std::u16string_view id) const {
    // Searched from the end, so when several rows share an ID the one added last is returned.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if (auto* f = dynamic_cast<TLabelAndField*>(it->get()); f && f->ID() == id) return f;
    return nullptr;
}

TChangeArrayField* TChangeWndElements::addNewItem(std::u16string_view id) {
    if (!FDataSource) return nullptr;
    const ui::config::TInputElementOppsett* field = id.empty() ? nullptr : FDataSource->getInputElement(id);
    // An empty or unknown ID falls back to the window's first input; with no input at all, no row
    // is added.
    if (!field) field = FDataSource->getFirstInput();
    if (!field) return nullptr;
    return &append<TChangeArrayField>(*this, *field);
}

TChangeArrayField* TChangeWndElements::row(size_t index) const {
    return index < FItems.size() ? dynamic_cast<TChangeArrayField*>(FItems[index].get()) : nullptr;
}

namespace {
// The date control is 79 pixels plus room for its calendar button.
constexpr int kDateX = 2, kDateW = 79 + 14, kDateWDesign = 72, kColumnGap = 6;
}

int TChangeWndElements::rowShift(const ui::config::TInputElementOppsett& field) const {
    // The date column ends at 2 + 93 + 6 = 101 in normal mode and at 2 + 72 + 6 = 80 in design
    // mode. A label at X = 60 then moves right by 41. A label already past the date column is not
    // moved, because the result is never negative.
    const int dateRight = kDateX + (FMode == TWndMode::wmDesigning ? kDateWDesign : kDateW) + kColumnGap;
    return std::max(0, dateRight - field.labelPos().X);
}

TChangeWndElements::TColumns TChangeWndElements::columns() const {
    const ui::config::TInputElementOppsett* first = FDataSource ? FDataSource->getFirstInput() : nullptr;
    // With no field to measure, the columns fall back to the date edge, the end of the date column
    // (101) and a fixed 200.
    if (!first) return {kDateX, kDateX + kDateW + kColumnGap, 200};
    const int shift = rowShift(*first);
    return {kDateX, first->labelPos().X + shift, first->inputPos().X + shift};
}

std::vector<TLabelAndField*> TChangeWndElements::fields() const {
    std::vector<TLabelAndField*> out;
    for (const auto& e : FItems)
        if (auto* f = dynamic_cast<TLabelAndField*>(e.get())) out.push_back(f);
    return out;
}

mng::TDataControl* TChangeWndElements::addRowControl(mng::TChangeDataItem& row) {
    TChangeArrayField* field = addNewItem(row.id());
    if (field) field->setChangeDate(row.date());
    return field;
}

// ---- TChangeArrayField ----------------------------------------------------------------

TChangeArrayField::TChangeArrayField(TChangeWndElements& owner, const ui::config::TInputElementOppsett& source)
    : TLabelAndField(owner, owner, source) {
    // All row controls are children of the base class's content panel, so they move and hide with
    // the row.
    QWidget* panel = FContentPanel;
    FContentPanel->setContentsMargins(0, 0, 0, 0);
    const bool designing = FMode == TWndMode::wmDesigning;
    const QString name = TWndElements::nextControlName();

    FDateCtrl = new TDatetimeEdit(panel, u"DD.MM.YYYY");
    FDateCtrl->setGeometry(kDateX, 2, designing ? kDateWDesign : kDateW, 19);
    FDateCtrl->setProperty("helpKeyword", QStringLiteral("hlpNblnEndrGenerelt"));
    widgets::setName(FDateCtrl, (name + QStringLiteral("Endringsdato")).toUtf8().constData());
    if (designing) {
        FDateCtrl->setCalendarEnabled(false);
        FDateCtrl->QLineEdit::setText(QStringLiteral("Endr.dato"));
        FDateCtrl->setReadonlyLook(true, false);
    }
    // Date edits typed by the user reach the owner's row-date callback. Shown dates raise no
    // userChanged, and design mode sends nothing.
    QObject::connect(FDateCtrl, &TFmtEdit::userChanged, panel, [this] {
        if (FOwner.FOnRowDateChange && FMode != TWndMode::wmDesigning) FOwner.FOnRowDateChange(*this);
    });

    FLabelChoicesEdit = new TDropDownMenuEdit(panel);
    FLabelChoicesEdit->setProperty("helpKeyword", QStringLiteral("hlpNblnEndr"));
    widgets::setName(FLabelChoicesEdit, (name + QStringLiteral("HvaEndres")).toUtf8().constData());
    FLabelChoicesEdit->setChoices(owner.availableItems());
    // The choices are read again each time the list drops down, so a reloaded window offers its
    // current fields.
    FLabelChoicesEdit->FOnDropDown = [this] { FLabelChoicesEdit->setChoices(changeOwner().availableItems()); };
    QObject::connect(FLabelChoicesEdit, &TDropDownMenuEdit::userChanged, panel,
                     [this] { chooseField(FLabelChoicesEdit->selectedValue()); });
    if (designing) FLabelChoicesEdit->setReadonly(true, false);

    FDelBtnCtrl = new QPushButton(QStringLiteral("X"), panel);
    widgets::setName(FDelBtnCtrl, (name + QStringLiteral("Slett")).toUtf8().constData());
    FDelBtnCtrl->setToolTip(QStringLiteral("Slett endringen"));
    FDelBtnCtrl->setFocusPolicy(Qt::ClickFocus);
    QPalette p = FDelBtnCtrl->palette();
    p.setColor(QPalette::ButtonText, QColor(139, 0, 0));
    FDelBtnCtrl->setPalette(p);
    QFont bold = FDelBtnCtrl->font();
    bold.setBold(true);
    FDelBtnCtrl->setFont(bold);
    // In design mode the delete button is disabled; deleteRow also refuses there.
    FDelBtnCtrl->setEnabled(!designing);
    QObject::connect(FDelBtnCtrl, &QPushButton::clicked, panel, [this] { deleteRow(); });
    // Made after the row panel was shown, so shown explicitly.
    FDateCtrl->show();
    FLabelChoicesEdit->show();
    FDelBtnCtrl->show();

    // Builds the value control for the field and places every control.
    rebuildForField();
}

TChangeWndElements& TChangeArrayField::changeOwner() const { return static_cast<TChangeWndElements&>(FOwner); }

int TChangeArrayField::shiftX() const { return changeOwner().rowShift(*FField); }

void TChangeArrayField::rebuildForField() {
    // The label and unit of the base follow the field; the chooser stands
    // where the label would be.
    if (FFieldCtrl == nullptr || FFieldCtrl->property("builtFor").toString() != qs(FID)) buildControls();
    FFieldCtrl->setProperty("builtFor", qs(FID));
    const ui::config::TInputElementOppsett& f = *FField;
    const int dx = shiftX();
    FLabelCtrl->hide();
    const int valueX = f.inputPos().X + dx;
    // The chooser runs to 15 pixels before the common unit column, but must stop 6 pixels before
    // the value. For example, unit column 300, label X 60, shift 41, input X 150: the value starts
    // at 191, and 60 + 41 + 225 passes 185, so the width becomes 84.
    int chooserW = changeOwner().commonUnitPos() - f.labelPos().X - 15;
    if (f.labelPos().X + dx + chooserW > valueX - 6) chooserW = valueX - 6 - f.labelPos().X - dx;
    FLabelChoicesEdit->setGeometry(box(f.labelPos().X + dx, 2, chooserW, 19));
    FLabelChoicesEdit->showValue(FID);
    // The value control is 17 pixels narrower than configured. The 20-pixel delete button starts 2
    // pixels before its right edge, and raise() keeps the button on top where they overlap.
    FFieldCtrl->setGeometry(box(valueX, f.inputPos().Y, f.inputDim().w - 17, f.inputDim().h));
    FDelBtnCtrl->setGeometry(box(valueX + f.inputDim().w - 19, f.inputPos().Y - 1, 20, f.inputDim().h + 2));
    FDelBtnCtrl->raise();
    QWidget::setTabOrder(FDateCtrl, FLabelChoicesEdit);
    QWidget::setTabOrder(FLabelChoicesEdit, FFieldCtrl);
}

std::u16string TChangeArrayField::changeDate() const {
    if (FMode == TWndMode::wmDesigning) return {};
    return FDateCtrl->value();
}

void TChangeArrayField::setChangeDate(std::u16string_view date) {
    if (FMode != TWndMode::wmDesigning) FDateCtrl->showDate(date);
}

bool TChangeArrayField::changeDateFullyEdited() const { return FDateCtrl->fullyEdited(); }

int TChangeArrayField::changeIndex() const {
    const int i = index();
    // A row that is not yet in the parent list reports the count, which is the position it would
    // take when appended.
    return i < 0 ? int(FParent.count()) : i;
}

void TChangeArrayField::chooseField(std::u16string_view id) {
    // FInChangeSource stops a second field change from starting while the row is being rebuilt.
    if (FInChangeSource || FMode == TWndMode::wmDesigning) return;
    const ui::config::TInputElementOppsett* field = changeOwner().dataSource()->getInputElement(id);
    if (!field || field == FField) return;
    FInChangeSource = true;
    FField = field;
    FID = field->ID();
    FCtrlKind = field->kind();
    FCaption = field->labelText();
    FDataSource = field;
    // Only normal input mode makes a row read-only, and only for fields whose state is below
    // csInput.
    FReadonly = FMode == TWndMode::wmNormalInput && field->state() < TCtrlState::csInput;
    rebuildForField();
    FInChangeSource = false;
    // The callback runs after the rebuild and after the guard is cleared, so it sees the row
    // already showing the new field.
    if (FOwner.FOnRowFieldChange) FOwner.FOnRowFieldChange(*this, *field);
}

void TChangeArrayField::deleteRow() {
    if (FMode == TWndMode::wmDesigning) return;
    // The callback runs first because deleteElement frees this row; nothing after that call may
    // touch the row's members.
    if (FOwner.FOnElementRemove) FOwner.FOnElementRemove(*this);
    FOwner.deleteElement(*this);  // frees this row
}

std::u16string TChangeArrayField::description() const { return u"Endring: " + TLabelAndField::description(); }

}  // namespace mirvo::frame::input
