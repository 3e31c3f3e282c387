/*
 * Holds the loans of a case and the per-product default values, and reads and writes both as XML
 * with a root "file" and one "product" element per loan. TMultiProductData carries the shared file
 * handling: readFile turns each read failure into a Norwegian EData, productElements pairs each
 * product element with its product ID, and writeFile saves and can clear the loans' changed flags.
 * TPortfolioData is the open case, with a handover mode and conversion of cases from an earlier
 * version; TProductsDefaultData holds one entry per configured product, filled from the defaults
 * file. TDataMng builds the defaults and gives them to the case. Loading builds all loans aside
 * and replaces the old ones only when the whole file was read.
 */
#include "app/mng/data_mng.h"

#include <iostream>
#include <sstream>

#include "app/mng/old_case.h"
#include "common/text/encoding.h"
#include "common/utils/file_utils.h"
#include "common/utils/os_error.h"

namespace mirvo::mng {

using mirvo::utils::EKavelin;

namespace {

std::u16string fileText(const std::filesystem::path& name) { return name.u16string(); }

std::u16string errorText(const std::exception& e) {
    // EKavelin failures carry their own message; any other exception is described by failureText
    // and converted from UTF-8.
    if (auto* k = dynamic_cast<const EKavelin*>(&e)) return k->message();
    return mirvo::text::fromUtf8(mirvo::utils::failureText(e));
}

// Whether the text ends with the root's end tag (or the root is empty):
// a file cut short while it was written does not.
bool endsComplete(std::string_view bytes, std::string_view rootName) {
    while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\n' || bytes.back() == '\r' ||
                              bytes.back() == '\t' || bytes.back() == '\0'))
        bytes.remove_suffix(1);
    const std::string endTag = "</" + std::string(rootName) + ">";
    if (bytes.ends_with(endTag)) return true;
    if (!bytes.ends_with("/>")) return false;
    // Only an empty root may close itself at the end.
    const size_t open = bytes.rfind('<');
    return open != std::string_view::npos && bytes.substr(open + 1).starts_with(rootName);
}

}  // namespace

// ---- TMultiProductData -------------------------------------------------------

TMultiProductData::TMultiProductData(const ui::config::TProduktOppsettListe& cfg, TErrorHandler onError)
    : FCfg(cfg), FOnError(std::move(onError)) {}

TMultiProductData::~TMultiProductData() = default;

TProductData* TMultiProductData::itemByID(int32_t productID) const {
    // The first loan with that product ID, or null when none has it.
    for (const auto& item : FItems)
        if (item->productID() == productID) return item.get();
    return nullptr;
}

bool TMultiProductData::changed() const {
    for (const auto& item : FItems)
        if (item->changed()) return true;
    return false;
}

void TMultiProductData::setFilename(const std::filesystem::path& name) {
    // Setting the same name again neither creates folders nor calls the listener.
    if (name == FFilename) return;
    FFilename = name;
    FDocDir = name.parent_path();
    if (!FDocDir.empty()) std::filesystem::create_directories(FDocDir);
    if (FOnFilenameChange) FOnFilenameChange();
}

void TMultiProductData::showError(const std::u16string& caption, const std::u16string& text) const {
    // Without a handler the error goes to standard error as UTF-8.
    if (FOnError) FOnError(caption, text);
    else std::cerr << mirvo::text::toUtf8(caption) << ": " << mirvo::text::toUtf8(text) << "\n";
}

void TMultiProductData::saveXML(xml::TXMLElement& root) const {
    // Loans are written in their order, one "product" element each.
    for (const auto& item : FItems) item->save(root.getList(u"product").add());
}

