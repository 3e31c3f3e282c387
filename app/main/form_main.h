// TformMain: the main window. Menus and toolbars driven by actions, the loan
// list and the input frame of the selected loan on the left, the result frame
// on the right, three window views, the about box, F1 routing, the
// registration panel and the calculator button.
//
// The window owns no case data: the loan list mirrors the loans of the open
// case of the data manager, the input frame shows the selected loan, and
// the case commands (new, open, save, save as, add a loan, closing) are
// wired to the case controller, which decides what they do; the window
// answers it with its message boxes, dialogs and loan list. Commands whose units are not part of the program (yet) stay
// disabled; the window never offers a command that would do nothing.
#pragma once

#include <QMainWindow>
#include <QSet>

#include <functional>
#include <memory>

#include "app/main/app_globals.h"
#include "app/main/show_mode.h"
#include "app/ui/settings/app_state.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QScrollArea;

namespace mirvo::frame {
class TFrameReports;
class TLaanItemCtrlLink;
class TLaanListCtrlMng;
}  // namespace mirvo::frame
namespace mirvo::frame::input {
class TFrameLoanInput;
}  // namespace mirvo::frame::input
namespace mirvo::dlg {
struct TProdCfgSetup;
}
namespace mirvo::mng {
class TDataItem;
class TDataMng;
class TPortfolioData;
}

namespace mirvo::main {

class TCaseController;
class TImportSession;
class TMainMng;
class TPortfolioCaseSource;
struct TCfgTransferResult;
class TUpdateCheck;

// The window caption.
QString mainCaption(const std::u16string& version, const TCommandLine& cl, const std::u16string& caseFile,
                    bool caseFileExists);

// Outer window sizes of the views.
inline constexpr QSize kMiniSize{770, 550};
inline constexpr QSize kStdSize{980, 700};

struct TFormMainSetup {
    mirvo::ui::settings::TAppMode appMode = mirvo::ui::settings::TAppMode::Normal;
    int32_t cfgID = 0;
    bool cfgSaved = true;
    int32_t stdCfgID = 0;
    TCommandLine commandLine;
    // Register the program path and the case-file association (off in tests).
    bool registerShell = true;
    bool multiColumnKeyFigures = true;
    // The data manager with the open case and the default values; required.
    mng::TDataMng* data = nullptr;
    // The configuration cannot be changed (the default values are shown only).
    bool cfgReadOnly = false;
};

class TformMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TformMain(TFormMainSetup setup, QWidget* parent = nullptr);
    ~TformMain() override;

    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;
    TShowMode view() const { return FVisningsmodus; }
    void setView(TShowMode mode);
    TMainMng& mainMng() { return *FMainMng; }
    frame::TFrameReports& frameReports() { return *FFrameReports; }
    QWidget* pnReg() const;
    QWidget* pnInput() const;
    frame::TLaanListCtrlMng& laanList() { return *FLaanList; }
    mng::TPortfolioData& sak();
    frame::input::TFrameLoanInput* inputFrame() const { return FFrameInput.get(); }
    TCaseController& caseController() { return *FCase; }

    // Case commands (the controller's, for the menus and the tests).
    void newCase();
    void cmdNew();
    void cmdOpen();
    // True when the case was written.
    bool save();
    bool saveAs();
    // Saves the case under the name; false (after an error box) on failure.
    bool saveTo(const std::filesystem::path& file);
    void addLoan();
    // Whether the case may be dropped (see TCaseController::askSaveChanges).
    bool askSaveChanges();
    // Whether the case has changes not written to its file.
    bool caseChanged() const;
    // Opens a case file; a file that cannot be read is reported and the
    // case stays as it was.
    void openCase(const QString& fileName);
    void selectLoan(int index);
    // Import mode: the hand-over file of the command line becomes the case.
    // A file that cannot be taken over is reported; the user closes the
    // program (no answer is written) or goes on without import mode.
    void startImport();
    // The "Std.verdier" dialog of the product behind a product action.
    void editDefaults(int productIndex);
    // "Tilpass produkter": the product dialog over the live product list;
    // after a save the window follows the new configuration. The second
    // form takes the dialog's setup as it is.
    bool tilpassProdukter();
    bool tilpassProdukter(const dlg::TProdCfgSetup& setup);

    // Fills the product actions from the product configuration; raises
    // "For mange produkter konfigurert! Kontakt Kavelin!" above 15 products.
    void fillProductActions();
    void refreshAfterCfgChange();
    // After a transfer with the configuration server: the state it left,
    // and the configuration read again when its files changed.
    void cfgTransferDone(const TCfgTransferResult& result);
    // The toolbar's panel for a newer version of the program.
    void showUpdatePanel(const QString& version);
    QWidget* pnUpdate() const;
    void updateCaption();

    // F1: the help topic of the focused control's keyword (property
    // "helpKeyword" of it or a parent), else the key goes on to the control.
    void helpF1();
    void showAbout();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class TCaseWindow;

    // What the actions, the F1 key and the help do.
    void wireActions();
    void buildPanels();
    // The window's part of leaving import mode: the commands and the caption.
    void importModeLeft();
    void applyAppState();
    void setActionEnabled(const char* name, bool rule);
    void updateKalkulatorButton();
    void kalkulator();
    void applyOuterSize();
    void wireCase();
    void fillListFromCase();
    void releaseInput();
    void recalc(const mng::TDataItem* item);
    // Runs a step of a user action; a failure is shown in an error box.
    template <class F>
    void guarded(const QString& caption, F&& step);

    TFormMainSetup FSetup;
    bool FCreating = true;
    bool FInResize = false;
    bool FLoading = false;
    bool FAutoFocusDirty = false;
    // The last edit of the case was recomputed already; the input frame's
    // report of the same edit then needs no second recompute.
    bool FEditRecomputed = false;
    TShowMode FPreviousViewState = TShowMode::smUndefined;
    TShowMode FVisningsmodus = TShowMode::smUndefined;
    QSize FPendingOuterSize;  // a view's outer size still to apply
    QLabel* FPnUpdate = nullptr;
    std::unique_ptr<TUpdateCheck> FUpdateCheck;
    QFrame* FPnReg = nullptr;
    QScrollArea* FPnInput = nullptr;
    frame::TFrameReports* FFrameReports = nullptr;
    std::unique_ptr<frame::TLaanListCtrlMng> FLaanList;
    std::unique_ptr<frame::input::TFrameLoanInput> FFrameInput;
    std::unique_ptr<TPortfolioCaseSource> FCaseSource;
    std::unique_ptr<TMainMng> FMainMng;
    // The controller answers through the window's view of the case; it
    // goes first.
    std::unique_ptr<TCaseWindow> FCaseWindow;
    std::unique_ptr<TCaseController> FCase;
    std::unique_ptr<TImportSession> FImport;
};

}  // namespace mirvo::main
