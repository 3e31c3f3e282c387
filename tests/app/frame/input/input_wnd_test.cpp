// The input windows and frames on the standard configuration of data/ (and
// on copies of it changed for alternatives and hidden parts), offscreen.
#include "app/widgets/msgbox.h"
#include "app/frame/input/frame_input.h"
#include "app/frame/input/input_controls.h"
#include "app/frame/input/input_wnd.h"
#include "app/mng/data_mng.h"
#include "common/text/encoding.h"
#include "common/text/numtext.h"
#include "tests/support/widgets_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/source_dir.h"
#include "tests/support/configuration_file.h"
#include "app/ui/qt_text.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace mirvo::frame::input;
using namespace mirvo::mng;
using mirvo::ui::script::TOleVariant;
using mirvo::ui::script::variantText;
using mirvo::text::toUtf8;
using mirvo::frame::input::TFrameLoanInput;
using mirvo::frame::input::TFrameNblnInput;
using mirvo::frame::input::TFrameRammelaanInput;
using mirvo::test::dataFile;
using mirvo::test::TempDir;
namespace fs = std::filesystem;
namespace op = mirvo::ui::config;
namespace kf = mirvo::frame::input;

namespace {

using mirvo::ui::qs;

// Returns the alternative list of the place in product `product`'s window `window` whose first
// alternative has ID `id`, so a test can change the configuration before start() builds the data
// manager. A null place(i) is skipped, and if no place matches it throws runtime_error naming the
// ID.
op::TInputElementAltOppsettListe& placeOf(op::TProduktOppsettListe& cfg, int product, std::u16string_view window,
                                          std::u16string_view id) {
    op::TInputOppsett& w = cfg.itemById(product)->inputOppsettListe().itemByID(window);
    for (size_t i = 0; i < w.count(); ++i)
        if (auto* p = w.place(i); p && (*p)[0].ID() == id) return *p;
    throw std::runtime_error("no place " + toUtf8(id));
}

// Each test gets a fresh temporary directory, its own editable copy of the shipped configuration,
// and message boxes recorded instead of shown.
class InputWnd : public ::testing::Test {
protected:
    void SetUp() override {
        mirvo::test::ensureWidgetsApp();
        // Each box is stored as "caption | text" and answered with Ok. No dialog can block the
        // offscreen run, and tests can check that no error was raised.
        mirvo::widgets::setMsgResponder([this](const mirvo::widgets::TMsgBox& box) {
            boxes.push_back(box.caption + " | " + box.text);
            return QMessageBox::Ok;
        });
        // The configuration lives in its own object, so tests may change it through placeOf
        // between SetUp and start().
        cfg = std::make_unique<op::TProduktOppsettListe>(mirvo::test::shippedConfigurationReadOnly());
    }
    void TearDown() override {
        frame.reset();  // before the loans it shows
        mng.reset();
        // The responder captures `this`, so it is cleared before the fixture is destroyed.
        // Otherwise a box raised later would write into a freed fixture.
        mirvo::widgets::setMsgResponder({});
    }
    // The data manager over the (possibly changed) configuration; script
    // errors go to a logged box as in the program.
    void start() {
        // Defaults.xml and the Saker folder are inside the test's temporary directory, so saving
        // defaults touches nothing else. Script errors go through showError, and the responder set
        // in SetUp records them in boxes.
        mng = std::make_unique<TDataMng>(*cfg, dir / "Defaults.xml", dir / "Saker",
                                         [](const std::u16string& caption, const std::u16string& text) {
                                             mirvo::widgets::showError(nullptr, qs(caption), qs(text));
                                         });
    }
    // Builds the frame that matches the loan's product group at a fixed size of 520x700, then
    // attaches the loan. Each edited signal is counted in edits. Calling show again replaces the
    // earlier frame, which destroys it together with its connection.
    TFrameLoanInput& show(TProductData& loan) {
        frame = mirvo::frame::input::createInputFrame(loan);
        frame->resize(520, 700);
        frame->setLoan(&loan);
        QObject::connect(frame.get(), &TFrameLoanInput::edited, [this] { ++edits; });
        return *frame;
    }
    // Throws with the field's ID when either the section window or the field is missing, so a
    // wrong ID fails the test with a message instead of dereferencing null.
    TLabelAndField& field(std::u16string_view section, std::u16string_view id) {
        TWndElements* w = frame->sectionWnd(section);
        TLabelAndField* f = w ? w->inputFieldByID(id) : nullptr;
        if (!f) throw std::runtime_error("no field " + toUtf8(id));
        return *f;
    }
    // Throws runtime_error naming the ID when the section has no such item.
    static TDataItem& item(TProductData& loan, std::u16string_view section, std::u16string_view id) {
        TDataItem* i = loan.getSection(section)->getData(id);
        if (!i) throw std::runtime_error("no item " + toUtf8(id));
        return *i;
    }
    // Replaces a control's whole text the way a user would: give it focus, press Ctrl+A and
    // Delete, then type the text key by key. Each key then goes through the control's own editing
    // and change handling.
    static void typeInto(QWidget* w, const QString& text) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        QTest::keyClicks(w, text);
    }