std::unique_ptr<xml::TXMLDoc> TMultiProductData::readFile(const std::filesystem::path& name) const {
    const std::u16string prefix = u"Kan ikke lese filen \"" + fileText(name) + u"\": ";
    auto doc = std::make_unique<xml::TXMLDoc>();
    std::string bytes;
    try {
        // Four failures are told apart, each prefixed with the file name: it cannot be read, it
        // does not parse, its root is not "file", or it was cut short.
        bytes = mirvo::utils::readFileWithRetry(name);
    } catch (const std::exception& e) {
        throw EData(prefix + u"filen kan ikke åpnes (" + errorText(e) + u")");
    }
    try {
        std::istringstream in(bytes);
        doc->load(in);
    } catch (const std::exception& e) {
        throw EData(prefix + u"filen er skadet (" + errorText(e) + u")");
    }
    if (!doc->root() || doc->root()->name() != u"file")
        throw EData(prefix + u"filen er ikke en fil av riktig type (rotelementet \"file\" mangler)");
    if (!endsComplete(bytes, "file")) throw EData(prefix + u"filen er ufullstendig (skrevet bare delvis)");
    return doc;
}

std::vector<std::pair<int32_t, const xml::TXMLElement*>> TMultiProductData::productElements(
    const xml::TXMLElement& root) const {
    std::vector<std::pair<int32_t, const xml::TXMLElement*>> result;
    for (size_t i = 0; i < root.childCount(); ++i) {
        const xml::TXMLElement& product = root.getChildByIndex(i);
        // Children other than "product" are skipped.
        if (product.name() != u"product") continue;
        const xml::TXMLElement* id = product.findChild(u"header\\produktID");
        const int32_t productID = id ? ui::config::parseInt(id->valueText()) : 0;
        // The number counts product elements so far, so a second product without an ID reports
        // "Lån nr. 2"; an ID of 0 or below is treated as missing.
        if (productID <= 0) throw EData(u"Lån nr. " + mirvo::text::fromUtf8(std::to_string(result.size() + 1)) +
                                        u" i filen mangler produktkode");
        result.emplace_back(productID, &product);
    }
    return result;
}

void TMultiProductData::writeFile(const std::filesystem::path& name, bool markSaved) const {
    xml::TXMLDoc doc;
    doc.setFormattedOutput(false);
    saveXML(doc.getElement(u"file"));
    // Failures are caught from most to least specific; filesystem_error, which derives from
    // std::exception, must come before the general catch to get the OS error text.
    try {
        if (name.has_parent_path()) std::filesystem::create_directories(name.parent_path());
        // A case file reached through a link is saved where the link points.
        doc.save(name, mirvo::utils::TLinks::follow);
    } catch (const mirvo::utils::EOSError& e) {
        throw EData(u"Kan ikke lagre filen \"" + fileText(name) + u"\": " +
                    mirvo::text::fromUtf8(mirvo::utils::osErrorText(e.code())) + u".");
    } catch (const std::filesystem::filesystem_error& e) {
        throw EData(u"Kan ikke lagre filen \"" + fileText(name) + u"\": " +
                    mirvo::text::fromUtf8(mirvo::utils::osErrorText(e.code().value())) + u".");
    } catch (const std::exception& e) {
        throw EData(u"Kan ikke lagre filen \"" + fileText(name) + u"\": " + errorText(e));
    }
    // Changed flags are cleared only after the file was written; dump passes false.
    if (markSaved)
        for (const auto& item : FItems) item->clearChanged();
}

// ---- TPortfolioData -------------------------------------------------------------------

TPortfolioData::TPortfolioData(const ui::config::TProduktOppsettListe& cfg, TErrorHandler onError,
                               const TProductsDefaultData* defaults, std::filesystem::path caseDir)
    : TMultiProductData(cfg, std::move(onError)), FDefaults(defaults), FCaseDir(std::move(caseDir)) {}

std::filesystem::path TPortfolioData::defaultFileName() const {
    return mirvo::utils::nextFreeFileName(FCaseDir, u"Sak", u".mvs");
}

std::unique_ptr<TProductData> TPortfolioData::newForProduct(int32_t productID) {
    return std::make_unique<TPortfolioProductData>(*this, productID);
}

