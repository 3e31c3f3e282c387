/*
 * Draws the vector graphics of a drawing object onto a surface. TRectGraphic::draw sets the pen
 * and background from the graphic, moves its bounds by the owner's origin and hands that rectangle
 * to the subclass's drawShape. Callouts and groups then call draw on their parts with the
 * rectangle's top left as the parts' origin, so member positions stay relative to their container.
 * Text boxes lay out their text for the width inside their margins before drawing it.
 * TDrawingObject moves the origin back by the graphic's own position, so the graphic's top left
 * lands on the point it is given.
 */
#include "app/rtf/drawing.h"

#include <algorithm>

namespace mirvo::rtf {

void TRectGraphic::draw(TDrawingSurface& surface, TPoint origin, double) {
    // The background is set on the shared surface, so the caller's colour is saved here and
    // written back once the shape is drawn.
    TColor background = surface.FColor;
    surface.pen(Linewidth, LineColor, LineStyle);
    surface.FColor = BackgrColor;
    TRect r = bounds();
    r.left += origin.x, r.right += origin.x;
    r.top += origin.y, r.bottom += origin.y;
    drawShape(surface, r);
    surface.FColor = background;
}

void TPolyLine::drawShape(TDrawingSurface& surface, const TRect& r) {
    std::vector<TPoint> pts;
    pts.reserve(fpoints.size());
    for (TPoint p : fpoints) pts.push_back({p.x + r.left, p.y + r.top});
    surface.polyline(pts);
}

void TArc::drawShape(TDrawingSurface& surface, const TRect& r) {
    int w = r.width(), h = r.height();
    TPoint centre{fflipy ? r.left : r.right, fflipx ? r.bottom : r.top};
    // Counter-clockwise angles with y up: the quarter towards the box's inside.
    double start = fflipx ? (fflipy ? 0 : 90) : (fflipy ? 270 : 180);
    // The ellipse box is centred on the corner and is twice the bounds in each direction, so the
    // quarter drawn has radii w and h; e.g. bounds (0,0,100,50) with no flips give centre (100,0)
    // and box (0,-50,200,50).
    surface.arc({centre.x - w, centre.y - h, centre.x + w, centre.y + h}, start, 90);
}

void TTextBox::setWidth(int w) {
    TRectGraphic::setWidth(w);
    // The text width is the box width less both side margins, floored at zero; e.g. a width of 200
    // with the default margins of 144 each gives 0.
    txt.setWidth(std::max(0, w - internmarg.left - internmarg.right));
}

void TTextBox::formatText(TDrawingSurface& surface) {
    // The text width is worked out again from the current width and margins, so margins changed
    // after setWidth still take effect.
    txt.setWidth(std::max(0, fSize.cx - internmarg.left - internmarg.right));
    txt.format(surface, fSize.cy);
}

void TTextBox::drawShape(TDrawingSurface& surface, const TRect& r) {
    if (Linewidth > 0) surface.rectangle(r);
    formatText(surface);
    // The clip stops text at the box's right edge and above the bottom margin; its left edge lies
    // 1000 units left of the box, so it does not cut text there.
    TRect clip{r.left - 1000, r.top, r.right, r.top + r.height() - internmarg.bottom};
    surface.setClip(&clip);
    txt.draw(surface, {r.left + internmarg.left, r.top + internmarg.top});
    surface.setClip(nullptr);
}

void TCallOutGraphic::formatText(TDrawingSurface& surface) {
    if (fTextBox) fTextBox->formatText(surface);
}

void TCallOutGraphic::drawShape(TDrawingSurface& surface, const TRect& r) {
    // The polyline is drawn before the text box, so the box paints over any part of the line that
    // lies under it.
    if (fPolyLine) fPolyLine->draw(surface, {r.left, r.top});
    if (fTextBox) fTextBox->draw(surface, {r.left, r.top});
}

void TGroupGraphic::formatText(TDrawingSurface& surface) {
    for (auto& g : elements) g->formatText(surface);
}

void TGroupGraphic::drawShape(TDrawingSurface& surface, const TRect& r) {
    for (auto& g : elements) g->draw(surface, {r.left, r.top});
}

TDrawingObject::TDrawingObject(std::unique_ptr<TRectGraphic> graphic) : e(std::move(graphic)) {
    // Only a text box starts with text flowing around it; a shape's wrap code may later replace
    // this value.
    TekstBryt = dynamic_cast<TTextBox*>(e.get()) != nullptr;
}

void TDrawingObject::draw(TDrawingSurface& surface, TPoint topLeft, double scale) {
    // TRectGraphic::draw adds fTopLeft back through bounds(); e.g. fTopLeft (100,50) and topLeft
    // (300,400) give origin (200,350), and the shape then starts at (300,400).
    e->draw(surface, {topLeft.x - e->fTopLeft.x, topLeft.y - e->fTopLeft.y}, scale);
}

}  // namespace mirvo::rtf
