/*
 * Holds the data items of one window of a loan and links them to that window's controls.
 * TDataSection keeps a nested update count that brackets the window's own updates. It passes
 * control edits into items and reports each change first to FOnEditChange and then to the loan's
 * notifyEditChange. TStdDataSection builds items from the configured places, where only one
 * alternative of a place is active at a time. TChangesDataSection holds a growing list of change
 * rows, each for one configured field, that can be appended, deleted, moved into date order,
 * loaded and copied.
 */
#include "app/mng/data_section.h"

#include <algorithm>

#include "app/mng/product_data.h"
#include "common/utils/dates.h"

namespace mirvo::mng {

using mirvo::ui::script::sameText;

namespace {

// A section's update bracket that also ends when an error leaves the scope.
class TSectionUpdate {
public:
    // Ties beginUpdate and endUpdate to a scope, so an exception inside still closes the bracket.
    explicit TSectionUpdate(TDataSection& s) : FSection(s) { FSection.beginUpdate(); }
    ~TSectionUpdate() { FSection.endUpdate(); }

private:
    TDataSection& FSection;
};

}  // namespace

TDataSection::TDataSection(TDatasections& parent, const ui::config::TInputOppsett& cfg)
    : FParent(parent), FWndkind(cfg.kind()), FID(cfg.ID()), FCfg(&cfg) {}

TDataSection::~TDataSection() = default;

int TDataSection::wndMode() const { return FParent.getNeededWndMode(); }

// The first item whose list ID matches, compared with sameText, or null.
TDataItem* TDataSection::getData(std::u16string_view listID) const {
    int i = indexOf(listID);
    return i < 0 ? nullptr : FItems[size_t(i)].get();
}

int TDataSection::indexOf(std::u16string_view listID) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (sameText(FItems[i]->getListID(), listID)) return int(i);
    return -1;
}

int TDataSection::indexOfItem(const TDataItem& item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == &item) return int(i);
    return -1;
}

std::u16string TDataSection::calcDataStr() const {
    std::u16string text;
    for (const auto& item : FItems) text += item->getCalcText();
    return text;
}

void TDataSection::save(xml::TXMLElement& e) const {
    for (const auto& item : FItems) item->save(e);
}

void TDataSection::beginUpdate() {
    // Only the outermost pair reaches the window: begin, begin, end, end calls the window's
    // beginUpdate and endUpdate once each.
    if (FUpdating++ == 0 && FWindow) FWindow->beginUpdate();
}

void TDataSection::endUpdate() {
    if (--FUpdating == 0 && FWindow) FWindow->endUpdate();
}

void TDataSection::attachWindow(TSectionWindow* window) {
    // A null window disconnects every item and drops the window.
    if (!window) {
        for (auto& item : FItems) item->connect(nullptr);
        FWindow = nullptr;
        return;
    }
    FWindow = window;
    // Change rows each get a new row control. Other items are linked to an existing control with
    // the same ID, and the bracket holds the window's updates until every item is linked.
    TSectionUpdate update(*this);
    for (auto& item : FItems) {
        if (auto* row = dynamic_cast<TChangeDataItem*>(item.get())) row->connect(window->addRowControl(*row));
        else item->connect(window->findControl(item->id()));
    }
}

namespace {
TDataItem* itemOfControl(const std::vector<std::unique_ptr<TDataItem>>& items, TDataControl& ctrl) {
    for (const auto& item : items)
        if (item->control() == &ctrl) return item.get();
    return nullptr;
}
}  // namespace

void TDataSection::editChanged(TDataControl& ctrl) {
    // Control changes made while the section itself is updating are not taken as edits.
    if (updating()) return;
    // The item linked to the control is tried first, then the item whose list ID equals the
    // control's ID.
    TDataItem* item = itemOfControl(FItems, ctrl);
    if (!item) item = getData(ctrl.controlID());
    if (!item) throw EData(u"Feil i sammenkobling av data og inputfelt! (" + ctrl.controlID() + u")");
    {
        // The bracket closes before the notification, so event handlers run with the section no
        // longer updating.
        TSectionUpdate update(*this);
        try {
            item->setValue(ctrl.controlValue());
        } catch (const EData&) {
            // A refused value leaves the field showing what the item keeps.
            ctrl.showValue(item->storedValue());
            throw;
        }
    }
    notifyItemChanged(*item);
}

