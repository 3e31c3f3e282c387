/*
 * Tests the input-window configuration objects: element defaults, the defaults a kind change
 * brings, layout arithmetic, cloning, window kind rules, lookups, validation and list edits.
 * Change flags travel from an element through its place and window up to the product, but only for
 * a real change. A load bracket marks the object without telling its parents. An update bracket
 * holds back the report until endUpdate.
 */
#include "app/ui/config/produkt_oppsett.h"

#include <gtest/gtest.h>

using namespace mirvo::ui::config;

// A fresh field element starts as text input, with the listed panel, label, input and unit
// geometry.
TEST(InputElement, NewObjectsHaveTheirDefaults) {
    TInputElementOppsett f;
    EXPECT_EQ(f.kind(), TCtrlKind::ckText);
    EXPECT_EQ(f.state(), TCtrlState::csInput);
    EXPECT_EQ(f.panelFlow(), TFlowKind::flNewLine);
    EXPECT_EQ(f.panelDim(), (TDimension{380, 23}));
    EXPECT_EQ(f.labelText(), u"Ledetekst");
    EXPECT_EQ(f.inputPos(), (TPunkt{275, 2}));
    EXPECT_EQ(f.inputDim(), (TDimension{100, 19}));
    EXPECT_EQ(f.unitPos(), (TPunkt{245, 4}));
    // A separator differs in kind and is only 10 high.
    TSkilleElementOppsett s;
    EXPECT_EQ(s.kind(), TCtrlKind::ckSpacedLine);
    EXPECT_EQ(s.panelDim(), (TDimension{380, 10}));
}

TEST(InputElement, KindDefaultsApplyOnlyOnARealChange) {
    struct Case {
        TCtrlKind kind;
        std::u16string fmt;
        int32_t maxLength;
        std::vector<std::u16string> choices;
    };
    const std::vector<std::u16string> before = {u"A=a"};
    // Each row gives the format, maximum length and choices expected after switching from ckText.
    // Num sets "T0" and 15, and memo sets length 5000. Drop-down and radio group clear the
    // choices, yes/no replaces them with "1=Ja" and "0=Nei", and panel keeps everything. Any value
    // a kind has no default for keeps the "x", 7 and "A=a" set before.
    const Case cases[] = {
        {TCtrlKind::ckNum, u"T0", 15, before},
        {TCtrlKind::ckMask, u"##########{0123456789}", 7, before},
        {TCtrlKind::ckDatetime, u"DD.MM.YYYY", 7, before},
        {TCtrlKind::ckPeriod, u"__ år  __ mnd", 7, before},
        {TCtrlKind::ckDropDown, u"x", 7, {}},
        {TCtrlKind::ckRadioGroup, u"x", 7, {}},
        {TCtrlKind::ckYesNo, u"x", 7, {u"1=Ja", u"0=Nei"}},
        {TCtrlKind::ckMemo, u"x", 5000, before},
        {TCtrlKind::ckPanel, u"x", 7, before},
    };
    for (const Case& c : cases) {
        TInputElementOppsett f;
        f.setInputFmt(u"x");
        f.setInputMaxLength(7);
        f.setInputChoices(before);
        // Flags are cleared so isChanged below reflects setKind alone.
        f.clearChangeFlags();
        f.setKind(c.kind);
        EXPECT_EQ(f.kind(), c.kind);
        EXPECT_EQ(f.inputFmt(), c.fmt) << int(c.kind);
        EXPECT_EQ(f.inputMaxLength(), c.maxLength) << int(c.kind);
        EXPECT_EQ(f.inputChoices(), c.choices) << int(c.kind);
        EXPECT_TRUE(f.isChanged());
        // The same kind again changes nothing.
        f.setInputFmt(u"y");
        f.clearChangeFlags();
        f.setKind(c.kind);
        EXPECT_EQ(f.inputFmt(), u"y");
        EXPECT_FALSE(f.isChanged());
    }
}

