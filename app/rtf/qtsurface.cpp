/*
 * Draws formatted text and graphics through a QPainter whose transform maps twips to device
 * pixels. Each distinct character state gets a cached Selected entry holding its fonts, metrics,
 * per-character and per-string widths, and shaped glyph runs. Plain unrotated text is not drawn at
 * once: its glyphs build up in one held run, and fills wait as one rectangle that grows to the
 * right. Any other drawing, any change of painter or transform, and the end of a page call flush
 * first, so held output comes out in call order. Code that uses the painter directly must do the
 * same.
 */
#include "app/rtf/qtsurface.h"

#include <QFontDatabase>
#include <QImage>
#include <QPolygon>
#include <QTextLayout>
#include <cmath>
#include <mutex>

#include "app/rtf/graphics.h"
#include "app/ui/qt_text.h"

namespace mirvo::rtf {

namespace {

QColor toQColor(TColor c) { return QColor(int(redOf(c)), int(greenOf(c)), int(blueOf(c))); }
// TRect's right and bottom are exclusive and QRect's are inclusive: left 0 and right 10 become a
// QRect whose right is 9, still 10 units wide.
QRect toQRect(const TRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
using mirvo::ui::qs;

bool isSubOrSuper(const TCharStatus& s) { return s.has(attr::subscript) || s.has(attr::superscript); }

}  // namespace

TQtSurface::TQtSurface(QPainter* painter, double dpiX, double dpiY) : FPainter(painter), FDpiX(dpiX), FDpiY(dpiY) {
    installFontSubstitutes();
}

void TQtSurface::installFontSubstitutes() {
    // Font substitutions are global to Qt, so they are installed once per process, however many
    // surfaces are made.
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    });
}

void TQtSurface::textOutRotated(int x, int y, std::u16string_view text, double angleDeg) {
    if (!FPainter) return;
    // Held glyphs are placed in the current transform, so they are drawn before the transform
    // changes.
    flush();
    FPainter->save();
    FPainter->translate(x, y);
    // Qt's rotate turns clockwise on a y-down surface, so the sign is flipped to turn the text
    // counterclockwise by angleDeg.
    FPainter->rotate(-angleDeg);
    textOut(0, 0, text);
    FPainter->restore();
}

void TQtSurface::setPainter(QPainter* painter) {
    // Held output belongs to the old painter. The font remembered as set was set on that painter,
    // not the new one.
    flush();
    FPainter = painter;
    FPainterFont = nullptr;
}

void TQtSurface::endPage() { flush(); }

void TQtSurface::setMapMode() {
    if (!FPainter) return;
    flush();
    FPainter->resetTransform();
    // With 600 dpi and FSkala 1, sx is 600/1440, about 0.417 device pixels per twip.
    double sx = FDpiX * FSkala / 1440.0, sy = FDpiY * FSkala / 1440.0;
    FPainter->scale(sx, sy);
    // 1440/254 is twips per tenth of a millimetre, so FOrigo is taken in tenths of a millimetre
    // and shifted off both axes.
    double origin = FOrigo * 1440.0 / 254.0;
    FPainter->translate(-origin, -origin);
}

QFont TQtSurface::fontFor(const TCharStatus& s) {
    QFont f(s.FName.empty() ? QStringLiteral("Liberation Sans") : qs(s.FName));
    // The pixel size equals the height in logical units, so text is FHeight twips high after
    // setMapMode's scaling.
    f.setPixelSize(std::max(1, s.FHeight));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    f.setBold(s.has(attr::bold));
    f.setItalic(s.has(attr::italic));
    f.setUnderline(s.has(attr::underline));
    f.setStrikeOut(s.has(attr::strikeOut));
    // Small caps win over all caps when both are set.
    if (s.has(attr::smallCaps)) f.setCapitalization(QFont::SmallCaps);
    else if (s.has(attr::caps)) f.setCapitalization(QFont::AllUppercase);
    if (s.FExpand != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, s.FExpand);
    return f;
}

TColor TQtSurface::textColorOn(TColor text, TColor back) {
    // Weights the background's channels into a brightness from 0 to 255. A navy (0,0,128)
    // background gives 14, so black text turns white. A white background gives 255 and the text
    // stays as it is. Only black text is ever swapped.
    int brightness = (int(redOf(back)) * 299 + int(greenOf(back)) * 587 + int(blueOf(back)) * 114) / 1000;
    if (text == clBlack && brightness < 150) return clWhite;
    return text;
}