std::unique_ptr<TProductData> TPortfolioData::newFilledLoan(int32_t productID,
                                                            const std::function<void(TProductData&)>& fill) {
    // Loans are built without scripts while the flag is set; it is reset when construction throws,
    // before the exception goes on.
    FBuildWithoutScripts = true;
    std::unique_ptr<TProductData> loan;
    try {
        loan = newForProduct(productID);
    } catch (...) {
        FBuildWithoutScripts = false;
        throw;
    }
    FBuildWithoutScripts = false;
    // Scripts run "init" once, on the filled values, and the fresh loan is then marked unchanged.
    fill(*loan);
    loan->setScriptsEnabled(scriptsEnabled());
    loan->runScripts(u"init", nullptr);
    loan->clearChanged();
    return loan;
}

void TPortfolioData::reset(bool newFileName, bool addEmpty) {
    if (newFileName) setFilename(defaultFileName());
    FItems.clear();
    if (addEmpty) add(0);
}

TProductData& TPortfolioData::add(int32_t productID) {
    // Product 0 means the last loan's product, else the first configured product; without either,
    // EData.
    if (productID == 0) {
        if (!FItems.empty()) productID = FItems.back()->productID();
        else if (FCfg.count() > 0) productID = FCfg.getProduktOppsett(0).ID();
        else throw EData(u"Ingen produkter er konfigurert");
    }
    FItems.push_back(newForProduct(productID));
    return *FItems.back();
}

void TPortfolioData::deleteItem(size_t index) {
    // An index past the end throws EData.
    if (index >= FItems.size()) throw EData(u"Ugyldig lånenummer");
    FItems.erase(FItems.begin() + std::ptrdiff_t(index));
}

void TPortfolioData::load(const std::filesystem::path& name) {
    if (FHandOver) {
        // A handover case holds just the loan read from the handover; the filename is left as it
        // is.
        auto loan = readHandOver(*this, name);
        FItems.clear();
        FItems.push_back(std::move(loan));
        if (FOnFileLoaded) FOnFileLoaded();
        return;
    }
    std::unique_ptr<xml::TXMLDoc> doc;
    std::filesystem::path caseName = name;
    try {
        doc = readFile(name);
    } catch (const EData&) {
        // A case of an earlier version is converted; it is never written
        // back, so the case is saved under a new name.
        try {
            // Only a file readFile rejects is tried as an old case; a conversion failure is
            // reported with the file name.
            doc = convertOldCase(name, FCfg);
        } catch (const EData& e) {
            throw EData(u"Kan ikke lese filen \"" + fileText(name) + u"\": " + e.message());
        }
        // When conversion gives no document, the readFile failure is rethrown.
        if (!doc) throw;
        caseName = nameForConvertedCase(name);
    }
    // The loans are built aside and replace the case only when the whole
    // file was read.
    std::vector<std::unique_ptr<TProductData>> loans;
    try {
        for (auto [productID, element] : productElements(*doc->root())) {
            // Each loan's product must exist here, and a stored product group must match the
            // configured one.
            const ui::config::TProduktOppsett* product = FCfg.itemById(productID);
            if (!product)
                throw EData(u"Saken er laget med et annet produktoppsett: produkt " +
                            mirvo::text::fromUtf8(std::to_string(productID)) + u" finnes ikke her");
            const xml::TXMLElement* group = element->findChild(u"header\\produktgruppeID");
            if (group && ui::config::produktGruppeOf(ui::config::parseInt(group->valueText())) != product->produktgruppe())
                throw EData(u"Saken er laget med et annet produktoppsett: produkt " +
                            mirvo::text::fromUtf8(std::to_string(productID)) + u" har en annen produktgruppe her");
            // An old case names only the fields it had.
            auto fill = [el = element](TProductData& loan) { loan.load(*el); };
            std::unique_ptr<TProductData> loan;
            // Converted loans are filled before their scripts run; loans of a current case are
            // built normally and then loaded.
            if (caseName != name) {
                loan = newFilledLoan(productID, fill);
            } else {
                loan = newForProduct(productID);
                fill(*loan);
            }
            loans.push_back(std::move(loan));
        }
    } catch (const EKavelin& e) {
        // Any failure leaves FItems as it was, since the loans were collected aside.
        throw EData(u"Kan ikke lese saken \"" + fileText(name) + u"\": " + e.message());
    }
    FItems = std::move(loans);
    // A converted case takes its new name, so the old file is not overwritten by a later save.
    setFilename(caseName);
    if (FOnFileLoaded) FOnFileLoaded();
}

