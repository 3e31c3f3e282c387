/*
 * Implements the RTF group parsers on a shared tokenizer. TRtfParser::readRTF walks the tokens of
 * one group and passes braces, text, control words and "\*" marks to virtual handlers.
 * TRtfGroupParser::openBrace looks at the word after each "{" and lets a subclass hand the
 * sub-group to a nested parser; that parser's readRTF stops at the closing brace and pushes it
 * back, so the enclosing loop reads it and its own brace count stays balanced. The colour, font,
 * info, time and picture readers fill their own fields. TRtfFileParser stores what they read in a
 * shared TRtfFileSettings, and writeToStream writes a header from those settings around a body.
 */
#include "app/rtf/rtfparser.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <unordered_map>

#include "common/text/encoding.h"

namespace mirvo::rtf {

namespace {

// Sub-parsers nest on the call stack; deeper groups are skipped unread.
constexpr int MaxNesting = 200;
// Counts the readRTF calls active on this thread. NestGuard raises it before the depth check and
// lowers it in its destructor, so the count also drops when a group is skipped or an exception
// passes through.
thread_local int nesting = 0;

struct NestGuard {
    NestGuard() { ++nesting; }
    ~NestGuard() { --nesting; }
    bool tooDeep() const { return nesting > MaxNesting; }
};

std::u16string fromAnsi(const std::string& s) { return mirvo::text::fromCp1252(s); }

}  // namespace

// Translation rules: "\'" yields its parsed parameter, or -2 when it has none. "\{", "\}" and "\\"
// yield their own character. Only the seven words in the table below yield a byte; every other
// token gives -1.
int specialSymbol(const TRtfTokenizer& t) {
    if (t.symboltype != TSymType::cKeyWord) return -1;
    const std::string& w = t.word;
    if (w == "'") return t.harparameter ? t.parambuffer : -2;
    if (w == "{" || w == "}" || w == "\\") return static_cast<unsigned char>(w[0]);
    if (w.size() < 6) return -1;  // shorter than any word below
    // Built on first use. A lookup takes the word by its string content, so it costs one hash and
    // no allocation.
    static const std::unordered_map<std::string_view, int> words = {
        {"bullet", 149}, {"endash", 150}, {"emdash", 151}, {"lquote", 145},
        {"rquote", 146}, {"ldblquote", 147}, {"rdblquote", 148}};
    auto it = words.find(w);
    return it == words.end() ? -1 : it->second;
}

// Example: reading "a{b}c}" raises depth to 1 at "{" and lowers it to 0 at the first "}". The
// second "}" would take it to -1, so it is pushed back for the caller. If the source ends first,
// the function just returns.
void skipGroup(TRtfTokenizer& t) {
    // A plain brace count: no handlers, no recursion.
    int depth = 0;
    try {
        for (;;) {
            TSymType s = t.read();
            if (s == TSymType::cLeftBrace) ++depth;
            if (s == TSymType::cRightBrace && --depth < 0) {
                t.pushBack();
                return;
            }
        }
    } catch (const ERtfSourceEnded&) {
    }
}

// The "{" of this group has already been read by the caller. Returns with the matching "}" pushed
// back, or normally at the end of the source.
void TRtfParser::readRTF(TRtfTokenizer& t) {
    NestGuard guard;
    if (guard.tooDeep()) {
        skipGroup(t);
        return;
    }
    // Counts sub-groups opened inside this group whose braces no handler consumed. A "}" that
    // takes it below zero closes this group.
    int depth = 0;
    try {
        for (;;) {
            switch (t.read()) {
            case TSymType::cLeftBrace:
                openBrace(t);
                ++depth;
                break;
            case TSymType::cRightBrace:
                if (--depth < 0) {
                    ownGroupEnd(t);
                    t.pushBack();
                    return;
                }
                closeBrace(t);
                break;
            case TSymType::cTekst: textHandler(t, t.text); break;
            case TSymType::cKeyWord: {
                // With notrlat set, every keyword goes to ctrlWordHandler as raw input. Otherwise
                // a special symbol becomes a text byte, "\'" without a parameter (-2) is dropped,
                // and any other word goes to ctrlWordHandler, whose result is ignored here.
                int special = notrlat ? -1 : specialSymbol(t);
                if (special >= 0) textHandler(t, static_cast<unsigned char>(special));
                else if (special == -1) ctrlWordHandler(t);
                break;
            }
            // Binary data goes to ctrlWordHandler, so a reader such as the picture reader can take
            // binbuffer.
            case TSymType::ckwBin: ctrlWordHandler(t); break;
            // A "\*" that does not follow a "{" is only reported. Starred destinations themselves
            // are handled in openBrace.
            case TSymType::ckwAsterisk: defaultToken(t); break;
            }
        }
    } catch (const ERtfSourceEnded&) {
        // The end of the source closes the group as if its brace had been read. Nothing is pushed
        // back, and the exception does not go further.
        ownGroupEnd(t);
    }
}

// Called just after "{". If the source ends here, it returns, and readRTF's next read ends the
// loop.
void TRtfGroupParser::openBrace(TRtfTokenizer& t) {
    TSymType s;
    try {
        s = t.read();
    } catch (const ERtfSourceEnded&) {
        return;
    }
    if (s != TSymType::ckwAsterisk) {
        // Only an ordinary control word can open a known destination. If no handler takes it, the
        // word is pushed back and read as group content.
        if (s == TSymType::cKeyWord && specialSymbol(t) == -1 && beginGroupHandler(t, false)) return;
        t.pushBack();
        return;
    }
    try {
        s = t.read();
    } catch (const ERtfSourceEnded&) {
        return;
    }
    // "{\*}" is empty, so the brace is left for readRTF to close the group.
    if (s == TSymType::cRightBrace) {
        t.pushBack();
        return;
    }
    // A starred word is offered first to beginGroupHandler, which reads the whole group. Then it
    // goes to ctrlWordHandler, which consumes only the word and lets readRTF read the rest of the
    // group.
    if (s == TSymType::cKeyWord && (beginGroupHandler(t, true) || ctrlWordHandler(t))) return;
    // An unknown starred destination is dropped whole. With IncludeStarredGroups set, its first
    // token is read as content instead; the "\*" itself is not replayed.
    if (!IncludeStarredGroups) skipGroup(t);
    else t.pushBack();
}

// The copier has notrlat set, so escapes and special words are copied as raw bytes and not
// translated.
std::string copyGroup(TRtfTokenizer& t, std::string_view opening) {
    TRtfCopier c;
    c.outstrm = opening;
    c.readRTF(t);
    // readRTF leaves the group's "}" pushed back in t and does not copy it, so the brace is
    // appended here. The caller's next read still returns that "}".
    c.outstrm += "}";
    return c.outstrm;
}

bool readGroupStart(TRtfTokenizer& t, TSymType& s, bool& star) {
    star = false;
    try {
        s = t.read();
        if (s == TSymType::ckwAsterisk) {
            star = true;
            s = t.read();
        }
    } catch (const ERtfSourceEnded&) {
        return false;
    }
    return true;
}

// Example: "{\*\foo x}" yields the bytes after the raw text of "\foo", up to but not including the
// final "}". Input that does not start with "{" comes back unchanged.
std::string groupContent(std::string_view group) {
    TRtfTokenizer t(group);
    try {
        if (t.read() != TSymType::cLeftBrace) return std::string(group);
        TSymType s = t.read();
        if (s == TSymType::ckwAsterisk) s = t.read();
        // Without a control word after the "{" (and any "\*"), there is no destination to strip,
        // so the result is empty.
        if (s != TSymType::cKeyWord) return {};
        // Offset in group just past the word's raw bytes, found from the pointer that raw()
        // returns.
        size_t start = static_cast<size_t>(t.raw().data() + t.raw().size() - group.data());
        size_t end = group.size();
        // Only a "}" that is the very last byte is removed. A truncated group keeps all its
        // trailing bytes.
        if (end > start && group[end - 1] == '}') --end;
        return std::string(group.substr(start, end - start));
    } catch (const ERtfSourceEnded&) {
        return {};
    }
}

// Example: 1970-01-01 00:00 gives y=1969, era=4, yoe=369, mp=10, doy=306 and doe=135080. Then
// 4*146097+135080-719468 = 0 days, plus 25569, gives 25569.0. A time of 12:00 adds 43200/86400 =
// 0.5.
double TRtfTime::value() const {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return -1;
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2000 is a leap year, 1900 is not. The check lets 29 February pass only
    // in leap years.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > mdays[month - 1] + (month == 2 && leap ? 1 : 0)) return -1;
    // Days from civil date (proleptic Gregorian), counted from 1899-12-30.
    int y = month <= 2 ? year - 1 : year;
    // Counting starts from March, so the leap day falls at the end of the counted year. Since year
    // >= 1, y >= 0, and the integer divisions need no correction for negative values.
    int era = y / 400;
    int yoe = y - era * 400;
    int mp = (month + 9) % 12;
    int doy = (153 * mp + 2) / 5 + day - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long days = static_cast<long>(era) * 146097 + doe - 719468;  // days since 1970-01-01
    days += 25569;                                               // 1899-12-30 .. 1970-01-01
    return static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

bool TRtfTime::ctrlWordHandler(TRtfTokenizer& t) {
    int v = t.getParam(0);
    if (t.token("yr")) year = v;
    else if (t.token("mo")) month = v;
    else if (t.token("dy")) day = v;
    else if (t.token("hr")) hour = v;
    else if (t.token("min")) minute = v;
    else if (t.token("sec")) second = v;
    else return false;
    return true;
}

TColor TColorTableParser::getColor(int index) const {
    // Any index outside the table, including a negative one, gives clWhite.
    if (index < 0 || index >= static_cast<int>(colors.size())) return clWhite;
    return colors[static_cast<size_t>(index)];
}

int TColorTableParser::add(TColor c) {
    // Returns the index of the first identical colour, so add never creates duplicates. Colours
    // read from a file go through textHandler and may still repeat.
    auto it = std::find(colors.begin(), colors.end(), c);
    if (it != colors.end()) return static_cast<int>(it - colors.begin());
    colors.push_back(c);
    return static_cast<int>(colors.size()) - 1;
}

bool TColorTableParser::ctrlWordHandler(TRtfTokenizer& t) {
    // Components are clamped to 0..255 before they are stored.
    int v = std::clamp(t.getParam(0), 0, 255);
    if (t.token("red")) red = v;
    else if (t.token("green")) green = v;
    else if (t.token("blue")) blue = v;
    else return false;
    return true;
}

void TColorTableParser::textHandler(TRtfTokenizer&, unsigned char b) {
    // Each ";" ends one table entry with the components read so far, then resets them to 0. A bare
    // leading ";" therefore stores rgb(0,0,0) at index 0.
    if (b != ';') return;
    colors.push_back(rgb(unsigned(red), unsigned(green), unsigned(blue)));
    red = green = blue = 0;
}

TRtfFontInfo& TFontList::getDef(int index) {
    // A new font number gets the next slot in FItems. The map then points into FItems, which keeps
    // file order while lookup stays constant-time.
    auto [at, added] = FPositions.try_emplace(index, FItems.size());
    if (added) FItems.push_back({TRtfFontInfo{}, index});
    return FItems[at->second].fontInfo;
}

const TRtfFontInfo* TFontList::find(int index) const {
    auto at = FPositions.find(index);
    // The pointer stays valid only until a later getDef adds a font, because the vector may then
    // reallocate.
    return at == FPositions.end() ? nullptr : &FItems[at->second].fontInfo;
}

std::vector<int> TFontList::fontTableIndexes() const {
    std::vector<int> out;
    for (const auto& it : FItems) out.push_back(it.fontTableIndex);
    return out;
}

bool TRtfFontTableReader::beginGroupHandler(TRtfTokenizer& t, bool star) {
    if (t.token("panose") || t.token("falt")) {
        TRtfString s;
        // The sub-group's text bytes, including translated special symbols, are collected up to
        // its closing brace.
        s.readRTF(t);
        if (t.word == "panose") FCurrent.panose = s.s;
        else FCurrent.AltName = fromAnsi(s.s);
        return true;
    }
    return false;
}

bool TRtfFontTableReader::ctrlWordHandler(TRtfTokenizer& t) {
    static const char* families[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech", "fbidi"};
    // "\fN" sets the number under which the next ";" stores the entry. The number is not reset
    // after a ";".
    if (t.token("f")) {
        FNumber = t.getParam(0);
        return true;
    }
    for (const char* f : families)
        if (t.token(f)) {
            // Stored without the backslash, because writeToStream writes "\" + Family.
            FCurrent.Family = f;
            return true;
        }
    if (t.token("fprq")) FCurrent.fprq = t.getParam(0);
    else if (t.token("fcharset")) FCurrent.FCharset = std::clamp(t.getParam(0), 0, 255);
    else return false;
    return true;
}

void TRtfFontTableReader::textHandler(TRtfTokenizer&, unsigned char b) {
    if (b != ';') {
        // Name bytes beyond 256 are dropped.
        if (FName.size() < 256) FName.push_back(static_cast<char>(b));
        return;
    }
    FCurrent.Name = fromAnsi(FName);
    // Stores the entry under FNumber. A repeated number overwrites the earlier definition in place
    // and keeps its first position.
    FFonts.getDef(FNumber) = FCurrent;
    FCurrent = {};
    FName.clear();
}

bool TInfoGroupParser::beginGroupHandler(TRtfTokenizer& t, bool) {
    static const std::pair<const char*, std::u16string TDocInfoRec::*> texts[] = {
        {"title", &TDocInfoRec::title},       {"subject", &TDocInfoRec::subject},
        {"author", &TDocInfoRec::author},     {"operator", &TDocInfoRec::operator_},
        {"keywords", &TDocInfoRec::keywords}, {"comment", &TDocInfoRec::comment},
        {"doccomm", &TDocInfoRec::doccomm}};
    static const std::pair<const char*, double TDocInfoRec::*> times[] = {{"creatim", &TDocInfoRec::creatim},
                                                                        {"revtim", &TDocInfoRec::revtim},
                                                                        {"printim", &TDocInfoRec::printim},
                                                                        {"buptim", &TDocInfoRec::buptim}};
    // Text destinations are collected as bytes and converted from Windows-1252.
    for (auto& [w, field] : texts)
        if (t.token(w)) {
            TRtfString s;
            s.readRTF(t);
            data.*field = fromAnsi(s.s);
            return true;
        }
    // Date destinations are read as TRtfTime. An invalid date stores -1.
    for (auto& [w, field] : times)
        if (t.token(w)) {
            TRtfTime s;
            s.readRTF(t);
            data.*field = s.value();
            return true;
        }
    return false;
}

bool TRtfPictReader::ctrlWordHandler(TRtfTokenizer& t) {
    // The parameter is fetched once for all branches below.
    int v = t.getParam(0);
    // Sizes and crops are clamped to 0..16777216. Scale factors are clamped to 1..10000.
    auto dim = [](int x) { return std::clamp(x, 0, 1 << 24); };
    // Binary data replaces everything collected so far, including hex data.
    if (t.symboltype == TSymType::ckwBin) data.assign(t.binbuffer.begin(), t.binbuffer.end());
    else if (t.token("emfblip")) source = "EMF";
    else if (t.token("pngblip")) source = "PNG";
    else if (t.token("jpegblip")) source = "JPG";
    else if (t.token("macpict")) source = "MAC";
    else if (t.token("pmmetafile")) source = "OMF", subtype = v;
    else if (t.token("wmetafile")) source = "WMF", subtype = v;
    else if (t.token("dibitmap")) source = "DIB", subtype = v;
    else if (t.token("wbitmap")) source = "BMP", subtype = v;
    else if (t.token("wbmbitsperpixel")) wbmbitsperpixel = v;
    else if (t.token("wbmplanes")) wbmplanes = v;
    else if (t.token("wbmwidthbytes")) wbmwidthbytes = v;
    else if (t.token("picw")) Size.cx = dim(v);
    else if (t.token("pich")) Size.cy = dim(v);
    else if (t.token("picwgoal")) Goal.cx = dim(v);
    else if (t.token("pichgoal")) Goal.cy = dim(v);
    else if (t.token("picscalex")) scaleX = std::clamp(v, 1, 10000);
    else if (t.token("picscaley")) scaleY = std::clamp(v, 1, 10000);
    else if (t.token("piccropl")) Crop.left = dim(v);
    else if (t.token("piccropt")) Crop.top = dim(v);
    else if (t.token("piccropr")) Crop.right = dim(v);
    else if (t.token("piccropb")) Crop.bottom = dim(v);
    else if (t.token("picbmp")) picbmp = true;
    else if (t.token("picbpp")) picbpp = v;
    else return false;
    return true;
}

void TRtfPictReader::textHandler(TRtfTokenizer&, unsigned char b) {
    // Bytes that are not hex digits, such as whitespace, are ignored.
    int h = (b >= '0' && b <= '9') ? b - '0' : (b >= 'a' && b <= 'f') ? b - 'a' + 10 : (b >= 'A' && b <= 'F') ? b - 'A' + 10 : -1;
    if (h < 0) return;
    // The first digit of a pair is the high nibble: "4F" becomes 4*16+15 = 79. A lone final digit
    // is never stored.
    if (FNibble < 0) {
        FNibble = h;
    } else {
        data.push_back(static_cast<unsigned char>(FNibble * 16 + h));
        FNibble = -1;
    }
}

std::unique_ptr<TPrintablePicture> TRtfPictReader::makePicture() const {
    // Pictures Qt can draw are kept; metafiles keep their place and size.
    static const std::pair<const char*, TPictureKind> kinds[] = {
        {"EMF", TPictureKind::EMF}, {"WMF", TPictureKind::WMF}, {"DIB", TPictureKind::DIB},
        {"BMP", TPictureKind::BMP}, {"PNG", TPictureKind::PNG}, {"JPG", TPictureKind::JPG}};
    auto p = std::make_unique<TPrintablePicture>();
    bool known = false;
    // Only the six listed sources give a picture. "MAC", "OMF" and an empty source return null.
    for (auto& [name, kind] : kinds)
        if (source == name) p->kind = kind, known = true;
    if (!known) return nullptr;
    p->fgraphic = data;
    // A WMF keeps picw/pich as read. Other kinds are scaled by 15, so a size of 100×50 becomes
    // 1500×750.
    if (p->kind == TPictureKind::WMF) p->natural = Size;
    else p->natural = {Size.cx * 15, Size.cy * 15};  // pixels at 96 dpi
    p->goal = Goal;
    p->scaleX = scaleX;
    p->scaleY = scaleY;
    p->Crop = Crop;
    return p;
}

void TRtfFileParser::loadRTFDocument(TRtfTokenizer& t) {
    try {
        // Only the first two tokens are checked: "{" followed by "\rtf". The parameter of the word
        // is not examined.
        if (t.read() != TSymType::cLeftBrace || t.read() != TSymType::cKeyWord || t.word != "rtf")
            throw ERtfError("No RTF.");
    } catch (const ERtfSourceEnded&) {
        throw ERtfError("No RTF.");
    }
    try {
        // ERTFBreak ends reading quietly, and the settings read until then are kept.
        readRTF(t);
    } catch (const ERTFBreak&) {
    }
}

bool TRtfFileParser::beginGroupHandler(TRtfTokenizer& t, bool star) {
    // Clears earlier colours so that a second table replaces the first instead of being appended
    // to it.
    if (t.token("colortbl")) {
        F.colorTable.colors.clear();
        F.colorTable.readRTF(t);
        return true;
    }
    if (t.token("fonttbl")) {
        // The font list is not cleared, so a second table merges into the first by font number.
        TRtfFontTableReader r(F.fontList);
        r.readRTF(t);
        F.fonttbl_lest = true;
        return true;
    }
    if (t.token("info")) {
        TInfoGroupParser r;
        r.readRTF(t);
        F.info = r.data;
        F.info.present = true;
        return true;
    }
    // "userprops" is a destination only in its starred form. The group goes to doOnUserProps,
    // which skips it unless a subclass overrides it.
    if (star && t.token("userprops")) {
        doOnUserProps(t);
        return true;
    }
    // These tables are read past whole and not parsed.
    for (const char* w : {"stylesheet", "filetbl", "listtable", "listoverridetable", "revtbl"})
        if (t.token(w)) {
            skipGroup(t);
            return true;
        }
    return false;
}

bool TRtfFileParser::ctrlWordHandler(TRtfTokenizer& t) {
    // Also reached after loadRTFDocument has consumed "\rtf", if the word appears again.
    if (t.token("rtf")) return true;
    for (const char* w : {"ansi", "mac", "pc", "pca"})
        if (t.token(w)) {
            F.CharSet = w;
            return true;
        }
    // Words without a parameter are handled above, so the parameter is read only for the numeric
    // words.
    int v = t.getParam(0);
    if (t.token("ansicpg")) F.AnsiCpg = v;
    else if (t.token("deff")) F.defaultFontInx = v;
    else if (t.token("deflang")) F.deflang = v;
    else if (t.token("deflangfe")) F.deflangfe = v;
    else return false;
    return true;
}

std::string TRtfFileParser::writeToStream(std::string_view body) const {
    auto num = [](long v) {
        char b[24];
        auto r = std::to_chars(b, b + sizeof b, v);
        return std::string(b, r.ptr);
    };
    // The header is rebuilt from F alone, so unknown words of the source file are not carried
    // over.
    std::string out = "{\\rtf1\\" + F.CharSet + "\\ansicpg" + num(F.AnsiCpg) + "\\deff" + num(F.defaultFontInx) +
                      "\\deflang" + num(F.deflang) + "\\deflangfe" + num(F.deflangfe) + "\r\n";
    out += "{\\fonttbl\r\n";
    for (int idx : F.fontList.fontTableIndexes()) {
        const TRtfFontInfo& f = *F.fontList.find(idx);
        // Fonts are written in file order. find cannot return null, because every index comes from
        // the list itself. Without panose data, a single space separates the control words from
        // the name.
        out += "{\\f" + num(idx) + "\\" + f.Family + "\\fcharset" + num(f.FCharset) + "\\fprq" + num(f.fprq) +
               (f.panose.empty() ? std::string(" ") : "{\\*\\panose " + f.panose + "}") +
               mirvo::text::toCp1252(f.Name) + ";}\r\n";
    }
    out += "}";
    out += "{\\colortbl;\r\n";
    // Entry 0 is the automatic colour, written as the leading ";".
    const auto& colors = F.colorTable.colors;
    // Starts at 1 because the ";" written after "\colortbl" already stands for entry 0.
    for (size_t i = 1; i < colors.size(); ++i)
        out += "\\red" + num(redOf(colors[i])) + "\\green" + num(greenOf(colors[i])) + "\\blue" + num(blueOf(colors[i])) + ";\r\n";
    out += "}";
    out += body;
    out += "}";
    return out;
}

}  // namespace mirvo::rtf
