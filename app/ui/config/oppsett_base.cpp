/*
 * Implements the change reporting and the owning item list shared by the configuration tree.
 * Setters and list edits call changed(), which marks objects upward until it reaches an open
 * bracket. That bracket reports the change once, when endUpdate runs.
 */
#include "app/ui/config/oppsett_base.h"

#include <algorithm>
#include <utility>

namespace mirvo::ui::config {

// The object that stops the walk is still marked. For a field inside a place inside a window in an
// update bracket, the field, the place and the window are marked; the window's parent is not.
void TOppsettBaseClass::changed() {
    for (TOppsettBaseClass* o = this; o; o = o->FParent) {
        o->FChanged = true;
        if (o->FInUpdate != 0) break;
    }
}

// Ending the bracket reports once for all edits made inside it. Once the count reaches zero, the
// walk goes on past this object to its parents.
void TOppsettBaseClass::endUpdate() {
    --FInUpdate;
    changed();
}

TOppsettBaseClass& TOppsettListBaseClass::getItem(size_t index) const {
    if (index >= FItems.size())
        throw EOppsett(u"Listeindeks utenfor gyldig område (" + formatInt(static_cast<int64_t>(index)) + u")");
    return *FItems[index];
}

int TOppsettListBaseClass::indexOfItem(const TOppsettBaseClass& item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == &item) return static_cast<int>(i);
    return -1;
}

// The item is found by address, not by ID. Erasing its unique_ptr frees it, so any reference to it
// becomes invalid.
void TOppsettListBaseClass::deleteItem(const TOppsettBaseClass& item) {
    int i = indexOfItem(item);
    if (i < 0) throw EOppsett(u"Elementet finnes ikke i listen");
    FItems.erase(FItems.begin() + i);
    changed();
}

void TOppsettListBaseClass::switchPlace(size_t a, size_t b) {
    // These two calls only check the indexes, so a bad index throws before anything is swapped.
    getItem(a);
    getItem(b);
    std::swap(FItems[a], FItems[b]);
    changed();
}

void TOppsettListBaseClass::clear() {
    FItems.clear();
    changed();
}

void TOppsettListBaseClass::clearChangeFlags() {
    TOppsettBaseClass::clearChangeFlags();
    for (auto& item : FItems) item->clearChangeFlags();
}

// Does not report a change itself. Callers run it inside an update bracket, whose end reports.
void TOppsettListBaseClass::assignItems(const TOppsettListBaseClass& source) {
    FItems.clear();
    for (const auto& item : source.FItems) FItems.push_back(item->copy(this));
}

// Each call to add() makes a new child element, so items come out in list order.
void TOppsettListBaseClass::saveItems(xml::TXMLElement& e, std::u16string_view name) const {
    for (const auto& item : FItems) item->save(e.getList(name).add());
}

}  // namespace mirvo::ui::config
