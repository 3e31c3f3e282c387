/*
 * Reads, writes and copies three levels of report configuration: a calculated element, a report
 * list of elements, and a product's set of report lists. Each level writes its own fields, the ID
 * as an attribute and the rest as child elements, and hands its children to saveItems and
 * loadItems under the name Item. Both list levels load with MergeByID, so stored values reach the
 * built-in lists and elements already present instead of duplicating them.
 */
#include "app/ui/config/rapport_oppsett.h"

namespace mirvo::ui::config {
// ---- result element

void TBeregnetElementOppsett::save(xml::TXMLElement& e) const {
    e.setAttrib(u"ID", FID);
    writeChild(e, u"Beskrivelse", FBeskrivelse);
    writeBool(e, u"VisibleInMiniView", FVisibleInMiniView);
    writeBool(e, u"VisibleInStdView", FVisibleInStdView);
    writeBool(e, u"VisibleInPrint", FVisibleInPrint);
    writeChild(e, u"OutputPrefix", FOutputPrefix);
    writeChild(e, u"OutputPostfix", FOutputPostfix);
}

// No ID is read; the element keeps the ID it already has.
void TBeregnetElementOppsett::load(const xml::TXMLElement& e) {
    TLoadGuard guard(*this);
    std::u16string caption = childText(e, u"Beskrivelse");
    if (!caption.empty()) setBeskrivelse(caption);
    setVisibleInMiniView(childBool(e, u"VisibleInMiniView"));
    setVisibleInStdView(childBool(e, u"VisibleInStdView"));
    setVisibleInPrint(childBool(e, u"VisibleInPrint"));
    // Prefix and postfix are overwritten even when the stored text is empty, unlike the caption.
    setOutputPrefix(childText(e, u"OutputPrefix"));
    setOutputPostfix(childText(e, u"OutputPostfix"));
}

void TBeregnetElementOppsett::assign(const TOppsettBaseClass& source) {
    TUpdateGuard guard(*this);
    const auto& s = sameClass<TBeregnetElementOppsett>(source);
    // Unlike a product's assign, this copies the ID too.
    FID = s.FID;
    FBeskrivelse = s.FBeskrivelse;
    FVisibleInMiniView = s.FVisibleInMiniView;
    FVisibleInStdView = s.FVisibleInStdView;
    FVisibleInPrint = s.FVisibleInPrint;
    FOutputPrefix = s.FOutputPrefix;
    FOutputPostfix = s.FOutputPostfix;
}

std::unique_ptr<TOppsettBaseClass> TBeregnetElementOppsett::copy(TOppsettBaseClass* parent) const {
    return copyAssigned<TBeregnetElementOppsett>(*this, parent);
}

// ---- report list

TBeregnetElementOppsett& TBeregnetOppsettListe::add() { return addItem(); }

TBeregnetElementOppsett& TBeregnetOppsettListe::addElement(std::u16string_view id, std::u16string_view caption,
                                                           bool mini, bool std, bool print,
                                                           std::u16string_view prefix,
                                                           std::u16string_view postfix) {
    // Every field goes through its setter, so each counts as a change unless a load bracket is
    // open, as in the quiet built-in lists.
    TBeregnetElementOppsett& e = add();
    e.setID(id);
    e.setBeskrivelse(caption);
    e.setVisibleInMiniView(mini);
    e.setVisibleInStdView(std);
    e.setVisibleInPrint(print);
    e.setOutputPrefix(prefix);
    e.setOutputPostfix(postfix);
    return e;
}

void TBeregnetOppsettListe::save(xml::TXMLElement& e) const {
    e.setAttrib(u"ID", FID);
    writeChild(e, u"Beskrivelse", FBeskrivelse);
    writeChild(e, u"Command", FCommand);
    saveItems(e, u"Item");
}

void TBeregnetOppsettListe::load(const xml::TXMLElement& e) {
    TLoadGuard guard(*this);
    // Caption and command take the stored text even when it is empty.
    setBeskrivelse(childText(e, u"Beskrivelse"));
    setCommand(childText(e, u"Command"));
    loadItems(e, u"Item");
}

void TBeregnetOppsettListe::assign(const TOppsettBaseClass& source) {
    TUpdateGuard guard(*this);
    const auto& s = sameClass<TBeregnetOppsettListe>(source);
    FID = s.FID;
    FBeskrivelse = s.FBeskrivelse;
    FCommand = s.FCommand;
    assignItems(s);
}

std::unique_ptr<TOppsettBaseClass> TBeregnetOppsettListe::copy(TOppsettBaseClass* parent) const {
    // The list's constructor requires an ID, so FID is passed on; the element's constructor needs
    // none, and its ID arrives through assign.
    return copyAssigned<TBeregnetOppsettListe>(*this, FID, parent);
}

// ---- report lists of a product

TBeregnetOppsettListe& TProduktRapporterListe::add(std::u16string_view id) { return addItem(id); }

void TProduktRapporterListe::save(xml::TXMLElement& e) const {
    // A product's set of lists has no fields of its own, only its Item children.
    saveItems(e, u"Item");
}

void TProduktRapporterListe::load(const xml::TXMLElement& e) { loadItems(e, u"Item"); }

void TProduktRapporterListe::assign(const TOppsettBaseClass& source) {
    assignItemsOf<TProduktRapporterListe>(source);
}

std::unique_ptr<TOppsettBaseClass> TProduktRapporterListe::copy(TOppsettBaseClass* parent) const {
    return copyAssigned<TProduktRapporterListe>(*this, parent);
}

}  // namespace mirvo::ui::config
