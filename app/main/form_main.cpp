/*
 * Builds the main window and ties it to the case. The constructor creates actions, menus, toolbar
 * and panels, then the main manager and, in wireCase, the case controller, import session and case
 * source. It then opens the hand-over or start file and falls back to a new case. TCaseWindow
 * implements TCaseView with message boxes, file dialogs and the loan list, so the controller never
 * touches widgets. Loan-list events go to the controller and then to the manager's list refresh,
 * and case edits come back through FOnEditChange to recalc. selectLoan rebuilds the input frame
 * for the chosen loan, and the three view modes drive the window's size and maximised state.
 */
#include "app/main/form_main.h"

#include "app/main/main_mng.h"

#include "app/main/case_controller.h"
#include "app/main/case_source.h"
#include "app/main/import_session.h"
#include "app/main/main_actions.h"
#include "app/main/report_commands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

#include "app/dlg/about_dlg.h"
#include "app/widgets/file_dlg.h"
#include "app/dlg/form_kalkulator.h"
#include "app/dlg/form_produkt_konfig.h"
#include "app/dlg/form_std_verdi.h"
#include "app/dlg/form_cfg_server.h"
#include "app/widgets/msgbox.h"
#include "app/widgets/widget_names.h"
#include "app/dlg/form_auto_update.h"
#include "app/main/cfg_server_actions.h"
#include "app/main/update_check.h"
#include "app/ui/settings/deployment.h"
#include "app/help/help_cfg.h"
#include "app/help/help_editor.h"
#include "app/help/help_handler.h"
#include "app/help/help_mng.h"
#include "app/main/support_mail.h"
#include "app/frame/frame_reports.h"
#include "app/frame/input/frame_input.h"
#include "app/frame/kavelin_edit.h"
#include "app/frame/laan_list.h"
#include "app/mng/data_mng.h"
#include "app/ui/config/produkt_liste.h"
#include "app/ui/fmt/numtext.h"
#include "common/utils/app_mng.h"
#include "common/utils/dates.h"
#include "common/utils/error.h"
#include "app/ui/qt_text.h"

#include <filesystem>

namespace mirvo::main {
namespace {

using mirvo::ui::settings::TAppMode;
using help::helpHandler;
using mirvo::widgets::setName;
using ui::config::TProduktGruppe;

using mirvo::ui::qs;

}  // namespace

// The window's side of the case: its message boxes, the case dialogs and
// the loan list.
class TformMain::TCaseWindow : public TCaseView {
public:
    explicit TCaseWindow(TformMain& w) : FWindow(w) {}

    // Any result other than Yes or No, such as a box closed from its title bar, maps to Cancel.
    TCaseAnswer ask(const std::u16string& caption, const std::u16string& text, bool withCancel) override {
        switch (widgets::askQuestion(&FWindow, qs(caption), qs(text), withCancel)) {
            case QMessageBox::Yes: return TCaseAnswer::Yes;
            case QMessageBox::No: return TCaseAnswer::No;
            default: return TCaseAnswer::Cancel;
        }
    }
    void showError(const std::u16string& caption, const std::u16string& text) override {
        widgets::showError(&FWindow, qs(caption), qs(text));
    }
    std::filesystem::path chooseSaveFile(const std::filesystem::path& folder, const std::u16string& offered) override {
        return fileOf(widgets::saveCaseDialog(&FWindow, qs(folder.u16string()), qs(offered)));
    }
    std::filesystem::path chooseOpenFile(const std::filesystem::path& folder) override {
        return fileOf(widgets::openCaseDialog(&FWindow, qs(folder.u16string())));
    }
    // Input connections are released first, then the list entries, before the case replaces its
    // loans.
    void releaseLoans() override {
        FWindow.releaseInput();
        FWindow.FLaanList->clear();
    }
    void showLoans() override { FWindow.fillListFromCase(); }
    void addLoanEntry() override { FWindow.FLaanList->addItem(); }
    void updateCaption() override { FWindow.updateCaption(); }

private:
    // An empty dialog result stays an empty path, which the controller reads as a cancelled
    // dialog.
    static std::filesystem::path fileOf(const QString& name) {
        return name.isEmpty() ? std::filesystem::path() : std::filesystem::path(name.toStdU16String());
    }

