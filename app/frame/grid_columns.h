// Column widths of a report grid from the widest text of each column: the
// widths QTableView::resizeColumnsToContents gives (the header's hint, or the
// widest cell's text with the item margins), without laying out the text of
// every cell through the style, which cost a recompute more than all else.
#pragma once

#include <QFont>
#include <QString>

#include <vector>

class QTableWidget;

namespace mirvo::frame {

// The width of `text` on one line in `font` (as a table cell lays it out):
// the sum of its characters' advances with the kerning of each pair, from
// tables kept per font; a text the tables cannot hold is shaped whole.
qreal textWidth(const QFont& font, const QString& text);

// The texts of a grid's cells, column by column, as the grid is filled;
// apply() then sets each shown column to fit its widest text and its title.
class TGridColumnWidths {
public:
    explicit TGridColumnWidths(int columns);
    void add(int column, const QString& text, bool bold);
    void apply(QTableWidget& grid) const;

private:
    struct TCell {
        QString text;
        bool bold;
    };
    std::vector<std::vector<TCell>> FColumns;
};

}  // namespace mirvo::frame
