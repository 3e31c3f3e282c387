/*
 * Keeps the per-user main-calculation layout flag: the constructor loads it once, each setter call
 * writes a change straight to the user settings file, and userSettings() shares one instance.
 */
#include "app/ui/settings/user_settings.h"

#include "app/ui/ini/kav_ini.h"

namespace mirvo::ui::settings {

using utils::appMng;

TUserSettings::TUserSettings(utils::TAppMng& mng) : FMng(mng) {
    std::unique_ptr<ini::TKavIni> ini;
    if (!ini::openIni(ini, std::filesystem::path(FMng.getUserIniFile()))) return;
    // Once the file opens, defaults() is false even when the section or key is missing.
    FDefaults = false;
    if (ini->seekSection(u"LayoutSettings")) ini->seekBool(u"MainCalcMultiCol", FMainCalcMultiCol);
}

void TUserSettings::setMainCalcMultiCol(bool on) {
    // An unchanged value skips the file write; the memory value changes first and stays changed
    // even when the file cannot be opened.
    if (on == FMainCalcMultiCol) return;
    FMainCalcMultiCol = on;
    std::unique_ptr<ini::TKavIni> ini;
    if (!ini::openOrCreateIni(ini, std::filesystem::path(FMng.getUserIniFile()))) return;
    ini->setSection(u"LayoutSettings");
    ini->setBool(u"MainCalcMultiCol", on);
}

TUserSettings& userSettings() {
    static TUserSettings settings(appMng());
    return settings;
}

}  // namespace mirvo::ui::settings