void TDataSection::syncInput(TDataControl& ctrl) {
    if (updating()) return;
    TDataItem* item = itemOfControl(FItems, ctrl);
    if (!item) item = getData(ctrl.controlID());
    if (!item) throw EData(u"Feil i sammenkobling av data og inputfelt! (" + ctrl.controlID() + u")");
    ctrl.showValue(item->storedValue());
}

void TDataSection::notifyItemChanged(TDataItem& item) {
    if (FOnEditChange) FOnEditChange(&item);
    FParent.notifyEditChange(&item);
}

// ---- TStdDataSection ------------------------------------------------------------

TStdDataSection::TStdDataSection(TDatasections& parent, const ui::config::TInputOppsett& cfg)
    : TDataSection(parent, cfg) {
    // A null place (a separator) is skipped, and so is any element the loan does not accept. Only
    // the first accepted element of each place starts active, so its alternatives start hidden.
    for (size_t i = 0; i < cfg.count(); ++i) {
        const ui::config::TInputElementAltOppsettListe* place = cfg.place(i);
        if (!place) continue;  // separators have no data
        bool first = true;
        for (size_t j = 0; j < place->count(); ++j) {
            const ui::config::TInputElementOppsett& element = (*place)[j];
            if (!parent.acceptsElement(element)) continue;
            auto item = std::make_unique<TStdDataItem>(*this, element, place);
            item->setActive(first);
            first = false;
            FItems.push_back(std::move(item));
        }
    }
}

void TStdDataSection::load(const xml::TXMLElement& e) {
    // Children are matched by name to list IDs. Unknown names are ignored, and items without a
    // child keep their values.
    for (size_t i = 0; i < e.childCount(); ++i) {
        const xml::TXMLElement& child = e.getChildByIndex(i);
        if (TDataItem* item = getData(child.name())) item->load(child);
    }
}

void TStdDataSection::copyFrom(const TDataSection& source) {
    for (size_t i = 0; i < source.count(); ++i) {
        const TDataItem& from = source.getItem(i);
        TDataItem* to = getData(from.getListID());
        if (!to) continue;
        // Only items present in both sections are copied, and only input fields, or in window mode
        // 2 fields shown in the default values dialog.
        const bool takesPart = to->cfg().state() == ui::config::TCtrlState::csInput ||
                               (wndMode() == 2 && to->cfg().showInDefaultValuesDlg());
        if (takesPart) to->copyValueFrom(from);
    }
}

void TStdDataSection::switchAlternative(const ui::config::TInputElementAltOppsettListe& place,
                                        std::u16string_view chosenID) {
    TDataItem* chosen = nullptr;
    {
        TSectionUpdate update(*this);
        // Every alternative of the place is switched, so an ID that matches none leaves all of
        // them inactive and notifies nothing.
        for (auto& item : FItems) {
            if (item->place() != &place) continue;
            const bool on = sameText(item->id(), chosenID);
            item->setActive(on);
            if (on) chosen = item.get();
        }
    }
    if (chosen) notifyItemChanged(*chosen);
}

TDataItem* TStdDataSection::shownAlternative(const ui::config::TInputElementAltOppsettListe& place) const {
    // The first active item of the place, or null.
    for (const auto& item : FItems)
        if (item->place() == &place && item->active()) return item.get();
    return nullptr;
}

// ---- TChangesDataSection -----------------------------------------------------------

TChangeDataItem* TChangesDataSection::appendRow(std::u16string_view fieldID) {
    // Null for a field the configuration lacks. The row is neither marked changed nor linked to a
    // window here.
    const ui::config::TInputElementOppsett* field = FCfg->getInputElement(fieldID);
    if (!field) return nullptr;
    auto row = std::make_unique<TChangeDataItem>(*this, *field);
    TChangeDataItem& ref = *row;
    FItems.push_back(std::move(row));
    return &ref;
}

