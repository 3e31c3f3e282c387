/*
 * Turns an included RTF file into body text for the including document. When the included file's
 * font and colour tables are read, their entries are merged into the target settings, and later
 * font and colour words are renumbered through the resulting maps. Nothing is written before the
 * first \pard or \trowd. After that point, groups, words and text collect in a buffer that each
 * \par flushes into utRTF. finish must run last so that a held-back tail is either written out or
 * cut down to its braces.
 */
#include "app/rtf/rtfinclude.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "common/text/casing.h"

namespace mirvo::rtf {

namespace {

std::string num(int v) {
    char b[16];
    auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

bool oneOf(std::string_view w, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

}  // namespace

std::string convertIncludedRtf(std::string_view rtf, TRtfFileSettings& target, bool includeHeader) {
    TRtfFileSettings own;
    TRtfIncludeParser p(own, target, includeHeader);
    TRtfTokenizer t(rtf);
    p.loadRTFDocument(t);
    p.finish();
    return p.utRTF;
}

TRtfIncludeParser::TRtfIncludeParser(TRtfFileSettings& own, TRtfFileSettings& target, bool includeHeader)
    : TRtfFileParser(own), FTarget(target), FTamedHdrFtr(includeHeader) {
    notrlat = true;
}

void TRtfIncludeParser::emit(std::string_view s, bool content) {
    FBuffer.append(s);
    FSubstansIBuffer = FSubstansIBuffer || content;
}

void TRtfIncludeParser::flush() {
    utRTF += FBuffer;
    FBuffer.clear();
    FSubstansIBuffer = false;
}

// A tail with no content keeps only its braces, so the groups it opened and closed stay balanced
// while its formatting words are dropped.
void TRtfIncludeParser::finish() {
    if (FSubstansIBuffer) {
        flush();
        return;
    }
    for (char c : FBuffer)
        if (c == '{' || c == '}') utRTF.push_back(c);
    FBuffer.clear();
}

// Entry i of the included colour table maps to the index that the target's add returns for the
// same colour.
void TRtfIncludeParser::mapColors() {
    FColorIndex.clear();
    for (TColor c : F.colorTable.colors) FColorIndex.push_back(FTarget.colorTable.add(c));
}

void TRtfIncludeParser::mapFonts() {
    FFontTableIndexes.clear();
    // The including document's fonts by name (the last of a name wins) and
    // its highest number, so that each included font is placed at once.
    std::unordered_map<std::u16string, int> byName;
    std::optional<int> highest;
    for (int tn : FTarget.fontList.fontTableIndexes()) {
        byName[mirvo::text::upperCase(FTarget.fontList.find(tn)->Name)] = tn;
        highest = std::max(highest.value_or(tn), tn);
    }
    for (int n : F.fontList.fontTableIndexes()) {
        const TRtfFontInfo& f = *F.fontList.find(n);
        const std::u16string key = mirvo::text::upperCase(f.Name);
        auto known = byName.find(key);
        int to = known == byName.end() ? -1 : known->second;
        if (to < 0) {
            // A name not found in the target gets the next free number. With target fonts 0 and 3,
            // a new font becomes 4; an empty target starts at 0. Adding it to byName lets later
            // included fonts of the same name share that number.
            to = highest ? *highest + 1 : 0;
            FTarget.fontList.getDef(to) = f;
            byName[key] = to;
            highest = to;
        }
        FFontTableIndexes.try_emplace(n, to);
    }
}

// Unlisted numbers fall back to the target's default font; out-of-range colours map to 0.
int TRtfIncludeParser::font(int n) const {
    auto at = FFontTableIndexes.find(n);
    return at == FFontTableIndexes.end() ? FTarget.defaultFontInx : at->second;
}

int TRtfIncludeParser::color(int n) const {
    if (n < 0 || n >= static_cast<int>(FColorIndex.size())) return 0;
    return FColorIndex[static_cast<size_t>(n)];
}

// Each open group pushes whether its brace was written, so closeBrace writes the matching } only
// for those groups.
void TRtfIncludeParser::openBrace(TRtfTokenizer& t) {
    TSymType s;
    bool star = false;
    if (!readGroupStart(t, s, star)) {
        FWritten.push_back(false);
        return;
    }
    if (s == TSymType::cKeyWord) {
        // Noted before the base handler runs, so that once it has read a table into F, the mapping
        // can be built from it.
        bool fonts = t.token("fonttbl"), colors = t.token("colortbl");
        if (TRtfFileParser::beginGroupHandler(t, star)) {
            if (fonts) mapFonts();
            if (colors) mapColors();
            FWritten.push_back(false);
            return;
        }
        bool hdrftr = t.word.rfind("header", 0) == 0 || t.word.rfind("footer", 0) == 0;
        // headery and footery share the prefix but are not header groups. Without includeHeader
        // the whole group is skipped; with it, the brace is written and the word is pushed back.
        if (hdrftr && t.word != "headery" && t.word != "footery") {
            if (!FTamedHdrFtr) {
                skipGroup(t);
                FWritten.push_back(false);
                return;
            }
            emit(star ? "{\\*" : "{");
            FWritten.push_back(true);
            t.pushBack();
            return;
        }
    }
    if (!FErPara && star) {
        // Starred groups before the body are document settings of the included file.
        if (s != TSymType::cRightBrace) skipGroup(t);
        else t.pushBack();
        FWritten.push_back(false);
        return;
    }
    FWritten.push_back(FErPara);
    if (FErPara) emit(star ? "{\\*" : "{");
    t.pushBack();
}

void TRtfIncludeParser::closeBrace(TRtfTokenizer&) {
    if (FWritten.empty()) return;
    if (FWritten.back()) emit("}");
    FWritten.pop_back();
}

bool TRtfIncludeParser::ctrlWordHandler(TRtfTokenizer& t) {
    if (TRtfFileParser::ctrlWordHandler(t)) return true;
    const std::string& w = t.word;
    bool hasDefault = F.fontList.find(F.defaultFontInx) != nullptr;
    if (w == "pard") {
        // When the included file has a default font, its mapped number is written after the word.
        emit(hasDefault ? "\\pard\\f" + num(font(F.defaultFontInx)) + " " : std::string("\\pard "));
        FErPara = true;
    } else if (w == "trowd") {
        emit("\\trowd ");
        FErPara = true;
    } else if (!FErPara) {
        return true;
    } else if (w == "f") {
        emit("\\f" + num(font(t.getParam(0))) + " ");
    } else if (w == "plain") {
        emit(hasDefault ? "\\plain\\f" + num(font(F.defaultFontInx)) + " " : std::string("\\plain "));
    } else if (oneOf(w, {"cf", "brdrcf", "cfpat", "cbpat", "clcfpat", "clcbpat"})) {
        emit("\\" + w + num(color(t.getParam(0))) + " ");
    } else if (oneOf(w, {"headery", "footery", "pgnstarts", "pgncont", "pgnrestart", "lndscpsxn", "cs", "s", "ds",
                         "paperw", "paperh", "margl", "margr", "margt", "margb", "landscape", "facingp", "gutter",
                         "deftab", "widowctrl"})) {
        // section words, style references and the included file's page settings stay out
    } else if (w == "par") {
        // A paragraph mark flushes the buffer and goes straight to utRTF, so only text after the
        // last \par can be dropped by finish.
        flush();
        utRTF += t.raw();
    } else {
        emit(t.raw(), t.symboltype == TSymType::ckwBin || specialSymbol(t) >= 0 || w == "u");
    }
    return true;
}

void TRtfIncludeParser::textHandler(TRtfTokenizer& t, unsigned char) {
    if (FErPara) emit(t.raw(), true);
}

void TRtfIncludeParser::defaultToken(TRtfTokenizer& t) {
    if (FErPara) emit(t.raw());
}

}  // namespace mirvo::rtf
