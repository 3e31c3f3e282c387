// TUserSettings: the per-user layout settings, kept in the user settings
// file ([LayoutSettings] MainCalcMultiCol).
#pragma once

#include "common/utils/app_mng.h"

namespace mirvo::ui::settings {

class TUserSettings {
public:
    // Loads; without a user settings file the defaults stay (defaults()).
    explicit TUserSettings(utils::TAppMng& mng);

    bool defaults() const { return FDefaults; }
    bool mainCalcMultiCol() const { return FMainCalcMultiCol; }
    // A new value is stored in the user settings file at once.
    void setMainCalcMultiCol(bool on);

private:
    utils::TAppMng& FMng;
    bool FDefaults = true;
    bool FMainCalcMultiCol = true;
};

TUserSettings& userSettings();

}  // namespace mirvo::ui::settings
