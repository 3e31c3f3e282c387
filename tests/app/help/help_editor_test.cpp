// The help-text editor: its templates, pictures, and the window driven
// through its object names (rows and their buttons, the edit fields,
// saving into the "custom_" copy, closing with and without saving).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextBrowser>

#include <filesystem>
#include <memory>
#include <string>

#include "app/help/help_cfg.h"
#include "app/help/help_editor.h"
#include "app/widgets/msgbox.h"
#include "common/text/encoding.h"
#include "tests/app/help/help_fixture.h"
#include "tests/support/widgets_app.h"

namespace mirvo::help {
namespace {

// Converts UTF-16 text to a UTF-8 std::string, so expected page contents can be compared with the
// raw bytes that readBytes returns.
std::string u8(const std::u16string& s) { return mirvo::text::toUtf8(s); }

// applyTemplate puts the selected text where the template's asterisk is and reports the caret. For
// the first case, the selection 3..8 is "rente" and the template is "<b>*</b>", so the caret is 3
// + 3 ("<b>") + 5 = 11, just before "</b>". With an empty selection, the caret lands where the
// asterisk was (3 + 3 = 6). Without an asterisk, it goes after the inserted template (2 + 4 = 6).
TEST(HelpTemplates, TheAsteriskTakesTheSelectionAndPlacesTheCaret) {
    struct Case {
        const char* text;
        int start, end;
        const char* tmpl;
        const char* out;
        int caret;
    } cases[] = {
        {"ab rente cd", 3, 8, "<b>*</b>", "ab <b>rente</b> cd", 11},  // after the selection
        {"ab cd", 3, 3, "<i>*</i>", "ab <i></i>cd", 6},               // where the asterisk was
        {"ab cd", 2, 2, "<br>", "ab<br> cd", 6},                     // no asterisk: after the template
        {"", 0, 0, "<p>*</p>", "<p></p>", 3},
        {"x", 5, 9, "<u>*</u>", "x<u></u>", 4},                       // a caret past the end is clamped
    };
    // Each failure message carries the text and the template, so the failing case can be
    // identified.
    for (const Case& c : cases) {
        // In the last case, the range 5..9 lies past the end of "x", which is one character long.
        // Both ends are clamped to 1, so the caret is 1 + 3 = 4.
        auto [out, caret] = applyTemplate(QString::fromUtf8(c.text), c.start, c.end, QString::fromUtf8(c.tmpl));
        EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.text << " " << c.tmpl;
        EXPECT_EQ(caret, c.caret) << c.text << " " << c.tmpl;
    }
    // Two rows of three cells each. Every line ends with CRLF, and a CRLF also comes first, so the
    // block starts on a line of its own.
    EXPECT_EQ(tableTemplate(2, 3), "\r\n<table>\r\n"
                                   "  <tr><td>TEKST</td><td>TEKST</td><td>TEKST</td>  </tr>\r\n"
                                   "  <tr><td>TEKST</td><td>TEKST</td><td>TEKST</td>  </tr>\r\n"
                                   "</table>\r\n");
    EXPECT_EQ(listTemplate(2), "\r\n<ul>\r\n  <li>TEKST</li>\r\n  <li>TEKST</li>\r\n</ul>\r\n");
    // The word is trimmed and its first letter is capitalised. An empty list yields the word
    // alone.
    EXPECT_EQ(addSearchWord("", "  effektiv rente "), "Effektiv rente");
    // A further word is appended after ", ", and a non-ASCII first letter is capitalised as well.
    EXPECT_EQ(addSearchWord("Lån", "øre"), "Lån, Øre");
}

// copyHelpImage returns the name the picture has inside the images folder, which this test never
// creates beforehand.
TEST(HelpPictures, AnInsertedPictureNeverOverwritesAnother) {
    test::TempDir dir;
    const auto images = dir / "HelpImages";
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    test::writeBytes(dir / "a" / "graf.png", "first");
    test::writeBytes(dir / "b" / "graf.png", "second");
    test::writeBytes(dir / "a" / "bilde \"x\".png", "quoted");
    EXPECT_EQ(copyHelpImage(dir / "a" / "graf.png", images), "graf.png");
    // Same name from another folder: the copy gets a "_2" suffix, and the first file keeps its
    // bytes (checked below).
    EXPECT_EQ(copyHelpImage(dir / "b" / "graf.png", images), "graf_2.png");
    EXPECT_EQ(test::readBytes(images / "graf.png"), "first");
    EXPECT_EQ(test::readBytes(images / "graf_2.png"), "second");
    // A picture in the folder already is used as it is.
    EXPECT_EQ(copyHelpImage(images / "graf_2.png", images), "graf_2.png");
    // Each double quote in the name becomes an underscore.
    EXPECT_EQ(copyHelpImage(dir / "a" / "bilde \"x\".png", images), "bilde _x_.png");
    // A source that does not exist throws EHelpCfg instead of returning a name.
    EXPECT_THROW(copyHelpImage(dir / "a" / "mangler.png", images), EHelpCfg);
}

// A (A1), B saved as the standard file; the editor open in a user mode.
struct HelpEditor : ::testing::Test {
    // Declared first, so it is destroyed last, after every widget the test made.
    test::WidgetsApp app;
    test::THelpFiles files;
    test::TempDir pages;
    std::unique_ptr<THelpCfgMng> cfg;
    std::unique_ptr<TFormHelpEdit> editor;
    // Every message box the editor raises is recorded here instead of being shown modally.
    std::vector<mirvo::widgets::TMsgBox> boxes;
    // The button the responder answers with. Each test sets it before the action that asks.
    QMessageBox::StandardButton answer = QMessageBox::Cancel;

