// A surface with fixed metrics for exact layout checks: every character is
// half the font height wide (plus expansion), ascent is 3/4 and descent 1/4
// of the height. Drawing calls are recorded per page.
#pragma once

#include <string>
#include <vector>

#include "app/rtf/surface.h"
#include "common/text/encoding.h"

namespace mirvo::rtf::test {

struct TextCall {
    int page;
    int x;
    int y;
    std::string text;  // UTF-8
    TCharStatus state;
    TColor back;
};

class FixedSurface : public TDrawingSurface {
public:
    std::vector<TextCall> texts;
    std::vector<TRect> fills;
    std::vector<std::pair<TPoint, TPoint>> lines;
    std::vector<TRect> rects, ellipses;
    std::vector<std::vector<TPoint>> polylines;
    std::vector<TRect> arcs;
    std::vector<TRect> clips;
    // Every drawing call in order: "fill", "text", "line", "clip", "unclip".
    std::vector<std::string> ops;
    int pages = 0;
    int pageOpen = 0;

    void beginPage(const TSize&) override {
        ++pages;
        ++pageOpen;
    }
    void endPage() override { --pageOpen; }
    TTextMetrics getTextMetrics() override {
        int h = FCharStatus.FHeight;
        return {h * 3 / 4, h / 4, 0, h * 13 / 20, h / 6, h / 3};
    }
    int textLength(std::u16string_view text) override {
        if (FCharStatus.has(mirvo::rtf::attr::hidden)) return 0;
        return static_cast<int>(text.size()) * (FCharStatus.FHeight / 2 + FCharStatus.FExpand);
    }
    void textOut(int x, int y, std::u16string_view text) override {
        texts.push_back({pages, x, y, mirvo::text::toUtf8(text), FCharStatus, FColor});
        ops.push_back("text");
    }
    void fillRect(const TRect& r, TColor) override {
        fills.push_back(r);
        ops.push_back("fill");
    }
    void pen(int, TColor, TLineStyle) override {}
    void line(TPoint a, TPoint b) override {
        lines.push_back({a, b});
        ops.push_back("line");
    }
    void rectangle(const TRect& r) override { rects.push_back(r); }
    void ellipse(const TRect& r) override { ellipses.push_back(r); }
    void polyline(const std::vector<TPoint>& p) override { polylines.push_back(p); }
    void arc(const TRect& box, double, double) override { arcs.push_back(box); }
    void setClip(const TRect* r) override {
        if (r) clips.push_back(*r);
        ops.push_back(r ? "clip" : "unclip");
    }
    void drawPicture(const TPrintablePicture&, const TRect& r) override { rects.push_back(r); }

    // Texts drawn on one page, in drawing order.
    std::vector<TextCall> onPage(int page) const {
        std::vector<TextCall> out;
        for (const auto& t : texts)
            if (t.page == page) out.push_back(t);
        return out;
    }
};

}  // namespace mirvo::rtf::test
