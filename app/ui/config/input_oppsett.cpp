/*
 * Holds the setup of the input windows. A window list holds windows. Each window holds an ordered
 * list of items, each either a separator or a place that holds alternative input elements. Each
 * class saves to and loads from an XML element, copies through assign under TUpdateGuard, and
 * reports its IDs through checkIDs. Loads run under TLoadGuard and go through the setters, so
 * setter side effects such as setKind's defaults apply in load order. validate collects the IDs of
 * one window and throws EOppsett at the first duplicate.
 */
#include "app/ui/config/input_oppsett.h"

#include "common/text/casing.h"

namespace mirvo::ui::config {
namespace {

TDimension dimOf(std::u16string_view text) {
    auto [w, h] = parsePair(text);
    return {w, h};
}

TPunkt pointOf(std::u16string_view text) {
    auto [x, y] = parsePair(text);
    return {x, y};
}

}  // namespace

// ---- screen element

void TSkjermElementOppsett::checkIDs(TIDListe& ids) const {
    // IDs are collected in upper case, so "a1" and "A1" collide. insert reports false for an ID
    // already present.
    if (!ids.insert(mirvo::text::upperCase(FID)).second)
        throw EOppsett(u"Multiple instanser av felt \"" + FID + u"\" registrert. Rydd opp i overlapping / konflikt!");
}

void TSkjermElementOppsett::save(xml::TXMLElement& e) const {
    // The ID is an attribute, and the other values are child elements.
    e.setAttrib(u"ID", FID);
    writeChild(e, u"GroupID", FGroupID);
    writeChild(e, u"Kind", toText(FKind));
    writeChild(e, u"State", toText(FState));
    writeChild(e, u"PanelFlow", toText(FPanelFlow));
    writeChild(e, u"PanelDim", formatPair(FPanelDim.w, FPanelDim.h));
}

void TSkjermElementOppsett::load(const xml::TXMLElement& e) {
    TLoadGuard guard(*this);
    setID(attribText(e, u"ID"));
    setGroupID(childText(e, u"GroupID"));
    // For an input element, the virtual setKind resets its kind's format defaults before the
    // subclass reads the stored values.
    setKind(ctrlKindOf(childText(e, u"Kind")));
    setState(ctrlStateOf(childText(e, u"State")));
    setPanelFlow(flowKindOf(childText(e, u"PanelFlow")));
    setPanelDim(dimOf(childText(e, u"PanelDim")));
}

void TSkjermElementOppsett::assign(const TOppsettBaseClass& source) {
    TUpdateGuard guard(*this);
    assignFields(sameClass<TSkjermElementOppsett>(source));
}

void TSkjermElementOppsett::assignFields(const TSkjermElementOppsett& s) {
    // Fields are assigned directly, not through the setters, so setKind's defaults and the
    // per-field setters do not run during a copy.
    FID = s.FID;
    FGroupID = s.FGroupID;
    FKind = s.FKind;
    FState = s.FState;
    FPanelFlow = s.FPanelFlow;
    FPanelDim = s.FPanelDim;
}

// ---- input element

TInputElementOppsett::TInputElementOppsett(TOppsettBaseClass* parent) : TSkjermElementOppsett(parent) {
    FKind = TCtrlKind::ckText;
    FState = TCtrlState::csInput;
    // Input elements start as text fields, 380 wide and 23 high.
    FPanelDim = {380, 23};
}

void TInputElementOppsett::setKind(TCtrlKind v) {
    // Setting the same kind again keeps the current format and choices.
    if (v == FKind) return;
    switch (v) {
        case TCtrlKind::ckNum:
            // A numeric field gets thousands grouping, 0 decimals and a maximum length of 15.
            FInputFmt = u"T0";
            FInputMaxLength = 15;
            break;
        case TCtrlKind::ckMask: FInputFmt = u"##########{0123456789}"; break;
        case TCtrlKind::ckDatetime: FInputFmt = u"DD.MM.YYYY"; break;
        case TCtrlKind::ckPeriod: FInputFmt = u"__ år  __ mnd"; break;
        case TCtrlKind::ckDropDown:
        case TCtrlKind::ckRadioGroup: FInputChoices.clear(); break;
        case TCtrlKind::ckYesNo: FInputChoices = {u"1=Ja", u"0=Nei"}; break;
        case TCtrlKind::ckMemo: FInputMaxLength = 5000; break;
        // Other kinds keep the existing format, choices and maximum length.
        default: break;
    }
    FKind = v;
    changed();
}

TRect TInputElementOppsett::getContentArea() const {
    // Spans from the label's X to the input's bottom-right pixel inclusive. For example, an input
    // at (100, 2) sized 200x21 gives right 299 and bottom 22.
    return {FLabelPos.X, 0, FInputPos.X + FInputDim.w - 1, FInputPos.Y + FInputDim.h - 1};
}

TRect TInputElementOppsett::getContentMargins() const {
    TRect a = getContentArea();
    // Right and bottom are the space left in the panel. The default 380x23 panel with the area
    // above gives 81 and 1.
    return {FLabelPos.X, 0, FPanelDim.w - a.Right, FPanelDim.h - a.Bottom};
}

void TInputElementOppsett::save(xml::TXMLElement& e) const {
    TSkjermElementOppsett::save(e);
    writeBool(e, u"ShowInDefaultValueDlg", FShowInDefaultValueDialog);
    writeBool(e, u"IsDLLCalcField", FIsDLLCalcField);
    writeChild(e, u"LabelText", FLabelText);
    writeChild(e, u"LabelPos", formatPair(FLabelPos.X, FLabelPos.Y));
    writeChild(e, u"InputPos", formatPair(FInputPos.X, FInputPos.Y));
    writeChild(e, u"InputDim", formatPair(FInputDim.w, FInputDim.h));
    // A format is written only for kinds without choices, and choices only for kinds with them.
    if (!hasChoices(FKind)) writeChild(e, u"InputFmt", FInputFmt);
    writeChild(e, u"InputMaxLength", formatInt(FInputMaxLength));
    writeChild(e, u"InputAlign", toText(FInputAlign));
    if (hasChoices(FKind)) {
        // The choices go into one list entry, with one Item child per line.
        xml::TXMLElement& choices = e.getList(u"InputChoices").add();
        for (const auto& line : FInputChoices) writeChild(choices, u"Item", line);
    }
    writeChild(e, u"UnitText", FUnitText);
    writeChild(e, u"UnitPos", formatPair(FUnitPos.X, FUnitPos.Y));
    writeChild(e, u"DefaultValue", FDefaultValue);
    writeChild(e, u"EventScript", FEventScript);
    writeChild(e, u"Hint", FHint);
    writeChild(e, u"HelpID", FHelpID);
}

void TInputElementOppsett::load(const xml::TXMLElement& e) {
    TLoadGuard guard(*this);
    // The kind is applied first, so the stored values override its defaults.
    TSkjermElementOppsett::load(e);
    setShowInDefaultValuesDlg(childBool(e, u"ShowInDefaultValueDlg"));
    setIsDLLCalcField(childBool(e, u"IsDLLCalcField"));
    setLabelText(childText(e, u"LabelText"));
    setLabelPos(pointOf(childText(e, u"LabelPos")));
    setInputPos(pointOf(childText(e, u"InputPos")));
    setInputDim(dimOf(childText(e, u"InputDim")));
    if (!hasChoices(FKind)) {
        std::u16string fmt = childText(e, u"InputFmt");
        // A period field with an empty stored format keeps the default that setKind gave it.
        if (!(fmt.empty() && FKind == TCtrlKind::ckPeriod)) setInputFmt(fmt);
    }
    setInputMaxLength(childInt(e, u"InputMaxLength"));
    setInputAlign(alignmentOf(childText(e, u"InputAlign")));
    if (hasChoices(FKind)) {
        std::vector<std::u16string> lines;
        if (const xml::TXMLElement* choices = e.findChild(u"InputChoices"))
            for (const xml::TXMLElement* item : childrenNamed(*choices, u"Item")) lines.push_back(item->valueText());
        setInputChoices(lines);
    }
    setUnitText(childText(e, u"UnitText"));
    setUnitPos(pointOf(childText(e, u"UnitPos")));
    setDefaultValue(childText(e, u"DefaultValue"));
    setEventScript(childText(e, u"EventScript"));
    setHint(childText(e, u"Hint"));
    setHelpID(childText(e, u"HelpID"));
}

void TInputElementOppsett::assign(const TOppsettBaseClass& source) {
    // Copies fields directly, like assignFields, so the target's setKind defaults are not applied.
    TUpdateGuard guard(*this);
    const auto& s = sameClass<TInputElementOppsett>(source);
    assignFields(s);
    FIsDLLCalcField = s.FIsDLLCalcField;
    FLabelText = s.FLabelText;
    FLabelPos = s.FLabelPos;
    FInputPos = s.FInputPos;
    FInputDim = s.FInputDim;
    FInputAlign = s.FInputAlign;
    FInputMaxLength = s.FInputMaxLength;
    FInputFmt = s.FInputFmt;
    FInputChoices = s.FInputChoices;
    FUnitText = s.FUnitText;
    FUnitPos = s.FUnitPos;
    FDefaultValue = s.FDefaultValue;
    FEventScript = s.FEventScript;
    FHint = s.FHint;
    FHelpID = s.FHelpID;
    FShowInDefaultValueDialog = s.FShowInDefaultValueDialog;
}

std::unique_ptr<TOppsettBaseClass> TInputElementOppsett::copy(TOppsettBaseClass* parent) const {
    return copyAssigned<TInputElementOppsett>(*this, parent);
}

// ---- separator

TSkilleElementOppsett::TSkilleElementOppsett(TOppsettBaseClass* parent) : TSkjermElementOppsett(parent) {
    FKind = TCtrlKind::ckSpacedLine;
    FState = TCtrlState::csInput;
    // Separators are 380 wide and 10 high.
    FPanelDim = {380, 10};
}

std::unique_ptr<TOppsettBaseClass> TSkilleElementOppsett::copy(TOppsettBaseClass* parent) const {
    return copyAssigned<TSkilleElementOppsett>(*this, parent);
}

// ---- place

TInputElementOppsett& TInputElementAltOppsettListe::add() { return addItem(); }

void TInputElementAltOppsettListe::checkIDs(TIDListe& ids) const {
    // Each alternative's ID takes part, so two alternatives in one place cannot share an ID.
    for (const auto& item : FItems) item->checkIDs(ids);
}

void TInputElementAltOppsettListe::save(xml::TXMLElement& e) const {
    // Each alternative is saved as an "Alt" child of the place's element.
    saveItems(e, u"Alt");
}

void TInputElementAltOppsettListe::load(const xml::TXMLElement& e) { loadItems(e, u"Alt"); }

void TInputElementAltOppsettListe::assign(const TOppsettBaseClass& source) {
    assignItemsOf<TInputElementAltOppsettListe>(source);
}

std::unique_ptr<TOppsettBaseClass> TInputElementAltOppsettListe::copy(TOppsettBaseClass* parent) const {
    return copyAssigned<TInputElementAltOppsettListe>(*this, parent);
}

// ---- window

void TInputOppsett::setKind(TWndKind v) {
    if (v == FKind) return;
    // The kind is fixed once items exist. load sets it before adding any items.
    if (!FItems.empty()) throw EOppsett(u"Kan ikke endre inputoppsettype etter at elementer er lagt til");
    FKind = v;
    changed();
}

TInputElementAltOppsettListe& TInputOppsett::addInputAltListe() {
    auto& p = append(std::make_unique<TInputElementAltOppsettListe>());
    changed();
    return p;
}

TSkilleElementOppsett& TInputOppsett::addSeparator() {
    auto& s = append(std::make_unique<TSkilleElementOppsett>());
    changed();
    return s;
}

TInputElementAltOppsettListe* TInputOppsett::place(size_t index) const {
    // Gives null when the item at that index is a separator.
    return dynamic_cast<TInputElementAltOppsettListe*>(&getItem(index));
}

TSkilleElementOppsett* TInputOppsett::separator(size_t index) const {
    return dynamic_cast<TSkilleElementOppsett*>(&getItem(index));
}

TInputElementOppsett* TInputOppsett::getInputElement(std::u16string_view id) const {
    // Places are scanned in order and their alternatives in order, and the first ID that sameText
    // matches wins. Separators are skipped.
    for (size_t i = 0; i < count(); ++i)
        if (auto* p = place(i))
            for (size_t j = 0; j < p->count(); ++j)
                if (sameText((*p)[j].ID(), id)) return &(*p)[j];
    return nullptr;
}

TInputElementOppsett* TInputOppsett::getFirstInput() const {
    for (size_t i = 0; i < count(); ++i)
        if (auto* p = place(i)) return p->count() > 0 ? &(*p)[0] : nullptr;
    return nullptr;
}

void TInputOppsett::getInputFields(std::vector<std::u16string>& lines) const {
    lines.clear();
    for (size_t i = 0; i < count(); ++i)
        if (auto* p = place(i))
            for (size_t j = 0; j < p->count(); ++j) lines.push_back((*p)[j].ID());
}

void TInputOppsett::validate() const {
    TIDListe ids;
    // One shared ID set for the whole window, so duplicates are found across places. Separators
    // add their IDs too.
    for (const auto& item : FItems) item->checkIDs(ids);
}

void TInputOppsett::save(xml::TXMLElement& e) const {
    e.setAttrib(u"ID", FID);
    e.setAttrib(u"Type", toText(FKind));
    for (const auto& item : FItems) {
        xml::TXMLElement& x = e.getList(u"Item").add();
        if (dynamic_cast<const TSkilleElementOppsett*>(item.get())) {
            item->save(x);  // ID first, then Type
            x.setAttrib(u"Type", u"Separator");
        } else {
            x.setAttrib(u"Type", u"Input");
            item->save(x);
        }
    }
}

void TInputOppsett::load(const xml::TXMLElement& e) {
    TLoadGuard guard(*this);
    setID(attribText(e, u"ID"));
    setKind(wndKindOf(attribText(e, u"Type")));
    for (const xml::TXMLElement* item : childrenNamed(e, u"Item")) {
        std::u16string type = attribText(*item, u"Type");
        if (sameText(type, u"Input")) addInputAltListe().load(*item);
        else if (sameText(type, u"Separator")) addSeparator().load(*item);
        else throw EOppsett(u"Ukjent type element i XML!");
    }
}

void TInputOppsett::assign(const TOppsettBaseClass& source) {
    TUpdateGuard guard(*this);
    const auto& s = sameClass<TInputOppsett>(source);
    FID = s.FID;
    // The kind is copied directly, bypassing setKind's refusal when items exist.
    FKind = s.FKind;
    assignItems(s);
}

std::unique_ptr<TOppsettBaseClass> TInputOppsett::copy(TOppsettBaseClass* parent) const {
    return copyAssigned<TInputOppsett>(*this, parent);
}

// ---- windows of a product

TInputOppsett& TInputOppsettListe::add() { return addItem(); }

void TInputOppsettListe::validate() const {
    // Each window is validated with its own ID set, so one ID may appear in two different windows.
    for (size_t i = 0; i < count(); ++i) (*this)[i].validate();
}

void TInputOppsettListe::save(xml::TXMLElement& e) const {
    saveItems(e, u"Oppsett");
}

void TInputOppsettListe::load(const xml::TXMLElement& e) { loadItems(e, u"Oppsett"); }

void TInputOppsettListe::assign(const TOppsettBaseClass& source) {
    assignItemsOf<TInputOppsettListe>(source);
}

std::unique_ptr<TOppsettBaseClass> TInputOppsettListe::copy(TOppsettBaseClass* parent) const {
    return copyAssigned<TInputOppsettListe>(*this, parent);
}

}  // namespace mirvo::ui::config
