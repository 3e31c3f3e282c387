/*
 * Builds the window elements for one data section and routes their events into that section. The
 * constructor picks the element kind from the section's window kind and installs one handler per
 * element event. Each handler runs its section call through guarded, so an exception is shown in a
 * message box instead of leaving the handler. Handlers that took an edit then call FOnEdited, even
 * when the section call failed. The elements are loaded from the section's configuration only
 * after every handler is set, and the destructor detaches the section before it frees them.
 */
#include "app/frame/input/input_wnd.h"

#include "app/mng/product_data.h"
#include "app/ui/qt_text.h"
#include "app/widgets/msgbox.h"
#include "common/utils/error.h"

namespace mirvo::frame::input {

using mirvo::ui::qs;

// The factory of the window kinds.
std::unique_ptr<TWndElements> TWndElements::create(ui::config::TWndKind kind, QWidget* panel, TWndMode mode) {
    // Only the changes-array kind gets change-row elements; every other kind gets the standard
    // fixed window.
    if (kind == ui::config::TWndKind::wkChangesArray) return std::make_unique<TChangeWndElements>(panel, mode);
    return std::make_unique<TStdWndElements>(panel, mode);
}

// ---- TSectionView ---------------------------------------------------------------------

TSectionView::TSectionView(mng::TDataSection& section, QWidget* panel) : FSection(section) {
    const TWndMode mode = wndModeOf(section.parent().getNeededWndMode());
    FWnd = TWndElements::create(section.kind(), panel, mode);
    TWndElements& w = *FWnd;
    auto edited = [this] {
        if (FOnEdited) FOnEdited();
    };
    w.FOnEditChange = [this, edited](TLabelAndField& f) {
        guarded([&] { FSection.editChanged(f); });
        edited();
    };
    w.FOnInputSync = [this](TLabelAndField& f) { guarded([&] { FSection.syncInput(f); }); };
    // Sets index to the position of the field whose configuration is the one the section shows;
    // index stays as the caller set it when the section is no standard section or shows nothing,
    // and on several matches the last one wins.
    w.FOnGetActiveAltSync = [this](TLabelAndFieldExt& place, int& index) {
        auto* fixed = dynamic_cast<mng::TStdDataSection*>(&FSection);
        mng::TDataItem* item = fixed ? fixed->shownAlternative(place.place()) : nullptr;
        if (!item) return;
        for (size_t i = 0; i < place.elementList().count(); ++i)
            if (&static_cast<TLabelAndField&>(place.elementList().item(i)).field() == &item->cfg()) index = int(i);
    };
    w.FOnActiveAltChange = [this, edited](TLabelAndFieldExt& place) {
        auto* fixed = dynamic_cast<mng::TStdDataSection*>(&FSection);
        TLabelAndField* active = place.activeAlt();
        if (!fixed || !active) return;
        guarded([&] { fixed->switchAlternative(place.place(), active->ID()); });
        edited();
    };
    // Scans every item of the section for the one whose control is this row; null when there is
    // none or it is no change item.
    auto rowItem = [this](TLabelAndField& row) -> mng::TChangeDataItem* {
        for (size_t i = 0; i < FSection.count(); ++i)
            if (FSection.getItem(i).control() == &row) return dynamic_cast<mng::TChangeDataItem*>(&FSection.getItem(i));
        return nullptr;
    };
    w.FOnElementRemove = [this, rowItem, edited](TLabelAndField& row) {
        auto* changes = dynamic_cast<mng::TChangesDataSection*>(&FSection);
        mng::TChangeDataItem* item = rowItem(row);
        if (!changes || !item) return;
        guarded([&] { changes->deleteRow(changes->rowIndex(*item)); });
        edited();
    };
    w.FOnRowDateChange = [this, rowItem, edited](TLabelAndField& f) {
        auto& row = static_cast<TChangeArrayField&>(f);
        mng::TChangeDataItem* item = rowItem(row);
        if (!item) return;
        const std::u16string date = row.changeDate();
        const bool complete = row.changeDateFullyEdited();
        guarded([&] {
            item->setDate(date, complete);
            // An incomplete date is not calculated yet.
            if (complete || date.empty()) FSection.editChanged(row);
        });
        edited();
    };
    w.FOnRowFieldChange = [this, rowItem, edited](TChangeArrayField& row, const ui::config::TInputElementOppsett& field) {
        mng::TChangeDataItem* item = rowItem(row);
        if (!item) return;
        guarded([&] {
            item->changeField(field);
            item->connect(&row);
            FSection.editChanged(row);
        });
        edited();
    };
    // Must follow the handlers: loading adds fields and builds places, which already call
    // FOnInputSync and FOnGetActiveAltSync.
    FWnd->loadFromConfig(section.cfg());
    section.attachWindow(FWnd.get());
}

TSectionView::~TSectionView() {
    // Detaches first, so the section drops its window pointer before the elements are destroyed.
    FSection.attachWindow(nullptr);
    FWnd.reset();
}

// EKavelin errors show their message and other std exceptions their what() text, both under the
// same fixed title; any other exception type is passed on.
void TSectionView::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const mirvo::utils::EKavelin& e) {
        widgets::showError(FWnd->wnd(), QStringLiteral("Feil"), qs(e.message()));
    } catch (const std::exception& e) {
        widgets::showError(FWnd->wnd(), QStringLiteral("Feil"), QString::fromUtf8(e.what()));
    }
}

}  // namespace mirvo::frame::input
