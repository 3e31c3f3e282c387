/*
 * Parses RTF into a document model. TRtfParagraphParser keeps the current character and paragraph
 * state in FState, saves it on a stack at each brace, and builds the open paragraph in FWrkpar.
 * endParagraph hands the finished paragraph either to the current table row or, through placeItem,
 * to the text sequence or a positioned frame. Control words are routed to file, section, frame or
 * action handlers, and the route found for each word is cached in FRoutes. Header, field, picture
 * and shape groups are read by nested parsers or readers, and their results are added in place.
 * TRtfDocumentParser::loadRTFDocument drives one parse and calls finish, so the last paragraph and
 * any open table are placed.
 */
#include "app/rtf/rtfdocparser.h"

#include <algorithm>
#include <cmath>

#include "app/rtf/drawingreader.h"
#include "app/rtf/rtfactions.h"
#include "common/text/encoding.h"

namespace mirvo::rtf {

namespace {

// Lengths are kept within the largest page a word processor allows, so
// that sums of them cannot overflow.
constexpr int MaxTwips = 31680;
// Reads the control word's parameter (def when absent) and clamps it to ±MaxTwips; for example, a
// parameter of 40000 gives 31680 and -50000 gives -31680.
int twips(const TRtfTokenizer& t, int def) { return std::clamp(t.getParam(def), -MaxTwips, MaxTwips); }

// The state stack keeps this many levels; deeper groups share the last one.
constexpr size_t MaxStack = 1000;

// Blends the background and pattern colours by shading, given in hundredths of a percent: 0 gives
// back and 10000 gives pattern. Each channel is (1-s)*b + s*p, rounded; for example, shading 2500
// with back 255 and pattern 0 gives 191.25, which rounds to 191.
TColor mix(TColor back, TColor pattern, int shading) {
    // Shading outside 0..10000 is clamped, so both weights stay within 0..1 and the result stays
    // within the range of the two colours.
    double s = std::clamp(shading, 0, 10000) / 10000.0;
    auto m = [s](unsigned b, unsigned p) { return static_cast<unsigned>(std::lround((1 - s) * b + s * p)); };
    return rgb(m(redOf(back), redOf(pattern)), m(greenOf(back), greenOf(pattern)), m(blueOf(back), blueOf(pattern)));
}

}  // namespace

// The instruction and result groups are kept as RTF text. copyGroup is given the group's opening,
// with "\*" when the group was starred, so the copy is again a complete group that can be read
// later by readInPlace.
bool TRtfFieldParser::beginGroupHandler(TRtfTokenizer& t, bool star) {
    std::string opening = star ? "{\\*\\" : "{\\";
    if (t.token("fldinst")) {
        fldinst = copyGroup(t, opening + "fldinst ");
        return true;
    }
    if (t.token("fldrslt")) {
        fldrslt = copyGroup(t, opening + "fldrslt ");
        return true;
    }
    return false;
}

// Records the field flag words; any other word returns false and is left to the caller.
bool TRtfFieldParser::ctrlWordHandler(TRtfTokenizer& t) {
    if (t.token("flddirty")) flddirty = true;
    else if (t.token("fldedit")) fldedit = true;
    else if (t.token("fldlock")) fldlock = true;
    else if (t.token("fldpriv")) fldpriv = true;
    else return false;
    return true;
}

// The parser writes into target. document may be null, as it is for header and footer parsers, and
// then section words are not handled. The working paragraph starts in the given character state.
TRtfParagraphParser::TRtfParagraphParser(TRtfFileSettings& settings, TTextSequence& target, TDocument* document,
                                         const TStackableStatus& start)
    : TRtfFileParser(settings), FState(start), FDocRTFstraum(&target), FDoc(document) {
    FWrkpar = newParagraph();
}

TRtfParagraphParser::~TRtfParagraphParser() = default;

// A new paragraph starts in the current character state, so it only needs commands for later
// changes.
std::unique_ptr<TAttributedText> TRtfParagraphParser::newParagraph() const {
    return std::make_unique<TAttributedText>(FState.chr);
}

// ---- groups ----------------------------------------------------------------

void TRtfParagraphParser::openBrace(TRtfTokenizer& t) {
    FSkipchars = 0;
    // Beyond MaxStack levels the state is not saved. FUnsavedLevels counts those braces, so
    // closeBrace restores only levels that were pushed.
    if (FStateStack.size() < MaxStack) FStateStack.push_back(FState);
    else ++FUnsavedLevels;
    TRtfFileParser::openBrace(t);
}

void TRtfParagraphParser::closeBrace(TRtfTokenizer&) {
    FSkipchars = 0;
    // Braces opened past the stack limit are matched first, and nothing is restored for them.
    if (FUnsavedLevels > 0) {
        --FUnsavedLevels;
        return;
    }
    // An unmatched closing brace leaves the state unchanged.
    if (FStateStack.empty()) return;
    TStackableStatus restored = std::move(FStateStack.back());
    FStateStack.pop_back();
    // The saved paragraph state is restored as it was. The character state goes through
    // setCharState: restored.chr first takes the live state, so the comparison is against what the
    // open paragraph really holds, and commands are added only for differences.
    TCharStatus chr = restored.chr;
    restored.chr = FState.chr;  // what the open paragraph holds now
    FState = std::move(restored);
    setCharState(chr);
}

void TRtfParagraphParser::setCharState(const TCharStatus& to) {
    // S.chr is the state the open paragraph ends in; commands are added for
    // whatever differs.
    const TCharStatus& now = FState.chr;
    if (now.FName != to.FName || now.FCharset != to.FCharset) FWrkpar->changeFontName(to.FName, to.FCharset);
    if (now.FHeight != to.FHeight) FWrkpar->changeFontHeight(to.FHeight);
    if (now.FColor != to.FColor) FWrkpar->changeFontColor(to.FColor);
    if (now.FAttributes != to.FAttributes) FWrkpar->setAttributes(to.FAttributes);
    if (now.FExpand != to.FExpand) FWrkpar->changeExpansion(to.FExpand);
    if (now.FVerticalDisp != to.FVerticalDisp) FWrkpar->changeVerticalDisplacement(to.FVerticalDisp);
    // FState.chr is updated last because the comparisons above need the old value.
    FState.chr = to;
}

// Reads an RTF fragment, such as a field or shape result, with a fresh tokenizer into this same
// parser. Its text joins the open paragraph with the current state and stack.
void TRtfParagraphParser::readInPlace(std::string_view rtf) {
    TRtfTokenizer t(rtf);
    readRTF(t);
}

bool TRtfParagraphParser::beginGroupHandler(TRtfTokenizer& t, bool star) {
    // This is tested before the base handler, which reads the group.
    bool fontTable = t.token("fonttbl");
    if (TRtfFileParser::beginGroupHandler(t, star)) {
        if (fontTable) {
            // The default font applies from the start, in the saved states too.
            if (const TRtfFontInfo* f = F.fontList.find(F.defaultFontInx)) {
                auto useDefault = [f](TCharStatus& c) {
                    if (!c.FName.empty()) return;
                    c.FName = f->Name;
                    c.FCharset = static_cast<std::uint8_t>(f->FCharset);
                };
                useDefault(FState.chr);
                for (auto& st : FStateStack) useDefault(st.chr);
                if (FWrkpar->isEmpty()) useDefault(FWrkpar->FStartStatus);
            }
        }
        return true;
    }
    // Each header or footer group is read by its own parser into a new sequence. That parser
    // starts from the current state and shares the field computer and the field depth. Without a
    // document the sequence is discarded.
    static const std::pair<const char*, THdrFtrIndex> hdrftr[] = {
        {"header", hf_header}, {"headerl", hf_headerLeft}, {"headerr", hf_headerRight}, {"headerf", hf_headerFirst},
        {"footer", hf_footer}, {"footerl", hf_footerLeft}, {"footerr", hf_footerRight}, {"footerf", hf_footerFirst}};
    for (auto& [w, index] : hdrftr)
        if (t.token(w)) {
            auto seq = std::make_unique<TTextSequence>();
            TRtfParagraphParser hp(F, *seq, nullptr, FState);
            hp.FFieldComputer = FFieldComputer;
            hp.FFieldDepth = FFieldDepth;
            hp.readRTF(t);
            hp.finish();
            if (FDoc) FDoc->setHeader(index, std::move(seq));
            return true;
        }
    bool object = t.token("field") || t.token("pict") || t.token("do") || t.token("shp") || t.token("shpgrp");
    // In metadata-only mode, the first object group ends parsing with ERTFBreak; text does the
    // same in textHandler and unicodeChar.
    if (object && FMetaOnly) throw ERTFBreak();
    if (t.token("field")) {
        TRtfFieldParser fp;
        fp.readRTF(t);
        // The field computer may change the field before its result is read. At MaxFieldDepth or
        // deeper it is not called, which bounds nested fields whose results contain fields.
        if (FFieldComputer && FFieldDepth < MaxFieldDepth) FFieldComputer->computeField(*this, fp);
        if (!fp.fldrslt.empty()) {
            // FFieldDepth counts the nested field results being read. It is lowered again on both
            // normal exit and exceptions, so an error in one field does not leave the depth
            // raised.
            ++FFieldDepth;
            try {
                readInPlace(fp.fldrslt);
            } catch (...) {
                --FFieldDepth;
                throw;
            }
            --FFieldDepth;
        }
        return true;
    }
    if (t.token("pict")) {
        TRtfPictReader pr;
        pr.readRTF(t);
        // A picture group that makePicture cannot turn into a picture adds nothing.
        if (auto pic = pr.makePicture()) FWrkpar->addGraphic(std::move(pic));
        return true;
    }
    if (t.token("footnote") || t.token("nonshppict")) {
        // Footnote and nonshppict groups are skipped whole.
        skipGroup(t);
        return true;
    }
    if (t.token("do")) {
        TRTFDrawingObjectReader reader(F, FState, FFieldComputer);
        reader.readRTF(t);
        // Drawing objects go into the current text sequence as items of their own, not into the
        // open paragraph.
        if (auto obj = reader.result()) FDocRTFstraum->add(std::move(obj));
        return true;
    }
    if (t.token("shp") || t.token("shpgrp")) {
        // A shape shows the drawing of its result part, or else the result itself.
        TRTFShapeObject shape(F, FState, FFieldComputer);
        shape.readRTF(t);
        if (auto obj = shape.drawing()) FDocRTFstraum->add(std::move(obj));
        else if (!shape.shprslt.empty()) readInPlace(shape.shprslt);
        return true;
    }
    // Groups not handled here are left to the caller.
    return false;
}

void TRtfParagraphParser::doOnUserProps(TRtfTokenizer&) { throw ERtfError("Ikke implementert!"); }

// ---- text ------------------------------------------------------------------

void TRtfParagraphParser::textHandler(TRtfTokenizer&, unsigned char byte) {
    if (FMetaOnly) throw ERTFBreak();
    if (FSkipchars > 0) {
        --FSkipchars;
        return;
    }
    // A plain byte between a high and a low surrogate breaks the pair, so a later low surrogate is
    // dropped.
    FHighSurrogate = 0;
    char c = static_cast<char>(byte);
    // The byte goes in unchanged, as a character of the 8-bit code page.
    FWrkpar->textOut(std::string_view(&c, 1));
}

void TRtfParagraphParser::unicodeChar(int value) {
    if (FMetaOnly) throw ERTFBreak();
    // Negative parameters stand for code units above 32767.
    char32_t u = static_cast<char32_t>(value < 0 ? (value >= -32768 ? value + 65536 : 0xFFFD) : std::min(value, 0xFFFF));
    FSkipchars = FState.UniCodeSkipCount;
    // A high surrogate is held until the low surrogate arrives.
    if (u >= 0xD800 && u <= 0xDBFF) {
        FHighSurrogate = static_cast<char16_t>(u);
        return;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) {
        if (!FHighSurrogate) return;
        // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        u = 0x10000 + ((char32_t(FHighSurrogate) - 0xD800) << 10) + (u - 0xDC00);
    }
    FHighSurrogate = 0;
    if (u < 0x10000 && u >= 32) {
        // A character the 8-bit code page has goes in as text, so that it
        // takes part in line breaking like any other.
        std::string b = mirvo::text::toCp1252(std::u16string(1, static_cast<char16_t>(u)));
        // The converted text is used only if it is one byte, is not a '?' standing in for another
        // character, and is not a control byte.
        if (b.size() == 1 && (b[0] != '?' || u == U'?') && static_cast<unsigned char>(b[0]) >= 32) {
            FWrkpar->textOut(b);
            return;
        }
    }
    // Control characters are dropped. Any other character, including those above U+FFFF, is added
    // as a symbol graphic.
    if (u < 32) return;
    FWrkpar->addGraphic(std::make_unique<TUniCodeSymbolGraphic>(u));
}

// ---- control words ---------------------------------------------------------

bool TRtfParagraphParser::ctrlWordHandler(TRtfTokenizer& t) {
    FSkipchars = 0;
    if (t.token("u")) {
        if (t.harparameter) unicodeChar(t.parambuffer);
        return true;
    }
    if (t.token("uc")) {
        // The fallback count is clamped to 0..16 and lives in the stacked state, so it ends with
        // its group.
        FState.UniCodeSkipCount = std::clamp(t.getParam(1), 0, 16);
        return true;
    }
    if (t.token("shppict")) return true;  // its picture is read in place
    if (t.token("shprslt") || t.token("nonshppict")) {
        // With this flag set, the next \par only clears the flag and does not end a paragraph.
        FState.SuppressLFonPar = true;
        return true;
    }
    // Each word's route is found once, by trying the handlers in order, and cached; later
    // occurrences of the word go straight to that handler.
    if (auto known = FRoutes.find(t.word); known != FRoutes.end()) {
        switch (known->second.route) {
        case Route::file: return TRtfFileParser::ctrlWordHandler(t);
        case Route::document: return documentWord(t);
        case Route::frame: return frameWord(t);
        case Route::action: return actionWord(t, known->second.code);
        case Route::none: return false;
        }
    }
    Route route = Route::none;
    const TRtfActionCode code = actionOf(t.word);
    // A word goes to the first handler that takes it, and that handler has already acted on this
    // occurrence. The order is file words, then section words (only with a document), then frame
    // words, then the action table.
    if (TRtfFileParser::ctrlWordHandler(t)) route = Route::file;
    else if (FDoc && documentWord(t)) route = Route::document;
    else if (frameWord(t)) route = Route::frame;
    else if (actionWord(t, code)) route = Route::action;
    // Words no handler takes are cached as none, so later occurrences are rejected without trying
    // the handlers again.
    FRoutes.emplace(t.word, KnownWord{route, code});
    return route != Route::none;
}

bool TRtfParagraphParser::documentWord(TRtfTokenizer& t) {
    // The section words act on FDoc's current section, so FDoc must not be null.
    TTextSection& sec = FDoc->currSection();
    const std::string_view w = t.word;
    if (w == "sect") {
        // \sect ends the open paragraph and table, drops the frame in use, and sends later text
        // into the sequence of a new section.
        if (!FWrkpar->isEmpty()) endParagraph(true);
        finishTable();
        FDestinationPosFrame = nullptr;
        FLastPlaced = nullptr;
        FDocRTFstraum = &FDoc->newSection().IList;
    } else if (w == "sectd") {
        // \sectd resets the current section: one column, 720 twips between columns, a page break
        // (as \sbkpage sets), and the document's margins, orientation and paper size.
        sec.NumCols = 1;
        sec.colspace = 720;
        sec.Break = 2;
        sec.LineBetCol = false;
        sec.marg = FDoc->marg;
        sec.landscape = FDoc->landscape;
        sec.papersize = FDoc->papersize;
        sec.paperbin = sec.paperbinfirst = 0;
    } else if (w == "sbknone") sec.Break = 0;
    else if (w == "sbkcol") sec.Break = 1;
    else if (w == "sbkpage") sec.Break = 2;
    else if (w == "sbkeven") sec.Break = 3;
    else if (w == "sbkodd") sec.Break = 4;
    else if (w == "binsxn") sec.paperbin = t.getParam(0);
    else if (w == "binfsxn") sec.paperbinfirst = t.getParam(0);
    else if (w == "cols") sec.NumCols = std::clamp(t.getParam(1), 1, 20);
    else if (w == "colsx") sec.colspace = std::clamp(twips(t, 720), 0, MaxTwips);
    else if (w == "linebetcol") sec.LineBetCol = true;
    else if (w == "pgnstarts") sec.PgnStarts = std::clamp(t.getParam(1), -30000, 30000);
    else if (w == "pgnrestart") sec.PgnRestart = true;
    else if (w == "pgncont") sec.PgnRestart = false;
    else if (w == "pgwsxn") sec.papersize.cx = std::max(1, twips(t, 12240));
    else if (w == "pghsxn") sec.papersize.cy = std::max(1, twips(t, 15840));
    else if (w == "marglsxn") sec.marg.left = twips(t, 1800);
    else if (w == "margrsxn") sec.marg.right = twips(t, 1800);
    else if (w == "margtsxn") sec.marg.top = twips(t, 1440);
    else if (w == "margbsxn") sec.marg.bottom = twips(t, 1440);
    else if (w == "uselogicalpagesize") FDoc->UseDocPaperSize = true;
    else if (w == "hyphhotz") FDoc->hyphotz = twips(t, 720);
    else if (w == "hyphauto") FDoc->hyphauto = t.getboolean();
    else if (w == "facingp") FDoc->facingp = true;
    else if (w == "gutter") FDoc->gutter = twips(t, 0);
    else if (w == "widowctrl") F.WidowCtrl = true;
    else if (w == "landscape") FDoc->landscape = sec.landscape = true;
    else if (w == "lndscpsxn") sec.landscape = true;
    else if (w == "margl") FDoc->marg.left = sec.marg.left = twips(t, 1800);
    else if (w == "margr") FDoc->marg.right = sec.marg.right = twips(t, 1800);
    else if (w == "margt") FDoc->marg.top = sec.marg.top = twips(t, 1440);
    else if (w == "margb") FDoc->marg.bottom = sec.marg.bottom = twips(t, 1440);
    else if (w == "paperw") FDoc->papersize.cx = sec.papersize.cx = std::max(1, twips(t, 12240));
    else if (w == "paperh") FDoc->papersize.cy = sec.papersize.cy = std::max(1, twips(t, 15840));
    else if (w == "headery") sec.HeaderY = twips(t, 0);
    else if (w == "footery") sec.FooterY = twips(t, 0);
    else if (w == "deftab") F.defaultTab = std::max(0, twips(t, 720));
    else return false;
    return true;
}

bool TRtfParagraphParser::frameWord(TRtfTokenizer& t) {
    // Frame words edit FState.PosFrame, which is saved and restored with groups. setX and setY
    // also mark the coordinate as given.
    TPosFrame& f = FState.PosFrame;
    const std::string_view w = t.word;
    auto setX = [&](int x) { f.x = x, f.hasX = true; };
    auto setY = [&](int y) { f.y = y, f.hasY = true; };
    if (w == "absw") f.width = std::max(0, twips(t, 0));
    else if (w == "absh") f.height = twips(t, 0);
    else if (w == "posx") setX(twips(t, 0));
    else if (w == "posnegx") setX(-twips(t, 0));
    else if (w == "posxc") setX(poscode::xCenter);
    else if (w == "posxr") setX(poscode::xRight);
    else if (w == "posxi") setX(poscode::xInside);
    else if (w == "posxo") setX(poscode::xOutside);
    else if (w == "posxl") setX(0);
    else if (w == "posy") setY(twips(t, 0));
    else if (w == "posnegy") setY(-twips(t, 0));
    else if (w == "posyt") setY(0);
    else if (w == "posyc") setY(poscode::yCenter);
    else if (w == "posyb") setY(poscode::yBottom);
    else if (w == "posyil") setY(poscode::yInline);
    else if (w == "phmrg") f.hor = THorReference::haMargin;
    else if (w == "phpg") f.hor = THorReference::haPage;
    else if (w == "phcol") f.hor = THorReference::haColumn;
    else if (w == "pvmrg") f.vert = TVertReference::vaMargin;
    else if (w == "pvpg") f.vert = TVertReference::vaPage;
    else if (w == "pvpara") f.vert = TVertReference::vaPara;
    else if (w == "overlay") f.overlay = true;
    else if (w == "abslock" || w == "dfrtext" || w == "dfrmtxtx" || w == "dfrmtxty") return true;
    else return false;
    return true;
}

void TRtfParagraphParser::setFont(int number) {
    // An unknown font number gives an empty name and charset 0.
    static const std::u16string unnamed;
    const TRtfFontInfo* f = F.fontList.find(number);
    const std::u16string& name = f ? f->Name : unnamed;
    const auto charset = f ? static_cast<std::uint8_t>(f->FCharset) : std::uint8_t(0);
    // A report names the font of every cell; the paragraph only records changes.
    if (FState.chr.FName == name && FState.chr.FCharset == charset) return;
    FState.chr.FName = name;
    FState.chr.FCharset = charset;
    FWrkpar->changeFontName(FState.chr.FName, FState.chr.FCharset);
}

void TRtfParagraphParser::modifyBorder(const std::function<void(TBorderSide&)>& change) {
    // The side edited is the one chosen by the last border selection word. Before any selection,
    // or after \pard, words like \brdrw have no effect; row borders also need a row definition.
    switch (FDefiningBorder) {
    case BorderTarget::none: return;
    case BorderTarget::paragraph: FState.FBorders.modify(FDefiningBorderIndex, change); return;
    case BorderTarget::row:
        if (FCurrRowDef) FCurrRowDef->FBorders.modify(FDefiningBorderIndex, change);
        return;
    case BorderTarget::cell: FCurrCellDef.FBorders.modify(FDefiningBorderIndex, change); return;
    }
}

// Each group of action words has its own step; a step answers whether the
// word belongs to its group. Every known action word is taken, also those
// no step handles ("cb", "kerning", "s", ...).
bool TRtfParagraphParser::actionWord(TRtfTokenizer& t, TRtfActionCode code) {
    // ra_unknown means the word is not in the action table. For any other code, the steps' results
    // only decide which step runs; the word is taken either way.
    if (code == TRtfActionCode::ra_unknown) return false;
    charWord(t, code) || paragraphWord(t, code) || specialCharWord(code) || borderWord(t, code) ||
        rowWord(t, code) || cellWord(t, code);
    return true;
}

TColor TRtfParagraphParser::tableColor(int index) const { return F.colorTable.getColor(index); }

bool TRtfParagraphParser::charWord(TRtfTokenizer& t, TRtfActionCode code) {
    using A = TRtfActionCode;
    // Each change updates FState.chr and records a matching command in the working paragraph.
    TCharStatus& c = FState.chr;
    auto attrib = [&](TCharAttributes bit, bool on) {
        if (on) c.FAttributes |= bit;
        else c.FAttributes &= static_cast<TCharAttributes>(~bit);
        FWrkpar->setAttribute(bit, on);
    };
    // p is 0 when the word has no parameter, as for a bare \f or \cf.
    int p = t.getParam(0);
    switch (code) {
    case A::ra_plain: {
        // \plain resets to a default state carrying the default font's name. It goes through
        // setCharState, so only the differences are recorded.
        TCharStatus d;
        const TRtfFontInfo* f = F.fontList.find(F.defaultFontInx);
        d.FName = f ? f->Name : std::u16string();
        setCharState(d);
        break;
    }
    case A::ra_f: setFont(p); break;
    case A::ra_fs: {
        // \fs is in half points and the height is stored in twips; for example, \fs24 gives 240
        // (12 pt), and a missing parameter also gives 240. The clamp keeps the height within
        // 10..32760.
        const int height = std::clamp(t.getParam(24), 1, 3276) * 10;
        if (height == c.FHeight) break;
        c.FHeight = height;
        FWrkpar->changeFontHeight(c.FHeight);
        break;
    }
    case A::ra_b: attrib(attr::bold, t.getboolean()); break;
    case A::ra_i: attrib(attr::italic, t.getboolean()); break;
    case A::ra_ul: case A::ra_uld: case A::ra_uldash: case A::ra_uldashd: case A::ra_uldashdd: case A::ra_uldb:
    case A::ra_ulth: case A::ra_ulw: case A::ra_ulwave: attrib(attr::underline, t.getboolean()); break;
    case A::ra_ulnone: attrib(attr::underline, false); break;
    case A::ra_strike: case A::ra_striked: case A::ra_strikedl: attrib(attr::strikeOut, t.getboolean()); break;
    case A::ra_outl: attrib(attr::outline, t.getboolean()); break;
    case A::ra_caps: attrib(attr::caps, t.getboolean()); break;
    case A::ra_scaps: attrib(attr::smallCaps, t.getboolean()); break;
    case A::ra_shad: attrib(attr::shadow, t.getboolean()); break;
    case A::ra_v: attrib(attr::hidden, t.getboolean()); break;
    // Subscript and superscript exclude each other: turning one on first turns the other off.
    case A::ra_sub: attrib(attr::superscript, false), attrib(attr::subscript, true); break;
    case A::ra_super: attrib(attr::subscript, false), attrib(attr::superscript, true); break;
    case A::ra_nosupersub: attrib(attr::subscript, false), attrib(attr::superscript, false); break;
    case A::ra_up:
    case A::ra_dn: {
        int d = std::clamp(t.getParam(6), -3000, 3000) * 10;
        c.FVerticalDisp = code == A::ra_up ? -d : d;
        FWrkpar->changeVerticalDisplacement(c.FVerticalDisp);
        break;
    }
    case A::ra_expnd:
    case A::ra_expndtw:
        // \expnd is in quarter points, at 5 twips each, while \expndtw is already in twips; for
        // example, \expnd4 gives 20.
        c.FExpand = std::clamp(code == A::ra_expnd ? p * 5 : p, -MaxTwips, MaxTwips);
        FWrkpar->changeExpansion(c.FExpand);
        break;
    case A::ra_cf:
        // A colour equal to the current one records nothing.
        if (tableColor(p) == c.FColor) break;
        c.FColor = tableColor(p);
        FWrkpar->changeFontColor(c.FColor);
        break;
    default: return false;
    }
    return true;
}

bool TRtfParagraphParser::paragraphWord(TRtfTokenizer& t, TRtfActionCode code) {
    using A = TRtfActionCode;
    int p = t.getParam(0);
    switch (code) {
    case A::ra_pard: {
        TStackableStatus d;
        d.chr = FState.chr;
        d.UniCodeSkipCount = FState.UniCodeSkipCount;
        FState = d;
        FInTable = false;
        FDefiningBorder = BorderTarget::none;
        break;
    }
    case A::ra_par:
        // After \shprslt or \nonshppict, the first \par is swallowed.
        if (FState.SuppressLFonPar) {
            FState.SuppressLFonPar = false;
            break;
        }
        endParagraph(true);
        break;
    // fWidCtrl is read three ways in endParagraph: 1 is on, 0 is off, and a negative value follows
    // the document's \widowctrl.
    case A::ra_widctlpar: FState.fWidCtrl = 1; break;
    case A::ra_nowidctlpar: FState.fWidCtrl = 0; break;
    case A::ra_fi: FState.FirstLineIndent = twips(t, 0); break;
    case A::ra_li: FState.FBorders.FIndent.left = twips(t, 0); break;
    case A::ra_ri: FState.FBorders.FIndent.right = twips(t, 0); break;
    case A::ra_ql: FState.Align = TTextAlign::taLeft; break;
    case A::ra_qr: FState.Align = TTextAlign::taRight; break;
    case A::ra_qj: FState.Align = TTextAlign::taJustify; break;
    case A::ra_qc: FState.Align = TTextAlign::taCentered; break;
    case A::ra_sb: FState.SpaceBefore = std::max(0, twips(t, 0)); break;
    case A::ra_sa: FState.SpaceAfter = std::max(0, twips(t, 0)); break;
    // \sl1000 is stored as 0; any other value is taken in twips.
    case A::ra_sl: FState.LineSpace = p == 1000 ? 0 : twips(t, 0); break;
    // Shading is kept raw here; mix clamps it when the paragraph ends.
    case A::ra_shading: FState.ParShading = p; break;
    case A::ra_cfpat: FState.ParFgColor = tableColor(p); break;
    case A::ra_cbpat: FState.ParBkColor = tableColor(p); break;
    case A::ra_keep: FState.Keep = true; break;
    case A::ra_keepn: FState.KeepWithNext = true; break;
    case A::ra_pagebb: FState.PageBreakBefore = true; break;
    // \tql, \tqr and \tqc set the alignment for the next \tx. \tx adds the tab stop and resets the
    // pending definition, so an alignment word applies to one tab stop only.
    case A::ra_tql: FState.tabDef.align = TTextAlign::taLeft; break;
    case A::ra_tqr: FState.tabDef.align = TTextAlign::taRight; break;
    case A::ra_tqc: FState.tabDef.align = TTextAlign::taCentered; break;
    case A::ra_tx:
        FState.tabDef.pos = twips(t, 0);
        FState.FTabs.add(FState.tabDef);
        FState.tabDef = {};
        break;
    default: return false;
    }
    return true;
}

bool TRtfParagraphParser::specialCharWord(TRtfActionCode code) {
    using A = TRtfActionCode;
    switch (code) {
    // Each word adds an item at the current point of the working paragraph.
    case A::ra_line: FWrkpar->lineBreak(); break;
    case A::ra_page: FWrkpar->pageBreak(); break;
    case A::ra_tab: FWrkpar->tabulator(); break;
    case A::ra_nonbreakingspace: FWrkpar->nonBreakingSpace(); break;
    case A::ra_optionalhyphen: FWrkpar->optionalHyphen(); break;
    case A::ra_nonbreakinghyphen: FWrkpar->nonBreakingHyphen(); break;
    case A::ra_chpgn: FWrkpar->addGraphic(std::make_unique<TPageNumber>()); break;
    case A::ra_numpages: FWrkpar->addGraphic(std::make_unique<TNumPages>()); break;
    case A::ra_sectnum: FWrkpar->addGraphic(std::make_unique<TSectionNumber>()); break;
    default: return false;
    }
    return true;
}

bool TRtfParagraphParser::borderWord(TRtfTokenizer& t, TRtfActionCode code) {
    using A = TRtfActionCode;
    // Selection words choose which side later attribute words edit. For example, in
    // "\brdrt\brdrs\brdrw10", \brdrt selects the paragraph's top border and \brdrw10 then sets its
    // width to 10.
    auto border = [&](BorderTarget target, TBorderIndex index) {
        FDefiningBorder = target;
        FDefiningBorderIndex = index;
    };
    auto style = [&](TBorderStyle s) { modifyBorder([s](TBorderSide& b) { b.Style = s; }); };
    int p = t.getParam(0);
    switch (code) {
    case A::ra_brdrt: border(BorderTarget::paragraph, biTop); break;
    case A::ra_brdrb: border(BorderTarget::paragraph, biBottom); break;
    case A::ra_brdrl: border(BorderTarget::paragraph, biLeft); break;
    case A::ra_brdrr: border(BorderTarget::paragraph, biRight); break;
    case A::ra_box: border(BorderTarget::paragraph, biBox); break;
    case A::ra_trbrdrt: border(BorderTarget::row, biTop); break;
    case A::ra_trbrdrb: border(BorderTarget::row, biBottom); break;
    case A::ra_trbrdrl: border(BorderTarget::row, biLeft); break;
    case A::ra_trbrdrr: border(BorderTarget::row, biRight); break;
    case A::ra_trbrdrh: border(BorderTarget::row, biHor); break;
    case A::ra_trbrdrv: border(BorderTarget::row, biVert); break;
    case A::ra_clbrdrt: border(BorderTarget::cell, biTop); break;
    case A::ra_clbrdrb: border(BorderTarget::cell, biBottom); break;
    case A::ra_clbrdrl: border(BorderTarget::cell, biLeft); break;
    case A::ra_clbrdrr: border(BorderTarget::cell, biRight); break;
    case A::ra_brdrw: {
        int w = std::clamp(p, 0, 255);
        modifyBorder([w](TBorderSide& b) { b.LineWidth = w; });
        break;
    }
    // \brdrth doubles the current width, capped at 255.
    case A::ra_brdrth: modifyBorder([](TBorderSide& b) { b.LineWidth = std::min(b.LineWidth * 2, 255); }); break;
    // These words are accepted without changing the border.
    case A::ra_brdrs: case A::ra_brdrtw: case A::ra_brdrbar: break;
    case A::ra_brdrsh: style(TBorderStyle::brdr_shadowed); break;
    case A::ra_brdrdb: style(TBorderStyle::brdr_double); break;
    case A::ra_brdrdot: style(TBorderStyle::brdr_dotted); break;
    case A::ra_brdrdash: style(TBorderStyle::brdr_dashed); break;
    case A::ra_brdrhair: style(TBorderStyle::brdr_hairline); break;
    case A::ra_brdrcf: {
        TColor col = tableColor(p);
        modifyBorder([col](TBorderSide& b) { b.Color = col; });
        break;
    }
    case A::ra_brsp: {
        int sp = std::clamp(p, 0, MaxTwips);
        modifyBorder([sp](TBorderSide& b) { b.Space = sp; });
        break;
    }
    default: return false;
    }
    return true;
}

bool TRtfParagraphParser::rowWord(TRtfTokenizer& t, TRtfActionCode code) {
    using A = TRtfActionCode;
    int p = t.getParam(0);
    switch (code) {
    case A::ra_trowd:
        // \trowd starts a new row definition in the table, making the table if needed, and
        // restarts the cell edge positions.
        ensureTable();
        FCurrRowDef = &FActiveTable->newRowDef();
        FCurrCellDef = {};
        FCellPos = 0;
        FCellDefined = false;
        break;
    // Row property words create a row definition if none exists, so they work without a preceding
    // \trowd.
    case A::ra_trleft: ensureRowDef(), FCurrRowDef->Left = twips(t, 0); break;
    case A::ra_trgaph: ensureRowDef(), FCurrRowDef->CellGaph = std::max(0, twips(t, 0)); break;
    case A::ra_trpaddl: ensureRowDef(), FCurrRowDef->CellPaddL = std::max(0, twips(t, 0)); break;
    case A::ra_tblind: ensureRowDef(), FCurrRowDef->TblIndent = twips(t, 0); break;
    case A::ra_tblindtype: ensureRowDef(), FCurrRowDef->TblIndentType = p; break;
    case A::ra_trrh: ensureRowDef(), FCurrRowDef->WantHeight = twips(t, 0); break;
    case A::ra_trql: ensureRowDef(), FCurrRowDef->Align = TTextAlign::taLeft; break;
    case A::ra_trqr: ensureRowDef(), FCurrRowDef->Align = TTextAlign::taRight; break;
    case A::ra_trqc: ensureRowDef(), FCurrRowDef->Align = TTextAlign::taCentered; break;
    case A::ra_trhdr: ensureRowDef(), FCurrRowDef->IsHeader = true; break;
    case A::ra_trkeep: ensureRowDef(), FCurrRowDef->Keep = true; break;
    case A::ra_intbl: FInTable = true; break;
    case A::ra_cell:
        FInTable = true;
        // \cell ends the cell's paragraph even when it is empty, then moves the row on to its next
        // cell.
        endParagraph(true);
        if (FActiveRow) FActiveRow->endCell();
        break;
    // After \row, the next paragraph is outside the table until \intbl or \cell.
    case A::ra_row: finishRow(); FInTable = false; break;
    default: return false;
    }
    return true;
}

bool TRtfParagraphParser::cellWord(TRtfTokenizer& t, TRtfActionCode code) {
    using A = TRtfActionCode;
    auto brush = [&](TBrushStyle b) { FCurrCellDef.BrushStyle = b; };
    int p = t.getParam(0);
    switch (code) {
    case A::ra_cellx: {
        ensureRowDef();
        int right = twips(t, 0);
        // \cellx gives the cell's right edge, and the width is measured from the previous edge, or
        // from the row's left edge for the first cell. For example,
        // \trleft-108\cellx2000\cellx5000 gives widths 2108 and 3000; negative widths become 0.
        FCurrCellDef.Width = right - (FCellDefined ? FCellPos : FCurrRowDef->Left);
        if (FCurrCellDef.Width < 0) FCurrCellDef.Width = 0;
        // Cell properties gathered since the last \cellx go into this cell, and the next cell
        // starts from defaults.
        FCurrRowDef->addCellDef(FCurrCellDef);
        FCurrCellDef = {};
        FCellPos = right;
        FCellDefined = true;
        break;
    }
    case A::ra_clvertalt: FCurrCellDef.VertAlign = TCellVertAlign::caTop; break;
    case A::ra_clvertalc: FCurrCellDef.VertAlign = TCellVertAlign::caCenter; break;
    case A::ra_clvertalb: FCurrCellDef.VertAlign = TCellVertAlign::caBottom; break;
    case A::ra_cltxlrtb: FCurrCellDef.TextDirection = TTextDirection::txd_horizontal; break;
    case A::ra_cltxbtlr: FCurrCellDef.TextDirection = TTextDirection::txd_BottomTop; break;
    case A::ra_cltxtbrl: FCurrCellDef.TextDirection = TTextDirection::txd_TopBottom; break;
    case A::ra_clshdng: FCurrCellDef.Shading = std::clamp(p, 0, 10000); break;
    case A::ra_clbghoriz: case A::ra_clbgdkhor: brush(TBrushStyle::bsHorizontal); break;
    case A::ra_clbgvert: case A::ra_clbgdkvert: brush(TBrushStyle::bsVertical); break;
    case A::ra_clbgfdiag: case A::ra_clbgdkfdiag: brush(TBrushStyle::bsFDiagonal); break;
    case A::ra_clbgbdiag: case A::ra_clbgdkbdiag: brush(TBrushStyle::bsBDiagonal); break;
    case A::ra_clbgcross: case A::ra_clbgdkcross: brush(TBrushStyle::bsCross); break;
    case A::ra_clbgdcross: case A::ra_clbgdkdcross: brush(TBrushStyle::bsDiagCross); break;
    case A::ra_clcfpat: FCurrCellDef.fillcolor = tableColor(p); break;
    case A::ra_clcbpat: FCurrCellDef.backgrColor = tableColor(p); break;
    case A::ra_clvmgf: FCurrCellDef.Mode = TCellMode::cmMerged; break;
    case A::ra_clvmrg: FCurrCellDef.Mode = TCellMode::cmHidden; break;
    default: return false;
    }
    return true;
}

// ---- paragraphs, tables, frames -------------------------------------------

void TRtfParagraphParser::ensureTable() {
    if (!FActiveTable) FActiveTable = std::make_unique<TTableParagraph>();
}

void TRtfParagraphParser::ensureRowDef() {
    ensureTable();
    if (!FCurrRowDef) {
        FCurrRowDef = &FActiveTable->newRowDef();
        FCellPos = 0;
        FCellDefined = false;
    }
}

void TRtfParagraphParser::finishRow() {
    if (!FActiveRow) return;
    // A row definition is made if none exists, so addDef always gets one.
    ensureRowDef();
    // The row's last "cell" opened an empty cell that is not part of the row.
    auto& cells = FActiveRow->FCellsContent;
    // The empty trailing cell is removed only when the row has more than one cell, and the row's
    // working cell moves back to the last real cell.
    if (cells.size() > 1 && cells.back()->itemCount() == 0) {
        cells.pop_back();
        FActiveRow->FWrkContent = cells.back().get();
    }
    FActiveRow->addDef(FCurrRowDef);
    // FCurrRowDef is kept, so a following row without \trowd is added with the same definition.
    FActiveTable->add(std::move(FActiveRow));
}

void TRtfParagraphParser::finishTable() {
    if (!FActiveTable) return;
    finishRow();
    auto table = std::move(FActiveTable);
    // Cleared so that the next table starts with its own row definition.
    FCurrRowDef = nullptr;
    // A table with no rows is discarded.
    if (table->itemCount() == 0) return;
    // The frame position is copied before the table is moved.
    TPosFrame pos = table->FPosFrame;
    placeItem(std::move(table), pos);
}

void TRtfParagraphParser::endParagraph(bool evenIfEmpty) {
    if (!evenIfEmpty && FWrkpar->isEmpty()) return;
    std::unique_ptr<TAttributedText> p = std::move(FWrkpar);
    // The finished paragraph takes its properties from the current state, and a fresh working
    // paragraph takes its place.
    FWrkpar = newParagraph();
    p->FKeep = FState.Keep;
    p->FKeepWithNext = FState.KeepWithNext;
    p->FPageBreakBefore = FState.PageBreakBefore;
    // For example, fWidCtrl 0 gives false, 1 gives true, and -1 gives the document's F.WidowCtrl.
    p->FWidCtrl = FState.fWidCtrl >= 0 ? FState.fWidCtrl == 1 : F.WidowCtrl;
    p->FAlign = FState.Align;
    p->FFirstLineIndent = FState.FirstLineIndent;
    p->LineSpace = FState.LineSpace;
    p->FSpaceAfter = FState.SpaceAfter;
    p->FSpaceBefore = FState.SpaceBefore;
    p->Borders = FState.FBorders;
    p->FTabs = FState.FTabs;
    p->FTabs.FDefaultTab = F.defaultTab;
    p->color = mix(FState.ParBkColor, FState.ParFgColor, FState.ParShading);

    // Inside a table, the paragraph joins the current row, which is made if needed. The table
    // takes the frame of its latest paragraph.
    if (FInTable) {
        ensureTable();
        if (!FActiveRow) FActiveRow = std::make_unique<TTableRow>();
        FActiveRow->addText(std::move(p));
        FActiveTable->FPosFrame = FState.PosFrame;
        return;
    }
    // A paragraph outside a table first places any open table, so the table comes before the
    // paragraph.
    finishTable();
    placeItem(std::move(p), FState.PosFrame);
}

void TRtfParagraphParser::placeItem(std::unique_ptr<TPageElement> item, const TPosFrame& pos) {
    // A change of frame properties closes the frame in use, and its items stop joining borders
    // with later ones.
    if (FDestinationPosFrame && !FDestinationPosFrame->equals(pos)) {
        FDestinationPosFrame = nullptr;
        FLastPlaced = nullptr;
    }
    TTextSequence* into = FDocRTFstraum;
    // Items with an active frame go into one TTextFrame shared by consecutive items with equal
    // frames; all other items go straight into the sequence.
    if (pos.active()) {
        if (!FDestinationPosFrame) {
            auto frame = std::make_unique<TTextFrame>(pos);
            FDestinationPosFrame = frame.get();
            FDocRTFstraum->add(std::move(frame));
            FLastPlaced = nullptr;
        }
        into = &FDestinationPosFrame->Innhald;
    }
    // Consecutive paragraphs with the same border share one box.
    auto* para = dynamic_cast<TAttributedText*>(item.get());
    // For example, two adjacent paragraphs with equal box borders: the first is marked as not last
    // and the second as not first.
    if (para && FLastPlaced && para->Borders.hasBorder() && para->Borders == FLastPlaced->Borders) {
        FLastPlaced->BorderLast = false;
        para->BorderFirst = false;
    }
    // Any item that is not a paragraph, such as a table, sets FLastPlaced to null, so borders
    // never join across it.
    FLastPlaced = para;
    into->add(std::move(item));
}

void TRtfParagraphParser::finish() {
    // The last paragraph is placed only if it has content, and any open table is placed after it.
    endParagraph(false);
    finishTable();
}

std::unique_ptr<TDocument> TRtfDocumentParser::loadRTFDocument(std::string_view rtf, bool metaOnly,
                                                               TFieldComputer* fields) {
    auto doc = std::make_unique<TDocument>();
    TRtfFileSettings settings;
    // The document starts with one section, and that section's sequence receives the body.
    TTextSequence& body = doc->newSection().IList;
    TStackableStatus start;
    TRtfParagraphParser parser(settings, body, doc.get(), start);
    parser.FMetaOnly = metaOnly;
    parser.FFieldComputer = fields;
    TRtfTokenizer t(rtf);
    try {
        parser.loadRTFDocument(t);
        // In metadata-only mode, finish is not called, so the last paragraph and any open table
        // are not placed.
        if (!metaOnly) parser.finish();
    } catch (...) {
        doc->info = settings.info;
        throw;
    }
    doc->info = settings.info;
    return doc;
}

}  // namespace mirvo::rtf