    // Builds A (with child A1) and B in admin mode, so save() writes the standard file. It then
    // reopens in user mode, where reads fall back to the standard file until a "custom_" copy
    // exists, and saves go to that copy.
    HelpEditor() {
        files.userMode = false;
        cfg = files.open();
        THelpCfgItem& a = cfg->root().addChild();
        a.setId(u"hlpA");
        a.setTitle(u"Emne A");
        THelpCfgItem& a1 = a.addChild();
        a1.setId(u"hlpA1");
        a1.setTitle(u"Emne A1");
        a1.setContent(u"<p>Tekst om A1 som er lang nok.</p>");
        THelpCfgItem& b = cfg->root().addChild();
        b.setId(u"hlpB");
        b.setTitle(u"Emne B");
        cfg->save();
        files.userMode = true;
        cfg = files.open();
        // Without a responder, a message box would block the test waiting for a click.
        mirvo::widgets::setMsgResponder([this](const mirvo::widgets::TMsgBox& b) {
            boxes.push_back(b);
            return answer;
        });
    }
    // The editor is destroyed first, so a box raised while it closes still reaches the responder.
    ~HelpEditor() override {
        editor.reset();
        mirvo::widgets::setMsgResponder({});
    }
    // Preview pages are written under pages; pictures are taken from HelpImages beside the
    // configuration files.
    void open(bool readOnly = false) {
        editor = std::make_unique<TFormHelpEdit>(*cfg, readOnly, pages.path(), files.dir / "HelpImages");
        editor->show();
    }
    // The tests index the returned rows as the tree's order from top to bottom.
    QList<QWidget*> rows() {
        return editor->findChild<QScrollArea*>("pnTopics")->widget()->findChildren<QWidget*>(
            "topicRow", Qt::FindDirectChildrenOnly);
    }
    // The indent level comes from the row's left margin at 20 pixels per level. A margin of 20
    // gives one dot, as in ".Emne A1". Rows are joined by single spaces.
    QString rowTitles() {
        QStringList out;
        for (QWidget* r : rows()) {
            const int indent = r->layout()->contentsMargins().left() / 20;
            out << QString(indent, u'.') + r->findChild<QLineEdit*>("edRowTitle")->text();
        }
        return out.join(' ');
    }
    // Fails if the button is missing or disabled. It then waits until the button is deleted,
    // because the click's effect runs from a timer that rebuilds every row.
    void click(int row, const char* name) {
        QPushButton* b = rows().at(row)->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        QPointer<QPushButton> clicked(b);
        QTest::mouseClick(b, Qt::LeftButton);
        // The operation runs from a timer and rebuilds the list, the button with it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.isNull(); }, 5000)) << name;
    }
    // Searches the whole editor by object name and returns null when no such child exists, which
    // the read-only test relies on.
    template <class T>
    T* field(const char* name) {
        return editor->findChild<T*>(name);
    }
};

TEST_F(HelpEditor, RowsAddMoveRenameAndDeleteTopicsThatSurviveARestart) {
    open();
    EXPECT_EQ(editor->windowTitle(), "KavHelp  -  Konfigurering av hjelpetekster ");
    EXPECT_EQ(rowTitles(), "Emne A .Emne A1 Emne B");
    // A, the first top-level row, can move neither up nor out.
    EXPECT_FALSE(rows()[0]->findChild<QPushButton*>("btnUp")->isEnabled());
    EXPECT_FALSE(rows()[0]->findChild<QPushButton*>("btnLeft")->isEnabled());
    // A1 has no earlier sibling to become its parent, so it cannot move right.
    EXPECT_FALSE(rows()[1]->findChild<QPushButton*>("btnRight")->isEnabled());
    EXPECT_TRUE(rows()[1]->findChild<QLineEdit*>("edRowTitle")->font().bold() == false);
    // A, which has a child, is bold; the leaf A1 is not.
    EXPECT_TRUE(rows()[0]->findChild<QLineEdit*>("edRowTitle")->font().bold());

    // A new child of B, named on the right side.
    click(2, "btnAddChild");
    // The new topic becomes current and is placed under B.
    EXPECT_EQ(editor->current()->parent(), cfg->findItem(u"hlpB"));
    // Cleared first, so the typed text replaces whatever ID the new topic was given.
    field<QLineEdit>("edID")->clear();
    QTest::keyClicks(field<QLineEdit>("edID"), "hlpNy");
    QTest::keyClicks(field<QLineEdit>("edTittel"), "Nytt emne");
    QTest::keyClicks(field<QPlainTextEdit>("edTekst"), "Et langt nok avsnitt om gebyrer.");
    QTest::keyClicks(field<QLineEdit>("edSoekeord"), "gebyr");
    // Edits are applied by a timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowTitles() == "Emne A .Emne A1 Emne B .Nytt emne"; }, 5000))
        << rowTitles().toStdString();
    // The keywords field is applied by the same timer, so this waits as well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cfg->findItem(u"hlpNy") && !cfg->findItem(u"hlpNy")->keyWords().empty(); },
                                5000));
    EXPECT_TRUE(field<QTextBrowser>("wbPreview")->toPlainText().contains("Et langt nok avsnitt"));
    // The preview page on disk is exactly the topic's HTML output.
    EXPECT_EQ(test::readBytes(pages / "HelpPreview.html"), u8(cfg->findItem(u"hlpNy")->htmlOutput()));

