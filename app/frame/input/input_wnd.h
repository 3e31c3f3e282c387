// The window elements of an input window, built from its configuration on a
// panel: one row per place (label, input control of the field's kind, unit
// text), separator lines, alternatives with their chooser, and the growing
// list of dated change rows. Elements never keep values: they report edits
// through the window's events and show what their section gives them.
//
// Three modes: a loan of the case, the default values of a product, and the
// design view of the configuration dialogs (every element drawn, nothing
// editable).
//
// The elements are declared by kind: wnd_element.h (the base and the
// element list), label_field.h (fields, places, the fixed window) and
// change_wnd.h (the change rows); this header adds TSectionView, which ties
// a data section to them.
#pragma once

#include <functional>
#include <memory>

#include "app/frame/input/change_wnd.h"
#include "app/frame/input/label_field.h"
#include "app/frame/input/wnd_element.h"
#include "app/mng/data_section.h"

class QWidget;

namespace mirvo::frame::input {

// Ties a section to window elements on a panel: builds the elements from
// the section's window, hooks their events to the section and connects the
// items; the destructor detaches the section and frees the elements. Errors
// of an edit (a script error included) are shown at once and the edit stays.
class TSectionView {
public:
    TSectionView(mng::TDataSection& section, QWidget* panel);
    ~TSectionView();
    TSectionView(const TSectionView&) = delete;
    TSectionView& operator=(const TSectionView&) = delete;

    mng::TDataSection& section() const { return FSection; }
    TWndElements& wnd() const { return *FWnd; }
    // Called after every edit the section has taken.
    std::function<void()> FOnEdited;

private:
    void guarded(const std::function<void()>& action);

    mng::TDataSection& FSection;
    std::unique_ptr<TWndElements> FWnd;
};

}  // namespace mirvo::frame::input
