/*
 * Implements the TKavIni handle: it points at a TIniFile shared through TIniFileList and at a
 * current section of that file. Readers fetch the raw text after "=" in the current section and
 * decode it; writers encode the value and store it with setValue. The constructor opens the file
 * through the list and registers the handle; the destructor unregisters it and then closes the
 * file, which saves it when this was the last handle. The free functions open handles with
 * exceptions turned into false, and read or write one value at a time.
 */
#include "app/ui/ini/kav_ini.h"

#include "app/ui/ini/ini_values.h"

namespace mirvo::ui::ini {

// If open throws, the constructor throws too, so the handle is never registered and the destructor
// never runs.
TKavIni::TKavIni(const std::filesystem::path& iniFileName, TIniOpenMode openMode)
    : FFileName(iniFileName),
      FFile(&TIniFileList::instance().open(iniFileName, openMode)),
      FSection(&FFile->unnamed()) {
    TIniFileList::instance().addHandle(this);
}

TKavIni::~TKavIni() {
    // Unregistering comes first because close may destroy the file, and a listed handle would then
    // point into freed memory.
    TIniFileList::instance().removeHandle(this);
    TIniFileList::instance().close(*FFile);
}

bool TKavIni::seekSection(std::u16string_view name) {
    TIniSection* s = FFile->findSection(name);
    if (!s) return false;
    FSection = s;
    return true;
}

void TKavIni::setSection(std::u16string_view name) {
    // A missing section is appended under the name as spelled here.
    if (!seekSection(name)) FSection = &FFile->addSection(name);
}

bool TKavIni::seekStr(std::u16string_view name, std::u16string& value) const {
    auto raw = FSection->rawValue(name);
    if (!raw) return false;
    value = decodeIniString(*raw);
    return true;
}

bool TKavIni::seekInt(std::u16string_view name, int& value) const {
    auto raw = FSection->rawValue(name);
    if (!raw) return false;
    value = parseIniInt(*raw);
    return true;
}

bool TKavIni::seekBool(std::u16string_view name, bool& value) const {
    auto raw = FSection->rawValue(name);
    if (!raw) return false;
    // Trimming first keeps a leading space from hiding the first character that parseIniBool
    // tests.
    value = parseIniBool(trimIni(*raw));
    return true;
}

std::u16string TKavIni::getStr(std::u16string_view name) const {
    std::u16string v;
    seekStr(name, v);
    return v;
}

int TKavIni::getInt(std::u16string_view name) const {
    int v = 0;
    seekInt(name, v);
    return v;
}

double TKavIni::getFloat(std::u16string_view name) const {
    // A missing key gives 0.0; text that does not read as a number also gives 0.0.
    auto raw = FSection->rawValue(name);
    return raw ? parseIniFloat(*raw) : 0.0;
}

bool TKavIni::getBool(std::u16string_view name) const {
    bool v = false;
    seekBool(name, v);
    return v;
}

void TKavIni::setStr(std::u16string_view name, std::u16string_view value) {
    FSection->setValue(name, encodeIniString(value));
}

void TKavIni::setInt(std::u16string_view name, long long value) { FSection->setValue(name, formatIniInt(value)); }

void TKavIni::setFloat(std::u16string_view name, double value) { FSection->setValue(name, formatIniFloat(value)); }

void TKavIni::setBool(std::u16string_view name, bool value) { FSection->setValue(name, formatIniBool(value)); }

void TKavIni::sectionToStrings(std::u16string_view section, std::vector<std::u16string>& list) const {
    list.clear();
    const TIniSection* s = FFile->findSection(section);
    if (!s) return;
    // Whole raw lines are returned, "name=" included and untrimmed; only the markers become CR LF.
    for (const auto& line : s->lines()) list.push_back(restoreLineBreaks(line));
}

bool TKavIni::deleteSection(std::u16string_view name) {
    TIniSection* s = FFile->findSection(name);
    // The unnamed section is refused before any handle is moved.
    if (!s || s == &FFile->unnamed()) return false;
    // Every handle, this one included, leaves the section before deleteSection destroys it.
    TIniFileList::instance().sectionDeleted(*FFile, *s);
    return FFile->deleteSection(*s);
}

// Does nothing when unchanged; a failed write shows in error().
void TKavIni::flush() { FFile->save(); }

namespace {

bool openHandle(std::unique_ptr<TKavIni>& ini, const std::filesystem::path& fileName, TIniOpenMode mode) {
    try {
        // make_unique throws before assigning, so on failure the caller's pointer keeps its old
        // value.
        ini = std::make_unique<TKavIni>(fileName, mode);
        return true;
    } catch (const EIniError&) {
        return false;
    }
}

}  // namespace

bool openIni(std::unique_ptr<TKavIni>& ini, const std::filesystem::path& fileName) {
    return openHandle(ini, fileName, TIniOpenMode::imOpen);
}

bool openOrCreateIni(std::unique_ptr<TKavIni>& ini, const std::filesystem::path& fileName) {
    return openHandle(ini, fileName, TIniOpenMode::imOpenCreate);
}

std::u16string readIniString(const std::filesystem::path& fileName, std::u16string_view section,
                             std::u16string_view key, std::u16string_view defaultValue) {
    std::unique_ptr<TKavIni> ini;
    std::u16string value(defaultValue);
    // A missing section or key leaves the default in value.
    if (openIni(ini, fileName) && ini->seekSection(section)) ini->seekStr(key, value);
    return value;
}

bool writeIniString(const std::filesystem::path& fileName, std::u16string_view section, std::u16string_view key,
                    std::u16string_view value) {
    std::unique_ptr<TKavIni> ini;
    if (!openOrCreateIni(ini, fileName)) return false;
    ini->setSection(section);
    ini->setStr(key, value);
    ini->flush();
    // flush keeps write failures in error() instead of raising, so the result is checked here;
    // after a failure the changes are still flagged, so closing the handle tries once more.
    return ini->error() == 0;
}

}  // namespace mirvo::ui::ini
