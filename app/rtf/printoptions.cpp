/*
 * Keeps print settings per job kind: a list of per-page paper-bin and orientation records, the
 * options that read and write them in a settings file section, and a process-wide printer setup
 * that owns one options object per job kind. The setup picks its settings file from two flags, the
 * shared one in the application file and the override in the user file. A job kind's printer name
 * is stored in section "PrinterSetup <id>" and the rest of its options in "PrinterSetup <id>
 * <printer>", so each printer keeps its own last settings. Printer names come from Qt's printer
 * information.
 */
#include "app/rtf/printoptions.h"

#include <QPrinterInfo>
#include <algorithm>

#include "app/ui/ini/kav_ini.h"
#include "common/utils/app_mng.h"
#include "common/text/encoding.h"
#include "common/text/numtext.h"

namespace mirvo::rtf {

using mirvo::ui::ini::TIniOpenMode;
using mirvo::ui::ini::TKavIni;
using mirvo::text::intText;

// ---- device modes ----------------------------------------------------------

const TDevModeObject* TDevModeList::findClosest(int page) const {
    // A linear scan that relies on FItems staying sorted by page, which addNew keeps. With records
    // for pages 1 and 5, page 3 gives the page-1 record and page 7 the page-5 one. Page 0 gives
    // the first record, because best starts there.
    if (FItems.empty()) return nullptr;
    const TDevModeObject* best = &FItems.front();
    for (const auto& d : FItems)
        if (d.FPagenr <= page) best = &d;
    return best;
}

TDevModeObject* TDevModeList::findClosest(int page) {
    return const_cast<TDevModeObject*>(static_cast<const TDevModeList*>(this)->findClosest(page));
}

TDevModeObject& TDevModeList::addNew(int page) {
    if (page < 1) throw std::invalid_argument("Cannot add device mode object for page numbers less than 1");
    // lower_bound keeps the vector sorted by page and finds an existing record for the same page,
    // so a page never gets two records.
    auto it = std::lower_bound(FItems.begin(), FItems.end(), page,
                               [](const TDevModeObject& d, int p) { return d.FPagenr < p; });
    if (it != FItems.end() && it->FPagenr == page) return *it;
    TDevModeObject obj;
    // The new record starts as a copy of the one in force so far. A change made on page 4 then
    // keeps page 4's other setting as it was, and that change holds until the next record.
    if (const TDevModeObject* closest = findClosest(page)) obj = *closest;
    obj.FPagenr = page;
    return *FItems.insert(it, obj);
}

// ---- options ---------------------------------------------------------------

std::u16string TPrintOptions::getPrinterName() const {
    // An empty name means the system default, which is looked up on every call. A set name must
    // still be installed, or the call throws.
    if (FPrinterName.empty()) {
        std::u16string d = defaultPrinterName();
        if (d.empty()) throw EPrinterNotFound("No default printer found");
        return d;
    }
    auto names = installedPrinterNames();
    if (std::find(names.begin(), names.end(), FPrinterName) == names.end())
        throw EPrinterNotFound("Printer \"" + mirvo::text::toUtf8(FPrinterName) + "\" not found");
    return FPrinterName;
}

void TPrintOptions::setPrinterName(const std::u16string& name) {
    if (name == FPrinterName) return;
    FPrinterName = name;
    FChanged = true;
}

int TPrintOptions::getPaperSource(int page) const {
    const TDevModeObject* d = FDeviceModes.findClosest(page);
    return d ? d->FData.paperBin : 0;
}

void TPrintOptions::setPaperSource(int page, int bin) {
    // Creates or reuses the record for exactly this page, so the new bin applies from this page
    // until the next page that has its own record.
    FDeviceModes.addNew(page).FData.paperBin = bin;
    FChanged = true;
}

int TPrintOptions::getOrientation(int page) const {
    const TDevModeObject* d = FDeviceModes.findClosest(page);
    return d ? d->FData.orientation : 0;
}

void TPrintOptions::setOrientation(int page, int code) {
    FDeviceModes.addNew(page).FData.orientation = code;
    FChanged = true;
}

void TPrintOptions::assign(const TPrintOptions& s) {
    TPrintOptions::operator=(s);
}

void TPrintOptions::loadFrom(const TKavIni& ini) {
    ini.seekInt(u"CopyCount", FCopyCount);
    ini.seekBool(u"DeviceDefaultFont", FDeviceDefaultFont);
    ini.seekStr(u"ChrMaps", FDeviceFontChrMaps);
    ini.seekInt(u"Duplex", FDuplexCode);
    ini.seekStr(u"Watermark1", FWaterMark);
    ini.seekInt(u"DeltaX1", FDeltaX);
    ini.seekInt(u"DeltaY1", FDeltaY);
    std::u16string scale;
    // The key is first read as a string so that FScale changes only when the key exists.
    if (ini.seekStr(u"Scale1", scale)) FScale = ini.getFloat(u"Scale1");
    // Any value outside the open range (0.05, 20) falls back to 1.0, and so does NaN, because
    // every comparison with it is false.
    if (!(FScale > 0.05 && FScale < 20)) FScale = 1.0;
    ini.seekInt(u"PaperH1", FPaperHeight);
    ini.seekInt(u"PaperW1", FPaperWidth);
    ini.seekInt(u"PageH1", FPageHeight);
    // The count of pages read is clamped to 0..1000, which bounds the loop below whatever the file
    // holds.
    int maxPage = std::clamp(ini.getInt(u"MaxPageNumber"), 0, 1000);
    FDeviceModes.clear();
    for (int p = 1; p <= maxPage; ++p) {
        int bin = 0, orientation = 0;
        bool hasBin = ini.seekInt(u"Source" + intText(p), bin);
        bool hasOrientation = ini.seekInt(u"Orientation" + intText(p), orientation);
        // Pages with neither key get no record, so the settings of the page before them stay in
        // force.
        if (!hasBin && !hasOrientation) continue;
        TDevModeObject& d = FDeviceModes.addNew(p);
        d.FData = {bin, orientation};
    }
}

void TPrintOptions::saveTo(TKavIni& ini) const {
    ini.setInt(u"CopyCount", FCopyCount);
    ini.setBool(u"DeviceDefaultFont", FDeviceDefaultFont);
    ini.setStr(u"ChrMaps", FDeviceFontChrMaps);
    ini.setInt(u"Duplex", FDuplexCode);
    ini.setStr(u"Watermark1", FWaterMark);
    ini.setInt(u"DeltaX1", FDeltaX);
    ini.setInt(u"DeltaY1", FDeltaY);
    ini.setFloat(u"Scale1", FScale);
    ini.setInt(u"PaperH1", FPaperHeight);
    ini.setInt(u"PaperW1", FPaperWidth);
    ini.setInt(u"PageH1", FPageHeight);
    // The records are sorted, so the last one has the highest page. loadFrom reads back up to that
    // page.
    int maxPage = FDeviceModes.items().empty() ? 0 : FDeviceModes.items().back().FPagenr;
    ini.setInt(u"MaxPageNumber", maxPage);
    for (const auto& d : FDeviceModes.items()) {
        ini.setInt(u"Source" + intText(d.FPagenr), d.FData.paperBin);
        ini.setInt(u"Orientation" + intText(d.FPagenr), d.FData.orientation);
    }
}

// ---- printer setup ---------------------------------------------------------

TPrinterSetup::TPrinterSetup(std::filesystem::path appFile, std::filesystem::path userFile)
    : FAppFile(std::move(appFile)), FUserFile(std::move(userFile)) {
    std::unique_ptr<TKavIni> ini;
    // The first object is released before the user file is opened into the same pointer.
    if (ui::ini::openIni(ini, FAppFile) && ini->seekSection(u"Network")) FSharedSetup = ini->getBool(u"CommonPrnSetup");
    ini.reset();
    if (ui::ini::openIni(ini, FUserFile) && ini->seekSection(u"User"))
        FOverrideSharedSetup = ini->getBool(u"OverrideCommonPrnSetup");
    // The file is chosen from both flags: the application file only when the setup is shared and
    // the user has not overridden it.
    chooseFile();
}

TPrinterSetup::~TPrinterSetup() = default;

void TPrinterSetup::chooseFile() { FSetupFileName = FSharedSetup && !FOverrideSharedSetup ? FAppFile : FUserFile; }

std::u16string TPrinterSetup::sectionOf(int id) { return u"PrinterSetup " + intText(id); }

void TPrinterSetup::load(TPrintJobOptions& o) {
    std::unique_ptr<TKavIni> ini;
    if (!ui::ini::openIni(ini, FSetupFileName)) return;
    std::u16string printer;
    // The printer is read from the per-kind section and falls back to the system default. For id 3
    // and printer "P", the options are then read from "PrinterSetup 3 P".
    if (ini->seekSection(sectionOf(o.FID))) ini->seekStr(u"PrinterName", printer);
    if (printer.empty()) printer = defaultPrinterName();
    o.FPrinterName = printer;
    if (!printer.empty() && ini->seekSection(sectionOf(o.FID) + u" " + printer)) o.loadFrom(*ini);
    // The object now matches what is stored.
    o.FChanged = false;
}

TPrintJobOptions& TPrinterSetup::addJobKind(int id, const std::u16string& name) {
    auto& slot = FOptions[id];
    // A kind that is already known is returned as it is, without reloading.
    if (!slot) {
        slot = std::make_unique<TPrintJobOptions>(*this, id, name);
        load(*slot);
    }
    return *slot;
}

TPrintJobOptions* TPrinterSetup::getPrintOptions(int id) {
    auto it = FOptions.find(id);
    return it == FOptions.end() ? nullptr : it->second.get();
}

void TPrinterSetup::selectPrinter(int id, const std::u16string& printerName) {
    TPrintJobOptions* o = getPrintOptions(id);
    if (!o) return;
    // The old options object is destroyed when its slot is replaced below, so any reference or
    // pointer obtained earlier for this id no longer refers to a live object. Unknown ids are
    // ignored.
    auto fresh = std::make_unique<TPrintJobOptions>(*this, id, o->FName);
    fresh->FPrinterName = printerName;
    std::unique_ptr<TKavIni> ini;
    if (ui::ini::openIni(ini, FSetupFileName) && ini->seekSection(sectionOf(id) + u" " + printerName)) fresh->loadFrom(*ini);
    // Marked changed, because the choice of printer is not yet written.
    fresh->FChanged = true;
    FOptions[id] = std::move(fresh);
}

void TPrinterSetup::save() {
    {
        TKavIni app(FAppFile, TIniOpenMode::imOpenCreate);
        app.setSection(u"Network");
        app.setBool(u"CommonPrnSetup", FSharedSetup);
    }
    {
        TKavIni user(FUserFile, TIniOpenMode::imOpenCreate);
        user.setSection(u"User");
        user.setBool(u"OverrideCommonPrnSetup", FOverrideSharedSetup);
    }
    // The flags may have changed since construction, so the target file is chosen again before the
    // job kinds are written.
    chooseFile();
    TKavIni ini(FSetupFileName, TIniOpenMode::imOpenCreate);
    for (auto& [id, o] : FOptions) {
        ini.setSection(sectionOf(id));
        ini.setStr(u"PrinterName", o->FPrinterName);
        // Without a printer name only the name is written, because there is no per-printer section
        // to write to.
        if (o->FPrinterName.empty()) continue;
        ini.setSection(sectionOf(id) + u" " + o->FPrinterName);
        o->saveTo(ini);
        o->FChanged = false;
    }
}

TPrinterSetup& printerSetup(mirvo::utils::TAppMng& app) {
    // A function-local static: only the first call's app is used, and later calls return the same
    // object.
    static TPrinterSetup setup(std::filesystem::path(app.getAppIniFile()), std::filesystem::path(app.getUserIniFile()));
    return setup;
}

// ---- installed printers ----------------------------------------------------

std::vector<std::u16string> installedPrinterNames() {
    std::vector<std::u16string> out;
    for (const QString& n : QPrinterInfo::availablePrinterNames()) out.push_back(n.toStdU16String());
    return out;
}

std::u16string defaultPrinterName() { return QPrinterInfo::defaultPrinterName().toStdU16String(); }

std::vector<std::u16string> enumPaperBins(const std::u16string& printerName) {
    // Qt names no paper sources of a printer on this platform: only the
    // printer's own choice is offered.
    (void)printerName;
    return {u"Standard=0"};
}

}  // namespace mirvo::rtf
