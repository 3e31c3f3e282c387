/*
 * Builds a table-shaped RTF report. The report owns rows, and each row owns styled cells. Cells
 * take their fonts and backgrounds from the shared reportStyles() object, according to the row
 * style. rtfText first collects the distinct fonts and colours into RTF tables. It then writes
 * each row as a "\trowd … \row" group with borders, shading and cumulative cell edges. Saving, PDF
 * output and printing all start from that text. merge places a second report to the right of this
 * one. autoSize sets column widths from text widths estimated by TFontHelper, which measures each
 * character with Qt or uses a fixed average.
 */
#include "app/rtf/rtfreport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "app/rtf/documentbuilder.h"
#include "app/rtf/qtsurface.h"
#include "app/rtf/rtfdocparser.h"
#include "common/text/encoding.h"
#include "common/utils/atomic_file.h"
#include "common/utils/file_utils.h"
#include "common/utils/private_temp.h"

namespace mirvo::rtf {

namespace {

[[noreturn]] void outOfBounds() { throw std::out_of_range("Index out of bounds"); }

// Rounds to three decimals, as used for centimetre values.
double round3(double v) { return std::round(v * 1000.0) / 1000.0; }  // halves away from zero

std::string num(long v) {
    char b[24];
    auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

// Only the charset and the case-insensitive name are compared. Cells that differ only in size,
// style or colour therefore share one font-table entry.
bool sameFont(const TReportFont& a, const TReportFont& b) {
    if (a.CharSet != b.CharSet || a.Name.size() != b.Name.size()) return false;
    for (size_t i = 0; i < a.Name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a.Name[i])) != std::tolower(static_cast<unsigned char>(b.Name[i])))
            return false;
    return true;
}

// Writes pieces, breaking the line before a piece once more than 80
// characters stand on it; a piece is never split.
class TRtfWriter {
public:
    std::string out;
    void operator()(std::string_view piece) {
        // A line is broken only before a piece, so a line can exceed 80 characters by the length
        // of its last piece.
        if (FCount > 80) {
            out += "\r\n";
            FCount = 0;
            // A piece starting a new line loses one leading space.
            if (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        }
        out.append(piece);
        FCount += static_cast<int>(piece.size());
    }

private:
    int FCount = 0;
};

// Cell text: line breaks become paragraph breaks, tabs tab stops; the
// characters that RTF gives a meaning are escaped.
std::string cellText(const std::string& s) {
    // Example: "a\r\nb{" becomes "a\par b\{". A "\r\n" pair gives one "\par", while a lone "\r" or
    // "\n" gives one each.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\r') {
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
            out += "\\par ";
        } else if (c == '\n') out += "\\par ";
        else if (c == '\t') out += "\\tab ";
        else if (c == '\\' || c == '{' || c == '}') out += '\\', out += c;
        else out += c;
    }
    return out;
}

}  // namespace

// One inch is 1440 twips or 2.54 cm. So 1 cm becomes lround(566.93) = 567, and 2.54 cm becomes
// 1440.
int cmToTwips(double cm) { return static_cast<int>(std::lround(cm * 1440.0 / 2.54)); }
// Example: 567 twips gives 1.000125, which rounds to 1.0.
double twipsToCm(int twips) { return round3(twips * 2.54 / 1440.0); }

// ---- styles ----------------------------------------------------------------

TReportStyles::TReportStyles() {
    defaultBrush.Color = rgb(252, 252, 252);
    docTitleFont.Size = 12, docTitleFont.Bold = true, docTitleFont.Color = clBlack;
    docTitleBrush.Color = clWhite;
    titleFont.Size = 10, titleFont.Bold = true, titleFont.Color = clWhite;
    titleBrush.Color = rgb(69, 112, 222);
    headerFont.Bold = headerFont.Italic = true;
    headerBrush.Color = rgb(169, 216, 214);
    sumFont.Bold = true;
    sumBrush.Color = rgb(234, 234, 234);
    blankBrush.Color = clWhite;
}

// One instance per process. New cells take their starting font and brush from it, and applyStyle
// reads it on every call, so changes here affect cells styled afterwards.
TReportStyles& reportStyles() {
    static TReportStyles styles;
    return styles;
}

// ---- cells and rows --------------------------------------------------------

TReportCell::TReportCell() : FFont(reportStyles().defaultFont), FBackGround(reportStyles().defaultBrush) {}