    TformMain& FWindow;
};

// The import reference takes precedence over the file name. A file name appears only when that
// file exists, so a new case, or one whose file was removed, shows just the version.
QString mainCaption(const std::u16string& version, const TCommandLine& cl, const std::u16string& caseFile,
                    bool caseFileExists) {
    QString caption = QStringLiteral(" M i r v o   ") + qs(version);
    if (!cl.importOutputFile.empty())
        caption += QStringLiteral("  -  Import/Eksport referanse ID: ") + qs(cl.importRefID);
    else if (caseFileExists)
        caption += QStringLiteral("  -  ") + qs(caseFile);
    return caption;
}

// The numbered steps must keep their order: wireCase needs FMainMng and FLaanList, and the start
// file is opened only once the case is wired.
TformMain::TformMain(TFormMainSetup setup, QWidget* parent) : QMainWindow(parent), FSetup(std::move(setup)) {
    setName(this, "TformMain");
    // 1. Views undefined while the window is made.
    FPreviousViewState = FVisningsmodus = TShowMode::smUndefined;
    // While FCreating is set, changeEvent ignores window-state changes.
    FCreating = true;
    // 2. The program path and the case files' association.
    if (FSetup.registerShell) {
        auto& mng = mirvo::utils::appMng();
        mng.registerAppPath();
        mng.registerFileAssociation(u"mvs", u"Mirvo saksdata");
    }
    createMainActions(*this);
    wireActions();
    createMainMenus(*this);
    createMainToolbar(*this);
    // buildPanels creates FLaanList, FPnReg and FFrameReports, which applyAppState, the main
    // manager and wireCase use later.
    buildPanels();
    // 3. The calculator button follows the focused control.
    connect(qApp, &QApplication::focusChanged, this, [this] { updateKalkulatorButton(); });
    mirvo::dlg::installKalkulator();
    // 4. Two-digit years below 50 are 20xx.
    mirvo::utils::setTwoDigitYearPivot(50);
    // 5. Caption.
    updateCaption();
    // 6. Menus by application state.
    applyAppState();
    // 7. Products, loan list, main manager.
    setUpdatesEnabled(false);
    // If the product menu cannot be filled, painting is turned back on before the exception leaves
    // the constructor.
    try {
        fillProductActions();
    } catch (...) {
        setUpdatesEnabled(true);
        throw;
    }
    // The manager works on the loan list and report frame made by buildPanels.
    FMainMng = std::make_unique<TMainMng>(*FLaanList, *FFrameReports);
    FMainMng->setMultiColumn(FSetup.multiColumnKeyFigures);
    FMainMng->setErrorHandler([this](const std::u16string& text) {
        widgets::showError(this, QStringLiteral("Mirvo"), qs(text));
    });
    wireCase();
    // Import mode takes precedence over a start file.
    if (FSetup.commandLine.importMode) startImport();
    else if (!FSetup.commandLine.startFile.empty()) openCase(qs(FSetup.commandLine.startFile));
    // Also reached when opening the start file failed and left the list empty.
    if (FLaanList->count() == 0) newCase();
    setUpdatesEnabled(true);
    // 8. The standard view.
    setView(TShowMode::smStd);
    updateKalkulatorButton();
    FCreating = false;
}

// Tears down in dependency order: the focus signal first, then the case's edit hook, then the
// import session before the controller it was built with, and the controller before the input
// frame and loan list its view uses.
TformMain::~TformMain() {
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    if (FSetup.data) {
        releaseInput();
        auto& c = sak();
        // FOnEditChange captures this and must not call into a destroyed window.
        c.FOnEditChange = nullptr;
    }
    FImport.reset();
    FCase.reset();
    FFrameInput.reset();
    FLaanList.reset();
    mirvo::ui::fmt::installCalculator(nullptr);
}

// Finds the child action by object name; null when no child has that name.
QAction* TformMain::action(const QString& name) const { return findChild<QAction*>(name); }

QMenu* TformMain::menu(const QString& name) const { return findChild<QMenu*>(name); }

QWidget* TformMain::pnReg() const { return FPnReg; }
QWidget* TformMain::pnUpdate() const { return FPnUpdate; }
QWidget* TformMain::pnInput() const { return FPnInput; }

void TformMain::wireActions() {
    connect(action("actionVisningMini"), &QAction::triggered, this, [this] { setView(TShowMode::smMini); });
    connect(action("actionVisningStd"), &QAction::triggered, this, [this] { setView(TShowMode::smStd); });
    connect(action("actionVisningMaxi"), &QAction::triggered, this, [this] { setView(TShowMode::smMaxi); });
    connect(action("actionHjelpF1"), &QAction::triggered, this, &TformMain::helpF1);
    // The help window: contents (an empty keyword asks for the first topic),
    // the maker's other products, and the help-text editor.
    connect(action("actionHjelpAppDok"), &QAction::triggered, this, [] {
        if (helpHandler()) helpHandler()(QString());
    });
    connect(action("actionHjelpKavelinProdukt"), &QAction::triggered, this, [] {
        if (helpHandler()) helpHandler()(QStringLiteral("hlpKavelinProgrammer"));
    });
    // Without a help handler both help entries stay disabled.
    for (const char* n : {"actionHjelpAppDok", "actionHjelpKavelinProdukt"}) action(n)->setEnabled(bool(helpHandler()));
    connect(action("actionOppsettTilpassHjelp"), &QAction::triggered, this, [this] {
        if (!help::editHelpTexts(this)) return;
        // Saving the texts marked the configuration as changed.
        FSetup.cfgSaved = mirvo::ui::settings::appState().cfgSaved;
        refreshAfterCfgChange();
    });
    action("actionOppsettTilpassHjelp")->setEnabled(help::canEditHelpTexts(FSetup.cfgReadOnly));
    connect(action("actionHjelpSupport"), &QAction::triggered, this, [this] { sendSupportMail(this, sak()); });
    connect(action("actionHjelpAppInfo"), &QAction::triggered, this, &TformMain::showAbout);
    connect(action("actionHjelpKavelinURL"), &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(qs(mirvo::ui::settings::deployment().WebAddress))); });
    connect(action("actionKalkulator"), &QAction::triggered, this, &TformMain::kalkulator);
    connect(action("actionOppsettBackup"), &QAction::triggered, this,
            [this] { cfgTransferDone(runCfgBackup(this)); });
    connect(action("actionOppsettRestore"), &QAction::triggered, this, [this] {
        // The bank's own configuration by its ID, or the standard one.
        if (auto c = dlg::chooseRestoreCfg(this, FSetup.cfgID, FSetup.cfgSaved))
            cfgTransferDone(c->own ? runCfgRestore(this, c->id) : runCfgReset(this));
    });
    connect(action("actionOppsettReset"), &QAction::triggered, this,
            [this] { cfgTransferDone(runCfgReset(this)); });
    connect(action("actionOppsettOppdater"), &QAction::triggered, this, [this] {
        FPnUpdate->setVisible(false);
        dlg::runUpdateDlg(this, *versionUpdate());
    });
    connect(action("actionSakNy"), &QAction::triggered, this, &TformMain::cmdNew);
    connect(action("actionSakHent"), &QAction::triggered, this, &TformMain::cmdOpen);
    connect(action("actionSakLagre"), &QAction::triggered, this, [this] { save(); });
    connect(action("actionSakLagreSom"), &QAction::triggered, this, [this] { saveAs(); });
    connect(action("actionSakLeggTil"), &QAction::triggered, this, &TformMain::addLoan);
    connect(action("actionOppsettTilpassProdukter"), &QAction::triggered, this, [this] { tilpassProdukter(); });
    connect(action("actionRapportPrint"), &QAction::triggered, this, [this] { cmdUtskrift(*this); });
    connect(action("actionRapportPDF"), &QAction::triggered, this, [this] { cmdPdf(*this); });
    connect(action("actionRapportEpost"), &QAction::triggered, this, [this] { cmdEpost(*this); });
    connect(action("actionRapportEksporter"), &QAction::triggered, this, [this] { cmdEksporter(*this); });
    // data() is read at each trigger, so a later change to an action's data takes effect without
    // reconnecting.
    for (int n = 1; n <= int(ui::config::TProduktOppsettListe::kMaxMenuProducts); ++n) {
        QAction* a = action(QStringLiteral("actionOppsettProdukt%1").arg(n));
        connect(a, &QAction::triggered, this, [this, a] { editDefaults(a->data().toInt()); });
    }
    // F1 as a window shortcut, which works from any focused child.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &TformMain::helpF1);
}

