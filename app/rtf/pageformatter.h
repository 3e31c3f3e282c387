// Distributes the sections of a document over pages of a drawing surface:
// columns, page breaks, keep-together, keep-with-next, widow control,
// repeated table headers, header and footer texts, page numbers and
// page-relative objects that text keeps clear of.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/rtf/document.h"
#include "app/rtf/graphics.h"

namespace mirvo::rtf {

// The free area of one column: rectangles that text must keep clear of.
// Text does not flow beside an object: a line is placed only where the
// whole column width is free, so a list of rectangles gives the same
// placement as left and right boundary profiles.
class TSpalteProfil {
public:
    void clear() { FRects.clear(); }
    void merge(const TRect& r);
    // The first y at or below y where a band of height h is free over [left, right).
    int findRoom(int y, int h, int left, int right) const;
    const std::vector<TRect>& obstacles() const { return FRects; }

private:
    std::vector<TRect> FRects;
};

class TPageFormatter : public TDrawingSurfaceOwner {
public:
    explicit TPageFormatter(TDrawingSurface& media);
    ~TPageFormatter() override;

    // Lays out and draws the document; returns the lowest y used on the last page.
    int printDocument(TDocument& doc);
    // Prints an item again at the current position (a table's header row).
    void printRepeated(TPrintable& item);

    std::function<std::u16string(int)> OnPageNumber;
    bool ShowHeaderFooter = true;
    bool NoAutoScale = false;
    // Lay the document out once without drawing first, so that page-count
    // graphics show the real total (only a document that shows its page
    // count needs it).
    bool CountPagesFirst = true;
    int ColumnSpace = 720;

    int pageNumber() const { return FPageNumber; }
    int numPages() const { return FNumPages; }
    int physicalPages() const { return FPhysicalPages; }
    const TRect& page() const { return FPage; }
    int currPosY() const { return FCurrPosY; }

    void fillTextGraphic(TTextGraphic& graphic) override;

protected:
    virtual void beginPage();
    virtual void endPage();
    virtual void newPage();
    virtual void printSection(TTextSection& section, bool first);
    // False while pages are only counted.
    bool drawing() const { return FDrawing; }

    TDrawingSurface& FMedia;
    TDocument* FDoc = nullptr;
    TRect FPage;
    TMargins FPageMargins;
    int FCurrPosY = 0;
    int FUnprintableY = 0;
    int FCurrColumn = 0;
    int FColumns = 1;
    int FMaxRelY = 0;
    int FPageNumber = 0;
    int FNumPages = 0;
    int FSectionNumber = 0;
    int FPhysicalPages = 0;
    bool FIsFirstPageInSection = false;
    TTextSequence* FHeader = nullptr;
    TTextSequence* FFooter = nullptr;
    int FHeaderMarg = 0;
    int FFooterMarg = 0;
    int FHeaderY = 720;
    int FFooterY = 720;

private:
    struct KeepEntry {
        TFormatable* owner;
        TPrintable* item;
    };
    struct poqnode {
        TRect RefRect;  // where the object goes
        TPageRelative* g;
    };

    int textTop() const;
    int textBottom() const;
    int textLeft() const { return FPage.left + FPageMargins.left; }
    int textRight() const { return FPage.right - FPageMargins.right; }
    int columnWidth() const;
    int columnLeft() const;

    void run(TDocument& doc);
    void ensurePage();
    bool roomCheck(int height);
    void nextColumn();
    void printElement(TPageElement& e);
    void printFormatable(TFormatable& f);
    void printRelative(TPageRelative& r);
    void printItem(TPrintable& item);
    void flushKeepQ();
    void drawAt(TImage& image, TPoint p);

    bool FDrawing = true;
    bool FPageOpen = false;
    bool FPageHasContent = false;
    bool FColumnHasContent = false;
    int FColumnTop = 0;
    std::vector<KeepEntry> FKeepNQ;
    std::vector<poqnode> FPosObjectQ;
    TSpalteProfil FColumnProfil;
    TDrawingSurfaceOwner* FSavedOwner = nullptr;
};

}  // namespace mirvo::rtf