namespace {
constexpr size_t kMaxFonts = 64;      // selections kept before starting afresh
constexpr size_t kMaxWidths = 50000;  // widths kept per font
constexpr size_t kMaxShaped = 50000;  // shaped texts kept per font
}  // namespace

TQtSurface::Selected& TQtSurface::select() {
    // The last selection is checked first because runs of text mostly keep one state. Otherwise
    // the cached states are searched linearly.
    if (FSelected && FSelected->status == FCharStatus) return *FSelected;
    for (auto& known : FFonts)
        if (known->status == FCharStatus) return *(FSelected = known.get());
    {
        QFont f = fontFor(FCharStatus);
        // An alternative name is used only when the requested family is not installed, and names
        // are matched without regard to case.
        if (!FontAlt.empty() && !QFontDatabase::hasFamily(f.family())) {
            for (const auto& [name, alternative] : FontAlt)
                if (QString::compare(qs(name), f.family(), Qt::CaseInsensitive) == 0) {
                    f.setFamily(qs(alternative));
                    break;
                }
        }
        QFont d = f;
        // font keeps the full size for line metrics, while drawFont is what is drawn and measured.
        // For subscript or superscript at height 200, that is 130.
        if (isSubOrSuper(FCharStatus)) d.setPixelSize(std::max(1, FCharStatus.FHeight * 13 / 20));
        if (FFonts.size() >= kMaxFonts) {
            FFonts.clear();
            // Clearing the cache frees the entry the painter's font was recorded as, so that
            // record is dropped too.
            FPainterFont = nullptr;
        }
        FFonts.push_back(std::make_unique<Selected>(Selected{FCharStatus, f, d, QFontMetricsF(f), QFontMetricsF(d), {}, {}, {}, {}}));
        FSelected = FFonts.back().get();
        // -1 marks a character whose width has not been measured yet.
        FSelected->charWidths.fill(-1);
        TTextMetrics& m = FSelected->textMetrics;
        m.Ascent = static_cast<int>(std::lround(FSelected->metrics.ascent()));
        m.Descent = static_cast<int>(std::lround(FSelected->metrics.descent()));
        m.Leading = static_cast<int>(std::lround(std::max(0.0, FSelected->metrics.leading())));
        m.SubscriptSize = FCharStatus.FHeight * 13 / 20;
        // With ascent 160 and descent 40, the subscript offset is 26 and the superscript offset is
        // 160 − 104 = 56.
        m.SubscriptOffset = m.Descent * 2 / 3;
        m.SuperscriptOffset = m.Ascent - m.Ascent * 13 / 20;
    }
    return *FSelected;
}

TTextMetrics TQtSurface::getTextMetrics() { return select().textMetrics; }

int TQtSurface::measure(std::u16string_view text) {
    // Hidden text takes no width, which matches textOut drawing nothing for it.
    if (FCharStatus.has(attr::hidden) || text.empty()) return 0;
    Selected& s = select();
    // Single characters inside the table are cached by code, avoiding a map lookup and a string
    // key.
    if (text.size() == 1 && text[0] < s.charWidths.size()) {
        int& w = s.charWidths[text[0]];
        if (w < 0) w = static_cast<int>(std::lround(s.drawMetrics.horizontalAdvance(QString(QChar(text[0])))));
        return w;
    }
    if (auto it = s.widths.find(text); it != s.widths.end()) return it->second;
    const int width = static_cast<int>(std::lround(s.drawMetrics.horizontalAdvance(qs(text))));
    // Once the map is full, new strings are measured each time but not stored. Entries already
    // stored stay.
    if (s.widths.size() < kMaxWidths) s.widths.emplace(std::u16string(text), width);
    return width;
}

const std::vector<TQtSurface::GlyphRun>& TQtSurface::shape(Selected& s, std::u16string_view text) {
    if (auto it = s.shaped.find(text); it != s.shaped.end()) return it->second;
    // This cache is cleared when full, so a reference returned earlier becomes invalid. holdBack
    // copies the runs at once.
    if (s.shaped.size() >= kMaxShaped) s.shaped.clear();
    // Shaped as QPainter::drawText shapes a text: one line, left to right.
    QTextLayout layout(qs(text), s.drawFont);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    std::vector<GlyphRun> runs;
    const QPointF baseline(0, line.ascent());
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        GlyphRun& r = runs.emplace_back(GlyphRun{run.rawFont(), run.flags(), {glyphs.begin(), glyphs.end()}, {}});
        r.positions.reserve(size_t(positions.size()));
        // Positions are made relative to the baseline, so the caller only adds the baseline point.
        for (const QPointF& p : positions) r.positions.push_back(p - baseline);
    }
    return s.shaped.emplace(std::u16string(text), std::move(runs)).first->second;
}

