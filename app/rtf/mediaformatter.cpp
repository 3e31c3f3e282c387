/*
 * Extends the page formatter with per-page overlays drawn only while drawing() holds. beginPage
 * applies the override scale before the base page starts, then draws the watermark and calls
 * OnPagePrePaint; endPage draws corner marks, calls OnPagePostPaint and draws the time stamp, as
 * the options allow, before the base page ends. Each overlay saves FMedia's character state and
 * restores it afterwards.
 */
#include "app/rtf/mediaformatter.h"

#include <cmath>
#include <ctime>

#include "app/rtf/fieldformat.h"
#include "common/text/encoding.h"

namespace mirvo::rtf {

namespace {

// The Unix time plus the zone offset from localtime_r, turned into days and added to a fixed day
// number, gives the local time in TDateTime days.
double localNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return 25569.0 + (static_cast<double>(t) + static_cast<double>(tm.tm_gmtoff)) / 86400.0;
}

// Rounds to the nearest twip, e.g. 100 gives 567.
int tenthsMmToTwips(int v) { return static_cast<int>(std::lround(v * 1440.0 / 254.0)); }

TCharStatus arial(int height, bool italic, TColor color) {
    TCharStatus c;
    c.FName = u"Arial";
    c.FHeight = height;
    c.FColor = color;
    if (italic) c.FAttributes |= attr::italic;
    return c;
}

}  // namespace

TMediaFormatter::TMediaFormatter(TDrawingSurface& media, const TPrintOptions* options)
    : TPageFormatter(media), OverrideOptions(options), Now(localNow) {}

void TMediaFormatter::beginPage() {
    if (OverrideOptions) FMedia.FSkala = OverrideOptions->FScale;
    TPageFormatter::beginPage();
    if (!drawing()) return;
    if (OverrideOptions && !OverrideOptions->FWaterMark.empty()) waterMark();
    if (OnPagePrePaint) OnPagePrePaint(FMedia, FPage);
}

void TMediaFormatter::endPage() {
    if (drawing()) {
        if (OverrideOptions) cornerMarks();
        if (OnPagePostPaint) OnPagePostPaint(FMedia, FPage);
        if (OverrideOptions && OverrideOptions->FTimeStamp) timeStamp();
    }
    TPageFormatter::endPage();
}

void TMediaFormatter::waterMark() {
    TCharStatus saved = FMedia.FCharStatus;
    FMedia.FCharStatus = arial(1600, true, rgb(222, 222, 222));
    int w = FPage.width(), h = FPage.height();
    const TPoint at[] = {{w / 10, h / 8}, {2 * w / 3, 0}, {w / 3, h / 2}, {3 * w / 4, 3 * h / 4}, {w / 5, 8 * h / 9}};
    for (TPoint p : at) FMedia.textOutRotated(FPage.left + p.x, FPage.top + p.y, u"Forslag", 55);
    FMedia.FCharStatus = saved;
}

// FPosMarks is taken in tenths of a millimetre from the page's top left; an empty rectangle draws
// nothing, otherwise each corner gets a cross 100 twips wide.
void TMediaFormatter::cornerMarks() {
    const TRect& m = OverrideOptions->FPosMarks;
    if (m.width() <= 0 || m.height() <= 0) return;
    FMedia.pen(15, clBlack, TLineStyle::lsSolid);
    int l = FPage.left + tenthsMmToTwips(m.left), t = FPage.top + tenthsMmToTwips(m.top);
    int r = FPage.left + tenthsMmToTwips(m.right), b = FPage.top + tenthsMmToTwips(m.bottom);
    for (TPoint c : {TPoint{l, t}, TPoint{r, t}, TPoint{l, b}, TPoint{r, b}}) {
        FMedia.line({c.x - 50, c.y}, {c.x + 50, c.y});
        FMedia.line({c.x, c.y - 50}, {c.x, c.y + 50});
    }
}

void TMediaFormatter::timeStamp() {
    TCharStatus saved = FMedia.FCharStatus;
    FMedia.FCharStatus = arial(150, false, rgb(63, 63, 63));
    std::string stamp = fieldfmt::formatDateTime(Now(), "dd.mm.yyyy hh:nn:ss");
    FMedia.textOutRotated(FPage.left + FPage.width() / 20, FPage.top + FPage.height() / 2, mirvo::text::fromCp1252(stamp), 90);
    FMedia.FCharStatus = saved;
}

}  // namespace mirvo::rtf
