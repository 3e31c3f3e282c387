/*
 * Implements the element base, the element list and the window root. Each element makes a row
 * panel on its parent list's panel, and a click on it reports the element as focused to the owner,
 * which fires FOnFocus. A list owns its elements in a vector and keeps that order equal to the
 * order of their panels in the panel's vertical layout. TWndElements is the root list: it holds
 * the focused element and a nesting count for paint suspension, and passes section-window calls on
 * to the element kinds.
 */
#include "app/frame/input/wnd_element.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "app/widgets/widget_names.h"
#include "app/frame/input/label_field.h"
#include "app/frame/input/wnd_layout.h"
#include "app/frame/input/input_controls.h"

namespace mirvo::frame::input {


// Only 2 gives defaults input; every other value, 1 included, gives normal input, so design mode
// never comes from here.
TWndMode wndModeOf(int neededWndMode) {
    return neededWndMode == 2 ? TWndMode::wmDefaultsInput : TWndMode::wmNormalInput;
}

QColor rowBorderColor() { return QColor(206, 222, 236); }

namespace {

// The content panel of an element: the parent's colour, a bottom border for
// field rows, a filled strip for separators in the design view; a click
// focuses the element.
class TRowPanel : public QWidget {
public:
    // lkPlain paints nothing and lets the parent show through, lkRow draws a one-pixel line along
    // the bottom edge, and lkFilled fills the whole panel.
    enum TLook { lkPlain, lkRow, lkFilled };
    TRowPanel(QWidget* parent, TLook look, std::function<void()> onClick)
        : QWidget(parent), FLook(look), FOnClick(std::move(onClick)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (FLook == lkPlain) return;
        QPainter p(this);
        if (FLook == lkFilled) p.fillRect(rect(), rowBorderColor());
        else p.fillRect(0, height() - 1, width(), 1, rowBorderColor());
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The callback runs before the base handling, so focus is reported even when the base
        // ignores the click.
        if (FOnClick) FOnClick();
        QWidget::mousePressEvent(e);
    }

private:
    TLook FLook;
    std::function<void()> FOnClick;
};

// Reuses the panel's vertical layout or makes one with no margins or spacing, aligned to the top
// so rows stack downwards instead of spreading over the height.
QVBoxLayout* stackOf(QWidget* wnd) {
    if (auto* l = qobject_cast<QVBoxLayout*>(wnd->layout())) return l;
    auto* l = new QVBoxLayout(wnd);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->setAlignment(Qt::AlignTop);
    return l;
}

}  // namespace

// ---- TWndElement ------------------------------------------------------------------

TWndElement::TWndElement(TWndElements& owner, TElementList& parent, const ui::config::TSkjermElementOppsett* source)
    : FOwner(owner), FParent(parent), FMode(parent.mode()), FDataSource(source) {
    // Separators are filled only in design mode; input fields get the bottom border; anything else
    // stays plain.
    const bool filled = FMode == TWndMode::wmDesigning && dynamic_cast<const ui::config::TSkilleElementOppsett*>(source);
    const bool row = dynamic_cast<const ui::config::TInputElementOppsett*>(source) != nullptr;
    FContentPanel = new TRowPanel(parent.wnd(), filled ? TRowPanel::lkFilled : row ? TRowPanel::lkRow : TRowPanel::lkPlain,
                                  [this] { FOwner.setFocused(this); });
    widgets::setName(FContentPanel, TWndElements::nextControlName().toUtf8().constData());
}

TWndElement::~TWndElement() {
    // Clears the owner's focus pointer so it never points at a destroyed element.
    if (FOwner.FFocused == this) FOwner.FFocused = nullptr;
    delete FContentPanel;
}

// isHidden tracks only an explicit hide, so a panel on a window that is not shown still counts as
// visible.
bool TWndElement::visible() const { return !FContentPanel->isHidden(); }

void TWndElement::setVisible(bool) { throw mng::EData(u"Ugyldig endring av Visible property!"); }

std::u16string TWndElement::description() const { return FDataSource ? FDataSource->ID() : std::u16string(); }

int TWndElement::index() const { return FParent.indexOf(*this); }

void TWndElement::moveTo(int index) {
    const int from = this->index();
    // An element not found in its parent list is left where it is.
    if (from < 0) return;
    // The target is clamped to the list: with 3 elements, moveTo(5) from index 1 moves to index 2,
    // which is also how moveDown stops at the end.
    FParent.moveElement(size_t(from), size_t(std::clamp(index, 0, int(FParent.count()) - 1)));
}

// ---- TElementList --------------------------------------------------------------------

TElementList::TElementList(TWndElements* owner, QWidget* wnd, TWndMode mode) : FMode(mode), FWnd(wnd), FOwner(owner) {
    // Makes sure the layout exists before the first element is inserted.
    stackOf(wnd);
}

TElementList::~TElementList() { clearElements(); }

int TElementList::indexOf(const TWndElement& e) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == &e) return int(i);
    return -1;
}

