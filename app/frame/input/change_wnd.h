// The "Changes" window: a growing list of dated change rows, each a date,
// a chooser of the window's field to change, the new value and a delete
// button.
#pragma once

#include "app/frame/input/label_field.h"

class QPushButton;

namespace mirvo::frame::input {
class TDatetimeEdit;
class TDropDownMenuEdit;
}  // namespace mirvo::frame::input

namespace mirvo::frame::input {

// The "Changes" window: dated rows.
class TChangeWndElements : public TWndElements {
public:
    TChangeWndElements(QWidget* panel, TWndMode mode) : TWndElements(panel, mode) {}
    void loadFromConfig(const ui::config::TInputOppsett& window) override;
    TLabelAndField* inputFieldByID(std::u16string_view id) const override;
    // The rows in order.
    std::vector<TLabelAndField*> fields() const override;
    // A row control for a change row of the section, showing its date.
    mng::TDataControl* addRowControl(mng::TChangeDataItem& row) override;
    // Appends a row for the field (the window's first field when the ID is
    // empty or unknown).
    TChangeArrayField* addNewItem(std::u16string_view id);
    TChangeArrayField* row(size_t index) const;
    // "ID=label" of each place whose first alternative is above csDisabled.
    const std::vector<std::u16string>& availableItems() const { return FAvailableItems; }
    int commonUnitPos() const { return FCommonUnitPos; }
    // Left edges of the date, chooser and value columns (for column headers).
    struct TColumns {
        int date, field, value;
    };
    TColumns columns() const;
    // How far a row's configured positions move right so that the chooser
    // starts after the date control.
    int rowShift(const ui::config::TInputElementOppsett& field) const;

private:
    std::vector<std::u16string> FAvailableItems;
    int FCommonUnitPos = 9999;
};

// One change row: date, field chooser, value and delete button.
class TChangeArrayField : public TLabelAndField {
public:
    TChangeArrayField(TChangeWndElements& owner, const ui::config::TInputElementOppsett& source);

    // The date text (empty when none).
    std::u16string changeDate() const;
    void setChangeDate(std::u16string_view date);
    bool changeDateFullyEdited() const;
    // The row's position (the row count for a row not yet in the list).
    int changeIndex() const;
    // Gives the row another field of the window (as the chooser does).
    void chooseField(std::u16string_view id);

    mirvo::frame::input::TDatetimeEdit* dateCtrl() const { return FDateCtrl; }
    mirvo::frame::input::TDropDownMenuEdit* labelChoicesEdit() const { return FLabelChoicesEdit; }
    QPushButton* delBtnCtrl() const { return FDelBtnCtrl; }
    // Removes the row as its delete button does.
    void deleteRow();
    std::u16string description() const override;
    void setVisible(bool on) override { TLabelAndField::setVisible(on); }

protected:
    int shiftX() const override;

private:
    void rebuildForField();
    TChangeWndElements& changeOwner() const;

    mirvo::frame::input::TDropDownMenuEdit* FLabelChoicesEdit = nullptr;
    mirvo::frame::input::TDatetimeEdit* FDateCtrl = nullptr;
    QPushButton* FDelBtnCtrl = nullptr;
    bool FInChangeSource = false;
};

}  // namespace mirvo::frame::input