void TPortfolioData::save(const std::filesystem::path& name) {
    if (FHandOver) {
        // A handover answer cannot be saved under a name and is written from the first loan only,
        // while all loans are marked saved.
        if (!name.empty()) throw EData(kIngenLagringsnavn);
        if (FItems.empty()) throw EData(u"Saken har ingen lån å svare med");
        writeHandOverAnswer(*FItems.front(), *FHandOver);
        for (const auto& item : FItems) item->clearChanged();
        return;
    }
    // Target: the given name, else the case's name, else the next free default name; the filename
    // changes only after the write succeeded.
    std::filesystem::path target = name.empty() ? FFilename : name;
    if (target.empty()) target = defaultFileName();
    writeFile(target, true);
    setFilename(target);
}

// Writes the case without clearing changed flags or changing the filename.
void TPortfolioData::dump(const std::filesystem::path& name) const { writeFile(name, false); }

void TPortfolioData::releaseInputConnections() {
    for (auto& item : FItems) item->releaseInputConnections();
}

void TPortfolioData::refreshConfigAndDefaults() {
    for (auto& item : FItems) item->refreshConfigAndDefaults();
}

// ---- TProductsDefaultData ----------------------------------------------------------------

TProductsDefaultData::TProductsDefaultData(const ui::config::TProduktOppsettListe& cfg, TErrorHandler onError,
                                           std::filesystem::path file)
    : TMultiProductData(cfg, std::move(onError)), FFile(std::move(file)) {}

std::unique_ptr<TProductData> TProductsDefaultData::newForProduct(int32_t productID) {
    return std::make_unique<TProductDefaultData>(*this, productID);
}

void TProductsDefaultData::update() {
    std::vector<std::unique_ptr<TProductData>> entries;
    // The configured entries are set first and stay when there is no defaults file.
    for (size_t i = 0; i < FCfg.count(); ++i) entries.push_back(newForProduct(FCfg.getProduktOppsett(i).ID()));
    FItems = std::move(entries);
    if (FFile.empty() || !std::filesystem::exists(FFile)) return;
    auto doc = readFile(FFile);
    // Entries of products the configuration no longer has are passed over.
    // The values are read into new entries first, so a damaged file leaves
    // the configured defaults in place.
    std::vector<std::unique_ptr<TProductData>> read;
    for (size_t i = 0; i < FCfg.count(); ++i) read.push_back(newForProduct(FCfg.getProduktOppsett(i).ID()));
    try {
        // Entries for products not configured are passed over; a product appearing twice is loaded
        // into the same entry twice.
        for (auto [productID, element] : productElements(*doc->root()))
            for (auto& entry : read)
                if (entry->productID() == productID) entry->load(*element);
    } catch (const EKavelin& e) {
        throw EData(u"Kan ikke lese standardverdiene i \"" + fileText(FFile) + u"\": " + e.message());
    }
    // Replaces the entries only after every product element loaded.
    FItems = std::move(read);
    if (FOnFileLoaded) FOnFileLoaded();
}

void TProductsDefaultData::save() { writeFile(FFile, true); }

// ---- TDataMng -------------------------------------------------------------------------------

TDataMng::TDataMng(const ui::config::TProduktOppsettListe& cfg, std::filesystem::path defaultsFile,
                   std::filesystem::path caseDir, TErrorHandler onError)
    : FDefaults(std::make_unique<TProductsDefaultData>(cfg, onError, std::move(defaultsFile))),
      FCurrent(std::make_unique<TPortfolioData>(cfg, onError, FDefaults.get(), std::move(caseDir))) {
    try {
        // A damaged defaults file is reported through the shared error handler instead of thrown,
        // so the manager is still built with configured defaults.
        FDefaults->update();
    } catch (const EKavelin& e) {
        // The configured defaults stay; the user is told.
        FCurrent->showError(u"Standardverdier", e.message());
    }
}

}  // namespace mirvo::mng
