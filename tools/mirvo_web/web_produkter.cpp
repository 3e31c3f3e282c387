/*
 * Serves the product routes from the product configuration through one shared TDataMng case.
 * nyttLaan resets that case, adds the product, and applies the request's field values and change
 * rows. Callers then read its input text (getCalcDataStr) or hand the case to the report builders,
 * so each use must finish before the next nyttLaan. Script messages reach FSkriptfeil through the
 * manager's callback and are cleared by each nyttLaan. The product list is built as JSON text and
 * rebuilt only when the day changes.
 */
#include "tools/mirvo_web/web_produkter.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "app/mng/calc_error.h"
#include "app/mng/data_item.h"
#include "app/mng/data_mng.h"
#include "app/mng/data_section.h"
#include "app/mng/mirvo_dll.h"
#include "app/mng/product_data.h"
#include "app/report/csv_export.h"
#include "app/ui/config/produkt_liste.h"
#include "common/buffer/bufferparser.h"
#include "common/text/casing.h"
#include "common/text/encoding.h"
#include "common/utils/dates.h"
#include "common/utils/private_temp.h"
#include "tools/mirvo_sak/sak_rapport.h"
#include "tools/mirvo_web/web_laan.h"

namespace mirvo::tools {

namespace {

namespace fs = std::filesystem;
namespace op = mirvo::ui::config;
using mirvo::text::fromUtf8;
using mirvo::text::toUtf8;

TJson tekst(std::u16string_view s) { return toUtf8(s); }

const op::TBeregnetOppsettListe* rapportListe(const op::TProduktOppsett& produkt, std::u16string_view id) {
    // indexOf gives a negative index when the product has no list with that id, and that becomes
    // nullptr.
    const int i = produkt.rapportOppsettListe().indexOf(std::u16string(id));
    return i < 0 ? nullptr : &produkt.rapportOppsettListe()[size_t(i)];
}

const op::TBeregnetOppsettListe* nokkeltallListe(const op::TProduktOppsett& produkt) {
    return rapportListe(produkt, u"Nøkkeltall");
}

const char* gruppeTekst(op::TProduktGruppe g) {
    switch (g) {
        case op::TProduktGruppe::pgNedbetlaan: return "nedbetalingslaan";
        case op::TProduktGruppe::pgRammelaan: return "rammelaan";
        // Any group other than a repayment loan or a framework credit is labelled "ingen".
        default: return "ingen";
    }
}

// The most change rows a loan may have: the library's change lines.
constexpr size_t kMaksEndringer = 50;

// "standardverdi" is the item's formatted value at the time of the call, so it reflects what the
// fresh case holds.
TJson feltJson(const mng::TDataItem& item) {
    const op::TInputElementOppsett& c = item.cfg();
    TJson valg = TJson::array();
    for (const std::u16string& v : c.inputChoices()) valg.push_back(tekst(v));
    return {{"id", tekst(item.id())},
            {"tekst", tekst(item.caption())},
            {"type", tekst(op::toText(c.kind()))},
            {"enhet", tekst(c.unitText())},
            {"maske", tekst(c.inputFmt())},
            {"maks_lengde", c.inputMaxLength()},
            {"standardverdi", tekst(item.fmtValue())},
            {"valg", valg},
            {"hint", tekst(c.hint())},
            {"aktiv", item.active()},
            {"skrivebeskyttet", item.readonly()},
            {"beregningsfelt", c.isDLLCalcField()}};
}

TJson nokkeltallJson(const op::TBeregnetOppsettListe* liste) {
    TJson ut = TJson::array();
    // A product without a key-figures list gets an empty array.
    if (!liste) return ut;
    for (size_t i = 0; i < liste->count(); ++i) {
        const op::TBeregnetElementOppsett& e = (*liste)[i];
        ut.push_back({{"id", tekst(e.ID())},
                      {"tekst", tekst(e.beskrivelse())},
                      {"prefiks", tekst(e.outputPrefix())},
                      {"postfiks", tekst(e.outputPostfix())}});
    }
    return ut;
}

// The fields a change row may change, as the adviser's "Endringer" window
// offers them: the first alternative of each place, unless switched off.
std::vector<const op::TInputElementOppsett*> endringsfelter(const op::TInputOppsett& vindu) {
    std::vector<const op::TInputElementOppsett*> ut;
    // Places without an alternative list, or whose first alternative is not above csDisabled, give
    // no field.
    for (size_t i = 0; i < vindu.count(); ++i)
        if (const op::TInputElementAltOppsettListe* plass = vindu.place(i))
            if (plass->count() > 0 && (*plass)[0].state() > op::TCtrlState::csDisabled) ut.push_back(&(*plass)[0]);
    return ut;
}

// The columns of a result list: those of the standard view are shown.
TJson kolonnerJson(const op::TBeregnetOppsettListe& liste) {
    TJson kolonner = TJson::array();
    for (size_t i = 0; i < liste.count(); ++i) {
        const op::TBeregnetElementOppsett& e = liste[i];
        kolonner.push_back({{"id", tekst(e.ID())},
                            {"tekst", tekst(e.beskrivelse())},
                            {"mini", e.visibleInMiniView()},
                            {"standard", e.visibleInStdView()}});
    }
    return kolonner;
}

// A field value of a request as the input control would give it.
mng::TOleVariant feltVerdi(const std::string& id, const TJson& v) {
    // JSON integers and other numbers both become doubles, and booleans become booleans.
    if (v.is_number_integer()) return mng::TOleVariant::fromDouble(double(v.get<long long>()));
    if (v.is_number()) return mng::TOleVariant::fromDouble(v.get<double>());
    if (v.is_boolean()) return mng::TOleVariant::fromBool(v.get<bool>());
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // A NUL would cut the UTF-16 text short, so it is refused with 400.
        if (s.find('\0') != std::string::npos) throw EForesporsel(400, "Feltet " + id + " inneholder NUL-tegn");
        // "YYYY-MM-DD" as the date field shows it.
        if (s.size() == 10 && s[4] == '-' && s[7] == '-') s = s.substr(8, 2) + "." + s.substr(5, 2) + "." + s.substr(0, 4);
        return mng::TOleVariant::fromText(fromUtf8(s));
    }
    // Objects and arrays cannot be field values.
    throw EForesporsel(400, "Feltet " + id + " må være et tall, en tekst eller true/false");
}

// A change row's date, "YYYY-MM-DD" or "DD.MM.YYYY", as the row's date
// control holds it ("DD.MM.YYYY"); anything else is refused.
std::u16string endringsDato(const TJson& v, const std::string& hvor) {
    if (!v.is_string()) throw EForesporsel(400, hvor + ": dato må være en tekst (\"ÅÅÅÅ-MM-DD\")");
    std::string s = v.get<std::string>();
    // An ISO-shaped date is reordered first; after that, both accepted forms must stand as
    // "DD.MM.YYYY".
    if (s.size() == 10 && s[4] == '-' && s[7] == '-') s = s.substr(8, 2) + "." + s.substr(5, 2) + "." + s.substr(0, 4);
    const std::u16string dato = fromUtf8(s);
    mirvo::utils::Datorec d;
    // Besides the shape, the text must parse with the DD.MM.YYYY mask and pass okdato.
    if (s.size() != 10 || s[2] != '.' || s[5] != '.' || !utils::strTilDato(dato, u"DD.MM.YYYY", d) ||
        !utils::okdato(d))
        throw EForesporsel(400, hvor + ": «" + v.get<std::string>() + "» er ikke en gyldig dato");
    return dato;
}

// The case's fields show a request's input text: each calculation field
// named in it gets its value, the others are emptied (read-only ones keep
// theirs), so that the report's assumptions are the figures' own. Scripts
// do not run: the figures come from the text as it is.
void visInndata(mng::TProductData& laan, const std::u16string& tekst) {
    // Only standard sections and library calculation fields are touched, so scripts and
    // display-only fields keep what the fresh case gives them.
    for (size_t s = 0; s < laan.count(); ++s) {
        mng::TDataSection& seksjon = laan.getItem(s);
        if (seksjon.kind() != op::TWndKind::wkStd) continue;
        for (size_t i = 0; i < seksjon.count(); ++i) {
            mng::TDataItem& item = seksjon.getItem(i);
            if (!item.cfg().isDLLCalcField()) continue;
            const std::u16string verdi = inndataVerdi(tekst, item.id());
            if (verdi.empty()) {
                if (!item.readonly()) item.setValue(mng::TOleVariant());
                continue;
            }
            // A comma becomes a dot, and from_chars must use up the whole text: "5,25" becomes
            // 5.25. A date such as DD.MM.YYYY stops at its second dot, so it stays text.
            std::string tall = toUtf8(verdi);
            std::replace(tall.begin(), tall.end(), ',', '.');
            double d = 0;
            const auto r = std::from_chars(tall.data(), tall.data() + tall.size(), d);
            const bool erTall = !tall.empty() && r.ec == std::errc() && r.ptr == tall.data() + tall.size();
            item.setValue(erTall ? mng::TOleVariant::fromDouble(d) : mng::TOleVariant::fromText(verdi));
        }
    }
}

}  // namespace

