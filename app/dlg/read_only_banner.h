// The banner of a dialog that edits the configuration while the
// configuration cannot be changed: the dialog's button row gives way to a
// red "Skrivebeskyttet" panel and one "Lukk" button that cancels the dialog.
#pragma once

class QPushButton;
class QWidget;

namespace mirvo::dlg {

enum class TBannerPlacement {
    // Banner and button in the middle of the row, 20 pixels apart.
    bpCentred,
    // Banner and button appended to the row's own layout.
    bpRowLayout
};

// Hides every control of the button row and shows the banner (named
// "pnSkrivebeskyttet", as high as the first hidden control) and the button
// ("btnLukk", the dialog's cancel and Escape button). Answers the button.
QPushButton* showReadOnlyBanner(QWidget* buttonRow, TBannerPlacement placement = TBannerPlacement::bpCentred);

}  // namespace mirvo::dlg
