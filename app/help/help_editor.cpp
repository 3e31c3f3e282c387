#include "app/help/help_editor.h"

#include "app/help/help_mng.h"

namespace mirvo::help {

bool canEditHelpTexts(bool cfgReadOnly) { return !cfgReadOnly && helpCfgMng() != nullptr; }

bool editHelpTexts(QWidget*) { return false; }

}  // namespace mirvo::help