// `laan` points into the manager's current case and is valid only until the next nyttLaan resets
// it.
struct TProduktTjeneste::TPlanSak {
    mng::TProductData* laan = nullptr;
    TRapportValg valg;
};

TProduktTjeneste::TProduktTjeneste(const fs::path& oppsett) {
    const std::u16string fil = fromUtf8(oppsett.string());
    // A missing file is reported by name before loading is tried.
    if (!fs::exists(oppsett)) throw mng::EData(u"Finner ikke produktoppsettet \"" + fil + u"\"");
    FOppsett = std::make_unique<op::TProduktOppsettListe>([fil](bool) { return fil; });
    if (FOppsett->loadFailed()) throw mng::EData(u"Produktoppsettet \"" + fil + u"\" kunne ikke leses");
    FMng = std::make_unique<mng::TDataMng>(*FOppsett, fs::path(), utils::privateTempDir(),
                                           [this](const std::u16string& tittel, const std::u16string& tekst) {
                                               // Script messages from the case gather here as
                                               // "title: text" until nyttLaan clears them.
                                               FSkriptfeil.push_back(toUtf8(tittel) + ": " + toUtf8(tekst));
                                           });
    // The product list is built once now, so a product that cannot be set up fails the service at
    // start rather than on the first request.
    produkterJson();
}