// Setting the borders a cell already has changes nothing, including the override flag.
void TReportCell::setBorders(TReportBorders b) {
    if (b == FBorders) return;
    FBorders = b;
    FOverrideRowBorders = true;
}

void TReportRow::applyStyle(TReportCell& c) const {
    const TReportStyles& s = reportStyles();
    switch (FStyle) {
    // Only the fields named in each case change. A vertical alignment or border override set by an
    // earlier style is kept.
    case TRowStyle::rsDefault: c.FBackGround = s.defaultBrush, c.FFont = s.defaultFont; break;
    case TRowStyle::rsDocTitle:
        c.FBackGround = s.docTitleBrush, c.FFont = s.docTitleFont;
        c.setBorders(0);
        // Set explicitly because setBorders(0) leaves the flag unchanged when the borders are
        // already 0.
        c.FOverrideRowBorders = true;
        break;
    case TRowStyle::rsTitle:
    case TRowStyle::rsNoTableRowTitle:
        c.FBackGround = s.titleBrush, c.FFont = s.titleFont;
        c.VertAlignment = TVertAlignment::vaCenter;
        break;
    case TRowStyle::rsHeader:
        c.FBackGround = s.headerBrush, c.FFont = s.headerFont;
        c.VertAlignment = TVertAlignment::vaCenter;
        break;
    case TRowStyle::rsSum: c.FBackGround = s.sumBrush, c.FFont = s.sumFont; break;
    case TRowStyle::rsBlank:
        c.FBackGround = s.blankBrush;
        c.setBorders(0);
        c.FOverrideRowBorders = true;
        break;
    }
}

// The new cell gets the row's current style.
int TReportRow::addCell() {
    auto c = std::make_unique<TReportCell>();
    applyStyle(*c);
    FCells.push_back(std::move(c));
    return cellCount() - 1;
}

TReportCell& TReportRow::addAndGetCell() { return getCells(addCell()); }

TReportCell& TReportRow::getCells(int index) {
    if (index < 0 || index >= cellCount()) outOfBounds();
    return *FCells[static_cast<size_t>(index)];
}

// A negative count means 0. Cells are removed from the end and added with the row style.
void TReportRow::setCellCount(int n) {
    n = std::max(n, 0);
    while (cellCount() > n) FCells.pop_back();
    while (cellCount() < n) addCell();
}

void TReportRow::setStyle(TRowStyle s) {
    // Reapplying the same style is skipped, so manual changes to the cells survive.
    if (s == FStyle) return;
    FStyle = s;
    for (auto& c : FCells) applyStyle(*c);
}

// Hidden cells add nothing, matching the edges rtfText writes.
double TReportRow::width() const {
    double w = 0;
    for (const auto& c : FCells)
        if (c->Visible) w += c->Width;
    return w;
}

// Only cells are deep-copied. The style, borders, height and page-break flag of this row stay as
// they were.
void TReportRow::assign(const TReportRow& source) {
    FCells.clear();
    for (const auto& c : source.FCells) FCells.push_back(std::make_unique<TReportCell>(*c));
}

// ---- width estimate --------------------------------------------------------

void TFontHelper::setFontName(const std::string& n) {
    // Widths set by hand belong to one font and style, so a change discards them.
    if (n != FFontName) FGiven.reset();
    FFontName = n;
}

void TFontHelper::setFontStyle(bool bold, bool italic) {
    if (bold != FBold || italic != FItalic) FGiven.reset();
    FBold = bold, FItalic = italic;
}

// These take precedence over measuring until the font name or style changes.
void TFontHelper::setCharWidths(const std::array<int, 256>& widths) { FGiven = widths; }

