// The fields of an input window and the places of a fixed window: one
// field is a row of label, input control of the field's kind and unit text;
// a place holds the alternatives of one position, with a chooser when more
// than one can be shown; a fixed window stacks places and separator lines.
#pragma once

#include "app/frame/input/wnd_element.h"

class QLabel;

namespace mirvo::frame::input {
class TDropDownMenuEdit;
}  // namespace mirvo::frame::input

namespace mirvo::frame::input {

class TStdWndElements;

// One field: label, input control and unit text.
class TLabelAndField : public TCtrlElement, public mng::TDataControl {
public:
    TLabelAndField(TWndElements& owner, TElementList& parent, const ui::config::TInputElementOppsett& source);
    ~TLabelAndField() override;

    const ui::config::TInputElementOppsett& field() const { return *FField; }
    const std::u16string& ID() const { return FID; }
    ui::config::TCtrlKind ctrlKind() const { return FCtrlKind; }
    QWidget* fieldCtrl() const { return FFieldCtrl; }
    QLabel* labelCtrl() const { return FLabelCtrl; }
    QLabel* unitCtrl() const { return FUnitCtrl; }

    // The value as its kind gives it: text, a number, a choice's value.
    ui::script::TOleVariant value() const;
    void setValue(const ui::script::TOleVariant& v);
    bool readonly() const { return FReadonly; }
    void setReadonly(bool on);
    const std::u16string& caption() const { return FCaption; }
    void setCaption(std::u16string_view caption);
    bool visible() const override;
    void setVisible(bool on) override;
    std::u16string description() const override;
    bool hasAltSibling() const override;
    // Field visible in this mode by its configuration.
    bool visibleByConfig() const;

    // TDataControl
    std::u16string controlID() const override { return FID; }
    ui::script::TOleVariant controlValue() const override { return value(); }
    void showValue(const ui::script::TOleVariant& value) override { setValue(value); }
    void showReadonly(bool readonly) override { setReadonly(readonly); }
    void showCaption(std::u16string_view caption) override { setCaption(caption); }
    void showVisible(bool visible) override { setVisible(visible); }

protected:
    // (Re)creates label, control and unit for the current field.
    void buildControls();
    void placeControls();
    virtual int shiftX() const { return 0; }
    void fireEditChange();

    const ui::config::TInputElementOppsett* FField;
    std::u16string FID;
    ui::config::TCtrlKind FCtrlKind;
    bool FReadonly = false;
    std::u16string FCaption;
    QLabel* FLabelCtrl = nullptr;
    QWidget* FFieldCtrl = nullptr;
    QLabel* FUnitCtrl = nullptr;
    // The value text last shown or reported, so that a focus change that
    // only reformats the text is not reported as an edit.
    std::u16string FLastText;
    bool FVisible = true;
    friend class TLabelAndFieldExt;
};

// The alternatives of one place.
class TLabelAndFieldAltList : public TElementList {
public:
    TLabelAndFieldAltList(TWndElements* owner, QWidget* wnd, TWndMode mode, TLabelAndFieldExt& link)
        : TElementList(owner, wnd, mode), FLink(link) {}
    TLabelAndField& addField(const ui::config::TInputElementOppsett& e);
    TLabelAndFieldExt& link() const { return FLink; }

private:
    TLabelAndFieldExt& FLink;
};

// One place of a fixed window, with its alternatives.
class TLabelAndFieldExt : public TWndElement {
public:
    TLabelAndFieldExt(TStdWndElements& owner, TElementList& parent, const ui::config::TInputElementAltOppsettListe& place);
    ~TLabelAndFieldExt() override;

    const ui::config::TInputElementAltOppsettListe& place() const { return *FPlace; }
    bool hasAlternatives() const { return FHasAlternatives; }
    TLabelAndFieldAltList& elementList() const { return *FElementList; }
    int activeAltInx() const { return FActiveAltInx; }
    TLabelAndField* activeAlt() const;
    // Shows another alternative (as the chooser does) and reports it.
    void chooseAlternative(int index);
    mirvo::frame::input::TDropDownMenuEdit* labelChoicesEdit() const { return FLabelChoicesEdit; }
    bool visible() const override;
    std::u16string description() const override;
    // A caption of an alternative changed: the chooser line follows.
    void captionChanged(TLabelAndField& field);
    // Shows or hides the place by what its alternatives show.
    void updateHeight();

private:
    void showAlternative(int index);
    void updateChooserLines();

    const ui::config::TInputElementAltOppsettListe* FPlace;
    bool FHasAlternatives = false;
    std::unique_ptr<TLabelAndFieldAltList> FElementList;
    int FActiveAltInx = 0;
    mirvo::frame::input::TDropDownMenuEdit* FLabelChoicesEdit = nullptr;
};

// A fixed window: places and separators.
class TStdWndElements : public TWndElements {
public:
    TStdWndElements(QWidget* panel, TWndMode mode) : TWndElements(panel, mode) {}
    void loadFromConfig(const ui::config::TInputOppsett& window) override;
    TLabelAndField* inputFieldByID(std::u16string_view id) const override;
    // The fields of every place, all alternatives.
    std::vector<TLabelAndField*> fields() const override;
    // For the alternative chooser: the unit column of the window's first
    // field with a unit text, minus 15 (0 when none).
    int commonChooserRight() const { return FChooserRight; }

private:
    int FChooserRight = 0;
};

}  // namespace mirvo::frame::input