TProduktTjeneste::~TProduktTjeneste() = default;

bool TProduktTjeneste::finnes(int id) const { return FOppsett->itemById(id) != nullptr; }

const std::string& TProduktTjeneste::produkterJson() {
    // The cache key is today's day number, so defaults that depend on the date are refreshed once
    // a day.
    const long idag = long(utils::dato2intdate(utils::dagensDato()));
    if (idag != FProdukterDag) {
        FProdukterJson = lagProdukterJson();
        FProdukterDag = idag;
    }
    return FProdukterJson;
}

std::string TProduktTjeneste::lagProdukterJson() {
    TJson produkter = TJson::array();
    for (size_t p = 0; p < FOppsett->count(); ++p) {
        const op::TProduktOppsett& produkt = FOppsett->getProduktOppsett(p);
        // Each product is set up in the shared case with no field values, so the fields describe
        // the product's own defaults.
        mng::TProductData& laan = nyttLaan(produkt.ID(), TJson::object());
        TJson vinduer = TJson::array();
        for (size_t s = 0; s < laan.count(); ++s) {
            const mng::TDataSection& seksjon = laan.getItem(s);
            TJson felter = TJson::array();
            if (seksjon.kind() == op::TWndKind::wkStd) {
                for (size_t i = 0; i < seksjon.count(); ++i) felter.push_back(feltJson(seksjon.getItem(i)));
            } else if (auto* endringer = dynamic_cast<mng::TChangesDataSection*>(&laan.getItem(s))) {
                // The fields a change row may change, each as a new row for
                // it starts: its caption, mask, default and choices.
                for (const op::TInputElementOppsett* e : endringsfelter(seksjon.cfg()))
                    if (const mng::TChangeDataItem* rad = endringer->appendRow(e->ID())) felter.push_back(feltJson(*rad));
            }
            vinduer.push_back({{"id", tekst(seksjon.ID())},
                               {"endringer", seksjon.kind() == op::TWndKind::wkChangesArray},
                               {"felter", felter}});
        }
        produkter.push_back({{"id", produkt.ID()},
                             {"navn", tekst(produkt.beskrivelse())},
                             {"gruppe", gruppeTekst(produkt.produktgruppe())},
                             {"vinduer", vinduer},
                             {"nokkeltall", nokkeltallJson(nokkeltallListe(produkt))}});
        // A framework credit shows its effective-rate report instead.
        if (produkt.produktgruppe() == op::TProduktGruppe::pgRammelaan)
            if (const op::TBeregnetOppsettListe* liste = rapportListe(produkt, u"StdRapport"))
                produkter.back()["rapport"] = {{"id", tekst(liste->ID())},
                                               {"tittel", tekst(liste->beskrivelse())},
                                               {"kolonner", kolonnerJson(*liste)}};
    }
    // The case is cleared at the end, so no product or change row from the listing is left for the
    // next request.
    FMng->current().reset(false, false);
    return TJson({{"produkter", produkter}}).dump(-1, ' ', false, TJson::error_handler_t::replace);
}

