// The main window in import mode, driven as a user drives it: the hand-over
// file becomes the case, Ctrl+S and closing answer into the output file, and
// a file that cannot be taken over is never answered.
#include <gtest/gtest.h>
#include "tests/support/annuity.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <cmath>

#include "app/frame/input/input_wnd.h"
#include "app/frame/laan_list.h"
#include "app/ui/xml/xml_doc.h"
#include "app/widgets/file_dlg.h"
#include "app/widgets/msgbox.h"
#include "common/text/encoding.h"
#include "tests/app/main/hand_over_answer.h"
#include "tests/app/main/main_window_fixture.h"

namespace mirvo::main {
namespace {

namespace fs = std::filesystem;
using mirvo::text::toUtf8;
using mirvo::test::readBytes;
using mirvo::test::writeBytes;

using mirvo::test::TBoxes;

const std::string kGoodInput =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mirvo>\n  <parametere>\n    <lntype>ANNUITET</lntype>\n"
    "    <lbelop>1500000</lbelop>\n    <rntsats>4,5</rntsats>\n    <lopetid>15</lopetid>\n"
    "    <utbdto>15.01.2025</utbdto>\n  </parametere>\n</mirvo>\n";

// A window started with "/import=REF-42" over an input file in a temporary
// folder of its own.
struct TImportWindow {
    // oldAnswer: an answer file left from an earlier hand-over.
    explicit TImportWindow(const std::string& input, const std::string& oldAnswer = {}) {
        writeBytes(dir / "mirvo_input.xml", input);
        if (!oldAnswer.empty()) writeBytes(dir / "mirvo_output.xml", oldAnswer);
        TFormMainSetup s;
        s.commandLine = readCommandLine({u"Mirvo", u"/import=REF-42"}, dir.path().u16string());
        h = mirvo::test::makeMainWindow(s);
    }
    TformMain& w() { return *h->window; }
    // Shows the window as the active one (keys reach it then).
    bool showActive() {
        w().show();
        w().activateWindow();
        return QTest::qWaitForWindowActive(&w());
    }
    fs::path input() const { return dir / "mirvo_input.xml"; }
    fs::path output() const { return dir / "mirvo_output.xml"; }
    std::string answer(const char16_t* name) const { return mirvo::test::handOverAnswer(output(), name); }