void TformMain::buildPanels() {
    // The panel for a newer version sits at the menu bar's right end, where
    // it has room in every view (the toolbar overflows in the small ones).
    FPnUpdate = new QLabel(menuBar());
    setName(FPnUpdate, "pnUpdate");
    FPnUpdate->setStyleSheet(QStringLiteral("QLabel { color: #8B0000; font-weight: bold; padding: 0 8px; }"));
    // A long text (the maker's web address) wraps inside the panel's box
    // instead of running under the menus or out of the window.
    FPnUpdate->setWordWrap(true);
    FPnUpdate->setMaximumWidth(320);
    FPnUpdate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    menuBar()->setCornerWidget(FPnUpdate, Qt::TopRightCorner);
    FPnUpdate->setVisible(false);

    auto* central = new QWidget(this);
    setName(central, "pnMain");
    auto* h = new QHBoxLayout(central);
    h->setContentsMargins(4, 4, 4, 4);
    h->setSpacing(4);

    auto* left = new QFrame(central);
    setName(left, "pnMainLeft");
    // The left column has a fixed width; the right one takes the rest through stretch 1.
    left->setFixedWidth(412);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(4);
    auto* pnLaanList = new QFrame(left);
    setName(pnLaanList, "pnLaanList");
    pnLaanList->setFrameShape(QFrame::StyledPanel);
    FPnInput = new QScrollArea(left);
    setName(FPnInput, "pnInput");
    FPnInput->setWidgetResizable(true);
    FPnInput->setFrameShape(QFrame::StyledPanel);
    lv->addWidget(pnLaanList);
    // The input area takes the column's spare height.
    lv->addWidget(FPnInput, 1);

    auto* right = new QFrame(central);
    setName(right, "pnMainRight");
    auto* rh = new QHBoxLayout(right);
    rh->setContentsMargins(0, 0, 0, 0);
    rh->setSpacing(4);
    auto* pnLaanListError = new QFrame(right);
    setName(pnLaanListError, "pnLaanListError");
    pnLaanListError->setFixedWidth(200);
    auto* pnReports = new QFrame(right);
    setName(pnReports, "pnReports");
    auto* rv = new QVBoxLayout(pnReports);
    rv->setContentsMargins(0, 0, 0, 0);
    FFrameReports = new frame::TFrameReports(pnReports);
    rv->addWidget(FFrameReports, 1);

    // Sits under the report frame; applyAppState and the configuration steps show or hide it.
    FPnReg = new QFrame(pnReports);
    setName(FPnReg, "pnReg");
    FPnReg->setAutoFillBackground(true);
    QPalette yp = FPnReg->palette();
    yp.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC0));
    FPnReg->setPalette(yp);
    FPnReg->setFrameShape(QFrame::StyledPanel);
    auto* regl = new QHBoxLayout(FPnReg);
    auto* regText = new QLabel(QStringLiteral(
        "Produktkonfigurasjonen er blitt endret, men er enda ikke blitt registrert.\n"
        "Med registrering har man backup av oppsettet som kan hentes tilbake,\n"
        "også fra annen PC. Samtidig garanterer Kavelin at det registrerte\n"
        "oppsettet holdes oppdatert dersom det i fremtidig versjon av Mirvo\n"
        "er gjort endringer som krever vedlikehold av oppsettet."), FPnReg);
    setName(regText, "laReg");
    regl->addWidget(regText, 1);
    auto* regButtons = new QVBoxLayout;
    auto* btnRegistrer = new QPushButton(QStringLiteral("  Registrer"), FPnReg);
    setName(btnRegistrer, "btnRegistrer");
    // The panel is hidden after the backup whether or not the backup worked.
    connect(btnRegistrer, &QPushButton::clicked, this, [this] {
        cfgTransferDone(runCfgBackup(this));
        FPnReg->hide();
    });
    auto* btnIkkeNaa = new QPushButton(QStringLiteral("   Ikke nå    "), FPnReg);
    setName(btnIkkeNaa, "btnIkkeNaa");
    connect(btnIkkeNaa, &QPushButton::clicked, FPnReg, &QWidget::hide);
    regButtons->addWidget(btnRegistrer);
    regButtons->addWidget(btnIkkeNaa);
    regButtons->addStretch();
    regl->addLayout(regButtons);
    // The Ignored horizontal policy lets the long fixed text be cut instead of widening the report
    // column.
    FPnReg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    rv->addWidget(FPnReg);

    rh->addWidget(pnLaanListError);
    rh->addWidget(pnReports, 1);
    h->addWidget(left);
    h->addWidget(right, 1);
    setCentralWidget(central);
    // Made last, once pnLaanList and pnLaanListError exist.
    FLaanList = std::make_unique<frame::TLaanListCtrlMng>(this, pnLaanList, pnLaanListError);
    FLaanList->setImportMode(FSetup.commandLine.importMode);
}

