// Small helpers shared by the input windows' element kinds (inside the
// input windows only).
#pragma once

#include <QRect>

#include <algorithm>

#include "app/mng/data_item.h"
#include "app/ui/config/input_oppsett.h"

namespace mirvo::frame::input {

// Configured pixels are Qt's device-independent pixels: the platform scales
// them to the screen, so no factor is applied here.
inline QRect box(int x, int y, int w, int h) { return QRect(x, y, std::max(w, 0), std::max(h, 0)); }

// Elements stand one per line; other flows are refused.
inline void checkFlow(const ui::config::TSkjermElementOppsett& e) {
    if (e.panelFlow() != ui::config::TFlowKind::flNewLine) throw mng::EData(u"Ikke implementert!");
}

}  // namespace mirvo::frame::input
