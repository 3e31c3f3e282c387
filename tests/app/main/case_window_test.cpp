// The main window over a real case: loans of every standard product, edits
// that recompute, the whole-case calculation, saving and reopening, the
// question before a case is dropped, the loan list's messages and the
// default values dialog.
#include <gtest/gtest.h>
#include "tests/support/annuity.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <fstream>

#include <cmath>
#include <map>

#include "app/dlg/form_std_verdi.h"
#include "app/frame/frame_reports.h"
#include "app/frame/input/frame_input.h"
#include "app/frame/input/input_wnd.h"
#include "app/frame/laan_list.h"
#include "app/main/main_mng.h"
#include "app/mng/mirvo_dll.h"
#include "app/ui/fmt/numtext.h"
#include "app/widgets/file_dlg.h"
#include "app/widgets/msgbox.h"
#include "common/text/encoding.h"
#include "tests/app/main/main_window_fixture.h"

namespace mirvo::main {
namespace {

using mirvo::ui::script::TOleVariant;
using mirvo::test::makeMainWindow;
using mirvo::ui::config::TProduktGruppe;
namespace fs = std::filesystem;

// The input windows as the case sees them: one control per field, whose
// value the test "types".
struct TTypedControl : mirvo::mng::TDataControl {
    // The field id the section asked for; findControl sets it on creation, so the section finds
    // this control again under the same id.
    std::u16string id;
    // Starts empty and is set only by type() right before editChanged, so the section reads back
    // exactly the typed text.
    TOleVariant value;
    std::u16string controlID() const override { return id; }
    TOleVariant controlValue() const override { return value; }
    // The show calls are ignored: this control only feeds values in, and nothing the section
    // displays is recorded or checked.
    void showValue(const TOleVariant&) override {}
    void showReadonly(bool) override {}
    void showCaption(std::u16string_view) override {}
    void showVisible(bool) override {}
};

// Stands in for an input window during a single edit: attached, used for one editChanged, then
// detached and destroyed when type() returns.
struct TTypingWindow : mirvo::mng::TSectionWindow {
    std::map<std::u16string, std::unique_ptr<TTypedControl>> controls;
    std::vector<std::unique_ptr<TTypedControl>> rows;
    mirvo::mng::TDataControl* findControl(std::u16string_view id) override {
        // operator[] inserts an empty slot for an unseen id, so each id gets one control that
        // later lookups on the same window reuse.
        auto& c = controls[std::u16string(id)];
        if (!c) {
            c = std::make_unique<TTypedControl>();
            c->id = id;
        }
        return c.get();
    }
    // Row controls are kept only so their pointers stay valid while the window is attached;
    // nothing looks them up afterwards.
    mirvo::mng::TDataControl* addRowControl(mirvo::mng::TChangeDataItem&) override {
        rows.push_back(std::make_unique<TTypedControl>());
        return rows.back().get();
    }
    void moveRow(size_t, size_t) override {}
};

// Ctrl+A then Delete clears the field first, so the text replaces the old value instead of being
// appended, and every keystroke goes through the widget's own key handling.
void typeInto(QWidget* w, const QString& text) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    QTest::keyClicks(w, text);
}

// Types a value into a field of a loan: into the input frame showing it, or,
// for a loan not shown, as an input window would.
void type(mirvo::mng::TProductData& loan, std::u16string_view section, std::u16string_view id, std::u16string_view text) {
    // ASSERT_* may only be used in a void function; a failed one ends the test step and returns
    // from type() early.
    mirvo::mng::TDataSection* s = loan.getSection(section);
    ASSERT_NE(s, nullptr);
    // A section whose window is a TWndElements is on screen, so the value is typed into its field
    // and the frame's own change handling runs.
    if (auto* shown = dynamic_cast<mirvo::frame::input::TWndElements*>(s->window())) {
        mirvo::frame::input::TLabelAndField* f = shown->inputFieldByID(id);
        ASSERT_NE(f, nullptr) << mirvo::text::toUtf8(id);
        typeInto(f->fieldCtrl(), QString::fromStdU16String(std::u16string(text)));
        return;
    }
    // Otherwise a TTypingWindow is attached just for this edit.
    TTypingWindow w;
    s->attachWindow(&w);
    // at() throws if attaching did not request a control with this id, so a misspelt id stops the
    // test instead of editing nothing.
    TTypedControl& c = *w.controls.at(std::u16string(id));
    c.value = TOleVariant::fromText(text);
    // Reports the change the way an input window would, passing the control whose value the
    // section then reads.
    s->editChanged(c);
    // Detaching before w goes out of scope leaves the section without a pointer to the destroyed
    // window.
    s->attachWindow(nullptr);
}

// Key figures are shown with spaces or non-breaking spaces (U+00A0) between thousands; both are
// removed before the program's own number reader parses the text.
double number(const QString& text) {
    QString t = text.trimmed();
    t.remove(' ');
    t.remove(QChar(0xA0));
    return mirvo::ui::fmt::readNumber(t.toStdU16String());
}

// The key figure under a caption; empty when it is not shown.
QString keyFigure(mirvo::frame::TFrameReports& f, const QString& caption) {
    // Captions are shown with a trailing colon, so "Terminbeløp" matches "Terminbeløp:"; the first
    // match wins, and an empty string means no such figure, which callers test with isEmpty.
    for (int i = 0; i < f.keyFigureCount(); ++i)
        if (f.keyFigureCaption(i) == caption + ":") return f.keyFigureText(i).trimmed();
    return {};
}

using mirvo::test::TBoxes;

// Answers the file dialogs with a name.
struct TFileAnswers {
    // Each request in order, so a test can count whether a file dialog opened at all.
    std::vector<mirvo::widgets::TFileDlgRequest> asked;
    // Returned to every dialog; an empty answer acts as a cancelled dialog, as the save-changes
    // test uses it.
    QString answer;
    TFileAnswers() {
        // The responder captures this, so the object has to outlive every dialog it answers.
        mirvo::widgets::setFileDlgResponder([this](const mirvo::widgets::TFileDlgRequest& r) {
            asked.push_back(r);
            return answer;
        });
    }
    // Removes the responder so a later dialog cannot call a lambda that points into a destroyed
    // object.
    ~TFileAnswers() { mirvo::widgets::setFileDlgResponder({}); }
};

// Config ID of the nth product in a group, or -1 when there are not that many.
int32_t productOf(TProduktGruppe g, int nth = 0) {
    auto& cfg = mirvo::ui::config::produktOppsett();
    for (size_t i = 0; i < cfg.count(); ++i)
        if (cfg[i].produktgruppe() == g && nth-- == 0) return cfg[i].ID();
    return -1;
}

TEST(CaseWindow, EveryStandardProductCalculatesAndAnEditUpdatesKeyFiguresAndGrid) {
    TBoxes boxes;
    auto h = makeMainWindow();
    TformMain& w = *h->window;
    mirvo::frame::TLaanListCtrlMng& list = w.laanList();
    // A fresh main window holds one loan in both the list and the case, and nothing counts as
    // changed yet.
    ASSERT_EQ(list.count(), 1);
    ASSERT_EQ(w.sak().count(), 1u);
    EXPECT_FALSE(w.caseChanged());

    auto& cfg = mirvo::ui::config::produktOppsett();
    // The product choice offers every standard product: "ID=description".
    std::vector<std::u16string> offered;
    list.FOnGetProductList(offered);
    // One offered entry per configured product, in configuration order.
    ASSERT_EQ(offered.size(), cfg.count());
    EXPECT_EQ(offered[0], u"1=Annuitetslån");
    for (size_t p = 0; p < cfg.count(); ++p) {
        const auto& product = cfg[p];
        SCOPED_TRACE(QString::fromStdU16String(product.beskrivelse()).toStdString());
        // Switches the one entry to each product in turn; each must be calculated without error,
        // reported as "OK".
        list.chooseProduct(list.getItem(0), product.ID());
        EXPECT_EQ(w.sak().getItem(0).productID(), product.ID());
        EXPECT_EQ(list.getItem(0).beskrivelse(), product.beskrivelse());
        EXPECT_EQ(list.getItem(0).errorMsg(), u"OK");
        // Only a pgNedbetlaan product fills key figures and a grid with more than one row; any
        // other leaves the key figures hidden and the rpEffrnt page active.
        if (product.produktgruppe() == TProduktGruppe::pgNedbetlaan) {
            EXPECT_GT(w.frameReports().keyFigureCount(), 0);
            EXPECT_GT(w.frameReports().grid(mirvo::frame::rpNedbet)->rowCount(), 1);
        } else {
            EXPECT_EQ(w.frameReports().activePageIndex(), mirvo::frame::rpEffrnt);
            EXPECT_FALSE(w.frameReports().keyFiguresVisible());
        }
    }
    // None of the product switches may show a message box.
    EXPECT_TRUE(boxes.shown.empty());

    // An annuity loan: 1 000 000 over 20 years at 5 %, then 10 years.
    list.chooseProduct(list.getItem(0), productOf(TProduktGruppe::pgNedbetlaan));
    // Taken after the product change, so the reference is to the loan the case now holds.
    mirvo::mng::TProductData& loan = w.sak().getItem(0);
    type(loan, u"Initial", u"ETBLGBYR", u"0");
    type(loan, u"Initial", u"LBELOP", u"1000000");
    type(loan, u"Initial", u"RNTSATS", u"5");
    type(loan, u"Initial", u"LOPETIDY", u"20");
    EXPECT_EQ(list.getItem(0).laanebelop(), 1000000);  // "LBELOP" refreshes the list entry
    // The list entry shows the amount with spaces between thousands and a ",-" ending, and the
    // rate with a "%" sign.
    EXPECT_EQ(list.getItem(0).frame()->txBelop->text(), "1 000 000,-");
    EXPECT_EQ(list.getItem(0).frame()->txRente->text(), "5%");
    mirvo::frame::TFrameReports& f = w.frameReports();
    f.setActivePageIndex(mirvo::frame::rpNedbet);  // the framework loan left its own tab active
    const QString term20 = keyFigure(f, "Terminbeløp");
    ASSERT_FALSE(term20.isEmpty());
    // 20 years of monthly terms is 240; a tolerance of 1.0 absorbs the rounding of the displayed
    // text.
    EXPECT_NEAR(number(term20), mirvo::test::monthlyAnnuity(1000000, 5, 240), 1.0);
    QTableWidget* grid = f.grid(mirvo::frame::rpNedbet);
    // Remembered so the shorter term can be shown to shrink the schedule.
    const int rows20 = grid->rowCount();
    // At least one row per term; extra rows are allowed.
    EXPECT_GE(rows20, 240);
    type(loan, u"Initial", u"LOPETIDY", u"10");
    EXPECT_NEAR(number(keyFigure(f, "Terminbeløp")), mirvo::test::monthlyAnnuity(1000000, 5, 120), 1.0);
    EXPECT_LT(grid->rowCount(), rows20);
    EXPECT_GE(grid->rowCount(), 120);
    // Typed edits alone mark the case as changed.
    EXPECT_TRUE(w.caseChanged());
}

TEST(CaseWindow, SecondLoanAndTheWholeCaseCalculation) {
    TBoxes boxes;
    auto h = makeMainWindow();
    TformMain& w = *h->window;
    mirvo::frame::TFrameReports& f = w.frameReports();
    // The pnSamlet panel is hidden while the case has one loan and shown once a second one is
    // added.
    EXPECT_TRUE(f.findChild<QWidget*>("pnSamlet")->isHidden());
    // The menu action adds the loan and selects it, at index 1.
    w.action("actionSakLeggTil")->trigger();
    ASSERT_EQ(w.sak().count(), 2u);
    ASSERT_EQ(w.laanList().count(), 2);
    EXPECT_EQ(w.laanList().selectedIndex(), 1);
    EXPECT_TRUE(w.caseChanged());  // a loan added is a change
    EXPECT_FALSE(f.findChild<QWidget*>("pnSamlet")->isHidden());
    // The "+" entry adds a third loan and selects it; its delete button
    // removes it again and the new last entry is selected.
    QTest::mouseClick(w.laanList().addEntry(), Qt::LeftButton);
    ASSERT_EQ(w.sak().count(), 3u);
    EXPECT_EQ(w.laanList().selectedIndex(), 2);
    w.laanList().getItem(2).frame()->btnDelete->click();
    // Processes pending deferred deletions so the checks below see the list after any deleteLater
    // caused by the click.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.sak().count(), 2u);
    EXPECT_EQ(w.laanList().selectedIndex(), 1);
    // The remaining second entry is numbered "2 :".
    EXPECT_EQ(w.laanList().getItem(1).frame()->txNr->text(), "2 :");
    type(w.sak().getItem(1), u"Initial", u"LBELOP", u"300000");
    // Turning on the whole-case calculation calculates both loans, shows key figures and hides the
    // rpTermbelop page.
    f.setSamletBeregning(true);
    EXPECT_TRUE(w.laanList().multiCalculationEnabled());
    EXPECT_EQ(w.laanList().getItem(0).errorMsg(), u"OK");
    EXPECT_EQ(w.laanList().getItem(1).errorMsg(), u"OK");
    EXPECT_GT(f.keyFigureCount(), 0);
    EXPECT_FALSE(f.getTabPageVisible(mirvo::frame::rpTermbelop));

    // The framework-loan product is refused while the case has two loans.
    w.laanList().chooseProduct(w.laanList().getItem(0), productOf(TProduktGruppe::pgRammelaan));
    // The refusal is exactly one warning box, and the loan keeps its pgNedbetlaan group.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Advarsel!");
    EXPECT_TRUE(boxes.shown[0].text.startsWith("Kan ikke velge et rammekredittprodukt"));
    EXPECT_EQ(w.sak().getItem(0).productGroup(), TProduktGruppe::pgNedbetlaan);

    // Deleting the selected last entry selects the new last one; deleting
    // the only one adds a new loan at once.
    w.laanList().getItem(1).frame()->btnDelete->click();
    EXPECT_EQ(w.sak().count(), 1u);
    EXPECT_EQ(w.laanList().selectedIndex(), 0);
    EXPECT_TRUE(f.findChild<QWidget*>("pnSamlet")->isHidden());
    // Deleting the only loan leaves one loan: the list replaces it with a new one and selects it.
    w.laanList().deleteItem(w.laanList().getItem(0));
    EXPECT_EQ(w.sak().count(), 1u);
    EXPECT_EQ(w.laanList().count(), 1);
    EXPECT_EQ(w.laanList().selectedIndex(), 0);
}

TEST(CaseWindow, FrameworkLoanCaseIsOneLoanWithItsMessageShown) {
    TBoxes boxes;
    auto h = makeMainWindow();
    TformMain& w = *h->window;
    mirvo::frame::TLaanListCtrlMng& list = w.laanList();
    // A pgNedbetlaan case offers the "+" entry.
    EXPECT_NE(list.addEntry(), nullptr);
    list.chooseProduct(list.getItem(0), productOf(TProduktGruppe::pgRammelaan));
    // Switching to a framework product puts the list in single-loan mode.
    EXPECT_FALSE(list.severalLoansMode());
    EXPECT_EQ(list.addEntry(), nullptr);  // no "+" entry
    EXPECT_TRUE(list.getItem(0).frame()->btnDelete->isHidden());
    EXPECT_TRUE(list.getItem(0).frame()->txNr->isHidden());
    EXPECT_FALSE(list.msgPanel()->isHidden());  // always visible for one loan
    EXPECT_FALSE(w.action("actionSakLeggTil")->isEnabled());
    // Calling addLoan directly, past the disabled action, is still refused with a box, and the
    // case keeps one loan.
    w.addLoan();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Kan bare legge til flere lån i en sak med nedbetalingslån!");
    EXPECT_EQ(w.sak().count(), 1u);
}

TEST(CaseWindow, ABadLoanShowsTheLibraryErrorInTheMessageColumn) {
    TBoxes boxes;
    auto h = makeMainWindow();
    TformMain& w = *h->window;
    mirvo::frame::TLaanListCtrlMng& list = w.laanList();
    EXPECT_TRUE(list.msgPanel()->isHidden());  // all well: no column
    mirvo::mng::TProductData& loan = w.sak().getItem(0);
    // An amount of 0 makes the calculation fail.
    type(loan, u"Initial", u"LBELOP", u"0");
    // The library's own text for the same input.
    mirvo::mng::TNedbetLaan lib;
    lib.setInput(w.mainMng().getBeregningsgrunnlag(0));
    const std::u16string expected = lib.errorMsg();
    ASSERT_NE(expected, u"OK");
    EXPECT_EQ(list.getItem(0).errorMsg(), expected);
    EXPECT_FALSE(list.msgPanel()->isHidden());
    ASSERT_NE(list.messageFrame(0), nullptr);
    // The message label puts two spaces before the library's text, and its icon shows not-OK.
    EXPECT_EQ(list.messageFrame(0)->laMsg->text(), "  " + QString::fromStdU16String(expected));
    EXPECT_FALSE(list.messageFrame(0)->icon->ok());
    // A failed calculation hides the key figures and empties the schedule grid without any box.
    EXPECT_FALSE(w.frameReports().keyFiguresVisible());
    EXPECT_EQ(w.frameReports().grid(mirvo::frame::rpNedbet)->rowCount(), 0);
    EXPECT_TRUE(boxes.shown.empty());  // no box, no crash
    // A valid amount brings back "OK" and hides the message column again.
    type(loan, u"Initial", u"LBELOP", u"500000");
    EXPECT_EQ(list.getItem(0).errorMsg(), u"OK");
    EXPECT_TRUE(list.msgPanel()->isHidden());
}

// Typed keystroke by keystroke, through a refused rate and back: the key
// figures are laid out anew for their texts each time, none of them cut.
TEST(CaseWindow, KeyFiguresStayWholeWhileTypingThroughAnError) {
    TBoxes boxes;
    auto h = makeMainWindow();
    TformMain& w = *h->window;
    // A fixed size on a shown window gives the labels real widths to compare against their size
    // hints.
    w.resize(980, 700);
    w.show();
    mirvo::mng::TProductData& loan = w.sak().getItem(0);
    type(loan, u"Initial", u"LBELOP", u"13750000");
    type(loan, u"Initial", u"LOPETIDY", u"30");
    // A rate of 115,25 is refused, so the key figures are hidden; the valid rate that follows has
    // to lay them out again from that state.
    type(loan, u"Initial", u"RNTSATS", u"115,25");
    // Lets pending layout and resize events run before the labels are measured.
    QApplication::processEvents();
    EXPECT_FALSE(w.frameReports().keyFiguresVisible());
    type(loan, u"Initial", u"RNTSATS", u"11,37");
    QApplication::processEvents();
    mirvo::frame::TFrameReports& f = w.frameReports();
    ASSERT_TRUE(f.keyFiguresVisible());
    ASSERT_GT(f.keyFigureCount(), 6);
    for (int i = 0; i < f.keyFigureCount(); ++i)
        for (const char* kind : {"keyCaption%1", "keyText%1"}) {
            // Labels are named keyCaption<i> and keyText<i>; each must be at least as wide as its
            // size hint, meaning its text is not cut.
            auto* l = f.findChild<QLabel*>(QString::fromLatin1(kind).arg(i));
            ASSERT_NE(l, nullptr);
            EXPECT_TRUE(l->isVisible());
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        }
}

TEST(CaseWindow, CtrlSSavesAndReopeningGivesTheSameValues) {
    TBoxes boxes;
    TFileAnswers files;
    auto h = makeMainWindow();
    TformMain& w = *h->window;
    w.show();
    w.activateWindow();
    // The window has to be active for the Ctrl+S shortcut to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    type(w.sak().getItem(0), u"Initial", u"LBELOP", u"750000");
    w.addLoan();
    type(w.sak().getItem(1), u"Initial", u"RNTSATS", u"4,25");
    const fs::path file = h->dir / "Mine saker" / "Kunde.mvs";
    // The answer is set before Ctrl+S because the first save of a never-saved case asks for a
    // name.
    files.answer = QString::fromStdU16String(file.u16string());
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_TRUE(files.asked[0].save);
    EXPECT_EQ(files.asked[0].caption, "Mirvo -  Lagre som");
    EXPECT_TRUE(files.asked[0].fileName.startsWith("Sak"));
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(w.caseChanged());
    EXPECT_TRUE(w.windowTitle().endsWith(QString::fromStdU16String(file.u16string())));
    // No temporary file is left beside the case.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);

    // Saving again writes to the same file without a dialog.
    type(w.sak().getItem(0), u"Initial", u"LBELOP", u"800000");
    // Now that the case has a file, Ctrl+S writes it again and the dialog count stays at one.
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(files.asked.size(), 1u);

    w.newCase();
    EXPECT_EQ(w.sak().count(), 1u);
    // Reopening shows the values as last saved (800000, not 750000), selects the first entry and
    // leaves the case unchanged.
    w.openCase(QString::fromStdU16String(file.u16string()));
    ASSERT_EQ(w.sak().count(), 2u);
    ASSERT_EQ(w.laanList().count(), 2);
    EXPECT_EQ(w.laanList().getItem(0).laanebelop(), 800000);
    // "4,25" typed with a comma reads back as 4.25 and is shown as "4,25%".
    EXPECT_EQ(w.laanList().getItem(1).getRentesats(1), 4.25);
    EXPECT_EQ(w.laanList().getItem(1).frame()->txRente->text(), "4,25%");
    EXPECT_EQ(w.laanList().selectedIndex(), 0);
    EXPECT_FALSE(w.caseChanged());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(CaseWindow, ADamagedCaseFileIsReportedAndTheCaseStays) {
    TBoxes boxes;
    auto h = makeMainWindow();
    TformMain& w = *h->window;
    type(w.sak().getItem(0), u"Initial", u"LBELOP", u"123000");
    const fs::path bad = h->dir / "Skadet.mvs";
    {
        // An XML start with its elements never closed; the inner scope closes the stream before
        // the case is opened.
        std::ofstream out(bad, std::ios::binary);
        out << "<?xml version=\"1.0\"?><file><product><header><produktID>1</produktID>";
    }
    // Opening the damaged file gives one error box, and the loan typed before it stays in the
    // case.
    w.openCase(QString::fromStdU16String(bad.u16string()));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, mirvo::widgets::TMsgKind::Error);
    EXPECT_TRUE(boxes.shown[0].text.startsWith("Kan ikke lese filen")) << boxes.shown[0].text.toStdString();
    ASSERT_EQ(w.laanList().count(), 1);  // the list shows the case that stayed
    EXPECT_EQ(w.laanList().getItem(0).laanebelop(), 123000);
    EXPECT_EQ(w.laanList().selectedIndex(), 0);
}

TEST(CaseWindow, AskSaveChangesAlsoForANeverSavedCase) {
    TBoxes boxes;
    TFileAnswers files;
    auto h = makeMainWindow();
    TformMain& w = *h->window;
    // An untouched new case closes silently.
    EXPECT_TRUE(w.askSaveChanges());
    EXPECT_TRUE(boxes.shown.empty());

    // Typed into, never saved: the question comes; Avbryt keeps the case.
    type(w.sak().getItem(0), u"Initial", u"LBELOP", u"450000");
    boxes.answer = QMessageBox::Cancel;
    // cmdNew asks first; Cancel keeps the typed amount.
    w.cmdNew();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Advarsel!");
    EXPECT_EQ(boxes.shown[0].text, "Lagre endringer?");
    EXPECT_EQ(boxes.shown[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(w.laanList().getItem(0).laanebelop(), 450000);

    // Ja with a cancelled save dialog keeps the case as well.
    boxes.answer = QMessageBox::Yes;
    // An empty answer is a cancelled save dialog: askSaveChanges returns false after exactly one
    // dialog.
    files.answer.clear();
    EXPECT_FALSE(w.askSaveChanges());
    EXPECT_EQ(files.asked.size(), 1u);

    // Ja and a file: saved, then the new case.
    const fs::path file = h->dir / "Lagret.mvs";
    files.answer = QString::fromStdU16String(file.u16string());
    // Yes with a file saves the case, then the new case replaces it, so the amount is no longer
    // 450000 and nothing counts as changed.
    w.cmdNew();
    EXPECT_TRUE(fs::exists(file));
    EXPECT_NE(w.laanList().getItem(0).laanebelop(), 450000);
    EXPECT_FALSE(w.caseChanged());

    // Nei drops the changes.
    type(w.sak().getItem(0), u"Initial", u"LBELOP", u"99000");
    boxes.answer = QMessageBox::No;
    // No still asks once and then returns true, dropping the changes.
    const size_t before = boxes.shown.size();
    EXPECT_TRUE(w.askSaveChanges());
    EXPECT_EQ(boxes.shown.size(), before + 1);
}

// A loan added with the list's "+" entry is a change like one added from the
// menu: "Ny sak" asks before it drops the case.
TEST(CaseWindow, ALoanAddedWithThePlusEntryIsAskedAboutBeforeANewCase) {
    TBoxes boxes;
    auto h = makeMainWindow();
    TformMain& w = *h->window;
    w.show();
    // A loan added with the "+" entry marks the case changed, as one added from the menu does.
    QTest::mouseClick(w.laanList().addEntry(), Qt::LeftButton);
    ASSERT_EQ(w.sak().count(), 2u);
    EXPECT_TRUE(w.caseChanged());
    boxes.answer = QMessageBox::Cancel;
    w.cmdNew();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Lagre endringer?");
    EXPECT_EQ(w.sak().count(), 2u);
}

TEST(CaseWindow, ClosingAChangedCaseCanBeCancelled) {
    TBoxes boxes;
    auto h = makeMainWindow();
    TformMain& w = *h->window;
    w.show();
    type(w.sak().getItem(0), u"Initial", u"LBELOP", u"450000");
    boxes.answer = QMessageBox::Cancel;
    // With Cancel, close() returns false and the window stays visible; with No, it closes.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    boxes.answer = QMessageBox::No;
    EXPECT_TRUE(w.close());
}

TEST(CaseWindow, DefaultValuesDialogSavesDefaultsXmlAndNewLoansUseThem) {
    TBoxes boxes;
    auto h = makeMainWindow();
    TformMain& w = *h->window;
    // The first configured product; its dialog edits the shared defaults of the data manager.
    const auto& product = mirvo::ui::config::produktOppsett()[0];
    mirvo::mng::TProductsDefaultData& defaults = h->data->defaults();
    // Avbryt leaves the values as they were and writes nothing.
    {
        mirvo::dlg::TFormStdVerdi dlg(product, defaults, {}, &w);
        EXPECT_EQ(dlg.windowTitle(), "Mirvo  -  Std.verdier: " + QString::fromStdU16String(product.beskrivelse()));
        ASSERT_NE(dlg.data(), nullptr);
        mirvo::mng::TDataItem* rate = dlg.data()->getSection(u"Initial")->getData(u"RNTSATS");
        ASSERT_NE(rate, nullptr);
        // Read before typing so the Cancel branch can show the stored value did not change.
        const std::u16string before = rate->valueText();
        type(*dlg.data(), u"Initial", u"RNTSATS", u"7,75");
        dlg.btnCancel->click();
        EXPECT_EQ(rate->valueText(), before);
        // Cancel writes no Defaults.xml.
        EXPECT_FALSE(fs::exists(h->defaultsFile()));
    }
    // OK saves Defaults.xml.
    {
        mirvo::dlg::TFormStdVerdi dlg(product, defaults, {}, &w);
        type(*dlg.data(), u"Initial", u"RNTSATS", u"7,75");
        // OK accepts the dialog and writes Defaults.xml, which then holds the rate as the text
        // "7,75".
        dlg.btnOK->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    ASSERT_TRUE(fs::exists(h->defaultsFile()));
    const std::string xml = mirvo::test::readBytes(h->defaultsFile());
    EXPECT_NE(xml.find("7,75"), std::string::npos) << xml;
    // The case takes the new defaults after the refresh; a new loan starts with them.
    w.refreshAfterCfgChange();
    w.laanList().chooseProduct(w.laanList().getItem(0), product.ID());
    EXPECT_EQ(w.laanList().getItem(0).getRentesats(1), 7.75);
    // A read-only configuration shows the values with one button, "Lukk".
    mirvo::dlg::TStdVerdiSetup ro;
    // A read-only setup builds no OK button at all (null), and the cancel button reads "Lukk".
    ro.readOnly = true;
    mirvo::dlg::TFormStdVerdi dlg(product, defaults, ro, &w);
    EXPECT_EQ(dlg.btnOK, nullptr);
    EXPECT_EQ(dlg.btnCancel->text(), "Lukk");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(CaseWindow, NamedControlsCarryTheirNames) {
    auto h = makeMainWindow();
    TformMain& w = *h->window;
    for (const char* name : {"pnMainLeft", "pnLaanList", "pnInput", "pnMainRight", "pnLaanListError", "pnReports",
                             "frameReports", "pnReg", "listItem1", "txNr", "txProdukt", "txBelop", "txRente",
                             "btnDropDown", "btnDelete", "laListItemWrapper", "lnItemPoint", "lnMsg", "pnAddItem"}) {
        // findChild returns the first widget with that name; each must exist and carry its object
        // name as its accessible name.
        QWidget* c = w.findChild<QWidget*>(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->accessibleName(), name);
    }
}

}  // namespace
}  // namespace mirvo::main
