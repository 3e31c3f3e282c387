// The help window driven through its object names: showing topics, stepping
// through the tree, the index, the links of both browsers, F1 in windows
// and dialogs, and the shipped help texts reached from the main window.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

#include "app/help/form_help.h"
#include "app/help/help_cfg.h"
#include "app/help/help_handler.h"
#include "app/help/help_index.h"
#include "app/help/help_mng.h"
#include "app/widgets/msgbox.h"
#include "common/text/encoding.h"
#include "tests/app/help/help_fixture.h"
#include "tests/app/main/main_window_fixture.h"
#include "tests/support/widgets_app.h"

namespace mirvo::help {
namespace {

// Converts UTF-16 text to a UTF-8 std::string for comparison with the bytes of written pages.
std::string u8(const std::u16string& s) { return mirvo::text::toUtf8(s); }

// Creates a child with every field set and returns it, so nested topics can be built from the
// result.
THelpCfgItem& add(THelpCfgItem& parent, const std::u16string& id, const std::u16string& title,
                  const std::u16string& body, const std::u16string& words = {}) {
    THelpCfgItem& t = parent.addChild();
    t.setId(id);
    t.setTitle(title);
    t.setContent(body);
    t.setKeyWords(words);
    return t;
}

// Lån (Lånebeløp, Rente), Sak; pages in a folder of the test.
struct HelpWindow : ::testing::Test {
    test::WidgetsApp app;
    test::THelpFiles files;
    test::TempDir pages;
    // Initialised after files, because members are built in declaration order.
    std::unique_ptr<THelpCfgMng> cfg = files.open();
    std::unique_ptr<THelpMng> mng;
    // Links to web addresses are recorded here instead of starting a browser.
    std::vector<QUrl> opened;
    std::vector<mirvo::widgets::TMsgBox> boxes;

    // Lån gets two child topics; Sak is a second top-level topic.
    HelpWindow() {
        THelpCfgItem& laan = add(cfg->root(), u"hlpLaan", u"Lån", u"<p></p>", u"lån");
        add(laan, u"hlpLBELOP", u"Lånebeløp", u"<p>Beløpet kunden låner. Se <a href=\"goto:hlpRNTSATS\">rente</a> og "
                                              u"<a href=\"http://example.invalid/x\">nett</a>.</p>",
            u"beløp, lån");
        add(laan, u"hlpRNTSATS", u"Nominell rente", u"<p>Den avtalte renten per år.</p>", u"rente");
        add(cfg->root(), u"hlpSak", u"Saker og saksfiler", u"<p>En sak holder ett eller flere lån.</p>", u"sak");
        mng = std::make_unique<THelpMng>(*cfg, pages.path());
        mng->setUrlOpener([this](const QUrl& u) { opened.push_back(u); });
        mirvo::widgets::setMsgResponder([this](const mirvo::widgets::TMsgBox& b) {
            boxes.push_back(b);
            return QMessageBox::Ok;
        });
    }
    ~HelpWindow() override { mirvo::widgets::setMsgResponder({}); }