int TQtSurface::textLength(std::u16string_view text) { return measure(text); }

void TQtSurface::textOut(int x, int y, std::u16string_view text) {
    if (!FPainter || FCharStatus.has(attr::hidden) || text.empty()) return;
    Selected& s = select();
    const TTextMetrics& m = s.textMetrics;
    // Vertical displacement, then the subscript shift down or the superscript shift up, move the
    // baseline from y.
    int baseline = y + FCharStatus.FVerticalDisp;
    if (FCharStatus.has(attr::subscript)) baseline += m.SubscriptOffset;
    if (FCharStatus.has(attr::superscript)) baseline -= m.SuperscriptOffset;
    const QColor color = toQColor(textColorOn(FCharStatus.FColor, FColor));
    // Only unrotated text without underline or strike-out is held as glyphs. Those other cases are
    // drawn at once with drawText.
    if (FCharStatus.FOrientation == 0 && !s.font.underline() && !s.font.strikeOut()) {
        // The glyphs QPainter::drawText would draw, at the same places.
        for (const GlyphRun& run : shape(s, text)) holdBack(run, QPointF(x, baseline), color);
        return;
    }
    flush();
    // Font and pen stay set for the next text; every other drawing sets its own pen.
    if (FPainterFont != &s) {
        FPainter->setFont(s.drawFont);
        FPainterFont = &s;
    }
    FPainter->setPen(color);  // no change when equal
    if (FCharStatus.FOrientation != 0) {
        FPainter->save();
        FPainter->translate(x, baseline);
        // FOrientation is in tenths of a degree: 900 turns the text 90 degrees counterclockwise.
        FPainter->rotate(-FCharStatus.FOrientation / 10.0);
        FPainter->drawText(QPointF(0, 0), qs(text));
        FPainter->restore();
    } else {
        FPainter->drawText(QPointF(x, baseline), qs(text));
    }
}

void TQtSurface::holdBack(const GlyphRun& run, QPointF origin, const QColor& color) {
    GlyphRun& t = FHeldText;
    // A held fill was issued earlier, so it is drawn first to stay beneath the text.
    if (FHeldFill) flush();
    // A held run has one font, one set of flags and one colour, so any difference ends it.
    // Consecutive words in one state become a single drawGlyphRun.
    if (!t.glyphs.empty() && (FHeldTextColor != color || t.font != run.font || t.flags != run.flags)) flush();
    if (t.glyphs.empty()) {
        t.font = run.font;
        t.flags = run.flags;
        FHeldTextColor = color;
    }
    t.glyphs.insert(t.glyphs.end(), run.glyphs.begin(), run.glyphs.end());
    for (const QPointF& p : run.positions) t.positions.push_back(origin + p);
}

void TQtSurface::flush() {
    // On an inactive painter the held fill and text are dropped rather than drawn, so the held
    // state is empty after every flush.
    const bool drawing = FPainter && FPainter->isActive();
    if (FHeldFill) {
        if (drawing) {
            // As QPainter::fillRect, but the pen and brush stay: a run of
            // fills in one colour is one state on a PDF page.
            FPainter->setPen(Qt::NoPen);
            const QColor c = toQColor(FHeldFillColor);
            // The brush is left set afterwards. rectangle and ellipse reset it to NoBrush, so the
            // next fill after them sets it again.
            if (FPainter->brush().style() != Qt::SolidPattern || FPainter->brush().color() != c) FPainter->setBrush(c);
            FPainter->drawRect(toQRect(*FHeldFill));
        }
        FHeldFill.reset();
    }
    GlyphRun& t = FHeldText;
    if (t.glyphs.empty()) return;
    if (drawing) {
        QGlyphRun run;
        run.setRawFont(t.font);
        run.setFlags(t.flags);
        run.setRawData(t.glyphs.data(), t.positions.data(), int(t.glyphs.size()));
        FPainter->setPen(FHeldTextColor);
        FPainter->drawGlyphRun(QPointF(0, 0), run);
    }
    t.glyphs.clear();
    t.positions.clear();
}

void TQtSurface::fillRect(const TRect& r, TColor color) {
    if (!FPainter) return;
    // A fill that continues the one before it to the right, in the same
    // colour and band (the cells of a table row), widens it: one rectangle
    // looks the same as the two side by side.
    if (FHeldFill && FHeldFillColor == color && FHeldFill->right == r.left && FHeldFill->top == r.top &&
        FHeldFill->bottom == r.bottom) {
        FHeldFill->right = r.right;
        return;
    }
    flush();
    FHeldFill = r;
    FHeldFillColor = color;
}