    // Traced: the new topic starts at row 3 under B. Left puts it at top level after B (still row
    // 3). Up puts it before B (row 2). Right makes it the last child of A, after A1.
    click(3, "btnLeft");   // out of B, after it
    click(3, "btnUp");     // above B
    click(2, "btnRight");  // into A, after A1
    EXPECT_EQ(rowTitles(), "Emne A .Emne A1 .Nytt emne Emne B");
    // Renaming in the row.
    QLineEdit* rowTitle = rows()[3]->findChild<QLineEdit*>("edRowTitle");
    rowTitle->selectAll();
    QTest::keyClicks(rowTitle, "Emne B2");
    // Row 1 is A1; its deletion leaves the new topic as A's only child.
    click(1, "btnDelete");  // A1
    EXPECT_EQ(rowTitles(), "Emne A .Nytt emne Emne B2");
    // "+" at the end: a top-level topic.
    QTest::mouseClick(editor->findChild<QPushButton*>("btnAddTop"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows().size() == 4; }, 5000));

    // Saving this way closes the editor without asking anything.
    QTest::mouseClick(field<QPushButton>("btnAktiver"), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(editor->saved());
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(std::filesystem::exists(files.custom()));

    // The copy now exists, so a new manager reads it instead of the standard file.
    auto again = files.open();  // a restart reads the "custom_" copy
    THelpCfgItem* ny = again->findItem(u"hlpNy");
    ASSERT_NE(ny, nullptr);
    EXPECT_EQ(ny->title(), u"Nytt emne");
    EXPECT_EQ(ny->keyWords(), u"gebyr");
    EXPECT_EQ(ny->parent(), again->findItem(u"hlpA"));
    EXPECT_TRUE(ny->customCreated());
    // Renaming counts as a change of B's content.
    EXPECT_TRUE(again->findItem(u"hlpB")->contentChanged());
    EXPECT_EQ(again->findItem(u"hlpB")->title(), u"Emne B2");
    EXPECT_EQ(again->findItem(u"hlpA1"), nullptr);
    // A, B2 and the topic added with "+".
    EXPECT_EQ(again->root().count(), 3u);
}