namespace {

// The change rows of a request, each as the user enters one in the
// "Endringer" window: a row for the field, its value, then its date (which
// puts it in date order).
void leggTilEndringer(mng::TProductData& laan, const TJson& endringer) {
    mng::TChangesDataSection* seksjon = nullptr;
    // The first section that is a change section is used; a product without one refuses change
    // rows.
    for (size_t s = 0; s < laan.count() && !seksjon; ++s)
        seksjon = dynamic_cast<mng::TChangesDataSection*>(&laan.getItem(s));
    if (!seksjon) throw EForesporsel(400, "Produktet har ingen endringer");
    for (size_t i = 0; i < endringer.size(); ++i) {
        const TJson& e = endringer[i];
        const std::string hvor = "Endring " + std::to_string(i + 1);
        if (!e.is_object()) throw EForesporsel(400, hvor + " må være et objekt med dato, felt og verdi");
        kunFelter(e, {"dato", "felt", "verdi"}, hvor);
        const TJson& feltId = felt(e, "felt");
        if (!feltId.is_string()) throw EForesporsel(400, hvor + ": felt må være en tekst");
        const std::u16string dato = endringsDato(felt(e, "dato"), hvor);
        const std::u16string id = fromUtf8(feltId.get<std::string>());
        const auto mulige = endringsfelter(seksjon->cfg());
        // The field must be one that endringsfelter offers, compared case-insensitively. appendRow
        // may still refuse, and both cases give 400.
        const bool kan = std::any_of(mulige.begin(), mulige.end(),
                                     [&](const op::TInputElementOppsett* e) { return text::sameText(e->ID(), id); });
        mng::TChangeDataItem* rad = kan ? seksjon->appendRow(id) : nullptr;
        if (!rad) throw EForesporsel(400, hvor + ": produktet kan ikke endre \"" + feltId.get<std::string>() + "\"");
        const TJson& verdi = felt(e, "verdi");
        // A null value keeps the row's default; the value is set before the date, and
        // notifyEditChange runs last.
        if (!verdi.is_null()) rad->setValue(feltVerdi(feltId.get<std::string>(), verdi));
        rad->setDate(dato);
        laan.notifyEditChange(rad);
    }
}

}  // namespace