TChangeDataItem& TChangesDataSection::addChangeElement() {
    // A new row needs an attached window for its control, and it starts with the first input field
    // of the window.
    if (!FWindow)
        throw EData(u"Kan ikke legge til nytt array element når dataseksjon ikke er tilknyttet skjermelement");
    const ui::config::TInputElementOppsett* first = FCfg->getFirstInput();
    if (!first) throw EData(u"Vinduet \"" + FID + u"\" har ingen felt for endringer");
    std::u16string lastDate;
    // The new row takes the last row's date, or none when it is the first row.
    if (!FItems.empty()) lastDate = static_cast<TChangeDataItem&>(*FItems.back()).date();
    TChangeDataItem& row = *appendRow(first->ID());
    row.FDate = lastDate;
    FParent.markChanged();
    TSectionUpdate update(*this);
    row.connect(FWindow->addRowControl(row));
    return row;
}

void TChangesDataSection::deleteRow(size_t index) {
    // Listeners receive null as the item after a deletion.
    FItems.erase(FItems.begin() + std::ptrdiff_t(index));
    FParent.markChanged();
    if (FOnEditChange) FOnEditChange(nullptr);
    FParent.notifyEditChange(nullptr);
}

size_t TChangesDataSection::rowIndex(const TChangeDataItem& row) const { return size_t(indexOfItem(row)); }

void TChangesDataSection::sortRow(TChangeDataItem& row) {
    // Dates are read as DD.MM.YYYY whatever the field's format. A row without a valid date is
    // never moved and is never a target.
    if (FItems.size() <= 1) return;
    auto dateOf = [](const TChangeDataItem& r) -> std::optional<mirvo::utils::Datorec> {
        mirvo::utils::Datorec d;
        if (r.date().empty() || !mirvo::utils::strTilDato(r.date(), u"DD.MM.YYYY", d) || !mirvo::utils::okdato(d))
            return std::nullopt;
        return d;
    };
    const auto own = dateOf(row);
    if (!own) return;
    const size_t from = rowIndex(row);
    size_t target = FItems.size();  // the end
    // The target is the first other row whose date is not earlier than this row's. With dates
    // 01.03, 01.01 and 01.04, sorting row 0 gives target 2, and the row lands at index 1.
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (i == from) continue;
        const auto other = dateOf(static_cast<TChangeDataItem&>(*FItems[i]));
        if (other && !(*other < *own)) {
            target = i;
            break;
        }
    }
    if (target == from + 1) return;  // already in front of that row
    // A target past the row shifts down one after the erase. With no target the row goes to the
    // end.
    const size_t to = target > from ? target - 1 : target;
    if (to == from) return;
    TSectionUpdate update(*this);
    auto moved = std::move(FItems[from]);
    FItems.erase(FItems.begin() + std::ptrdiff_t(from));
    FItems.insert(FItems.begin() + std::ptrdiff_t(to), std::move(moved));
    if (FWindow) FWindow->moveRow(from, to);
}

// Rows are written like any other items, each by its own save.
void TChangesDataSection::save(xml::TXMLElement& e) const { TDataSection::save(e); }

void TChangesDataSection::load(const xml::TXMLElement& e) {
    for (size_t i = 0; i < e.childCount(); ++i) {
        const xml::TXMLElement& child = e.getChildByIndex(i);
        // Only "change" children that name a field are read, and rows for unconfigured fields are
        // dropped.
        if (!sameText(child.name(), u"change")) continue;
        const xml::TXMLElement* field = child.findChild(u"field");
        if (!field) continue;
        if (TChangeDataItem* row = appendRow(field->valueText())) row->load(child);
    }
}

void TChangesDataSection::copyFrom(const TDataSection& source) {
    // Rows are appended after any existing ones, and items of the source that are not change rows
    // are skipped.
    for (size_t i = 0; i < source.count(); ++i) {
        const auto* from = dynamic_cast<const TChangeDataItem*>(&source.getItem(i));
        if (!from) continue;
        if (TChangeDataItem* row = appendRow(from->id())) {
            row->copyValueFrom(*from);
            row->FDate = from->date();
        }
    }
}

}  // namespace mirvo::mng