const std::array<int, 256>& TFontHelper::widths() {
    if (FGiven) return *FGiven;
    // Without a Qt application, nothing can be measured. Every printable character then counts 50,
    // and control characters count 0.
    if (!QGuiApplication::instance()) {
        static const std::array<int, 256> average = [] {
            std::array<int, 256> w{};
            for (int c = 32; c < 256; ++c) w[static_cast<size_t>(c)] = 50;  // no screen: an average width
            return w;
        }();
        return average;
    }
    // Measured once for each name, bold and italic combination. A new entry starts zero-filled, so
    // characters below 32 keep width 0.
    auto [it, added] = FMeasured.try_emplace({FFontName, FBold, FItalic});
    std::array<int, 256>& w = it->second;
    if (!added) return w;
    // Measured in the fonts pages are drawn in.
    TQtSurface::installFontSubstitutes();
    // A 100-pixel font: its advances are those of a 100-point font in points.
    QFont f(QString::fromStdString(mirvo::text::toUtf8(mirvo::text::fromCp1252(FFontName))));
    // Widths are thus in hundredths of an em, which getTextWidth scales by the point size.
    f.setPixelSize(100);
    f.setBold(FBold);
    f.setItalic(FItalic);
    QFontMetricsF m(f);
    for (int c = 32; c < 256; ++c)
        w[static_cast<size_t>(c)] =
            static_cast<int>(std::lround(m.horizontalAdvance(QString(QChar(mirvo::text::fromCp1252(static_cast<unsigned char>(c)))))));
    return w;
}

double TFontHelper::getTextWidth(const std::string& s, int fontSize) {
    const std::array<int, 256>& w = widths();
    double sum = 0;
    for (unsigned char c : s) sum += w[c];
    // Width in cm is fontSize*sum/100 points, divided by 72 and multiplied by 2.54. Example: sum
    // 500 at 10 pt gives 12700/7200 = 1.764.
    return round3(fontSize * sum * 2.54 / 7200.0);
}

double TFontHelper::getTextWidth(char refChar, int n, int fontSize) {
    return round3(static_cast<double>(n) * fontSize * widths()[static_cast<unsigned char>(refChar)] * 2.54 / 7200.0);
}

TFontHelper& fontHelper() {
    // One per thread: reports may be built on several threads at once.
    static thread_local TFontHelper helper;
    return helper;
}

// ---- the report ------------------------------------------------------------

TRtfReport::TRtfReport() = default;
TRtfReport::~TRtfReport() = default;

int TRtfReport::addRow() {
    auto r = std::make_unique<TReportRow>();
    // A pending page break goes to this row only. setRowCount adds rows without consuming it.
    r->PageBreakBefore = FPageBreakAtNextRow;
    FPageBreakAtNextRow = false;
    FRows.push_back(std::move(r));
    return rowCount() - 1;
}

TReportRow& TRtfReport::addAndGetRow() { return getReportRows(addRow()); }

TReportRow& TRtfReport::getReportRows(int index) {
    if (index < 0 || index >= rowCount()) outOfBounds();
    return *FRows[static_cast<size_t>(index)];
}

// Unlike addRow, the added rows ignore a pending page break.
void TRtfReport::setRowCount(int n) {
    n = std::max(n, 0);
    while (rowCount() > n) FRows.pop_back();
    while (rowCount() < n) FRows.push_back(std::make_unique<TReportRow>());
}