TEST_F(HelpEditor, ClosingAsksAboutChangesAndCanDropThem) {
    open();
    // Kept so the test can show that dropping the changes leaves the standard file byte for byte.
    const std::string before = test::readBytes(files.standard());
    click(0, "btnDown");
    // Cancel keeps the editor open.
    answer = QMessageBox::Cancel;  // stay
    editor->close();
    EXPECT_TRUE(editor->isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Advarsel!");
    EXPECT_EQ(boxes[0].text, "Hjelpetekstene er blitt endret. Lagre endringer?");
    // No closes without saving and reloads the file, so A is first again and no copy is written.
    // Escape goes through the same question as close().
    answer = QMessageBox::No;  // drop: the file is read again
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->saved());
    EXPECT_EQ(u8(cfg->root().item(0).id()), "hlpA");
    EXPECT_FALSE(std::filesystem::exists(files.custom()));
    EXPECT_EQ(test::readBytes(files.standard()), before);
}

TEST_F(HelpEditor, LookingAtATopicChangesNothing) {
    // CRLF, non-breaking spaces and a tab must pass through an edit field unchanged.
    const std::u16string body = u"<p>Første linje\r\nandre linje med 2\u00A0000\u00A0kr og\ttabulator.</p>";
    cfg->findItem(u"hlpB")->setContent(body);
    cfg->save();
    open();
    // Visits the top-level topics A and B, loading each into the fields.
    for (THelpCfgItem* t = cfg->root().firstChild(); t; t = t->next()) editor->setCurrent(t);
    // Runs the timer's pending edits at once, so a rewrite of the content would show up as a
    // change.
    editor->applyEdits();
    EXPECT_FALSE(cfg->changed());
    EXPECT_EQ(cfg->findItem(u"hlpB")->content(), body);
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(boxes.empty());  // no question: nothing to save
}

TEST_F(HelpEditor, SavingOnCloseWritesTheCopyAndRunsTheAfterSaveStep) {
    open();
    int afterSave = 0;
    editor->setAfterSave([&](QWidget*) { ++afterSave; });
    // The fields belong to the current topic, which on opening is A, as the check at the end
    // shows.
    field<QPlainTextEdit>("edTekst")->setPlainText("<p>Ny tekst for emne A, lang nok.</p>");
    answer = QMessageBox::Yes;
    // With Yes, closing saves to the copy and then calls the after-save step exactly once.
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(afterSave, 1);
    auto again = files.open();
    EXPECT_EQ(again->findItem(u"hlpA")->content(), u"<p>Ny tekst for emne A, lang nok.</p>");
}

TEST_F(HelpEditor, TemplatesAndPicturesGoIntoTheBody) {
    open();
    editor->setCurrent(cfg->findItem(u"hlpB"));
    auto* text = field<QPlainTextEdit>("edTekst");
    text->setPlainText("Renten stiger");
    QTextCursor c = text->textCursor();
    c.setPosition(0);
    // Selects characters 0..6, the word "Renten".
    c.setPosition(6, QTextCursor::KeepAnchor);
    text->setTextCursor(c);
    EXPECT_TRUE(field<QPushButton>("btnSoekeord")->isEnabled());
    QTest::mouseClick(field<QPushButton>("btnSoekeord"), Qt::LeftButton);
    // The field already held "Emne B". The selected word is appended after ", ".
    EXPECT_EQ(field<QLineEdit>("edSoekeord")->text(), "Emne B, Renten");
    // The bold template wraps the same selection.
    QTest::mouseClick(field<QPushButton>("btnFet"), Qt::LeftButton);
    EXPECT_EQ(text->toPlainText(), "<b>Renten</b> stiger");

    test::TempDir elsewhere;
    test::writeBytes(elsewhere / "kurve.png", "PNG");
    std::filesystem::create_directories(files.dir / "HelpImages");
    // A file of the same name already in HelpImages forces the "_2" name and keeps its bytes.
    test::writeBytes(files.dir / "HelpImages" / "kurve.png", "other");
    editor->insertPicture(QString::fromStdString((elsewhere / "kurve.png").string()));
    // The tag uses a relative path with a backslash.
    EXPECT_TRUE(text->toPlainText().contains("<img src=\"HelpImages\\kurve_2.png\">"));
    EXPECT_EQ(test::readBytes(files.dir / "HelpImages" / "kurve.png"), "other");
    editor->applyEdits();
    // Applying the edits writes the preview and copies the picture beside it, so the page can show
    // it.
    EXPECT_EQ(test::readBytes(pages / "HelpImages" / "kurve_2.png"), "PNG");  // beside the preview
}

