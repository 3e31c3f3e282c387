/*
 * Builds the fixed input window and runs its fields. TStdWndElements turns each configured place
 * into a TLabelAndFieldExt and each separator into a line. A place holds one TLabelAndField per
 * configured alternative; when more than one of them is visible by configuration, only the active
 * one is shown, with a drop-down chooser in place of its label. Each TLabelAndField puts a label,
 * one input control chosen by the field's kind and a unit label on its content panel, and reads
 * and writes the value as a variant according to that kind. A user edit reaches the owner's
 * FOnEditChange only when the value's text differs from the one last shown or reported.
 */
#include "app/frame/input/label_field.h"

#include <QLabel>

#include <algorithm>

#include "app/frame/input/input_controls.h"
#include "app/frame/input/wnd_layout.h"
#include "app/ui/fmt/numtext.h"
#include "app/ui/qt_text.h"
#include "app/ui/script/variants.h"
#include "app/widgets/widget_names.h"
#include "common/text/numtext.h"

namespace mirvo::frame::input {

using ui::script::TOleVariant;

using mirvo::ui::script::variantNumber;
using mirvo::ui::script::variantText;
using mirvo::ui::qs;
using ui::config::TCtrlKind;
using ui::config::TCtrlState;

namespace {
// The kind's integer number, for the error texts.
std::u16string kindNumber(TCtrlKind kind) { return mirvo::text::intText(int(kind)); }
}  // namespace

// ---- TStdWndElements --------------------------------------------------------------

void TStdWndElements::loadFromConfig(const ui::config::TInputOppsett& window) {
    FDataSource = &window;
    // beginUpdate and the loading flag are undone on both paths; the catch resets them before
    // rethrowing, so a failed load does not leave the window updating or loading.
    beginUpdate();
    FInLoading = true;
    try {
        clearElements();
        // The common chooser edge is the unit x minus 15 of the first field with a unit text,
        // searched over all places in order; 0 means no field has one. Example: a unit at x 300
        // gives 285.
        FChooserRight = 0;
        for (size_t i = 0; i < window.count() && FChooserRight == 0; ++i)
            if (auto* place = window.place(i))
                for (size_t j = 0; j < place->count(); ++j)
                    if (!(*place)[j].unitText().empty()) {
                        FChooserRight = (*place)[j].unitPos().X - 15;
                        break;
                    }
        // Each entry is a place or a separator; anything else throws EData, which the catch passes
        // on after closing the load.
        for (size_t i = 0; i < window.count(); ++i) {
            if (auto* place = window.place(i)) append<TLabelAndFieldExt>(*this, *this, *place);
            else if (auto* line = window.separator(i)) append<TSpacedLine>(*this, *this, *line);
            else throw mng::EData(u"Ukjent type skjermelement!");
        }
    } catch (...) {
        FInLoading = false;
        endUpdate();
        throw;
    }
    FInLoading = false;
    endUpdate();
}

// First field with that ID, searched over every alternative of every place; null when none
// matches.
TLabelAndField* TStdWndElements::inputFieldByID(std::u16string_view id) const {
    for (TLabelAndField* f : fields())
        if (f->ID() == id) return f;
    return nullptr;
}

// Collects the fields of all places in order, hidden alternatives included; separators add
// nothing.
std::vector<TLabelAndField*> TStdWndElements::fields() const {
    std::vector<TLabelAndField*> out;
    for (const auto& e : FItems)
        if (auto* place = dynamic_cast<TLabelAndFieldExt*>(e.get()))
            for (size_t i = 0; i < place->elementList().count(); ++i)
                out.push_back(static_cast<TLabelAndField*>(&place->elementList().item(i)));
    return out;
}

// ---- TLabelAndField ----------------------------------------------------------------

TLabelAndField::TLabelAndField(TWndElements& owner, TElementList& parent, const ui::config::TInputElementOppsett& source)
    : TCtrlElement(owner, parent, &source), FField(&source), FID(source.ID()), FCtrlKind(source.kind()),
      FCaption(source.labelText()) {
    checkFlow(source);
    // Always read-only in the design view; in normal input when the state ranks below csInput;
    // never in the defaults mode.
    FReadonly = FMode == TWndMode::wmDesigning ||
                (FMode == TWndMode::wmNormalInput && source.state() < TCtrlState::csInput);
    FContentPanel->setFixedHeight(source.panelDim().h + 1);
    FContentPanel->setMinimumWidth(source.panelDim().w);
    if (FMode != TWndMode::wmDesigning) {
        // Right and bottom margins are clamped at 0, left and top are passed as they are; the
        // design view keeps the panel's default margins.
        const ui::config::TRect m = source.getContentMargins();
        FContentPanel->setContentsMargins(m.Left, m.Top, std::max(0, m.Right), std::max(0, m.Bottom));
    }
    buildControls();
    // Visibility is set once the controls exist; FInitiated marks the end of construction.
    FVisible = visibleByConfig();
    FContentPanel->setVisible(FVisible);
    FInitiated = true;
}

TLabelAndField::~TLabelAndField() = default;

// The design view shows every field, the defaults mode those flagged for the default values
// dialog, and other modes only the csReadonly and csInput states.
bool TLabelAndField::visibleByConfig() const {
    switch (FMode) {
        case TWndMode::wmDesigning: return true;
        case TWndMode::wmDefaultsInput: return FField->showInDefaultValuesDlg();
        default: return FField->state() == TCtrlState::csReadonly || FField->state() == TCtrlState::csInput;
    }
}

// Can run again: the previous three controls are deleted first and replaced.
void TLabelAndField::buildControls() {
    delete FLabelCtrl;
    delete FFieldCtrl;
    delete FUnitCtrl;
    FFieldCtrl = nullptr;
    QWidget* panel = FContentPanel;
    const ui::config::TInputElementOppsett& f = *FField;
    // One name is shared by the three controls, told apart by the suffixes Label, the field ID and
    // Unit.
    const QString ctlName = TWndElements::nextControlName();

    FLabelCtrl = new QLabel(qs(FCaption), panel);
    // The label and unit texts let mouse events pass through to what lies under them.
    FLabelCtrl->setAttribute(Qt::WA_TransparentForMouseEvents);
    widgets::setName(FLabelCtrl, (ctlName + QStringLiteral("Label")).toUtf8().constData());

    const std::u16string& fmt = f.inputFmt();
    switch (FCtrlKind) {
        case TCtrlKind::ckText: {
            auto* e = new TAlfaEdit(panel, f.inputMaxLength());
            // Every kind's userChanged goes to fireEditChange, which drops unchanged values; the
            // panel as context ends the connection with the panel.
            QObject::connect(e, &TFmtEdit::userChanged, panel, [this] { fireEditChange(); });
            FFieldCtrl = e;
            break;
        }
        case TCtrlKind::ckNum: {
            // The number format is read by letters: 'T' anywhere for grouping, a digit as second
            // character for decimals, '-' for negatives, 'h' to hide zero. Example: "N2T-" gives
            // grouping, 2 decimals, negatives allowed and zero shown.
            const bool grouping = fmt.find(u'T') != std::u16string::npos;
            const int decimals = fmt.size() > 1 && fmt[1] >= u'0' && fmt[1] <= u'9' ? fmt[1] - u'0' : 0;
            const bool negative = fmt.find(u'-') != std::u16string::npos;
            const bool hideZero = fmt.find(u'h') != std::u16string::npos;
            auto* e = new TNumEdit(panel, grouping, decimals, negative, hideZero, f.inputMaxLength());
            QObject::connect(e, &TFmtEdit::userChanged, panel, [this] { fireEditChange(); });
            FFieldCtrl = e;
            break;
        }
        case TCtrlKind::ckMask:
        case TCtrlKind::ckPeriod: {
            // Masks and periods share the same edit, with the format as its mask.
            auto* e = new TMalEdit(panel, fmt, f.inputMaxLength());
            QObject::connect(e, &TFmtEdit::userChanged, panel, [this] { fireEditChange(); });
            FFieldCtrl = e;
            break;
        }
        case TCtrlKind::ckDatetime: {
            // An empty format falls back to the DD.MM.YYYY pattern; the calendar button is off in
            // the design view.
            auto* e = new TDatetimeEdit(panel, fmt.empty() ? u"DD.MM.YYYY" : fmt);
            e->setCalendarEnabled(FMode != TWndMode::wmDesigning);
            QObject::connect(e, &TFmtEdit::userChanged, panel, [this] { fireEditChange(); });
            FFieldCtrl = e;
            break;
        }
        case TCtrlKind::ckDropDown: {
            auto* e = new TDropDownMenuEdit(panel);
            e->setChoices(f.inputChoices());
            QObject::connect(e, &TDropDownMenuEdit::userChanged, panel, [this] { fireEditChange(); });
            FFieldCtrl = e;
            break;
        }
        case TCtrlKind::ckRadioGroup:
        case TCtrlKind::ckYesNo: {
            // Yes/no is laid out in at most 2 columns, other radio groups in up to 99.
            auto* e = new TRadioGroupEdit(panel, f.inputChoices(), FCtrlKind == TCtrlKind::ckYesNo ? 2 : 99);
            QObject::connect(e, &TRadioGroupEdit::userChanged, panel, [this] { fireEditChange(); });
            FFieldCtrl = e;
            break;
        }
        case TCtrlKind::ckMemo: {
            auto* e = new TMemoEdit(panel, f.inputMaxLength());
            QObject::connect(e, &TMemoEdit::userChanged, panel, [this] { fireEditChange(); });
            FFieldCtrl = e;
            break;
        }
        default:
            throw mng::EData(u"Ukjent type element! (" + kindNumber(FCtrlKind));
    }
    widgets::setName(FFieldCtrl, (ctlName + qs(FID)).toUtf8().constData());
    FFieldCtrl->setAccessibleDescription(qs(FCaption));
    if (!f.hint().empty()) FFieldCtrl->setToolTip(qs(f.hint()));
    QString help = qs(f.helpID());
    // In the defaults mode a non-empty help keyword gets the suffix "_Default".
    if (!help.isEmpty() && FMode == TWndMode::wmDefaultsInput) help += QStringLiteral("_Default");
    FFieldCtrl->setProperty("helpKeyword", help);
    // The configured alignment is applied to every line edit except the number edit.
    if (auto* line = qobject_cast<QLineEdit*>(FFieldCtrl); line && FCtrlKind != TCtrlKind::ckNum)
        line->setAlignment((f.inputAlign() == ui::config::TAlignment::taRightJustify ? Qt::AlignRight : Qt::AlignLeft) |
                           Qt::AlignVCenter);
    // The label's buddy is the field, so the label's shortcut moves focus to it.
    FLabelCtrl->setBuddy(FFieldCtrl);

    FUnitCtrl = new QLabel(qs(f.unitText()), panel);
    FUnitCtrl->setAttribute(Qt::WA_TransparentForMouseEvents);
    widgets::setName(FUnitCtrl, (ctlName + QStringLiteral("Unit")).toUtf8().constData());
    // An empty unit text hides the unit label, which also leaves it out of the width in
    // placeControls.
    FUnitCtrl->setVisible(!f.unitText().empty());

    placeControls();
    setReadonly(FReadonly);
    // Cleared so that the next value written or typed counts as a change against it.
    FLastText.clear();
    FLabelCtrl->show();
    FFieldCtrl->show();
}

// Places the three controls at their configured spots shifted by shiftX(), then widens the panel
// to cover them. Example: panel width 400, shift 20, field right edge 380 and unit right edge 450
// give a minimum width of 454.
void TLabelAndField::placeControls() {
    const ui::config::TInputElementOppsett& f = *FField;
    const int dx = shiftX();
    FLabelCtrl->adjustSize();
    FLabelCtrl->move(f.labelPos().X + dx, f.labelPos().Y);
    FFieldCtrl->setGeometry(box(f.inputPos().X + dx, f.inputPos().Y, f.inputDim().w, f.inputDim().h));
    FUnitCtrl->adjustSize();
    FUnitCtrl->move(f.unitPos().X + dx, f.unitPos().Y);
    // Rows keep room for a unit text placed right of the configured row.
    FContentPanel->setMinimumWidth(
        std::max({f.panelDim().w + dx, FFieldCtrl->geometry().right() + 4,
                  FUnitCtrl->isHidden() ? 0 : FUnitCtrl->geometry().right() + 4}));
}

TOleVariant TLabelAndField::value() const {
    switch (FCtrlKind) {
        case TCtrlKind::ckText:
        case TCtrlKind::ckMask:
        case TCtrlKind::ckPeriod:
        case TCtrlKind::ckDatetime:
            return TOleVariant::fromText(static_cast<TFmtEdit*>(FFieldCtrl)->value());
        case TCtrlKind::ckNum:
            // An empty number field reads as 0.
            return TOleVariant::fromDouble(static_cast<TNumEdit*>(FFieldCtrl)->number().value_or(0));
        case TCtrlKind::ckDropDown:
            return TOleVariant::fromText(static_cast<TDropDownMenuEdit*>(FFieldCtrl)->selectedValue());
        case TCtrlKind::ckRadioGroup:
        case TCtrlKind::ckYesNo:
            return TOleVariant::fromText(static_cast<TRadioGroupEdit*>(FFieldCtrl)->selectedValue());
        case TCtrlKind::ckMemo:
            return TOleVariant::fromText(static_cast<TMemoEdit*>(FFieldCtrl)->value());
        default:
            throw mng::EData(u"Ukjent type element! (" + kindNumber(FCtrlKind));
    }
}

void TLabelAndField::setValue(const TOleVariant& v) {
    // Empty and null variants show as an empty field.
    const bool none = v.type() == VT_EMPTY || v.type() == VT_NULL;
    const std::u16string text = none ? std::u16string() : variantText(v.v);
    switch (FCtrlKind) {
        case TCtrlKind::ckText:
        case TCtrlKind::ckMask:
        case TCtrlKind::ckPeriod:
            static_cast<TFmtEdit*>(FFieldCtrl)->showText(text);
            break;
        case TCtrlKind::ckDatetime:
            static_cast<TDatetimeEdit*>(FFieldCtrl)->showDate(text);
            break;
        case TCtrlKind::ckNum: {
            auto* e = static_cast<TNumEdit*>(FFieldCtrl);
            // An empty value empties the number field instead of showing 0.
            if (none || text.empty()) {
                e->showText(u"");
                break;
            }
            double d = 0;
            try {
                d = variantNumber(v.v);
            } catch (const std::exception&) {
                d = 0;  // a value that is no number shows 0
            }
            e->showNumber(d);
            break;
        }
        case TCtrlKind::ckDropDown:
            static_cast<TDropDownMenuEdit*>(FFieldCtrl)->showValue(text);
            break;
        case TCtrlKind::ckRadioGroup:
        case TCtrlKind::ckYesNo:
            static_cast<TRadioGroupEdit*>(FFieldCtrl)->showValue(text);
            break;
        case TCtrlKind::ckMemo:
            static_cast<TMemoEdit*>(FFieldCtrl)->showText(text);
            break;
        default:
            throw mng::EData(u"Ukjent type element! (" + kindNumber(FCtrlKind));
    }
    // Taken from the control rather than from v, so what the control made of the value (a cleared
    // date, an unknown choice) is what later edits are compared with; writing a value never
    // reports an edit.
    FLastText = variantText(value().v);
}

void TLabelAndField::setReadonly(bool on) {
    // The design view shows every control read-only, without the grey-blue.
    const bool designing = FMode == TWndMode::wmDesigning;
    FReadonly = on || designing;
    // Grey only outside the design view.
    const bool greyed = !designing;
    switch (FCtrlKind) {
        case TCtrlKind::ckText:
        case TCtrlKind::ckNum:
        case TCtrlKind::ckMask:
        case TCtrlKind::ckPeriod:
            static_cast<TFmtEdit*>(FFieldCtrl)->setReadonlyLook(FReadonly, greyed);
            break;
        case TCtrlKind::ckDatetime: {
            auto* e = static_cast<TDatetimeEdit*>(FFieldCtrl);
            e->setReadonlyLook(FReadonly, greyed);
            // The calendar stays available outside the design view even on a read-only date.
            e->setCalendarEnabled(!designing);
            break;
        }
        case TCtrlKind::ckDropDown:
            static_cast<TDropDownMenuEdit*>(FFieldCtrl)->setReadonly(FReadonly, greyed);
            break;
        case TCtrlKind::ckRadioGroup:
        case TCtrlKind::ckYesNo:
            static_cast<TRadioGroupEdit*>(FFieldCtrl)->setReadonly(FReadonly, greyed);
            break;
        case TCtrlKind::ckMemo:
            static_cast<TMemoEdit*>(FFieldCtrl)->setReadonly(FReadonly, greyed);
            break;
        default:
            throw mng::EData(u"Ukjent type element! (" + kindNumber(FCtrlKind) + u")");
    }
}

// Updates the label text, its size and the field's accessible description; the chooser lines are
// rebuilt only outside loading, where the place builds them itself afterwards.
void TLabelAndField::setCaption(std::u16string_view caption) {
    FCaption = caption;
    FLabelCtrl->setText(qs(caption));
    FLabelCtrl->adjustSize();
    FFieldCtrl->setAccessibleDescription(qs(caption));
    if (FOwner.inLoading()) return;
    if (auto* alts = dynamic_cast<TLabelAndFieldAltList*>(&FParent)) alts->link().captionChanged(*this);
}

bool TLabelAndField::visible() const { return FVisible; }

void TLabelAndField::setVisible(bool on) {
    // The design view keeps every field visible.
    if (FMode == TWndMode::wmDesigning) on = true;
    FVisible = on;
    if (auto* alts = dynamic_cast<TLabelAndFieldAltList*>(&FParent)) {
        // Only FVisible is stored here; which panel shows is left to showAlternative and
        // updateHeight.
        if (alts->link().hasAlternatives()) return;  // the place shows its active alternative
        FContentPanel->setVisible(on);
        alts->link().updateHeight();
    } else {
        FContentPanel->setVisible(on);
    }
}

std::u16string TLabelAndField::description() const { return FID + u" (" + FCaption + u")"; }

// Counts every field of the place, hidden ones included.
bool TLabelAndField::hasAltSibling() const {
    auto* alts = dynamic_cast<TLabelAndFieldAltList*>(&FParent);
    return alts && alts->count() > 1;
}

// Never reports in the design view, and reports only when the value text differs from FLastText.
// Example: shown "12", typed "123" is reported, then "12" again is reported too, since the last
// report was "123".
void TLabelAndField::fireEditChange() {
    if (FMode == TWndMode::wmDesigning) return;
    const std::u16string now = variantText(value().v);
    if (now == FLastText) return;
    FLastText = now;
    if (FOwner.FOnEditChange) FOwner.FOnEditChange(*this);
}

// ---- TLabelAndFieldAltList / TLabelAndFieldExt --------------------------------------------

TLabelAndField& TLabelAndFieldAltList::addField(const ui::config::TInputElementOppsett& e) {
    TLabelAndField& f = append<TLabelAndField>(*FOwner, *this, e);
    // Each added field is synced with its section item at once, except in the design view.
    if (FMode != TWndMode::wmDesigning && FOwner->FOnInputSync) FOwner->FOnInputSync(f);
    return f;
}

TLabelAndFieldExt::TLabelAndFieldExt(TStdWndElements& owner, TElementList& parent,
                                     const ui::config::TInputElementAltOppsettListe& place)
    : TWndElement(owner, parent, nullptr), FPlace(&place) {
    FElementList = std::make_unique<TLabelAndFieldAltList>(&owner, FContentPanel, FMode, *this);
    int counted = 0;
    for (size_t i = 0; i < place.count(); ++i) {
        const ui::config::TInputElementOppsett& e = place[i];
        // The defaults mode leaves out fields not flagged for it; only fields visible by
        // configuration count towards alternatives.
        if (FMode == TWndMode::wmDefaultsInput && !e.showInDefaultValuesDlg()) continue;
        TLabelAndField& f = FElementList->addField(e);
        if (f.visibleByConfig()) ++counted;
    }
    FHasAlternatives = counted > 1 && FMode != TWndMode::wmDesigning;
    if (FHasAlternatives) {
        int index = 0;
        if (owner.FOnGetActiveAltSync) owner.FOnGetActiveAltSync(*this, index);
        // An index from the hook outside the list falls back to the first field.
        if (index < 0 || index >= int(FElementList->count())) index = 0;
        FLabelChoicesEdit = new TDropDownMenuEdit(FContentPanel);
        FLabelChoicesEdit->setFocusPolicy(Qt::ClickFocus);  // no tab stop
        widgets::setName(FLabelChoicesEdit, (TWndElements::nextControlName() + QStringLiteral("AltValg")).toUtf8().constData());
        updateChooserLines();
        QObject::connect(FLabelChoicesEdit, &TDropDownMenuEdit::userChanged, FContentPanel, [this] {
            // Chooser values are field indices; a value that is no integer is ignored.
            const auto value = mirvo::ui::fmt::tryReadInteger(FLabelChoicesEdit->selectedValue());
            if (value) chooseAlternative(int(*value));
        });
        showAlternative(index);
    }
    updateHeight();
    FInitiated = true;
}

TLabelAndFieldExt::~TLabelAndFieldExt() { FElementList.reset(); }

TLabelAndField* TLabelAndFieldExt::activeAlt() const {
    if (FElementList->count() == 0) return nullptr;
    // Null for a place without fields; without alternatives always the first field.
    return static_cast<TLabelAndField*>(&FElementList->item(size_t(FHasAlternatives ? FActiveAltInx : 0)));
}

void TLabelAndFieldExt::updateChooserLines() {
    if (!FLabelChoicesEdit) return;
    std::vector<std::u16string> lines;
    for (size_t i = 0; i < FElementList->count(); ++i) {
        auto& f = static_cast<TLabelAndField&>(FElementList->item(i));
        // Lists only fields visible by configuration, valued by their index in the full list so
        // the numbers stay fixed. Example: fields 0, 1 and 2 with 1 hidden give "0=…" and "2=…".
        if (f.visibleByConfig()) lines.push_back(mirvo::text::intText(int64_t(i)) + u"=" + f.caption());
    }
    FLabelChoicesEdit->setChoices(lines);
    FLabelChoicesEdit->showValue(mirvo::text::intText(FActiveAltInx));
}

// Needs a valid index, since the active field is dereferenced; every label is hidden because the
// chooser takes its place.
void TLabelAndFieldExt::showAlternative(int index) {
    FActiveAltInx = index;
    for (size_t i = 0; i < FElementList->count(); ++i) {
        auto& f = static_cast<TLabelAndField&>(FElementList->item(i));
        f.FLabelCtrl->hide();
        f.contentPanel()->setVisible(int(i) == index);
    }
    TLabelAndField& active = *activeAlt();
    const ui::config::TInputElementOppsett& e = active.field();
    int width;
    // Width runs from the label to 15 before the unit; without a unit, to the common chooser edge,
    // or to 15 before the input when that edge equals the label x. Example: label 20 and unit 300
    // give 265.
    if (e.unitPos().X != 0) {
        width = e.unitPos().X - e.labelPos().X - 15;
    } else {
        const int c = static_cast<TStdWndElements&>(FOwner).commonChooserRight();
        width = c == e.labelPos().X ? e.inputPos().X - 15 : c - e.labelPos().X;
    }
    // A unit text right of the input would stretch the chooser over the
    // input control: it ends before the input instead.
    const int x = e.labelPos().X - 3;
    // Example: label 23 gives x 20; with width 265 and the input at 150, 20 + 265 passes 144, so
    // the width becomes 124.
    if (e.inputPos().X > x && x + width > e.inputPos().X - 6) width = e.inputPos().X - 6 - x;
    FLabelChoicesEdit->setGeometry(box(x, e.inputPos().Y, width, e.inputDim().h));
    FLabelChoicesEdit->showValue(mirvo::text::intText(index));
    FLabelChoicesEdit->raise();
    FLabelChoicesEdit->show();
    updateHeight();
}

void TLabelAndFieldExt::chooseAlternative(int index) {
    // Does nothing without alternatives, for an index out of range or for the shown one; the hook
    // fires only on a real switch, so the first showAlternative in the constructor is not
    // reported.
    if (!FHasAlternatives || index < 0 || index >= int(FElementList->count()) || index == FActiveAltInx) return;
    showAlternative(index);
    if (FOwner.FOnActiveAltChange) FOwner.FOnActiveAltChange(*this);
}

void TLabelAndFieldExt::captionChanged(TLabelAndField&) { updateChooserLines(); }

// Only sets the panel's visibility: without alternatives it shows when any field's FVisible is
// set, with alternatives only when the active field is visible by configuration.
void TLabelAndFieldExt::updateHeight() {
    bool any = false;
    for (size_t i = 0; i < FElementList->count(); ++i)
        if (static_cast<TLabelAndField&>(FElementList->item(i)).visible()) any = true;
    if (FHasAlternatives) any = activeAlt() && activeAlt()->visibleByConfig();
    FContentPanel->setVisible(any);
}

// Read from the panel's own hidden flag, not from its fields.
bool TLabelAndFieldExt::visible() const { return !FContentPanel->isHidden(); }

// The descriptions of all fields of the place, joined by " / ".
std::u16string TLabelAndFieldExt::description() const {
    std::u16string d;
    for (size_t i = 0; i < FElementList->count(); ++i) {
        if (i) d += u" / ";
        d += FElementList->item(i).description();
    }
    return d;
}

}  // namespace mirvo::frame::input
