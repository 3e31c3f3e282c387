// The widths of a text from the per-font tables against Qt's shaping of the
// whole text, and a grid's columns against the widest text of each.
#include "app/frame/grid_columns.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>

#include <cmath>

#include "tests/support/widgets_app.h"

namespace mirvo::frame {
namespace {

// Texts of the schedules, and pairs fonts kern ("AV", "To", "Ta", "11").
const char16_t* const kTexts[] = {
    u"",          u"0",           u"1 111 111",  u"11.11.2011", u"3 000 000", u"-12 345,67", u"AVAVAV",
    u"Totalt",    u"Termin",      u"Ta Vår ÅÆØ", u"Sum år",     u"W.Y.T,V",   u"ff fi fl",   u"–12",
    u"Nåverdi %", u"Effektiv rente 5,23 %"};

// Compares textWidth, built from the per-font tables, with QFontMetricsF's shaping of the whole
// string for each text in three fonts: the application font, a bold copy and a copy at three times
// the point size. The tolerance is 1/64 of a pixel, so a kerned pair such as "AV" or "To" fails
// unless textWidth's sum comes out equal to the shaped advance.
TEST(GridColumns, TextWidthsAgreeWithShapingTheWholeText) {
    mirvo::test::WidgetsApp app;
    QFont plain = QApplication::font();
    QFont bold = plain;
    bold.setBold(true);
    QFont large = plain;
    large.setPointSize(plain.pointSize() * 3);
    for (const QFont& font : {plain, bold, large})
        for (const char16_t* t : kTexts) {
            const QString text = QString::fromUtf16(t);
            EXPECT_NEAR(textWidth(font, text), QFontMetricsF(font).horizontalAdvance(text), 1.0 / 64)
                << text.toStdString() << " in " << font.toString().toStdString();
        }
}

TEST(GridColumns, EachShownColumnFitsItsWidestTextAndTitle) {
    mirvo::test::WidgetsApp app;
    QTableWidget grid;
    grid.setColumnCount(4);
    grid.setHorizontalHeaderLabels({"Dato", "Et langt kolonnenavn", "Saldo", "Skjult"});
    // The hidden column is given a width of 123 before apply, so the test can show that apply
    // leaves it alone.
    grid.setColumnHidden(3, true);
    grid.setColumnWidth(3, 123);
    const QStringList column0 = {"01.02.2025", "Totalt", "1.3.25"};
    const QStringList column2 = {"1", "111 111 111", "999 999 999", "3 000 000", "Sum år 2025 og 2026"};
    TGridColumnWidths widths(4);
    grid.setRowCount(5);
    QFont bold = grid.font();
    bold.setBold(true);
    for (int r = 0; r < 5; ++r) {
        // Column 0 gets only three texts, so rows 3 and 4 add nothing to it. The third argument
        // marks row 1 ("Totalt") bold, so it must be measured in the bold font.
        if (r < column0.size()) widths.add(0, column0[r], r == 1);
        widths.add(1, "x", false);
        widths.add(2, column2[r], false);
        widths.add(3, "a very long text in a hidden column", false);
    }
    widths.apply(grid);

    // The cell padding the test expects is twice the style's focus-frame margin plus one, plus one
    // more. With a focus margin of 2 this gives 2*(2+1)+1 = 7 pixels added to the widest text.
    const int margin = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
    // The widest advance is rounded up, so a text 50.2 pixels wide counts as 51.
    auto widest = [](const QFont& f, const QStringList& texts) {
        qreal w = 0;
        for (const QString& t : texts) w = std::max(w, QFontMetricsF(f).horizontalAdvance(t));
        return int(std::ceil(w));
    };
    const int header0 = grid.horizontalHeader()->sectionSizeHint(0);
    // Column 0 is the largest of three values: the header's size hint, the widest plain text plus
    // margin, and bold "Totalt" plus margin.
    EXPECT_EQ(grid.columnWidth(0), std::max({header0, widest(grid.font(), {"01.02.2025", "1.3.25"}) + margin,
                                             widest(bold, {"Totalt"}) + margin}));
    // The title is wider than its one-letter texts.
    EXPECT_EQ(grid.columnWidth(1), grid.horizontalHeader()->sectionSizeHint(1));
    EXPECT_GT(grid.columnWidth(1), widest(grid.font(), {"x"}) + margin);
    EXPECT_EQ(grid.columnWidth(2), std::max(grid.horizontalHeader()->sectionSizeHint(2),
                                            widest(grid.font(), column2) + margin));
    // A hidden column reports 0, and after it is shown again its stored 123 comes back unchanged
    // by apply.
    EXPECT_EQ(grid.columnWidth(3), 0);  // hidden, and left so
    grid.setColumnHidden(3, false);
    EXPECT_EQ(grid.columnWidth(3), 123);
}

}  // namespace
}  // namespace mirvo::frame