void TElementList::clearElements() {
    while (!FItems.empty()) FItems.pop_back();
}

void TElementList::insertElement(std::unique_ptr<TWndElement> e, size_t at) {
    // Panel and element go in at the same index, keeping layout order and vector order the same.
    stackOf(FWnd)->insertWidget(int(at), e->contentPanel());
    FItems.insert(FItems.begin() + std::ptrdiff_t(at), std::move(e));
}

void TElementList::removeElement(TWndElement& e) {
    const int i = indexOf(e);
    if (i >= 0) FItems.erase(FItems.begin() + i);
}

void TElementList::moveElement(size_t from, size_t to) {
    // Out-of-range indexes and a move onto itself do nothing.
    if (from >= FItems.size() || to >= FItems.size() || from == to) return;
    auto e = std::move(FItems[from]);
    FItems.erase(FItems.begin() + std::ptrdiff_t(from));
    QVBoxLayout* stack = stackOf(FWnd);
    // The panel is taken out and put back at to, the index counted after removal, just as for the
    // vector.
    stack->removeWidget(e->contentPanel());
    stack->insertWidget(int(to), e->contentPanel());
    FItems.insert(FItems.begin() + std::ptrdiff_t(to), std::move(e));
}

// ---- TWndElements -----------------------------------------------------------------

TWndElements::TWndElements(QWidget* panel, TWndMode mode) : TElementList(this, panel, mode) {}

TWndElements::~TWndElements() {
    FFocused = nullptr;
    // Elements are destroyed here, while the window is still whole, because their destructors read
    // and clear the owner's FFocused.
    clearElements();
}

QString TWndElements::nextControlName() {
    // The counter is shared by the whole process and only grows, so names go ctl1, ctl2, ... and
    // never repeat.
    static int counter = 0;
    return QStringLiteral("ctl") + QString::number(++counter);
}

void TWndElements::deleteElement(TWndElement& e) {
    // The element is removed from whichever list holds it: the window itself or a place's
    // alternative list.
    if (&e.parentList() == this) removeElement(e);
    else e.parentList().removeElement(e);
}

void TWndElements::setFocused(TWndElement* e) {
    FFocused = e;
    // Clearing focus with null stores it without firing the event.
    if (e && FOnFocus) FOnFocus(*e);
}

bool TWndElements::anyVisibleFields() const {
    for (TLabelAndField* f : fields()) {
        if (!f->visible()) continue;
        auto* place = dynamic_cast<TLabelAndFieldAltList*>(&f->parentList());
        // A field counts when it is visible and, if it is an alternative of a place, that place is
        // visible too.
        if (!place || place->link().visible()) return true;
    }
    return false;
}

mng::TDataControl* TWndElements::findControl(std::u16string_view id) { return inputFieldByID(id); }

mng::TDataControl* TWndElements::addRowControl(mng::TChangeDataItem&) { return nullptr; }

void TWndElements::moveRow(size_t from, size_t to) { moveElement(from, to); }

void TWndElements::beginUpdate() {
    // Begin and end calls nest: after begin, begin, end, painting stays off until the second end;
    // an end with no begin is ignored.
    if (FUpdateDepth++ == 0) FWnd->setUpdatesEnabled(false);
}

void TWndElements::endUpdate() {
    if (FUpdateDepth > 0 && --FUpdateDepth == 0) FWnd->setUpdatesEnabled(true);
}

// ---- TSpacedLine -------------------------------------------------------------------

TSpacedLine::TSpacedLine(TWndElements& owner, TElementList& parent, const ui::config::TSkilleElementOppsett& source)
    : TCtrlElement(owner, parent, &source) {
    // A separator that does not start a new line is refused before any sizing.
    checkFlow(source);
    FContentPanel->setFixedHeight(source.panelDim().h + 1);
    FContentPanel->setMinimumWidth(source.panelDim().w);
    FInitiated = true;
}

std::u16string TSpacedLine::description() const { return u"Skillelinje " + FDataSource->ID(); }

}  // namespace mirvo::frame::input
