// The input-window editor and its attribute editor, driven through their
// object names over a product of a draft configuration.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/dlg/form_calc_fields_cfg.h"
#include "app/dlg/form_input_oppsett.h"
#include "app/dlg/form_produkt_konfig.h"
#include "app/frame/frame_input_attr.h"
#include "app/frame/input/input_wnd.h"
#include "app/ui/config/input_attr_format.h"
#include "app/ui/config/produkt_liste.h"
#include "tests/app/main/cfg_dialog_fixture.h"

namespace mirvo::dlg {
namespace {

using mirvo::frame::TFrameInputAttr;
using mirvo::ui::config::TCtrlKind;
using mirvo::ui::config::TInputElementOppsett;
using mirvo::ui::config::TInputOppsett;
using mirvo::ui::config::TProduktGruppe;
using test::TAnswers;
using test::whenModal;

// A product with the window "Initial": field A, separator S1, a place with
// the alternatives B1 and B2, field C.
struct InputOppsett : ::testing::Test {
    // Members initialise in declaration order: the application object exists before any widget,
    // and files comes before draft because draft is built from files.fileName().
    test::WidgetsApp app;
    test::TCfgFiles files;
    TAnswers boxes;
    mirvo::ui::config::TProduktOppsettListe draft{files.fileName()};
    // The reference is bound while members are initialised, so it depends on draft being declared
    // above it. Moving product before draft would call add() on a list that is not yet
    // constructed.
    mirvo::ui::config::TProduktOppsett& product = makeProduct();

