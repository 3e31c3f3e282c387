/*
 * Lays a document's sections out on pages of a drawing surface, optionally twice: a counting pass
 * with drawing off, then a drawing pass. printDocument makes the formatter the surface's owner for
 * the run and restores the previous owner afterwards. run resets the per-run state and hands each
 * section to printSection, which sets the page geometry, header, footer and columns and then feeds
 * every element to printElement. Paragraphs and tables go item by item through printFormatable and
 * roomCheck, which move on to the next column or page. Page-relative objects are queued and drawn
 * at endPage, and they leave obstacles in the column profile that later text steps around.
 */
#include "app/rtf/pageformatter.h"

#include <algorithm>
#include <charconv>

#include "app/rtf/paragraph.h"
#include "app/rtf/table.h"

namespace mirvo::rtf {

namespace {

// Writes n as ASCII digits into a 16-byte buffer, which holds any int including the sign, then
// widens each byte to a UTF-16 unit; for example, -42 gives u"-42".
std::u16string decimal(int n) {
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, n);
    return std::u16string(buf, res.ptr);
}

// Declared first because the element and sequence overloads recurse into each other through table
// cells and text frames.
bool showsPageCount(const TTextSequence& seq);

// Whether the element shows the page count; elements of kinds not looked
// into are taken to show it.
bool showsPageCount(const TPageElement& e) {
    // A paragraph shows the page count only through an inline TNumPages graphic in its graphic
    // list.
    if (auto* p = dynamic_cast<const TAttributedText*>(&e)) {
        for (const auto& g : p->FGraphicList)
            if (dynamic_cast<const TNumPages*>(g.get())) return true;
        return false;
    }
    // A table shows the count if any cell of any row does.
    if (auto* t = dynamic_cast<const TTableParagraph*>(&e)) {
        for (const auto& row : t->FRows)
            for (const auto& cell : row->FCellsContent)
                if (showsPageCount(*cell)) return true;
        return false;
    }
    if (auto* s = dynamic_cast<const TTextSequence*>(&e)) return showsPageCount(*s);
    if (auto* f = dynamic_cast<const TTextFrame*>(&e)) return showsPageCount(f->Innhald);
    // A wrong true only costs printDocument an extra counting pass; a wrong false would leave
    // page-count graphics without the final total.
    return true;
}

bool showsPageCount(const TTextSequence& seq) {
    for (const auto& item : seq.FTextItems)
        if (showsPageCount(*item)) return true;
    return false;
}

// Looks at each section's body and its header and footer texts; null header or footer slots are
// skipped.
bool showsPageCount(TDocument& doc) {
    for (const auto& section : doc.sectionList()) {
        if (showsPageCount(section->IList)) return true;
        for (const auto& text : section->hdrftr)
            if (text && showsPageCount(*text)) return true;
    }
    return false;
}

}  // namespace

// Rectangles with zero or negative width or height are dropped, so they never block a band.
void TSpalteProfil::merge(const TRect& r) {
    if (r.right > r.left && r.bottom > r.top) FRects.push_back(r);
}

// Example: obstacles spanning y 100–300 and 290–500 across the column, y = 50, h = 100. The first
// meets the band, so y becomes 300; the second then meets it, so y becomes 500; the next pass
// finds nothing and 500 is returned. The loop ends because each move sets y to an obstacle's
// bottom that is greater than the old y.
int TSpalteProfil::findRoom(int y, int h, int left, int right) const {
    // Move below every obstacle that meets the band; repeat until none does.
    bool moved = true;
    while (moved) {
        moved = false;
        for (const TRect& r : FRects) {
            bool acrossColumn = r.left < right && r.right > left;
            // A zero height counts as 1, so an empty item cannot sit inside an obstacle that
            // covers y.
            bool meets = r.top < y + std::max(h, 1) && r.bottom > y;
            if (acrossColumn && meets) {
                y = r.bottom;
                moved = true;
            }
        }
    }
    return y;
}

TPageFormatter::TPageFormatter(TDrawingSurface& media) : FMedia(media) {}
TPageFormatter::~TPageFormatter() = default;

// Text starts below whichever is lower: the page margin or the header's extent. With a margin of
// 1440, a header at 720 and a header height of 500, the header reaches 1220, so text starts at
// 1440.
int TPageFormatter::textTop() const { return FPage.top + std::max(FPageMargins.top, FHeaderMarg); }
int TPageFormatter::textBottom() const { return FPage.bottom - std::max(FPageMargins.bottom, FFooterMarg); }

// Example: a text width of 10000, 2 columns and a space of 720 give (10000 − 720) / 2 = 4640. The
// result is at least 1, even when the margins leave no room.
int TPageFormatter::columnWidth() const {
    int cols = std::max(1, FColumns);
    return std::max(1, (textRight() - textLeft() - (cols - 1) * ColumnSpace) / cols);
}