    // Declared first, so it is destroyed last, after every member that may keep files inside it.
    TempDir dir;
    std::unique_ptr<op::TProduktOppsettListe> cfg;
    std::unique_ptr<TDataMng> mng;
    std::unique_ptr<TFrameLoanInput> frame;
    // Every message box shown during the test, as "caption | text".
    std::vector<QString> boxes;
    // Counts the frame's edited signals over the whole test. Replacing the frame with show() does
    // not reset it.
    int edits = 0;
};

// The control class a field kind is shown with.
bool controlFits(op::TCtrlKind kind, QWidget* w) {
    // Mask and period fields share TMalEdit, and radio-group and yes/no fields share
    // TRadioGroupEdit. Any other kind returns false, so a field of an unlisted kind fails the
    // check.
    switch (kind) {
        case op::TCtrlKind::ckText: return dynamic_cast<kf::TAlfaEdit*>(w);
        case op::TCtrlKind::ckNum: return dynamic_cast<kf::TNumEdit*>(w);
        case op::TCtrlKind::ckMask:
        case op::TCtrlKind::ckPeriod: return dynamic_cast<kf::TMalEdit*>(w);
        case op::TCtrlKind::ckDatetime: return dynamic_cast<kf::TDatetimeEdit*>(w);
        case op::TCtrlKind::ckDropDown: return dynamic_cast<kf::TDropDownMenuEdit*>(w);
        case op::TCtrlKind::ckRadioGroup:
        case op::TCtrlKind::ckYesNo: return dynamic_cast<kf::TRadioGroupEdit*>(w);
        case op::TCtrlKind::ckMemo: return dynamic_cast<kf::TMemoEdit*>(w);
        default: return false;
    }
}

}  // namespace