// The report's cells are changed as a side effect: each cell's borders are reset from its row's
// borders unless the cell overrides them.
std::string TRtfReport::rtfText() {
    std::vector<TReportFont> fonts;
    std::vector<TColor> colors;
    auto fontIndex = [&](const TReportFont& f) {
        for (size_t i = 0; i < fonts.size(); ++i)
            if (sameFont(fonts[i], f)) return static_cast<int>(i);
        return -1;
    };
    auto colorIndex = [&](TColor c) {
        auto it = std::find(colors.begin(), colors.end(), c);
        // Indices start at 1, because entry 0 of "\colortbl" is the empty leading ";". The first
        // colour collected is written as "\cf1".
        return it == colors.end() ? -1 : static_cast<int>(it - colors.begin()) + 1;
    };
    // Fonts and colours are collected in order of first use, so the font index written as "\fN"
    // matches the table.
    for (auto& row : FRows)
        for (auto& c : row->FCells) {
            if (fontIndex(c->FFont) < 0) fonts.push_back(c->FFont);
            for (TColor col : {c->FFont.Color, c->FBackGround.Color})
                if (colorIndex(col) < 0) colors.push_back(col);
        }

    TRtfWriter w;
    w("{\\rtf1\\ansi\\ansicpg1252\\deff0");
    w("{\\fonttbl");
    for (size_t i = 0; i < fonts.size(); ++i)
        w("{\\f" + num(static_cast<long>(i)) + "\\fnil\\fcharset" + num(fonts[i].CharSet) + " " + fonts[i].Name + ";}");
    w("}");
    w("{\\colortbl;");
    for (TColor c : colors) w("\\red" + num(redOf(c)) + "\\green" + num(greenOf(c)) + "\\blue" + num(blueOf(c)) + ";");
    w("}");
    w("\\paperw" + num(cmToTwips(PaperWidth)) + "\\paperh" + num(cmToTwips(PaperHeight)) + "\\margl" +
      num(cmToTwips(LeftMargin)) + "\\margr" + num(cmToTwips(RightMargin)) + "\\margt" + num(cmToTwips(TopMargin)) +
      "\\margb" + num(cmToTwips(BtmMargin)) + "\\deftab708");
    if (PaperWidth > PaperHeight) w("\\landscape");
    // A centred page number field is placed in the footer.
    if (PageNumberEnabled) w("\\pard{\\footer{\\pard\\par\\qc Side \\chpgn}}");
    w("\\pard");
    for (size_t r = 0; r < FRows.size(); ++r) {
        TReportRow& row = *FRows[r];
        if (row.PageBreakBefore) w("\\page ");
        // An empty paragraph separates a new table from the rows before it. It is not written
        // before the first row.
        if (row.newTable && r > 0) w("\\pard\\par");
        // A row without cells writes only its page break.
        if (row.FCells.empty()) continue;
        // Row borders outline the row. For three cells with all borders, the first cell keeps top,
        // left and bottom, the middle one top and bottom, and the last one top, right and bottom.
        // A single cell keeps them all.
        if (row.Borders) {
            size_t n = row.FCells.size();
            for (size_t i = 0; i < n; ++i) {
                TReportCell& c = *row.FCells[i];
                if (c.FOverrideRowBorders) continue;
                TReportBorders b = row.Borders;
                if (n > 1 && i == 0) b &= ~brdRight;
                else if (n > 1 && i == n - 1) b &= ~brdLeft;
                else if (n > 1) b &= ~(brdLeft | brdRight);
                c.FBorders = b;
            }
        }
        w("{\\trowd");
        // A negative "\trrh" makes the height exact instead of a minimum.
        if (row.Height != 0) w("\\trrh" + num(-cmToTwips(row.Height)));
        // Shifts the row left by the 70-twip cell gap, so cell text lines up with the margin.
        w("\\trgaph70\\trleft-70");
        // Header rows are repeated at the top of each page.
        if (row.FStyle == TRowStyle::rsHeader) w("\\trhdr ");
        double right = 0;
        for (auto& cp : row.FCells) {
            TReportCell& c = *cp;
            // Hidden cells are left out here and in the text loop below, so the number of cell
            // edges matches the number of "\cell" marks.
            if (!c.Visible) continue;
            if (c.FBorders & brdTop) w("\\clbrdrt\\brdrs\\brdrw10");
            if (c.FBorders & brdLeft) w("\\clbrdrl\\brdrs\\brdrw10");
            if (c.FBorders & brdBtm) w("\\clbrdrb\\brdrs\\brdrw10");
            if (c.FBorders & brdRight) w("\\clbrdrr\\brdrs\\brdrw10");
            w(c.VertAlignment == TVertAlignment::vaTop      ? "\\clvertalt"
              : c.VertAlignment == TVertAlignment::vaCenter ? "\\clvertalc"
                                                            : "\\clvertalb");
            // White backgrounds get no shading word.
            if (c.FBackGround.Color != clWhite) w("\\clcbpat" + num(colorIndex(c.FBackGround.Color)));
            right += c.Width;
            // Cell edges are cumulative. Widths of 2 cm and 3 cm give "\cellx1134" and
            // "\cellx2835".
            w("\\cellx" + num(cmToTwips(right)));
        }
        for (auto& cp : row.FCells) {
            TReportCell& c = *cp;
            if (!c.Visible) continue;
            w("\\intbl");
            w(c.Alignment == TAlignment::taLeftJustify ? "\\ql" : c.Alignment == TAlignment::taRightJustify ? "\\qr" : "\\qc");
            // RTF font sizes are in half-points, so a 10 pt font is written "\fs20".
            w("\\f" + num(fontIndex(c.FFont)) + "\\fs" + num(c.FFont.Size * 2) + "\\cf" + num(colorIndex(c.FFont.Color)));
            if (c.FFont.Italic) w("\\i");
            if (c.FFont.Bold) w("\\b");
            if (c.FFont.Underline) w("\\ul");
            w(" ");
            w(cellText(c.Text));
            w("\\cell");
        }
        w("\\row}");
        // Restores left alignment after the row.
        w("\\ql");
    }
    w("\\par ");
    w("}");
    return std::move(w.out);
}