void TformMain::setActionEnabled(const char* name, bool rule) {
    QAction* a = action(QString::fromUtf8(name));
    // The named action must exist: the pointer is used without a check.
    a->setEnabled(rule);
}

void TformMain::applyAppState() {
    // The registration prompt shows while the configuration is unsaved, except in Developer mode.
    FPnReg->setVisible(!FSetup.cfgSaved && FSetup.appMode != TAppMode::Developer);
    enableByAppMode(*this, FSetup.appMode, FSetup.cfgSaved, FSetup.cfgID);
}

void TformMain::fillProductActions() { fillProductMenu(*this); }

// Painting stays off until Resume's destructor runs, on every way out of this method.
void TformMain::refreshAfterCfgChange() {
    setUpdatesEnabled(false);
    struct Resume {
        TformMain* w;
        ~Resume() { w->setUpdatesEnabled(true); }
    } resume{this};
    // The reselected loan's first field gets the focus again.
    FAutoFocusDirty = true;
    // Input connections are released before the case rereads its configuration; selectLoan then
    // builds a new input frame from it.
    guarded(QStringLiteral("Mirvo"), [&] {
        fillProductActions();
        releaseInput();
        sak().refreshConfigAndDefaults();
    });
    // An index outside the list or the case is ignored by selectLoan.
    selectLoan(FLaanList->selectedIndex());
    guarded(QStringLiteral("Mirvo"), [&] { FMainMng->oppdaterLaaneListe(); });
    FPnReg->setVisible(!FSetup.cfgSaved && FSetup.appMode < TAppMode::Developer);
    setActionEnabled("actionOppsettBackup", !FSetup.cfgSaved);
}