// Adds one loan for each configured product to the current case and checks every field of every
// section against its configuration element. A frame of the pgNedbetlaan group must be named
// "frameNblnInput"; every other group must be named "frameRmlnInput".
TEST_F(InputWnd, EveryProductShowsEachFieldWithItsControlLabelUnitHintAndValue) {
    start();
    for (size_t p = 0; p < cfg->count(); ++p) {
        TProductData& loan = mng->current().add(cfg->getProduktOppsett(p).ID());
        SCOPED_TRACE(toUtf8(loan.description()));
        TFrameLoanInput& f = show(loan);
        const bool nbln = loan.productGroup() == op::TProduktGruppe::pgNedbetlaan;
        EXPECT_EQ(f.objectName(), nbln ? "frameNblnInput" : "frameRmlnInput");
        EXPECT_EQ(f.accessibleName(), f.objectName());
        int checked = 0;
        for (size_t s = 0; s < loan.count(); ++s) {
            TDataSection& section = loan.getItem(s);
            TWndElements* w = f.sectionWnd(section.ID());
            ASSERT_NE(w, nullptr) << toUtf8(section.ID());
            // A new loan has no change rows, so change-array sections are checked only for being
            // empty.
            if (section.kind() == op::TWndKind::wkChangesArray) {
                EXPECT_TRUE(w->fields().empty());  // a new loan has no change rows
                continue;
            }
            for (TLabelAndField* lf : w->fields()) {
                const op::TInputElementOppsett& e = lf->field();
                SCOPED_TRACE(toUtf8(e.ID()));
                EXPECT_TRUE(controlFits(e.kind(), lf->fieldCtrl()));
                EXPECT_TRUE(lf->fieldCtrl()->objectName().endsWith(qs(e.ID())));
                EXPECT_EQ(lf->fieldCtrl()->accessibleName(), lf->fieldCtrl()->objectName());
                EXPECT_EQ(lf->labelCtrl()->text(), qs(e.labelText()));
                // The label and the field sit exactly at the configured coordinates and size.
                EXPECT_EQ(lf->labelCtrl()->pos(), QPoint(e.labelPos().X, e.labelPos().Y));
                EXPECT_EQ(lf->fieldCtrl()->geometry(),
                          QRect(e.inputPos().X, e.inputPos().Y, e.inputDim().w, e.inputDim().h));
                EXPECT_EQ(lf->unitCtrl()->text(), qs(e.unitText()));
                // The unit label is visible only when the element has unit text.
                EXPECT_EQ(lf->unitCtrl()->isVisibleTo(lf->contentPanel()), !e.unitText().empty());
                EXPECT_EQ(lf->fieldCtrl()->toolTip(), qs(e.hint()));
                EXPECT_EQ(lf->fieldCtrl()->property("helpKeyword").toString(), qs(e.helpID()));
                // The content panel is one pixel taller than the configured panel height.
                EXPECT_EQ(lf->contentPanel()->height(), e.panelDim().h + 1);
                // A field is readonly exactly when its state is csReadonly. In the value check
                // that follows, an empty item of a number field is expected to show "0"; every
                // other item must show its own text unchanged.
                EXPECT_EQ(lf->readonly(), e.state() == op::TCtrlState::csReadonly);
                // The control shows the item's value.
                EXPECT_EQ(variantText(lf->value().v), item(loan, section.ID(), e.ID()).valueText().empty() &&
                                                                  e.kind() == op::TCtrlKind::ckNum
                                                              ? u"0"
                                                              : item(loan, section.ID(), e.ID()).valueText());
                ++checked;
            }
        }
        // Requiring more than 10 checked fields per product keeps a frame that builds few or no
        // fields from passing without checks.
        EXPECT_GT(checked, 10);
        // Only pgNedbetlaan frames have the changes area and the detail buttons. The changes
        // header stays hidden while there are no rows, and pnDetails opens only after
        // btnVisDetaljer is clicked.
        if (nbln) {
            auto& n = static_cast<TFrameNblnInput&>(f);
            EXPECT_TRUE(f.area(u"Changes")->isVisibleTo(&f));
            EXPECT_TRUE(n.btnNyEndring()->isVisibleTo(&f));
            EXPECT_FALSE(n.changesHeader()->isVisibleTo(&f));
            EXPECT_TRUE(n.btnVisDetaljer()->isVisibleTo(&f));
            EXPECT_FALSE(f.findChild<QWidget*>("pnDetails")->isVisibleTo(&f));
            n.btnVisDetaljer()->click();
            EXPECT_TRUE(f.findChild<QWidget*>("pnDetails")->isVisibleTo(&f));
            EXPECT_TRUE(n.btnSkjulDetaljer()->isVisibleTo(&f));
            EXPECT_EQ(n.btnSkjulDetaljer()->text(), " Skjul detaljer");
        }
        // Each product's frame is destroyed before the next loan is shown.
        frame.reset();
    }
    // gtest evaluates the streamed message only when the expectation fails, that is when boxes is
    // not empty, so front() is never called on an empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
}

