// The key-figure table of a report: rows of two parts side by side, each
// part filled on its own, written as five-cell report rows whose column
// widths follow the longest caption and value.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace mirvo::rtf {
class TRtfReport;
}
namespace mirvo::mng {
class TDataSection;
}

namespace mirvo::report {

enum class TPartKind { pkBlank, pkNormal, pkTitle, pkSum, pkTotal };

struct TRowNokkeltall {
    struct TPart {
        TPartKind kind = TPartKind::pkBlank;
        std::u16string caption, value;
    } parts[2];
};

class TRowsNokkeltall {
public:
    void setActivePart(int part) { FActivePart = part; }
    // A blank line first when the part has lines already.
    void addTitle(const std::u16string& title);
    void addData(const std::u16string& caption, const std::u16string& value);

    const std::vector<TRowNokkeltall>& rows() const { return FItems; }
    int maxCapLen() const { return FMaxCapLen; }
    int maxValLen() const { return FMaxValLen; }
    // The table as report rows (usable width: the report's paper less its margins).
    void output(mirvo::rtf::TRtfReport& report) const;

private:
    TRowNokkeltall::TPart& next();

    std::vector<TRowNokkeltall> FItems;
    int FActivePart = 0;
    int FPartRowCount[2] = {-1, -1};
    int FMaxCapLen = 0, FMaxValLen = 0;
};

// Field dependencies of key figures from case data: a section is used when
// one of its main fields is shown, a field when one of the fields it
// depends on is shown ("+"-separated IDs; a rule whose fields are all
// absent holds).
struct TDependences {
    std::map<std::u16string, std::u16string, std::less<>> FSectionsMainFields;
    std::map<std::u16string, std::u16string, std::less<>> FFieldsDependences;
};
// Those of framework loans.
const TDependences& rammelaanDependences();

// A percentage as a number with up to five decimals, trailing zeros
// removed down to one decimal ("5,0", "5,125"); other texts unchanged.
std::u16string prosentTekst(std::u16string_view value);

// Adds the section's shown fields under the title in the active part, each
// value followed by the field's unit text; a section that is missing, whose
// main-field rule fails or that shows nothing adds nothing.
void addSection(TRowsNokkeltall& rows, const mng::TDataSection* section, const std::u16string& title,
                const TDependences* rules = nullptr);

}  // namespace mirvo::report