mng::TProductData& TProduktTjeneste::nyttLaan(int id, const TJson& felter, const TJson& endringer) {
    // Ids are checked against the configuration before the case is touched, and an unknown one
    // gives 404.
    if (!finnes(id)) throw EForesporsel(404, "Produktet " + std::to_string(id) + " finnes ikke");
    if (!felter.is_object()) throw EForesporsel(400, "felter må være et objekt med feltverdier");
    if (!endringer.is_null() && !endringer.is_array())
        throw EForesporsel(400, "endringer må være en liste med {\"dato\", \"felt\", \"verdi\"}");
    // A null "endringer" has size 0, so it passes here.
    if (endringer.size() > kMaksEndringer)
        throw EForesporsel(400, "Høyst " + std::to_string(kMaksEndringer) + " endringer");
    FSkriptfeil.clear();
    mng::TPortfolioData& sak = FMng->current();
    // The case and the script messages are cleared, so nothing from an earlier request remains.
    sak.reset(false, false);
    mng::TProductData& laan = sak.add(id);
    for (auto it = felter.begin(); it != felter.end(); ++it) {
        mng::TDataItem* item = nullptr;
        const std::u16string feltId = fromUtf8(it.key());
        // The first section that has the field wins; an unknown field name fails the whole
        // request.
        for (size_t s = 0; s < laan.count() && !item; ++s) item = laan.getItem(s).getData(feltId);
        if (!item) throw EForesporsel(400, "Produktet har ikke feltet \"" + it.key() + "\"");
        if (it.value().is_null()) continue;
        // A null value leaves the field as the product sets it. notifyEditChange runs only when
        // setValue reports a change.
        if (item->setValue(feltVerdi(it.key(), it.value()))) laan.notifyEditChange(item);
    }
    if (endringer.is_array() && !endringer.empty()) leggTilEndringer(laan, endringer);
    return laan;
}

namespace {

// A result list of the product as the adviser's grid shows it: its columns
// and one row per line of the list's command, each as shown and as plain
// values.
TJson rapportJson(mng::TLaan& beregning, const op::TBeregnetOppsettListe& liste) {
    TJson rader = TJson::array();
    try {
        const std::u16string vist = beregning.getOutputFmt(liste.command(), 0);
        const std::u16string verdier = beregning.getOutput(liste.command(), 0);
        buffer::TBufferParser pv(vist.c_str()), pr(verdier.c_str());
        const int n = int(liste.count());
        // The raw parser reads a line for every formatted line, including skipped empty ones, so
        // the two stay on the same row.
        while (pv.readLn()) {
            const bool medVerdier = pr.readLn();
            if (pv.colCount() == 1 && pv.getCol(0).empty()) continue;
            TJson visteKol = TJson::array(), verdiKol = TJson::array();
            // Every row has exactly the list's column count: missing formatted cells become "",
            // and missing raw cells become null.
            for (int c = 0; c < n; ++c) {
                visteKol.push_back(c < pv.colCount() ? tekst(pv.getCol(c)) : TJson(""));
                verdiKol.push_back(medVerdier && c < pr.colCount() ? resultatVerdi(pr.getCol(c)) : TJson(nullptr));
            }
            rader.push_back({{"vist", visteKol}, {"verdier", verdiKol}});
        }
    } catch (const mng::EBeregning& feil) {
        // A library error without a code is passed on as -1.
        throw EForesporsel(422, toUtf8(feil.message()), feil.code() ? int(feil.code()) : -1);
    }
    return {{"id", tekst(liste.ID())},
            {"tittel", tekst(liste.beskrivelse())},
            {"kolonner", kolonnerJson(liste)},
            {"rader", rader}};
}

}  // namespace