// Typing "750000" into LBELOP sets the item's text and puts "LBELOP=750000;" into the calculation
// string. The loan is then marked changed, and both the frame's edited signal and the case's
// FOnEditChange fire.
TEST_F(InputWnd, TypingIntoANumberFieldSetsTheItemAndTheCalculationText) {
    start();
    TProductData& loan = mng->current().add(1);
    show(loan);
    int caseEdits = 0;
    // Set after show(), so only the typing is counted.
    mng->current().FOnEditChange = [&](TDataItem*) { ++caseEdits; };
    QWidget* amount = field(u"Initial", u"LBELOP").fieldCtrl();
    typeInto(amount, "750000");
    EXPECT_EQ(item(loan, u"Initial", u"LBELOP").valueText(), u"750000");
    EXPECT_NE(loan.getCalcDataStr().find(u"LBELOP=750000;"), std::u16string::npos);
    EXPECT_TRUE(loan.changed());
    EXPECT_GT(edits, 0);
    EXPECT_GT(caseEdits, 0);
    // Leaving the field only regroups the text: no further edit.
    const int before = edits;
    // Losing focus reformats the text with digit grouping, giving "750 000", and the edit count
    // stays the same.
    amount->clearFocus();
    EXPECT_EQ(static_cast<QLineEdit*>(amount)->text(), "750 000");
    EXPECT_EQ(edits, before);
    // A value set by the data is shown, not reported back.
    item(loan, u"Initial", u"RNTSATS").setValue(TOleVariant::fromDouble(3.75));
    EXPECT_EQ(static_cast<QLineEdit*>(field(u"Initial", u"RNTSATS").fieldCtrl())->text(), "3,75");
    EXPECT_EQ(edits, before);
}

// The input formats are changed before start(). Under RNTSATS's "N2-" a minus sign is accepted and
// -3 is shown with two decimals as "-3,00". Under ETBLGBYR's "T0h" a zero is shown as empty text.
TEST_F(InputWnd, NumberFormatsSignDecimalsAndHiddenZero) {
    placeOf(*cfg, 1, u"Initial", u"RNTSATS")[0].setInputFmt(u"N2-");
    placeOf(*cfg, 1, u"Initial", u"ETBLGBYR")[0].setInputFmt(u"T0h");
    start();
    TProductData& loan = mng->current().add(1);
    show(loan);
    TLabelAndField& rate = field(u"Initial", u"RNTSATS");
    typeInto(rate.fieldCtrl(), "-12,5");
    EXPECT_DOUBLE_EQ(mirvo::ui::script::variantNumber(item(loan, u"Initial", u"RNTSATS").value().v), -12.5);
    rate.setValue(TOleVariant::fromDouble(-3));
    EXPECT_EQ(static_cast<QLineEdit*>(rate.fieldCtrl())->text(), "-3,00");
    TLabelAndField& fee = field(u"Initial", u"ETBLGBYR");
    fee.setValue(TOleVariant::fromDouble(0));
    EXPECT_EQ(static_cast<QLineEdit*>(fee.fieldCtrl())->text(), "");
    fee.setValue(TOleVariant::fromText(u"abc"));  // no number: shows 0 (hidden here)
    EXPECT_DOUBLE_EQ(mirvo::ui::script::variantNumber(fee.value().v), 0);
}