    // Valid only after show has created the window. Before that, and after the window is closed,
    // mng->form() is null.
    TFormHelp& form() { return *mng->form(); }
    std::string page() { return test::readBytes(pages / "HelpFile.html"); }
    std::string indexPage() { return test::readBytes(pages / "HelpInxFile.html"); }
    // The title in the first column of the selected tree node.
    QString current() { return form().chapters()->currentItem()->text(0); }
};

TEST_F(HelpWindow, ShowWritesThePageSelectsTheNodeAndStepsThroughTheTree) {
    // The key differs in letter case from "hlpLBELOP" and still finds that topic.
    mng->show(QStringLiteral("HLPlbelop"));
    ASSERT_NE(mng->form(), nullptr);
    EXPECT_EQ(mng->currKey(), "hlpLBELOP");
    EXPECT_EQ(page(), u8(cfg->findItem(u"hlpLBELOP")->htmlOutput()));
    EXPECT_EQ(current(), "Lånebeløp");
    EXPECT_TRUE(form().viewer()->toPlainText().contains("Beløpet kunden låner"));
    EXPECT_EQ(form().overviewTabs()->tabText(0), "Innhold");
    EXPECT_EQ(form().overviewTabs()->tabText(1), "Indeks");
    EXPECT_TRUE(form().chapters()->topLevelItem(0)->isExpanded());
    // The help window does not keep the program running on its own.
    EXPECT_FALSE(form().testAttribute(Qt::WA_QuitOnClose));  // closing the main window ends the program

    QPushButton* next = form().findChild<QPushButton*>("edGoNext");
    QPushButton* prev = form().findChild<QPushButton*>("edGoPrev");
    // Next and previous follow the tree depth-first: Lånebeløp, Nominell rente, Sak. Three steps
    // back from Sak reach Lån, the first topic, where previous is disabled.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(mng->currKey(), "hlpRNTSATS");
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(mng->currKey(), "hlpSak");
    EXPECT_FALSE(next->isEnabled());  // the last topic
    EXPECT_TRUE(prev->isEnabled());
    for (int i = 0; i < 3; ++i) QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(mng->currKey(), "hlpLaan");
    EXPECT_FALSE(prev->isEnabled());
    // The chapter page lists its topics as links.
    EXPECT_TRUE(form().viewer()->toPlainText().contains("Nominell rente"));

    // Choosing a node in the tree shows its topic.
    form().chapters()->setCurrentItem(form().nodeOf(cfg->findItem(u"hlpSak")));
    EXPECT_EQ(mng->currKey(), "hlpSak");
    // Top-level nodes do not collapse.
    form().chapters()->collapseItem(form().chapters()->topLevelItem(0));
    EXPECT_TRUE(form().chapters()->topLevelItem(0)->isExpanded());
}

// An unknown key falls back to the helpKeyword property of the active window. If that is unknown
// too, the first topic is shown.
TEST_F(HelpWindow, UnknownKeysFallBackToTheWindowsKeywordThenTheFirstTopic) {
    QWidget window;
    window.setProperty("helpKeyword", "hlpSak");
    window.show();
    QApplication::setActiveWindow(&window);
    mng->show(QStringLiteral("hlpFinnesIkke"));
    EXPECT_EQ(mng->currKey(), "hlpSak");
    window.setProperty("helpKeyword", "hlpOgsaaBorte");
    mng->show(QStringLiteral("hlpFinnesIkke"));
    EXPECT_EQ(mng->currKey(), "hlpLaan");
    // No topic has the number 7 as its ID, so the first topic is shown.
    mng->show(7);  // a help context without a link: the number as ID
    EXPECT_EQ(mng->currKey(), "hlpLaan");
}

TEST_F(HelpWindow, WithoutTopicsTheUserIsTold) {
    test::THelpFiles empty;
    auto none = empty.open();
    THelpMng m(*none, pages.path());
    // With no topics, show throws EHelpCfg, while handleKeyword tells the user with a box for each
    // call, even with an empty key, and creates no window.
    EXPECT_THROW(m.show(QStringLiteral("hlpLBELOP")), EHelpCfg);
    m.handleKeyword(QStringLiteral("hlpLBELOP"));
    m.handleKeyword(QString());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Ingen hjelpetekst tilgjengelig!");
    EXPECT_EQ(m.form(), nullptr);
}

TEST_F(HelpWindow, PageLinksGoToTopicsAndWebAddressesToTheBrowser) {
    mng->show(QStringLiteral("hlpLBELOP"));
    // goto: links show the topic inside the window; http and https links go to the URL opener and
    // the page stays.
    mng->viewerLink(QUrl(QStringLiteral("goto:hlpRNTSATS")));
    EXPECT_EQ(mng->currKey(), "hlpRNTSATS");
    EXPECT_EQ(current(), "Nominell rente");
    mng->viewerLink(QUrl(QStringLiteral("http://example.invalid/x")));
    mng->viewerLink(QUrl(QStringLiteral("https://example.invalid/y")));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toString(), "http://example.invalid/x");
    EXPECT_EQ(mng->currKey(), "hlpRNTSATS");  // the page stays
}

TEST_F(HelpWindow, TheIndexLeadsToTopicsAndToKeywordPages) {
    mng->show(QStringLiteral("hlpSak"));
    form().overviewTabs()->setCurrentIndex(1);
    // The index page written on disk is the index HTML of the keywords.
    const std::string index = indexPage();
    EXPECT_EQ(index, u8(cfg->keywords().indexHtml()));
    EXPECT_NE(index.find(">beløp</a>"), std::string::npos);
    EXPECT_TRUE(form().index()->toPlainText().contains("rente"));

    // "lån" is a word of two topics: its page lists both.
    const int laan = cfg->keywords().numberOf(u"lån");
    // For a word of two topics, keyptr writes a page listing both and stays on the index tab. A
    // goto from there switches back to the contents tab.
    mng->indexLink(QUrl(QStringLiteral("keyptr:%1").arg(laan)));
    EXPECT_EQ(indexPage(), u8(cfg->keywords().keywordHtml(*cfg->keywords().keyword(laan))));
    EXPECT_EQ(form().overviewTabs()->currentIndex(), 1);
    mng->indexLink(QUrl(QStringLiteral("goto:hlpLBELOP")));
    EXPECT_EQ(mng->currKey(), "hlpLBELOP");
    EXPECT_EQ(form().overviewTabs()->currentIndex(), 0);

    // A word of one topic opens that topic.
    form().overviewTabs()->setCurrentIndex(1);
    // index:0 rewrites the full index page.
    mng->indexLink(QUrl(QStringLiteral("index:0")));
    EXPECT_EQ(indexPage(), index);
    // A word of one topic opens that topic and switches to the contents tab.
    mng->indexLink(QUrl(QStringLiteral("keyptr:%1").arg(cfg->keywords().numberOf(u"rente"))));
    EXPECT_EQ(mng->currKey(), "hlpRNTSATS");
    EXPECT_EQ(form().overviewTabs()->currentIndex(), 0);
    mng->indexLink(QUrl(QStringLiteral("keyptr:9999")));  // no such word: nothing happens
    EXPECT_EQ(mng->currKey(), "hlpRNTSATS");
}

TEST_F(HelpWindow, ClosingForgetsTheWindowAndReloadingTheTextsClosesIt) {
    mng->show(QStringLiteral("hlpSak"));
    QApplication::setActiveWindow(mng->form());
    QTest::keyClick(mng->form(), Qt::Key_Escape);
    // The window is deleted through a deferred delete; flushing the posted events makes the
    // manager see it gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mng->form(), nullptr);
    mng->show(QStringLiteral("hlpSak"));
    ASSERT_NE(mng->form(), nullptr);
    cfg->save();
    // Reloading closes the window, since its nodes pointed at the old topics.
    cfg->load();  // the topics are new objects: the old tree must go
    EXPECT_EQ(mng->form(), nullptr);
    mng->show(QStringLiteral("hlpRNTSATS"));
    EXPECT_EQ(current(), "Nominell rente");
}

TEST_F(HelpWindow, TopicsEditedUnderAnOpenWindowNeverLeaveItWithDeadNodes) {
    mng->show(QStringLiteral("hlpSak"));
    QTreeWidgetItem* gone = form().nodeOf(cfg->findItem(u"hlpRNTSATS"));
    cfg->findItem(u"hlpRNTSATS")->deleteItem();
    // Choosing the stale node rebuilds the tree, which leaves Lån with one child.
    form().chapters()->setCurrentItem(gone);  // the node of a deleted topic: the tree is filled anew
    EXPECT_EQ(form().chapters()->topLevelItem(0)->childCount(), 1);
    add(cfg->root(), u"hlpNytt", u"Nytt emne", u"<p>Et emne lagt til etter at vinduet kom opp.</p>");
    // A topic added after the window opened is found by show.
    mng->show(QStringLiteral("hlpNytt"));
    EXPECT_EQ(current(), "Nytt emne");
}

TEST_F(HelpWindow, PicturesAreShownFromBesideThePage) {
    std::filesystem::create_directories(files.dir / "HelpImages");
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString((files.dir / "HelpImages" / "graf.png").string())));
    THelpCfgItem& t = *cfg->findItem(u"hlpSak");
    t.setContent(u"<p>Grafen: <img src=\"HelpImages\\graf.png\"></p>");
    mng->show(QStringLiteral("hlpSak"));
    EXPECT_TRUE(std::filesystem::exists(pages / "HelpImages" / "graf.png"));
    // The backslash path in the page resolves to the copy beside it and yields the picture's
    // bytes.
    QVariant res = form().viewer()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("HelpImages\\graf.png")));
    EXPECT_FALSE(res.toByteArray().isEmpty());
}

TEST_F(HelpWindow, F1InADialogOpensTheTopicOfTheFocusedControlOrTheDialog) {
    // Installing makes F1 ask the manager. The focused control's helpKeyword wins; without one,
    // the dialog's is used.
    mng->install();
    QDialog dlg;
    dlg.setProperty("helpKeyword", "hlpSak");
    auto* withTopic = new QLineEdit(&dlg);
    withTopic->setProperty("helpKeyword", "hlpRNTSATS");
    auto* without = new QLineEdit(&dlg);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(withTopic);
    layout->addWidget(without);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    withTopic->setFocus();
    QTest::keyClick(withTopic, Qt::Key_F1);
    EXPECT_EQ(mng->currKey(), "hlpRNTSATS");
    without->setFocus();
    QTest::keyClick(without, Qt::Key_F1);
    EXPECT_EQ(mng->currKey(), "hlpSak");
    EXPECT_EQ(mirvo::help::helpHandler() != nullptr, true);
    // Destroying the manager removes the handler.
    mng.reset();  // uninstalls
    EXPECT_EQ(mirvo::help::helpHandler() != nullptr, false);
}

}  // namespace
}  // namespace mirvo::help
