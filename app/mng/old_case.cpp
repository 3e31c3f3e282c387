/*
 * Turns an old-format case file, read as sections of keys and values, into an XML case document
 * for the product it names. convertOldCase finds the product from the "Product" value in the
 * "SaveID" section. For each window listed for the product group (kNedbetSources for installment
 * loans, kRammeSources otherwise) it copies the fields the window asks for from a fixed section,
 * falling back to the older keys in kOldKeys. For installment loans it also turns the "Changes"
 * section into dated change entries. nameForConvertedCase picks a ".mvs" path beside the old file.
 */
#include "app/mng/old_case.h"

#include <span>
#include <string>
#include <vector>

#include "app/mng/data_item.h"
#include "app/ui/config/produkt_liste.h"
#include "app/ui/ini/kav_ini.h"
#include "app/ui/xml/xml_doc.h"
#include "common/text/casing.h"
#include "common/utils/file_utils.h"

namespace mirvo::mng {

namespace fs = std::filesystem;
using ui::config::TProduktGruppe;

namespace {

// Fields whose key had another name in the old files.
struct TOldKey {
    TProduktGruppe group;
    const char16_t* field;
    const char16_t* oldKey;
};
// A new field's old key is tried only when its own key is absent and the group matches. Five
// framework-loan fields all take their value from the single old key PROVKAPITALISERING.
constexpr TOldKey kOldKeys[] = {
    {TProduktGruppe::pgNedbetlaan, u"DSKDTO", u"UTBDTO"},
    {TProduktGruppe::pgRammelaan, u"UTNYTTPROVISJONSTART", u"STARTBEREGN"},
    {TProduktGruppe::pgRammelaan, u"UTNYTTPROVISJONEFF", u"EFFBEREGN"},
    {TProduktGruppe::pgRammelaan, u"TRAPPERENTESATS", u"TRAPPERENTE"},
    {TProduktGruppe::pgRammelaan, u"ORDPROVISJONKAP", u"PROVKAPITALISERING"},
    {TProduktGruppe::pgRammelaan, u"TILLPROVISJONKAP", u"PROVKAPITALISERING"},
    {TProduktGruppe::pgRammelaan, u"TILLPROVISJONKAP2", u"PROVKAPITALISERING"},
    {TProduktGruppe::pgRammelaan, u"OVERTRPROVISJONKAP", u"PROVKAPITALISERING"},
    {TProduktGruppe::pgRammelaan, u"UTNYTTPROVISJONKAP", u"PROVKAPITALISERING"},
};

// The section a window's values come from.
struct TWindowSource {
    const char16_t* window;
    const char16_t* section;
};
constexpr TWindowSource kNedbetSources[] = {{u"Initial", u"Initvalues"}, {u"Details", u"Initvalues"}};
// Every framework window reads "Credit" except Part8, which reads "CreditUtn".
constexpr TWindowSource kRammeSources[] = {{u"Part1", u"Credit"}, {u"Part2", u"Credit"}, {u"Part3", u"Credit"},
                                           {u"Part4", u"Credit"}, {u"Part5", u"Credit"}, {u"Part6", u"Credit"},
                                           {u"Part7", u"Credit"}, {u"Part8", u"CreditUtn"}};

void setActive(mirvo::ui::xml::TXMLElement& window, std::u16string_view field, std::u16string_view value) {
    // Each value is added as a new list entry marked Active="1".
    mirvo::ui::xml::TXMLElement& e = window.getList(field).add();
    e.setValue(value);
    e.setAttrib(u"Active", u"1");
}

// A fixed window's fields from a section of the old file.
void convertWindow(mirvo::ui::ini::TKavIni& ini, const ui::config::TInputOppsett& window, TProduktGruppe group,
                   std::u16string_view section, mirvo::ui::xml::TXMLElement& content) {
    // Without the section the window is skipped and nothing is added to content for it.
    if (!ini.seekSection(section)) return;
    std::vector<std::u16string> fields;
    window.getInputFields(fields);
    mirvo::ui::xml::TXMLElement& target = content.getChild(window.ID());
    for (const std::u16string& field : fields) {
        std::u16string value;
        bool found = ini.seekStr(field, value);
        // The loop stops trying old keys as soon as one is found.
        for (const TOldKey& k : kOldKeys)
            if (!found && k.group == group && mirvo::text::sameText(k.field, field)) found = ini.seekStr(k.oldKey, value);
        if (!found) continue;
        setActive(target, field, value);
        // A second interest rate was a stepped rate.
        if (mirvo::text::sameText(field, u"RNTSATS2")) setActive(target, u"TRAPPERNT", u"1");
    }
}

// The change lines in order: "ENDRDTO" dates the lines after it.
void convertChanges(const mirvo::ui::ini::TKavIni& ini, std::u16string_view section,
                    mirvo::ui::xml::TXMLElement& window) {
    std::vector<std::u16string> lines;
    ini.sectionToStrings(section, lines);
    std::u16string date;
    for (const std::u16string& line : lines) {
        const size_t eq = line.find(u'=');
        if (eq == std::u16string::npos) continue;
        std::u16string key = line.substr(0, eq);
        // The key is cut at '#', upper-cased, and trailing spaces are trimmed; the value is kept
        // as written. "rntsats#2 =5" gives field "RNTSATS" with value "5".
        key = mirvo::text::upperCase(key.substr(0, key.find(u'#')));
        while (!key.empty() && key.back() == u' ') key.pop_back();
        const std::u16string value = line.substr(eq + 1);
        // An ENDRDTO line only sets the date given to every following change up to the next
        // ENDRDTO. Changes before the first one get an empty date.
        if (key == u"ENDRDTO") {
            date = value;
            continue;
        }
        mirvo::ui::xml::TXMLElement& change = window.getList(u"change").add();
        change.getChild(u"field").setValue(key);
        change.getChild(u"value").setValue(value);
        change.getChild(u"date").setValue(date);
    }
}

}  // namespace

std::unique_ptr<mirvo::ui::xml::TXMLDoc> convertOldCase(const fs::path& file,
                                                      const ui::config::TProduktOppsettListe& produkter) {
    try {
        std::unique_ptr<mirvo::ui::ini::TKavIni> ini;
        // A file that cannot be opened or has no "SaveID" section is not an old case, and the
        // result is null.
        if (!mirvo::ui::ini::openIni(ini, file) || !ini->seekSection(u"SaveID")) return nullptr;
        const std::u16string name = ini->getStr(u"Product");
        const int32_t id = produkter.findClosestProductID(std::u16string_view(name));
        // Only an id above 0 is looked up; anything else counts as no product.
        const ui::config::TProduktOppsett* product = id > 0 ? produkter.itemById(id) : nullptr;
        if (!product)
            throw EData(name.empty() ? std::u16string(u"saken er fra en eldre versjon av Mirvo og oppgir ikke produktet")
                                     : u"saken er fra en eldre versjon av Mirvo og gjelder produktet «" + name +
                                           u"», som ikke finnes i produktoppsettet");
        auto doc = std::make_unique<mirvo::ui::xml::TXMLDoc>();
        // Formatting is switched off for the written document.
        doc->setFormattedOutput(false);
        mirvo::ui::xml::TXMLElement& loan = doc->getElement(u"file").getList(u"product").add();
        loan.getChild(u"header\\produktgruppeID").setValue(int(product->produktgruppe()));
        loan.getChild(u"header\\produktID").setValue(id);
        mirvo::ui::xml::TXMLElement& content = loan.getChild(u"content");
        const ui::config::TInputOppsettListe& windows = product->inputOppsettListe();
        const bool nedbet = product->produktgruppe() == TProduktGruppe::pgNedbetlaan;
        for (const TWindowSource& s : nedbet ? std::span<const TWindowSource>(kNedbetSources)
                                             : std::span<const TWindowSource>(kRammeSources)) {
            const int w = windows.indexOf(s.window);
            if (w >= 0) convertWindow(*ini, windows[size_t(w)], product->produktgruppe(), s.section, content);
        }
        // Change lines are converted only for installment loans whose product has a "Changes"
        // window.
        if (nedbet && windows.indexOf(u"Changes") >= 0)
            convertChanges(*ini, u"Changes", content.getChild(u"Changes"));
        return doc;
    } catch (const EData&) {
        throw;
    } catch (const std::exception&) {
        return nullptr;
    }
}

fs::path nameForConvertedCase(const fs::path& oldFile) {
    fs::path name = oldFile;
    name.replace_extension(".mvs");
    std::error_code ec;
    // When the old file already ends in ".mvs", or the ".mvs" name exists, a free name is made in
    // the same folder from the old stem plus "-" with ".mvs". For example, "sak.ini" becomes
    // "sak.mvs" if that name is free.
    if (name != oldFile && !fs::exists(name, ec)) return name;
    return mirvo::utils::nextFreeFileName(oldFile.parent_path(), oldFile.stem().u16string() + u"-", u".mvs");
}

}  // namespace mirvo::mng
