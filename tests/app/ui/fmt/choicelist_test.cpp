/*
 * Checks that TChoiceList reads choice text in its "value=text", "text [value]" and plain forms,
 * records the map kind and item separator it found, gives items back in "value=text" form, and
 * writes the whole list back in its source form. It also checks that FOnChange fires once per
 * edit, or once per beginUpdate/endUpdate block, and that TChoiceFmt maps values to shown texts
 * and back.
 */
#include "app/ui/fmt/choicelist.h"

#include <gtest/gtest.h>

#include "common/text/encoding.h"

namespace mirvo::ui::fmt {
namespace {

std::string u8(std::u16string_view s) { return mirvo::text::toUtf8(s); }

TEST(ChoiceList, EqualsItemsAndLookUps) {
    TChoiceList l;
    l.add(u"1=Ja");
    l.add(u"0=Nei");
    EXPECT_EQ(l.mapKind(), TMapKind::mkEquals);
    EXPECT_EQ(l.count(), 2);
    EXPECT_EQ(u8(l.item(1).value), "0");
    EXPECT_EQ(u8(l.item(1).text), "Nei");
    // Lookups ignore case and match both texts and values: "nei" finds the text of item 1 and "1"
    // the value of item 0, while no match gives -1.
    EXPECT_EQ(l.indexOf(u"nei"), 1);
    EXPECT_EQ(l.indexOf(u"1"), 0);
    EXPECT_EQ(l.indexOf(u"kanskje"), -1);
    // Items are joined with a single CR.
    EXPECT_EQ(u8(l.text()), "1=Ja\r0=Nei");
}

TEST(ChoiceList, BracketItemsReadBackInTheirForm) {
    TChoiceList l;
    l.setText(u"Månedlig [12]\\Kvartalsvis [4]");
    EXPECT_EQ(l.mapKind(), TMapKind::mkBrackets);
    EXPECT_EQ(l.itemSepKind(), TItemSepKind::isBackslash);
    ASSERT_EQ(l.count(), 2);
    // Indexing gives "value=text" whatever the source form, while text() below restores the
    // bracket form.
    EXPECT_EQ(u8(l[0]), "12=Månedlig");
    EXPECT_EQ(u8(l.item(1).value), "4");
    EXPECT_EQ(l.indexOf(u"MÅNEDLIG"), 0);
    EXPECT_EQ(u8(l.text()), "Månedlig [12]\\Kvartalsvis [4]");
}

TEST(ChoiceList, SplitsAtCrFirst) {
    TChoiceList l;
    // With a CR present, CR is the separator and backslashes stay inside items. The LF after the
    // first CR is dropped, and the trailing CR adds no empty item.
    l.setText(u"A\\B\r\nC\r");
    EXPECT_EQ(l.mapKind(), TMapKind::mkNone);
    EXPECT_EQ(l.itemSepKind(), TItemSepKind::isCR);
    ASSERT_EQ(l.count(), 2);
    EXPECT_EQ(u8(l[0]), "A\\B");
    EXPECT_EQ(u8(l[1]), "C");
    l.setText(u"");
    EXPECT_EQ(l.count(), 0);
}

TEST(ChoiceList, ChangesKeepCountTextAndNotify) {
    TChoiceList l;
    int changes = 0;
    l.FOnChange = [&] { ++changes; };
    l.setText(u"1=En\r2=To\r3=Tre");
    EXPECT_EQ(changes, 1);
    // remove, insert and put each notify once, taking the count from 1 to 4.
    l.remove(1);
    l.insert(0, u"0=Null");
    l.put(2, u"4=Fire");
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(u8(l.text()), "0=Null\r1=En\r4=Fire");
    EXPECT_EQ(l.count(), 3);
    // An index past the end changes nothing and does not notify.
    l.remove(7);  // outside: nothing happens
    EXPECT_EQ(changes, 4);
    // Notifications are held until endUpdate, which fires a single one for both adds.
    l.beginUpdate();
    l.add(u"5=Fem");
    l.add(u"6=Seks");
    EXPECT_EQ(changes, 4);
    l.endUpdate();
    EXPECT_EQ(changes, 5);
    l.clear();
    EXPECT_EQ(l.count(), 0);
    // clear forgets the map kind, and the next add decides it afresh.
    EXPECT_EQ(l.mapKind(), TMapKind::mkUnknown);
    l.add(u"fri tekst");
    EXPECT_EQ(l.mapKind(), TMapKind::mkNone);
}

TEST(ChoiceFmt, KeysToTextsAndBack) {
    TChoiceFmt f;
    f.FChoiceItems().setText(u"1=2\r2=Ja");
    EXPECT_EQ(u8(f.getMaskedStr(u"2")), "Ja");  // a value wins over an equal text
    EXPECT_EQ(u8(f.getMaskedStr(u"1")), "2");
    // Reading back matches shown texts regardless of case.
    EXPECT_EQ(u8(f.getUnmaskedStr(u"ja")), "2");
    // A value with no item is shown unchanged.
    EXPECT_EQ(u8(f.getMaskedStr(u"9")), "9");
    EXPECT_EQ(u8(f.reformat(u"Ja")), "Ja");
}

}  // namespace
}  // namespace mirvo::ui::fmt
