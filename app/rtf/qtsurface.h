// A drawing surface on a QPainter. Coordinates are twips: the painter is
// scaled from twips to the device's resolution. Fonts are sized in twips
// (pixel size under the scaling), so text metrics do not depend on the device.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/rtf/surface.h"

namespace mirvo::rtf {

class TQtSurface : public TDrawingSurface {
public:
    // painter may be null for a surface that only measures.
    TQtSurface(QPainter* painter, double dpiX, double dpiY);

    // Enters twips mode on the painter (scale and origin offset).
    void setMapMode();
    // What is still held back is drawn on the painter it was meant for first.
    void setPainter(QPainter* painter);
    QPainter* painter() {
        flush();
        return FPainter;
    }
    // Text of one colour and font, and a fill that the next may continue,
    // are held back and drawn in one go when anything else is drawn or the
    // page ends: a surface that draws pages its own way calls this at the
    // end of each.
    void endPage() override;
    // Draws what is held back.
    void flush();

    TTextMetrics getTextMetrics() override;
    int textLength(std::u16string_view text) override;
    void textOut(int x, int y, std::u16string_view text) override;
    void textOutRotated(int x, int y, std::u16string_view text, double angleDeg) override;
    void fillRect(const TRect& r, TColor color) override;
    void pen(int width, TColor color, TLineStyle style) override;
    void line(TPoint from, TPoint to) override;
    void rectangle(const TRect& r) override;
    void ellipse(const TRect& r) override;
    void polyline(const std::vector<TPoint>& points) override;
    void arc(const TRect& box, double startDeg, double spanDeg) override;
    void setClip(const TRect* r) override;
    void drawPicture(const TPrintablePicture& picture, const TRect& dest) override;

    // Font substitutions (name, alternative): a face the system does not
    // offer is drawn in its alternative.
    std::vector<std::pair<std::u16string, std::u16string>> FontAlt;

    // The Qt font for a character state (sub- and superscript not applied).
    static QFont fontFor(const TCharStatus& status);
    // Documents name Windows fonts: Arial, Times New Roman and Courier New
    // are drawn in the metric-compatible Liberation faces. Done once, when
    // the first surface is made.
    static void installFontSubstitutes();
    // Dark backgrounds (brightness below 150) turn black text white.
    static TColor textColorOn(TColor text, TColor background);

private:
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
    };
    template <class T>
    using TextMap = std::unordered_map<std::u16string, T, TextHash, std::equal_to<>>;
    // Glyphs of one font, placed from an origin.
    struct GlyphRun {
        QRawFont font;
        QGlyphRun::GlyphRunFlags flags;
        std::vector<quint32> glyphs;
        std::vector<QPointF> positions;
    };
    struct Selected {
        TCharStatus status;
        QFont font;
        QFont drawFont;  // with the sub- or superscript size
        QFontMetricsF metrics;
        QFontMetricsF drawMetrics;
        TTextMetrics textMetrics;
        // Widths measured in this font: a table measures the same texts
        // again on every page and pass. Single Latin-1 characters (what
        // line breaking asks for) are kept apart, -1 until measured.
        TextMap<int> widths;
        std::array<int, 256> charWidths;
        // Texts shaped in this font, positioned from the start of their
        // base line: a report draws the same words (dates, amounts'
        // digit groups, headings) many times.
        TextMap<std::vector<GlyphRun>> shaped;
    };
    Selected& select();
    int measure(std::u16string_view text);
    const std::vector<GlyphRun>& shape(Selected& s, std::u16string_view text);
    void holdBack(const GlyphRun& run, QPointF origin, const QColor& color);

    QPainter* FPainter;
    double FDpiX, FDpiY;
    // The fonts selected so far (a document uses a handful), the current one.
    std::vector<std::unique_ptr<Selected>> FFonts;
    Selected* FSelected = nullptr;
    // The font last set on the painter: text in the same font as the text
    // before it leaves the painter's state alone (every state change costs
    // a PDF writer a new graphics state).
    const Selected* FPainterFont = nullptr;
    QPen FPen;
    // Glyphs waiting to be drawn, positioned on the page.
    GlyphRun FHeldText;
    QColor FHeldTextColor;
    std::optional<TRect> FHeldFill;
    TColor FHeldFillColor = clWhite;
};

}  // namespace mirvo::rtf