    // Each addInputAltListe() call opens a new place. A and C each sit alone in their place, B1
    // and B2 share one, and S1 is a separator between them. The result is the layout
    // "A|S1|B1/B2|C" that the tests compare against.
    mirvo::ui::config::TProduktOppsett& makeProduct() {
        mirvo::ui::config::TProduktOppsett& p = draft.add();
        p.setBeskrivelse(u"Testlån");
        p.setProduktgruppe(TProduktGruppe::pgNedbetlaan);
        TInputOppsett& w = p.inputOppsettListe().itemByID(u"Initial");
        field(w.addInputAltListe().add(), u"A", u"Alfa");
        w.addSeparator().setID(u"S1");
        auto& b = w.addInputAltListe();
        field(b.add(), u"B1", u"Beta en");
        field(b.add(), u"B2", u"Beta to");
        field(w.addInputAltListe().add(), u"C", u"Ceta");
        // The change flags are cleared after building, so a later isChanged() reports only what a
        // dialog did to the product.
        draft.clearChangeFlags();
        return p;
    }
    // The ID is what layout() prints and what fieldOf() finds. The label is the text the delete
    // dialogs and question boxes show, such as "Beta to" and "Ceta".
    static void field(TInputElementOppsett& f, std::u16string_view id, std::u16string_view label) {
        f.setID(id);
        f.setLabelText(label);
    }
    TInputOppsett& initial() { return product.inputOppsettListe().itemByID(u"Initial"); }
    // The dialog is shown before it is returned, so the isVisible() checks in the tests mean
    // something. The caller owns the dialog and closes it by dropping the pointer.
    std::unique_ptr<TFormInputOppsett> open(bool readOnly = false) {
        TFormInputOppsett::TSetup s;
        s.readOnly = readOnly;
        // The insert dialog reads its predefined fields from this file. Without it, the
        // "Predefinert" list would be empty.
        s.availableFields = test::dataFile("AvailableFields.xml");
        auto d = std::make_unique<TFormInputOppsett>(product, s);
        d->show();
        return d;
    }
    // The IDs of the window in order ("|" between places, "/" between
    // alternatives).
    static std::u16string layout(const TInputOppsett& w) {
        // Elements are read in index order: a place prints its alternatives joined by "/", and
        // anything that is not a place prints its separator ID.
        std::u16string s;
        for (size_t i = 0; i < w.count(); ++i) {
            if (i) s += u"|";
            // place(i) returns null for a separator, which is how the else branch tells the two
            // apart.
            if (auto* p = w.place(i))
                for (size_t j = 0; j < p->count(); ++j) s += (j ? u"/" : u"") + (*p)[j].ID();
            else s += w.separator(i)->ID();
        }
        return s;
    }
    // The ID must exist in w, since the pointer returned by getInputElement is dereferenced
    // without a check.
    static const mirvo::ui::config::TInputElementOppsett& fieldOf(const TInputOppsett& w, std::u16string_view id) {
        return *w.getInputElement(id);
    }
};

TEST_F(InputOppsett, PagesShowTheWindowsAndTheFirstFieldIsFocused) {
    auto dlg = open();
    EXPECT_EQ(dlg->objectName(), "TFormNblnInputOppsett");
    EXPECT_EQ(dlg->windowTitle(), "Mirvo  -  Skjermbildeoppsett: Testlån");
    // A product of group pgNedbetlaan gets three pages. The rammelaan product in the read-only
    // test gets eight.
    ASSERT_EQ(dlg->pcPages->count(), 3);
    EXPECT_EQ(dlg->pcPages->tabText(0), "Forutsetninger");
    EXPECT_EQ(dlg->pcPages->tabText(1), "Endringer");
    EXPECT_EQ(dlg->pcPages->tabText(2), "Flere detaljer");
    // The missing windows were added to the product; "Changes" is a list of
    // change rows.
    EXPECT_TRUE(draft.isChanged());
    EXPECT_EQ(product.inputOppsettListe().itemByID(u"Changes").kind(), mirvo::ui::config::TWndKind::wkChangesArray);
    TFrameListInputOppsett& page = *dlg->pages()[0];
    // The page edits a working copy. The product itself changes only on commit(), as the move test
    // shows.
    EXPECT_EQ(layout(page.workingCopy()), u"A|S1|B1/B2|C");
    // Opening focuses the first field of the first page, and the attribute editor is filled from
    // that field.
    ASSERT_NE(page.focusedElement(), nullptr);
    EXPECT_EQ(page.focusedElement()->ID(), u"A");
    ASSERT_NE(page.attributeEditor(), nullptr);
    EXPECT_TRUE(page.attributeEditor()->isVisible());
    EXPECT_EQ(page.attributeEditor()->edID->text(), "A");
    // With a field focused, every edit button is enabled.
    for (QPushButton* b : {page.btnAdd, page.btnMoveUp, page.btnMoveDown, page.btnDelete, page.btnClear})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // An empty window: the placeholder, nothing to move.
    TFrameListInputOppsett& details = *dlg->pages()[2];
    // Page 2 ("Flere detaljer") has no elements, so nothing is focused.
    EXPECT_EQ(details.focusedElement(), nullptr);
    EXPECT_FALSE(details.btnMoveUp->isEnabled());
    EXPECT_FALSE(details.btnClear->isEnabled());
    // Add stays enabled on an empty window, because that is the only way to fill it.
    EXPECT_TRUE(details.btnAdd->isEnabled());
}

TEST_F(InputOppsett, FocusColoursMarkTheFieldAndItsAlternatives) {
    auto dlg = open();
    TFrameListInputOppsett& page = *dlg->pages()[0];
    // Focus is set directly, without a click, so the colours depend only on which element is
    // focused.
    page.focusElement(&fieldOf(page.workingCopy(), u"B2"));
    auto colourOf = [&](std::u16string_view id) {
        for (mirvo::frame::input::TLabelAndField* f : page.view()->fields())
            if (f->ID() == id) return f->contentPanel()->palette().color(QPalette::Window);
        return QColor();
    };
    // The focused field, its sibling alternative in the same place, and a field of another place
    // each get a different window colour.
    EXPECT_EQ(colourOf(u"B2"), QColor(0xFF, 0xD9, 0x40));
    EXPECT_EQ(colourOf(u"B1"), QColor(0xFF, 0xFB, 0xF0));
    EXPECT_EQ(colourOf(u"A"), QColor(0xE7, 0xEF, 0xF5));
    // A click on a read-only control of a row focuses that row's field.
    for (mirvo::frame::input::TLabelAndField* f : page.view()->fields())
        if (f->ID() == u"C") {
            // The click lands on the field control rather than the label, so the row must be found
            // through that control.
            QTest::mouseClick(f->fieldCtrl(), Qt::LeftButton);
        }
    EXPECT_EQ(page.focusedElement()->ID(), u"C");
    EXPECT_EQ(page.attributeEditor()->edID->text(), "C");
}

TEST_F(InputOppsett, MovingTheFirstAlternativeUpMovesItsPlace) {
    auto dlg = open();
    TFrameListInputOppsett& page = *dlg->pages()[0];
    page.focusElement(&fieldOf(page.workingCopy(), u"B1"));
    // B1 is the first alternative of its place, so moving it up moves the whole place above S1,
    // giving "A|B1/B2|S1|C".
    page.btnMoveUp->click();
    EXPECT_EQ(layout(page.workingCopy()), u"A|B1/B2|S1|C");
    EXPECT_EQ(page.focusedElement()->ID(), u"B1");
    // Down within the place, then the place past C; at the edge nothing moves.
    page.btnMoveDown->click();
    // B1 is no longer first, so moving it down swaps it with B2 inside the place.
    EXPECT_EQ(layout(page.workingCopy()), u"A|B2/B1|S1|C");
    // B1 is now last in its place, so Down moves the place: the first click puts it past S1
    // ("A|S1|B2/B1|C") and the second past C. The third click finds the place at the end and
    // changes nothing.
    page.btnMoveDown->click();
    page.btnMoveDown->click();
    page.btnMoveDown->click();
    EXPECT_EQ(layout(page.workingCopy()), u"A|S1|C|B2/B1");
    // A separator moves as one element.
    page.focusElement(page.workingCopy().separator(1));
    // separator(1) is S1 in "A|S1|C|B2/B1". Two clicks move it up to the front.
    page.btnMoveUp->click();
    page.btnMoveUp->click();
    EXPECT_EQ(layout(page.workingCopy()), u"S1|A|C|B2/B1");
    // Nothing reaches the product before OK; then the new order does.
    EXPECT_EQ(layout(initial()), u"A|S1|B1/B2|C");
    // Until OK the product still holds the fixture order. OK accepts the dialog, but the order
    // reaches the product only with commit().
    page.btnOK->click();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    dlg->commit();
    EXPECT_EQ(layout(initial()), u"S1|A|C|B2/B1");
}

TEST_F(InputOppsett, DeletingFieldsPlacesAndEverything) {
    auto dlg = open();
    TFrameListInputOppsett& page = *dlg->pages()[0];
    // A field with alternatives: the choice dialog.
    page.focusElement(&fieldOf(page.workingCopy(), u"B2"));
    // whenModal must be registered before the click, because the delete dialog runs modally inside
    // the click handler.
    whenModal<TFormDeleteElement>([](TFormDeleteElement& d) {
        EXPECT_EQ(d.windowTitle(), "Mirvo  -  Bekreft sletting");
        EXPECT_EQ(d.rbFelt->text(), "Beta to");
        EXPECT_EQ(d.rbPlass->text(), "Beta en / Beta to");
        EXPECT_TRUE(d.rbFelt->isChecked());
        // Field is the default choice, so OK deletes only B2 and leaves B1 alone in its place.
        d.btnOK->click();
    });
    page.btnDelete->click();
    EXPECT_EQ(layout(page.workingCopy()), u"A|S1|B1|C");
    // After the delete, focus lands on A, the window's first field.
    EXPECT_EQ(page.focusedElement()->ID(), u"A");
    // A single field: the question; Nei keeps it, Ja deletes its place.
    page.focusElement(&fieldOf(page.workingCopy(), u"C"));
    // The box answers are used in order: No for the first question, then Yes for the second.
    boxes.next = {QMessageBox::No, QMessageBox::Yes};
    page.btnDelete->click();
    EXPECT_EQ(layout(page.workingCopy()), u"A|S1|B1|C");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Mirvo - Bekreft sletting!");
    EXPECT_EQ(boxes.shown[0].text, "Skal elementet \"Ceta\" slettes");
    // The second click gets Yes and removes C together with its place.
    page.btnDelete->click();
    EXPECT_EQ(layout(page.workingCopy()), u"A|S1|B1");
    // A separator is "Skillelinje".
    page.focusElement(page.workingCopy().separator(1));
    boxes.next = {QMessageBox::Yes};
    // After C is gone, separator(1) is still S1 in "A|S1|B1".
    page.btnDelete->click();
    EXPECT_EQ(boxes.shown.back().text, "Skal elementet \"Skillelinje\" slettes");
    EXPECT_EQ(layout(page.workingCopy()), u"A|B1");
    // Clear asks, then empties the window.
    boxes.next = {QMessageBox::Yes};
    // Clear asks one question and, when the answer is Yes, empties the whole working copy.
    page.btnClear->click();
    EXPECT_EQ(boxes.shown.back().caption, "Mirvo - Bekreft nullstilling!");
    EXPECT_EQ(boxes.shown.back().text, "Skal alle element fjernes fra oppsettet?");
    EXPECT_EQ(page.workingCopy().count(), 0u);
    // An empty window shows the placeholder and disables Clear and Delete, just as the empty
    // details page did when it opened.
    EXPECT_FALSE(page.pnPlaceholder->isHidden());
    EXPECT_FALSE(page.btnClear->isEnabled());
    EXPECT_FALSE(page.btnDelete->isEnabled());
}

TEST_F(InputOppsett, NewFieldsAndSeparatorsGetUnusedIdsSoTheWindowSaves) {
    // IDs the editor would otherwise repeat are taken in another window.
    TInputOppsett& details = product.inputOppsettListe().itemByID(u"Details");
    // FELT1 is taken in another window, so the generated IDs must skip it. New fields become FELT2
    // and FELT3, and the separator becomes SKILLE1.
    field(details.addInputAltListe().add(), u"FELT1", u"Finnes");
    auto dlg = open();
    TFrameListInputOppsett& page = *dlg->pages()[0];
    // Each pass installs a handler that picks one insert choice and then clicks Add. The choices
    // run custom field, separator, custom field, and they end up as the last three elements in
    // that order.
    for (QRadioButton* TFormInsertElement::*choice :
         {&TFormInsertElement::rbEgendefinert, &TFormInsertElement::rbSkille, &TFormInsertElement::rbEgendefinert}) {
        whenModal<TFormInsertElement>([choice](TFormInsertElement& d) {
            EXPECT_EQ(d.windowTitle(), "Mirvo  -  Sett inn element");
            (d.*choice)->setChecked(true);
            // The predefined-field list is hidden for a custom field or a separator.
            EXPECT_FALSE(d.lbFelter->isVisible());
            d.btnOK->click();
        });
        page.btnAdd->click();
    }
    // The separator has its own numbering, so the second custom field is FELT3, not FELT4.
    EXPECT_EQ(layout(page.workingCopy()), u"A|S1|B1/B2|C|FELT2|SKILLE1|FELT3");
    // The last one inserted has the focus and the defaults of a new field.
    EXPECT_EQ(page.focusedElement()->ID(), u"FELT3");
    // "Ledetekst" is the label a newly inserted field starts with.
    EXPECT_EQ(page.attributeEditor()->edLabel->text(), "Ledetekst");
    page.btnOK->click();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    dlg->commit();
    // Saved and read again, the configuration has the same windows.
    draft.save();
    mirvo::ui::config::TProduktOppsettListe again(files.fileName());
    const mirvo::ui::config::TProduktOppsett* p = again.itemById(product.ID());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(layout(p->inputOppsettListe()[p->inputOppsettListe().indexOf(u"Initial")]),
              u"A|S1|B1/B2|C|FELT2|SKILLE1|FELT3");
    EXPECT_TRUE(files.standardUntouched());
}

TEST_F(InputOppsett, PredefinedFieldsComeFromAvailableFields) {
    auto dlg = open();
    TFrameListInputOppsett& page = *dlg->pages()[0];
    std::u16string firstId;
    whenModal<TFormInsertElement>([&](TFormInsertElement& d) {
        // The dialog needs more than one entry so that checking a single row is a real choice.
        ASSERT_GT(d.lbFelter->count(), 1);
        ASSERT_NE(d.availableFields().place(0), nullptr);
        const auto& place = *d.availableFields().place(0);
        firstId = place[0].ID();
        QStringList labels;
        for (size_t i = 0; i < place.count(); ++i) labels << QString::fromStdU16String(place[i].labelText());
        // Each list row stands for one place, and its text is the labels of that place's
        // alternatives joined with " / ".
        EXPECT_EQ(d.lbFelter->item(0)->text(), labels.join(" / "));
        // Alle followed by Ingen leaves every row unchecked, so checking row 0 selects exactly one
        // place.
        d.btnAlle->click();
        d.btnIngen->click();
        d.lbFelter->item(0)->setCheckState(Qt::Checked);
        d.btnOK->click();
    });
    page.btnAdd->click();
    // The four fixture elements plus the added place make five, and the new place is at index 4.
    ASSERT_EQ(page.workingCopy().count(), 5u);
    const auto* added = page.workingCopy().place(4);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ((*added)[0].ID(), firstId);
    // All attributes come along (the shipped file's first field).
    EXPECT_EQ((*added)[0].kind(), TCtrlKind::ckNum);
    EXPECT_EQ((*added)[0].unitText(), u"år");
    // Focus goes to the last alternative of the added place.
    EXPECT_EQ(page.focusedElement(), &(*added)[added->count() - 1]);
    // A window the file offers nothing for: an empty list.
    TFormInsertElement none(u"RMLN", u"Initial", test::dataFile("AvailableFields.xml"));
    EXPECT_EQ(none.lbFelter->count(), 0);
    TFormInsertElement missing(u"NBLN", u"Initial", files.dir / "finnes-ikke.xml");
    EXPECT_EQ(missing.lbFelter->count(), 0);
}

// The dialog is 160 pixels tall plus the list while the list is offered,
// and 160 without it for a custom field or a separator, back and forth.
TEST_F(InputOppsett, TheInsertDialogFitsItsChoice) {
    // The dialog is built on its own, with the product code, window ID and file passed directly.
    TFormInsertElement d(u"NBLN", u"Initial", test::dataFile("AvailableFields.xml"));
    d.show();
    ASSERT_GT(d.lbFelter->count(), 1);
    // The list height is measured once, while the list is shown, and reused for every expected
    // height.
    const int list = d.lbFelter->height();
    EXPECT_EQ(d.height(), 160 + list);
    // The order custom, separator, predefined, separator checks that the dialog shrinks, grows and
    // shrinks again.
    for (QRadioButton* TFormInsertElement::*choice : {&TFormInsertElement::rbEgendefinert, &TFormInsertElement::rbSkille,
                                                      &TFormInsertElement::rbPredefinert, &TFormInsertElement::rbSkille}) {
        (d.*choice)->click();
        // Pending events are processed so that the show/hide and the resize have taken effect
        // before the height is read.
        QCoreApplication::processEvents();
        const bool withList = choice == &TFormInsertElement::rbPredefinert;
        EXPECT_EQ(d.lbFelter->isVisible(), withList);
        EXPECT_EQ(d.height(), withList ? 160 + list : 160) << (d.*choice)->text().toStdString();
        // Every control that is shown fits.
        EXPECT_LE(d.btnOK->mapTo(&d, QPoint(0, d.btnOK->height())).y(), d.height());
    }
}

// This checks that OK applies a change still waiting on the timer, before it checks and accepts.
TEST_F(InputOppsett, TheLastEditIsKeptWhenOkComesBeforeTheTimer) {
    auto dlg = open();
    TFrameListInputOppsett& page = *dlg->pages()[0];
    TFrameInputAttr& attr = *page.attributeEditor();
    attr.edLabel->setFocus();
    attr.edLabel->selectAll();
    // Typing only marks a change as pending; nothing is applied to the field yet.
    QTest::keyClicks(attr.edLabel, "Kundens navn");
    EXPECT_TRUE(attr.changePending());
    // Because the pending edit is flushed on OK, commit() carries "Kundens navn" into the product
    // without waiting for the timer.
    page.btnOK->click();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    dlg->commit();
    EXPECT_EQ(fieldOf(initial(), u"A").labelText(), u"Kundens navn");
}

TEST_F(InputOppsett, TheTimerAppliesAndTheFieldIsDrawnAgain) {
    auto dlg = open();
    TFrameListInputOppsett& page = *dlg->pages()[0];
    TFrameInputAttr& attr = *page.attributeEditor();
    // The timer interval is 1000 ms, and the wait below allows 3000 ms for it to fire.
    EXPECT_EQ(attr.changeTimer.interval(), 1000);
    attr.edLabel->selectAll();
    QTest::keyClicks(attr.edLabel, "Navn");
    // The wait polls until the timer has applied the change, which ends the pending state.
    QTRY_VERIFY_WITH_TIMEOUT(!attr.changePending(), 3000);
    EXPECT_EQ(fieldOf(page.workingCopy(), u"A").labelText(), u"Navn");
    for (mirvo::frame::input::TLabelAndField* f : page.view()->fields())
        if (f->ID() == u"A") {
            EXPECT_EQ(f->labelCtrl()->text(), "Navn");
        }
    // Redrawing the field after the change keeps the focus on A.
    EXPECT_EQ(page.focusedElement()->ID(), u"A");
    // Nothing in the product yet.
    EXPECT_EQ(fieldOf(initial(), u"A").labelText(), u"Alfa");
}

TEST_F(InputOppsett, RepeatedIdsKeepTheDialogOpenButAvbrytCloses) {
    auto dlg = open();
    TFrameListInputOppsett& page = *dlg->pages()[0];
    TFrameInputAttr& attr = *page.attributeEditor();
    attr.edID->selectAll();
    // A's ID becomes a lowercase "c", which the check on OK counts as a repeat of C.
    QTest::keyClicks(attr.edID, "c");
    page.btnOK->click();
    // Repeated IDs keep the dialog open and switch to the page where the repeat is (page 0 here).
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Advarsel!!");
    EXPECT_TRUE(boxes.shown[0].text.startsWith("Multiple instanser av felt")) << boxes.shown[0].text.toStdString();
    EXPECT_EQ(dlg->pcPages->currentIndex(), 0);
    // Avbryt leaves without checking, and without touching the product.
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(layout(initial()), u"A|S1|B1/B2|C");
}

TEST_F(InputOppsett, AnIdThatIsNoNameIsRefusedWhereItIsTyped) {
    auto dlg = open();
    TFrameListInputOppsett& page = *dlg->pages()[0];
    TFrameInputAttr& attr = *page.attributeEditor();
    attr.edID->selectAll();
    // "1 felt" is refused as an ID, as the box text below shows.
    QTest::keyClicks(attr.edID, "1 felt");
    // flushPending applies the edit at once, so the refusal comes without waiting for the timer.
    attr.flushPending();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains("kan ikke brukes som ID")) << boxes.shown[0].text.toStdString();
    EXPECT_EQ(fieldOf(page.workingCopy(), u"A").ID(), u"A");
    // After the refusal, both the field and the edit box go back to the old ID "A".
    EXPECT_EQ(attr.edID->text(), "A");
}

TEST_F(InputOppsett, ReadOnlyShowsTheWindowsAndChangesNothing) {
    product.inputOppsettListe().deleteItem(product.inputOppsettListe().itemByID(u"Initial"));
    mirvo::ui::config::TProduktOppsett& rammelaan = draft.add();
    rammelaan.setProduktgruppe(TProduktGruppe::pgRammelaan);
    draft.clearChangeFlags();
    TFormInputOppsett::TSetup s;
    s.readOnly = true;
    // A read-only dialog over the window-less rammelaan product shows eight pages but adds nothing
    // to the product.
    TFormInputOppsett dlg(rammelaan, s);
    dlg.show();
    EXPECT_EQ(dlg.objectName(), "TFormRmlnInputOppsett");
    ASSERT_EQ(dlg.pcPages->count(), 8);
    EXPECT_EQ(dlg.pcPages->tabText(7), "Beregn utnyttelsesgrader");
    // The product still has no windows, and its change flag stays clear.
    EXPECT_EQ(rammelaan.inputOppsettListe().count(), 0u);
    EXPECT_FALSE(draft.isChanged());
    TFrameListInputOppsett& page = *dlg.pages()[0];
    for (QPushButton* b : {page.btnAdd, page.btnMoveUp, page.btnMoveDown, page.btnDelete, page.btnClear})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(page.pnAttr->isEnabled());
    EXPECT_FALSE(page.btnOK->isVisible());
    auto* close = page.findChild<QPushButton*>("btnLukk");
    ASSERT_NE(close, nullptr);
    // In read-only mode OK is hidden, and btnLukk, found by its object name, closes the dialog.
    close->click();
    EXPECT_FALSE(dlg.isVisible());
    // Not read-only: the eight windows are added to the product.
    TFormInputOppsett::TSetup w;
    // The default setup is not read-only, so constructing the dialog (even without showing it)
    // adds the eight missing windows, the last of them "Part8".
    TFormInputOppsett edit(rammelaan, w);
    EXPECT_EQ(rammelaan.inputOppsettListe().count(), 8u);
    EXPECT_EQ(rammelaan.inputOppsettListe()[7].ID(), u"Part8");
    EXPECT_TRUE(draft.isChanged());
}

// ---- attribute editor

struct AttributeEditor : ::testing::Test {
    test::WidgetsApp app;
    TAnswers boxes;
    TInputOppsett window;
    // f is the only alternative of the first place in a standalone window. window is declared
    // above it, so the window already exists when add() is called.
    TInputElementOppsett& f = window.addInputAltListe().add();
    TFrameInputAttr attr;
    // The change callback writes the editor's controls back into f. It runs when a pending change
    // is flushed, when the timer fires, or when focus leaves a control.
    AttributeEditor() { attr.FOnChange = [this] { attr.applyAttributes(f); }; }
    void show(TCtrlKind kind, std::u16string_view fmt) {
        f.setKind(kind);
        f.setInputFmt(fmt);
        // Kind and format are set before showAttributes so that the controls are filled from them.
        // Filling does not count as a pending change.
        attr.showAttributes(f);
        attr.show();
    }
    void typeLabel(const char* text) {
        attr.edLabel->selectAll();
        QTest::keyClicks(attr.edLabel, text);
        // Flushing at once applies the label without the one-second wait.
        attr.flushPending();
    }
    // The combo boxes are read by item data, not by shown text, so the tests compare against data
    // codes.
    static int value(QComboBox* c) { return c->currentData().toInt(); }
};

TEST_F(AttributeEditor, NumericFormatIsShownAndKept) {
    // "T2-h" shows as format 1, 2 decimals, sign 1 and zero-display 0.
    show(TCtrlKind::ckNum, u"T2-h");
    EXPECT_FALSE(attr.changePending());  // filling reports nothing
    EXPECT_TRUE(attr.pnNumerisk->isVisible());
    EXPECT_FALSE(attr.pnMaske->isVisible());
    EXPECT_EQ(value(attr.cbFormat), 1);
    EXPECT_EQ(value(attr.cbDesimaler), 2);
    EXPECT_EQ(value(attr.cbFortegn), 1);
    EXPECT_EQ(value(attr.cbVisNullverdi), 0);
    typeLabel("Beløp");
    EXPECT_EQ(f.labelText(), u"Beløp");
    EXPECT_EQ(f.inputFmt(), u"T2-h");
    // Editing only the label left the format string as "T2-h". Switching the format combo to 0 and
    // zero-display to 1 recomposes the string as "N2-".
    attr.cbFormat->setCurrentIndex(attr.cbFormat->findData(0));
    attr.cbVisNullverdi->setCurrentIndex(attr.cbVisNullverdi->findData(1));
    EXPECT_TRUE(attr.changePending());
    attr.flushPending();
    EXPECT_EQ(f.inputFmt(), u"N2-");
}

TEST_F(AttributeEditor, MaskDateAndPeriodFormats) {
    // The part before the braces fills the mask box, and the text inside the braces fills the
    // allowed-characters box.
    show(TCtrlKind::ckMask, u"##########{0123456789}");
    EXPECT_EQ(attr.edMaske->text(), "##########");
    EXPECT_EQ(attr.edLovligeTegn->text(), "0123456789");
    typeLabel("Kontonummer");
    EXPECT_EQ(f.inputFmt(), u"##########{0123456789}");

    show(TCtrlKind::ckDatetime, u"DD.MM.YY");
    EXPECT_EQ(attr.edDatomaske->text(), "DD.MM.YY");
    typeLabel("Dato");
    EXPECT_EQ(f.inputFmt(), u"DD.MM.YY");

    // "__ år  __ mnd" ticks years and months but not days.
    show(TCtrlKind::ckPeriod, u"__ år  __ mnd");
    EXPECT_TRUE(attr.chkAntAar->isChecked());
    EXPECT_TRUE(attr.chkMaaneder->isChecked());
    EXPECT_FALSE(attr.chkDager->isChecked());
    attr.chkMaaneder->setChecked(false);
    attr.chkDager->setChecked(true);
    attr.flushPending();
    // The rebuilt period format uses single spaces, so it does not keep the input's double space.
    EXPECT_EQ(f.inputFmt(), u"__ år __ dg");
}

TEST_F(AttributeEditor, ChoiceRowsWithAndWithoutMapping) {
    f.setKind(TCtrlKind::ckDropDown);
    // In "1=Ja" the two sides differ, so the grid shows "1" and "Ja". In "A=A" they are equal, so
    // the second column stays empty.
    f.setInputChoices({u"1=Ja", u"A=A"});
    attr.showAttributes(f);
    attr.show();
    QTableWidget* g = attr.grdValgliste;
    EXPECT_TRUE(attr.pnValg->isVisible());
    ASSERT_EQ(g->rowCount(), 3);  // the lines and an empty row to add to
    EXPECT_EQ(g->item(0, 0)->text(), "1");
    EXPECT_EQ(g->item(0, 1)->text(), "Ja");
    EXPECT_EQ(g->item(1, 0)->text(), "A");
    // A value with an empty second column is written back as value=value, so "A" and "B" become
    // "A=A" and "B=B".
    EXPECT_EQ(g->item(1, 1)->text(), "");
    // Editing the last row appends another.
    g->setItem(2, 0, new QTableWidgetItem("B"));
    EXPECT_EQ(g->rowCount(), 4);
    attr.flushPending();
    EXPECT_EQ(f.inputChoices(), (std::vector<std::u16string>{u"1=Ja", u"A=A", u"B=B"}));
    // Delete removes the current row.
    g->setFocus();
    g->setCurrentCell(0, 0);
    // Delete removes the current row, here "1=Ja".
    QTest::keyClick(g, Qt::Key_Delete);
    attr.flushPending();
    EXPECT_EQ(f.inputChoices(), (std::vector<std::u16string>{u"A=A", u"B=B"}));
}

TEST_F(AttributeEditor, AChangedKindShowsItsPanelsAndKeepsEveryControl) {
    show(TCtrlKind::ckText, u"");
    EXPECT_FALSE(attr.pnNumerisk->isVisible());
    // The maximum length is set while the kind is still text. It must survive the change to
    // numeric.
    attr.edMaxTegn->setValue(12);
    attr.cbElementtype->setCurrentIndex(attr.cbElementtype->findData(int(TCtrlKind::ckNum)));
    attr.flushPending();
    EXPECT_EQ(f.kind(), TCtrlKind::ckNum);
    EXPECT_TRUE(attr.pnNumerisk->isVisible());
    // The controls as they stood, not the kind's defaults.
    EXPECT_EQ(f.inputMaxLength(), 12);
    // The expected format is composed from the numeric combos as they stand at that moment, not
    // from the kind's defaults.
    EXPECT_EQ(f.inputFmt(), mirvo::ui::config::composeNumFmt({value(attr.cbFormat) == 1, value(attr.cbDesimaler),
                                                    value(attr.cbFortegn) == 1, value(attr.cbVisNullverdi) == 1}));
    // Every header choice maps to its field.
    attr.cbStatus->setCurrentIndex(attr.cbStatus->findData(int(mirvo::ui::config::TCtrlState::csReadonly)));
    attr.cbStdVerdiInput->setCurrentIndex(attr.cbStdVerdiInput->findData(1));
    attr.cbBruksomraade->setCurrentIndex(attr.cbBruksomraade->findData(0));
    attr.cbFeltjustering->setCurrentIndex(attr.cbFeltjustering->findData(1));
    attr.flushPending();
    EXPECT_EQ(f.state(), mirvo::ui::config::TCtrlState::csReadonly);
    EXPECT_TRUE(f.showInDefaultValuesDlg());
    EXPECT_TRUE(f.isDLLCalcField());
    EXPECT_EQ(f.inputAlign(), mirvo::ui::config::TAlignment::taRightJustify);
}

TEST_F(AttributeEditor, LeavingAControlAppliesAtOnce) {
    show(TCtrlKind::ckText, u"");
    attr.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&attr));
    // The window must be active first (see activateWindow above), otherwise setFocus would not
    // move keyboard focus.
    attr.edEnhetstekst->setFocus();
    QTest::keyClicks(attr.edEnhetstekst, "kr");
    EXPECT_TRUE(attr.changePending());
    // Moving focus to another control, and processing the focus events that follow, applies the
    // pending unit text without waiting for the timer.
    attr.edHjelpID->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(attr.changePending());
    EXPECT_EQ(f.unitText(), u"kr");
}

}  // namespace
}  // namespace mirvo::dlg
