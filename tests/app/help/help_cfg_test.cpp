// The help topic tree: editing and moving topics, marks, the file and its
// "custom_" copy, the keyword index and the pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/help/help_cfg.h"
#include "app/help/help_index.h"
#include "app/help/help_page.h"
#include "common/text/encoding.h"
#include "tests/app/help/help_fixture.h"

namespace mirvo::help {
namespace {

using test::helpFileXml;
using test::THelpFiles;
using test::topicXml;

// Converts to UTF-8 so that shapes and failure messages can be plain std::string.
std::string u8(const std::u16string& s) { return mirvo::text::toUtf8(s); }

// Adds a child with the given ID; an empty title falls back to the ID.
THelpCfgItem& add(THelpCfgItem& parent, const std::u16string& id, const std::u16string& title = {}) {
    THelpCfgItem& t = parent.addChild();
    t.setId(id);
    t.setTitle(title.empty() ? id : title);
    return t;
}

// The tree as "id(child child) id", for comparing shapes.
std::string shape(const THelpCfgItem& t) {
    // Lists the children separated by spaces and puts each child's own children in parentheses,
    // recursively. The fixture's tree gives "A(A1 A2(A2a) A3) B".
    std::string out;
    for (size_t i = 0; i < t.count(); ++i) {
        if (i) out += ' ';
        out += u8(t.item(i).id());
        if (t.item(i).count()) out += "(" + shape(t.item(i)) + ")";
    }
    return out;
}

// A: A1 A2 A3 (A2: A2a), B; saved as the standard file, open in a user mode.
struct TreeFixture : ::testing::Test {
    THelpFiles files;
    std::unique_ptr<THelpCfgMng> mng;
    // Set only after the tree is reopened, because assigning mng a second time destroys the first
    // manager and its items.
    THelpCfgItem *a, *a1, *a2, *a2a, *a3, *b;