void TformMain::cfgTransferDone(const TCfgTransferResult& result) {
    // A failed or cancelled transfer changes nothing in the window.
    if (!result.ok) return;
    FSetup.cfgID = result.cfgID;
    FSetup.cfgSaved = result.cfgSaved;
    if (result.configChanged) {
        // Products and help texts are reread only when the files changed; a backup only updates
        // the panel and the backup action.
        guarded(QStringLiteral("Mirvo"), [] {
            if (ui::config::hasProduktOppsett()) ui::config::produktOppsett().load();
            // The help texts came with the configuration; reading them again
            // also closes a help window that shows the old ones.
            if (help::THelpCfgMng* h = help::helpCfgMng()) h->load();
        });
        refreshAfterCfgChange();
    } else {
        FPnReg->setVisible(!FSetup.cfgSaved && FSetup.appMode < TAppMode::Developer);
        setActionEnabled("actionOppsettBackup", !FSetup.cfgSaved);
    }
    // Reset stays offered while a configuration ID is set or the configuration is unsaved.
    setActionEnabled("actionOppsettReset", FSetup.cfgID != 0 || !FSetup.cfgSaved);
}

void TformMain::showUpdatePanel(const QString& version) {
    fillUpdatePanel(FPnUpdate, this, versionUpdate(), version, qs(mirvo::ui::settings::deployment().WebAddress),
                    [this] { FPnUpdate->setVisible(false); });
    FPnUpdate->setVisible(true);
}

void TformMain::updateCaption() {
    std::u16string file;
    bool exists = false;
    // FSetup.data is checked because the caption is also set before any case exists; the caption
    // then shows no file.
    if (FSetup.data) {
        file = sak().filename().u16string();
        std::error_code ec;
        exists = !file.empty() && std::filesystem::is_regular_file(sak().filename(), ec);
    }
    setWindowTitle(mainCaption(programVersion(), FSetup.commandLine, file, exists));
}

// Only a real change of mode resizes. Asking again for the current mode only re-checks the menu
// entries, and smUndefined is ignored.
void TformMain::setView(TShowMode mode) {
    if (mode == FVisningsmodus || mode == TShowMode::smUndefined) {
        // Keeps the check marks right when a checkable action was clicked again.
        if (mode == FVisningsmodus && mode != TShowMode::smUndefined) checkViewActions(*this, mode);
        return;
    }
    // FInResize stops changeEvent from turning the state changes below into further setView calls.
    FInResize = true;
    FPreviousViewState = FVisningsmodus;
    FVisningsmodus = mode;
    if (mode == TShowMode::smMaxi) {
        showMaximized();
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        // The outer size is set only at the first view, when leaving mini or when going to mini;
        // maxi to std keeps the size the window restores to.
        if (FPreviousViewState == TShowMode::smUndefined || FPreviousViewState == TShowMode::smMini ||
            mode == TShowMode::smMini) {
            FPendingOuterSize = mode == TShowMode::smMini ? kMiniSize : kStdSize;
            applyOuterSize();
        }
    }
    // The manager has two layouts: maxi is laid out as std.
    FMainMng->setVisningsModus(mode == TShowMode::smMini ? TShowMode::smMini : TShowMode::smStd);
    action("actionOppsettAppCfg")->setEnabled(mode != TShowMode::smMaxi);
    checkViewActions(*this, mode);
    FInResize = false;
}

void TformMain::applyOuterSize() {
    // An empty size means none is pending.
    if (FPendingOuterSize.isEmpty()) return;
    QSize outer = FPendingOuterSize;
    // The message column beside the loan list (import mode, framework
    // loans) comes on top of the view's width: the results keep the room
    // for their tabs and options.
    if (auto* column = findChild<QFrame*>(QStringLiteral("pnLaanListError")); column && !column->isHidden())
        outer.rwidth() += column->width();
    // The view sizes are outer sizes. The frame's extra is taken off because resize sets the inner
    // size, and the target is first bounded to the screen's available area.
    QSize frameExtra = frameGeometry().size() - geometry().size();
    if (QScreen* s = screen()) outer = outer.boundedTo(s->availableGeometry().size());
    resize(outer - frameExtra);
    // The frame is known only once the window is shown: applied again then.
    if (isVisible()) FPendingOuterSize = QSize();
}

void TformMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The silent look for a newer version, once, off the user interface thread.
    if (!FUpdateCheck)
        FUpdateCheck = std::make_unique<TUpdateCheck>(this, versionUpdate(),
                                                      [this](const QString& v) { showUpdatePanel(v); });
    // A size pending since the constructor is applied now that the frame is known.
    if (!isMaximized()) applyOuterSize();
}

void TformMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The calculator button depends on isActiveWindow, so it is refreshed on activation.
    if (event->type() == QEvent::ActivationChange) updateKalkulatorButton();
    // Only state changes made outside setView and the constructor switch views.
    if (event->type() != QEvent::WindowStateChange || FInResize || FCreating) return;
    // The title bar's maximise and restore buttons switch views.
    if (isMaximized() && FVisningsmodus != TShowMode::smMaxi) setView(TShowMode::smMaxi);
    else if (!isMaximized() && FVisningsmodus == TShowMode::smMaxi)
        setView(FPreviousViewState == TShowMode::smMini ? TShowMode::smMini : TShowMode::smStd);
}

void TformMain::closeEvent(QCloseEvent* event) {
    // Without case data there is nothing to save.
    if (!FSetup.data) return event->accept();
    if (FCase->mayClose()) event->accept();
    else event->ignore();
}

void TformMain::updateKalkulatorButton() {
    auto* edit = qobject_cast<mirvo::frame::TCustomKavelinEdit*>(QApplication::focusWidget());
    // Only a numeric edit inside this window enables the button.
    bool numeric = edit && edit->isNumber() && edit->window() == this;
    action("actionKalkulator")->setEnabled(isActiveWindow() && numeric);
}

// A focused numeric edit opens its own calculator; otherwise a free-standing calculator opens on 0
// with this window as parent.
void TformMain::kalkulator() {
    if (auto* edit = qobject_cast<mirvo::frame::TCustomKavelinEdit*>(QApplication::focusWidget());
        edit && edit->isNumber()) {
        edit->openCalculator(u"");
        return;
    }
    double value = 0;
    mirvo::dlg::kalkulatorDlg(value, u"", this);
}

void TformMain::helpF1() {
    QWidget* focus = QApplication::focusWidget();
    // Walks from the focused widget up through its parents, and the nearest helpKeyword wins.
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        QString keyword = w->property("helpKeyword").toString();
        if (!keyword.isEmpty() && helpHandler()) {
            helpHandler()(keyword);
            return;
        }
    }
    // No help topic: nothing to show. The key is not sent on to the focused
    // control, whose shortcut would bring it straight back here.
}

void TformMain::showAbout() {
    std::function<void(const QString&)> help;
    if (helpHandler()) help = helpHandler();
    dlg::TFormAbout about({programVersion(), fileVersion()}, FSetup.cfgID, FSetup.stdCfgID, help, this);
    about.exec();
}

// ---- the case ----------------------------------------------------------------------

template <class F>
void TformMain::guarded(const QString& caption, F&& step) {
    try {
        step();
    } catch (const mirvo::utils::EKavelin& e) {
        widgets::showError(this, caption, qs(e.message()));
    } catch (const std::exception& e) {
        widgets::showError(this, caption, QString::fromUtf8(e.what()));
    }
}

// Requires FSetup.data, and asks it for the current case on each call.
mng::TPortfolioData& TformMain::sak() { return FSetup.data->current(); }

