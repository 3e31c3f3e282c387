// The views of the main window. The calculation follows the window in two
// of them: the mini view shows the mini view's figures, every other view
// the standard view's.
#pragma once

namespace mirvo::main {

enum class TShowMode { smUndefined, smMini, smStd, smMaxi };

}  // namespace mirvo::main
