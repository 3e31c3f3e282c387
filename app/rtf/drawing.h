// Vector drawings: rectangles, ellipses, polylines, arcs, text boxes,
// callouts and groups, and the page-relative object that carries one.
#pragma once

#include <memory>
#include <vector>

#include "app/rtf/document.h"

namespace mirvo::rtf {

class TRectGraphic : public TImage {
public:
    TPoint fTopLeft;  // relative to the owner's origin
    TSize fSize;
    TLineStyle LineStyle = TLineStyle::lsSolid;
    int Linewidth = 0;
    TColor LineColor = clBlack;
    TColor BackgrColor = clWhite;
    TColor ForegrColor = clBlack;
    int LineGray = 0, BackgrGray = 0, ForegrGray = 0;  // read, not drawn
    int fillPattern = 0;                               // read, not drawn

    int getHeight() const override { return fSize.cy; }
    int getWidth() const override { return fSize.cx; }
    void setWidth(int w) override { fSize.cx = w; }
    void setHeight(int h) override { fSize.cy = h; }
    TRect bounds() const { return {fTopLeft.x, fTopLeft.y, fTopLeft.x + fSize.cx, fTopLeft.y + fSize.cy}; }

    // Draws with origin as the owner's origin: pen and background of the
    // graphic, then the shape; the background colour is put back.
    void draw(TDrawingSurface& surface, TPoint origin, double scale = 1.0) override;
    // Lays out contained text before drawing.
    virtual void formatText(TDrawingSurface&) {}

protected:
    virtual void drawShape(TDrawingSurface& surface, const TRect& r) = 0;
};

class TRectangle : public TRectGraphic {
protected:
    void drawShape(TDrawingSurface& surface, const TRect& r) override { surface.rectangle(r); }
};

class TEllipse : public TRectGraphic {
protected:
    void drawShape(TDrawingSurface& surface, const TRect& r) override { surface.ellipse(r); }
};

class TPolyLine : public TRectGraphic {
public:
    std::vector<TPoint> fpoints = std::vector<TPoint>(2);  // relative to fTopLeft

protected:
    void drawShape(TDrawingSurface& surface, const TRect& r) override;
};

// The quarter of an ellipse that lies in the bounds; its centre is a corner.
class TArc : public TRectGraphic {
public:
    bool fflipx = false, fflipy = false;

protected:
    void drawShape(TDrawingSurface& surface, const TRect& r) override;
};

class TTextBox : public TRectGraphic {
public:
    TMargins internmarg{144, 72, 144, 72};
    TTextSequence txt;

    void setWidth(int w) override;
    void formatText(TDrawingSurface& surface) override;

protected:
    void drawShape(TDrawingSurface& surface, const TRect& r) override;
};

class TCallOutGraphic : public TRectGraphic {
public:
    std::unique_ptr<TTextBox> fTextBox;
    std::unique_ptr<TPolyLine> fPolyLine;
    void formatText(TDrawingSurface& surface) override;

protected:
    void drawShape(TDrawingSurface& surface, const TRect& r) override;
};

class TGroupGraphic : public TRectGraphic {
public:
    std::vector<std::unique_ptr<TRectGraphic>> elements;  // relative to the group
    void formatText(TDrawingSurface& surface) override;

protected:
    void drawShape(TDrawingSurface& surface, const TRect& r) override;
};

// Marks the end of a group while reading.
class TGroupEndDummy : public TRectGraphic {
protected:
    void drawShape(TDrawingSurface&, const TRect&) override {}
};

// A drawing placed relative to the page, column or paragraph.
class TDrawingObject : public TPageRelative {
public:
    explicit TDrawingObject(std::unique_ptr<TRectGraphic> graphic);
    std::unique_ptr<TRectGraphic> e;

    int getWidth() const override { return e->getWidth(); }
    int getHeight() const override { return e->getHeight(); }
    TPoint getRelPos() const override { return e->fTopLeft; }
    void setRelPos(TPoint p) override { e->fTopLeft = p; }
    void setRelXpos(int x) override { e->fTopLeft.x = x; }
    void setRelYpos(int y) override { e->fTopLeft.y = y; }
    void formatFor(TDrawingSurface& surface, int columnWidth) override { e->formatText(surface); }
    // Draws the graphic with its top left at topLeft.
    void draw(TDrawingSurface& surface, TPoint topLeft, double scale = 1.0) override;
};

}  // namespace mirvo::rtf
