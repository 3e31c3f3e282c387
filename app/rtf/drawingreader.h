// Readers of drawing objects ("do" groups) and shapes ("shp" groups).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/rtf/drawing.h"
#include "app/rtf/rtfdocparser.h"

namespace mirvo::rtf {

class TRTFDrawingObjectReader : public TRtfGroupParser {
public:
    // Text boxes are read with the file's settings, starting from status.
    TRTFDrawingObjectReader(TRtfFileSettings& settings, const TStackableStatus& status,
                            TFieldComputer* fields = nullptr);
    ~TRTFDrawingObjectReader() override;

    // The object built from what was read; null when no graphic was read.
    std::unique_ptr<TDrawingObject> result();

    int dodhgt = 0;
    bool dolock = false;

protected:
    bool beginGroupHandler(TRtfTokenizer& t, bool star) override;
    bool ctrlWordHandler(TRtfTokenizer& t) override;

private:
    void add(std::unique_ptr<TRectGraphic> g, int kind);
    std::unique_ptr<TRectGraphic> build(size_t& i, int depth);

    TRtfFileSettings& FSettings;
    TStackableStatus FCurrStatus;
    TFieldComputer* FFields;
    std::vector<std::unique_ptr<TRectGraphic>> FGList;
    std::vector<int> FKinds;
    size_t FPti = 0;
    size_t FPolyCount = 2;
    TTextBox FDummyGr;
    TRectGraphic* FDefDrwng = &FDummyGr;
    int FGraphicsType = -1;
    TRect FTmpRect;
    THorReference FHor = THorReference::haColumn;
    TVertReference FVert = TVertReference::vaPara;
};

struct TShapeKeyValuePair {
    std::string name;
    std::string value;
};

class TRTFShapeObject : public TRtfGroupParser {
public:
    TRTFShapeObject(TRtfFileSettings& settings, const TStackableStatus& status, TFieldComputer* fields = nullptr);

    TRect r0;
    std::vector<TShapeKeyValuePair> m0;
    std::string shprslt;  // the result part, verbatim
    int wrapcode = -1;    // -1: not given

    // The drawing object of the result part's "do" group, with the shape's
    // wrapping and margins; null when the result holds no drawing.
    std::unique_ptr<TDrawingObject> drawing();

protected:
    bool beginGroupHandler(TRtfTokenizer& t, bool star) override;
    bool ctrlWordHandler(TRtfTokenizer& t) override;

private:
    const TShapeKeyValuePair* property(std::string_view name) const;

    TRtfFileSettings& FSettings;
    TStackableStatus FStatus;
    TFieldComputer* FFields;
};

}  // namespace mirvo::rtf
