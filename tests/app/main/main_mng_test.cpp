// The main manager against the real library, with a case of fixed input texts.
#include "app/main/main_mng.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

#include <cmath>

#include <filesystem>

#include "app/frame/frame_reports.h"
#include "app/main/form_main.h"
#include "app/ui/config/produkt_liste.h"
#include "tests/app/main/main_window_fixture.h"

namespace mirvo::main {
namespace {

using mirvo::ui::config::TProduktGruppe;

// A case source backed by a vector of (short info, input text) pairs. Indexes go straight into the
// vector, so a test must keep list.n equal to loans.size(), which addLoan does.
struct TFakeCase : TCaseSource {
    std::vector<std::pair<TShortInfo, std::u16string>> loans;
    int loanCount() const override { return int(loans.size()); }
    TShortInfo shortInfo(int i) const override { return loans[size_t(i)].first; }
    std::u16string calculationInput(int i) const override { return loans[size_t(i)].second; }
    bool hasChangeItems(int) const override { return false; }
};

struct TFakeList : TLoanListView {
    int n = 0, selected = 0;
    // There are four preset slots because the manager writes messages and infos by loan index, so
    // these tests use at most four loans.
    std::vector<std::u16string> messages = std::vector<std::u16string>(4);
    std::vector<TShortInfo> infos = std::vector<TShortInfo>(4);
    bool multi = false;
    int count() const override { return n; }
    int selectedIndex() const override { return selected; }
    void setShortInfo(int i, const TShortInfo& info) override { infos[size_t(i)] = info; }
    void setErrorMsg(int i, const std::u16string& m) override { messages[size_t(i)] = m; }
    void setMultiCalculationEnabled(bool on) override { multi = on; }
};

using mirvo::test::ensureConfiguration;

// Needs the configuration installed by ensureConfiguration, and returns the ID of the group's
// first product.
int32_t firstProduct(TProduktGruppe g) { return mirvo::ui::config::produktOppsett().firstIdOf(g); }

const std::u16string kLaan = u"LBELOP=500000;LOPETID=20;RNTSATS=5;UTBDTO=15.01.2025;";

// Members are built in order, so the application exists before the frame's widgets. They are
// destroyed in reverse, so the manager, which holds the list and the frame, goes before both.
struct MainMngTest : ::testing::Test {
    mirvo::test::WidgetsApp app;
    mirvo::frame::TFrameReports frame;
    TFakeList list;
    TFakeCase sak;
    std::unique_ptr<TMainMng> mng;
    void SetUp() override {
        // The manager reads products from the installed configuration, so the configuration must
        // be in place before the manager is constructed.
        ensureConfiguration();
        mng = std::make_unique<TMainMng>(list, frame);
        mng->setCase(&sak);
    }
    void addLoan(TProduktGruppe g, std::u16string input, double amount = 500000) {
        TShortInfo info;
        info.produktgruppe = g;
        info.produktID = firstProduct(g);
        info.beskrivelse = u"Lån";
        info.belop = amount;
        sak.loans.push_back({info, std::move(input)});
        list.n = int(sak.loans.size());
    }
};

TEST_F(MainMngTest, InputForTheLibraryCarriesTheFrameOptions) {
    addLoan(TProduktGruppe::pgNedbetlaan, u"LBELOP=1000;LOPETID=2");
    // Only the installment loan gets the frame's option fields appended after its own text. The
    // framework loan's text passes through unchanged.
    EXPECT_EQ(mng->getBeregningsgrunnlag(0), u"LBELOP=1000;LOPETID=2;RNTMRG=3;INFLASJON=2,0");
    addLoan(TProduktGruppe::pgRammelaan, u"ORDBEVILGNING=1000;");
    EXPECT_EQ(mng->getBeregningsgrunnlag(1), u"ORDBEVILGNING=1000;");
}

TEST_F(MainMngTest, InstallmentLoanShowsKeyFiguresAndItsSchedule) {
    addLoan(TProduktGruppe::pgNedbetlaan, kLaan);
    mng->oppdaterBeregning();
    EXPECT_EQ(list.messages[0], u"OK");
    EXPECT_TRUE(frame.keyFiguresVisible());
    ASSERT_GT(frame.keyFigureCount(), 0);
    EXPECT_TRUE(frame.keyFigureCaption(0).endsWith(":"));
    QTableWidget* g = frame.grid(mirvo::frame::rpNedbet);
    // 240 monthly terms: at least one row per term in the full course.
    EXPECT_GE(g->rowCount(), 240);
    EXPECT_LT(g->rowCount(), 663);
    EXPECT_GT(g->columnCount(), 2);
    // With one loan the whole-case choice is hidden; tab 3 is never shown for installment loans.
    EXPECT_FALSE(frame.getTabPageVisible(mirvo::frame::rpEffrnt));
    EXPECT_TRUE(frame.getTabPageVisible(mirvo::frame::rpTermbelop));
    // The mini view hides tabs 1, 2 and 4.
    mng->setVisningsModus(TShowMode::smMini);
    EXPECT_FALSE(frame.getTabPageVisible(mirvo::frame::rpRentemargin));
    EXPECT_FALSE(frame.getTabPageVisible(mirvo::frame::rpTermbelop));
    EXPECT_TRUE(frame.getTabPageVisible(mirvo::frame::rpNedbet));
}

TEST_F(MainMngTest, AFailedCalculationClearsTheDisplaysAndShowsTheMessage) {
    // Only a rate is given, so the library fails. The manager then shows the library's message in
    // place of OK, hides the key figures and empties the schedule.
    addLoan(TProduktGruppe::pgNedbetlaan, u"RNTSATS=5;");
    mng->oppdaterBeregning();
    EXPECT_NE(list.messages[0], u"OK");
    EXPECT_FALSE(list.messages[0].empty());
    EXPECT_FALSE(frame.keyFiguresVisible());
    EXPECT_EQ(frame.grid(mirvo::frame::rpNedbet)->rowCount(), 0);
}

TEST_F(MainMngTest, ChangingTheAmountRefreshesTheListOtherFieldsDoNot) {
    addLoan(TProduktGruppe::pgNedbetlaan, kLaan, 123);
    // recompute takes the name of the changed field. Only the amount field, matched without regard
    // to case, sends new short info to the list, so belop stays at its default 0 after KUNDENAVN
    // and becomes 123 after lbelop.
    mng->recompute(u"KUNDENAVN");
    EXPECT_EQ(list.infos[0].belop, 0);
    mng->recompute(u"lbelop");
    EXPECT_EQ(list.infos[0].belop, 123);
}

TEST_F(MainMngTest, TwoLoansCalculatedTogether) {
    addLoan(TProduktGruppe::pgNedbetlaan, kLaan);
    addLoan(TProduktGruppe::pgNedbetlaan, u"LBELOP=300000;LOPETID=10;RNTSATS=3;UTBDTO=15.01.2025;");
    frame.show();
    mng->oppdaterBeregning();  // two loans: the whole-case choice appears
    // Setting the option starts the recompute by itself. Afterwards the list has multi-calculation
    // on, both loans are OK, and the installment-amount tab is hidden.
    frame.setSamletBeregning(true);  // the option change recomputes
    EXPECT_TRUE(list.multi);
    EXPECT_EQ(list.messages[0], u"OK");
    EXPECT_EQ(list.messages[1], u"OK");
    EXPECT_GT(frame.keyFigureCount(), 0);
    EXPECT_FALSE(frame.getTabPageVisible(mirvo::frame::rpTermbelop));
}

TEST_F(MainMngTest, FrameworkLoanShowsOnlyTheEffectiveRateTab) {
    addLoan(TProduktGruppe::pgRammelaan, u"ORDBEVILGNING=1000000;ORDRENTESATS=6;");
    mng->oppdaterBeregning();
    EXPECT_EQ(list.messages[0], u"OK");
    // Every report page except the effective-rate page is hidden, and that page becomes the active
    // one.
    for (int p = 0; p < mirvo::frame::kReportPageCount; ++p) EXPECT_EQ(frame.getTabPageVisible(p), p == mirvo::frame::rpEffrnt);
    EXPECT_EQ(frame.activePageIndex(), mirvo::frame::rpEffrnt);
    EXPECT_FALSE(frame.keyFiguresVisible());
    EXPECT_GE(frame.grid(mirvo::frame::rpEffrnt)->rowCount(), 13);
}

// The key figures stay readable from one recompute to the next: after short
// figures laid out in two columns, long ones go back to one column, and no
// caption or figure is cut (the labels are kept and take new texts).
TEST_F(MainMngTest, KeyFiguresKeepRoomForTheirTextsAcrossRecomputes) {
    // At 560 pixels there is room for two columns of short figures. The 300-pixel width is used
    // only in the round without figures.
    frame.resize(560, 700);
    frame.show();
    frame.setKeyFiguresVisible(true);
    const QString captions[] = {"Effektiv rente", "Terminbeløp", "12 mnd. sum betalte renter", "Sum innbetalt"};
    // Short figures, long ones, none (a failed loan hides the panel while the
    // frame is narrow), then long ones again in the wide frame.
    const struct {
        QString value;
        int width;
    } rounds[] = {{"1", 560}, {"48 546 419 kr og litt til", 560}, {"", 300}, {"48 546 419 kr og litt", 560}};
    for (const auto& round : rounds) {
        // Each round refills the panel in this order: clear, set visibility, resize, add four
        // caption and value pairs, then end the update.
        frame.beginUpdate();
        frame.clearKeyFigures();
        frame.setKeyFiguresVisible(!round.value.isEmpty());
        frame.resize(round.width, 700);
        if (!round.value.isEmpty())
            for (const QString& c : captions) frame.addKeyFigure(c, round.value);
        frame.endUpdate();
        // Lets the queued layout and resize events run before any sizes are read.
        QApplication::processEvents();
        if (round.value.isEmpty()) {
            EXPECT_EQ(frame.keyFigureCount(), 0);
            // Asking for an index past the count gives an empty text instead of failing; here that
            // is index 0 with no figures.
            EXPECT_TRUE(frame.keyFigureText(0).isEmpty());
            continue;
        }
        ASSERT_EQ(frame.keyFigureCount(), 4);
        for (int i = 0; i < 4; ++i) {
            auto* cap = frame.findChild<QLabel*>(QStringLiteral("keyCaption%1").arg(i));
            auto* val = frame.findChild<QLabel*>(QStringLiteral("keyText%1").arg(i));
            ASSERT_TRUE(cap && val);
            EXPECT_TRUE(cap->isVisible() && val->isVisible());
            // A label at least as wide as its size hint shows its whole text. The streamed text
            // and width identify the failing round.
            EXPECT_GE(cap->width(), cap->sizeHint().width()) << cap->text().toStdString() << " " << round.width;
            EXPECT_GE(val->width(), val->sizeHint().width()) << val->text().toStdString() << " " << round.width;
        }
        // The value is trimmed because the value label may carry trailing blanks, which the copy
        // test below also expects to be stripped.
        EXPECT_EQ(frame.keyFigureText(3).trimmed(), round.value);
        EXPECT_TRUE(frame.keyFigureText(4).isEmpty());
    }
}

// A key figure is copied, without its trailing blanks, from the context menu
// of its value; the caption stays out of it.
TEST_F(MainMngTest, AKeyFigureIsCopiedFromItsContextMenu) {
    frame.show();
    frame.setKeyFiguresVisible(true);
    frame.beginUpdate();
    frame.clearKeyFigures();
    frame.addKeyFigure("Effektiv rente", "5,44 %");
    frame.addKeyFigure("Terminbeløp", "12 345");
    frame.endUpdate();
    QApplication::processEvents();
    auto* val = frame.findChild<QLabel*>(QStringLiteral("keyText1"));
    ASSERT_TRUE(val);
    // Seeds the clipboard with another text, so a copy that never happens is caught.
    QGuiApplication::clipboard()->setText(QStringLiteral("før"));
    bool chosen = false;
    // The context menu runs its own event loop when the signal is emitted. This zero-delay timer
    // fires inside that loop, finds the popup, triggers the copy entry and closes the menu so that
    // the emit returns.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Kopier")) {
                a->trigger();
                chosen = true;
            }
        menu->close();
    });
    // The signal is emitted directly, as a right click at (2, 2) on the second value label would
    // emit it.
    emit val->customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(chosen);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("12 345"));
}

