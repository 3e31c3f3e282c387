// The help texts shipped in data/HelpConfig.xml: every field and key figure
// of the standard products and every window has its topic, every link
// leads somewhere, and F1 on a field of the main window opens its topic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <regex>
#include <set>
#include <string>

#include "app/help/form_help.h"
#include "app/help/help_cfg.h"
#include "app/help/help_index.h"
#include "app/help/help_keywords.h"
#include "app/help/help_mng.h"
#include "app/help/help_page.h"
#include "app/ui/config/rapport_oppsett.h"
#include "common/text/encoding.h"
#include "tests/app/main/main_window_fixture.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

namespace mirvo::help {
namespace {

// Converts UTF-16 text to UTF-8 so it can go into assertion messages and be compared with
// std::string values.
std::string u8(const std::u16string& s) { return mirvo::text::toUtf8(s); }

// Builds a help manager over the shipped data/HelpConfig.xml: fileName ignores its bool argument,
// user mode is off, and any configuration file it asks for is looked up in the source tree's data
// folder.
std::unique_ptr<THelpCfgMng> shippedHelp() {
    THelpCfgSetup s;
    const std::u16string file = test::dataFile("HelpConfig.xml").u16string();
    s.fileName = [file](bool) { return file; };
    s.userMode = [] { return false; };
    s.cfgFile = [](std::u16string_view name) { return test::sourceDir() / "data" / std::filesystem::path(name); };
    return std::make_unique<THelpCfgMng>(s);
}

// Collects capture group 1 of every match; the set folds duplicates, so two links to the same goto
// target are checked only once.
std::set<std::string> matches(const std::string& text, const std::regex& re) {
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1].str());
    return out;
}

TEST(ShippedHelp, EveryFieldKeyFigureAndWindowHasATopic) {
    auto help = shippedHelp();
    ASSERT_TRUE(help->loadError().empty()) << u8(help->loadError());
    // The wanted topics start with every HelpID named in the shipped product configuration.
    std::set<std::string> wanted =
        matches(test::readBytes(test::dataFile("Configurations.xml")), std::regex("<HelpID>([^<]+)</HelpID>"));
    // Guards against a regex or file that finds almost nothing, which would let the loop below
    // pass without checking anything.
    ASSERT_GT(wanted.size(), 50u);
    mirvo::ui::config::TProduktRapporterListe reports(nullptr);
    mirvo::ui::config::addNedbetlaanReports(reports);
    mirvo::ui::config::addFellesReports(reports);
    // Only the list whose ID is "Nøkkeltall" is used; a key figure with ID X must have a topic
    // "hlpResX".
    for (size_t l = 0; l < reports.count(); ++l) {
        if (reports[l].ID() != u"Nøkkeltall") continue;
        for (size_t e = 0; e < reports[l].count(); ++e) wanted.insert("hlpRes" + u8(reports[l][e].ID()));
    }
    // Window and panel names are turned into keywords by helpKeywordForName, the same function
    // whose result the loop below looks up.
    for (const char* name : {"TformMain", "pnLaanList", "TFrameNblnInput", "TFrameRammelaanInput", "pnEndringerKolonner", "frameReports", "pnKeyFigures", "pnSamlet", "pnForlop",
                             "grNedbet", "grRentemargin", "grNaverdi", "grEffrnt", "grTermbelop", "TFormStdVerdi",
                             "TFormKalkulator", "TFormAbout", "TFormHelp", "TFormHelpEdit", "TFormProduktKonfig",
                             "TFormCalcFieldsCfg", "TFormRegCfg", "TFormCfgLoad", "TFormNblnInputOppsett"})
        wanted.insert(helpKeywordForName(QString::fromUtf8(name)).toStdString());
    for (const char* id : {"hlpOmMirvo", "hlpKavelinProgrammer", "hlpNblnEndr", "hlpNblnEndrGenerelt",
                           "hlpEffektivRente", "hlpAnnuitetSerie", "hlpAvdragsfrihet", "hlpGebyrer",
                           "hlpRentebufferSammenligning", "hlpSak", "hlpSakFiler", "hlpUtskrift", "hlpPDF", "hlpVisning"})
        wanted.insert(id);
    // A topic counts as written only if its HTML has an <hr> and is more than 40 characters longer
    // than the page style alone.
    for (const std::string& id : wanted) {
        EXPECT_FALSE(id.empty());
        const THelpCfgItem* t = help->findItem(mirvo::text::fromUtf8(id));
        ASSERT_NE(t, nullptr) << id;
        EXPECT_NE(u8(t->htmlOutput()).find("<hr>"), std::string::npos);
        EXPECT_GT(t->htmlOutput().size(), pageStyle().size() + 40) << id << ": the page says nothing";
    }
}