void TformMain::wireCase() {
    // The exception leaves the constructor, so no window is made without case data.
    if (!FSetup.data) throw mirvo::utils::EKavelin(u"Mirvo: ingen saksdata");
    mng::TPortfolioData& c = sak();
    FCaseWindow = std::make_unique<TCaseWindow>(*this);
    FCase = std::make_unique<TCaseController>(c, *FCaseWindow);
    // The session gets the controller and the view; its callback runs when import mode ends.
    FImport = std::make_unique<TImportSession>(*FCase, *FCaseWindow, [this] { importModeLeft(); });
    FCaseSource = std::make_unique<TPortfolioCaseSource>(c);
    FMainMng->setCase(FCaseSource.get());

    // The loan list.
    FLaanList->FOnGetProductList = [this](std::vector<std::u16string>& lines) {
        // Without product configuration the list gets no lines; otherwise the lines are limited to
        // the import session's product group.
        if (!ui::config::hasProduktOppsett()) return;
        ui::config::produktOppsett().getProduktListe(lines, FImport->productGroup());
    };
    FLaanList->FOnAddItem = [this](frame::TLaanItemCtrlLink&) {
        FAutoFocusDirty = true;
        // While fillListFromCase makes entries for loans the case already holds, no loan is added
        // to the case.
        if (FLoading) return;
        guarded(QStringLiteral("Mirvo"), [&] {
            FCase->loanEntryAdded();
            FMainMng->oppdaterLaaneListe();
        });
    };
    FLaanList->FOnItemChanged = [this](int32_t produktID, frame::TLaanItemCtrlLink& entry) {
        const int index = entry.indeks();
        guarded(QStringLiteral("Mirvo"), [&] {
            // The old loan's input connections are released before its product changes; selectLoan
            // then builds a frame for the changed loan.
            releaseInput();
            FCase->changeProduct(size_t(index), produktID);
        });
        selectLoan(index);
        guarded(QStringLiteral("Mirvo"), [&] { FMainMng->oppdaterLaaneListe(); });
    };
    FLaanList->FOnCanChooseProduct = [this](int32_t produktID) { return FCase->mayChooseProduct(produktID); };
    FLaanList->FOnFocusItem = [this](frame::TLaanItemCtrlLink& entry) {
        // Focus changes during a rebuild do not select; fillListFromCase selects loan 0 at its
        // end.
        if (!FLoading) selectLoan(entry.indeks());
    };
    FLaanList->FOnDeleteItem = [this](frame::TLaanItemCtrlLink& entry) {
        const int index = entry.indeks();
        // The input frame is cleared only when the deleted loan is the one shown.
        if (index == FLaanList->selectedIndex()) releaseInput();
        guarded(QStringLiteral("Mirvo"), [&] {
            // A negative index is skipped before the conversion to size_t.
            if (index >= 0) FCase->deleteLoan(size_t(index));
        });
    };

    // The case (its file events go to the controller, the windows its loans
    // are built with to the import session).
    c.FOnEditChange = [this](mng::TDataItem* item) {
        recalc(item);
        // Tells the input frame's edited handler that this edit was already recomputed, so it is
        // not computed twice.
        FEditRecomputed = true;
    };
}

void TformMain::recalc(const mng::TDataItem* item) {
    guarded(QStringLiteral("Mirvo"), [&] {
        // A null item recomputes everything; otherwise only that item, within its loan when one is
        // found.
        if (!item) return FMainMng->recompute();
        const int loan = FCaseSource->loanOf(*item);
        // loanOf gives -1 for an item in none of the loans, which is passed on as no loan.
        FMainMng->recompute(item->id(), loan >= 0 ? std::optional<int>(loan) : std::nullopt);
    });
}

void TformMain::fillListFromCase() {
    FLaanList->beginUpdate();
    // FLoading mutes the list's add and focus callbacks, so entries for existing loans add nothing
    // to the case.
    FLoading = true;
    FLaanList->clear();
    for (size_t i = 0; i < sak().count(); ++i) FLaanList->addItem();
    FLoading = false;
    guarded(QStringLiteral("Mirvo"), [&] { FMainMng->oppdaterLaaneListe(); });
    FLaanList->update();
    FLaanList->endUpdate();
    if (FLaanList->count() > 0) selectLoan(0);
}

void TformMain::releaseInput() {
    if (FFrameInput) FFrameInput->clear();
    if (FSetup.data) sak().releaseInputConnections();
}

void TformMain::selectLoan(int index) {
    // Returns when the index is outside either the list or the case, so a list and case of
    // different sizes cannot reach a missing loan.
    if (index < 0 || index >= FLaanList->count() || size_t(index) >= sak().count()) return;
    QWidget* left = findChild<QWidget*>(QStringLiteral("pnMainLeft"));
    // The left column does not paint while its frame is swapped; Resume turns painting back on at
    // every exit.
    left->setUpdatesEnabled(false);
    struct Resume {
        QWidget* w;
        ~Resume() { w->setUpdatesEnabled(true); }
    } resume{left};
    // 1-2. A new input frame for the loan's product group.
    releaseInput();
    // takeWidget gives the frame back from the scroll area, so the frame is deleted only once, by
    // FFrameInput's reset.
    if (FFrameInput) FPnInput->takeWidget();
    FFrameInput.reset();
    mng::TProductData& loan = sak().getItem(size_t(index));
    const TProduktGruppe group = loan.productGroup();
    FFrameInput = frame::input::createInputFrame(loan, FPnInput);
    widgets::setName(FFrameInput.get(), "frameInput");
    FPnInput->setWidget(FFrameInput.get());
    // Edits the case does not report (another alternative, a deleted change
    // row) are recomputed here; the list shows amount and rates again.
    connect(FFrameInput.get(), &frame::input::TFrameLoanInput::edited, this, [this] {
        // exchange reads and clears the flag in one step: an edit that FOnEditChange already
        // recomputed is skipped once.
        if (std::exchange(FEditRecomputed, false)) return;
        recalc(nullptr);
        guarded(QStringLiteral("Mirvo"), [&] { FMainMng->oppdaterLaaneListe(); });
    });
    guarded(QStringLiteral("Mirvo"), [&] { FFrameInput->setLoan(&loan); });
    // 3. Actions for the product group.
    const bool nedbet = group == TProduktGruppe::pgNedbetlaan;
    setActionEnabled("actionRapportEksporter", nedbet);
    // Adding loans is offered only for installment loans, and not while an import session is
    // active.
    setActionEnabled("actionSakLeggTil", nedbet && !FImport->active());
    setActionEnabled("actionOppsettReset", FSetup.cfgID != 0 || !FSetup.cfgSaved);
    // 4. The results.
    recalc(nullptr);
    // 5. The focus to the first edit field of the new frame.
    if (FAutoFocusDirty) {
        FAutoFocusDirty = false;
        // The first visible, enabled numeric edit in the frame's child order gets the focus.
        for (auto* edit : FFrameInput->findChildren<mirvo::frame::TCustomKavelinEdit*>())
            if (edit->isVisibleTo(FFrameInput.get()) && edit->isEnabled()) {
                edit->setFocus(Qt::OtherFocusReason);
                break;
            }
    }
}