// A table refilled for the next loan or the next choice of course shows
// exactly what a new window shows for it: the same cells, bold and shaded
// sum rows where it has them, no cell left over from the loan before.
TEST_F(MainMngTest, ARefilledScheduleEqualsAFreshOne) {
    // The steps switch between long and short loans and between the full course and the year-sum
    // choice, so each refill follows a table of a different size or layout. The last step repeats
    // the second loan with the other choice.
    const struct {
        std::u16string loan;
        bool fulltForlop;
    } steps[] = {
        {u"LBELOP=3000000;LOPETIDY=30;RNTSATS=5,1;UTBDTO=01.02.2025;", true},
        {u"LBELOP=120000;LOPETID=3;RNTSATS=11,9;UTBDTO=31.01.2025;", true},
        {u"LBELOP=987654;LOPETID=30;RNTSATS=7,25;UTBDTO=28.11.2026;LNTYPE=S;", false},
        {u"LBELOP=25000000;LOPETID=12;RNTSATS=3;UTBDTO=15.06.2024;ETBLGBYR=1500;PROVISJON=75;", true},
        {u"LBELOP=120000;LOPETID=3;RNTSATS=11,9;UTBDTO=31.01.2025;", false},
    };
    // Replaces the case's only loan, picks the schedule view through its radio buttons,
    // recomputes, and returns the installment schedule grid.
    auto show = [](TMainMng& m, mirvo::frame::TFrameReports& f, TFakeCase& c, TFakeList& l,
                   const std::u16string& loan, bool fullt) {
        TShortInfo info;
        info.produktgruppe = TProduktGruppe::pgNedbetlaan;
        info.produktID = firstProduct(TProduktGruppe::pgNedbetlaan);
        c.loans = {{info, loan}};
        l.n = 1;
        if (fullt) f.chooseFulltForlop();
        else f.findChild<QRadioButton*>(QStringLiteral("rbArssummerFra"))->setChecked(true);
        m.oppdaterBeregning();
        return f.grid(mirvo::frame::rpNedbet);
    };
    for (const auto& step : steps) {
        QTableWidget* kept = show(*mng, frame, sak, list, step.loan, step.fulltForlop);
        // A new frame, list, case and manager for each step give a reference table that has never
        // held anything else.
        mirvo::frame::TFrameReports freshFrame;
        TFakeList freshList;
        TFakeCase freshCase;
        TMainMng freshMng(freshList, freshFrame);
        freshMng.setCase(&freshCase);
        QTableWidget* fresh = show(freshMng, freshFrame, freshCase, freshList, step.loan, step.fulltForlop);
        ASSERT_EQ(kept->rowCount(), fresh->rowCount());
        ASSERT_EQ(kept->columnCount(), fresh->columnCount());
        int boldCells = 0;
        for (int r = 0; r < fresh->rowCount(); ++r)
            for (int c = 0; c < fresh->columnCount(); ++c) {
                const QTableWidgetItem* a = kept->item(r, c);
                const QTableWidgetItem* b = fresh->item(r, c);
                // A cell left over in the kept table shows up here as an item where the fresh
                // table has none.
                ASSERT_EQ(a == nullptr, b == nullptr) << r << "," << c;
                if (!b) continue;
                EXPECT_EQ(a->text(), b->text()) << r << "," << c;
                EXPECT_EQ(a->font().bold(), b->font().bold()) << r << "," << c;
                EXPECT_EQ(a->background(), b->background()) << r << "," << c;
                EXPECT_EQ(a->textAlignment(), b->textAlignment()) << r << "," << c;
                // bold converts to 1 or 0, so this counts the sum-row cells that the check after
                // the loop needs.
                boldCells += b->font().bold();
            }
        // The year-sum rows are there to be compared in both choices.
        EXPECT_GT(boldCells, 0);
    }
}