TSvar TProduktTjeneste::beregn(int id, const TJson& f) {
    kunFelter(f, {"felter", "endringer", "detalj"}, "forespørselen");
    // Here a missing detalj gives -1, which means no plan and no price example.
    const int detalj = heltall(felt(f, "detalj"), 0, 99, -1, "detalj");
    const TJson& felter = felt(f, "felter");
    mng::TProductData& laan = nyttLaan(id, felter.is_null() ? TJson::object() : felter, felt(f, "endringer"));
    const std::u16string grunnlag = laan.getCalcDataStr();
    std::unique_ptr<mng::TLaan> beregning;
    // A framework credit is calculated as TRammelaan; every other group is calculated as
    // TNedbetLaan.
    if (laan.productGroup() == op::TProduktGruppe::pgRammelaan) beregning = std::make_unique<mng::TRammelaan>();
    else beregning = std::make_unique<mng::TNedbetLaan>();
    beregning->setInput(grunnlag);
    if (const uint16_t kode = beregning->error()) throw EForesporsel(422, toUtf8(beregning->errorMsg()), kode);
    TJson nokkeltall = TJson::array();
    if (const op::TBeregnetOppsettListe* liste = nokkeltallListe(laan.cfg())) {
        for (size_t i = 0; i < liste->count(); ++i) {
            const op::TBeregnetElementOppsett& e = (*liste)[i];
            try {
                std::u16string vist = beregning->getOutputFmt(e.ID(), 0);
                // The prefix is joined directly and the postfix after a space. An empty value
                // stays empty, so no unit stands alone.
                if (!vist.empty())
                    vist = e.outputPrefix() + vist + (e.outputPostfix().empty() ? u"" : u" " + e.outputPostfix());
                nokkeltall.push_back({{"id", tekst(e.ID())},
                                      {"tekst", tekst(e.beskrivelse())},
                                      {"verdi", resultatVerdi(beregning->getOutput(e.ID(), 0))},
                                      {"vist", tekst(vist)},
                                      {"mini", e.visibleInMiniView()},
                                      {"standard", e.visibleInStdView()}});
            } catch (const mng::EBeregning& feil) {
                throw EForesporsel(422, toUtf8(feil.message()), feil.code() ? int(feil.code()) : -1);
            }
        }
    }
    TJson verdier = TJson::object();
    // Every field of the standard sections is returned as formatted text, as the case holds it
    // after the request's values.
    for (size_t s = 0; s < laan.count(); ++s) {
        const mng::TDataSection& seksjon = laan.getItem(s);
        if (seksjon.kind() != op::TWndKind::wkStd) continue;
        for (size_t i = 0; i < seksjon.count(); ++i) {
            const mng::TDataItem& item = seksjon.getItem(i);
            verdier[toUtf8(item.id())] = tekst(item.fmtValue());
        }
    }
    TJson resultat = {{"produkt", id},
                      {"grunnlag", tekst(grunnlag)},
                      {"felter", verdier},
                      {"nokkeltall", nokkeltall},
                      {"skriptfeil", FSkriptfeil}};
    // A framework credit: the effective-rate report of the adviser's
    // screen, one row per utilisation degree.
    if (laan.productGroup() == op::TProduktGruppe::pgRammelaan)
        if (const op::TBeregnetOppsettListe* liste = rapportListe(laan.cfg(), u"StdRapport"))
            resultat["rapport"] = rapportJson(*beregning, *liste);
    // With a level of detail: the plan as the adviser's grid shows it (the
    // product's plan list), and the price example, in the same answer.
    if (detalj >= 0 && laan.productGroup() == op::TProduktGruppe::pgNedbetlaan) {
        const op::TBeregnetOppsettListe* plan = rapportListe(laan.cfg(), u"StdForløp");
        // The plan uses the command of the product's "StdForløp" list, or NBPLAN when there is
        // none. It runs on a separate TKalkulator fed the same input text.
        const std::u16string kommando = plan && !plan->command().empty() ? plan->command() : u"NBPLAN";
        resultat["plan"] = TJson::parse(planJson(TKalkulator(grunnlag).hent(kommando, uint16_t(detalj), false)));
        try {
            resultat["priseksempel"] = priseksempelJson(grunnlag);
        } catch (const EForesporsel&) {
            resultat["priseksempel"] = nullptr;  // a loan without all its figures
        }
    }
    TSvar svar;
    svar.laan = 1;
    svar.kropp = resultat.dump(-1, ' ', false, TJson::error_handler_t::replace);
    return svar;
}