// With the example above, column 1 starts at textLeft + 4640 + 720.
int TPageFormatter::columnLeft() const { return textLeft() + FCurrColumn * (columnWidth() + ColumnSpace); }

void TPageFormatter::fillTextGraphic(TTextGraphic& g) {
    // FNumPages holds the counting pass's total during the drawing pass; without a counting pass
    // it holds the highest page number reached so far.
    if (dynamic_cast<TPageNumber*>(&g)) g.s = OnPageNumber ? OnPageNumber(FPageNumber) : decimal(FPageNumber);
    else if (dynamic_cast<TNumPages*>(&g)) g.s = decimal(FNumPages);
    else if (dynamic_cast<TSectionNumber*>(&g)) g.s = decimal(FSectionNumber);
}

// The counting pass leaves its total in FNumPages. That total is copied into the drawing pass, and
// run does not reset it. beginPage only ever raises it.
int TPageFormatter::printDocument(TDocument& doc) {
    FSavedOwner = FMedia.FOwner;
    FMedia.FOwner = this;
    int countFromDryRun = 0;
    if (CountPagesFirst && showsPageCount(doc)) {
        FDrawing = false;
        run(doc);
        countFromDryRun = FNumPages;
    }
    FDrawing = true;
    FNumPages = countFromDryRun;
    run(doc);
    FMedia.FOwner = FSavedOwner;
    // FMaxRelY spans the whole run, not one page, so a positioned object lower than the last text
    // line decides the result.
    return std::max(FCurrPosY, FMaxRelY);
}

// Resets every per-run field, so the counting pass and the drawing pass start from the same state.
void TPageFormatter::run(TDocument& doc) {
    FDoc = &doc;
    FMedia.FCharStatus.setTextDefaults();
    FMedia.FColor = clWhite;
    FPageNumber = 0;
    FPhysicalPages = 0;
    FSectionNumber = 1;
    FPageOpen = false;
    FPageHasContent = false;
    FKeepNQ.clear();
    FPosObjectQ.clear();
    FColumnProfil.clear();
    FMaxRelY = 0;
    FCurrPosY = 0;
    auto& sections = doc.sectionList();
    for (size_t i = 0; i < sections.size(); ++i) {
        FSectionNumber = static_cast<int>(i) + 1;
        printSection(*sections[i], i == 0);
    }
    // Keep-with-next items still queued at the end of the document would otherwise never print.
    flushKeepQ();
    if (FPageOpen) endPage();
}

void TPageFormatter::printSection(TTextSection& section, bool first) {
    // The first section is always handled as kind 5. Kinds 1–4 close the open page first, and kind
    // 0 continues on the current page with its geometry unchanged.
    int kind = first ? 5 : section.Break;
    if (kind >= 1 && kind <= 4) {
        flushKeepQ();
        if (FPageOpen) endPage();
    }
    // The section's paper is used only when both of its sides are positive; otherwise the
    // document's paper is used.
    TSize paper = section.papersize.cx > 0 && section.papersize.cy > 0 ? section.papersize : FDoc->papersize;
    if (kind != 0) {
        FPage = {0, 0, paper.cx, paper.cy};
        FPageMargins = section.marg;
        // FPhysicalPages counts the pages already finished. With kind 4 and 3 pages done, the next
        // page would be page 4, so a blank page is inserted and the section starts on page 5. Kind
        // 3 does the reverse, except before the first page.
        if ((kind == 4 && FPhysicalPages % 2 == 1) || (kind == 3 && FPhysicalPages % 2 == 0 && FPhysicalPages > 0)) {
            beginPage();
            endPage();
        }
        FIsFirstPageInSection = true;
    }

    FHeader = FFooter = nullptr;
    FHeaderMarg = FFooterMarg = 0;
    FHeaderY = section.HeaderY;
    FFooterY = section.FooterY;
    // The header and footer are formatted at the width given by the new section's margins, and
    // their heights then set FHeaderMarg and FFooterMarg for textTop and textBottom.
    int textWidth = std::max(1, textRight() - textLeft());
    if (ShowHeaderFooter) {
        FHeader = section.headerBoth() ? section.headerBoth() : section.headerRight();
        FFooter = section.footer();
        if (FHeader) {
            FHeader->setWidth(textWidth);
            FHeader->format(FMedia, 0);
            FHeaderMarg = FHeaderY + FHeader->getHeight();
        }
        if (FFooter) {
            FFooter->setWidth(textWidth);
            FFooter->format(FMedia, 0);
            FFooterMarg = FFooterY + FFooter->getHeight();
        }
    }
    // One less than the start number, because beginPage increments before the first page of the
    // section.
    if (section.PgnRestart) FPageNumber = section.PgnStarts - 1;
    if (kind != 0 || !FPageOpen) beginPage();

    FColumns = std::max(1, section.NumCols);
    ColumnSpace = section.colspace;
    FCurrColumn = 0;
    // A section that continues on the same page starts its columns below the text already on that
    // page.
    FColumnTop = FCurrPosY;
    FColumnHasContent = false;

    for (int i = 0; i < section.IList.itemCount(); ++i) printElement(*section.IList.at(i));
    flushKeepQ();
}

