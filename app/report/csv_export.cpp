#include "app/report/csv_export.h"

#include "app/report/output_files.h"
#include "app/ui/config/rapport_oppsett.h"
#include "app/ui/fmt/numtext.h"
#include "common/text/encoding.h"
#include "common/utils/atomic_file.h"

namespace mirvo::report {

const char16_t* const kIkkeStottetForEksport = u"Rapport ikke støttet for eksport!";

namespace {

// An amount without its grouping ("1 234 567,50" -> "1234567,50"); other
// texts (dates, periods, words) stay as they are. `dots`: "." groups too
// (not in the first two columns, where "." separates a date's parts).
std::u16string ungrouped(const std::u16string& cell, bool dots) {
    std::u16string plain;
    for (char16_t c : cell)
        if (c != u' ' && c != u'\u00A0' && !(dots && c == u'.')) plain += c;
    if (plain.empty() || !mirvo::ui::fmt::tryReadNumber(plain)) return cell;
    return plain;
}

// A text a spreadsheet would take for a formula ("=", "+", "-", "@", a tab
// or a carriage return first) is written with a leading "'", so that it
// shows as the text it is; numbers ("-1 234,50") stay numbers.
std::u16string asText(const std::u16string& cell) {
    if (cell.empty() || std::u16string_view(u"=+-@\t\r").find(cell[0]) == std::u16string_view::npos) return cell;
    std::u16string plain;
    for (char16_t c : cell)
        if (c != u' ' && c != u'\u00A0') plain += c;
    if (!plain.empty() && mirvo::ui::fmt::tryReadNumber(plain)) return cell;
    return u"'" + cell;
}

std::u16string quoted(const std::u16string& cell) {
    if (cell.find_first_of(u";\"\r\n\t") == std::u16string::npos) return cell;
    std::u16string out = u"\"";
    for (char16_t c : cell) {
        if (c == u'"') out += u'"';
        out += c;
    }
    return out + u"\"";
}

}  // namespace

std::string csvText(const std::vector<TCsvRow>& rows) {
    std::u16string text;
    for (size_t r = 0; r < rows.size(); ++r) {
        const TCsvRow& row = rows[r];
        if (!row.empty() && row[0].find(u"sum") != std::u16string::npos) continue;
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) text += u';';
            text += quoted(asText(r > 0 ? ungrouped(row[c], c >= 2) : row[c]));
        }
        text += u"\r\n";
    }
    return mirvo::text::toCp1252(text);
}

void writeCsv(const std::filesystem::path& file, const std::vector<TCsvRow>& rows) {
    const std::string text = csvText(rows);
    writingFile(file, [&] { mirvo::utils::writeFileAtomic(file, text); });
}

std::vector<TCsvRow> scheduleRows(const ui::config::TBeregnetOppsettListe& list,
                                  const std::vector<std::vector<std::u16string>>& lines) {
    std::vector<TCsvRow> rows;
    TCsvRow header;
    for (size_t c = 0; c < list.count(); ++c)
        if (list[c].visibleInStdView()) header.push_back(list[c].beskrivelse());
    rows.push_back(std::move(header));
    for (const auto& line : lines) {
        TCsvRow row;
        for (size_t c = 0; c < list.count(); ++c)
            if (list[c].visibleInStdView()) row.push_back(c < line.size() ? line[c] : std::u16string());
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace mirvo::report
