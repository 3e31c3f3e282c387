// Merge mode: copies an RTF document token by token, replacing every field
// by its evaluated result, so that the copy holds no fields.
#pragma once

#include <string>
#include <vector>

#include "app/rtf/rtfdocparser.h"

namespace mirvo::rtf {

class TRTFFletteReader : public TRtfFileParser {
public:
    // The merged body goes to target; the document settings stay in settings
    // (WriteToStream writes them around the body).
    TRTFFletteReader(TRtfFileSettings& settings, TFieldComputer& fields, std::string& target);

    void clear();

protected:
    void openBrace(TRtfTokenizer& t) override;
    void closeBrace(TRtfTokenizer& t) override;
    bool ctrlWordHandler(TRtfTokenizer& t) override;
    void textHandler(TRtfTokenizer& t, unsigned char b) override;
    void defaultToken(TRtfTokenizer& t) override;
    void doOnUserProps(TRtfTokenizer& t) override;

private:
    void write(std::string_view s);

    TFieldComputer& FFields;
    std::string& FTargetStream;
    int FLnl = 0;  // bytes since the last line break
    int FDepth = 0;  // field results being read in place
    std::vector<bool> FWritten;  // per open group: its brace was written
};

}  // namespace mirvo::rtf
