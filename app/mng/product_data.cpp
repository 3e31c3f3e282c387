/*
 * Keeps the input data of one loan as sections built from a private clone of its product's
 * configuration. build() makes the sections and afterCfgLoaded() fills in defaults and runs init
 * scripts. Subclass constructors call both, because a base constructor would not reach the
 * override. A product change goes through refreshConfigAndDefaults, which rebuilds and copies
 * values across by section ID. Sections the new product lacks are parked in TFailedCopySections
 * together with the configuration they point into, so a later change can restore them. Field
 * scripts share one script host per outermost run; FScript tracks that run so nested runs reuse
 * it.
 */
#include "app/mng/product_data.h"

#include <algorithm>
#include <set>

#include "app/mng/data_mng.h"
#include "app/mng/data_scripts.h"
#include "app/ui/script/script_site.h"
#include "common/text/casing.h"
#include "common/text/encoding.h"
#include "common/text/numtext.h"

namespace mirvo::mng {

using mirvo::ui::script::sameText;
using mirvo::ui::script::TActiveScriptSite;
using mirvo::ui::script::variantNumber;
using mirvo::ui::script::variantText;
using mirvo::utils::EKavelin;

// ---- TFailedCopySections -------------------------------------------------------

void TFailedCopySections::store(std::unique_ptr<TDataSection> section, std::shared_ptr<ui::config::TProduktOppsett> cfg) {
    // IDs are compared ignoring case, so at most one section per ID is parked and the newest
    // replaces the older one.
    for (auto& entry : FSections)
        if (sameText(entry.section->ID(), section->ID())) {
            // Members are assigned in declaration order, so the replaced section is destroyed
            // before the configuration reference it came with is released.
            entry = {std::move(section), std::move(cfg)};
            return;
        }
    FSections.push_back({std::move(section), std::move(cfg)});
}

// The first entry whose ID matches, ignoring case, is moved out and erased, so a parked section
// can be restored only once.
std::unique_ptr<TDataSection> TFailedCopySections::take(std::u16string_view id) {
    for (auto it = FSections.begin(); it != FSections.end(); ++it)
        if (sameText(it->section->ID(), id)) {
            auto section = std::move(it->section);
            FSections.erase(it);
            return section;
        }
    return nullptr;
}

// ---- TDatasections -----------------------------------------------------------------

TDataSection* TDatasections::getSection(std::u16string_view id) const {
    // Linear search in section order; with duplicate IDs the first one is returned.
    for (const auto& s : FItems)
        if (sameText(s->ID(), id)) return s.get();
    return nullptr;
}

void TDatasections::notifyEditChange(TDataItem* item) {
    if (FOnEditChange) FOnEditChange(item);
}

// ---- TProductData ---------------------------------------------------------------------

TProductData::TProductData(TMultiProductData& parent, int32_t productID) : FParent(parent), FProductID(productID) {
    // The constructor only copies the parent's script switch; the subclass constructors call
    // build() and afterCfgLoaded().
    FScript.enabled = parent.scriptsEnabled();
}

TProductData::~TProductData() {
    // Sections first: their items point into the configuration clone.
    FItems.clear();
}

void TProductData::build() {
    // The product is looked up in the parent's list on every build, so setProductID only has to
    // change FProductID before rebuilding.
    const ui::config::TProduktOppsett* product = FParent.produkter().itemById(FProductID);
    if (!product) throw EData(u"Ukjent produktID! Kan ikke laste inn data!");
    std::shared_ptr<ui::config::TProduktOppsett> cfg = product->clone();
    // Sections are built into a local vector and assigned only at the end, so a throw while
    // building leaves FItems and FCfg untouched.
    std::vector<std::unique_ptr<TDataSection>> sections;
    const ui::config::TInputOppsettListe& windows = cfg->inputOppsettListe();
    for (size_t i = 0; i < windows.count(); ++i) {
        const ui::config::TInputOppsett& window = windows[i];
        bool allowed = true;
        // The parent's hook may veto a window by clearing `allowed`; a vetoed window gets no
        // section, and getSection returns null for its ID.
        if (FParent.FOnCanLoadSection) FParent.FOnCanLoadSection(window.ID(), allowed);
        if (!allowed) continue;
        if (window.kind() == ui::config::TWndKind::wkChangesArray)
            sections.push_back(std::make_unique<TChangesDataSection>(*this, window));
        else
            sections.push_back(std::make_unique<TStdDataSection>(*this, window));
    }
    // FItems is replaced before FCfg, so old sections are destroyed while the configuration they
    // point into is still held.
    FItems = std::move(sections);
    FCfg = std::move(cfg);
    FDescription = product->beskrivelse();
}

void TProductData::afterCfgLoaded() {
    // The base step only runs the "init" scripts; TPortfolioProductData applies the user's
    // defaults before calling it.
    if (FScript.enabled) runScripts(u"init", nullptr);
}

void TProductData::setProductID(int32_t id) {
    if (id == FProductID) return;
    // An unknown ID throws before FProductID changes, so the loan keeps its product.
    if (!FParent.produkter().itemById(id)) throw EData(u"Ukjent produktID! Kan ikke laste inn data!");
    FProductID = id;
    refreshConfigAndDefaults();
}

void TProductData::releaseInputConnections() {
    // Sections are detached in reverse order of creation.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) (*it)->attachWindow(nullptr);
}

void TProductData::refreshConfigAndDefaults() {
    // Precondition: every section must already be detached from its window
    // (releaseInputConnections).
    for (const auto& s : FItems)
        if (s->window()) throw EData(u"Må kjøre ReleaseInputConnections før man kan kjøre RefreshConfigLinks");
    // The changed flag is restored at the end, whatever building and copying set it to.
    const bool wasChanged = FChanged;
    // The old configuration outlives the old sections, which point into it.
    std::shared_ptr<ui::config::TProduktOppsett> oldCfg = FCfg;
    std::vector<std::unique_ptr<TDataSection>> oldSections = std::move(FItems);
    try {
        build();
        afterCfgLoaded();
    } catch (...) {
        FItems = std::move(oldSections);
        FCfg = oldCfg;
        throw;
    }
    std::set<std::u16string> copied;
    // Old sections are walked in reverse, so with duplicate IDs the earliest old section copies
    // last and its values win.
    for (auto it = oldSections.rbegin(); it != oldSections.rend(); ++it) {
        // IDs are upper-cased so that the set `copied` ignores case, as getSection does.
        const std::u16string id = mirvo::text::upperCase((*it)->ID());
        if (TDataSection* section = getSection(id)) {
            section->copyFrom(**it);
            copied.insert(id);
        } else {
            // The parked section keeps oldCfg alive because its items point into it.
            FCopyFailed.store(std::move(*it), oldCfg);
        }
    }
    // New sections that got nothing from the previous product may take a section parked by an
    // earlier change. For example, product A has "Part3", product B lacks it and parks it, and
    // product C has "Part3" and gets A's values back.
    for (auto& section : FItems) {
        if (copied.count(mirvo::text::upperCase(section->ID()))) continue;
        if (auto kept = FCopyFailed.take(section->ID())) section->copyFrom(*kept);
    }
    // Old sections are destroyed while oldCfg still holds their configuration.
    oldSections.clear();
    FChanged = wasChanged;
}

std::u16string TProductData::getCalcDataStr() const {
    std::u16string text, changes;
    for (const auto& s : FItems) {
        // Changes sections go last whatever their position: sections [Initial, Changes, Part1]
        // give Initial + Part1 + Changes.
        if (s->kind() == ui::config::TWndKind::wkChangesArray) changes += s->calcDataStr();
        else text += s->calcDataStr();
    }
    return text + changes;
}

TShortInfo TProductData::getShortInfo() const {
    TShortInfo info;
    info.produktgruppe = productGroup();
    info.produktID = FProductID;
    info.beskrivelse = FDescription;
    // Yields 0 for a missing section, a missing item or a value variantNumber cannot convert
    // (EKavelin).
    auto number = [this](std::u16string_view section, std::u16string_view id) {
        const TDataSection* s = getSection(section);
        const TDataItem* item = s ? s->getData(id) : nullptr;
        if (!item) return 0.0;
        try {
            return variantNumber(item->value().v);
        } catch (const EKavelin&) {
            return 0.0;
        }
    };
    // A credit-line product adds the grants of its three parts; any other group adds three loan
    // amounts from "Initial".
    if (info.produktgruppe == ui::config::TProduktGruppe::pgRammelaan) {
        info.belop = number(u"Part1", u"ORDBEVILGNING") + number(u"Part2", u"TILLBEVILGNING") +
                     number(u"Part3", u"TILLBEVILGNING2");
        info.rente1 = number(u"Part1", u"ORDRENTESATS");
        info.rente2 = number(u"Part1", u"TILLRENTESATS");
        info.rente3 = number(u"Part1", u"TILLRENTESATS3");
    } else {
        info.belop = number(u"Initial", u"LBELOP") + number(u"Initial", u"LBELOP2") + number(u"Initial", u"LBELOP3");
        info.rente1 = number(u"Initial", u"RNTSATS");
        info.rente2 = number(u"Initial", u"RNTSATS2");
        info.rente3 = number(u"Initial", u"RNTSATS3");
    }
    return info;
}

bool TProductData::hasAnyChangeDataItems() const {
    // Only the first changes section is looked at; the loop returns on it.
    for (const auto& s : FItems)
        if (s->kind() == ui::config::TWndKind::wkChangesArray) return s->count() > 0;
    return false;
}

// The sections' own handler runs first, then the field's "change" script, then the parent's
// handler, so the parent sees values the script changed.
void TProductData::notifyEditChange(TDataItem* item) {
    TDatasections::notifyEditChange(item);
    if (item && FScript.enabled && !item->cfg().eventScript().empty()) runScripts(u"change", item);
    if (FParent.FOnEditChange) FParent.FOnEditChange(item);
}

// ---- scripts ----------------------------------------------------------------------------

void TProductData::runScripts(std::u16string_view event, TDataItem* only) {
    if (!FScript.enabled) return;
    // A set host means a run is already in progress: a script changed a value, and
    // notifyEditChange called back in here.
    if (FScript.host) {
        // A script changed a value: the field's script runs inside the
        // running one, then the outer script's variables are put back.
        if (!only || only->cfg().eventScript().empty()) return;
        // depth counts the runItemScript calls in progress; past the limit the error is shown and
        // that script is skipped.
        if (FScript.depth >= kMaxScriptDepth) {
            FParent.showError(u"Scriptfeil i felt \"" + only->id() + u"\"",
                              u"Scriptfeil: Scriptene starter hverandre i mer enn " +
                                  mirvo::text::intText(kMaxScriptDepth) + u" nivåer og ble stoppet\n\nScript:\n" +
                                  only->cfg().eventScript());
            return;
        }
        // runItemScript overwrites the prelude with its own event, s and f; running the outer
        // prelude again restores them in the shared engine.
        const std::u16string outer = FScript.prelude;
        runItemScript(*only, event);
        FScript.prelude = outer;
        if (!outer.empty()) {
            try {
                FScript.host->execute(outer);
            } catch (const EKavelin&) {
                // Reported when it failed first.
            }
        }
        return;
    }
    // The outermost run owns the host on the stack; FScript.host points to it only until the reset
    // below.
    TActiveScriptSite host;
    host.setScriptLanguage(u"JScript");
    host.setTimeLimit(FParent.scriptTimeLimit());
    FScript.host = &host;
    try {
        for (const auto& s : FItems) {
            auto* object = new TSectionScriptObject(*s);
            host.addNamedItem(s->ID(), object);
        }
        // Each section is known to scripts by its ID, and the loan itself as "$".
        host.addNamedItem(u"$", new TSectionScriptObject(*this));
        if (only) {
            runItemScript(*only, event);
        } else {
            // Sections and items as they are now; a script cannot add or
            // remove either.
            for (size_t i = 0; i < FItems.size(); ++i)
                for (size_t j = 0; j < FItems[i]->count(); ++j) runItemScript(FItems[i]->getItem(j), event);
        }
    } catch (const EKavelin& e) {
        // An error outside a field script's own handling ends the whole run, and the remaining
        // items do not run.
        FParent.showError(u"Script Error!", e.message());
    } catch (const std::exception& e) {
        FParent.showError(u"Script Error!", mirvo::text::fromUtf8(e.what()));
    }
    // The state is cleared so that the next notifyEditChange starts a new outermost run.
    FScript.host = nullptr;
    FScript.prelude.clear();
    FScript.depth = 0;
}

void TProductData::runItemScript(TDataItem& item, std::u16string_view event) {
    const std::u16string& script = item.cfg().eventScript();
    if (script.empty()) return;
    TActiveScriptSite& host = *FScript.host;
    const std::u16string sectionID = item.parent().ID();
    // The item is registered as section ID + "_" + item ID, for example "Initial_LBELOP".
    const std::u16string name = sectionID + u"_" + item.id();
    host.addNamedItem(name, item.scriptObject());
    // With event "change" in section "Initial" this gives var event="change"; var s=Initial; var
    // f=Initial_LBELOP;
    FScript.prelude = u"var event=\"" + std::u16string(event) + u"\"; var s=" + sectionID + u"; var f=" + name + u";";
    // depth is raised before execution, so a nested run started by this script sees it.
    ++FScript.depth;
    try {
        host.execute(FScript.prelude);
        host.execute(script);
    } catch (const EKavelin& e) {
        // A failing script is reported with its text; depth is still lowered and the caller goes
        // on.
        FParent.showError(u"Scriptfeil i felt \"" + item.id() + u"\"", e.message() + u"\n\nScript:\n" + script);
    }
    --FScript.depth;
}

// ---- file form ----------------------------------------------------------------------------

void TProductData::save(xml::TXMLElement& product) const {
    xml::TXMLElement& header = product.getChild(u"header");
    header.getChild(u"produktgruppeID").setValue(int(productGroup()));
    header.getChild(u"produktID").setValue(FProductID);
    xml::TXMLElement& content = product.getChild(u"content");
    // Each section is saved as a new element added to the list named by its ID under "content".
    for (const auto& s : FItems) s->save(content.getList(s->ID()).add());
}

void TProductData::load(const xml::TXMLElement& product) {
    // The product ID element is optional; when present it must parse to this loan's ID.
    const xml::TXMLElement* id = product.findChild(u"header\\produktID");
    if (id && ui::config::parseInt(id->valueText()) != FProductID)
        throw EData(u"Ikke samsvar mellom initiert produktkode og produktkode fra fil");
    if (const xml::TXMLElement* content = product.findChild(u"content")) {
        for (size_t i = 0; i < content->childCount(); ++i) {
            const xml::TXMLElement& child = content->getChildByIndex(i);
            // Children that match no section are ignored; sections absent from the file keep their
            // values.
            if (TDataSection* s = getSection(child.name())) s->load(child);
        }
    }
    // A freshly loaded loan counts as unchanged.
    FChanged = false;
}

// ---- the two kinds of loan data ----------------------------------------------------------

TPortfolioProductData::TPortfolioProductData(TMultiProductData& parent, int32_t productID)
    : TProductData(parent, productID) {
    build();
    afterCfgLoaded();
    // Cleared because applying defaults and running init scripts may have marked the loan changed.
    FChanged = false;
}

void TPortfolioProductData::afterCfgLoaded() {
    // The user's default values replace the configured ones; values still
    // at the configured default follow them.
    auto* portfolio = dynamic_cast<TPortfolioData*>(&FParent);
    const TProductsDefaultData* defaults = portfolio ? portfolio->defaults() : nullptr;
    const TProductData* entry = defaults ? defaults->itemByID(FProductID) : nullptr;
    if (entry) {
        for (size_t i = 0; i < entry->count(); ++i) {
            const TDataSection& from = entry->getItem(i);
            TDataSection* to = getSection(from.ID());
            if (!to) continue;
            for (size_t j = 0; j < from.count(); ++j) {
                const TDataItem& d = from.getItem(j);
                TDataItem* item = to->getData(d.getListID());
                if (!item) continue;
                // Values are compared as text. For example, with configured default "5", user
                // default "4.5" and stored "5", both the default and the value become 4.5; a
                // stored "6" stays 6.
                const std::u16string newDefault = variantText(d.storedValue().v);
                const std::u16string oldDefault = variantText(item->defaultValue().v);
                if (newDefault == oldDefault) continue;
                item->setDefaultValue(d.storedValue());
                if (variantText(item->storedValue().v) == oldDefault) item->setValue(d.storedValue());
            }
        }
    }
    // The init scripts run after the defaults, so they see the user's values.
    TProductData::afterCfgLoaded();
}

TProductDefaultData::TProductDefaultData(TMultiProductData& parent, int32_t productID)
    : TProductData(parent, productID) {
    // No override here, so the base afterCfgLoaded runs: init scripts only if scripts are enabled.
    build();
    afterCfgLoaded();
    FChanged = false;
}

}  // namespace mirvo::mng