void TRtfReport::saveToStream(std::string& dest) {
    dest.clear();
    // If building the text throws, dest is left empty and the exception goes on to the caller.
    try {
        dest = rtfText();
    } catch (...) {
        dest.clear();
        throw;
    }
}

void TRtfReport::saveToFile(const std::filesystem::path& fileName) { mirvo::utils::writeFileAtomic(fileName, rtfText()); }

void TRtfReport::saveToPDF(const std::filesystem::path& fileName) { TRtfToPDF::makeFile(rtfText(), fileName); }

std::string TRtfReport::pdfBytes() { return TRtfToPDF::makeBytes(rtfText()); }

void TRtfReport::print() {
    // The builder prints from a file, so the text is written to the private temporary directory
    // first.
    std::filesystem::path file = mirvo::utils::privateTempDir() / "report.rtf";
    mirvo::utils::writeFileAtomic(file, rtfText());
    mirvo::utils::TRemoveOnExit remove(file);
    TRtfDocumentBuilder builder;
    // A null pointer is passed when no options were set.
    builder.setOverrideOptions(FPrintOptions.get());
    builder.printRTFFile(file);
}

// Options are created on first access and owned by the report.
TPrintOptions& TRtfReport::printOptions() {
    if (!FPrintOptions) FPrintOptions = std::make_unique<TPrintOptions>();
    return *FPrintOptions;
}

// Null drops the report's own options. Otherwise the given options are copied into them.
void TRtfReport::setPrintOptions(const TPrintOptions* options) {
    if (!options) FPrintOptions.reset();
    else printOptions().assign(*options);
}

void TRtfReport::merge(const TRtfReport& source) {
    // Both reports now have the same number of rows. Added rows are empty and have the default
    // style.
    setRowCount(std::max(rowCount(), source.rowCount()));
    double widest = 0;
    for (auto& r : FRows) widest = std::max(widest, r->width());
    for (auto& r : FRows) {
        // Example: for row widths of 10 and 8 cm, the spacers are 0.7 and 2.7 cm. Both rows then
        // reach 10.7 cm, so the merged cells start at the same edge.
        double gap = widest - r->width() + 0.7;
        TReportCell& spacer = r->addAndGetCell();
        spacer.FBackGround.Style = TReportFill::fsClear;
        spacer.setBorders(0);
        spacer.Width = gap;
    }
    // Source row i is appended to row i as copies of its cells. The source report is not changed.
    for (int i = 0; i < source.rowCount(); ++i)
        for (const auto& c : source.FRows[static_cast<size_t>(i)]->FCells)
            FRows[static_cast<size_t>(i)]->FCells.push_back(std::make_unique<TReportCell>(*c));
}

void TRtfReport::autoSize() {
    // Only the first 101 columns are sized. Cells further right keep their width.
    constexpr size_t MaxColumns = 101;
    std::array<double, MaxColumns> widths{};
    for (auto& r : FRows)
        for (size_t i = 0; i < r->FCells.size() && i < MaxColumns; ++i) {
            const TReportCell& c = *r->FCells[i];
            size_t start = 0;
            const std::string& t = c.Text;
            // Each line of the text is measured with one added space. Empty text, or an empty last
            // line after a break, still counts as " ".
            while (start <= t.size()) {
                size_t end = t.find_first_of("\r\n", start);
                if (end == std::string::npos) end = t.size();
                widths[i] = std::max(widths[i], fontHelper().getTextWidth(t.substr(start, end - start) + " ", c.FFont.Size));
                // A "\r\n" pair counts as one break, so no empty line is measured between the two
                // characters.
                if (end < t.size() && t[end] == '\r' && end + 1 < t.size() && t[end + 1] == '\n') ++end;
                start = end + 1;
            }
        }
    // Every cell in a column, hidden or not, gets the widest width found for that column index.
    for (auto& r : FRows)
        for (size_t i = 0; i < r->FCells.size() && i < MaxColumns; ++i) r->FCells[i]->Width = widths[i];
}

}  // namespace mirvo::rtf