// Checks how the content area and its margins come from the label and input rectangles within the
// panel.
TEST(InputElement, ContentAreaAndMargins) {
    TInputElementOppsett f;
    f.setLabelPos({5, 4});
    f.setInputPos({200, 3});
    f.setInputDim({120, 21});
    f.setPanelDim({380, 30});
    // right = 200 + 120 - 1, bottom = 3 + 21 - 1
    EXPECT_EQ(f.getContentArea(), (TRect{5, 0, 319, 23}));
    // Margins against the 380 by 30 panel: right 380 - 319 = 61 and bottom 30 - 23 = 7. Left and
    // top repeat the area's 5 and 0.
    EXPECT_EQ(f.getContentMargins(), (TRect{5, 0, 61, 7}));
    EXPECT_EQ(f.inputRightPos(), 319);
}

// Setting a value equal to the stored one sets no flag anywhere.
TEST(ChangeTracking, ARealChangeWalksUpToTheProduct) {
    TProduktOppsett p(1);
    TInputOppsett& w = p.inputOppsettListe().add();
    TInputElementOppsett& f = w.addInputAltListe().add();
    f.setID(u"LBELOP");
    p.clearChangeFlags();

    // The same ID, choices that are already empty and the current panel size each count as no
    // change.
    f.setID(u"LBELOP");
    f.setInputChoices({});
    f.setPanelDim(f.panelDim());
    EXPECT_FALSE(p.isChanged());
    EXPECT_FALSE(w.isChanged());

    // A real change marks the element, its window and the product.
    f.setInputDim({100, 20});
    EXPECT_TRUE(f.isChanged());
    EXPECT_TRUE(w.isChanged());
    EXPECT_TRUE(p.isChanged());
}

// Inside beginLoad/endLoad a change marks the window itself, but its list and the product stay
// clean.
TEST(ChangeTracking, ALoadBracketStopsTheWalkButMarksTheObject) {
    TProduktOppsett p(1);
    TInputOppsett& w = p.inputOppsettListe().add();
    p.clearChangeFlags();
    w.beginLoad();
    w.setID(u"Initial");
    w.endLoad();
    EXPECT_TRUE(w.isChanged());
    EXPECT_FALSE(p.inputOppsettListe().isChanged());
    EXPECT_FALSE(p.isChanged());
    // An update bracket reports once at its end.
    w.beginUpdate();
    w.setID(u"Other");
    EXPECT_FALSE(p.isChanged());
    w.endUpdate();
    EXPECT_TRUE(p.isChanged());
}

// A clone is a deep copy with no parent, so edits to it never reach the original's change flags or
// values.
TEST(ChangeTracking, ACloneHasNoParentAndACopyOfEverything) {
    TProduktOppsett p(4);
    p.setBeskrivelse(u"Boliglån");
    p.setProduktgruppe(TProduktGruppe::pgNedbetlaan);
    TInputOppsett& w = p.inputOppsettListe().add();
    w.setID(u"Initial");
    w.addInputAltListe().add().setID(u"LBELOP");
    w.addSeparator().setID(u"sep1");
    p.clearChangeFlags();

    std::unique_ptr<TProduktOppsett> c = p.clone();
    EXPECT_EQ(c->ID(), 4);
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_EQ(c->beskrivelse(), u"Boliglån");
    EXPECT_EQ(c->rapportOppsettListe().count(), p.rapportOppsettListe().count());
    // Items keep their order, with the place at index 0 and the separator at index 1.
    TInputOppsett& cw = c->inputOppsettListe()[0];
    ASSERT_EQ(cw.count(), 2u);
    ASSERT_NE(cw.place(0), nullptr);
    ASSERT_NE(cw.separator(1), nullptr);
    EXPECT_EQ(cw.separator(1)->ID(), u"sep1");

    // The lookup ignores case, and the clone's element is a separate object from the original's.
    cw.getInputElement(u"lbelop")->setDefaultValue(u"1");
    EXPECT_FALSE(p.isChanged());
    EXPECT_EQ(w.getInputElement(u"LBELOP")->defaultValue(), u"");
}