// The column profile and the positioned-object queue belong to one page and start empty on each
// new page.
void TPageFormatter::beginPage() {
    ++FPageNumber;
    ++FPhysicalPages;
    FNumPages = std::max(FNumPages, FPageNumber);
    FPageOpen = true;
    FPageHasContent = false;
    FColumnHasContent = false;
    FUnprintableY = 0;
    FColumnProfil.clear();
    FPosObjectQ.clear();
    if (FDrawing) FMedia.beginPage({FPage.width(), FPage.height()});
    if (FHeader) drawAt(*FHeader, {textLeft(), FPage.top + FHeaderY});
    FCurrColumn = 0;
    FCurrPosY = textTop();
    FColumnTop = FCurrPosY;
}

void TPageFormatter::endPage() {
    // Positioned objects are drawn after the body text. The footer is drawn only on pages with
    // content, so blank pages for odd/even starts get none.
    for (poqnode& n : FPosObjectQ) drawAt(*n.g, {n.RefRect.left, n.RefRect.top});
    FPosObjectQ.clear();
    if (FFooter && FPageHasContent) drawAt(*FFooter, {textLeft(), FPage.bottom - FFooterY - FFooter->getHeight()});
    if (FDrawing) FMedia.endPage();
    FPageOpen = false;
    FIsFirstPageInSection = false;
}

void TPageFormatter::newPage() {
    if (FPageOpen) endPage();
    beginPage();
}

void TPageFormatter::ensurePage() {
    if (!FPageOpen) beginPage();
}

// Moving to a column on the same page returns to the column top; moving on from the last column
// opens a new page.
void TPageFormatter::nextColumn() {
    if (FCurrColumn + 1 < FColumns) {
        ++FCurrColumn;
        FCurrPosY = FColumnTop;
    } else {
        newPage();
    }
    FColumnHasContent = false;
}

// Each pass first skips obstacles, then moves on if the item does not fit. It moves only when the
// column already holds content or the item was pushed down, so an item taller than an empty column
// stays put instead of paging forever. The guard caps this at 4 moves. The return value tells
// callers that a break happened.
bool TPageFormatter::roomCheck(int height) {
    ensurePage();
    bool moved = false;
    for (int guard = 0; guard < 4; ++guard) {
        int free = FColumnProfil.findRoom(FCurrPosY, height, columnLeft(), columnLeft() + columnWidth());
        bool pushed = free != FCurrPosY;
        FCurrPosY = free;
        FUnprintableY = textBottom();
        // Example: with textBottom 15000, y 14500 and a height of 800 in a column with content,
        // the item goes to the next column or page.
        if (FCurrPosY + height > textBottom() && (FColumnHasContent || pushed)) {
            nextColumn();
            moved = true;
            continue;
        }
        break;
    }
    return moved;
}

void TPageFormatter::drawAt(TImage& image, TPoint p) {
    if (FDrawing) image.draw(FMedia, p);
}

void TPageFormatter::printItem(TPrintable& item) {
    drawAt(item, {columnLeft(), FCurrPosY});
    FCurrPosY += item.getHeight();
    // Zero-height items, such as page-break lines, do not mark the page as used.
    if (item.getHeight() > 0) {
        FColumnHasContent = true;
        FPageHasContent = true;
    }
}

// Prints through the same path as normal items, so a repeated header row advances y and marks the
// page as used.
void TPageFormatter::printRepeated(TPrintable& item) { printItem(item); }

void TPageFormatter::flushKeepQ() {
    if (FKeepNQ.empty()) return;
    std::vector<KeepEntry> queue;
    // The queue is emptied before printing, so FKeepNQ is already clear while the queued items
    // print.
    queue.swap(FKeepNQ);
    int total = 0;
    for (const KeepEntry& k : queue) total += k.item->getHeight();
    // First tries to move the whole group together; each item is then checked again in case the
    // group is taller than a column.
    roomCheck(total);
    for (const KeepEntry& k : queue) {
        // The table's break callback is not run when the item that moved is the table's first
        // item.
        if (roomCheck(k.item->getHeight()) && k.owner->FOnPageBreakInTable && k.item != k.owner->item(0))
            k.owner->FOnPageBreakInTable(*this);
        printItem(*k.item);
    }
}