    mirvo::test::TempDir dir;
    std::unique_ptr<mirvo::test::TWindowHolder> h;
};

void typeInto(mirvo::mng::TProductData& loan, std::u16string_view id, const QString& text) {
    auto* shown = dynamic_cast<mirvo::frame::input::TWndElements*>(loan.getSection(u"Initial")->window());
    ASSERT_NE(shown, nullptr);
    QWidget* field = shown->inputFieldByID(id)->fieldCtrl();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

TEST(ImportWindow, CtrlSAndClosingAnswerWhatTheUserSawAndTheInputStaysAsItWas) {
    TBoxes boxes;
    TImportWindow t(kGoodInput);
    TformMain& w = t.w();
    ASSERT_TRUE(t.showActive());
    EXPECT_TRUE(w.windowTitle().endsWith("  -  Import/Eksport referanse ID: REF-42")) << w.windowTitle().toStdString();
    ASSERT_EQ(w.sak().count(), 1u);
    EXPECT_EQ(w.sak().getItem(0).getSection(u"Changes"), nullptr);
    EXPECT_FALSE(w.caseChanged());
    for (const char* n : {"actionSakNy", "actionSakHent", "actionSakLagreSom", "actionSakLeggTil"})
        EXPECT_FALSE(w.action(n)->isEnabled()) << n;
    EXPECT_TRUE(w.action("actionSakLagre")->isEnabled());

    // Ctrl+S answers at once, without a file dialog.
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(t.output()));
    EXPECT_EQ(t.answer(u"lopetid"), "15aar");
    EXPECT_NEAR(std::stod(t.answer(u"termbelop")), mirvo::test::monthlyAnnuity(1500000, 4.5, 180), 1.0);

    // The user changes the amount; closing answers the loan as it is now.
    typeInto(w.sak().getItem(0), u"LBELOP", "1200000");
    EXPECT_TRUE(w.close());
    EXPECT_EQ(t.answer(u"lbelop"), "1200000");
    EXPECT_NEAR(std::stod(t.answer(u"termbelop")), mirvo::test::monthlyAnnuity(1200000, 4.5, 180), 1.0);
    EXPECT_EQ(readBytes(t.input()), kGoodInput);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
}

TEST(ImportWindow, AFileNameGivenToSaveIsRefusedWithItsText) {
    TBoxes boxes;
    TImportWindow t(kGoodInput);
    EXPECT_FALSE(t.w().saveTo(t.dir / "Kunde.mvs"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Kan ikke angi lagringsfilnavn når VeV import/eksport er aktivert");
    EXPECT_FALSE(fs::exists(t.dir / "Kunde.mvs"));
    EXPECT_EQ(readBytes(t.input()), kGoodInput);
}

TEST(ImportWindow, AFileThatCannotBeTakenOverIsNeverAnswered) {
    struct Case {
        const char* name;
        std::string input;
        const char* reason;
    } cases[] = {
        {"not XML", "lntype=ANNUITET\n", "filen er ikke lesbar XML"},
        {"unknown loan type", "<mirvo><parametere><lntype>BOLIG</lntype></parametere></mirvo>",
         "Ingen produkt passer til lånetypen \"BOLIG\""},
    };
    for (const auto& c : cases) {
        for (auto choice : {QMessageBox::No, QMessageBox::Yes}) {
            SCOPED_TRACE(std::string(c.name) + (choice == QMessageBox::Yes ? ", closed" : ", went on"));
            TBoxes boxes;
            boxes.answer = choice;
            // An answer left from an earlier hand-over must not pass for this one's.
            TImportWindow t(c.input, "<gammelt/>");
            TformMain& w = t.w();
            ASSERT_EQ(boxes.shown.size(), 1u);
            const std::string text = boxes.shown[0].text.toStdString();
            EXPECT_NE(text.find("\"" + t.input().string() + "\""), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            // Import mode is over: a new case, the commands back, the usual caption.
            EXPECT_FALSE(w.windowTitle().contains("Import/Eksport"));
            EXPECT_TRUE(w.action("actionSakNy")->isEnabled());
            ASSERT_EQ(w.sak().count(), 1u);
            w.show();
            QApplication::processEvents();
            EXPECT_EQ(w.isVisible(), choice == QMessageBox::No);
            EXPECT_FALSE(w.sak().handOver());
            if (choice == QMessageBox::No) {
                EXPECT_TRUE(w.close());
            }
            EXPECT_FALSE(fs::exists(t.output()));
            EXPECT_EQ(readBytes(t.input()), c.input);
        }
    }
}

TEST(ImportWindow, AnAnswerThatCannotBeWrittenLetsTheUserStayOrLeaveWithoutOne) {
    TBoxes boxes;
    TImportWindow t(kGoodInput);
    TformMain& w = t.w();
    ASSERT_TRUE(t.showActive());
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(t.output()));
    // The loan no longer calculates.
    typeInto(w.sak().getItem(0), u"UTBDTO", "");
    boxes.answer = QMessageBox::No;
    EXPECT_FALSE(w.close());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.indexOf("Utbetalingsdato mangler!"), -1) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(w.isVisible());
    // Leaving without an answer leaves none, not the one saved before.
    boxes.answer = QMessageBox::Yes;
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(fs::exists(t.output()));
    EXPECT_EQ(readBytes(t.input()), kGoodInput);
}

// A case of an earlier version, named on the command line: it opens and
// calculates, and Ctrl+S offers a new ".mvs" name instead of the old file.
TEST(OldCaseWindow, AnOldCaseFromTheCommandLineOpensAndIsSavedUnderANewName) {
    TBoxes boxes;
    mirvo::test::TempDir dir;
    const std::string old = "[SaveID]\nProduct=Annuitetsl\xe5n\n[Initvalues]\nLBELOP=1500000\nRNTSATS=4,5\nLOPETIDY=15\n"
                            "UTBDTO=15.01.2025\nFORFDTO=15.02.2025\n";
    writeBytes(dir / "kunde.mvs", old);
    TFormMainSetup s;
    s.commandLine = readCommandLine({u"Mirvo", (dir / "kunde.mvs").u16string()}, dir.path().u16string());
    auto h = mirvo::test::makeMainWindow(s);
    TformMain& w = *h->window;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(w.laanList().count(), 1);
    EXPECT_EQ(w.laanList().getItem(0).laanebelop(), 1500000);
    EXPECT_EQ(w.laanList().getItem(0).errorMsg(), u"OK");
    std::vector<mirvo::widgets::TFileDlgRequest> asked;
    mirvo::widgets::setFileDlgResponder([&](const mirvo::widgets::TFileDlgRequest& r) {
        asked.push_back(r);
        return QString::fromStdU16String((dir / "kunde-1.mvs").u16string());
    });
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    mirvo::widgets::setFileDlgResponder({});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fileName, "kunde-1.mvs");
    EXPECT_EQ(readBytes(dir / "kunde.mvs"), old);
    EXPECT_NE(readBytes(dir / "kunde-1.mvs").find("<LBELOP Active=\"1\">1500000</LBELOP>"), std::string::npos);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
}

}  // namespace
}  // namespace mirvo::main