TEST_F(HelpEditor, TheIdListIsAPdfOfEveryTopic) {
    open();
    std::vector<std::filesystem::path> opened;
    // The opener records the path instead of opening the file.
    editor->setFileOpener([&](const std::filesystem::path& p) { opened.push_back(p); });
    QTest::mouseClick(field<QPushButton>("btnVisIdListe"), Qt::LeftButton);
    // On failure, shows the text of the first message box, if any was raised.
    ASSERT_EQ(opened.size(), 1u) << (boxes.empty() ? "" : boxes[0].text.toStdString());
    EXPECT_EQ(opened[0], pages / "MirvoHelpIDs.pdf");
    // The file starts with the PDF header.
    EXPECT_EQ(test::readBytes(opened[0]).substr(0, 5), "%PDF-");
}

TEST_F(HelpEditor, TheLinkDialogRefusesIncompleteInput) {
    // Lists every topic under the given root.
    TFormHelpLink link(cfg->root());
    link.show();
    EXPECT_EQ(link.windowTitle(), "KavHelp - Link");
    auto* ok = link.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_EQ(link.target(), "goto:hlpA");  // the first topic is chosen
    link.findChild<QComboBox*>("cbTopics")->setCurrentIndex(1);
    EXPECT_EQ(link.target(), "goto:hlpA1");
    // Each tree level adds four spaces of indent; A1 is one level down.
    EXPECT_EQ(link.findChild<QComboBox*>("cbTopics")->itemText(1), "    Emne A1");  // indented by level

    link.findChild<QRadioButton*>("rbInternettside")->setChecked(true);
    QTest::mouseClick(ok, Qt::LeftButton);  // "http://" alone is too short
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Mangler data!");
    EXPECT_EQ(boxes[0].text, "Må angi fullstendig linkinformasjon!");
    // Result 0: the dialog stayed open.
    EXPECT_EQ(link.result(), 0);
    QTest::keyClicks(link.findChild<QLineEdit*>("edAdresse"), "www.kavelin.no");
    EXPECT_EQ(link.target(), "http://www.kavelin.no");

    link.findChild<QRadioButton*>("rbEpostadresse")->setChecked(true);
    // An empty e-mail field gives an empty target.
    EXPECT_EQ(link.target(), "");
    QTest::keyClicks(link.findChild<QLineEdit*>("edEpost"), "kunde@example.invalid");
    EXPECT_EQ(link.target(), "mailto:kunde@example.invalid");
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(link.result(), QDialog::Accepted);
    // No new box: the complete input is accepted.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(HelpEditor, AReadOnlyConfigurationIsShownNotEdited) {
    open(true);
    // The topics panel and fields are disabled, the read-only label is present, the save button
    // does not exist, and Escape closes without a question.
    EXPECT_FALSE(editor->findChild<QScrollArea*>("pnTopics")->isEnabled());
    EXPECT_FALSE(field<QLineEdit>("edID")->isEnabled());
    EXPECT_NE(field<QLabel>("laReadOnly"), nullptr);
    EXPECT_EQ(field<QPushButton>("btnAktiver"), nullptr);
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HelpEditor, AnEmptyTreeStartsWithOneTopic) {
    test::THelpFiles empty;
    // A configuration with no topics; the editor adds one and makes it current.
    cfg = empty.open();
    open();
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(cfg->root().count(), 1u);
    EXPECT_EQ(editor->current(), &cfg->root().item(0));
}

}  // namespace
}  // namespace mirvo::help
