/*
 * Copies RTF into a target string while recomputing fields. Each field group is read whole and
 * handed to the field computer, and its result is read back through this same reader, so fields
 * inside results are computed too, down to MaxFieldDepth. Literal groups are copied verbatim,
 * groups the base parser handles are left out, and other words and text are copied as read.
 */
#include "app/rtf/rtfmerge.h"

#include "app/rtf/fieldcomputer.h"

namespace mirvo::rtf {

TRTFFletteReader::TRTFFletteReader(TRtfFileSettings& settings, TFieldComputer& f, std::string& target)
    : TRtfFileParser(settings), FFields(f), FTargetStream(target) {
    notrlat = true;
}

void TRTFFletteReader::clear() {
    FLnl = 0;
    FTargetStream.clear();
}

void TRTFFletteReader::write(std::string_view s) {
    FTargetStream.append(s);
    // FLnl counts the characters written since the last line break inserted by ctrlWordHandler.
    FLnl += static_cast<int>(s.size());
}

void TRTFFletteReader::openBrace(TRtfTokenizer& t) {
    TSymType s;
    bool star = false;
    if (!readGroupStart(t, s, star)) {
        FWritten.push_back(false);
        return;
    }
    if (s == TSymType::cKeyWord) {
        if (t.word == "field") {
            TRtfFieldParser fp;
            fp.readRTF(t);
            // Beyond MaxFieldDepth the field keeps its old result.
            if (FDepth < MaxFieldDepth) FFields.computeField(*this, fp);
            write("{");
            FWritten.push_back(true);
            if (!fp.fldrslt.empty()) {
                std::string result = groupContent(fp.fldrslt);
                TRtfTokenizer rt(result);
                // FDepth is restored even when the nested read throws.
                ++FDepth;
                try {
                    readRTF(rt);
                } catch (...) {
                    --FDepth;
                    throw;
                }
                --FDepth;
            }
            return;
        }
        if (t.word == "literal") {
            write("{");
            FWritten.push_back(true);
            TRtfCopier copy;
            copy.readRTF(t);
            write(copy.outstrm);
            return;
        }
        if (TRtfFileParser::beginGroupHandler(t, star)) {
            FWritten.push_back(false);
            return;
        }
    }
    write(star ? "{\\*" : "{");
    FWritten.push_back(true);
    t.pushBack();
}

void TRTFFletteReader::closeBrace(TRtfTokenizer&) {
    if (FWritten.empty()) return;
    if (FWritten.back()) write("}");
    FWritten.pop_back();
}

bool TRTFFletteReader::ctrlWordHandler(TRtfTokenizer& t) {
    if (TRtfFileParser::ctrlWordHandler(t)) return true;
    // A line break is inserted only before a control word, once more than 80 characters have been
    // written since the last one, so words and text are never split.
    if (FLnl > 80) {
        FTargetStream += "\r\n";
        FLnl = 0;
    }
    write(t.raw());
    return true;
}

void TRTFFletteReader::textHandler(TRtfTokenizer& t, unsigned char) { write(t.raw()); }

void TRTFFletteReader::defaultToken(TRtfTokenizer& t) { write(t.raw()); }

void TRTFFletteReader::doOnUserProps(TRtfTokenizer&) { throw EFieldNotSupported("TRTFFletteReader.DoOnUserProps"); }

}  // namespace mirvo::rtf
