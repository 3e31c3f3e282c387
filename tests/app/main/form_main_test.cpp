/*
 * Tests the main window built by makeWindow: the captions, shortcuts and tooltips of its actions,
 * the order of its menus, and product actions that follow the product configuration. It also
 * covers what the app mode and the saved-configuration flag enable or show, the view sizes and the
 * return from zoom, the caption and about box, F1 help lookup, and the logging of message boxes.
 * Each test builds its own window through a holder, so no window state carries from one test to
 * the next. Tests that install the help handler or the message responder clear it again before
 * they end.
 */
#include "app/main/form_main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QScreen>

#include <filesystem>

#include "app/dlg/about_dlg.h"
#include "app/widgets/msgbox.h"
#include "app/frame/frame_reports.h"
#include "app/help/help_handler.h"
#include "app/log/logfile.h"
#include "app/main/main_mng.h"
#include "app/ui/config/produkt_liste.h"
#include "tests/app/main/main_window_fixture.h"
#include "tests/support/widgets_app.h"
#include "tests/support/temp_dir.h"

namespace mirvo::main {
namespace {

using mirvo::ui::settings::TAppMode;

// By default the window is in Normal mode with a saved configuration, so no registration panel is
// shown, and the configuration ID is 0.
std::unique_ptr<mirvo::test::TWindowHolder> makeWindow(TAppMode mode = TAppMode::Normal, bool cfgSaved = true,
                                                      int cfgID = 0) {
    TFormMainSetup s;
    s.appMode = mode;
    s.cfgSaved = cfgSaved;
    s.cfgID = cfgID;
    return mirvo::test::makeMainWindow(s);
}

TEST(TformMain, ActionsCarryTheirCaptionsShortcutsAndHints) {
    auto hw = makeWindow();
    auto& w = hw->window;
    // An empty hint means the tooltip is not checked for that action.
    struct Case { const char* name; const char* text; const char* shortcut; const char* hint; };
    const Case cases[] = {
        {"actionSakLeggTil", "L&egg til lån i saken", "Ctrl+L", ""},
        {"actionSakNy", "&Ny sak", "Ctrl+N", "Ny sak  (Ctrl+N)"},
        {"actionSakHent", "&Hent sak", "Ctrl+O", "Åpne sak fra fil  (Ctrl+O)"},
        {"actionSakLagre", "&Lagre sak", "Ctrl+S", "Lagre sak til fil  (Ctrl+S)"},
        {"actionSakLagreSom", "Lagre sak som", "", ""},
        {"actionRapportPrint", "&Utskrift", "Ctrl+P", ""},
        {"actionRapportPDF", "Generer &PDF", "Ctrl+D", "Generer PDF  (Ctrl+D)"},
        {"actionRapportEpost", "Generer PDF-vedlegg til &epost", "Ctrl+E", "Generer PDF-vedlegg til epost  (Ctrl+E)"},
        {"actionRapportEksporter", "E&ksporter forløp", "", "Eksporter forløp til fil"},
        {"actionVisningMini", "&Mini (760 x 550)", "", "Aktiver minste skjermoppsett"},
        {"actionVisningStd", "Standard (980 x 700)", "", "Aktiver standard skjermoppsett"},
        {"actionVisningMaxi", "&Zoom - Hele skjermen", "", "Aktiver maksimert skjermbilde med stor tekst"},
        {"actionOppsettAppCfg", "Egen konfigurasjon", "", ""},
        {"actionOppsettTilpassProdukter", "Tilpass &produkter", "", ""},
        {"actionOppsettTilpassHjelp", "Tilpass &hjelpetekster", "", ""},
        {"actionOppsettBackup", "Registrer på Kavelin server (Backup)", "", ""},
        {"actionOppsettRestore", "Hent fra Kavelin-server", "", ""},
        {"actionOppsettReset", "Gjenopprett standard konfigurasjon", "", ""},
        {"actionOppsettOppdater", "&Oppdatering til siste versjon", "", ""},
        {"actionHjelpF1", "Mirvo &Hjelp", "", "Hjelp (F1)"},
        {"actionHjelpAppDok", "&Innhold og stikkordsregister", "Ctrl+F1", "Innhold og stikkordsregister  (Ctrl+F1)"},
        {"actionHjelpSupport", "&Brukerstøtte - Epost til Kavelin", "", "Brukerstøtte - Epost til Kavelin"},
        {"actionHjelpAppInfo", "&Om Mirvo", "", ""},
        {"actionHjelpKavelinProdukt", "&Andre Kavelin-produkt", "", ""},
        {"actionKalkulator", "Kalkulator", "", "Kalkulator"},
    };
    for (const Case& c : cases) {
        QAction* a = w->action(c.name);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.text)) << c.name;
        // PortableText gives the same shortcut string on every platform.
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), c.shortcut) << c.name;
        if (*c.hint) {
            EXPECT_EQ(a->toolTip(), QString::fromUtf8(c.hint)) << c.name;
        }
    }
    EXPECT_EQ(w->action("actionRapportEksporter")->iconText(), "Eksporter");
    EXPECT_EQ(w->objectName(), "TformMain");
}

