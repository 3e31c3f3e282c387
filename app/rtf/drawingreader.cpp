/*
 * Reads RTF drawing-object and shape groups into TDrawingObject trees. TRTFDrawingObjectReader
 * receives control words in order: each shape word appends a new graphic and its kind to flat
 * lists and makes it current, and the property words that follow set fields on that current
 * graphic. result() then folds the flat list into a tree, nesting group members up to their end
 * markers and attaching a callout's text box and line. TRTFShapeObject collects a shape's
 * rectangle, wrap code and name/value properties, keeps its result group as text, and drawing()
 * parses that result again as a drawing object and applies wrapping and margins taken from the
 * properties. Coordinates, point counts and group nesting are held to fixed limits.
 */
#include "app/rtf/drawingreader.h"

#include <algorithm>
#include <charconv>

namespace mirvo::rtf {

namespace {

// Limits for coordinates, points per polyline and group nesting; values above them are clamped,
// and deeper members are skipped.
constexpr int MaxCoord = 31680 * 4;
constexpr size_t MaxPoints = 4096;
constexpr int MaxGroupDepth = 64;

int coord(const TRtfTokenizer& t) { return std::clamp(t.getParam(0), -MaxCoord, MaxCoord); }
// Colour components are clamped to one byte so that writing one of them never changes the other
// bytes of the colour.
unsigned byteOf(const TRtfTokenizer& t) { return static_cast<unsigned>(std::clamp(t.getParam(0), 0, 255)); }

// Line, polyline and polygon are numbered 0 to 2 so that range tests can pick out the kinds stored
// as TPolyLine.
enum Kind { kLine = 0, kPolyline = 1, kPolygon = 2, kEllipse = 3, kRect = 4, kArc = 5, kTextBox = 6, kCallout = 7,
            kGroup = 23, kGroupEnd = 99 };

}  // namespace

TRTFDrawingObjectReader::TRTFDrawingObjectReader(TRtfFileSettings& settings, const TStackableStatus& status,
                                                 TFieldComputer* fields)
    : FSettings(settings), FCurrStatus(status), FFields(fields) {}

TRTFDrawingObjectReader::~TRTFDrawingObjectReader() = default;

// The new graphic becomes the target of the property words that follow. Its point index and count
// are reset so that point words fill it from index 0. The raw pointer stays valid after the move
// because the vector holds the unique_ptr, not the object itself.
void TRTFDrawingObjectReader::add(std::unique_ptr<TRectGraphic> g, int kind) {
    FDefDrwng = g.get();
    FGraphicsType = kind;
    FPti = 0;
    FPolyCount = 2;
    FGList.push_back(std::move(g));
    FKinds.push_back(kind);
}

bool TRTFDrawingObjectReader::beginGroupHandler(TRtfTokenizer& t, bool) {
    if (!t.token("dptxbxtext")) return false;
    auto* box = dynamic_cast<TTextBox*>(FDefDrwng);
    // Before any shape word FDefDrwng points at FDummyGr, which is itself a TTextBox, so the extra
    // test keeps text out of the dummy; text met for any other kind of shape is skipped.
    if (!box || box == &FDummyGr) {
        skipGroup(t);
        return true;
    }
    // The box's text is read as paragraphs with the file's settings, starting from the status
    // given to the reader.
    TRtfParagraphParser p(FSettings, box->txt, nullptr, FCurrStatus);
    p.FFieldComputer = FFields;
    p.readRTF(t);
    p.finish();
    return true;
}

bool TRTFDrawingObjectReader::ctrlWordHandler(TRtfTokenizer& t) {
    const std::string& w = t.word;
    // Before the first shape word this is the dummy, so property words that come early land there
    // and are dropped.
    TRectGraphic& g = *FDefDrwng;
    // poly is non-null only while the current shape is a line, polyline or polygon, so point words
    // are ignored for every other kind.
    auto* poly = FGraphicsType >= kLine && FGraphicsType <= kPolygon ? dynamic_cast<TPolyLine*>(FDefDrwng) : nullptr;
    auto setByte = [&](TColor& c, int shift) {
        // One byte of the colour is replaced; shifts 0, 8 and 16 match the r, g and b words. E.g.
        // a colour of 0 and dplinecog with 128 give 0x8000.
        c = (c & ~(TColor(0xFF) << shift)) | (TColor(byteOf(t)) << shift);
    };
    if (w == "dobxpage") FHor = THorReference::haPage;
    else if (w == "dobxmargin") FHor = THorReference::haMargin;
    else if (w == "dobxcolumn") FHor = THorReference::haColumn;
    else if (w == "dobypage") FVert = TVertReference::vaPage;
    else if (w == "dobymargin") FVert = TVertReference::vaMargin;
    else if (w == "dobypara") FVert = TVertReference::vaPara;
    else if (w == "dodhgt") dodhgt = t.getParam(0);
    else if (w == "dolock") dolock = true;
    else if (w == "dpline") add(std::make_unique<TPolyLine>(), kLine);
    else if (w == "dppolyline") add(std::make_unique<TPolyLine>(), kPolyline);
    else if (w == "dppolygon") add(std::make_unique<TPolyLine>(), kPolygon);
    else if (w == "dpellipse") add(std::make_unique<TEllipse>(), kEllipse);
    else if (w == "dprect") add(std::make_unique<TRectangle>(), kRect);
    else if (w == "dparc") add(std::make_unique<TArc>(), kArc);
    else if (w == "dptxbx") add(std::make_unique<TTextBox>(), kTextBox);
    else if (w == "dpcallout") add(std::make_unique<TCallOutGraphic>(), kCallout);
    else if (w == "dpgroup") add(std::make_unique<TGroupGraphic>(), kGroup);
    else if (w == "dpendgroup") add(std::make_unique<TGroupEndDummy>(), kGroupEnd);
    else if (w == "dplinesolid") g.LineStyle = TLineStyle::lsSolid;
    else if (w == "dplinehollow") g.LineStyle = TLineStyle::lsClear;
    else if (w == "dplinedash") g.LineStyle = TLineStyle::lsDash;
    else if (w == "dplinedot") g.LineStyle = TLineStyle::lsDot;
    else if (w == "dplinedado") g.LineStyle = TLineStyle::lsDashDot;
    else if (w == "dplinedadodo") g.LineStyle = TLineStyle::lsDashDotDot;
    else if (w == "dplinecor") setByte(g.LineColor, 0);
    else if (w == "dplinecog") setByte(g.LineColor, 8);
    else if (w == "dplinecob") setByte(g.LineColor, 16);
    else if (w == "dpfillfgcr") setByte(g.ForegrColor, 0);
    else if (w == "dpfillfgcg") setByte(g.ForegrColor, 8);
    else if (w == "dpfillfgcb") setByte(g.ForegrColor, 16);
    else if (w == "dpfillbgcr") setByte(g.BackgrColor, 0);
    else if (w == "dpfillbgcg") setByte(g.BackgrColor, 8);
    else if (w == "dpfillbgcb") setByte(g.BackgrColor, 16);
    else if (w == "dplinegray") g.LineGray = t.getParam(0);
    else if (w == "dpfillfggray") g.ForegrGray = t.getParam(0);
    else if (w == "dpfillbggray") g.BackgrGray = t.getParam(0);
    else if (w == "dpfillpat") g.fillPattern = t.getParam(0);
    else if (w == "dplinew") g.Linewidth = std::clamp(t.getParam(0), 0, 32767);
    else if (w == "dpx") FTmpRect.left = coord(t);
    else if (w == "dpy") FTmpRect.top = coord(t);
    else if (w == "dpxsize") FTmpRect.right = FTmpRect.left + coord(t);
    else if (w == "dpysize") {
        // The sizes are relative to dpx and dpy, so those must come first, and the bounds reach
        // the graphic only when dpysize arrives. E.g. dpx100 dpy50 dpxsize200 dpysize80 give a top
        // left of (100,50) and a size of 200x80.
        FTmpRect.bottom = FTmpRect.top + coord(t);
        g.fTopLeft = {FTmpRect.left, FTmpRect.top};
        g.setHeight(FTmpRect.height());
        // Width is set through the virtual setter, so a text box also updates its text width here.
        g.setWidth(FTmpRect.width());
    } else if (w == "dppolycount" && poly) {
        // The count is clamped to 0..MaxPoints and sizes the point list; point words beyond it are
        // ignored.
        FPolyCount = static_cast<size_t>(std::clamp(t.getParam(0), 0, static_cast<int>(MaxPoints)));
        poly->fpoints.resize(FPolyCount);
    } else if ((w == "dpptx" || w == "dppty") && poly) {
        // Each point expects x before y: only the y word moves the index on to the next point.
        if (FPti >= poly->fpoints.size()) return true;
        if (w == "dpptx") poly->fpoints[FPti].x = coord(t);
        else poly->fpoints[FPti++].y = coord(t);
    } else if ((w == "dparcflipx" || w == "dparcflipy") && FGraphicsType == kArc) {
        // FGraphicsType is kArc only after add stored a TArc as the current graphic.
        auto& arc = static_cast<TArc&>(g);
        (w == "dparcflipx" ? arc.fflipx : arc.fflipy) = t.getboolean();
    } else if (w == "dptxbxmar" && FGraphicsType == kTextBox) {
        // One margin is applied to all four sides, and setWidth then works out the text width
        // again.
        int m = std::clamp(t.getParam(0), 0, MaxCoord);
        auto& box = static_cast<TTextBox&>(g);
        box.internmarg = {m, m, m, m};
        box.setWidth(box.fSize.cx);
    } else return false;
    return true;
}

// Takes one graphic starting at index i and moves i past every entry it used, so a caller can go
// on with the next sibling.
std::unique_ptr<TRectGraphic> TRTFDrawingObjectReader::build(size_t& i, int depth) {
    while (i < FGList.size() && FKinds[i] == kGroupEnd) ++i;  // a stray end marker
    if (i >= FGList.size()) return nullptr;
    size_t at = i++;
    std::unique_ptr<TRectGraphic> g = std::move(FGList[at]);
    // A group takes the entries up to its end marker as members; a nested group reaches its own
    // marker through the recursive call.
    if (FKinds[at] == kGroup) {
        auto* group = static_cast<TGroupGraphic*>(g.get());
        while (i < FGList.size() && FKinds[i] != kGroupEnd) {
            // Past the depth limit, entries are passed over without building them, and they stay
            // in FGList.
            if (depth >= MaxGroupDepth) {
                ++i;
                continue;
            }
            if (auto member = build(i, depth + 1)) group->elements.push_back(std::move(member));
        }
        // If the list ends before an end marker, the group keeps everything up to the end.
        if (i < FGList.size()) ++i;  // the end marker is dropped
    } else if (FKinds[at] == kCallout) {
        auto* callout = static_cast<TCallOutGraphic*>(g.get());
        // A callout looks only at the next two entries: it takes the first text box and the first
        // line-kind shape it finds there. Any other entry among the two is passed over; e.g.
        // callout, rect, text box leaves the rect out and attaches the text box.
        for (int n = 0; n < 2 && i < FGList.size(); ++n, ++i) {
            if (FKinds[i] == kTextBox && !callout->fTextBox)
                callout->fTextBox.reset(static_cast<TTextBox*>(FGList[i].release()));
            else if (FKinds[i] <= kPolygon && !callout->fPolyLine)
                callout->fPolyLine.reset(static_cast<TPolyLine*>(FGList[i].release()));
        }
    }
    return g;
}

// Only the first top-level graphic becomes the object; any later top-level entries are dropped
// with the reader.
std::unique_ptr<TDrawingObject> TRTFDrawingObjectReader::result() {
    size_t i = 0;
    std::unique_ptr<TRectGraphic> g = build(i, 0);
    if (!g) return nullptr;
    auto obj = std::make_unique<TDrawingObject>(std::move(g));
    // The page, margin, column or paragraph references come from the dobx and doby words.
    obj->HorRef = FHor;
    obj->VertRef = FVert;
    return obj;
}

// ---- shapes ----------------------------------------------------------------

TRTFShapeObject::TRTFShapeObject(TRtfFileSettings& settings, const TStackableStatus& s, TFieldComputer* fields)
    : FSettings(settings), FStatus(s), FFields(fields) {}

// Each sp group holds an sn name and an sv value; each is read into one pair, and at most 1000
// pairs are kept.
bool TRTFShapeObject::beginGroupHandler(TRtfTokenizer& t, bool star) {
    if (t.token("sp")) {
        struct Property : TRtfGroupParser {
            TShapeKeyValuePair kv;
            bool beginGroupHandler(TRtfTokenizer& t, bool) override {
                bool name = t.token("sn");
                if (!name && !t.token("sv")) return false;
                TRtfString s;
                s.readRTF(t);
                (name ? kv.name : kv.value) = s.s;
                return true;
            }
        } p;
        p.readRTF(t);
        if (m0.size() < 1000) m0.push_back(p.kv);
        return true;
    }
    if (t.token("shprslt")) {
        // The result is kept as source text, with its opening brace and any asterisk, so drawing()
        // can parse it again later.
        shprslt = copyGroup(t, star ? "{\\*\\shprslt " : "{\\shprslt ");
        return true;
    }
    // These groups are read past without use.
    if (t.token("shptxt") || t.token("shpgrp") || t.token("shplockanchor")) {
        skipGroup(t);
        return true;
    }
    return false;
}

bool TRTFShapeObject::ctrlWordHandler(TRtfTokenizer& t) {
    const std::string& w = t.word;
    // Coordinates are clamped, but the wrap code uses the raw parameter.
    int v = std::clamp(t.getParam(0), -MaxCoord, MaxCoord);
    if (w == "shpleft") r0.left = v;
    else if (w == "shptop") r0.top = v;
    else if (w == "shpright") r0.right = v;
    else if (w == "shpbottom") r0.bottom = v;
    else if (w == "shpwr") wrapcode = t.getParam(0);
    else if (w == "shpinst") return true;  // its groups are read here
    else if (w == "shplid" || w == "shpz" || w == "shpfhdr" || w == "shpwrk" || w == "shpblwtxt" || w == "shpbxpage" ||
             w == "shpbxmargin" || w == "shpbxcolumn" || w == "shpbypage" || w == "shpbymargin" || w == "shpbypara" ||
             w == "shpfblwtxt" || w == "shpwrk")
        return true;
    else return false;
    return true;
}

const TShapeKeyValuePair* TRTFShapeObject::property(std::string_view name) const {
    for (const auto& kv : m0)
        if (kv.name == name) return &kv;
    return nullptr;
}

std::unique_ptr<TDrawingObject> TRTFShapeObject::drawing() {
    // The result must begin with a starred do group; any other start, or a result that ends too
    // early, yields null.
    std::string content = groupContent(shprslt);
    TRtfTokenizer t(content);
    try {
        if (t.read() != TSymType::cLeftBrace || t.read() != TSymType::ckwAsterisk || t.read() != TSymType::cKeyWord ||
            t.word != "do")
            return nullptr;
    } catch (const ERtfSourceEnded&) {
        return nullptr;
    }
    TRTFDrawingObjectReader reader(FSettings, FStatus, FFields);
    reader.readRTF(t);
    std::unique_ptr<TDrawingObject> obj = reader.result();
    if (!obj) return nullptr;
    // This replaces the constructor's choice: text flows around the drawing unless the wrap code
    // is 0 or 3, and a code that was not given (-1) counts as flowing.
    obj->TekstBryt = wrapcode != 0 && wrapcode != 3;
    // Property values are EMU; 635 EMU make a twip.
    auto twips = [&](std::string_view name, int& into) {
        const TShapeKeyValuePair* kv = property(name);
        if (!kv) return;
        long long v = 0;
        // A value that does not parse as an integer leaves the target unchanged. The division
        // truncates; e.g. 914400 EMU give 1440 twips.
        auto r = std::from_chars(kv->value.data(), kv->value.data() + kv->value.size(), v);
        if (r.ec != std::errc()) return;
        into = static_cast<int>(std::clamp<long long>(v / 635, -MaxCoord, MaxCoord));
    };
    twips("dyWrapDistTop", obj->AvstOver);
    twips("dyWrapDistBottom", obj->AvstUnder);
    if (auto* box = dynamic_cast<TTextBox*>(obj->e.get())) {
        twips("dxTextLeft", box->internmarg.left);
        twips("dyTextTop", box->internmarg.top);
        twips("dxTextRight", box->internmarg.right);
        twips("dyTextBottom", box->internmarg.bottom);
        // The margins have changed, so the text width is worked out again from the current box
        // width.
        box->setWidth(box->fSize.cx);
    }
    return obj;
}

}  // namespace mirvo::rtf
