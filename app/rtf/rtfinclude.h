// Conversion of an included RTF file into a body that can stand inside the
// including document: its fonts and colours are added to the including
// document's tables and renumbered, its header groups are left out.
#pragma once

#include <string>
#include <unordered_map>
#include <string_view>

#include "app/rtf/rtfparser.h"

namespace mirvo::rtf {

// The converted body of rtf. With includeHeader, header and footer groups
// are kept (converted like the body). Throws ERtfError for what is not RTF.
std::string convertIncludedRtf(std::string_view rtf, TRtfFileSettings& target, bool includeHeader);

class TRtfIncludeParser : public TRtfFileParser {
public:
    TRtfIncludeParser(TRtfFileSettings& own, TRtfFileSettings& target, bool includeHeader);

    std::string utRTF;  // the converted body
    // Writes out what is held back; called at the end.
    void finish();

protected:
    void openBrace(TRtfTokenizer& t) override;
    void closeBrace(TRtfTokenizer& t) override;
    bool ctrlWordHandler(TRtfTokenizer& t) override;
    void textHandler(TRtfTokenizer& t, unsigned char b) override;
    void defaultToken(TRtfTokenizer& t) override;

private:
    void emit(std::string_view s, bool content = false);
    void flush();
    void mapColors();
    void mapFonts();
    int font(int n) const;
    int color(int n) const;

    TRtfFileSettings& FTarget;
    bool FTamedHdrFtr;
    bool FErPara = false;
    std::vector<int> FColorIndex;
    std::unordered_map<int, int> FFontTableIndexes;  // included number -> including number
    std::string FBuffer;
    bool FSubstansIBuffer = false;
    std::vector<bool> FWritten;  // per open group: its brace was written
};

}  // namespace mirvo::rtf