TEST(TformMain, MenusHoldTheirActionsInOrder) {
    auto hw = makeWindow();
    auto& w = hw->window;
    auto names = [&](const char* menu) {
        QStringList out;
        // Separators are written as "|", so their position in each menu is checked too.
        for (QAction* a : w->menu(menu)->actions()) out << (a->isSeparator() ? "|" : a->objectName());
        return out.join(' ');
    };
    EXPECT_EQ(names("menuSak"), "actionSakLeggTil | actionSakNy actionSakHent actionSakLagre actionSakLagreSom");
    EXPECT_EQ(names("menuRapport"), "actionRapportPrint actionRapportPDF actionRapportEpost actionRapportEksporter");
    EXPECT_EQ(names("menuVisning"), "actionVisningMini actionVisningStd actionVisningMaxi");
    EXPECT_EQ(names("menuAppCfg"),
              "actionOppsettTilpassProdukter actionOppsettTilpassHjelp | actionOppsettBackup actionOppsettRestore | "
              "actionOppsettReset");
    // Only the end of the Oppsett menu is fixed here; its earlier entries are not compared.
    EXPECT_TRUE(names("menuOppsett").endsWith("| actionOppsettAppCfg | actionOppsettOppdater"));
    EXPECT_EQ(names("menuHjelp"),
              "actionHjelpF1 actionHjelpAppDok actionHjelpSupport | actionHjelpAppInfo actionHjelpKavelinProdukt "
              "actionHjelpKavelinURL");
    QStringList tops;
    for (QAction* a : w->menuBar()->actions()) tops << a->text();
    EXPECT_EQ(tops.join(' '), "&Sak &Rapport &Visning &Oppsett &Hjelp");
}

TEST(TformMain, ProductActionsFollowTheConfiguration) {
    auto hw = makeWindow();
    auto& w = hw->window;
    auto& cfg = mirvo::ui::config::produktOppsett();
    // There are fifteen fixed product slots. Slot n is visible only when the configuration has at
    // least n products, and it holds the zero-based index in data(). With 3 products, slots 1 to 3
    // carry 0 to 2 and slots 4 to 15 are hidden.
    for (size_t n = 1; n <= 15; ++n) {
        QAction* a = w->action(QStringLiteral("actionOppsettProdukt%1").arg(n));
        EXPECT_EQ(a->isVisible(), n <= cfg.count()) << n;
        if (n <= cfg.count()) {
            EXPECT_EQ(a->text(), QString::fromStdU16String(cfg[n - 1].beskrivelse()));
            EXPECT_EQ(a->data().toInt(), int(n - 1));
        }
    }
}