std::u16string TProduktTjeneste::grunnlag(int id, const TJson& felter, const TJson& endringer) {
    // Gives the case's input text without calculating anything.
    return nyttLaan(id, felter.is_null() ? TJson::object() : felter, endringer).getCalcDataStr();
}

TProduktTjeneste::TPlanSak TProduktTjeneste::planSak(const TJson& f) {
    kunFelter(f, {"inndata", "detalj", "produkt", "felter", "endringer", "rapporter"}, "forespørselen");
    TPlanSak ps;
    // produkt may be 1 to 2^30. When it is not given, the first repayment-loan product of the
    // configuration is used.
    int id = heltall(felt(f, "produkt"), 1, 1 << 30, -1, "produkt");
    if (id < 0) id = FOppsett->firstIdOf(op::TProduktGruppe::pgNedbetlaan);
    if (id < 0) throw EForesporsel(422, "Produktoppsettet har ingen nedbetalingslån");
    const TJson& inndata = felt(f, "inndata");
    const TJson& felter = felt(f, "felter");
    if (inndata.is_null() && felter.is_null()) throw EForesporsel(400, "Forespørselen mangler inndata eller felter");
    ps.laan = &nyttLaan(id, felter.is_null() ? TJson::object() : felter, felt(f, "endringer"));
    if (!inndata.is_null()) {
        // Given input text is both the report's input and what the case's fields show, so the
        // printed assumptions match the figures.
        ps.valg.grunnlag = laanInndata(inndata);
        visInndata(*ps.laan, *ps.valg.grunnlag);
    }
    const int detalj = heltall(felt(f, "detalj"), 0, 99, -1, "detalj");
    // Without detalj, the report choice keeps its own detail level.
    if (detalj >= 0) ps.valg.detalj = detalj;
    const TJson& rapporter = felt(f, "rapporter");
    if (!rapporter.is_null()) {
        if (!rapporter.is_array()) throw EForesporsel(400, "rapporter må være en liste med rapportnavn");
        for (const TJson& r : rapporter) {
            if (!r.is_string()) throw EForesporsel(400, "rapporter må være en liste med rapportnavn");
            ps.valg.rapporter.push_back(r.get<std::string>());
        }
    }
    return ps;
}

namespace {

// Runs a report step: a wrong report choice is the request's fault (400), a
// loan the library refuses 422.
void rapportSteg(const std::function<void()>& steg) {
    // invalid_argument from a report step means a wrong report choice (400); EBeregning gives 422,
    // with -1 when it has no code.
    try {
        steg();
    } catch (const std::invalid_argument& e) {
        throw EForesporsel(400, e.what());
    } catch (const mng::EBeregning& e) {
        throw EForesporsel(422, toUtf8(e.message()), e.code() ? int(e.code()) : -1);
    }
}

TSvar filSvar(const char* type, std::string kropp, const char* filnavn) {
    TSvar svar;
    svar.innholdstype = type;
    svar.kropp = std::move(kropp);
    // The attachment header makes a browser save the body under `filnavn`.
    svar.hoder.emplace_back("Content-Disposition", std::string("attachment; filename=\"") + filnavn + "\"");
    svar.laan = 1;
    return svar;
}

}  // namespace

TSvar TProduktTjeneste::planPdf(const TJson& f) {
    TPlanSak ps = planSak(f);
    // Made in memory: no file to name, clean up or share between threads.
    std::string pdf;
    // planSak must run first: it fills the shared case that pdfBytes reads.
    rapportSteg([&] { pdf = pdfBytes(FMng->current(), ps.valg); });
    return filSvar("application/pdf", std::move(pdf), "laaneberegning.pdf");
}

TSvar TProduktTjeneste::planCsv(const TJson& f) {
    TPlanSak ps = planSak(f);
    std::vector<report::TCsvRow> rader;
    rapportSteg([&] { rader = csvRader(FMng->current(), ps.valg); });
    // The body is served as windows-1252, the charset named in the header.
    return filSvar("text/csv; charset=windows-1252", report::csvText(rader), "laaneplan.csv");
}

}  // namespace mirvo::tools
