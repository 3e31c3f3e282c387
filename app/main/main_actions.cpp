/*
 * Builds the main window's commands as QAction children of the window, each with an object name,
 * then hangs a menu bar and a toolbar over those same actions by looking them up by name.
 * createMainActions must therefore run before createMainMenus and createMainToolbar. The enabling
 * and check-mark functions find their actions the same way at any later time. The product actions
 * start hidden and without captions; fillProductMenu lets the product configuration reach them
 * through TMenuWindow, which hands out TMenuAction wrappers that set caption, tag and visibility
 * on the real actions.
 */
#include "app/main/main_actions.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/ui/config/produkt_liste.h"
#include "app/ui/qt_text.h"
#include "app/ui/settings/deployment.h"
#include "app/widgets/widget_names.h"

namespace mirvo::main {
namespace {

using mirvo::ui::settings::TAppMode;
using mirvo::ui::qs;
using mirvo::widgets::setName;

// The product actions as the product configuration fills them.
class TMenuAction : public ui::config::TCfgMenuAction {
public:
    // Wraps an action the window owns without owning it. The tag is stored in the action's data,
    // where it can be read back when the action fires.
    explicit TMenuAction(QAction* a) : FAction(a) {}
    void setCaption(std::u16string_view caption) override { FAction->setText(qs(std::u16string(caption))); }
    void setTag(int tag) override { FAction->setData(tag); }
    void setVisible(bool visible) override { FAction->setVisible(visible); }

private:
    QAction* FAction;
};

class TMenuWindow : public ui::config::TCfgMenuWindow {
public:
    explicit TMenuWindow(const QWidget& w) : FWindow(w) {}
    // Each call makes a new wrapper, even for a name asked for before, and keeps it in FActions.
    // The returned pointer therefore stays valid until this TMenuWindow is destroyed. An unknown
    // name gives nullptr and keeps nothing.
    ui::config::TCfgMenuAction* findAction(std::u16string_view name) override {
        QAction* a = main::findAction(FWindow, qs(std::u16string(name)));
        if (!a) return nullptr;
        FActions.push_back(std::make_unique<TMenuAction>(a));
        return FActions.back().get();
    }

private:
    const QWidget& FWindow;
    std::vector<std::unique_ptr<TMenuAction>> FActions;
};

// The window becomes the action's parent and so owns it. The icon text is the caption with its
// mnemonic ampersands removed, so "&Ny sak" gives "Ny sak". An empty hint leaves the tooltip and
// status tip unset, and an empty shortcut leaves the shortcut unset.
QAction* newAction(QWidget& window, const char* name, const QString& caption, const QString& hint = {},
                   const QKeySequence& shortcut = {}) {
    auto* a = new QAction(caption, &window);
    a->setObjectName(QString::fromUtf8(name));
    QString plain = caption;
    plain.remove('&');
    a->setIconText(plain);
    if (!hint.isEmpty()) {
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    return a;
}

// Precondition: the window has an action of that name, as createMainActions makes them.
void setActionEnabled(QWidget& window, const char* name, bool rule) {
    findAction(window, QString::fromUtf8(name))->setEnabled(rule);
}

}  // namespace

// findChild searches the window's children recursively and returns a QAction with that object
// name, or nullptr.
QAction* findAction(const QWidget& window, const QString& name) { return window.findChild<QAction*>(name); }

void createMainActions(QMainWindow& window) {
    QStyle* st = window.style();
    // Icons come from the window's current style.
    auto icon = [st](QStyle::StandardPixmap p) { return st->standardIcon(p); };
    auto action = [&window](const QString& name) { return findAction(window, name); };
    auto addAction = [&window](const char* name, const QString& caption, const QString& hint = {},
                               const QKeySequence& shortcut = {}) {
        return newAction(window, name, caption, hint, shortcut);
    };
    addAction("actionSakLeggTil", QStringLiteral("L&egg til lån i saken"), {}, QKeySequence(Qt::CTRL | Qt::Key_L));
    addAction("actionSakNy", QStringLiteral("&Ny sak"), QStringLiteral("Ny sak  (Ctrl+N)"), QKeySequence(Qt::CTRL | Qt::Key_N))
        ->setIcon(icon(QStyle::SP_FileIcon));
    addAction("actionSakHent", QStringLiteral("&Hent sak"), QStringLiteral("Åpne sak fra fil  (Ctrl+O)"),
              QKeySequence(Qt::CTRL | Qt::Key_O))
        ->setIcon(icon(QStyle::SP_DialogOpenButton));
    addAction("actionSakLagre", QStringLiteral("&Lagre sak"), QStringLiteral("Lagre sak til fil  (Ctrl+S)"),
              QKeySequence(Qt::CTRL | Qt::Key_S))
        ->setIcon(icon(QStyle::SP_DialogSaveButton));
    addAction("actionSakLagreSom", QStringLiteral("Lagre sak som"));
    addAction("actionRapportPrint", QStringLiteral("&Utskrift"), {}, QKeySequence(Qt::CTRL | Qt::Key_P))
        ->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    addAction("actionRapportPDF", QStringLiteral("Generer &PDF"), QStringLiteral("Generer PDF  (Ctrl+D)"),
              QKeySequence(Qt::CTRL | Qt::Key_D))
        ->setIcon(icon(QStyle::SP_FileDialogContentsView));
    addAction("actionRapportEpost", QStringLiteral("Generer PDF-vedlegg til &epost"),
              QStringLiteral("Generer PDF-vedlegg til epost  (Ctrl+E)"), QKeySequence(Qt::CTRL | Qt::Key_E))
        ->setIcon(icon(QStyle::SP_DriveNetIcon));
    QAction* eksp = addAction("actionRapportEksporter", QStringLiteral("E&ksporter forløp"),
                              QStringLiteral("Eksporter forløp til fil"));
    eksp->setIcon(icon(QStyle::SP_ArrowRight));
    // The three view actions are checkable so that checkViewActions can mark the active view.
    for (auto [name, caption, hint, pix] :
         {std::tuple{"actionVisningMini", "&Mini (760 x 550)", "Aktiver minste skjermoppsett", QStyle::SP_TitleBarMinButton},
          std::tuple{"actionVisningStd", "Standard (980 x 700)", "Aktiver standard skjermoppsett", QStyle::SP_TitleBarNormalButton},
          std::tuple{"actionVisningMaxi", "&Zoom - Hele skjermen", "Aktiver maksimert skjermbilde med stor tekst",
                     QStyle::SP_TitleBarMaxButton}}) {
        QAction* a = addAction(name, QString::fromUtf8(caption), QString::fromUtf8(hint));
        a->setCheckable(true);
        a->setIcon(icon(pix));
    }
    // Sets short toolbar labels. Without them the icon text would be the whole stripped caption,
    // for example "Mini (760 x 550)".
    action("actionVisningMini")->setIconText(QStringLiteral("Mini"));
    action("actionVisningStd")->setIconText(QStringLiteral("Standard"));
    action("actionVisningMaxi")->setIconText(QStringLiteral("Zoom"));
    // Creates one hidden, captionless action for each possible menu product, named
    // actionOppsettProdukt1 upwards to kMaxMenuProducts. fillProductMenu later lets the
    // configuration set their caption, tag and visibility.
    for (int n = 1; n <= int(ui::config::TProduktOppsettListe::kMaxMenuProducts); ++n)
        addAction(("actionOppsettProdukt" + std::to_string(n)).c_str(), QString())->setVisible(false);
    addAction("actionOppsettAppCfg", QStringLiteral("Egen konfigurasjon"));
    addAction("actionOppsettTilpassProdukter", QStringLiteral("Tilpass &produkter"));
    addAction("actionOppsettTilpassHjelp", QStringLiteral("Tilpass &hjelpetekster"));
    addAction("actionOppsettBackup", QStringLiteral("Registrer på Kavelin server (Backup)"));
    addAction("actionOppsettRestore", QStringLiteral("Hent fra Kavelin-server"));
    addAction("actionOppsettReset", QStringLiteral("Gjenopprett standard konfigurasjon"));
    addAction("actionOppsettOppdater", QStringLiteral("&Oppdatering til siste versjon"));
    addAction("actionHjelpF1", QStringLiteral("Mirvo &Hjelp"), QStringLiteral("Hjelp (F1)"))
        ->setIcon(icon(QStyle::SP_DialogHelpButton));
    addAction("actionHjelpAppDok", QStringLiteral("&Innhold og stikkordsregister"),
              QStringLiteral("Innhold og stikkordsregister  (Ctrl+F1)"), QKeySequence(Qt::CTRL | Qt::Key_F1))
        ->setIcon(icon(QStyle::SP_FileDialogInfoView));
    action("actionHjelpAppDok")->setIconText(QStringLiteral("Innhold"));
    addAction("actionHjelpSupport", QStringLiteral("&Brukerstøtte - Epost til Kavelin"),
              QStringLiteral("Brukerstøtte - Epost til Kavelin"))
        ->setIcon(icon(QStyle::SP_MessageBoxQuestion));
    action("actionHjelpSupport")->setIconText(QStringLiteral("Brukerstøtte"));
    action("actionRapportPDF")->setIconText(QStringLiteral("PDF"));
    action("actionRapportEpost")->setIconText(QStringLiteral("Epost"));
    action("actionRapportEksporter")->setIconText(QStringLiteral("Eksporter"));
    action("actionHjelpF1")->setIconText(QStringLiteral("Hjelp"));
    addAction("actionHjelpAppInfo", QStringLiteral("&Om Mirvo"));
    addAction("actionHjelpKavelinProdukt", QStringLiteral("&Andre Kavelin-produkt"));
    // The caption is the web address from the deployment settings.
    addAction("actionHjelpKavelinURL", qs(mirvo::ui::settings::deployment().WebAddress));
    QAction* kalk = addAction("actionKalkulator", QStringLiteral("Kalkulator"), QStringLiteral("Kalkulator"));
    kalk->setIcon(icon(QStyle::SP_ComputerIcon));
}

// Finds every action by object name, so createMainActions must have run first. Each menu also gets
// an object name, which is how enableByAppMode finds "menuOppsett".
void createMainMenus(QMainWindow& window) {
    auto action = [&window](const QString& name) { return findAction(window, name); };
    QMenuBar* bar = window.menuBar();
    auto addMenu = [&](const char* name, const char* caption) {
        QMenu* m = bar->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QString::fromUtf8(name));
        return m;
    };
    QMenu* sak = addMenu("menuSak", "&Sak");
    sak->addAction(action("actionSakLeggTil"));
    sak->addSeparator();
    for (const char* n : {"actionSakNy", "actionSakHent", "actionSakLagre", "actionSakLagreSom"}) sak->addAction(action(n));
    QMenu* rapport = addMenu("menuRapport", "&Rapport");
    for (const char* n : {"actionRapportPrint", "actionRapportPDF", "actionRapportEpost", "actionRapportEksporter"})
        rapport->addAction(action(n));
    QMenu* visning = addMenu("menuVisning", "&Visning");
    for (const char* n : {"actionVisningMini", "actionVisningStd", "actionVisningMaxi"}) visning->addAction(action(n));
    QMenu* oppsett = addMenu("menuOppsett", "&Oppsett");
    // Adds the product actions in numbered order. Hidden actions take no room in the menu.
    for (int n = 1; n <= int(ui::config::TProduktOppsettListe::kMaxMenuProducts); ++n)
        oppsett->addAction(action(QStringLiteral("actionOppsettProdukt%1").arg(n)));
    oppsett->addSeparator();
    // Attaches the configuration submenu to the existing actionOppsettAppCfg, so that action is
    // the submenu's entry in Oppsett. The submenu's title is copied from the action's text at this
    // moment.
    QMenu* menuAppCfg = new QMenu(action("actionOppsettAppCfg")->text(), oppsett);
    menuAppCfg->setObjectName(QStringLiteral("menuAppCfg"));
    QAction* appCfg = action("actionOppsettAppCfg");
    appCfg->setMenu(menuAppCfg);
    oppsett->addAction(appCfg);
    menuAppCfg->addAction(action("actionOppsettTilpassProdukter"));
    menuAppCfg->addAction(action("actionOppsettTilpassHjelp"));
    menuAppCfg->addSeparator();
    menuAppCfg->addAction(action("actionOppsettBackup"));
    menuAppCfg->addAction(action("actionOppsettRestore"));
    menuAppCfg->addSeparator();
    menuAppCfg->addAction(action("actionOppsettReset"));
    oppsett->addSeparator();
    oppsett->addAction(action("actionOppsettOppdater"));
    QMenu* hjelp = addMenu("menuHjelp", "&Hjelp");
    for (const char* n : {"actionHjelpF1", "actionHjelpAppDok", "actionHjelpSupport"}) hjelp->addAction(action(n));
    hjelp->addSeparator();
    for (const char* n : {"actionHjelpAppInfo", "actionHjelpKavelinProdukt", "actionHjelpKavelinURL"})
        hjelp->addAction(action(n));
}

// Finds its actions by name too, so it must follow createMainActions. Each button widget gets its
// own object name so it can be found like the actions.
void createMainToolbar(QMainWindow& window) {
    auto action = [&window](const QString& name) { return findAction(window, name); };
    QToolBar* toolBar = window.addToolBar(QStringLiteral("Verktøylinje"));
    setName(toolBar, "tbMain");
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setIconSize(QSize(22, 22));
    // widgetForAction gives the tool button made for the action; when there is none, no name is
    // set.
    auto add = [&](QToolBar* tb, const char* name, const char* buttonName) {
        tb->addAction(action(QString::fromUtf8(name)));
        if (QWidget* w = tb->widgetForAction(action(QString::fromUtf8(name)))) setName(w, buttonName);
    };
    add(toolBar, "actionSakNy", "btnSakNy");
    add(toolBar, "actionSakHent", "btnSakHent");
    add(toolBar, "actionSakLagre", "btnSakLagre");
    toolBar->addSeparator();
    add(toolBar, "actionRapportPrint", "btnRapportPrint");
    add(toolBar, "actionRapportPDF", "btnRapportPDF");
    add(toolBar, "actionRapportEpost", "btnRapportEpost");
    add(toolBar, "actionRapportEksporter", "btnRapportEksporter");
    toolBar->addSeparator();
    add(toolBar, "actionVisningMini", "btnVisningMini");
    add(toolBar, "actionVisningStd", "btnVisningStd");
    add(toolBar, "actionVisningMaxi", "btnVisningMaxi");
    toolBar->addSeparator();
    add(toolBar, "actionKalkulator", "btnKalkulator");

    // The expanding spacer takes all free width, pushing the help buttons added after it to the
    // right edge.
    auto* spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    // The right-hand group: help, contents, support.
    add(toolBar, "actionHjelpF1", "btnHjelpF1");
    add(toolBar, "actionHjelpAppDok", "btnHjelpAppDok");
    add(toolBar, "actionHjelpSupport", "btnHjelpSupport");
}

// With cfgSaved true and cfgID 0, both backup and reset are off; with cfgSaved false, both are on
// whatever cfgID is. In restricted mode the whole Oppsett menu is disabled through its menu
// action. Developer mode only renames actionOppsettAppCfg, and nothing here renames it back.
void enableByAppMode(QWidget& window, TAppMode mode, bool cfgSaved, int32_t cfgID) {
    setActionEnabled(window, "actionOppsettBackup", !cfgSaved);
    window.findChild<QMenu*>(QStringLiteral("menuOppsett"))->menuAction()->setEnabled(mode != TAppMode::Restricted);
    if (mode == TAppMode::Developer)
        findAction(window, QStringLiteral("actionOppsettAppCfg"))
            ->setText(QStringLiteral("Rediger standard konfigurasjon (utviklingsversjon)"));
    setActionEnabled(window, "actionOppsettOppdater", mode != TAppMode::Restricted);
    setActionEnabled(window, "actionOppsettReset", cfgID != 0 || !cfgSaved);
}

// "Lagre sak" is not among these, so saving stays available while they are disabled.
void enableCaseFileActions(QWidget& window, bool enabled) {
    for (const char* n : {"actionSakNy", "actionSakHent", "actionSakLagreSom"}) setActionEnabled(window, n, enabled);
}

// An action is checked only when the mode matches it, so at most one is checked. Any other mode
// clears all three.
void checkViewActions(QWidget& window, TShowMode mode) {
    findAction(window, QStringLiteral("actionVisningMini"))->setChecked(mode == TShowMode::smMini);
    findAction(window, QStringLiteral("actionVisningStd"))->setChecked(mode == TShowMode::smStd);
    findAction(window, QStringLiteral("actionVisningMaxi"))->setChecked(mode == TShowMode::smMaxi);
}

// Without a product configuration the product actions stay hidden. The TMenuWindow lives only for
// this call, so the TMenuAction pointers it hands out end with it.
void fillProductMenu(const QWidget& window) {
    if (!ui::config::hasProduktOppsett()) return;
    TMenuWindow menuWindow(window);
    ui::config::produktOppsett().initCfgMenu(menuWindow);
}

}  // namespace mirvo::main