    TreeFixture() {
        // The tree is saved in administrator mode, as the standard file. It is then reopened with
        // userMode true, so every edit in these tests is a user-mode edit on loaded topics.
        files.userMode = false;
        mng = files.open();
        THelpCfgItem& A = add(mng->root(), u"A");
        add(A, u"A1");
        add(add(A, u"A2"), u"A2a");
        add(A, u"A3");
        add(mng->root(), u"B");
        mng->save();
        files.userMode = true;
        mng = files.open();
        a = mng->findItem(u"A");
        a1 = mng->findItem(u"A1");
        a2 = mng->findItem(u"A2");
        a2a = mng->findItem(u"A2a");
        a3 = mng->findItem(u"A3");
        b = mng->findItem(u"B");
    }
};

// moveUp and moveDown swap a topic with its neighbour among its siblings. An impossible move
// leaves the tree unchanged, and the matching can… query returns false for it.
TEST_F(TreeFixture, MovesFollowTheRulesAndImpossibleMovesDoNothing) {
    EXPECT_EQ(shape(mng->root()), "A(A1 A2(A2a) A3) B");
    a2->moveUp();
    EXPECT_EQ(shape(mng->root()), "A(A2(A2a) A1 A3) B");
    a2->moveDown();
    a2->moveDown();
    EXPECT_EQ(shape(mng->root()), "A(A1 A3 A2(A2a)) B");
    // Left: out of the parent, right after it in the grandparent.
    a3->moveLeft();
    // moveLeft made A3 the next sibling of A in the root.
    EXPECT_EQ(shape(mng->root()), "A(A1 A2(A2a)) A3 B");
    // Right: last child of the previous sibling.
    a3->moveRight();
    EXPECT_EQ(shape(mng->root()), "A(A1 A2(A2a) A3) B");
    a2a->moveLeft();
    EXPECT_EQ(shape(mng->root()), "A(A1 A2 A2a A3) B");

    const std::string before = shape(mng->root());
    a->moveUp();     // first topic up
    b->moveDown();   // last topic down
    a->moveLeft();   // top-level topic left
    a1->moveRight(); // first child right
    EXPECT_EQ(shape(mng->root()), before);
    EXPECT_FALSE(a->canMoveUp());
    EXPECT_FALSE(b->canMoveDown());
    EXPECT_FALSE(a->canMoveLeft());
    EXPECT_FALSE(a1->canMoveRight());
    EXPECT_TRUE(a2->canMoveLeft());
    EXPECT_TRUE(a2->canMoveRight());
}

TEST_F(TreeFixture, NextAndPrevWalkTheTreeInOrder) {
    std::string forward, backward;
    // next() walks the whole tree depth-first, each parent before its children, and prev() from
    // the last topic gives exactly the reverse.
    for (THelpCfgItem* t = mng->root().firstChild(); t; t = t->next()) forward += u8(t->id()) + " ";
    for (THelpCfgItem* t = b; t; t = t->prev()) backward += u8(t->id()) + " ";
    EXPECT_EQ(forward, "A A1 A2 A2a A3 B ");
    EXPECT_EQ(backward, "B A3 A2a A2 A1 A ");
    EXPECT_EQ(a->prev(), nullptr);
    EXPECT_EQ(b->next(), nullptr);
}

TEST_F(TreeFixture, DeleteRemovesTheSubtreeAndFindIgnoresCase) {
    // findItem ignores letter case and returns null for an unknown ID.
    EXPECT_EQ(mng->findItem(u"a2A"), a2a);
    EXPECT_EQ(mng->findItem(u"nope"), nullptr);
    // Deleting A2 also removes its child A2a and marks the manager changed.
    a2->deleteItem();
    EXPECT_EQ(shape(mng->root()), "A(A1 A3) B");
    EXPECT_EQ(mng->findItem(u"A2a"), nullptr);
    EXPECT_TRUE(mng->changed());
}

TEST_F(TreeFixture, EditsAndMovesMarkTopicsInAUserMode) {
    const std::string standard = test::readBytes(files.standard());
    THelpCfgItem& A1 = *a1;
    EXPECT_FALSE(mng->changed());
    // Setting a title to its current value neither marks the topic nor the manager changed.
    A1.setTitle(A1.title());  // the same value changes nothing
    EXPECT_FALSE(mng->changed());
    A1.setContent(u"<p>Ny tekst om lånet</p>");
    mng->findItem(u"B")->moveUp();
    // A topic added in a user mode is marked customCreated and starts with the body "<p></p>".
    THelpCfgItem& fresh = mng->findItem(u"A")->addChild();
    fresh.setId(u"Fresh");
    EXPECT_TRUE(A1.contentChanged() && A1.customEdited() && !A1.positionChanged());
    EXPECT_TRUE(mng->findItem(u"B")->positionChanged());
    EXPECT_TRUE(fresh.customCreated());
    EXPECT_EQ(fresh.content(), u"<p></p>");

    mng->save();
    ASSERT_TRUE(std::filesystem::exists(files.custom()));
    // Saving in a user mode writes only the "custom_" copy and leaves the standard file byte for
    // byte unchanged.
    EXPECT_EQ(test::readBytes(files.standard()), standard);  // user modes write only the copy
    // Reopening reads the custom copy, so the order, the new topic and the marks all come back
    // from it.
    mng = files.open();
    EXPECT_EQ(shape(mng->root()), "B A(A1 A2(A2a) A3 Fresh)");
    EXPECT_TRUE(mng->findItem(u"A1")->contentChanged());
    EXPECT_TRUE(mng->findItem(u"A1")->customEdited());  // from the file's marks
    EXPECT_TRUE(mng->findItem(u"B")->positionChanged());
    EXPECT_TRUE(mng->findItem(u"Fresh")->customCreated());
    EXPECT_FALSE(mng->findItem(u"A3")->customEdited());
    EXPECT_EQ(mng->findItem(u"A1")->content(), u"<p>Ny tekst om lånet</p>");
}

// In administrator mode edits still set contentChanged, but a save writes no custom file and no
// "True" mark, so every mark reads false after reopening.
TEST_F(TreeFixture, AnAdministratorsSaveWritesEveryMarkFalse) {
    files.userMode = false;
    a1->setContent(u"<p>Standardtekst</p>");
    b->moveUp();
    EXPECT_TRUE(a1->contentChanged());
    EXPECT_FALSE(a1->customEdited());  // only user modes mark topics as the bank's own
    mng->save();
    EXPECT_FALSE(std::filesystem::exists(files.custom()));
    const std::string text = test::readBytes(files.standard());
    EXPECT_EQ(text.find("True"), std::string::npos) << text;
    mng = files.open();
    for (THelpCfgItem* t = mng->root().firstChild(); t; t = t->next())
        EXPECT_FALSE(t->positionChanged() || t->contentChanged() || t->customCreated()) << u8(t->id());
}

TEST_F(TreeFixture, RenamingKeepsTheOldIDsNewestFirst) {
    a1->setId(u"A1x");  // created in this session: the ID it had is kept too
    a1->setId(u"A1y");
    a1->setId(u"a1X");  // listed already (letter case ignored)
    // Each rename puts the previous ID in front, each entry followed by ';'. The last rename, to
    // a1X, leaves three entries: A1y, A1x and A1.
    EXPECT_EQ(a1->oldIDs(), u"A1y;A1x;A1;");
    // Old IDs are not searched by findItem.
    EXPECT_EQ(mng->findItem(u"A1"), nullptr);
}

TEST(HelpFile, LoadReadsTopicsAndKeywordsDefaultToTheTitle) {
    THelpFiles files;
    files.userMode = false;
    // Content is stored XML-escaped and read back as markup. An empty keyword element falls back
    // to the title, while given keywords are kept verbatim. A positionChanged mark of True makes
    // the topic customEdited.
    test::writeBytes(files.standard(),
                     helpFileXml(topicXml("hlpLBELOP", "Lånebeløp", "&lt;p&gt;Beløpet kunden låner.&lt;/p&gt;", "",
                                          topicXml("hlpSub", "Under", "", "beløp; lån, sum")) +
                                 topicXml("hlpRNTSATS", "Rente", "x", "Rente") +
                                 "<item><id>hlpMarked</id><title>M</title><positionChanged>True</positionChanged></item>"));
    auto mng = files.open();
    EXPECT_TRUE(mng->loadError().empty());
    ASSERT_EQ(mng->root().count(), 3u);
    const THelpCfgItem& t = mng->root().item(0);
    EXPECT_EQ(t.title(), u"Lånebeløp");
    EXPECT_EQ(t.content(), u"<p>Beløpet kunden låner.</p>");
    EXPECT_EQ(t.keyWords(), u"Lånebeløp");
    EXPECT_EQ(t.item(0).keyWords(), u"beløp; lån, sum");
    EXPECT_TRUE(mng->findItem(u"hlpMarked")->customEdited());
    EXPECT_EQ(mng->root().id(), u"Root");
}

// A missing file gives an empty tree and no error. A file cut to 80 bytes gives an empty tree plus
// a load error, and save() then throws EHelpCfg and leaves the damaged bytes in place.
TEST(HelpFile, AMissingFileGivesAnEmptyTreeAndADamagedOneIsNeverOverwritten) {
    THelpFiles files;
    auto empty = files.open();
    EXPECT_EQ(empty->root().count(), 0u);
    EXPECT_TRUE(empty->loadError().empty());

    const std::string damaged = helpFileXml(topicXml("hlpA", "A", "x")).substr(0, 80);
    files.userMode = false;
    test::writeBytes(files.standard(), damaged);
    auto mng = files.open();
    EXPECT_EQ(mng->root().count(), 0u);
    EXPECT_NE(u8(mng->loadError()).find("Kan ikke lese hjelpetekstfilen"), std::string::npos);
    add(mng->root(), u"New");
    EXPECT_THROW(mng->save(), EHelpCfg);
    EXPECT_EQ(test::readBytes(files.standard()), damaged);
}

TEST(HelpFile, TextsSurviveSavingExactly) {
    THelpFiles files;
    auto mng = files.open();
    // Leading spaces, CRLF, a bare "&", entity text, quotes and non-ASCII letters must all come
    // back unchanged after a save and reload. The title's markup is kept as text too.
    const std::u16string body = u"  <p>Første linje\r\nandre & tredje &lt; \"sitat\" – æøå €</p>\n";
    THelpCfgItem& t = add(mng->root(), u"hlpX", u"Tittel <b>fet</b>");
    t.setContent(body);
    t.setKeyWords(u"Ord; Annet ord");
    mng->save();
    mng = files.open();
    ASSERT_EQ(mng->root().count(), 1u);
    EXPECT_EQ(mng->root().item(0).content(), body);
    EXPECT_EQ(mng->root().item(0).title(), u"Tittel <b>fet</b>");
    EXPECT_EQ(mng->root().item(0).keyWords(), u"Ord; Annet ord");
}

// ---- pages ------------------------------------------------------------------------

const std::string kStyle = u8(std::u16string(pageStyle()));

// A body of "<p></p>" gives a page of links to the children. A body "#id" shows the page of that
// topic, with the ID matched regardless of case ("#b" finds B). A reference to an unknown ID shows
// the topic's own body as written.
TEST_F(TreeFixture, TopicPagesFollowTheBodyRules) {
    a->setContent(u"<p></p>");
    b->setContent(u"<p>Dette er en lengre tekst.</p>");
    a1->setContent(u"#b");
    a3->setContent(u"#nowhere-at-all");
    a2a->setContent(u"#A2a-loop");
    struct Case {
        THelpCfgItem* topic;
        std::string page;
    } cases[] = {
        {a, kStyle + "<h1>A</h1><hr><a href=\"goto:A1\">A1</a><br><a href=\"goto:A2\">A2</a><br>"
                      "<a href=\"goto:A3\">A3</a><br>"},
        {b, kStyle + "<h1>B</h1><hr><p>Dette er en lengre tekst.</p>"},
        {a1, kStyle + "<h1>B</h1><hr><p>Dette er en lengre tekst.</p>"},  // the page of B
        {a3, kStyle + "<h1>A3</h1><hr>#nowhere-at-all"},                  // no such topic: its own body
        {a2, kStyle + "<h1>A2</h1><hr><a href=\"goto:A2a\">A2a</a><br>"},
    };
    for (const Case& c : cases) EXPECT_EQ(u8(c.topic->htmlOutput()), c.page) << u8(c.topic->id());
}

TEST_F(TreeFixture, TopicsReferringToEachOtherDoNotLoop) {
    // A1 refers to A3 and A3 back to A1, and htmlOutput still returns instead of following the
    // pair forever.
    a1->setContent(u"#A3");
    a3->setContent(u"#A1");
    EXPECT_EQ(u8(a1->htmlOutput()), kStyle + "<h1>A1</h1><hr>");  // its own (short) body: no children
}

TEST_F(TreeFixture, TheIndexFilesWordsByLetterInNorwegianOrder) {
    // Keywords are split at ';' and ',', trimmed, and empty pieces dropped. Words equal apart from
    // case merge and count their topics, so "rente" has 2 (A1 and A2). A, never given keywords, is
    // filed under its title, while B's explicitly empty string files nothing.
    a1->setKeyWords(u"rente; Renteøkning");
    a2->setKeyWords(u"Rente, ørekyt ,åpning");
    a3->setKeyWords(u"Ærlig");
    a2a->setKeyWords(u"effektiv rente;;");
    b->setKeyWords(u"");
    const TKeyWordsMng& k = mng->keywords();
    std::string groups;
    for (const auto& g : k.groups()) {
        groups += u8(std::u16string(1, g.FChr)) + ":";
        for (const auto& w : g.FItems) groups += u8(w.FKeyWord) + "(" + std::to_string(w.FItems.size()) + ") ";
    }
    // Groups follow the uppercased first letter, with Æ, Ø and Å after the Latin letters.
    EXPECT_EQ(groups, "A:A(1) E:effektiv rente(1) R:rente(2) Renteøkning(1) Æ:Ærlig(1) Ø:ørekyt(1) Å:åpning(1) ");

    // numberOf ignores case. The keyword page starts with a link back to the index, then the word
    // as a heading, then a link to each topic.
    const int rente = k.numberOf(u"RENTE");
    ASSERT_GE(rente, 0);
    EXPECT_EQ(u8(k.keywordHtml(*k.keyword(rente))),
              kStyle + "<a href=\"index:0\">Tilbake til indeksoversikt</a><br><br><br><h3>rente</h3>"
                       "<a href=\"goto:A1\">A1</a><br><a href=\"goto:A2\">A2</a><br>");
    // keyword() returns null for an index outside the list, above or below.
    EXPECT_EQ(k.keyword(999), nullptr);
    EXPECT_EQ(k.keyword(-1), nullptr);
}

TEST(HelpIndex, TheIndexPageListsEveryWordWithItsNumber) {
    THelpFiles files;
    auto mng = files.open();
    add(mng->root(), u"x").setKeyWords(u"Sum renter, Rente");
    add(mng->root(), u"y").setKeyWords(u"avdrag");
    // Each letter group of the index page begins with this style block and an h2 of its letter.
    // Spaces in a word become &nbsp;, and keyptr numbers follow the sorted order.
    const std::string group = "<style>ul { list-style-type: none; }.</style>";
    const TKeyWordsMng& k = mng->keywords();
    EXPECT_EQ(u8(k.indexHtml()), kStyle + group + "<h2>A</h2><ul><li><a href=\"keyptr:0\">avdrag</a></li></ul>" +
                                     group + "<h2>R</h2><ul><li><a href=\"keyptr:1\">Rente</a></li></ul>" + group +
                                     "<h2>S</h2><ul><li><a href=\"keyptr:2\">Sum&nbsp;renter</a></li></ul>");
    // Every edit drops the index; the next use builds it anew.
    mng->root().item(1).setKeyWords(u"Betaling");
    // "Betaling" now sorts before "Rente" and "Sum renter", so it is keyword 0 in the freshly
    // built index.
    EXPECT_EQ(u8(mng->keywords().keyword(0)->FKeyWord), "Betaling");
}

// Only a file directly inside HelpImages is accepted, with either kind of slash and any letter
// case in the folder name. Paths with "..", absolute or drive paths, bare names, subfolders and an
// empty file name all give no name.
TEST(HelpImages, OnlyPathsInsideHelpImagesAreUsed) {
    struct Case {
        std::u16string path;
        const char16_t* name;
    } cases[] = {
        {u"HelpImages\\graf.png", u"graf.png"}, {u"helpimages/graf.png", u"graf.png"},
        {u"HelpImages\\..\\..\\etc\\passwd", nullptr}, {u"HelpImages/..", nullptr},
        {u"/etc/passwd", nullptr}, {u"C:\\bilder\\x.png", nullptr}, {u"graf.png", nullptr},
        {u"HelpImages\\sub\\x.png", nullptr}, {u"HelpImages\\", nullptr},
    };
    for (const Case& c : cases) {
        auto name = helpImageName(c.path);
        if (c.name)
            EXPECT_EQ(name.value_or(u"-"), c.name) << u8(c.path);
        else
            EXPECT_FALSE(name) << u8(c.path);
    }
}

TEST(HelpImages, PicturesAreCopiedBesideThePage) {
    THelpFiles files;
    std::filesystem::create_directories(files.dir / "HelpImages");
    test::writeBytes(files.dir / "HelpImages" / "graf.png", "PNG");
    test::writeBytes(files.dir / "secret.txt", "hemmelig");
    auto mng = files.open();
    THelpCfgItem& t = add(mng->root(), u"hlpGraf");
    t.setContent(u"<p>Se grafen: <img src=\"HelpImages\\graf.png\"> og <IMG SRC=\"HelpImages\\..\\secret.txt\">"
                 u"<img src=\"HelpImages\\mangler.png\"></p>");
    test::TempDir page;
    // Only graf.png is copied into the page's HelpImages folder. The path that leaves HelpImages
    // copies nothing, and a missing picture is skipped.
    t.makeImagesAvailable(page.path());
    EXPECT_EQ(test::readBytes(page / "HelpImages" / "graf.png"), "PNG");
    EXPECT_FALSE(std::filesystem::exists(page / "secret.txt"));
    EXPECT_FALSE(std::filesystem::exists(page / "HelpImages" / "mangler.png"));
}

}  // namespace
}  // namespace mirvo::help
