/*
 * A product owns its input windows and report lists, created with the product as their parent. A
 * change of group appends that group's built-in report lists. load sets the group before reading
 * the stored lists, so those merge into the built-in ones by ID. The common configuration is a
 * product with a fixed ID whose built-in lists follow no group.
 */
#include "app/ui/config/produkt_oppsett.h"

namespace mirvo::ui::config {

TProduktOppsett::TProduktOppsett(int32_t id, TOppsettBaseClass* parent)
    : TOppsettBaseClass(parent),
      FID(id),
      FInputOppsettListe(std::make_unique<TInputOppsettListe>(this)),
      FRapportOppsettListe(std::make_unique<TProduktRapporterListe>(this)) {}

void TProduktOppsett::setProduktgruppe(TProduktGruppe g) {
    // An unchanged group returns early, so repeated calls add no second set; a new group appends
    // to the existing lists and removes none.
    if (g == FProduktgruppe) return;
    FProduktgruppe = g;
    buildDefaultReports();
    changed();
}

void TProduktOppsett::buildDefaultReports() {
    if (FProduktgruppe == TProduktGruppe::pgNedbetlaan) addNedbetlaanReports(*FRapportOppsettListe);
    else if (FProduktgruppe == TProduktGruppe::pgRammelaan) addRammelaanReports(*FRapportOppsettListe);
}

std::unique_ptr<TProduktOppsett> TProduktOppsett::clone() const {
    auto c = std::make_unique<TProduktOppsett>(FID);
    c->assign(*this);
    return c;
}

void TProduktOppsett::validate() const { FInputOppsettListe->validate(); }

void TProduktOppsett::save(xml::TXMLElement& e) const {
    // Validation runs before anything is written into e.
    validate();
    e.setAttrib(u"ID", formatInt(FID));
    writeChild(e, u"Beskrivelse", FBeskrivelse);
    writeChild(e, u"Produktgruppe", formatInt(static_cast<int>(FProduktgruppe)));
    FInputOppsettListe->save(e.getList(u"InputOppsettListe").add());
    FRapportOppsettListe->save(e.getList(u"RapportOppsettListe").add());
}

void TProduktOppsett::load(const xml::TXMLElement& e) {
    TLoadGuard guard(*this);
    setBeskrivelse(childText(e, u"Beskrivelse"));
    // A new group brings its built-in lists before the stored ones merge in.
    setProduktgruppe(produktGruppeOf(childInt(e, u"Produktgruppe")));
    if (const xml::TXMLElement* w = e.findChild(u"InputOppsettListe")) FInputOppsettListe->load(*w);
    if (const xml::TXMLElement* r = e.findChild(u"RapportOppsettListe")) FRapportOppsettListe->load(*r);
}

void TProduktOppsett::assign(const TOppsettBaseClass& source) {
    TUpdateGuard guard(*this);
    const auto& s = sameClass<TProduktOppsett>(source);
    FBeskrivelse = s.FBeskrivelse;
    // Set directly rather than through setProduktgruppe, so no built-in lists are appended; the
    // report lists come from the source. FID is not copied, so clone and copy keep the ID they
    // were built with.
    FProduktgruppe = s.FProduktgruppe;
    FInputOppsettListe->assign(*s.FInputOppsettListe);
    FRapportOppsettListe->assign(*s.FRapportOppsettListe);
}

void TProduktOppsett::clearChangeFlags() {
    TOppsettBaseClass::clearChangeFlags();
    FInputOppsettListe->clearChangeFlags();
    FRapportOppsettListe->clearChangeFlags();
}

std::unique_ptr<TOppsettBaseClass> TProduktOppsett::copy(TOppsettBaseClass* parent) const {
    return copyAssigned<TProduktOppsett>(*this, FID, parent);
}

TFellesOppsett::TFellesOppsett(TOppsettBaseClass* parent) : TProduktOppsett(kID, parent) {
    // Set directly to skip the base group's lists; the call below reaches TFellesOppsett's own
    // buildDefaultReports, so only the common lists are added.
    FProduktgruppe = TProduktGruppe::pgNedbetlaan;
    buildDefaultReports();
    // The built-in lists do not count as a change.
    clearChangeFlags();
}

void TFellesOppsett::buildDefaultReports() { addFellesReports(*FRapportOppsettListe); }

std::unique_ptr<TOppsettBaseClass> TFellesOppsett::copy(TOppsettBaseClass* parent) const {
    auto c = std::make_unique<TFellesOppsett>(parent);
    c->FRapportOppsettListe->clear();
    c->assign(*this);
    return c;
}

}  // namespace mirvo::ui::config