// LBELOP gains a second, visible alternative, LBELOPX, copied from it with another label. LOPETIDY
// gains a hidden one, LOPETIDX. Only the place with a visible extra alternative gets a label
// chooser.
TEST_F(InputWnd, AlternativesShowAChooserAndSwitchTheActiveItem) {
    {
        op::TInputElementAltOppsettListe& place = placeOf(*cfg, 1, u"Initial", u"LBELOP");
        op::TInputElementOppsett& alt = place.add();
        alt.assign(place[0]);
        alt.setID(u"LBELOPX");
        alt.setLabelText(u"Utbetalt beløp");
        // A second alternative that is hidden leaves a plain row with a label.
        op::TInputElementAltOppsettListe& years = placeOf(*cfg, 1, u"Initial", u"LOPETIDY");
        op::TInputElementOppsett& hidden = years.add();
        hidden.assign(years[0]);
        hidden.setID(u"LOPETIDX");
        hidden.setState(op::TCtrlState::csHide);
    }
    start();
    TProductData& loan = mng->current().add(1);
    show(loan);
    TWndElements& w = *frame->sectionWnd(u"Initial");
    TLabelAndFieldExt* place = nullptr;
    TLabelAndFieldExt* yearsPlace = nullptr;
    // Only extended places (TLabelAndFieldExt) carry alternatives, so the section's items are
    // searched with dynamic_cast.
    for (size_t i = 0; i < w.count(); ++i)
        if (auto* p = dynamic_cast<TLabelAndFieldExt*>(&w.item(i))) {
            if (p->place()[0].ID() == u"LBELOP") place = p;
            if (p->place()[0].ID() == u"LOPETIDY") yearsPlace = p;
        }
    ASSERT_TRUE(place && yearsPlace);
    EXPECT_TRUE(place->hasAlternatives());
    ASSERT_NE(place->labelChoicesEdit(), nullptr);
    EXPECT_EQ(place->labelChoicesEdit()->count(), 2);
    EXPECT_EQ(place->labelChoicesEdit()->itemText(1), "Utbetalt beløp");
    // The chooser takes focus only when clicked.
    EXPECT_EQ(place->labelChoicesEdit()->focusPolicy(), Qt::ClickFocus);
    EXPECT_FALSE(place->activeAlt()->labelCtrl()->isVisibleTo(place->contentPanel()));
    EXPECT_EQ(place->activeAlt()->ID(), u"LBELOP");
    EXPECT_EQ(place->contentPanel()->sizeHint().height(), 24);  // one row of 23 + 1

    EXPECT_FALSE(yearsPlace->hasAlternatives());
    EXPECT_TRUE(yearsPlace->activeAlt()->labelCtrl()->isVisibleTo(yearsPlace->contentPanel()));

    // Setting the index acts like a user's pick. The active item switches, so the calculation
    // string drops LBELOP and carries LBELOPX with 2000000.
    place->labelChoicesEdit()->setCurrentIndex(1);  // as the user picks it
    EXPECT_EQ(place->activeAlt()->ID(), u"LBELOPX");
    EXPECT_FALSE(item(loan, u"Initial", u"LBELOP").active());
    EXPECT_TRUE(item(loan, u"Initial", u"LBELOPX").active());
    const std::u16string calc = loan.getCalcDataStr();
    // "LBELOP=" does not occur inside "LBELOPX=", because the X comes before the "=". So this
    // search shows that the inactive item is left out.
    EXPECT_EQ(calc.find(u"LBELOP="), std::u16string::npos) << toUtf8(calc);
    EXPECT_NE(calc.find(u"LBELOPX=2000000;"), std::u16string::npos) << toUtf8(calc);
    EXPECT_GT(edits, 0);

    // Shown again, the place opens on the active alternative; a caption
    // change reaches the chooser line.
    frame->setLoan(&loan);
    // setLoan builds the places again, so the place is looked up anew rather than reusing the
    // earlier pointer.
    TLabelAndFieldExt* again = nullptr;
    TWndElements& w2 = *frame->sectionWnd(u"Initial");
    for (size_t i = 0; i < w2.count(); ++i)
        if (auto* p = dynamic_cast<TLabelAndFieldExt*>(&w2.item(i)); p && p->place()[0].ID() == u"LBELOP") again = p;
    ASSERT_NE(again, nullptr);
    // The rebuilt place opens on the alternative that is active on the item, index 1.
    EXPECT_EQ(again->activeAltInx(), 1);
    // A caption set on the item updates the chooser's entry for it.
    item(loan, u"Initial", u"LBELOPX").setCaption(u"Netto utbetalt");
    EXPECT_EQ(again->labelChoicesEdit()->itemText(1), "Netto utbetalt");
}

