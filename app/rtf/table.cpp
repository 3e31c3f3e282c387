/*
 * Lays out and draws tables. TTableParagraph::format formats every row, fixes each row's height
 * and finds the first header row, whose reprint is hooked to page breaks inside the table.
 * TTableRow::format measures each cell's content against the cell width less the gaps and pushes
 * the needed height onto the row, or for a merged cell onto the last row of its merge.
 * TTableRow::draw places the cells by the row's alignment, fills them, draws the content
 * vertically aligned and clipped when needed, then strokes the borders. Rows are linked both ways
 * by TTableParagraph::add.
 */
#include "app/rtf/table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/rtf/pageformatter.h"
#include "app/rtf/paragraph.h"

namespace mirvo::rtf {

namespace {

// Lets def() return a reference when a row was given no definition.
const TRowDef& emptyRowDef() {
    static const TRowDef def;
    return def;
}

// The cell's own side, else the row's.
const TBorderSide& sideOf(const TCellDef& cell, const TRowDef& row, TBorderIndex i) {
    const TBorderSide& own = cell.FBorders.side(i);
    return own.LineWidth > 0 ? own : row.FBorders.side(i);
}

// Whether everything the cell's content draws, placed with room to spare
// below it, lies inside the cell: a clip to the cell would cut nothing.
// Text keeps within its font's ascent and descent.
bool contentInside(const TTextSequence& content, int room, int gaphL, int cellWidth) {
    // Negative room means the content is taller than the cell; a left gap plus content width
    // beyond the cell width means it sticks out on the right.
    if (room < 0 || gaphL < 0 || gaphL + content.FormalWidth > cellWidth) return false;
    for (const auto& item : content.FTextItems) {
        auto* p = dynamic_cast<const TAttributedText*>(item.get());
        if (!p || p->FormalWidth > content.FormalWidth || !p->drawsInsideLines()) return false;
    }
    return true;
}

}  // namespace

TColor TCellDef::fill() const {
    // Example: Shading 2500 over a white background with a black pattern gives each channel
    // lround(0.75 * 255) = 191.
    double s = std::clamp(Shading, 0, 10000) / 10000.0;
    auto mix = [s](unsigned back, unsigned pat) {
        return static_cast<unsigned>(std::lround((1 - s) * back + s * pat));
    };
    return rgb(mix(redOf(backgrColor), redOf(fillcolor)), mix(greenOf(backgrColor), greenOf(fillcolor)),
               mix(blueOf(backgrColor), blueOf(fillcolor)));
}

const TCellDef& TRowDef::getCellDef(int index) const {
    static const TCellDef none;
    // Rows with more cell contents than definitions still format and draw with default cells.
    if (index < 0 || index >= static_cast<int>(FCellDefs.size())) return none;
    return FCellDefs[static_cast<size_t>(index)];
}

TTableRow::TTableRow() {
    // A row starts with one empty cell sequence; each endCell appends another, so cellCount is one
    // more than the cells ended.
    FCellsContent.push_back(std::make_unique<TTextSequence>());
    FWrkContent = FCellsContent.back().get();
}

const TRowDef& TTableRow::def() const { return FRowDef ? *FRowDef : emptyRowDef(); }

void TTableRow::addText(std::unique_ptr<TPageElement> paragraph) { FWrkContent->add(std::move(paragraph)); }

void TTableRow::endCell() {
    FCellsContent.push_back(std::make_unique<TTextSequence>());
    FWrkContent = FCellsContent.back().get();
}

int TTableRow::maxBottomLW() const {
    int m = 0;
    for (int i = 0; i < cellCount(); ++i) m = std::max(m, sideOf(def().getCellDef(i), def(), biBottom).LineWidth);
    return m;
}

void TTableRow::format(TDrawingSurface& surface, int width) {
    const TRowDef& rd = def();
    FTableWidth = width;
    MaxTopLW = 0;
    for (int i = 0; i < cellCount(); ++i) MaxTopLW = std::max(MaxTopLW, sideOf(rd.getCellDef(i), rd, biTop).LineWidth);
    // This row's top line is the thicker of its own top borders and the previous row's bottom
    // borders, which are drawn on the same edge.
    if (FPrevRow) MaxTopLW = std::max(MaxTopLW, FPrevRow->maxBottomLW());

    int want = std::abs(rd.WantHeight);
    // FUnMergedHeight may already hold a height pushed down by a merged cell in a row above, so it
    // is raised here, not set; TTableParagraph::format resets it before any row is formatted.
    FUnMergedHeight = std::max(FUnMergedHeight, rd.exactHeight() ? want : 0);
    for (int i = 0; i < cellCount(); ++i) {
        const TCellDef& cd = rd.getCellDef(i);
        TTextSequence& content = *FCellsContent[static_cast<size_t>(i)];
        int h;
        if (cd.TextDirection != TTextDirection::txd_horizontal) {
            // Rotated text is laid out along a line as long as the wanted row height and asks for
            // exactly that height.
            content.setWidth(std::max(1, want));
            content.format(surface, 0);
            h = want;
        } else {
            content.setWidth(std::max(1, cd.Width - rd.getCellGaphL() - rd.getCellGaphR()));
            content.format(surface, 0);
            // Example: exact height -300 with MaxTopLW 20 gives h = 280, and adding MaxTopLW below
            // restores 300. An at-least height takes the larger of content and wanted height.
            h = rd.exactHeight() ? want - MaxTopLW : std::max(content.getHeight(), want);
        }
        if (cd.Mode == TCellMode::cmHidden) continue;  // part of the merge above
        TTableRow* target = this;
        // A merged cell's height goes to the last row of the hidden run below it, so that row's
        // share covers the whole merge; an exact-height target keeps its height.
        if (cd.Mode == TCellMode::cmMerged)
            while (target->FNextRow && target->FNextRow->def().getCellDef(i).Mode == TCellMode::cmHidden)
                target = target->FNextRow;
        if (target != this && target->FRowDef && target->FRowDef->exactHeight()) continue;
        target->FUnMergedHeight = std::max(target->FUnMergedHeight, h + MaxTopLW);
    }
    Formatted = true;
}

int TTableRow::mergedHeight(int index) const {
    // Valid only after TTableParagraph::format has set FHeight on this row and the rows below.
    int h = FHeight;
    for (const TTableRow* r = FNextRow; r && r->def().getCellDef(index).Mode == TCellMode::cmHidden; r = r->FNextRow)
        h += r->FHeight;
    return h;
}

void TTableRow::draw(TDrawingSurface& surface, TPoint topLeft, double scale) {
    const TRowDef& rd = def();
    int total = 0;
    // Centred and right-aligned rows are placed from the sum of all cell widths, hidden cells
    // included.
    for (int i = 0; i < cellCount(); ++i) total += rd.getCellDef(i).Width;
    int x = topLeft.x + rd.getLeft();
    if (rd.Align == TTextAlign::taCentered) x = topLeft.x + (FTableWidth - total) / 2;
    if (rd.Align == TTextAlign::taRight) x = topLeft.x + FTableWidth - total;
    TColor savedBack = surface.FColor;
    TCharStatus savedChar = surface.FCharStatus;

    struct Cell {
        int index;
        TRect rect;
        int room;
        bool clip;
    };
    std::vector<Cell> cells;
    cells.reserve(static_cast<size_t>(cellCount()));
    // Each cell is filled, then its content and borders are drawn. When
    // nothing a cell draws reaches into the cells after it, the fills of
    // the row go down first: the same picture, and on a PDF page the fills
    // and the texts each keep one graphics state instead of one per cell.
    bool fillsFirst = true;
    for (int i = 0; i < cellCount(); ++i) {
        const TCellDef& cd = rd.getCellDef(i);
        TRect cell{x, topLeft.y, x + cd.Width, topLeft.y + FHeight};
        x += cd.Width;
        if (cd.Mode == TCellMode::cmHidden) continue;
        if (cd.Mode == TCellMode::cmMerged) cell.bottom = topLeft.y + mergedHeight(i);
        const TTextSequence& content = *FCellsContent[static_cast<size_t>(i)];
        // room is the free height left below the content after the top line; it drives both
        // vertical alignment and the clip test.
        const int room = cell.height() - MaxTopLW - content.getHeight();
        const bool inside = contentInside(content, room, rd.getCellGaphL(), cd.Width);
        // Only exact-height rows clip; content that overflows any other row also turns fillsFirst
        // off.
        const bool clip = rd.exactHeight() && !inside;
        if (!clip && !inside) fillsFirst = false;
        // A right border on a visible cell that another visible cell follows also turns fillsFirst
        // off.
        if (!cells.empty() && sideOf(rd.getCellDef(cells.back().index), rd, biRight).LineWidth > 0) fillsFirst = false;
        cells.push_back({i, cell, room, clip});
    }

    auto fill = [&](const Cell& c) {
        TColor color = rd.getCellDef(c.index).fill();
        // A white fill is not drawn.
        if (color != clWhite) surface.fillRect(c.rect, color);
    };
    if (fillsFirst)
        for (const Cell& c : cells) fill(c);
    for (const Cell& c : cells) {
        const TCellDef& cd = rd.getCellDef(c.index);
        const TRect& cell = c.rect;
        if (!fillsFirst) fill(c);
        // The cell's fill becomes the surface background while its content is drawn, then the
        // saved one is restored.
        surface.FColor = cd.fill();

        TTextSequence& content = *FCellsContent[static_cast<size_t>(c.index)];
        int dy = 0;
        if (cd.VertAlign == TCellVertAlign::caCenter) dy = c.room / 2;
        if (cd.VertAlign == TCellVertAlign::caBottom) dy = c.room;
        // Content taller than the cell is placed at the top rather than above it.
        dy = std::max(0, dy);
        // The clip covers the cell, merged height included, and is removed before the borders are
        // stroked.
        if (c.clip) surface.setClip(&cell);
        content.draw(surface, {cell.left + rd.getCellGaphL(), cell.top + MaxTopLW + dy}, scale);
        if (c.clip) surface.setClip(nullptr);
        surface.FColor = savedBack;

        auto line = [&](TBorderIndex side, TPoint a, TPoint b) {
            const TBorderSide& s = sideOf(cd, rd, side);
            if (s.LineWidth <= 0) return;
            surface.pen(s.LineWidth, s.Color, s.Style == TBorderStyle::brdr_dotted ? TLineStyle::lsDot
                                              : s.Style == TBorderStyle::brdr_dashed ? TLineStyle::lsDash
                                                                                    : TLineStyle::lsSolid);
            surface.line(a, b);
        };
        // Borders are stroked after the content, so text and fills never cover them.
        line(biTop, {cell.left, cell.top}, {cell.right, cell.top});
        line(biBottom, {cell.left, cell.bottom}, {cell.right, cell.bottom});
        line(biLeft, {cell.left, cell.top}, {cell.left, cell.bottom});
        line(biRight, {cell.right, cell.top}, {cell.right, cell.bottom});
    }
    // Drawing content may change the character state; it is restored once for the whole row.
    surface.FCharStatus = savedChar;
}

TRowDef& TTableParagraph::newRowDef() {
    FRowDefs.push_back(std::make_unique<TRowDef>());
    return *FRowDefs.back();
}

void TTableParagraph::add(std::unique_ptr<TTableRow> row) {
    if (!FRows.empty()) {
        row->FPrevRow = FRows.back().get();
        FRows.back()->FNextRow = row.get();
    }
    FRows.push_back(std::move(row));
}

void TTableParagraph::format(TDrawingSurface& papir, int minheight) {
    // Every height is reset first because formatting a row can raise a later row's height through
    // a merge.
    for (auto& r : FRows) r->FUnMergedHeight = 0;
    for (auto& r : FRows) r->format(papir, FormalWidth);
    FHeight = 0;
    FHeader = nullptr;
    for (size_t i = 0; i < FRows.size(); ++i) {
        TTableRow& r = *FRows[i];
        // Only the last row adds its bottom border width; inner bottom borders are already counted
        // in the next row's MaxTopLW.
        r.FHeight = r.FUnMergedHeight + (i + 1 == FRows.size() ? r.maxBottomLW() : 0);
        FHeight += r.FHeight;
        if (!FHeader && r.def().IsHeader) FHeader = &r;
    }
    if (FHeader) {
        // The callback keeps this and a pointer into FRows; the next format replaces or clears it.
        FOnPageBreakInTable = [this](TPageFormatter& pf) { pf.printRepeated(*FHeader); };
    } else {
        FOnPageBreakInTable = nullptr;
    }
}

}  // namespace mirvo::rtf