// The window kind may be set again to the same value after items exist, but not changed to another
// one.
TEST(InputWindow, KindCannotChangeOnceItHasItems) {
    TInputOppsett w;
    w.setKind(TWndKind::wkChangesArray);
    w.addInputAltListe();
    w.setKind(TWndKind::wkChangesArray);
    try {
        w.setKind(TWndKind::wkStd);
        FAIL();
    } catch (const EOppsett& e) {
        EXPECT_EQ(e.message(), u"Kan ikke endre inputoppsettype etter at elementer er lagt til");
    }
}

// Lookups work across all places and skip separators.
TEST(InputWindow, LookupsSkipSeparatorsAndIgnoreCase) {
    TInputOppsett w;
    // An empty window has no first input.
    EXPECT_EQ(w.getFirstInput(), nullptr);
    w.addSeparator().setID(u"s");
    auto& place = w.addInputAltListe();
    place.add().setID(u"LOPETID");
    place.add().setID(u"INFRDTO");
    w.addInputAltListe().add().setID(u"RNTSATS");
    EXPECT_EQ(w.getFirstInput()->ID(), u"LOPETID");
    EXPECT_EQ(w.getInputElement(u"infrdto")->ID(), u"INFRDTO");
    // Separator IDs are not found by the element lookup.
    EXPECT_EQ(w.getInputElement(u"s"), nullptr);
    std::vector<std::u16string> ids = {u"old"};
    // The vector is replaced, not appended to: "old" is gone and the field IDs come in item order.
    w.getInputFields(ids);
    EXPECT_EQ(ids, (std::vector<std::u16string>{u"LOPETID", u"INFRDTO", u"RNTSATS"}));
}

// validate compares IDs without case across places and separators. Its message names the later of
// the two IDs.
TEST(InputWindow, ValidateFindsRepeatedIdsAcrossPlacesAndSeparators) {
    struct Case {
        std::u16string a, b;
        bool separator;
        bool fails;
    };
    const Case cases[] = {
        {u"LBELOP", u"lbelop", false, true},
        {u"LBELOP", u"RNTSATS", false, false},
        {u"", u"", true, true},  // a new field and a new separator
        {u"Skille", u"SKILLE", true, true},
    };
    for (const Case& c : cases) {
        TInputOppsett w;
        w.addInputAltListe().add().setID(c.a);
        if (c.separator) w.addSeparator().setID(c.b);
        else w.addInputAltListe().add().setID(c.b);
        if (!c.fails) {
            EXPECT_NO_THROW(w.validate());
            continue;
        }
        try {
            w.validate();
            ADD_FAILURE() << "no failure";
        } catch (const EOppsett& e) {
            EXPECT_EQ(e.message(),
                      u"Multiple instanser av felt \"" + c.b + u"\" registrert. Rydd opp i overlapping / konflikt!");
        }
    }
}

// Checks swapping, deleting by reference, out-of-range access and clearing on a window's item
// list.
TEST(ListBase, DeleteSwitchAndBadIndex) {
    TInputOppsett w;
    auto& a = w.addInputAltListe();
    w.addSeparator().setID(u"s");
    w.clearChangeFlags();
    // The swap moves the separator to index 0 and marks the window changed.
    w.switchPlace(0, 1);
    EXPECT_NE(w.separator(0), nullptr);
    EXPECT_TRUE(w.isChanged());
    w.deleteItem(a);
    EXPECT_EQ(w.count(), 1u);
    // Indexing past count throws EOppsett instead of returning null.
    EXPECT_THROW(w.getItem(1), EOppsett);
    w.clear();
    EXPECT_EQ(w.count(), 0u);
}