// Each click on btnNyEndring adds a change row. The rows are kept in date order, with an undated
// row last, and the window's layout follows the same order.
TEST_F(InputWnd, ChangeRowsAreAddedRemovedAndKeptInDateOrder) {
    start();
    TProductData& loan = mng->current().add(1);
    auto& f = static_cast<TFrameNblnInput&>(show(loan));
    auto& rows = dynamic_cast<TChangeWndElements&>(*f.sectionWnd(u"Changes"));
    f.btnNyEndring()->click();
    EXPECT_TRUE(f.changesHeader()->isVisibleTo(&f));
    ASSERT_EQ(rows.count(), 1u);
    // A new row starts on the window's first field, RNTSATS, labelled "Ny rentesats" in its
    // chooser.
    EXPECT_EQ(rows.row(0)->ID(), u"RNTSATS");  // the window's first field
    EXPECT_EQ(rows.row(0)->labelChoicesEdit()->currentText(), "Ny rentesats");
    EXPECT_EQ(rows.row(0)->delBtnCtrl()->text(), "X");

    // Rows move when their dates change, so each call looks the row up again by its current index.
    auto date = [&](size_t i) { return rows.row(i)->dateCtrl(); };
    typeInto(date(0), "01.03.2025");
    f.btnNyEndring()->click();
    typeInto(date(1), "01.06.2025");
    f.btnNyEndring()->click();
    // The third row's date is cleared with keys, so it keeps an empty date and sorts after the
    // dated rows.
    date(2)->setFocus();
    QTest::keyClick(date(2), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(date(2), Qt::Key_Delete);  // the third row without date
    ASSERT_EQ(rows.count(), 3u);
    auto* section = static_cast<TChangesDataSection*>(loan.getSection(u"Changes"));
    auto dates = [&] {
        std::vector<std::u16string> d;
        for (size_t i = 0; i < section->count(); ++i) d.push_back(static_cast<TChangeDataItem&>(section->getItem(i)).date());
        return d;
    };
    EXPECT_EQ(dates(), (std::vector<std::u16string>{u"01.03.2025", u"01.06.2025", u""}));

    // Mark the third row by its value, then date it between the others.
    typeInto(rows.row(2)->fieldCtrl(), "7");
    // The value 7 lets the test find the row again. Dated 01.04.2025, it moves to index 1, between
    // the other two.
    typeInto(date(2), "01.04.2025");
    EXPECT_EQ(dates(), (std::vector<std::u16string>{u"01.03.2025", u"01.04.2025", u"01.06.2025"}));
    EXPECT_EQ(rows.row(1)->changeDate(), u"01.04.2025");
    EXPECT_EQ(variantText(rows.row(1)->value().v), u"7");
    // After the move, each item and its row control still point to each other.
    EXPECT_EQ(section->getItem(1).control(), rows.row(1));
    // The window shows the rows in the same order.
    EXPECT_LT(rows.wnd()->layout()->indexOf(rows.row(0)->contentPanel()),
              rows.wnd()->layout()->indexOf(rows.row(1)->contentPanel()));

    // The first row moves to the end.
    typeInto(date(0), "01.01.2026");
    // Dating the first row 01.01.2026 moves it to the end.
    EXPECT_EQ(dates(), (std::vector<std::u16string>{u"01.04.2025", u"01.06.2025", u"01.01.2026"}));
    // Each change is written as its date (ENDRDTO) followed by its field, starting with the
    // earliest.
    EXPECT_NE(loan.getCalcDataStr().find(u"ENDRDTO=01.04.2025;RNTSATS=7;"), std::u16string::npos)
        << toUtf8(loan.getCalcDataStr());

    // Another field for a row: its control follows the field's kind.
    rows.row(0)->labelChoicesEdit()->setCurrentIndex(rows.row(0)->labelChoicesEdit()->findText("Avdragsfri"));
    // Choosing "Avdragsfri" changes the row's item to AVDRAGFRI and replaces its control with a
    // radio group. Clicking "valg0" stores "1".
    EXPECT_EQ(section->getItem(0).id(), u"AVDRAGFRI");
    EXPECT_TRUE(dynamic_cast<kf::TRadioGroupEdit*>(rows.row(0)->fieldCtrl()));
    rows.row(0)->fieldCtrl()->findChild<QRadioButton*>("valg0")->click();
    EXPECT_EQ(section->getItem(0).valueText(), u"1");

    // Deleting a row removes its item.
    rows.row(1)->delBtnCtrl()->click();
    // Deleting the middle row removes its 01.06.2025 item and its row.
    EXPECT_EQ(dates(), (std::vector<std::u16string>{u"01.04.2025", u"01.01.2026"}));
    EXPECT_EQ(rows.count(), 2u);
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
}

// Showing a product's defaults opens the frame in wmDefaultsInput. The changes area is hidden, the
// details are always open with no show or hide buttons, and help keywords get the "_Default"
// suffix.
TEST_F(InputWnd, DefaultValuesModeShowsTheOfferedFieldsAndWritesTheProductDefaults) {
    start();
    TProductData& defaults = *mng->defaults().itemByID(1);
    auto& f = static_cast<TFrameNblnInput&>(show(defaults));
    EXPECT_EQ(f.mode(), TWndMode::wmDefaultsInput);
    EXPECT_FALSE(f.area(u"Changes")->isVisibleTo(&f));
    EXPECT_TRUE(f.findChild<QWidget*>("pnDetails")->isVisibleTo(&f));
    EXPECT_FALSE(f.btnVisDetaljer()->isVisibleTo(&f));
    EXPECT_FALSE(f.btnSkjulDetaljer()->isVisibleTo(&f));
    TWndElements& w = *f.sectionWnd(u"Initial");
    EXPECT_EQ(w.inputFieldByID(u"KUNDENAVN"), nullptr);  // not offered in the dialog
    TLabelAndField& amount = field(u"Initial", u"LBELOP");
    EXPECT_EQ(amount.fieldCtrl()->property("helpKeyword").toString(), "hlpLBELOP_Default");
    EXPECT_FALSE(amount.readonly());
    typeInto(amount.fieldCtrl(), "1500000");
    EXPECT_EQ(item(defaults, u"Initial", u"LBELOP").valueText(), u"1500000");
    // A new loan of the case starts with the new default.
    mng->defaults().save();
    // After defaults().save(), a loan added to the case starts from the saved default of 1500000.
    TProductData& loan = mng->current().add(1);
    EXPECT_EQ(item(loan, u"Initial", u"LBELOP").valueText(), u"1500000");
}

// In normal input a readonly field has the grey base colour (231, 239, 245) and ClickFocus. Once
// setShowInDefaultValuesDlg is on, the same field is editable and white in the defaults dialog.
TEST_F(InputWnd, ReadonlyFieldsAreGreyAndEditableOnlyInTheDefaultsDialog) {
    placeOf(*cfg, 1, u"Initial", u"LNTYPE")[0].setShowInDefaultValuesDlg(true);
    start();
    TProductData& loan = mng->current().add(1);
    show(loan);
    TLabelAndField& type = field(u"Initial", u"LNTYPE");
    EXPECT_TRUE(type.visible());
    EXPECT_TRUE(type.readonly());
    EXPECT_EQ(type.fieldCtrl()->palette().color(QPalette::Base), QColor(231, 239, 245));
    EXPECT_EQ(type.fieldCtrl()->focusPolicy(), Qt::ClickFocus);  // skipped by Tab
    // The loan's frame is destroyed before the defaults frame is built, so field() finds the field
    // in the new frame.
    frame.reset();
    show(*mng->defaults().itemByID(1));
    TLabelAndField& def = field(u"Initial", u"LNTYPE");
    EXPECT_FALSE(def.readonly());
    EXPECT_EQ(def.fieldCtrl()->palette().color(QPalette::Base), QColor(Qt::white));
}

// Product 4's Part3 has every place hidden, so its area is hidden, while parts 1 to 8 otherwise
// show with their titles. The trailing space in "Tilleggsbevilgning 2 " must match the label text
// exactly.
TEST_F(InputWnd, FrameworkLoanFrameShowsPartsWithVisibleFields) {
    {
        op::TInputOppsett& part3 = cfg->itemById(4)->inputOppsettListe().itemByID(u"Part3");
        for (size_t i = 0; i < part3.count(); ++i)
            if (auto* p = part3.place(i)) (*p)[0].setState(op::TCtrlState::csHide);
    }
    start();
    TProductData& loan = mng->current().add(4);
    auto& f = static_cast<TFrameRammelaanInput&>(show(loan));
    const char* titles[] = {"Ordinær bevilgning", "Tilleggsbevilgning", "Tilleggsbevilgning 2 ", "Utnyttelsesprovisjon",
                            "Trapperente", "Overtrekk", "Kontohold", "Beregn for utnyttelsesgrader"};
    for (int i = 1; i <= 8; ++i) {
        const std::u16string part = u"Part" + mirvo::text::intText(i);
        SCOPED_TRACE(i);
        QWidget* area = f.area(part);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->isVisibleTo(&f), i != 3);
        // Each part's title is the QLabel inside the panel named pnPart<n>Tittel.
        auto* title = f.findChild<QWidget*>(QString("pnPart%1Tittel").arg(i))->findChild<QLabel*>();
        EXPECT_EQ(title->text(), QString::fromUtf8(titles[i - 1]));
    }
    typeInto(field(u"Part1", u"ORDBEVILGNING").fieldCtrl(), "800000");
    EXPECT_NE(loan.getCalcDataStr().find(u"ORDBEVILGNING=800000;"), std::u16string::npos);
    // clear() detaches every item from its control and hides the frame.
    f.clear();
    EXPECT_EQ(item(loan, u"Part1", u"ORDBEVILGNING").control(), nullptr);  // detached
    EXPECT_FALSE(f.isVisible());
}

