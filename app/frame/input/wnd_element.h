// The base of the input windows' elements: the window modes, one element
// with its content panel, the ordered list of elements stacked on a panel,
// and TWndElements, all elements of one window with its events, which is the
// window side of a data section (TSectionWindow). The kinds of elements are
// in label_field.h (fields and places of a fixed window) and change_wnd.h
// (the rows of the "Changes" window).
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/mng/data_section.h"
#include "app/ui/config/input_oppsett.h"

namespace mirvo::frame::input {

enum class TWndMode { wmNormalInput = 0, wmDesigning = 1, wmDefaultsInput = 2 };

// The window mode a loan needs: 0 for a loan of a case, 2 for default values.
TWndMode wndModeOf(int neededWndMode);

// Colours of the input windows: the bottom border of a row and the design
// view's separator strip.
QColor rowBorderColor();

class TWndElements;
class TElementList;
class TLabelAndField;
class TLabelAndFieldExt;
class TChangeArrayField;

// One element: its own content panel on the list's panel.
class TWndElement {
public:
    TWndElement(TWndElements& owner, TElementList& parent, const ui::config::TSkjermElementOppsett* source);
    virtual ~TWndElement();
    TWndElement(const TWndElement&) = delete;
    TWndElement& operator=(const TWndElement&) = delete;

    TWndElements& owner() const { return FOwner; }
    TElementList& parentList() const { return FParent; }
    QWidget* contentPanel() const { return FContentPanel; }
    TWndMode mode() const { return FMode; }
    const ui::config::TSkjermElementOppsett* dataSource() const { return FDataSource; }

    virtual bool visible() const;
    // Fixed elements refuse: "Ugyldig endring av Visible property!".
    virtual void setVisible(bool on);
    // A short text for the design view and the editor.
    virtual std::u16string description() const;
    // The element's position in its list, and moving it there.
    int index() const;
    void moveTo(int index);
    void moveUp() { if (index() > 0) moveTo(index() - 1); }
    void moveDown() { moveTo(index() + 1); }
    // Another alternative of the same place exists.
    virtual bool hasAltSibling() const { return false; }

protected:
    TWndElements& FOwner;
    TElementList& FParent;
    QPointer<QWidget> FContentPanel;
    TWndMode FMode;
    const ui::config::TSkjermElementOppsett* FDataSource;
    bool FInitiated = false;
};

// An ordered owning list of elements stacked on one panel.
class TElementList {
public:
    TElementList(TWndElements* owner, QWidget* wnd, TWndMode mode);
    virtual ~TElementList();
    TElementList(const TElementList&) = delete;
    TElementList& operator=(const TElementList&) = delete;

    QWidget* wnd() const { return FWnd; }
    TWndMode mode() const { return FMode; }
    size_t count() const { return FItems.size(); }
    TWndElement& item(size_t index) const { return *FItems.at(index); }
    int indexOf(const TWndElement& e) const;
    void clearElements();
    void removeElement(TWndElement& e);
    void moveElement(size_t from, size_t to);

protected:
    template <class T, class... A>
    T& append(A&&... args) {
        auto e = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *e;
        insertElement(std::move(e), FItems.size());
        return ref;
    }
    void insertElement(std::unique_ptr<TWndElement> e, size_t at);

    TWndMode FMode;
    QWidget* FWnd;
    std::vector<std::unique_ptr<TWndElement>> FItems;
    TWndElements* FOwner;
    friend class TWndElement;
};

// All elements of one input window, with its events; implements the window
// side of a data section.
class TWndElements : public TElementList, public mng::TSectionWindow {
public:
    using TElementEvent = std::function<void(TWndElement&)>;
    using TFieldEvent = std::function<void(TLabelAndField&)>;

    // A TStdWndElements or a TChangeWndElements for the kind (made where
    // both kinds are known, input_wnd.cpp).
    static std::unique_ptr<TWndElements> create(ui::config::TWndKind kind, QWidget* panel, TWndMode mode);
    ~TWndElements() override;

    // Builds the elements of the window.
    virtual void loadFromConfig(const ui::config::TInputOppsett& window) = 0;
    // Design mode: the elements of the window, everything drawn.
    void initCfgSetupSync(const ui::config::TInputOppsett& window) { loadFromConfig(window); }
    const ui::config::TInputOppsett* dataSource() const { return FDataSource; }

    // A fixed window: the first field of any place with exactly that ID; the
    // changes window: the last row with that field ID.
    virtual TLabelAndField* inputFieldByID(std::u16string_view id) const = 0;
    // Every field of the window in order (rows for the changes window).
    virtual std::vector<TLabelAndField*> fields() const = 0;
    // Removes an element.
    void deleteElement(TWndElement& e);
    TWndElement* focused() const { return FFocused; }
    void setFocused(TWndElement* e);
    bool inLoading() const { return FInLoading; }
    // Some field is shown.
    bool anyVisibleFields() const;

    // TSectionWindow
    mng::TDataControl* findControl(std::u16string_view id) override;
    // A fixed window has no rows: none.
    mng::TDataControl* addRowControl(mng::TChangeDataItem& row) override;
    void moveRow(size_t from, size_t to) override;
    void beginUpdate() override;
    void endUpdate() override;

    // Events.
    TElementEvent FOnFocus;
    TFieldEvent FOnEditChange;
    TFieldEvent FOnElementRemove;
    TFieldEvent FOnInputSync;
    std::function<void(TLabelAndFieldExt&)> FOnActiveAltChange;
    std::function<void(TLabelAndFieldExt&, int& index)> FOnGetActiveAltSync;
    // A change row's field was switched to another one in its chooser.
    std::function<void(TChangeArrayField&, const ui::config::TInputElementOppsett&)> FOnRowFieldChange;
    // A change row's date was edited.
    TFieldEvent FOnRowDateChange;

    // A unique name for a new control ("ctl" + a number of the process).
    static QString nextControlName();

protected:
    TWndElements(QWidget* panel, TWndMode mode);

    TWndElement* FFocused = nullptr;
    const ui::config::TInputOppsett* FDataSource = nullptr;
    bool FInLoading = false;
    int FUpdateDepth = 0;
    friend class TLabelAndField;
    friend class TLabelAndFieldExt;
    friend class TWndElement;
};

// An element of fixed height.
class TCtrlElement : public TWndElement {
public:
    using TWndElement::TWndElement;
};

// A separator line.
class TSpacedLine : public TCtrlElement {
public:
    TSpacedLine(TWndElements& owner, TElementList& parent, const ui::config::TSkilleElementOppsett& source);
    std::u16string description() const override;
};

}  // namespace mirvo::frame::input