TEST(TformMain, AppStateDecidesMenusAndTheRegistrationPanel) {
    {
        // Restricted mode disables the whole Oppsett menu and never shows the panel.
        auto hw = makeWindow(TAppMode::Restricted);
        auto& w = hw->window;
        EXPECT_FALSE(w->menu("menuOppsett")->menuAction()->isEnabled());
        EXPECT_TRUE(w->pnReg()->isHidden());
    }
    {
        auto hw = makeWindow(TAppMode::Normal, false);
        auto& w = hw->window;
        EXPECT_FALSE(w->pnReg()->isHidden());
        EXPECT_TRUE(w->menu("menuOppsett")->menuAction()->isEnabled());
        // "Ikke nå" hides the panel for this window.
        w->pnReg()->findChild<QPushButton*>("btnIkkeNaa")->click();
        EXPECT_TRUE(w->pnReg()->isHidden());
    }
    {
        // Developer mode hides the panel even for an unsaved configuration and renames the
        // configuration action.
        auto hw = makeWindow(TAppMode::Developer, false);
        auto& w = hw->window;
        EXPECT_TRUE(w->pnReg()->isHidden());
        EXPECT_EQ(w->action("actionOppsettAppCfg")->text(), "Rediger standard konfigurasjon (utviklingsversjon)");
    }
}

TEST(TformMain, ViewsSizeTheWindowAndZoomReturnsToTheEarlierSize) {
    auto hw = makeWindow();
    auto& w = hw->window;
    w->show();
    // Sizes are kept inside the screen's work area.
    const QSize work = w->screen()->availableGeometry().size();
    // The expected sizes are clipped to the work area, so the test also holds on screens smaller
    // than the standard size. frameGeometry includes the window frame.
    const QSize std = kStdSize.boundedTo(work), mini = kMiniSize.boundedTo(work);
    EXPECT_EQ(w->view(), TShowMode::smStd);
    EXPECT_EQ(w->frameGeometry().size(), std);
    EXPECT_TRUE(w->action("actionVisningStd")->isChecked());
    w->action("actionVisningMini")->trigger();
    EXPECT_EQ(w->frameGeometry().size(), mini);
    EXPECT_EQ(w->mainMng().visningsModus(), TShowMode::smMini);
    w->action("actionVisningStd")->trigger();
    EXPECT_EQ(w->frameGeometry().size(), std);
    // A size of the user's own choosing is set before zoom, so that the return from zoom can be
    // told apart from the standard size.
    w->resize(790, 720);
    w->action("actionVisningMaxi")->trigger();
    EXPECT_TRUE(w->isMaximized());
    // The configuration editor is unavailable while zoomed.
    EXPECT_FALSE(w->action("actionOppsettAppCfg")->isEnabled());
    EXPECT_TRUE(w->action("actionVisningMaxi")->isChecked());
    EXPECT_FALSE(w->action("actionVisningStd")->isChecked());
    w->action("actionVisningStd")->trigger();
    EXPECT_FALSE(w->isMaximized());
    EXPECT_TRUE(w->action("actionOppsettAppCfg")->isEnabled());
    EXPECT_EQ(w->size(), QSize(790, 720));  // the size before zoom, not the standard size
}

