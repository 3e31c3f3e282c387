/*
 * Lays out and draws element sequences and positioned frames, and builds the document's sections.
 * A sequence formats its flowing items one below the other at its width. Page-relative items such
 * as frames are only sized for the column and are left for the page formatter to place and draw.
 * Sections are created on demand, and each takes its predecessor's layout settings.
 */
#include "app/rtf/document.h"

#include <algorithm>

namespace mirvo::rtf {

void TFormatable::draw(TDrawingSurface& surface, TPoint topLeft, double scale) {
    // Character state is restored afterwards, so settings changed by the drawn elements do not
    // reach the caller.
    TCharStatus saved = surface.FCharStatus;
    int y = topLeft.y;
    for (int i = 0; i < itemCount(); ++i) {
        TPrintable* element = item(i);
        if (!element) continue;
        if (dynamic_cast<TPageRelative*>(element)) continue;  // placed by the page formatter
        element->draw(surface, {topLeft.x, y}, scale);
        y += element->getHeight();
    }
    surface.FCharStatus = saved;
}

void TTextSequence::format(TDrawingSurface& papir, int minheight) {
    FormattedWith = &papir;
    ActualWidth = FormalWidth;
    int total = 0;
    // The last formatable is padded so that the whole reaches minheight.
    int last = -1;
    for (int i = 0; i < itemCount(); ++i)
        if (dynamic_cast<TFormatable*>(at(i))) last = i;
    for (int i = 0; i < itemCount(); ++i) {
        auto* f = dynamic_cast<TFormatable*>(at(i));
        if (!f) {
            // Frames get the column width but add nothing to the sequence's height.
            if (auto* rel = dynamic_cast<TPageRelative*>(at(i))) rel->formatFor(papir, FormalWidth);
            continue;
        }
        f->setWidth(FormalWidth);
        // For example, minheight 1000 with earlier formatables 600 high gives the last one 400 to
        // fill; the other formatables get 0.
        f->format(papir, i == last ? std::max(0, minheight - total) : 0);
        total += f->getHeight();
    }
    FHeight = std::max(total, 0);
}

TTextFrame::TTextFrame(const TPosFrame& pos) : FPos(pos) {
    HorRef = pos.hor;
    VertRef = pos.vert;
    TekstBryt = !pos.overlay;
    FRelPos = {pos.hasX ? pos.x : 0, pos.hasY ? pos.y : 0};
}

int TTextFrame::getWidth() const { return FWidth; }

int TTextFrame::getHeight() const {
    // A negative height is exact: -500 gives 500 whatever the contents. A positive height is a
    // minimum: 300 with 450 of contents gives 450.
    if (FPos.height < 0) return -FPos.height;
    return std::max(FPos.height, Innhald.getHeight());
}

void TTextFrame::formatFor(TDrawingSurface& surface, int columnWidth) {
    FWidth = FPos.width > 0 ? FPos.width : columnWidth;
    Innhald.setWidth(FWidth);
    Innhald.format(surface, 0);
}

void TTextFrame::draw(TDrawingSurface& surface, TPoint topLeft, double scale) {
    bool clip = FPos.height < 0;
    TRect r{topLeft.x, topLeft.y, topLeft.x + FWidth, topLeft.y + getHeight()};
    if (clip) surface.setClip(&r);
    Innhald.draw(surface, topLeft, scale);
    if (clip) surface.setClip(nullptr);
}

TTextSection& TDocument::newSection() {
    auto s = std::make_unique<TTextSection>();
    if (!FSections.empty()) {
        // Section settings carry over; the contents do not.
        const TTextSection& c = *FSections.back();
        s->marg = c.marg;
        s->papersize = c.papersize;
        s->HeaderY = c.HeaderY;
        s->FooterY = c.FooterY;
        s->Break = c.Break;
        s->NumCols = c.NumCols;
        s->colspace = c.colspace;
        s->LineBetCol = c.LineBetCol;
        s->landscape = c.landscape;
        s->paperbin = c.paperbin;
        s->paperbinfirst = c.paperbinfirst;
    } else {
        // The first section takes only the document's margins; its paper size stays 0, which means
        // the document's.
        s->marg = marg;
    }
    FSections.push_back(std::move(s));
    return *FSections.back();
}

TTextSection& TDocument::currSection() {
    if (FSections.empty()) return newSection();
    return *FSections.back();
}

void TDocument::setHeader(THdrFtrIndex index, std::unique_ptr<TTextSequence> sequence) {
    currSection().hdrftr[index] = std::move(sequence);
}

}  // namespace mirvo::rtf
