/*
 * Measures and draws inline graphics on a drawing surface: text graphics ask the surface's owner
 * to fill in their text first, Unicode symbols are stored as UTF-16, and pictures are sized from
 * goal or natural size less cropping, then scaled.
 */
#include "app/rtf/graphics.h"

namespace mirvo::rtf {

TSize TTextGraphic::measure(TDrawingSurface& surface) {
    if (surface.FOwner) surface.FOwner->fillTextGraphic(*this);
    Size = {surface.textLength(s), surface.getTextMetrics().Ascent};
    FSize = Size;
    return Size;
}

void TTextGraphic::drawAt(TDrawingSurface& surface, int x, int baseline) {
    if (surface.FOwner) surface.FOwner->fillTextGraphic(*this);
    surface.textOut(x, baseline, s);
}

// Code points above 0xFFFF become a surrogate pair, e.g. U+1F600 gives D83D DE00; lone surrogates
// and values past 0x10FFFF become U+FFFD.
TUniCodeSymbolGraphic::TUniCodeSymbolGraphic(char32_t code) : uc(code) {
    if (code >= 0x10000 && code <= 0x10FFFF) {
        char32_t v = code - 0x10000;
        s = {char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))};
    } else if (code < 0x10000 && (code < 0xD800 || code > 0xDFFF)) {
        s = {char16_t(code)};
    } else {
        s = {u'\uFFFD'};
    }
}

TSize TPrintablePicture::displaySize() const {
    TSize base = goal.cx > 0 && goal.cy > 0 ? goal : natural;
    int w = base.cx - Crop.left - Crop.right;
    int h = base.cy - Crop.top - Crop.bottom;
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    return {static_cast<int>(static_cast<long long>(w) * scaleX / 100),
            static_cast<int>(static_cast<long long>(h) * scaleY / 100)};
}

TSize TPrintablePicture::measure(TDrawingSurface&) {
    FSize = displaySize();
    return FSize;
}

// The picture's bottom edge sits on the base line.
void TPrintablePicture::drawAt(TDrawingSurface& surface, int x, int baseline) {
    TSize sz = displaySize();
    surface.drawPicture(*this, {x, baseline - sz.cy, x + sz.cx, baseline});
}

}  // namespace mirvo::rtf