TEST(TformMain, CaptionAndAboutBox) {
    TCommandLine cl;
    // The case path is appended only when the last argument is true.
    EXPECT_EQ(mainCaption(u"3.0", cl, u"/x/Sak1.mvs", false), " M i r v o   3.0");
    EXPECT_EQ(mainCaption(u"3.0", cl, u"/x/Sak1.mvs", true), " M i r v o   3.0  -  /x/Sak1.mvs");
    cl.importRefID = u"A17";
    cl.importOutputFile = u"/tmp/mirvo_output.xml";
    // With an import reference set, the reference replaces the path in the caption.
    EXPECT_EQ(mainCaption(u"3.0", cl, u"/x/Sak1.mvs", true), " M i r v o   3.0  -  Import/Eksport referanse ID: A17");
    // The ID is zero-padded to six digits; ID 0 also names the standard version, so 0 with 42
    // gives "000000 (Standard ver. 42)".
    EXPECT_EQ(mirvo::dlg::configIdText(0, 42), "000000 (Standard ver. 42)");
    EXPECT_EQ(mirvo::dlg::configIdText(1234, 42), "001234");
    auto hw = makeWindow();
    auto& w = hw->window;
    EXPECT_EQ(w->windowTitle(), " M i r v o   " + QString::fromStdU16String(programVersion()));
    mirvo::test::ensureWidgetsApp();
    mirvo::dlg::TFormAbout about({u"3.0", u"3.0.0.0"}, 0, 42, {});
    EXPECT_EQ(about.windowTitle(), "Om Kavelin Lånemodell");
    QStringList texts;
    for (QLabel* l : about.findChildren<QLabel*>()) texts << l->text();
    QString all = texts.join('\n');
    EXPECT_TRUE(all.contains("Mirvo 3.0\n")) << all.toStdString();
    EXPECT_TRUE(all.contains("Filversjon 3.0.0.0")) << all.toStdString();
    EXPECT_TRUE(all.contains("Konfigurasjons-ID: 000000 (Standard ver. 42)")) << all.toStdString();
    EXPECT_TRUE(all.contains("Mirvo32.dll - versjon 3.0")) << all.toStdString();
    EXPECT_FALSE(about.findChild<QWidget*>("btnMerOmMirvo")->isEnabled());  // no help window
}

TEST(TformMain, F1ShowsTheHelpTopicOfTheFocusedControl) {
    auto hw = makeWindow();
    auto& w = hw->window;
    w->show();
    QString shown;
    mirvo::help::setHelpHandler([&](const QString& k) { shown = k; });
    // The keyword is set on the panel, not on the edit inside it, so the edit's help topic is
    // found through the panel that contains it.
    w->pnInput()->setProperty("helpKeyword", "hlpInput");
    auto* edit = new QLineEdit(w->pnInput());
    edit->show();
    edit->setFocus();
    // Without an active window the focused edit would not count as focused for helpF1.
    QApplication::setActiveWindow(w.get());
    w->helpF1();
    EXPECT_EQ(shown, "hlpInput");
    mirvo::help::setHelpHandler({});
}

TEST(TformMain, F1WithoutAHelpTopicDoesNothing) {
    // A real key press on a focused field, with and without a help handler:
    // the key must not be passed back to the field (which would fire the
    // shortcut again, without end).
    auto hw = makeWindow();
    auto& w = hw->window;
    w->show();
    QApplication::setActiveWindow(w.get());
    auto* edit = new QLineEdit(w->pnInput());
    edit->show();
    edit->setFocus();
    int calls = 0;
    // The same key press and direct call are made first with no handler and then with a counting
    // handler. No control in this window has a keyword.
    for (bool withHandler : {false, true}) {
        if (withHandler) mirvo::help::setHelpHandler([&](const QString&) { ++calls; });
        QTest::keyClick(edit, Qt::Key_F1);
        w->helpF1();
    }
    EXPECT_EQ(calls, 0);
    mirvo::help::setHelpHandler({});
}

TEST(MessageBoxes, EveryBoxIsWrittenToTheLog) {
    mirvo::test::ensureWidgetsApp();
    mirvo::test::TempDir dir;
    mirvo::log::startLog(u"Mirvo", {dir.path()});
    mirvo::widgets::TMsgBox seen;
    mirvo::widgets::setMsgResponder([&](const mirvo::widgets::TMsgBox& b) {
        seen = b;
        return QMessageBox::No;
    });
    // With the last argument true the question offers Cancel as well, and askQuestion returns the
    // responder's answer.
    EXPECT_EQ(mirvo::widgets::askQuestion(nullptr, "Advarsel!", "Lagre endringer?", true), QMessageBox::No);
    mirvo::widgets::setMsgResponder({});
    mirvo::log::stopLog();
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    std::string log = mirvo::test::readBytes(dir / "Mirvo.log");
    // The log line records the kind, the caption and the text of the box.
    EXPECT_NE(log.find("] Meldingsboks (Spørsmål) \"Advarsel!\": Lagre endringer?\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace mirvo::main