// The schedule's columns are as wide as Qt's own fitting to every cell makes
// them, and so wide enough for the widest text of each (its own font, bold
// in the sum rows) with the cell's margins.
TEST_F(MainMngTest, ScheduleColumnsFitTheirWidestText) {
    const std::u16string loans[] = {
        u"LBELOP=3000000;LOPETIDY=30;RNTSATS=5,1;UTBDTO=01.02.2025;",
        u"LBELOP=987654;LOPETID=30;RNTSATS=7,25;UTBDTO=28.11.2026;LNTYPE=S;",
        u"LBELOP=25000000;LOPETID=12;RNTSATS=3;UTBDTO=15.06.2024;ETBLGBYR=1500;PROVISJON=75;",
        u"LBELOP=120000;LOPETID=3;RNTSATS=11,9;UTBDTO=31.01.2025;",
    };
    frame.show();
    frame.chooseFulltForlop();
    QTableWidget* g = frame.grid(mirvo::frame::rpNedbet);
    // The fitting margin is twice the style's focus-frame margin plus one, then one more. With a
    // metric of 2 pixels that is 2 × 3 + 1 = 7.
    const int margin = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1) + 1;
    for (const std::u16string& loan : loans) {
        sak.loans.clear();
        addLoan(TProduktGruppe::pgNedbetlaan, loan);
        mng->oppdaterBeregning();
        ASSERT_EQ(list.messages[0], u"OK");
        // Guards that there is a schedule to measure before its columns are checked.
        ASSERT_GT(g->rowCount(), 24);
        std::vector<int> widths;
        for (int c = 0; c < g->columnCount(); ++c) {
            // Widths are recorded for hidden columns too, so widths[c] lines up with column c
            // below.
            widths.push_back(g->columnWidth(c));
            if (g->isColumnHidden(c)) continue;
            qreal widest = 0;
            for (int r = 0; r < g->rowCount(); ++r)
                if (const QTableWidgetItem* item = g->item(r, c))
                    widest = std::max(widest, QFontMetricsF(item->font()).horizontalAdvance(item->text()));
            // The widest item text in its own font, rounded up and plus the margin, must fit
            // inside the column.
            EXPECT_GE(g->columnWidth(c), int(std::ceil(widest)) + margin) << "column " << c;
            EXPECT_GE(g->columnWidth(c), g->horizontalHeader()->sectionSizeHint(c)) << "column " << c;
        }
        // Letting Qt fit the columns again must leave every visible width unchanged, because the
        // manager's widths are already Qt's own fitting.
        g->resizeColumnsToContents();
        for (int c = 0; c < g->columnCount(); ++c)
            if (!g->isColumnHidden(c)) EXPECT_EQ(widths[size_t(c)], g->columnWidth(c)) << "column " << c;
    }
}

}  // namespace
}  // namespace mirvo::main
