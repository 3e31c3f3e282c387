#include "app/rtf/rtfmerge.h"

#include "app/rtf/fieldcomputer.h"

namespace mirvo::rtf {

TRTFFletteReader::TRTFFletteReader(TRtfFileSettings& settings, TFieldComputer& f, std::string& target)
    : TRtfFileParser(settings), fields(f), targetstream(target) {
    notrlat = true;
}

void TRTFFletteReader::clear() {
    lnl = 0;
    targetstream.clear();
}

void TRTFFletteReader::write(std::string_view s) {
    targetstream.append(s);
    lnl += static_cast<int>(s.size());
}

void TRTFFletteReader::openBrace(TRtfTokenizer& t) {
    TSymType s;
    bool star = false;
    if (!readGroupStart(t, s, star)) {
        written.push_back(false);
        return;
    }
    if (s == TSymType::cKeyWord) {
        if (t.word == "field") {
            TRtfFieldParser fp;
            fp.readRTF(t);
            if (depth < MaxFieldDepth) fields.computeField(*this, fp);
            write("{");
            written.push_back(true);
            if (!fp.fldrslt.empty()) {
                std::string result = groupContent(fp.fldrslt);
                TRtfTokenizer rt(result);
                ++depth;
                try {
                    readRTF(rt);
                } catch (...) {
                    --depth;
                    throw;
                }
                --depth;
            }
            return;
        }
        if (t.word == "literal") {
            write("{");
            written.push_back(true);
            TRtfCopier copy;
            copy.readRTF(t);
            write(copy.outstrm);
            return;
        }
        if (TRtfFileParser::beginGroupHandler(t, star)) {
            written.push_back(false);
            return;
        }
    }
    write(star ? "{\\*" : "{");
    written.push_back(true);
    t.pushBack();
}

void TRTFFletteReader::closeBrace(TRtfTokenizer&) {
    if (written.empty()) return;
    if (written.back()) write("}");
    written.pop_back();
}

bool TRTFFletteReader::ctrlWordHandler(TRtfTokenizer& t) {
    if (TRtfFileParser::ctrlWordHandler(t)) return true;
    if (lnl > 80) {
        targetstream += "\r\n";
        lnl = 0;
    }
    write(t.raw());
    return true;
}

void TRTFFletteReader::textHandler(TRtfTokenizer& t, unsigned char) { write(t.raw()); }

void TRTFFletteReader::defaultToken(TRtfTokenizer& t) { write(t.raw()); }

void TRTFFletteReader::doOnUserProps(TRtfTokenizer&) { throw EFieldNotSupported("TRTFFletteReader.DoOnUserProps"); }

}  // namespace mirvo::rtf