TEST_F(InputWnd, ScriptErrorIsShownAndTheEditStays) {
    // LBELOP's event script throws on "change", so a single typed key raises the error.
    placeOf(*cfg, 1, u"Initial", u"LBELOP")[0].setEventScript(u"if (event == \"change\") throw new Error(\"feil\");");
    start();
    TProductData& loan = mng->current().add(1);
    show(loan);
    // The script error shows up as a recorded box naming the field, and the typed value "9" is
    // still stored on the item.
    typeInto(field(u"Initial", u"LBELOP").fieldCtrl(), "9");
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.front().contains("Scriptfeil i felt \"LBELOP\"")) << boxes.front().toStdString();
    EXPECT_EQ(item(loan, u"Initial", u"LBELOP").valueText(), u"9");
}

// A standard window built straight from configuration in wmDesigning mode makes one element per
// configured place. Every field is visible and readonly but not grey, and the spaced line at item
// 1 throws EData when asked to hide.
TEST_F(InputWnd, DesignViewDrawsEveryElementReadOnly) {
    start();
    QWidget panel;
    panel.resize(480, 600);
    op::TInputOppsett& window = cfg->itemById(1)->inputOppsettListe().itemByID(u"Initial");
    auto wnd = TWndElements::create(op::TWndKind::wkStd, &panel, TWndMode::wmDesigning);
    wnd->initCfgSetupSync(window);
    EXPECT_EQ(wnd->count(), window.count());
    for (TLabelAndField* lf : wnd->fields()) {
        EXPECT_TRUE(lf->visible());
        EXPECT_TRUE(lf->readonly());
        EXPECT_NE(lf->fieldCtrl()->palette().color(QPalette::Base), QColor(231, 239, 245));
    }
    auto* line = dynamic_cast<TSpacedLine*>(&wnd->item(1));
    ASSERT_NE(line, nullptr);
    EXPECT_THROW(line->setVisible(false), EData);
    // A change-array window in design mode shows one sample row, with "Endr.dato" in its date and
    // a disabled delete button.
    auto changes = TWndElements::create(op::TWndKind::wkChangesArray, &panel, TWndMode::wmDesigning);
    changes->initCfgSetupSync(cfg->itemById(1)->inputOppsettListe().itemByID(u"Changes"));
    auto* row = static_cast<TChangeWndElements&>(*changes).row(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->dateCtrl()->text(), "Endr.dato");
    EXPECT_FALSE(row->delBtnCtrl()->isEnabled());
}

// loadFromConfig throws EData both for a place whose panel flow is flAuto and for an element of
// kind ckPanel. FAIL() after each call fails the test if nothing is thrown.
TEST_F(InputWnd, UnknownElementsAndFlowsFail) {
    start();
    QWidget panel;
    op::TInputOppsett window;
    window.addInputAltListe().add().setPanelFlow(op::TFlowKind::flAuto);
    auto wnd = TWndElements::create(op::TWndKind::wkStd, &panel, TWndMode::wmNormalInput);
    try {
        wnd->loadFromConfig(window);
        FAIL();
    } catch (const EData& e) {
        EXPECT_EQ(e.message(), u"Ikke implementert!");
    }
    op::TInputOppsett other;
    auto& e = other.addInputAltListe().add();
    e.setKind(op::TCtrlKind::ckPanel);
    try {
        wnd->loadFromConfig(other);
        FAIL();
    } catch (const EData& ex) {
        EXPECT_EQ(ex.message(), u"Ukjent type element! (11");
    }
}