void TQtSurface::pen(int width, TColor color, TLineStyle style) {
    Qt::PenStyle ps = Qt::SolidLine;
    switch (style) {
    case TLineStyle::lsSolid: ps = Qt::SolidLine; break;
    case TLineStyle::lsDash: ps = Qt::DashLine; break;
    case TLineStyle::lsDot: ps = Qt::DotLine; break;
    case TLineStyle::lsDashDot: ps = Qt::DashDotLine; break;
    case TLineStyle::lsDashDotDot: ps = Qt::DashDotDotLine; break;
    case TLineStyle::lsClear: ps = Qt::NoPen; break;
    }
    // Widths below 1 become 1, and flat caps end a line exactly at its end points. The pen is
    // applied by each later drawing, not here.
    FPen = QPen(toQColor(color), std::max(1, width), ps, Qt::FlatCap);
}

void TQtSurface::line(TPoint a, TPoint b) {
    if (!FPainter) return;
    flush();
    FPainter->setPen(FPen);
    FPainter->drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
}

void TQtSurface::rectangle(const TRect& r) {
    if (!FPainter) return;
    flush();
    FPainter->setPen(FPen);
    // The fill uses the surface colour FColor. The brush is cleared afterwards so later shapes are
    // drawn unfilled.
    FPainter->setBrush(toQColor(FColor));
    FPainter->drawRect(toQRect(r));
    FPainter->setBrush(Qt::NoBrush);
}

void TQtSurface::ellipse(const TRect& r) {
    if (!FPainter) return;
    flush();
    FPainter->setPen(FPen);
    FPainter->setBrush(toQColor(FColor));
    FPainter->drawEllipse(toQRect(r));
    FPainter->setBrush(Qt::NoBrush);
}

void TQtSurface::polyline(const std::vector<TPoint>& points) {
    if (!FPainter || points.empty()) return;
    flush();
    QPolygon poly;
    for (const TPoint& p : points) poly << QPoint(p.x, p.y);
    FPainter->setPen(FPen);
    FPainter->drawPolyline(poly);
}

void TQtSurface::arc(const TRect& box, double startDeg, double spanDeg) {
    if (!FPainter) return;
    flush();
    FPainter->setPen(FPen);
    // Qt takes angles in sixteenths of a degree: 90 degrees is passed as 1440.
    FPainter->drawArc(toQRect(box), int(std::lround(startDeg * 16)), int(std::lround(spanDeg * 16)));
}

void TQtSurface::setClip(const TRect* r) {
    if (!FPainter) return;
    flush();
    // A null rectangle turns clipping off.
    if (r) FPainter->setClipRect(toQRect(*r));
    else FPainter->setClipping(false);
}

void TQtSurface::drawPicture(const TPrintablePicture& pic, const TRect& dest) {
    if (!FPainter || pic.fgraphic.empty()) return;
    flush();
    QByteArray bytes(reinterpret_cast<const char*>(pic.fgraphic.data()), static_cast<qsizetype>(pic.fgraphic.size()));
    if (pic.kind == TPictureKind::DIB) {
        // A device-independent bitmap lacks the 14-byte file header of a BMP file.
        QByteArray header(14, '\0');
        header[0] = 'B';
        header[1] = 'M';
        quint32 size = static_cast<quint32>(bytes.size() + 14);
        for (int i = 0; i < 4; ++i) header[2 + i] = char((size >> (8 * i)) & 0xFF);
        // The info header's size comes from its first field. With 8 bits per pixel, the palette
        // adds 4 << 8 = 1024 bytes, so the pixel data starts at 14 + 40 + 1024 = 1078.
        quint32 headerSize = bytes.size() >= 4 ? quint32(quint8(bytes[0])) | quint32(quint8(bytes[1])) << 8 : 40;
        quint32 offset = 14 + headerSize;
        if (bytes.size() >= 16) {
            // Palette entries follow the info header for up to 8 bits per pixel.
            int bpp = quint8(bytes[14]) | quint8(bytes[15]) << 8;
            if (bpp <= 8 && bpp > 0) offset += 4u << bpp;
        }
        for (int i = 0; i < 4; ++i) header[10 + i] = char((offset >> (8 * i)) & 0xFF);
        bytes.prepend(header);
    }
    QImage img;
    if (!img.loadFromData(bytes)) return;  // metafiles and unknown data draw nothing
    FPainter->drawImage(toQRect(dest), img);
}

}  // namespace mirvo::rtf