void TPageFormatter::printElement(TPageElement& e) {
    if (auto* rel = dynamic_cast<TPageRelative*>(&e)) {
        printRelative(*rel);
        return;
    }
    if (auto* f = dynamic_cast<TFormatable*>(&e)) {
        // Each element is formatted again at the current column width just before it is placed;
        // elements of other kinds are ignored.
        f->setWidth(columnWidth());
        f->format(FMedia, 0);
        printFormatable(*f);
    }
}

void TPageFormatter::printFormatable(TFormatable& f) {
    int n = f.itemCount();
    // Items still queued are flushed first, so they print before the break. No new page is opened
    // when the current page is still empty.
    if (f.getPageBreakBefore()) {
        flushKeepQ();
        if (FPageHasContent) newPage();
    } else if (f.getKeep()) {
        roomCheck(f.getHeight());
    }
    if (f.getKeepWithNext()) {
        // These items print only when the next element arrives, together with room for its first
        // lines.
        for (int i = 0; i < n; ++i) FKeepNQ.push_back({&f, f.item(i)});
        return;
    }
    // Lines (or rows), leaving out the bands of space.
    std::vector<int> lines;
    for (int i = 0; i < n; ++i)
        if (!f.item(i)->isVerticalSpace()) lines.push_back(i);
    // Reserves room for the queued items plus the first two lines, so a paragraph never leaves a
    // single line at the bottom of a column.
    if (f.getWidowCtrl() || !FKeepNQ.empty()) {
        int h = 0;
        for (const KeepEntry& k : FKeepNQ) h += k.item->getHeight();
        for (size_t j = 0; j < lines.size() && j < 2; ++j) h += f.item(lines[j])->getHeight();
        roomCheck(h);
    }
    flushKeepQ();
    // With 3 or more lines, the last but one line must fit together with the last, so the last
    // line never moves on alone. Example: with lines at items 1–4, item 3 is checked with
    // height(3) + height(4).
    int lastButOne = f.getWidowCtrl() && lines.size() >= 3 ? lines[lines.size() - 2] : -1;
    for (int i = 0; i < n; ++i) {
        TPrintable& item = *f.item(i);
        if (item.PageBreak) newPage();
        if (i == lastButOne) roomCheck(item.getHeight() + f.item(lines.back())->getHeight());
        // When the first item itself moves, the table callback is not run.
        if (roomCheck(item.getHeight()) && i > 0 && f.FOnPageBreakInTable) f.FOnPageBreakInTable(*this);
        printItem(item);
    }
}

void TPageFormatter::printRelative(TPageRelative& r) {
    ensurePage();
    // The reference box comes from VertRef and HorRef; named position codes align the object
    // within it, and any other value is an offset from its top left.
    r.formatFor(FMedia, columnWidth());
    TRect ref;
    switch (r.VertRef) {
    case TVertReference::vaPara: ref.top = FCurrPosY, ref.bottom = textBottom(); break;
    case TVertReference::vaMargin: ref.top = textTop(), ref.bottom = textBottom(); break;
    case TVertReference::vaPage: ref.top = FPage.top, ref.bottom = FPage.bottom; break;
    }
    switch (r.HorRef) {
    case THorReference::haColumn: ref.left = columnLeft(), ref.right = columnLeft() + columnWidth(); break;
    case THorReference::haMargin: ref.left = textLeft(), ref.right = textRight(); break;
    case THorReference::haPage: ref.left = FPage.left, ref.right = FPage.right; break;
    }
    int w = r.getWidth(), h = r.getHeight();
    TPoint pos = r.getRelPos();
    int x, y;
    switch (pos.x) {
    // Example: a box 5000 wide and an object 1000 wide give x = left + 2000.
    case poscode::xCenter: x = ref.left + (ref.width() - w) / 2; break;
    case poscode::xRight:
    case poscode::xOutside: x = ref.right - w; break;
    case poscode::xInside: x = ref.left; break;
    default: x = ref.left + pos.x;
    }
    switch (pos.y) {
    case poscode::yCenter: y = ref.top + (ref.height() - h) / 2; break;
    case poscode::yBottom: y = ref.bottom - h; break;
    case poscode::yInline: y = ref.top; break;
    default: y = ref.top + pos.y;
    }
    TRect placed{x, y, x + w, y + h};
    // Only queued here; the object is drawn at endPage.
    FPosObjectQ.push_back({placed, &r});
    // The obstacle is widened by the spacing above and below. Only text placed after this point
    // steps around it.
    if (r.TekstBryt) FColumnProfil.merge({x, y - r.AvstOver, x + w, y + h + r.AvstUnder});
    FMaxRelY = std::max(FMaxRelY, placed.bottom);
    // Marks the page as used, so the footer is drawn and a page break before the next element does
    // not leave this page empty.
    FPageHasContent = true;
}

}  // namespace mirvo::rtf
