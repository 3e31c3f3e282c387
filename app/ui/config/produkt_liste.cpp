/*
 * Keeps the program's one product list: the products and a separate common configuration are read
 * from the file the name function gives for reading, and written to the one it gives for saving.
 * load rebuilds everything from scratch and marks the list as failed until the whole tree is read;
 * save refuses to write while that mark stands. Products are found by ID, by group, by an input
 * field's loan type or by how closely a description resembles a name. The single instance sits in
 * a function-local static pointer that installProduktOppsett fills and freeProduktOppsett saves
 * and clears.
 */
#include "app/ui/config/produkt_liste.h"

#include "app/ui/config/similarity.h"
#include "app/ui/settings/app_state.h"
#include "app/ui/xml/xml_text.h"
#include "common/text/encoding.h"
#include "common/utils/file_utils.h"

#include <algorithm>
#include <exception>
#include <filesystem>

namespace mirvo::ui::config {
namespace {

std::u16string messageOf(const std::exception& e) {
    if (auto* k = dynamic_cast<const mirvo::utils::EKavelin*>(&e)) return k->message();
    return mirvo::text::fromUtf8(e.what());
}

std::unique_ptr<TProduktOppsettListe>& instance() {
    static std::unique_ptr<TProduktOppsettListe> list;
    return list;
}

}  // namespace

TCfgFileNameFn defaultCfgFileName() {
    return [](bool forSave) { return mirvo::ui::settings::appState().getCfgFileName(u"Configurations.xml", forSave); };
}

TProduktOppsettListe::TProduktOppsettListe(TCfgFileNameFn fileName)
    : TOppsettList(nullptr), FFileName(std::move(fileName)), FCommon(std::make_unique<TFellesOppsett>(this)) {
    load();
}

void TProduktOppsettListe::load() {
    TLoadGuard guard(*this);
    FItems.clear();
    // A fresh common configuration, so a reload does not keep what an
    // earlier file added to it.
    FCommon = std::make_unique<TFellesOppsett>(this);
    // Set before reading and cleared only after every product is read, so any throw below leaves
    // the list unsaveable.
    FLoadFailed = true;
    std::u16string name = FFileName(false);
    try {
        std::u16string text = xml::decodeXmlFile(mirvo::utils::readFileWithRetry(std::filesystem::path(name)));
        xml::TXMLDoc doc;
        doc.setText(text);
        // A file that parses but has no complete ending, such as one cut off during writing, is
        // refused here.
        if (!xml::endsComplete(text, doc)) throw EOppsett(u"Filen er tom eller ufullstendig (avbrutt skriving?)");
        const xml::TXMLElement& root = doc.getElement(u"Oppsett");
        if (const xml::TXMLElement* felles = root.findChild(u"FellesOppsett")) FCommon->load(*felles);
        loadItems(root, u"Produkt");
        FLoadFailed = false;
    } catch (const std::exception& e) {
        // The caught message is wrapped with the file name; flags are cleared on this path too, so
        // what was read before the failure is not counted as a change.
        clearChangeFlags();
        throw EOppsett(u"Kan ikke lese konfigurasjonsfilen \"" + name + u"\": " + messageOf(e));
    }
    // Values set while loading, including the report lists a product's group brings, are cleared
    // here so they do not count as user changes.
    clearChangeFlags();
}

void TProduktOppsettListe::save() {
    // Returns without writing while an exception is unwinding the stack, so save never throws
    // during unwinding.
    if (!FChanged || std::uncaught_exceptions() > 0) return;
    if (FLoadFailed)
        throw EOppsett(u"Konfigurasjonen ble ikke lest inn fullstendig og lagres derfor ikke, for ikke å "
                       u"overskrive \"" + FFileName(false) + u"\". Rett opp filen og start programmet på nytt.");
    xml::TXMLDoc doc;
    doc.setFormattedOutput(true);
    xml::TXMLElement& root = doc.getElement(u"Oppsett");
    FCommon->save(root.getList(u"FellesOppsett").add());
    // Each product's save validates it first, so a duplicate screen-element ID throws before the
    // file is written, and that error reaches the caller unwrapped.
    for (size_t i = 0; i < count(); ++i) (*this)[i].save(root.getList(u"Produkt").add());
    std::u16string name = FFileName(true);
    try {
        doc.save(std::filesystem::path(name));
    } catch (const std::exception& e) {
        throw EOppsett(u"Kan ikke lagre konfigurasjonsfilen \"" + name + u"\": " + messageOf(e));
    }
    // Flags are cleared only after a successful write; a failed save leaves the list changed, so a
    // later save tries again.
    clearChangeFlags();
}

TProduktOppsett* TProduktOppsettListe::itemById(int32_t id) const {
    int i = indexOf(id);
    return i >= 0 ? &(*this)[i] : nullptr;
}

TProduktOppsett& TProduktOppsettListe::add() {
    int32_t maxID = 0;
    // The new ID is one above the largest present: IDs 3 and 7 give 8, and an empty list gives 1.
    // The common configuration is not an item, so its ID 999999 does not count.
    for (size_t i = 0; i < count(); ++i) maxID = std::max(maxID, (*this)[i].ID());
    TProduktOppsett& p = append(std::make_unique<TProduktOppsett>(maxID + 1));
    changed();
    return p;
}

void TProduktOppsettListe::deleteProdukt(int32_t id) {
    TProduktOppsett* p = itemById(id);
    if (!p) throw EOppsett(u"Finner ikke produkt med ID " + formatInt(id));
    deleteItem(*p);
}

int32_t TProduktOppsettListe::firstIdOf(TProduktGruppe group) const {
    for (size_t i = 0; i < count(); ++i)
        if (group == TProduktGruppe::pgNone || (*this)[i].produktgruppe() == group) return (*this)[i].ID();
    return -1;
}

void TProduktOppsettListe::getProduktListe(std::vector<std::u16string>& lines, TProduktGruppe group) const {
    lines.clear();
    for (size_t i = 0; i < count(); ++i) {
        const TProduktOppsett& p = (*this)[i];
        if (group != TProduktGruppe::pgNone && p.produktgruppe() != group) continue;
        if (!p.beskrivelse().empty()) lines.push_back(formatInt(p.ID()) + u"=" + p.beskrivelse());
    }
}

void TProduktOppsettListe::initCfgMenu(TCfgMenuWindow& window) const {
    if (count() > kMaxMenuProducts) throw EOppsett(u"For mange produkter konfigurert! Kontakt Kavelin!");
    // Visits actions actionOppsettProdukt1 to 16; with at most 15 products the sixteenth is always
    // hidden. The tag is the 0-based list index, not the product ID: with 3 products, actions 1 to
    // 3 get tags 0 to 2 and the rest are hidden.
    for (size_t n = 1; n <= kMaxMenuProducts + 1; ++n) {
        TCfgMenuAction* action = window.findAction(u"actionOppsettProdukt" + formatInt(static_cast<int64_t>(n)));
        if (!action) continue;
        if (count() >= n) {
            action->setCaption((*this)[n - 1].beskrivelse());
            action->setTag(static_cast<int>(n - 1));
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
}

int32_t TProduktOppsettListe::findClosestProductID(const xml::TXMLElement& element) const {
    // A missing lntype child reads as empty text, which matches a product whose LNTYPE default is
    // empty.
    std::u16string loanType = childText(element, u"lntype");
    for (size_t i = 0; i < count(); ++i) {
        // A lookup only: a product without an "Initial" window is not given one.
        const TInputOppsettListe& windows = (*this)[i].inputOppsettListe();
        int w = windows.indexOf(u"Initial");
        if (w < 0) continue;
        const TInputElementOppsett* field = windows[w].getInputElement(u"LNTYPE");
        if (field && sameText(field->defaultValue(), loanType)) return (*this)[i].ID();
    }
    return 0;
}

int32_t TProduktOppsettListe::findClosestProductID(std::u16string_view name) const {
    std::vector<std::u16string> descriptions;
    for (size_t i = 0; i < count(); ++i) descriptions.push_back((*this)[i].beskrivelse());
    TFindMatchResult match = findClosestMatch(name, descriptions);
    // inx indexes descriptions, which follow list order, so it maps straight back to a product; no
    // score above 0, as with an empty list, gives -1.
    return match.inx >= 0 ? (*this)[match.inx].ID() : -1;
}

void TProduktOppsettListe::clearChangeFlags() {
    TOppsettListBaseClass::clearChangeFlags();
    // The common configuration is not among the items, so its flags are cleared separately.
    FCommon->clearChangeFlags();
}

std::unique_ptr<TOppsettBaseClass> TProduktOppsettListe::copy(TOppsettBaseClass*) const {
    throw EOppsett(u"Produktlisten kan ikke kopieres");
}

TProduktOppsettListe& produktOppsett() {
    if (!instance()) throw EOppsett(u"Produktoppsettet er ikke lastet");
    return *instance();
}

bool hasProduktOppsett() { return instance() != nullptr; }

void installProduktOppsett(std::unique_ptr<TProduktOppsettListe> list) { instance() = std::move(list); }

void freeProduktOppsett() {
    if (!instance()) return;
    instance()->save();
    instance().reset();
}

}  // namespace mirvo::ui::config