void TformMain::newCase() { FCase->newCase(); }

bool TformMain::caseChanged() const { return FCase->changed(); }

bool TformMain::askSaveChanges() { return FCase->askSaveChanges(); }

void TformMain::cmdNew() { FCase->cmdNew(); }

void TformMain::cmdOpen() { FCase->cmdOpen(); }

void TformMain::openCase(const QString& fileName) {
    FCase->openCase(std::filesystem::path(fileName.toStdU16String()));
}

bool TformMain::saveTo(const std::filesystem::path& file) { return FCase->saveTo(file); }

bool TformMain::save() { return FCase->save(); }

bool TformMain::saveAs() { return FCase->saveAs(); }

void TformMain::addLoan() {
    // The new entry is the last one, and it becomes the selected one.
    if (FCase->addLoan()) FLaanList->setSelectedItem(&FLaanList->getItem(FLaanList->count() - 1));
}

void TformMain::editDefaults(int productIndex) {
    if (!ui::config::hasProduktOppsett()) return;
    auto& cfg = ui::config::produktOppsett();
    // An index outside the configured products does nothing.
    if (productIndex < 0 || size_t(productIndex) >= cfg.count()) return;
    dlg::TStdVerdiSetup setup;
    setup.readOnly = FSetup.cfgReadOnly;
    setup.mainWindowHeight = height();
    const int32_t cfgID = FSetup.cfgID;
    // Developer counts as admin here.
    const bool admin = FSetup.appMode == TAppMode::Admin || FSetup.appMode == TAppMode::Developer;
    setup.onSaved = [cfgID, admin, this] {
        // The configuration backup hears of the change; the registration
        // prompt of the user modes belongs to the product dialogs.
        if (cfgID != 0 && admin && mirvo::ui::settings::appState().saveCfgState(cfgID, false)) FSetup.cfgSaved = false;
    };
    bool ok = false;
    guarded(QStringLiteral("Mirvo  -  Std.verdier"), [&] {
        ok = dlg::editStdVerdier(cfg.getProduktOppsett(size_t(productIndex)), FSetup.data->defaults(), setup, this);
    });
    if (ok) refreshAfterCfgChange();
}

}  // namespace mirvo::main

namespace mirvo::main {

bool TformMain::tilpassProdukter() {
    if (!ui::config::hasProduktOppsett()) return false;
    ui::config::TProduktOppsettListe& live = ui::config::produktOppsett();
    dlg::TProdCfgSetup setup;
    setup.fileName = live.fileNameFn();
    setup.live = &live;
    setup.readOnly = FSetup.cfgReadOnly;
    setup.appMode = FSetup.appMode;
    setup.cfgID = FSetup.cfgID;
    // FSetup.cfgSaved is cleared only when saveCfgState answers true.
    setup.markNotSaved = [this] {
        if (mirvo::ui::settings::appState().saveCfgState(FSetup.cfgID, false)) FSetup.cfgSaved = false;
    };
    return tilpassProdukter(setup);
}

bool TformMain::tilpassProdukter(const dlg::TProdCfgSetup& setup) {
    bool ok = false;
    guarded(QStringLiteral("Mirvo  -  Produktoppsett"), [&] { ok = dlg::editProdCfg(this, setup); });
    // A cancelled or failed dialog leaves the defaults, case and menus as they were.
    if (!ok) return false;
    // New products get their default values; the case and the menus follow.
    guarded(QStringLiteral("Mirvo  -  Produktoppsett"), [&] { FSetup.data->defaults().update(); });
    refreshAfterCfgChange();
    return true;
}

}  // namespace mirvo::main