TEST(ShippedHelp, EveryLinkLeadsToATopicAndEveryTopicHasAUniqueID) {
    auto help = shippedHelp();
    std::set<std::u16string> ids;
    for (THelpCfgItem* t = help->root().firstChild(); t; t = t->next()) {
        // IDs are upper-cased before insertion, so "hlpSak" and "HLPSAK" count as duplicates.
        EXPECT_TRUE(ids.insert(mirvo::text::upperCase(t->id())).second) << u8(t->id());
        for (const std::string& target : matches(u8(t->content()), std::regex("href=\"goto:([^\"]+)\"")))
            EXPECT_NE(help->findItem(mirvo::text::fromUtf8(target)), nullptr) << u8(t->id()) << " -> " << target;
        // Content starting with "#" names another topic, and the ID after the "#" must exist.
        if (t->content().starts_with(u"#")) {
            EXPECT_NE(help->findItem(t->content().substr(1)), nullptr) << u8(t->id());
        }
    }
    EXPECT_FALSE(help->keywords().groups().empty());
}

TEST(ShippedHelp, F1OnTheLoanAmountFieldOpensItsTopic) {
    test::ensureWidgetsApp();
    auto help = shippedHelp();
    test::TempDir pages;
    // Generated pages go to a temporary folder, and the manager is installed before the main
    // window is made.
    THelpMng mng(*help, pages.path());
    mng.install();
    auto hw = test::makeMainWindow();
    (*hw)->show();
    QApplication::setActiveWindow(hw->get());
    QWidget* amount = nullptr;
    // The last matching widget wins; a widget without a helpKeyword property is skipped, because
    // pressing F1 on it would not test the field's own topic.
    for (QWidget* w : (*hw)->pnInput()->findChildren<QWidget*>())
        if (w->objectName().endsWith("LBELOP") && !w->property("helpKeyword").toString().isEmpty()) amount = w;
    ASSERT_NE(amount, nullptr);
    amount->setFocus();
    QTest::keyClick(amount, Qt::Key_F1);
    // form() is null until some help has been shown, so a null here means F1 reached no topic.
    ASSERT_NE(mng.form(), nullptr);
    EXPECT_EQ(mng.currKey(), "hlpLBELOP");
    EXPECT_EQ(mng.form()->chapters()->currentItem()->text(0), "Lånebeløp");
    // The viewer must show the topic body, not just its title.
    EXPECT_TRUE(mng.form()->viewer()->toPlainText().contains("11 987 kr"));
    // "Innhold": the first topic.
    (*hw)->action("actionHjelpAppDok")->trigger();
    EXPECT_EQ(mng.currKey(), "hlpVelkommen");
    // A control without a topic of its own: the topic of the input frame.
    QWidget* newChange = (*hw)->pnInput()->findChild<QWidget*>("frameInput");
    ASSERT_NE(newChange, nullptr);
    // frameInput gets strong focus here so that it can hold focus and receive F1 itself; its topic
    // then stands for every control in it that has no topic of its own.
    newChange->setFocusPolicy(Qt::StrongFocus);
    newChange->setFocus();
    QTest::keyClick(newChange, Qt::Key_F1);
    EXPECT_EQ(mng.currKey(), "hlpNedbetalingslaan");
    (*hw)->action("actionHjelpKavelinProdukt")->trigger();
    EXPECT_EQ(mng.currKey(), "hlpKavelinProgrammer");
}

}  // namespace
}  // namespace mirvo::help
